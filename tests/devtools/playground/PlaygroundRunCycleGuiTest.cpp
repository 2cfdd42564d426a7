// The playground's run thread through the real window in callback mode: the run forms the
// selectors choose and their texts, a pause at a breakpoint (line, sample, captured values, the
// tinted line), Resume, compiling while paused, the knobs and the info panel, and an idle thread
// that costs no processor time.

#include "devtools/playground/TumoPlayground.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

#include "tests/support/MessageLoop.h"
#include "tests/support/RealXEvents.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

namespace PlaygroundRunCycleGuiTest
{
using namespace tumo::jit;
using Panel = PlaygroundLayout::Panel;

// About ten seconds at most, as the run thread's turns need under a busy machine.
template <typename Condition>
bool pumpUntil (Condition c)
{
    return ovra::test::pumpUntil (c, 10000);
}

struct Selection
{
    int signal = 0, channels = 0, size = 0, processing = 0; // item ids, 0 for nothing selected
};

void select (TumoPlayground& p, const Selection& s)
{
    auto& g = p.getGraph();
    const std::pair<juce::ComboBox*, int> boxes[] = {
        { &g.testSignal, s.signal }, { &g.channelMode, s.channels }, { &g.bufferSize, s.size }, { &g.processing, s.processing }
    };

    for (auto [box, id] : boxes)
    {
        if (id == 0)
            box->setSelectedId (0, juce::dontSendNotification);
        else
            box->setSelectedId (id, juce::dontSendNotification);
    }
}

/** Compiles the text in callback mode and waits for the run it starts. */
void compileAndRun (TumoPlayground& p, const juce::String& code)
{
    const auto before = p.getNumRunResults();
    p.getDocument().replaceAllContent (code);
    p.compileDocument();
    ASSERT_TRUE (pumpUntil ([&] { return p.getNumRunResults() > before; })) << p.getResultText();
}

const juce::AudioBuffer<float>& shown (TumoPlayground& p) { return p.getGraph().getInternalGraph().getDisplayBuffer(); }

struct Playground
{
    Playground()
    {
        p.setSize (1280, 800);
        p.setTestMode (false);
    }

