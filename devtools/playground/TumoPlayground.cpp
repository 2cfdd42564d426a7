#include "devtools/playground/TumoPlayground.h"

#include "devtools/playground/CodeTemplates.h"
#include "devtools/playground/CompiledProgramHelp.h"
#include "devtools/playground/OvraJITUnitTest.h"
#include "devtools/playground/TestDocumentRun.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace tumo
{
namespace jit
{

namespace
{
juce::Font playgroundCodeFont (float height)
{
    return ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::SourceCodeProRegular, height);
}

void setPlaygroundViewColours (juce::CodeEditorComponent& c, juce::Colour background, juce::Colour lineNumberBackground)
{
    c.setColour (juce::CodeEditorComponent::backgroundColourId, background);
    c.setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colours::white);
    c.setColour (juce::CodeEditorComponent::lineNumberBackgroundId, lineNumberBackground);
    c.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xffbbbbbb));
    c.setColour (juce::CaretComponent::caretColourId, juce::Colours::white);
}
} // namespace

/** What the run thread touches, shared by the window and the thread: when the window closes while
    compiled code is still inside a call (which nothing can stop from outside), the thread keeps
    it alive until that call returns. The console and the info panel are reached only through
    messages to the message thread, so a closed window is never touched. */
struct TumoPlayground::RunState : public DebugHandler,
                                  public CallbackCollection::Listener
{
    RunState() : noise (juce::Random::getSystemRandom().nextInt64()) {}

    ~RunState() override
    {
        callbacks.setListener (nullptr);
    }

    // DebugHandler: the compiler's and the program's console lines.
    void logMessage (const juce::String& text) override
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            if (auto* w = window.getComponent())
                w->logMessage (text);

            return;
        }

        juce::MessageManager::callAsync ([target = window, text]
                                         {
                                             if (auto* w = target.getComponent())
                                                 w->logMessage (text);
                                         });
    }

    // CallbackCollection::Listener: set-up on the message thread, prepare on the run thread.
    void initialised (CallbackCollection& c) override
    {
        if (auto* panel = infoPanel.getComponent())
            panel->initialised (c);
    }

    void prepareCalled (double sampleRate, int blockSize, int numChannels) override
    {
        juce::MessageManager::callAsync ([target = infoPanel, sampleRate, blockSize, numChannels]
                                         {
                                             if (auto* panel = target.getComponent())
                                                 panel->prepareCalled (sampleRate, blockSize, numChannels);
                                         });
    }

    /** True once the window asked this run to end (Stop, a compile or the window closing). */
    bool shouldEnd (int generation) const noexcept
    {
        return exitRequested.load() || stopGeneration.load() != generation;
    }

    bool runPendingTest();
    bool runPendingParameterCall();
    void processTestSignal();
    void handOverResult (const juce::String& text, bool stopped);

    GlobalScope memory;
    CallbackCollection callbacks;
    juce::AudioBuffer<float> testBuffer;

    // The run thread's own generator (the shared one belongs to the message thread).
    juce::Random noise;

    // Set by the window once it is built, on the message thread; the run thread only copies them.
    juce::Component::SafePointer<TumoPlayground> window;
    juce::Component::SafePointer<CallbackStateComponent> infoPanel;

    // Guards the hand-over between the message thread and the run thread; held only to swap or
    // copy, never while a call or a run executes.
    std::mutex handOverLock;
    juce::String pendingParameterName, runningParameterName;
    std::function<void()> pendingParameterCall;
    std::function<void()> pendingTest;
    RunSettings runSettings;

    std::atomic<bool> recomputeRequested { false };
    std::atomic<int> currentSampleIndex { 0 };
    std::atomic<bool> exitRequested { false };
    std::atomic<int> stopGeneration { 0 };
};

namespace
{
std::atomic<int> liveRunThreads { 0 };
}

class TumoPlayground::RunThread : public juce::Thread
{
public:
    explicit RunThread (std::shared_ptr<RunState> s) : juce::Thread ("TumoPlaygroundThread"), state (std::move (s)) {}
    ~RunThread() override { stopThread (-1); }

