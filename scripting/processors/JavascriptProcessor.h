#pragma once

#include "scripting/engine/OvraJavascriptEngine.h"
#include "vq_core/util/ExternalScriptFile.h"
#include "vq_core/util/GlobalSettingGetters.h"

#include <juce_data_structures/juce_data_structures.h>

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
class JavascriptProcessor : public OvraJavascriptEngine::Breakpoint::Listener,
                            public OvraJavascriptEngine::Owner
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

    /** The seconds a compile may run: the global setting, but never less than 2. */
    double getCompileTimeLimit() const { return GlobalSettingGetters::getCompileTimeout (settingReader); }

    /** Where the global settings ("CompileTimeout", "EnableCallstack") are read. */
    void setGlobalSettingReader (GlobalSettingReader reader);

    // ------------------------------------------------------------------------------ script text

    /** Appends every snippet's text and the separator, in index order. */
    void joinSnippets (juce::String& output, const juce::String& separator) const;

    /** Cuts the text into the snippets, last callback first; false (and, on the message thread, an
        "Invalid script" window) when a callback header after onInit is missing. */
    bool splitScriptIntoSnippets (const juce::String& text, bool clearUndoHistory);

    // ------------------------------------------------------------------------------ state

    /** Writes "Script" (the snippets joined) and the interface data "UIData". */
    void saveScriptState (juce::ValueTree& v) const;

    /** Reads "Script", the interface data and, while a preset is being built, keeps the "Content"
        values for the compile that follows; otherwise compiles. */
    void restoreScriptState (const juce::ValueTree& v);

    /** The interface data of a device type (falling back to "Desktop"); invalid when none. */
    juce::ValueTree getInterfaceDataForDevice (int deviceIndex) const;

    /** Whether restored control values wait for the next compile. */
    bool isUsingStoredContentData() const noexcept { return useStoredContentData.load(); }

    // ------------------------------------------------------------------------------ lifecycle

    /** Deletes the interpreter and releases the interface content; every kind's destructor calls it
        first. Message thread. */
    void releaseEngine();

    /** The included files of the last compile with the error texts the interpreter kept for them. */
    struct WatchedFile
    {
        ExternalScriptFile::Ptr file;
        juce::String errorText;
    };

    const juce::Array<WatchedFile>& getWatchedFiles() const noexcept { return watchedFiles; }

    /** Further listeners told of breakpoint hits (debugger views). */
    void addBreakpointListener (OvraJavascriptEngine::Breakpoint::Listener* l) { breakpointListeners.addIfNotAlreadyThere (l); }
    void removeBreakpointListener (OvraJavascriptEngine::Breakpoint::Listener* l) { breakpointListeners.removeAllInstancesOf (l); }
    int getLastHitBreakpoint() const noexcept { return lastHitBreakpoint.load(); }

    // OvraJavascriptEngine::Owner
    juce::String getExternalScriptFromCollection (const juce::String& fileName) override;
    void reportScriptMessage (const juce::String& locationText, const juce::String& message) override;

    MainController* getMainControllerOfScript() const noexcept { return mainController; }

private:
    void onBreakpointHit (int index) override;

    Processor* asProcessor() const;
    ProcessorWithScriptingContent* asContentProcessor() const;

    juce::SpinLock resultLock;
    juce::Result lastCompileResult = juce::Result::ok();
    juce::String externalScriptReference;
    std::unique_ptr<OvraJavascriptEngine> scriptEngine;
    MainController* mainController;
    std::atomic<bool> lastCompileSucceeded { false };
    std::atomic<bool> useStoredContentData { false };
    juce::Array<juce::WeakReference<OvraJavascriptEngine::Breakpoint::Listener>> breakpointListeners;
    std::atomic<int> lastHitBreakpoint { -1 };
    GlobalSettingReader settingReader;
    bool callstackEnabled = false;
    juce::ValueTree interfaceDataTree { "UIData" };
    juce::Array<WatchedFile> watchedFiles;

    JUCE_DECLARE_WEAK_REFERENCEABLE (JavascriptProcessor)
    JUCE_DECLARE_NON_COPYABLE (JavascriptProcessor)
};
} // namespace ovra