    juce::Value value;
    TumoPlayground p { value };
};

TEST (PlaygroundRunCycle, TheSelectorsChooseFormChannelsSizeAndSignal)
{
    struct Case
    {
        const char* what;
        Selection selection;
        const char* code;
        int channels, samples;
        std::function<float (int channel, int i, float input)> expected; // input: the signal
    };

    // processChannel marks its samples with 9 and processFrame adds 0.5, so the result tells
    // which one ran
    const juce::String both = "void processChannel(block channel, int channelIndex)\n{\n    channel[0] = 9.0f;\n}\n"
                              "void processFrame(block frame)\n{\n    frame[0] = frame[0] + 0.5f;\n}\n";

    const Case cases[] = {
        { "nothing selected: frame mode, mono, 16 samples of silence", {}, both.toRawUTF8(), 1, 16,
          [] (int, int, float) { return 0.5f; } },
        { "Block with processChannel and processFrame: processChannel on the whole block", { 0, 0, 0, 2 },
          both.toRawUTF8(), 1, 16, [] (int, int i, float) { return i == 0 ? 9.0f : 0.0f; } },
        { "Frame, Ramp: processFrame per sample", { 2, 0, 0, 1 }, both.toRawUTF8(), 1, 16,
          [] (int, int i, float) { return (float) i / 16.0f + 0.5f; } },
        { "Block with only processSample still runs it", { 3, 2, 2, 2 },
          "float processSample(float input)\n{\n    return input * 2.0f + 1.0f;\n}\n", 2, 512,
          [] (int, int i, float) { return std::fmod ((float) i / 512.0f * 30.0f, 1.0f) * 2.0f + 1.0f; } },
        { "Frame with only processChannel: one sample per call", { 0, 2, 0, 1 },
          "void processChannel(block channel, int channelIndex)\n{\n    channel[0] = (float)(channelIndex + 1);\n}\n", 2, 16,
          [] (int c, int, float) { return (float) (c + 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Playground pg;
        select (pg.p, c.selection);
        compileAndRun (pg.p, c.code);

        EXPECT_TRUE (pg.p.getResultText().startsWith ("Compiled OK. Speed: ")) << pg.p.getResultText();
        EXPECT_TRUE (pg.p.getResultText().endsWith ("x realtime"));

        const auto& b = shown (pg.p);
        ASSERT_EQ (b.getNumChannels(), c.channels);
        ASSERT_EQ (b.getNumSamples(), c.samples);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < c.samples; ++i)
                ASSERT_NEAR (b.getSample (ch, i), c.expected (ch, i, 0.0f), 1.0e-5f) << "channel " << ch << " sample " << i;
    }
}

TEST (PlaygroundRunCycle, StereoNoiseOf44100SamplesIsTheSameOnBothChannelsAndPreparesWithItsSize)
{
    Playground pg;
    select (pg.p, { 1, 2, 3, 1 });
    compileAndRun (pg.p, "void processFrame(block frame)\n{\n}\n");

    const auto& b = shown (pg.p);
    ASSERT_EQ (b.getNumChannels(), 2);
    ASSERT_EQ (b.getNumSamples(), 44100);

    juce::Range<float> range (b.getSample (0, 0), b.getSample (0, 0));

    for (int i = 0; i < 44100; ++i)
    {
        ASSERT_EQ (b.getSample (0, i), b.getSample (1, i)) << i;
        range = range.getUnionWith (b.getSample (0, i));
    }

    EXPECT_GE (range.getStart(), 0.0f);
    EXPECT_LT (range.getEnd(), 1.0f);
    EXPECT_GT (range.getLength(), 0.9f); // noise, not a constant

    // prepare gets the size as the sample rate, the size and the channels (the info panel shows
    // what it received, rebuilt on the message thread)
    ASSERT_TRUE (pumpUntil ([&] { return pg.p.getInfoPanel().getText().contains ("44100.0"); })) << pg.p.getInfoPanel().getText();
    const auto text = pg.p.getInfoPanel().getText();
    EXPECT_TRUE (text.contains ("**Samplerate**: 44100.0  ")) << text;
    EXPECT_TRUE (text.contains ("**Blocksize**: 44100  ")) << text;
    EXPECT_TRUE (text.contains ("**NumChannels**: 2  ")) << text;
}

TEST (PlaygroundRunCycle, NoCallbackAndAnOutOfRangeWriteAreReported)
{
    Playground pg;
    select (pg.p, { 2, 0, 0, 0 });
    compileAndRun (pg.p, "float processSample(float input)\n{\n    return input + 1.0f;\n}\n");
    ASSERT_NEAR (shown (pg.p).getSample (0, 3), 3.0f / 16.0f + 1.0f, 1.0e-6f);

    // no callback: the buffer of the last run stays as it was
    compileAndRun (pg.p, "void prepare(double sampleRate, int blockSize, int numChannels)\n{\n}\n");
    EXPECT_EQ (pg.p.getResultText(), "processFrame was not found.");
    EXPECT_NEAR (shown (pg.p).getSample (0, 3), 3.0f / 16.0f + 1.0f, 1.0e-6f);

    // a write past a mono frame: the index in the label and a cleared buffer
    compileAndRun (pg.p, "void processFrame(block frame)\n{\n    frame[4] = 1.0f;\n}\n");
    EXPECT_EQ (pg.p.getResultText(), "Out of bounds buffer access: 4");
    EXPECT_EQ (shown (pg.p).getMagnitude (0, 0, 16), 0.0f);

    // the next good program runs normally again
    compileAndRun (pg.p, "void processFrame(block frame)\n{\n    frame[0] = 0.25f;\n}\n");
    EXPECT_TRUE (pg.p.getResultText().startsWith ("Compiled OK. Speed: ")) << pg.p.getResultText();
}

const char* pausingProgram = "int counter = 0;\n"                          // 1
                             "void reset()\n"                              // 2
                             "{\n"                                         // 3
                             "    counter = 0;\n"                          // 4
                             "}\n"                                         // 5
                             "void processFrame(block frame)\n"            // 6
                             "{\n"                                         // 7
                             "    float local = frame[0] + 0.5f;\n"        // 8
                             "    frame[0] = local;\n"                     // 9
                             "    Console.stop(counter == 7);\n"           // 10
                             "    counter = counter + 1;\n"                // 11
                             "}\n";

juce::Image paintEditor (ovra::JavascriptCodeEditor& e)
{
    return e.createComponentSnapshot (e.getLocalBounds(), true, 1.0f);
}

TEST (PlaygroundRunCycle, APauseShowsLineSampleAndValuesAndResumeFinishesTheRun)
{
    Playground pg;
    auto& p = pg.p;
    ovra::test::ScopedWindow window (p, 1280, 800);
    select (p, { 2, 0, 0, 1 });

    for (auto panel : { Panel::Table, Panel::TestSignal, Panel::Console })
        p.setPanelVisible (panel, true);

    const auto before = p.getNumRunResults();
    p.getDocument().replaceAllContent (pausingProgram);
    p.compileDocument();
    ASSERT_TRUE (pumpUntil ([&] { return p.getPausedLine() > 0; })) << p.getResultText();

    EXPECT_EQ (p.getResultText(), "Line 10: Execution paused at 7");
    EXPECT_EQ (p.getNumRunResults(), before); // the run waits
    EXPECT_TRUE (p.getResumeButton().isEnabled());

    // the graph's marker at sample 7, over the buffer processed so far (samples 0 ... 6; the
    // frame of sample 7 is still the program's)
    auto& ig = p.getGraph().getInternalGraph();
    EXPECT_EQ (ig.markerSample, 7);
    EXPECT_NEAR (ig.getDisplayBuffer().getSample (0, 6), 6.0f / 16.0f + 0.5f, 1.0e-6f);
    EXPECT_NEAR (ig.getDisplayBuffer().getSample (0, 7), 7.0f / 16.0f, 1.0e-6f);
    {
        juce::Image image (juce::Image::ARGB, ig.getWidth(), ig.getHeight(), true);
        juce::Graphics g (image);
        ig.paint (g);
        const auto marker = image.getPixelAt (ig.xForSample (7), ig.getHeight() / 2);
        EXPECT_EQ (marker.getRed(), 255);
        EXPECT_EQ (marker.getGreen(), 0);
    }

    // the paused line is tinted red at alpha 0x19, the others are not
    {
        auto& e = p.getEditor();
        const auto lineHeight = e.getLineHeight();
        const auto x = e.getWidth() - 20; // right of the text
        const auto plain = paintEditor (e);
        const auto pausedRow = plain.getPixelAt (x, lineHeight * 9 + lineHeight / 2);
        const auto otherRow = plain.getPixelAt (x, lineHeight * 5 + lineHeight / 2);
        EXPECT_GT ((int) pausedRow.getRed() - (int) otherRow.getRed(), 3) << pausedRow.toDisplayString (true);

        juce::Image strip (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
        juce::Graphics g (strip);
        p.paintEditorOverlay ("TumoCode", g, &e);
        EXPECT_EQ (strip.getPixelAt (x, lineHeight * 9 + 1).getAlpha(), 0x19);
        EXPECT_EQ (strip.getPixelAt (x, lineHeight * 9 + 1).getRed(), 255);
        EXPECT_EQ (strip.getPixelAt (x, lineHeight * 10 + 1).getAlpha(), 0);
        EXPECT_EQ (strip.getPixelAt (x, lineHeight * 9 - 1).getAlpha(), 0);
    }

    // the captured values in the table: the class variable and the local one
    auto& table = p.getWatchTable();
    ASSERT_TRUE (pumpUntil ([&] { return table.getNumShownRows() >= 2; }));
    juce::StringArray rows;

    for (int i = 0; i < table.getNumShownRows(); ++i)
        rows.add (table.getShownRow (i)->dataType + " " + table.getShownRow (i)->name + " = " + table.getShownRow (i)->value);

    EXPECT_TRUE (rows.contains ("global int counter = 7")) << rows.joinIntoString (" | ");
    EXPECT_TRUE (rows.contains ("local float processFrame::local = 0.9375f")) << rows.joinIntoString (" | ");

    ovra::test::ScopedWindow::pump (50);
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("TumoPlayground-paused")));

    // Resume: the run finishes, the button goes off, the speed text replaces the pause
    p.getResumeButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return p.getNumRunResults() > before && ! p.getResumeButton().isEnabled(); }));
    EXPECT_TRUE (p.getResultText().startsWith ("Compiled OK. Speed: ")) << p.getResultText();
    EXPECT_EQ (p.getPausedLine(), -1);
    EXPECT_NEAR (shown (p).getSample (0, 15), 15.0f / 16.0f + 0.5f, 1.0e-6f);
}