    void run() override
    {
        ++liveRunThreads;

        while (! threadShouldExit())
        {
            auto didWork = state->runPendingTest();

            if (threadShouldExit())
                break;

            didWork = state->runPendingParameterCall() || didWork;

            if (threadShouldExit())
                break;

            if (state->recomputeRequested.exchange (false))
            {
                state->processTestSignal();
                didWork = true;
            }

            // Idle: sleep on the thread's event until a run request, a knob or the stop notifies it.
            if (! didWork)
                wait (-1);
        }

        --liveRunThreads;
    }

private:
    const std::shared_ptr<RunState> state;
};

juce::Thread& TumoPlayground::getRunThread() noexcept
{
    return *runThread;
}

int TumoPlayground::getNumLiveRunThreads() noexcept
{
    return liveRunThreads.load();
}

TumoPlayground::TumoPlayground (juce::Value codeValue, std::unique_ptr<BufferHandler> bufferHandler, StartMode startMode)
    : state (std::make_shared<RunState>()),
      memory (state->memory),
      callbacks (state->callbacks),
      testBuffer (state->testBuffer),
      runThread (std::make_unique<RunThread> (state)),
      code (codeValue),
      editor (doc, &tokeniser, this, "TumoCode"),
      assembly (assemblyDoc, &assemblyTokeniser),
      console (consoleDoc, &consoleTokeniser),
      testMode (startMode == StartMode::test)
{
    state->window = this;
    state->infoPanel = &infoPanel;
    runThread->startThread (juce::Thread::Priority::low);

    for (auto id : { "ConstantFolding", "DeadCodeElimination", "Inlining", "BinaryOpOptimisation" })
        memory.addOptimizationPass (juce::Identifier (id));

    if (bufferHandler == nullptr)
        bufferHandler = std::make_unique<PlaygroundBufferHandler>();

    memory.setBufferHandler (std::move (bufferHandler));
    memory.getBreakpointHandler().enabled = true;
    memory.addDebugHandler (state.get());

    testFolder = OvraJITUnitTest::getTestFolder();

    setName ("TUMO Editor");
    setLookAndFeel (&laf);
    addAndMakeVisible (editor);
    addAndMakeVisible (console);

    // The table lists the values of the last pause and takes the height of its rows.
    watchTable.setFitToContent (true);
    watchTable.setHolder (&breakpointData);

    editor.setFont (playgroundCodeFont (18.0f));
    setPlaygroundViewColours (editor, juce::Colour (0xcc38383a), juce::Colour (0x33ffffff));
    editor.setOpaque (false);

    // A value from a binary tree may hold any bytes.
    const auto text = ovra::JavascriptCodeEditor::repairedText (code.toString());
    doc.replaceAllContent (text.isNotEmpty() ? text : makeCodeTemplate (testMode));
    doc.clearUndoHistory();

    setPlaygroundViewColours (assembly, juce::Colours::transparentBlack, juce::Colours::transparentBlack);
    assembly.setFont (playgroundCodeFont (14.0f));
    assembly.setReadOnly (true);
    assemblyDoc.replaceAllContent ("; no assembly generated");

    setPlaygroundViewColours (console, juce::Colour (0x22000000), juce::Colour (0xff555555));
    console.setFont (playgroundCodeFont (14.0f));
    console.setReadOnly (true);
    console.setLineNumbersShown (false);

    juce::CodeEditorComponent::ColourScheme scheme;
    scheme.set ("Error", juce::Colour (0xffff8888));
    scheme.set ("Comment", juce::Colour (0xff88cc88));
    scheme.set ("Keyword", juce::Colour (0xffbbbbff));
    scheme.set ("Operator", juce::Colour (0xffbbbbbb));
    scheme.set ("Identifier", juce::Colour (0xffdddddd));
    scheme.set ("Integer", juce::Colour (0xffffbbbb));
    scheme.set ("Float", juce::Colour (0xffffbbbb));
    scheme.set ("String", juce::Colour (0xffff0000));
    scheme.set ("Bracket", juce::Colour (0xffdddddd));
    scheme.set ("Punctuation", juce::Colour (0xffbbbbbb));
    scheme.set ("Preprocessor Text", juce::Colour (0xffbbbb88));
    editor.setColourScheme (scheme);

    resultLabel.setFont (playgroundCodeFont (14.0f));
    resultLabel.setColour (juce::Label::backgroundColourId, juce::Colour (0xff444444));
    resultLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    resultLabel.setEditable (false);

    for (auto* box : { &graph.testSignal, &graph.channelMode, &graph.bufferSize, &graph.processing })
        box->addListener (this);

    panels = { &infoPanel, &watchTable, &parameterList, &graph, &assembly, &console };
    strips = { &infoSpacer, &tableSpacer, &parameterSpacer, &graphSpacer, &assemblySpacer, &consoleSpacer };
    toggles = { &infoButton, &tableButton, &parameterButton, &graphButton, &assemblyButton, &consoleButton };

    addAndMakeVisible (graph);
    addAndMakeVisible (assembly);
    addAndMakeVisible (resultLabel);
    addAndMakeVisible (infoPanel);

    for (auto* b : { &tableButton, &assemblyButton, &graphButton, &consoleButton, &parameterButton, &compileButton,
                     &resumeButton, &stopButton, &infoButton })
    {
        addAndMakeVisible (b);
        b->setLookAndFeel (&blaf);
    }

    for (auto* s : strips)
        addAndMakeVisible (s);

    addAndMakeVisible (parameterList);
    addAndMakeVisible (watchTable);

    memory.getBreakpointHandler().addListener (this);

    for (int i = 0; i < PlaygroundLayout::numPanels; ++i)
    {
        const auto p = (Panel) i;
        panels[p]->setVisible (false);
        strips[p]->setVisible (false);
        toggles[p]->setClickingTogglesState (true);
        toggles[p]->onClick = [this, p] { setPanelVisible (p, toggles[p]->getToggleState()); };
    }

    compileButton.onClick = [this] { compileDocument(); };
    resumeButton.onClick = [this] { resume(); };
    stopButton.onClick = [this] { stopRun(); };

    // Nothing waits at a breakpoint yet.
    resumeButton.setEnabled (false);

    consoleDoc.addListener (this);
    callbacks.setListener (state.get());

    compileDocument();

    juce::Component::SafePointer<ovra::JavascriptCodeEditor> e (&editor);
    juce::MessageManager::callAsync ([e]
                                     {
                                         if (e != nullptr)
                                         {
                                             e->moveCaretToTop (false);
                                             if (e->isShowing())
                                                 e->grabKeyboardFocus();
                                         }
                                     });
}

