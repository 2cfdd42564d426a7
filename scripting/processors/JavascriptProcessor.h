#pragma once

#include <array>

#include "nodegraph/core/DspNetwork.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/processors/ComplexDataHolder.h"
#include "scripting/processors/FileChangeListener.h"
#include "vq_core/util/GlobalSettingGetters.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <functional>
#include <memory>

namespace ovra
{
class MainController;
class Processor;
class ProcessorWithScriptingContent;

/** The base of every processor that runs a script. It owns the script interpreter and the script
    text, held as one snippet document per callback, and compiles all callbacks into a fresh
    interpreter: with audio stopped on the calling thread before requestCompile returns, otherwise
    on the "Javascript Thread" while a suspension ticket keeps the audio suspended. The outcome
    reaches the message thread through the lock-free dispatcher.

    Each concrete kind is at once a Processor of its family, a ProcessorWithScriptingContent and a
    JavascriptProcessor, and creates its snippet documents in its constructor, "onInit" first. The
    interpreter is replaced only under the script lock with audio suspended or stopped, and every
    entry into it from a thread other than the audio thread takes the script lock; the audio thread
    may enter it only by try-lock (the kinds' render paths). */
class JavascriptProcessor : public FileChangeListener,
                            public OvraJavascriptEngine::Breakpoint::Listener,
                            public OvraJavascriptEngine::Owner,
                            public ComplexDataHolder,
                            public vennet::DspNetwork::Holder
{
public:
    class SnippetDocument; // scripting/processors/SnippetDocument.h

    /** What a compile reports: ok, or the error of the first failing snippet with its index (the
        number of snippets when all succeeded). */
    struct CompileOutcome
    {
        juce::Result result = juce::Result::ok();
        int snippetIndex = 0;
    };

    using CompileCallback = std::function<void (const CompileOutcome&)>;

    explicit JavascriptProcessor (MainController* mc);
    ~JavascriptProcessor() override;

    // ------------------------------------------------------------------------------ the kinds

    /** Registers the kind's global script objects with the new interpreter. */
    virtual void registerApiObjects() = 0;

    virtual SnippetDocument* snippetAt (int index) = 0;
    virtual const SnippetDocument* snippetAt (int index) const = 0;
    virtual int getSnippetCount() const = 0;

    /** Called at the end of every successful compile (on the compiling thread). */
    virtual void afterSuccessfulCompile() {}

    /** Whether the script's Timer objects run their callbacks: only the MIDI script processor's
        do; the timers of every other kind stop at their first tick. */
    virtual bool isMidiScriptProcessor() const { return false; }

    /** The networks' holder is known by the processor's id. */
    juce::String getNetworkHolderId() const override;

    /** The main controller's audio lock: networks are released only under it. */
    juce::CriticalSection* getNetworkAudioLock() const override;

    // ------------------------------------------------------------------------------ compiling

    /** Compiles all snippets; the callback gets the outcome on the message thread. Any thread but
        the audio thread (a request from the audio thread is dropped). */
    void requestCompile (CompileCallback callback = {});

    /** The compile itself: a fresh interpreter, then the snippets in order, onInit first. Runs on
        the thread that requestCompile chose; takes the script lock. */
    CompileOutcome compileAllSnippets();

    /** Deletes the interpreter and makes and equips a new one. Under the script lock. */
    void rebuildEngine();

    /** The message-thread half of a compile: included files and compile listeners. */
    void finishCompileOnMessageThread (const CompileOutcome& outcome);

    /** The interpreter; use it only under the script lock (or by try-lock on the audio thread). */
    OvraJavascriptEngine* getScriptEngine() const noexcept { return scriptEngine.get(); }

    bool wasLastCompileSuccessful() const noexcept { return lastCompileSucceeded.load(); }
    juce::Result getLastCompileResult() const;
    void setLastCompileResult (const juce::Result& r);

    // ------------------------------------------------------------------------------ render callbacks

    /** Runs one of the script's callbacks for the render path (the audio thread, or the "Javascript
        Thread" for the events of a deferred MIDI script) under the time limit, and makes its
        result the last result. A callback that fails there, by an error or by reaching its limit,
        is suspended until the script compiles again: later calls return at once and are counted,
        so a broken callback costs one event, not every one. The error, with the callback's name
        and line, goes to the console and the overlay once. Call it only inside the interpreter
        (the script lock held or try-locked); allocates nothing while the callback succeeds. */
    juce::var executeRenderCallback (int callbackIndex, double timeLimit);

    /** Whether the render path suspended the callback (until the next compile). Any thread. */
    bool isCallbackSuspended (int callbackIndex) const noexcept;

    /** Callbacks the render path stopped and suspended, since the processor was made. */
    int getNumStoppedCallbacks() const noexcept { return stoppedCallbacks.load(); }

    /** The time limit (seconds) the last stopped callback ran under. */
    double getLastStoppedCallbackLimit() const noexcept { return lastStoppedCallbackLimit.load(); }

    /** Messages the interpreter composed (errors it went on after, misuse of script objects),
        formatted or only counted, since the processor was made. */
    int getNumComposedErrors() const noexcept { return composedErrors.load(); }

    /** Calls of a render callback with composed errors, since the script compiled, after which
        it is suspended as a failing one is. */
    static constexpr int composedErrorCallLimit = 8;

    /** Calls of suspended callbacks that were skipped, since the processor was made. */
    int getNumSuspendedCallbackSkips() const noexcept { return suspendedCallbackSkips.load(); }

    /** The seconds a compile may run: the global setting, but never less than 2. */
    double getCompileTimeLimit() const { return GlobalSettingGetters::getCompileTimeout (settingReader); }

    /** The font size of its code: the "CodeFontSize" setting, but never less than 14. */
    int getCodeFontSize() const { return GlobalSettingGetters::getCodeFontSize (settingReader); }

    /** Where the global settings ("CompileTimeout", "EnableCallstack", "CodeFontSize") are read;
        from construction on the main controller's reader. */
    void setGlobalSettingReader (GlobalSettingReader reader);

    /** The call-stack switch of this processor and of its current engine (a rebuilt engine takes
        it over); the "EnableCallstack" setting sets it on every script processor. Message
        thread. */
    void setCallStackEnabled (bool shouldBeEnabled);
    bool isCallStackEnabled() const noexcept { return callstackEnabled; }

    // ------------------------------------------------------------------------------ script text

    /** Appends every snippet's text and the separator, in index order. */
    void joinSnippets (juce::String& output, const juce::String& separator) const;

    /** Whether the text can become the snippets: a failure names the first callback (after
        onInit) whose header `function name(` the text lacks. */
    juce::Result checkScriptText (const juce::String& text) const;

    /** Cuts the text into the snippets, last callback first. A text that checkScriptText refuses
        changes no snippet and gives false; only when showErrorWindow is set (the editor's own load
        actions) and this runs on the message thread is the "Invalid script" window shown. Restores
        and loads never show it. */
    bool splitScriptIntoSnippets (const juce::String& text, bool clearUndoHistory, bool showErrorWindow = false);

    // ------------------------------------------------------------------------------ script files

    /** Loads the script the reference names from the main controller's collection ("{DEVICE}"
        read as the current device type's name); a ".cjs" reference is a compressed script. The
        reference is kept and saved instead of the text. Compiles nothing. A reference whose text
        cannot be used (checkScriptText) changes nothing, is reported (reportUnusableScript) and
        gives false. */
    bool loadExternalScript (const juce::String& reference);

    /** The text an external script reference stands for (decompressed for ".cjs"). */
    juce::String getExternalScriptText (const juce::String& reference) const;
    const juce::String& getExternalScriptReference() const noexcept { return externalScriptReference; }

    /** Decodes a compressed script (JUCE base64 of a zlib stream of the text and a zero byte) and
        splits it into the snippets. */
    bool loadCompressedScript (const juce::String& encodedText);

    /** The compressed form of joinSnippetsWithIncludes; asks (through the dialog seam) whether to
        strip comments and whitespace first. */
    juce::String createCompressedScript();

    /** The compressed form of a text exactly as given. */
    static juce::String compressScriptText (const juce::String& text);

    /** The text of a compressed script; empty when it does not decode. */
    static juce::String decompressScriptText (const juce::String& encodedText);

    /** Every snippet followed by "\r\n", with the include statements replaced by the files' texts. */
    juce::String joinSnippetsWithIncludes() const;

    /** Replaces every include statement (`include("name.ext");`, no blanks outside the quotes) by
        the file's text, its own includes resolved; a file already in includedPaths becomes
        nothing. Relative names are files of the script folder. */
    juce::String resolveIncludes (const juce::String& text, juce::StringArray& includedPaths) const;

    /** The script without comments and needless whitespace; unchanged (and logged) when it does
        not parse. */
    static juce::String uglifyScript (const juce::String& text);

    /** The folder of the project's scripts: the file handler's script folder, or "Scripts" in the
        application-data folder when the handler has none. */
    virtual juce::File getScriptFolder() const;

    /** A watched file changed: compiles again. */
    void watchedFileChanged() override { requestCompile(); }

    // ------------------------------------------------------------------------------ state

    /** Writes the complex data counts, a copy of the interface data "UIData" and "Script" (the
        snippets joined, or the external script reference). */
    void saveScriptState (juce::ValueTree& v) const;

    /** Reads the complex data, "Script", the interface data and, while a preset is being built,
        keeps the "Content" values for the compile that follows; otherwise compiles. */
    void restoreScriptState (const juce::ValueTree& v);

    /** The interface data of a device type: its own, else "Desktop", else the first one; invalid
        when there is none. */
    juce::ValueTree getInterfaceDataForDevice (int deviceIndex) const;

    /** Shows the interface data of the device type in the content. */
    void selectDeviceInterface (int deviceIndex);

    /** Gives the content this interface data and rebuilds its component list. */
    void applyInterfaceData (const juce::ValueTree& data);

    const juce::ValueTree& getInterfaceDataTree() const noexcept { return interfaceDataTree; }

    /** The device type this processor runs on (this platform is always the desktop). */
    virtual int getCurrentDeviceTypeIndex() const;
    juce::String getCurrentDeviceTypeName() override;

    // ------------------------------------------------------------------------------ editor tools

    enum EditorMenuItems
    {
        SaveScriptFile = 9000,
        LoadScriptFile,
        SaveScriptClipboard,
        LoadScriptClipboard,
        ClearAllBreakpoints,
        CreateUiFactoryMethod,
        ReplaceConstructorWithReference,
        OpenIncludedFileInEditor,
        MoveToExternalFile = 9009,
        InsertExternalFile,
        ExportAsCompressedScript,
        ImportCompressedScript
    };

    /** Adds the processor's items to a code editor's context menu. Does nothing for other
        components. Message thread. */
    void addPopupMenuItems (juce::PopupMenu& menu, juce::Component* editor, const juce::MouseEvent& e);

    /** Carries out one of the items; false for ids it does not know (the editor then offers the
        id to its own actions). Questions and file choices go through the dialog seam. */
    bool performPopupMenuAction (int menuId, juce::Component* editor);

    /** The definition `const var V = Content.addX("id", x, y);` and the lines after it as an
        inline factory function; the name is asked for. Unchanged when the first line is no such
        definition. */
    static juce::String createFactoryMethod (const juce::String& text);

    /** The definition of a component by an add call rewritten as a Content.getComponent lookup;
        unchanged (with a message) when the text is no such definition. */
    static juce::String replaceAddComponent (const juce::String& text);

    /** The breakpoints the editor set (only their count matters here). */
    void addBreakpoint (const OvraJavascriptEngine::Breakpoint& bp) { breakpoints.add (bp); }
    void removeAllBreakpoints() { breakpoints.clear(); }
    int getNumBreakpoints() const noexcept { return breakpoints.size(); }

    /** Whether restored control values wait for the next compile. */
    bool isUsingStoredContentData() const noexcept { return useStoredContentData.load(); }

    // ------------------------------------------------------------------------------ lifecycle

    /** Cuts every weak link of queued tasks, callback holders and script objects to this processor,
        then deletes the interpreter and releases the interface content, all under the script lock;
        every kind's destructor calls it first (the processor is of no further use to other
        threads afterwards). Message thread. */
    void releaseEngine();

    /** Further listeners told of breakpoint hits (debugger views). */
    void addBreakpointListener (OvraJavascriptEngine::Breakpoint::Listener* l) { breakpointListeners.addIfNotAlreadyThere (l); }
    void removeBreakpointListener (OvraJavascriptEngine::Breakpoint::Listener* l) { breakpointListeners.removeAllInstancesOf (l); }
    int getLastHitBreakpoint() const noexcept { return lastHitBreakpoint.load(); }

    // OvraJavascriptEngine::Owner
    juce::String getExternalScriptFromCollection (const juce::String& fileName) override;
    void reportScriptMessage (const juce::String& locationText, const juce::String& message) override;
    bool acceptsComposedMessage() override;
    juce::String getRunningCallbackName() const override;

    /** The main controller's script lock by try-lock, marked as this thread's while held (free
        when the thread holds it already). */
    bool tryEnterScriptLockForInspection() override;
    void exitScriptLockAfterInspection() override;

    /** An error of a callback that nothing waits for (control callbacks, timers): to the console,
        with the processor's id. Any thread. */
    void reportCallbackError (const juce::Result& r);

    /** A script text that a restore or load could not use: to the console and the overlay; the
        processor keeps the script it had. Any thread. */
    void reportUnusableScript (const juce::String& reason);

    MainController* getMainControllerOfScript() const noexcept { return mainController; }

private:
    void onBreakpointHit (int index) override;

    /** The collection's text for an external script reference, "{DEVICE}" resolved. */
    juce::String getExternalScriptFromCollectionOnly (const juce::String& reference) const;

    /** Whether the file lies inside the script folder (names from scripts and dialogs must). */
    bool isInsideScriptFolder (const juce::File& f) const;

    /** Writes UTF-8 text with "\r\n" line ends through a temporary file; false when it failed. */
    static bool writeScriptFile (const juce::File& f, const juce::String& text);

    Processor* asProcessor() const;
    ProcessorWithScriptingContent* asContentProcessor() const;

    /** The script lock an inspection entered (null when it was held already). Message thread. */
    juce::CriticalSection* inspectionLock = nullptr;
    // A look may ask for a value inside another look (a record reading its value during a
    // lookup): only the outermost one lets the lock go.
    int inspectionDepth = 0;

    juce::SpinLock resultLock;
    juce::Result lastCompileResult = juce::Result::ok();
    juce::String externalScriptReference;
    std::unique_ptr<OvraJavascriptEngine> scriptEngine;
    MainController* mainController;
    std::atomic<bool> lastCompileSucceeded { false };
    std::atomic<bool> useStoredContentData { false };
    juce::Array<juce::WeakReference<OvraJavascriptEngine::Breakpoint::Listener>> breakpointListeners;
    std::atomic<int> lastHitBreakpoint { -1 };
    std::atomic<juce::uint64> suspendedCallbacks { 0 }; // one bit per callback index, cleared by a compile
    std::atomic<int> stoppedCallbacks { 0 }, suspendedCallbackSkips { 0 };
    std::atomic<double> lastStoppedCallbackLimit { 0.0 };

    /** Suspends a render callback until the next compile, with the console line and overlay. */
    void suspendRenderCallback (int callbackIndex, const juce::String& reason, double timeLimit);

    // The render callback that runs (inside the interpreter only), whether it composed a message,
    // and per callback since the compile: formatted once (one bit each) and calls with messages.
    int runningRenderCallback = -1;
    bool composedInRunningCallback = false;
    std::atomic<juce::uint64> composedFormatted { 0 };
    std::array<int, 64> composedErrorCalls {};
    std::atomic<int> composedErrors { 0 };
    GlobalSettingReader settingReader;
    bool callstackEnabled = false;
    juce::ValueTree interfaceDataTree { "UIData" };
    juce::Array<OvraJavascriptEngine::Breakpoint> breakpoints;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptProcessor)
    JUCE_DECLARE_NON_COPYABLE (JavascriptProcessor)
};
} // namespace ovra