TEST (PlaygroundRunCycle, CompilingWhilePausedAbortsTheRunAndRunsTheNewProgram)
{
    Playground pg;
    auto& p = pg.p;
    select (p, { 2, 0, 0, 1 });
    p.getDocument().replaceAllContent (pausingProgram);
    p.compileDocument();
    ASSERT_TRUE (pumpUntil ([&] { return p.getPausedLine() > 0; }));
    ASSERT_GT (p.getBreakpointData().getNumDebugObjects(), 0);
    const auto before = p.getNumRunResults();

    p.getDocument().replaceAllContent ("void processFrame(block frame)\n{\n    frame[0] = 2.0f;\n}\n");
    p.compileDocument();

    // the released run ends by itself and reports, then the new program runs
    ASSERT_TRUE (pumpUntil ([&] { return p.getNumRunResults() >= before + 2 && p.getPausedLine() == -1; }));
    EXPECT_EQ (p.getGlobalScope().getBreakpointHandler().getNumUsedRows(), 0);
    EXPECT_EQ (p.getBreakpointData().getNumDebugObjects(), 0);
    EXPECT_TRUE (p.getGlobalScope().getBreakpointHandler().canRunNow());
    EXPECT_TRUE (p.getResultText().startsWith ("Compiled OK. Speed: ")) << p.getResultText();
    EXPECT_EQ (shown (p).getSample (0, 9), 2.0f);
}