TumoPlayground::~TumoPlayground()
{
    // A paused program is released and a run ends at its next callback boundary.
    memory.getBreakpointHandler().abort();
    state->exitRequested.store (true);
    runThread->signalThreadShouldExit();
    runThread->notify();

    if (! runThread->waitForThreadToExit (250))
    {
        // Still inside one call of compiled code: the thread keeps the run state (scope, code,
        // buffer) and a helper frees both once that call has returned.
        std::shared_ptr<RunThread> busy (runThread.release());

        if (! juce::Thread::launch ([busy] { busy->waitForThreadToExit (-1); }))
            busy->waitForThreadToExit (-1);
    }

    {
        std::function<void()> dropped, droppedTest;
        const std::lock_guard<std::mutex> sl (state->handOverLock);
        dropped.swap (state->pendingParameterCall);
        droppedTest.swap (state->pendingTest);
    }

    watchTable.setHolder (nullptr);
    memory.getBreakpointHandler().removeListener (this);
    consoleDoc.removeListener (this);

    // The opener's value gets the text even when it was never compiled.
    code.setValue (doc.getAllContent());

    for (auto* b : { &tableButton, &assemblyButton, &graphButton, &consoleButton, &parameterButton, &compileButton,
                     &resumeButton, &stopButton, &infoButton })
        b->setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

void TumoPlayground::setPanelVisible (Panel p, bool shouldBeVisible)
{
    toggles[p]->setToggleState (shouldBeVisible, juce::dontSendNotification);
    panels[p]->setVisible (shouldBeVisible);
    strips[p]->setVisible (shouldBeVisible);
    resized();
}

void TumoPlayground::compileDocument()
{
    // The compile changes the scope the running code uses; the thread stops first and the run
    // request at the end starts it again.
    if (! stopRunning())
    {
        resultLabel.setText ("The running program did not return: compile again when it has ended",
                             juce::dontSendNotification);
        return;
    }

    ++numCompiles;

    if (testMode)
        compileTestDocument();
    else
        compileCallbacks();
}

void TumoPlayground::compileTestDocument()
{
    const auto text = doc.getAllContent();

    // Saving may ask before it replaces a file, which needs this thread; the test's main runs on
    // the run thread so a slow one leaves the window responsive (and can be stopped).
    if (saveTestOnCompile)
        saveTestDocument (memory, text, testFolder);

    auto* s = state.get();
    const auto folder = testFolder;
    const auto number = numCompiles;

    {
        const std::lock_guard<std::mutex> sl (state->handOverLock);
        state->pendingTest = [s, text, folder, number]
        {
            const auto outcome = runTestDocument (s->memory, text, folder, false, s);

            juce::MessageManager::callAsync ([target = s->window, outcome, number]
                                             {
                                                 if (auto* w = target.getComponent())
                                                     w->handleTestResult (number, outcome.message, outcome.assembly);
                                             });
        };
    }

    resultLabel.setText ("Running the test...", juce::dontSendNotification);
    wakeRunThread();
}

void TumoPlayground::handleTestResult (int compileNumber, const juce::String& message, const juce::String& assemblyText)
{
    if (compileNumber != numCompiles)
        return;

    ++numTestResults;
    assemblyDoc.replaceAllContent (assemblyText);
    resultLabel.setText (message, juce::dontSendNotification);
}

void TumoPlayground::compileCallbacks()
{
    code.setValue (doc.getAllContent());
    consoleDoc.replaceAllContent ({});

    Compiler compiler (memory);
    compiler.setDebugHandler (this);
    auto compiled = compiler.compileJitObject (doc.getAllContent());
    const auto error = compiler.getLastError();

    if (error.isNotEmpty())
    {
        // The callbacks of the last good compile stay in place.
        resultLabel.setText (error, juce::dontSendNotification);
        graph.getInternalGraph().setBuffer (testBuffer);
        resized();
        return;
    }

    callbacks.obj = compiled;
    describeCompiledProgram (callbacks.obj);
    callbacks.setupCallbacks();
    assemblyDoc.replaceAllContent (compiler.getAssemblyCode());
    parameterList.rebuildFromObject (callbacks.obj);
    rebuild();
    resized();
    requestRun();
}

bool TumoPlayground::stopRunning()
{
    auto& bp = memory.getBreakpointHandler();
    const auto wasPaused = ! bp.canRunNow();

    // Released for good: a stop reached before the thread ends returns at once as well.
    bp.abort();
    state->exitRequested.store (true);
    runThread->signalThreadShouldExit();
    runThread->notify();

    if (! runThread->waitForThreadToExit (250))
        return false; // the abort stays requested, so the program passes its next stop

    state->exitRequested.store (false);
    bp.shouldAbort();

    {
        // A knob's call names a function of the program that is about to be replaced.
        std::function<void()> dropped, droppedTest;
        const std::lock_guard<std::mutex> sl (state->handOverLock);
        dropped.swap (state->pendingParameterCall);
        droppedTest.swap (state->pendingTest);
        state->pendingParameterName = {};
        state->runningParameterName = {};
    }

    state->recomputeRequested.store (false);

    if (! bp.canRunNow())
        bp.resume(); // the pause is over: the listeners hear that execution goes on

    if (wasPaused)
        breakpointData.rebuild();

    return true;
}

void TumoPlayground::stopRun()
{
    state->stopGeneration.fetch_add (1);
    state->recomputeRequested.store (false);

    {
        std::function<void()> dropped, droppedTest;
        const std::lock_guard<std::mutex> sl (state->handOverLock);
        dropped.swap (state->pendingParameterCall);
        droppedTest.swap (state->pendingTest);
        state->pendingParameterName = {};
    }

    auto& bp = memory.getBreakpointHandler();

    if (! bp.canRunNow())
    {
        // The waiting program goes on without stopping again and ends at its next boundary.
        bp.abort();
        pausedLine = -1;
        resumeButton.setEnabled (false);
        editor.repaint();
    }

    resultLabel.setText ("Stopped", juce::dontSendNotification);
}

int TumoPlayground::getCurrentSampleIndex() const noexcept
{
    return state->currentSampleIndex.load();
}

void TumoPlayground::wakeRunThread()
{
    if (runThread->isThreadRunning())
    {
        runThread->notify();
    }
    else
    {
        // A thread that ended after a refused compile left its request to end behind.
        state->exitRequested.store (false);
        runThread->startThread (juce::Thread::Priority::low);
    }
}

void TumoPlayground::requestRun()
{
    const auto index = graph.processing.getSelectedItemIndex();
    infoPanel.setProcessing (index < 1, index > 0 ? infoPanel.getBlockCallback() : infoPanel.getFrameCallback());
    infoPanel.rebuildText();

    RunSettings s;
    s.processingIndex = index;
    s.numChannels = juce::jlimit (1, 2, graph.channelMode.getSelectedId());
    s.numSamples = juce::jmax (16, graph.bufferSize.getText().getIntValue());
    s.signalIndex = graph.testSignal.getSelectedItemIndex();

    {
        const std::lock_guard<std::mutex> sl (state->handOverLock);
        state->runSettings = s;
    }

    state->recomputeRequested.store (true);
    wakeRunThread();
}

void TumoPlayground::setPendingParameterCall (const juce::String& parameterName, std::function<void()> call)
{
    {
        const std::lock_guard<std::mutex> sl (state->handOverLock);
        state->pendingParameterCall.swap (call);
        state->pendingParameterName = parameterName;
    }

    // call now holds the replaced one, released here outside the lock
    wakeRunThread();
}

bool TumoPlayground::hasPendingParameterCall() const
{
    const std::lock_guard<std::mutex> sl (state->handOverLock);
    return state->pendingParameterCall != nullptr;
}

bool TumoPlayground::RunState::runPendingTest()
{
    std::function<void()> test;

    {
        const std::lock_guard<std::mutex> sl (handOverLock);
        test.swap (pendingTest);
    }

    if (! test)
        return false;

    test();
    return true;
}

bool TumoPlayground::RunState::runPendingParameterCall()
{
    std::function<void()> call;

    {
        const std::lock_guard<std::mutex> sl (handOverLock);
        call.swap (pendingParameterCall);

        if (call)
            runningParameterName = pendingParameterName;

        pendingParameterName = {};
    }

    if (! call)
        return false;

    call();

    {
        const std::lock_guard<std::mutex> sl (handOverLock);
        runningParameterName = {};
    }

    recomputeRequested.store (true);
    return true;
}

void TumoPlayground::processTestSignal()
{
    state->processTestSignal();
}

void TumoPlayground::RunState::processTestSignal()
{
    const auto generation = stopGeneration.load();
    RunSettings s;

    {
        const std::lock_guard<std::mutex> sl (handOverLock);
        s = runSettings;
    }

    using C = CallbackCollection;
    const auto blockMode = s.processingIndex == 1;
    const auto has = [this] (int t) { return callbacks.callbacks[t].functionPointer != nullptr; };

    int form = C::Inactive;

    static constexpr int blockOrder[] = { C::Channel, C::Frame, C::Sample };
    static constexpr int frameOrder[] = { C::Frame, C::Sample, C::Channel };

    for (auto t : blockMode ? blockOrder : frameOrder)
    {
        if (has (t))
        {
            form = t;
            break;
        }
    }

    if (form == C::Inactive)
    {
        handOverResult ("processFrame was not found.", false);
        return;
    }

    const auto numChannels = s.numChannels;
    const auto size = s.numSamples;

    testBuffer.setSize (numChannels, size);
    testBuffer.clear();

    auto* left = testBuffer.getWritePointer (0);

    for (int i = 0; i < size; ++i)
    {
        switch (s.signalIndex)
        {
            case 0: left[i] = noise.nextFloat(); break;
            case 1: left[i] = (float) i / (float) size; break;
            case 2: left[i] = std::fmod ((float) i / (float) size * 30.0f, 1.0f); break;
            default: break;
        }
    }

    if (numChannels == 2)
        testBuffer.copyFrom (1, 0, testBuffer, 0, 0, size);

    currentSampleIndex.store (0);
    callbacks.prepare ((double) size, size, numChannels);
    memory.clearOutOfBoundsAccess();

    const auto& f = callbacks.callbacks[form];
    auto* data = testBuffer.getArrayOfWritePointers();

    const auto callChannel = [&f] (float* samples, int n, int channel)
    {
        TypedValue record (block (samples, n));

        if (f.objectPointer != nullptr)
            reinterpret_cast<void (*) (void*, void*, int)> (f.functionPointer) (f.objectPointer, &record, channel);
        else
            reinterpret_cast<void (*) (void*, int)> (f.functionPointer) (&record, channel);
    };

    const auto callSample = [&f] (float input)
    {
        if (f.objectPointer != nullptr)
            return reinterpret_cast<float (*) (void*, float)> (f.functionPointer) (f.objectPointer, input);

        return reinterpret_cast<float (*) (float)> (f.functionPointer) (input);
    };

    const auto callFrame = [&f, data, numChannels] (int i)
    {
        float frame[2] {};

        for (int c = 0; c < numChannels; ++c)
            frame[c] = data[c][i];

        block b (frame, numChannels);
        f.callVoid (b);

        for (int c = 0; c < numChannels; ++c)
            data[c][i] = frame[c];
    };

    // Compiled code cannot be interrupted inside a call: a Stop, a compile or the window closing
    // ends the run between two calls.
    bool stopped = false;
    const auto goOn = [this, generation, &stopped]
    {
        stopped = stopped || shouldEnd (generation);
        return ! stopped;
    };

    auto& breakpoints = memory.getBreakpointHandler();
    const auto pausedBefore = breakpoints.getPausedMilliseconds();
    const auto t0 = juce::Time::getMillisecondCounterHiRes();

    switch (form)
    {
        case C::Channel:
            if (blockMode)
            {
                for (int c = 0; c < numChannels && goOn(); ++c)
                    callChannel (data[c], size, c);
            }
            else
            {
                for (int i = 0; i < size; ++i)
                    for (int c = 0; c < numChannels && goOn(); ++c)
                        callChannel (data[c] + i, 1, c);
            }
            break;

        case C::Frame:
            for (int i = 0; i < size && goOn(); ++i)
            {
                if (! blockMode)
                    currentSampleIndex.store (i);

                callFrame (i);
            }
            break;

        case C::Sample:
            if (blockMode)
            {
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < size && goOn(); ++i)
                        data[c][i] = callSample (data[c][i]);
            }
            else
            {
                for (int i = 0; i < size && goOn(); ++i)
                {
                    currentSampleIndex.store (i);

                    for (int c = 0; c < numChannels; ++c)
                        data[c][i] = callSample (data[c][i]);
                }
            }
            break;

        default:
            break;
    }

    // The time the program waited at breakpoints is no processing time.
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - t0
                         - (breakpoints.getPausedMilliseconds() - pausedBefore);

    if (stopped)
    {
        handOverResult ("Stopped", true);
        return;
    }

    if (memory.hasOutOfBoundsAccess())
    {
        testBuffer.clear();
        handOverResult (memory.getOutOfBoundsMessage(), false);
        return;
    }

    // Nominal length at 44100 Hz, whatever rate prepare was given.
    const auto speed = ((double) size / 44100.0 * 1000.0) / juce::jmax (1.0e-6, elapsed);
    handOverResult ("Compiled OK. Speed: " + juce::String (speed, 1) + "x realtime", false);
}

