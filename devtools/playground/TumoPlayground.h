#pragma once

#include "devtools/editor/JavascriptCodeEditor.h"
#include "devtools/editor/ScriptWatchTable.h"
#include "devtools/playground/AssemblyTokeniser.h"
#include "devtools/playground/BreakpointDataProvider.h"
#include "devtools/playground/CallbackStateComponent.h"
#include "devtools/playground/Graph.h"
#include "devtools/playground/PlaygroundLayout.h"
#include "devtools/playground/PlaygroundParts.h"
#include "jit/compiler/JitObject.h"
#include "jit/compiler/NodeCallbacks.h"
#include "jit/scopes/GlobalScope.h"
#include "ui/look_and_feel/GlobalOvraLookAndFeel.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace tumo
{
namespace jit
{

/** The language's editor window ("TUMO Editor"): the code in a coloured editor with completion,
    Compile (button or F5) with the outcome in the result line, and six side panels toggled from
    the top bar. In test mode the document is a test file run once per compile; in callback mode
    it becomes the node callbacks, which the window's run thread feeds a test signal after every
    compile, selector change or knob move. A program that stops itself at a breakpoint waits on
    that thread until Resume (or F10), while the window marks the line, the sample and the
    captured values. The text goes back into the shared value when the window closes, compiled or
    not.

    Message thread, except where a member says otherwise. Everything the run thread touches (the
    scope, the compiled callbacks, the test buffer, the hand-over of knob calls and test runs)
    lives in a run state the window and the thread share: compiled code cannot be stopped from
    outside, so a window closed while a callback is still inside a long loop leaves the state to
    the thread, which ends at its next callback boundary and frees it there. The window copies the
    buffer only from a run's result or while the program waits at a breakpoint, and stops the
    thread before it compiles. */
class TumoPlayground : public juce::Component,
                       public juce::ComboBox::Listener,
                       public DebugHandler,
                       public ovra::ApiProviderBase::Holder,
                       public juce::CodeDocument::Listener,
                       public BreakpointHandler::Listener
{
public:
    using Panel = PlaygroundLayout::Panel;

    /** The buffers a playground without a host reads: none registered up front, so a program's
        tables and audio files are made on demand. */
    struct PlaygroundBufferHandler : public BufferHandler
    {
    };

    /** One knob per parameter of the compiled program (a function whose name begins with "set"),
        laid out on a grid of 150 px. Moving a knob leaves a call of its setter with the value for
        the run thread, which then runs the test signal again. Message thread. */
    class ParameterList : public juce::Component,
                          public juce::Slider::Listener
    {
    public:
        ParameterList();
        ~ParameterList() override;

        /** Called after every successful callback-mode compile. */
        void rebuildFromObject (const JitObject& obj);

        /** Keeps the width and takes the height the knobs need at it, then lays them out. */
        void fitToWidth (int width);

        void sliderValueChanged (juce::Slider* s) override;
        void resized() override;

        int getNumKnobs() const noexcept { return knobs.size(); }
        juce::Slider* getKnob (int index) const noexcept { return knobs[index]; }

        static constexpr int knobWidth = 128, knobHeight = 48, cellWidth = 150;

    private:
        juce::Array<FunctionSignature> functions;
        ovra::GlobalOvraLookAndFeel knobLaf;
        juce::OwnedArray<juce::Slider> knobs;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterList)
    };

    /** What the next run feeds the program, read from the selectors on the message thread. */
    struct RunSettings
    {
        int processingIndex = -1; // 0 "Frame", 1 "Block", -1 nothing selected
        int numChannels = 1;
        int numSamples = 16;
        int signalIndex = -1;     // 0 "Noise", 1 "Ramp", 2 "Fast Ramp", -1 silence
    };

    /** The document a playground starts with and its first compile: a test file run once
        (test), or node callbacks run over the test signal (callbacks), as a code node's code is. */
    enum class StartMode
    {
        test,
        callbacks
    };

    /** bufferHandler may be null (the playground then makes its own). */
    TumoPlayground (juce::Value codeValue, std::unique_ptr<BufferHandler> bufferHandler = nullptr,
                    StartMode startMode = StartMode::test);
    ~TumoPlayground() override;

    void compileDocument();

    /** Reads the selectors, updates the info panel and asks the run thread for one run (starting
        it when it has stopped). */
    void requestRun();

    /** Run thread: one run of the compiled callbacks over a fresh test signal; the outcome
        reaches the window through handleRunResult. */
    void processTestSignal();

    /** Message thread, posted by a run: the label, the graph and its buffer. */
    void handleRunResult (const juce::String& text, const juce::AudioBuffer<float>& processed);

    /** Message thread: leaves a call for the run thread (replacing one it has not taken yet) and
        wakes it. The call runs between two runs and is followed by one run. */
    void setPendingParameterCall (const juce::String& parameterName, std::function<void()> call);

    /** Lets a paused program go on (nothing while an abort is pending). */
    void resume();

    /** The Stop command: the current run (a test's main, a run of the callbacks or a knob's call)
        ends at its next callback boundary and a paused program is released; the result line
        says "Stopped". A single call that never returns cannot be ended from outside. */
    void stopRun();

    /** Test mode is on from construction unless the playground starts with callbacks; callback
        mode turns the document into node callbacks. */
    void setTestMode (bool shouldBeTestMode) noexcept { testMode = shouldBeTestMode; }
    bool isTestMode() const noexcept { return testMode; }

    /** Shows or hides a side panel with its strip and toggle, then lays the window out again. */
    void setPanelVisible (Panel p, bool shouldBeVisible);

    void logMessage (const juce::String& text) override;

    // juce::Component
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** A panel that sizes itself to its content (info text, knobs, table rows) gets the column
        laid out again. */
    void childBoundsChanged (juce::Component* child) override;

    // juce::ComboBox::Listener
    void comboBoxChanged (juce::ComboBox*) override;

    // ovra::ApiProviderBase::Holder
    ovra::ApiProviderBase* getProviderBase() override { return &callbacks.obj; }
    juce::ValueTree createApiTree() override { return callbacks.obj.createValueTree(); }

    // juce::CodeDocument::Listener (the console's document)
    void codeDocumentTextInserted (const juce::String&, int) override;
    void codeDocumentTextDeleted (int, int) override {}

    void paintEditorOverlay (const juce::Identifier& snippetId, juce::Graphics& g, ovra::JavascriptCodeEditor* e) override;

    // BreakpointHandler::Listener: paused (canRun false) or running again
    void breakpointWasHit (BreakpointHandler& handler, bool canRun) override;

    juce::CodeDocument& getDocument() noexcept { return doc; }
    juce::CodeDocument& getAssemblyDocument() noexcept { return assemblyDoc; }
    juce::CodeDocument& getConsoleDocument() noexcept { return consoleDoc; }
    juce::String getResultText() const { return resultLabel.getText(); }
    GlobalScope& getGlobalScope() noexcept { return memory; }
    CallbackCollection& getCallbacks() noexcept { return callbacks; }
    juce::CodeEditorComponent& getConsole() noexcept { return console; }
    juce::TextButton& getCompileButton() noexcept { return compileButton; }
    juce::TextButton& getResumeButton() noexcept { return resumeButton; }
    Graph& getGraph() noexcept { return graph; }
    ParameterList& getParameterList() noexcept { return parameterList; }
    CallbackStateComponent& getInfoPanel() noexcept { return infoPanel; }
    BreakpointDataProvider& getBreakpointData() noexcept { return breakpointData; }
    ovra::ScriptWatchTable& getWatchTable() noexcept { return watchTable; }
    int getPausedLine() const noexcept { return pausedLine; }
    int getCurrentSampleIndex() const noexcept;
    juce::Thread& getRunThread() noexcept;
    juce::TextButton& getStopButton() noexcept { return stopButton; }

    /** How many run threads of any playground are alive (a closed window's may still finish its
        last callback). */
    static int getNumLiveRunThreads() noexcept;
    bool hasPendingParameterCall() const;

    /** How many run results reached the window (each run posts one). */
    int getNumRunResults() const noexcept { return numRunResults; }

    /** How many verdicts of test-mode compiles reached the window. */
    int getNumTestResults() const noexcept { return numTestResults; }
    juce::Component* getPanel (Panel p) const noexcept { return panels[p]; }
    juce::Component* getStrip (Panel p) const noexcept { return strips[p]; }
    juce::TextButton& getToggleButton (Panel p) noexcept { return *toggles[p]; }
    ovra::JavascriptCodeEditor& getEditor() noexcept { return editor; }

    /** Where test files are read and saved. */
    juce::File testFolder;

    /** The window's logo: a small vector mark of our own. */
    static juce::Path createLogoPath();

    /** Message thread, posted by a test-mode compile run on the run thread; the verdict of a
        compile that a later one replaced is dropped. */
    void handleTestResult (int compileNumber, const juce::String& message, const juce::String& assemblyText);

private:
    struct RunState;
    class RunThread;

    void compileTestDocument();
    void compileCallbacks();

    /** Releases a waiting program, asks the run to end at its next callback boundary and waits up
        to 250 ms for the thread, then empties the handler's table. False when the thread is still
        inside one call after that: the code it runs must not be replaced under it. */
    bool stopRunning();
    void wakeRunThread();

    /** Message thread, after a stopped run returned: the breakpoints work again. */
    void finishStop();

    // First: the references below and the breakpoint provider point into it.
    std::shared_ptr<RunState> state;
    GlobalScope& memory;
    CallbackCollection& callbacks;
    juce::AudioBuffer<float>& testBuffer;
    std::unique_ptr<RunThread> runThread;

    int pausedLine = -1;
    int numRunResults = 0;
    int numTestResults = 0;
    int numCompiles = 0;
    bool layingOut = false;

    PlaygroundButtonLaf blaf;
    ovra::PopupLookAndFeel laf;
    juce::Value code;
    juce::CodeDocument doc;
    Graph graph;
    juce::CPlusPlusCodeTokeniser tokeniser;
    BreakpointDataProvider breakpointData { memory, memory.getBreakpointHandler() };
    ovra::JavascriptCodeEditor editor;

    AssemblyTokeniser assemblyTokeniser;
    juce::CodeDocument assemblyDoc;
    juce::CodeEditorComponent assembly;

    bool saveTestOnCompile = false;
    juce::Label resultLabel;

    Compiler::Tokeniser consoleTokeniser;
    juce::CodeDocument consoleDoc;
    juce::CodeEditorComponent console;

    ovra::ScriptWatchTable watchTable;
    juce::Path logo;

    juce::TextButton tableButton { "Table" }, assemblyButton { "Assembly" }, graphButton { "Test signal" },
        consoleButton { "Console" }, parameterButton { "Parameters" }, compileButton { "Compile" },
        resumeButton { "Resume" }, stopButton { "Stop" }, infoButton { "Info" };

    bool testMode = true;

    PanelTitleStrip assemblySpacer { "Assembly" }, infoSpacer { "Info" }, parameterSpacer { "Parameters" },
        tableSpacer { "Variable Table" }, consoleSpacer { "Console" }, graphSpacer { "Test signal" };

    ParameterList parameterList;
    CallbackStateComponent infoPanel;

    std::array<juce::Component*, PlaygroundLayout::numPanels> panels {};
    std::array<juce::Component*, PlaygroundLayout::numPanels> strips {};
    std::array<juce::TextButton*, PlaygroundLayout::numPanels> toggles {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TumoPlayground)
};

} // namespace jit
} // namespace tumo