TEST (PlaygroundRunCycle, DestroyingWhilePausedReleasesTheWaitingRun)
{
    auto pg = std::make_unique<Playground>();
    select (pg->p, { 2, 0, 0, 1 });
    pg->p.getDocument().replaceAllContent (pausingProgram);
    pg->p.compileDocument();
    ASSERT_TRUE (pumpUntil ([&] { return pg->p.getPausedLine() > 0; }));

    auto& thread = pg->p.getRunThread();
    EXPECT_TRUE (thread.isThreadRunning());
    pg.reset(); // stops the thread: the released program returns from its stop and finishes
    ovra::test::ScopedWindow::pump (50);
}

// The threads of this process whose name begins with the run thread's (Linux keeps 15 bytes).
int countRunThreadsOfTheProcess()
{
    int n = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().startsWith ("TumoPlayground"))
            ++n;

    return n;
}

// One call of processChannel over 44100 samples that walks the block once per sample: seconds
// inside a single call of compiled code, which nothing can interrupt.
const char* quadraticProgram = "void processChannel(block channel, int channelIndex)\n"
                               "{\n"
                               "    Console.print(24680);\n"
                               "    for (auto& a : channel)\n"
                               "        for (auto& b : channel)\n"
                               "            a = a + b * 0.000001f;\n"
                               "}\n";