void TumoPlayground::RunState::handOverResult (const juce::String& text, bool stopped)
{
    // The window gets its own copy: by the time the message arrives the next run may be filling
    // the test buffer.
    auto copy = std::make_shared<juce::AudioBuffer<float>> (testBuffer);

    juce::MessageManager::callAsync ([target = window, text, copy, stopped]
                                     {
                                         if (auto* p = target.getComponent())
                                         {
                                             p->handleRunResult (text, *copy);

                                             if (stopped)
                                                 p->finishStop();
                                         }
                                     });
}

void TumoPlayground::handleRunResult (const juce::String& text, const juce::AudioBuffer<float>& processed)
{
    ++numRunResults;
    resultLabel.setText (text, juce::dontSendNotification);
    graph.resized();
    graph.getInternalGraph().setBuffer (processed);
}

void TumoPlayground::finishStop()
{
    // The stopped run has returned: a stop request left for its breakpoints is taken back, so the
    // next run pauses again.
    auto& bp = memory.getBreakpointHandler();

    if (state->exitRequested.load())
        return;

    bp.shouldAbort();

    if (! bp.canRunNow())
        bp.resume();
}

void TumoPlayground::resume()
{
    memory.getBreakpointHandler().resume();
}

void TumoPlayground::breakpointWasHit (BreakpointHandler& handler, bool canRun)
{
    // canRun is read when the message arrives: false means the program waits in its stop right
    // now, so its buffer, line and captured values hold still while they are read here.
    const auto paused = ! canRun;
    pausedLine = paused ? handler.lineNumber : -1;
    resumeButton.setEnabled (paused);

    auto& ig = graph.getInternalGraph();
    graph.resized();

    if (paused)
        ig.setBuffer (testBuffer);

    ig.markerSample = state->currentSampleIndex.load();
    ig.repaint();

    if (paused)
    {
        juce::String parameter;

        {
            const std::lock_guard<std::mutex> sl (state->handOverLock);
            parameter = state->runningParameterName;
        }

        juce::String text;
        text << "Line " << pausedLine << ": Execution paused at ";

        if (parameter.isNotEmpty())
            text << "parameter callback " << parameter;
        else
            text << state->currentSampleIndex.load();

        resultLabel.setText (text, juce::dontSendNotification);

        // The rows are read only while the program waits.
        breakpointData.rebuild();
    }

    editor.repaint();
    resized();
}

void TumoPlayground::paintEditorOverlay (const juce::Identifier&, juce::Graphics& g, ovra::JavascriptCodeEditor* e)
{
    if (e == nullptr || pausedLine <= 0)
        return;

    const auto first = e->getFirstLineOnScreen();

    if (pausedLine <= first || pausedLine > first + e->getNumLinesOnScreen())
        return;

    const auto lineHeight = e->getLineHeight();
    g.setColour (juce::Colours::red.withAlpha ((juce::uint8) 0x19));
    g.fillRect (0, lineHeight * (pausedLine - first - 1), e->getWidth(), lineHeight);
}

void TumoPlayground::logMessage (const juce::String& text)
{
    consoleDoc.insertText (consoleDoc.getNumCharacters(), text);
    consoleDoc.clearUndoHistory();
}

void TumoPlayground::codeDocumentTextInserted (const juce::String&, int)
{
    console.scrollToLine (juce::jmax (0, consoleDoc.getNumLines() - console.getNumLinesOnScreen()));
}

bool TumoPlayground::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::F5Key)
    {
        saveTestOnCompile = key.getModifiers().isShiftDown();
        compileButton.triggerClick();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::F10Key)
    {
        resumeButton.triggerClick();
        return true;
    }

    return false;
}

void TumoPlayground::comboBoxChanged (juce::ComboBox*)
{
    requestRun();
}