TEST (PlaygroundRunCycle, ClosingDuringALongCallLeavesTheRunToItsThreadWhichThenEnds)
{
    const auto threadsBefore = countRunThreadsOfTheProcess();

    {
        auto pg = std::make_unique<Playground>();
        pg->p.setPanelVisible (Panel::Console, true);
        select (pg->p, { 2, 2, 3, 2 }); // ramp, stereo, 44100, block
        pg->p.getDocument().replaceAllContent (quadraticProgram);
        pg->p.compileDocument();

        // inside the call: its first line has printed, no result has come
        ASSERT_TRUE (pumpUntil ([&] { return pg->p.getConsoleDocument().getAllContent().contains ("24680"); }));
        ASSERT_EQ (pg->p.getNumRunResults(), 0) << "the run must still be inside its call";

        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        pg.reset(); // frees the window while the thread runs the callback over the scope's data
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - t0, 5000.0) << "closing waited for the call";
    }

    // the orphaned call returns, sees the request to end, and its thread and helper go
    ASSERT_TRUE (ovra::test::pumpUntil ([] { return TumoPlayground::getNumLiveRunThreads() == 0; }, 120000));
    ASSERT_TRUE (ovra::test::pumpUntil ([&] { return countRunThreadsOfTheProcess() <= threadsBefore; }, 10000));
    ovra::test::ScopedWindow::pump (50); // its posted result finds no window
}

TEST (PlaygroundRunCycle, StopEndsAManyCallRunAtItsNextCallAndTheNextRunPausesAgain)
{
    Playground pg;
    ovra::test::ScopedWindow window (pg.p, 1280, 800);
    select (pg.p, { 2, 1, 3, 1 }); // ramp, mono, 44100, frame

    // each call is short, the run of 44100 of them long
    pg.p.getDocument().replaceAllContent ("span<float, 1024> data;\n"
                                          "float processSample(float input)\n{\n"
                                          "    for (auto& a : data)\n        for (auto& b : data)\n"
                                          "            a = a * 0.5f + b * 0.25f + input;\n"
                                          "    return data[0];\n}\n");
    pg.p.compileDocument();
    ASSERT_TRUE (pumpUntil ([&] { return pg.p.getCurrentSampleIndex() > 0; })) << pg.p.getResultText();
    ASSERT_EQ (pg.p.getNumRunResults(), 0);

    // a real click on Stop
    const auto stop = pg.p.getStopButton().getScreenBounds().getCentre();
    ASSERT_TRUE (ovra::test::clickRealMouse (stop.x, stop.y));
    ASSERT_TRUE (pumpUntil ([&] { return pg.p.getNumRunResults() > 0; }));
    EXPECT_EQ (pg.p.getResultText(), "Stopped");
    EXPECT_LT (pg.p.getCurrentSampleIndex(), 44099);

    // a breakpoint in the next program waits again: the stop is over
    select (pg.p, { 2, 1, 1, 1 });
    pg.p.getDocument().replaceAllContent (pausingProgram);
    pg.p.compileDocument();
    ASSERT_TRUE (pumpUntil ([&] { return pg.p.getPausedLine() > 0; })) << pg.p.getResultText();
    pg.p.getStopButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return pg.p.getResultText() == "Stopped" && pg.p.getNumRunResults() > 1; }));
    EXPECT_EQ (pg.p.getPausedLine(), -1);
    EXPECT_FALSE (pg.p.getResumeButton().isEnabled());
}