void TumoPlayground::childBoundsChanged (juce::Component* child)
{
    if (! layingOut && child != nullptr && child->isVisible()
        && (child == &infoPanel || child == &parameterList || child == &watchTable))
        resized();
}

void TumoPlayground::resized()
{
    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    // The info text and the knob grid wrap at the column's width: their heights follow it.
    const auto columnWidth = juce::jmin (getWidth(), PlaygroundLayout::columnWidth);

    if (infoPanel.isVisible() && infoPanel.getWidth() != columnWidth)
    {
        infoPanel.setSize (columnWidth, infoPanel.getHeight());
        infoPanel.rebuildText();
    }

    if (parameterList.isVisible() && parameterList.getWidth() != columnWidth)
        parameterList.fitToWidth (columnWidth);

    std::array<bool, PlaygroundLayout::numPanels> visible {};
    std::array<int, PlaygroundLayout::numPanels> heights {};

    for (int i = 0; i < PlaygroundLayout::numPanels; ++i)
    {
        visible[i] = panels[i]->isVisible();
        heights[i] = panels[i]->getHeight();
    }

    const auto l = PlaygroundLayout::compute (getWidth(), getHeight(), visible, heights);

    editor.setBounds (l.editor);
    resultLabel.setBounds (l.resultLabel);
    compileButton.setBounds (l.compileButton);
    resumeButton.setBounds (l.resumeButton);
    stopButton.setBounds (l.stopButton);

    for (int i = 0; i < PlaygroundLayout::numPanels; ++i)
    {
        toggles[i]->setBounds (l.toggleButtons[i]);

        if (visible[i])
        {
            strips[i]->setBounds (l.strips[i]);
            panels[i]->setBounds (l.panels[i]);
        }
    }
}

juce::Path TumoPlayground::createLogoPath()
{
    // A rounded badge with a "T" cut out of it.
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, 40.0f, 32.0f, 6.0f);
    juce::Path t;
    t.addRectangle (8.0f, 6.0f, 24.0f, 5.0f);
    t.addRectangle (17.5f, 11.0f, 5.0f, 16.0f);
    p.addPath (t);
    p.setUsingNonZeroWinding (false);
    return p;
}

void TumoPlayground::paint (juce::Graphics& g)
{
    if (logo.isEmpty())
        logo = createLogoPath();

    const auto area = juce::Rectangle<float> (10.0f, 0.0f, 50.0f, 32.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x7f));
    g.fillPath (logo, logo.getTransformToScaleToFit (area, true));
}

} // namespace jit
} // namespace tumo