TEST (PlaygroundRunCycle, KnobsForEverySetterOnAGridOf150Pixels)
{
    Playground pg;
    auto& list = pg.p.getParameterList();
    compileAndRun (pg.p, "double gain = 0.0;\n"
                         "void setGain(double v)\n{\n    gain = v;\n}\n"
                         "void setFreq(double v)\n{\n}\n"
                         "float processSample(float input)\n{\n    return (float)gain;\n}\n");

    ASSERT_EQ (list.getNumKnobs(), 2);
    EXPECT_EQ (list.getKnob (0)->getName(), "Gain");
    EXPECT_EQ (list.getKnob (1)->getName(), "Freq");

    struct Case
    {
        int width;
        juce::Point<int> first, second;
    };

    for (auto c : { Case { 300, { 0, 5 }, { 150, 5 } }, Case { 480, { 0, 5 }, { 150, 5 } }, Case { 299, { 0, 5 }, { 0, 55 } },
                    Case { 0, { 0, 5 }, { 0, 55 } } })
    {
        list.setSize (c.width, list.getHeight());
        EXPECT_EQ (list.getKnob (0)->getBounds(), juce::Rectangle<int> (c.first.x, c.first.y, 128, 48)) << c.width;
        EXPECT_EQ (list.getKnob (1)->getBounds(), juce::Rectangle<int> (c.second.x, c.second.y, 128, 48)) << c.width;
    }

    const auto* knob = list.getKnob (0);
    EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (knob->getRange(), juce::Range<double> (0.0, 1.0));
    EXPECT_EQ (knob->getInterval(), 0.01);

    // a knob's call runs on the run thread and is followed by a run
    const auto before = pg.p.getNumRunResults();
    list.getKnob (0)->setValue (0.75);
    ASSERT_TRUE (pumpUntil ([&] { return pg.p.getNumRunResults() > before; }));
    EXPECT_EQ (shown (pg.p).getSample (0, 3), 0.75f);

    // a program without setters: no knobs, 60 px high
    compileAndRun (pg.p, "float processSample(float input)\n{\n    return input;\n}\n");
    EXPECT_EQ (list.getNumKnobs(), 0);
    EXPECT_EQ (list.getHeight(), 60);
}

TEST (PlaygroundRunCycle, TheInfoPanelNamesTheCallbackInUse)
{
    Playground pg;
    auto& info = pg.p.getInfoPanel();
    EXPECT_EQ (info.getText(), ""); // nothing before a callback compile

    compileAndRun (pg.p, "void prepare(double sampleRate, int blockSize, int numChannels)\n{\n}\n");
    EXPECT_TRUE (info.getText().endsWith ("**Used Callback**: `inactive`")) << info.getText();

    select (pg.p, { 0, 0, 2, 2 });
    compileAndRun (pg.p, "void processChannel(block channel, int channelIndex)\n{\n}\nvoid processFrame(block frame)\n{\n}\n");
    EXPECT_TRUE (info.getText().contains ("**Frame processing**: No  **Used Callback**: `processChannel()`")) << info.getText();
    ASSERT_TRUE (pumpUntil ([&] { return info.getText().contains ("**Samplerate**: 512.0  **Blocksize**: 512  "); }))
        << info.getText();

    // choosing Frame in the selector asks for a run, which names the frame callback
    const auto before = pg.p.getNumRunResults();
    pg.p.getGraph().processing.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_TRUE (info.getText().contains ("**Frame processing**: Yes  **Used Callback**: `processFrame()`")) << info.getText();
    ASSERT_TRUE (pumpUntil ([&] { return pg.p.getNumRunResults() > before; }));

    // the text sets the panel's height, the markdown is drawn in white
    info.setSize (400, 10);
    info.rebuildText();
    EXPECT_GT (info.getHeight(), 10);
    juce::Image image (juce::Image::ARGB, info.getWidth(), info.getHeight(), true);
    {
        juce::Graphics g (image);
        info.paint (g);
    }
    int lit = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getAlpha() > 0x80 ? 1 : 0;

    EXPECT_GT (lit, 50);
}

/** The processor time a thread has used, by its own clock. */
double threadCpuSeconds (juce::Thread::ThreadID id)
{
    clockid_t clock {};

    if (pthread_getcpuclockid ((pthread_t) id, &clock) != 0)
        return -1.0;

    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

TEST (PlaygroundRunCycle, AnIdleRunThreadUsesNoProcessorTime)
{
    Playground pg;
    compileAndRun (pg.p, "float processSample(float input)\n{\n    return input;\n}\n");

    auto& thread = pg.p.getRunThread();
    ASSERT_TRUE (thread.isThreadRunning());
    const auto id = thread.getThreadId();
    const auto start = threadCpuSeconds (id);
    ASSERT_GE (start, 0.0);

    ovra::test::ScopedWindow::pump (1000);

    // a thread that yielded in a loop would have used most of that second
    EXPECT_TRUE (thread.isThreadRunning());
    EXPECT_LT (threadCpuSeconds (id) - start, 0.01);
}

} // namespace PlaygroundRunCycleGuiTest
