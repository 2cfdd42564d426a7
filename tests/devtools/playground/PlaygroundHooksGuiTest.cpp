// The closures through which the playground reacts to its user and hands work between its threads:
// the panel buttons, Compile and Resume (also through F5 and F10), the knob's call left for the
// run thread, and the hooks posted to the message thread, which do nothing once their component
// is gone.

#include "devtools/playground/TumoPlayground.h"
#include "tests/support/GuiTestSupport.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace PlaygroundHooksGuiTest
{
using namespace tumo::jit;
using Panel = PlaygroundLayout::Panel;

// About ten seconds at most, as the run thread's turns need under a busy machine.
template <typename Condition>
bool pumpUntil (Condition c)
{
    return ovra::test::pumpUntil (c, 10000);
}

void compileAndRun (TumoPlayground& p, const juce::String& code)
{
    const auto before = p.getNumRunResults();
    p.getDocument().replaceAllContent (code);
    p.compileDocument();
    ASSERT_TRUE (pumpUntil ([&] { return p.getNumRunResults() > before; })) << p.getResultText();
}

const auto& shown (TumoPlayground& p) { return p.getGraph().getInternalGraph().getDisplayBuffer(); }

TEST (PlaygroundHooks, EachPanelFollowsItsButtonForEveryClick)
{
    juce::Value value;
    TumoPlayground p (value);
    ovra::test::ScopedWindow window (p, 1280, 800);

    for (int i = 0; i < PlaygroundLayout::numPanels; ++i)
    {
        EXPECT_FALSE (p.getPanel ((Panel) i)->isVisible()) << i;
        EXPECT_FALSE (p.getToggleButton ((Panel) i).getToggleState()) << i;
    }

    // "Assembly" shows the listing and gives the editor less room; a second click takes it away
    auto& assembly = p.getToggleButton (Panel::Assembly);
    EXPECT_EQ (assembly.getButtonText(), "Assembly");
    assembly.triggerClick();
    ovra::test::ScopedWindow::pump (30);
    EXPECT_TRUE (p.getPanel (Panel::Assembly)->isVisible());
    EXPECT_EQ (p.getEditor().getWidth(), 1280 - 480);
    EXPECT_FALSE (p.getPanel (Panel::Assembly)->getBounds().isEmpty());
    assembly.triggerClick();
    ovra::test::ScopedWindow::pump (30);
    EXPECT_FALSE (p.getPanel (Panel::Assembly)->isVisible());
    EXPECT_EQ (p.getEditor().getWidth(), 1280);

    const std::pair<Panel, const char*> buttons[] = { { Panel::Table, "Table" },         { Panel::Assembly, "Assembly" },
                                                      { Panel::TestSignal, "Test signal" }, { Panel::Console, "Console" },
                                                      { Panel::Parameters, "Parameters" }, { Panel::Info, "Info" } };

    for (int click = 0; click < 3; ++click)
    {
        for (auto [panel, text] : buttons)
        {
            auto& b = p.getToggleButton (panel);
            EXPECT_EQ (b.getButtonText(), text);
            b.triggerClick();
            ovra::test::ScopedWindow::pump (10);

            EXPECT_EQ (b.getToggleState(), click % 2 == 0) << text << " click " << click;
            EXPECT_EQ (p.getPanel (panel)->isVisible(), b.getToggleState()) << text << " click " << click;
            EXPECT_EQ (p.getStrip (panel)->isVisible(), b.getToggleState()) << text << " click " << click;
        }
    }

    // after an odd number of clicks all six are open; a callback program fills them
    EXPECT_EQ (p.getEditor().getWidth(), 1280 - 480);
    p.setTestMode (false);
    p.getGraph().testSignal.setSelectedId (2, juce::dontSendNotification);
    compileAndRun (p, "double gain = 0.5;\nvoid setGain(double v)\n{\n    gain = v;\n}\nvoid setFreq(double v)\n{\n}\n"
                      "void setQ(double v)\n{\n}\nvoid setMix(double v)\n{\n}\n"
                      "void processFrame(block frame)\n{\n    float x = frame[0] * (float)gain;\n    Console.print(x);\n"
                      "    frame[0] = x;\n}\n");
    ovra::test::ScopedWindow::pump (50);
    EXPECT_EQ (p.getParameterList().getWidth(), 480);
    EXPECT_EQ (p.getParameterList().getHeight(), 120); // four knobs in three columns: two rows
    EXPECT_EQ (p.getPanel (Panel::Info)->getWidth(), 480);
    EXPECT_GT (p.getPanel (Panel::Info)->getHeight(), 60);
    EXPECT_EQ (p.getStrip (Panel::Table)->getY(), p.getPanel (Panel::Info)->getBottom());
    EXPECT_EQ (p.getStrip (Panel::TestSignal)->getY(), p.getPanel (Panel::Parameters)->getBottom());
    ovra::test::ScopedWindow::pump (50);
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("TumoPlayground-all-panels")));
}

TEST (PlaygroundHooks, TheEditorHasTheFocusWithTheCaretAtTheStartAfterConstruction)
{
    juce::Value value ("int a = 1;\nint b = 2;\n");
    TumoPlayground p (value);
    p.getEditor().moveCaretToEnd (false);
    ovra::test::ScopedWindow window (p, 1000, 600);
    ASSERT_TRUE (pumpUntil ([&] { return p.getEditor().hasKeyboardFocus (true); }));
    EXPECT_EQ (p.getEditor().getCaretPos().getPosition(), 0);
    EXPECT_TRUE (p.getEditor().getHighlightedRegion().isEmpty());
}

TEST (PlaygroundHooks, KeysGoThroughTheCompileAndResumeHandlers)
{
    juce::Value value;
    TumoPlayground p (value);
    p.setTestMode (false);

    int compiles = 0;
    p.getCompileButton().onClick = [&] { ++compiles; p.compileDocument(); };
    p.getDocument().replaceAllContent ("int pauseOnce = 1;\nvoid processFrame(block frame)\n{\n"
                                       "    Console.stop(pauseOnce);\n    pauseOnce = 0;\n    frame[0] = 3.0f;\n}\n");

    EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
    ASSERT_TRUE (pumpUntil ([&] { return p.getPausedLine() == 4; })) << p.getResultText();
    EXPECT_EQ (compiles, 1);

    const auto before = p.getNumRunResults();
    EXPECT_TRUE (p.keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));
    ASSERT_TRUE (pumpUntil ([&] { return p.getNumRunResults() > before; }));
    EXPECT_EQ (p.getPausedLine(), -1);
    EXPECT_EQ (shown (p).getSample (0, 0), 3.0f);
}

TEST (PlaygroundHooks, ResumeOutsideAPauseTellsTheListenersAndIsRefusedDuringAnAbort)
{
    juce::Value value;
    TumoPlayground p (value);
    p.setTestMode (false);
    auto& bp = p.getGlobalScope().getBreakpointHandler();
    auto& resume = p.getResumeButton();

    // not paused: the button is off from the start; a resume still tells the listeners, which
    // keep it off
    ASSERT_FALSE (resume.isEnabled());
    resume.onClick();
    EXPECT_TRUE (bp.canRunNow());
    ovra::test::ScopedWindow::pump (50);
    EXPECT_FALSE (resume.isEnabled());

    // a released pause whose abort is still pending: Resume changes nothing
    p.getDocument().replaceAllContent ("int pauseOnce = 1;\nvoid processFrame(block frame)\n{\n"
                                       "    Console.stop(pauseOnce);\n    pauseOnce = 0;\n}\n");
    p.compileDocument();
    ASSERT_TRUE (pumpUntil ([&] { return p.getPausedLine() > 0 && resume.isEnabled(); }));
    const auto before = p.getNumRunResults();
    bp.abort();
    ASSERT_TRUE (pumpUntil ([&] { return p.getNumRunResults() > before; })); // released

    resume.onClick();
    ovra::test::ScopedWindow::pump (50);
    EXPECT_FALSE (bp.canRunNow());
    EXPECT_TRUE (resume.isEnabled()); // no update was sent
    EXPECT_EQ (p.getPausedLine(), 4);

    // the next compile clears the abort and ends the pause
    compileAndRun (p, "void processFrame(block frame)\n{\n}\n");
    EXPECT_TRUE (bp.canRunNow());
    ASSERT_TRUE (pumpUntil ([&] { return ! resume.isEnabled(); }));
}

TEST (PlaygroundHooks, KnobMovesBeforeTheNextTurnCallTheSetterOnceWithTheLastValueThenRunOnce)
{
    juce::Value value;
    TumoPlayground p (value);
    p.setTestMode (false);
    p.getGraph().channelMode.setSelectedId (2, juce::dontSendNotification);

    // sample 0 of channel 0: setter calls * 1000 + runs; channel 1: the value the setter got
    p.getDocument().replaceAllContent ("int calls = 0;\nint runs = 0;\ndouble gain = 0.0;\nint pauseOnce = 1;\n"
                                       "void prepare(double sampleRate, int blockSize, int numChannels)\n{\n    runs = runs + 1;\n}\n"
                                       "void setGain(double v)\n{\n    gain = v;\n    calls = calls + 1;\n}\n"
                                       "void setWidth(float v)\n{\n}\n"
                                       "void processFrame(block frame)\n{\n    Console.stop(pauseOnce);\n    pauseOnce = 0;\n"
                                       "    frame[0] = (float)(calls * 1000 + runs);\n    frame[1] = (float)gain;\n}\n");
    p.compileDocument();

    // the first run waits at its breakpoint, so the moves below all come before the next turn
    ASSERT_TRUE (pumpUntil ([&] { return p.getPausedLine() > 0; })) << p.getResultText();
    auto& list = p.getParameterList();
    ASSERT_EQ (list.getNumKnobs(), 2);
    ASSERT_EQ (list.getKnob (0)->getName(), "Gain");
    ASSERT_EQ (list.getKnob (1)->getName(), "Width");

    // a setter that takes a float is not usable: no call is left
    list.getKnob (1)->setValue (0.5, juce::sendNotificationSync);
    EXPECT_FALSE (p.hasPendingParameterCall());

    list.getKnob (0)->setValue (0.25, juce::sendNotificationSync);
    list.getKnob (0)->setValue (0.5, juce::sendNotificationSync);
    EXPECT_TRUE (p.hasPendingParameterCall());

    const auto before = p.getNumRunResults();
    p.resume();

    // the paused run ends, then one call with 0.5 and one run
    ASSERT_TRUE (pumpUntil ([&] { return p.getNumRunResults() == before + 2; }));
    EXPECT_EQ (shown (p).getSample (0, 0), 1002.0f);
    EXPECT_EQ (shown (p).getSample (1, 0), 0.5f);
    EXPECT_FALSE (p.hasPendingParameterCall());

    ovra::test::ScopedWindow::pump (100);
    EXPECT_EQ (p.getNumRunResults(), before + 2);

    // with nothing in the way, a float setter starts no run either
    list.getKnob (1)->setValue (0.75, juce::sendNotificationSync);
    ovra::test::ScopedWindow::pump (100);
    EXPECT_EQ (p.getNumRunResults(), before + 2);
}

TEST (PlaygroundHooks, ABlockAccessOutOfRangeIsShownAndTheGraphGetsTheClearedBuffer)
{
    juce::Value value;
    TumoPlayground p (value);
    p.setTestMode (false);
    p.getGraph().testSignal.setSelectedId (2, juce::dontSendNotification);
    p.getGraph().processing.setSelectedId (2, juce::dontSendNotification);
    compileAndRun (p, "void processChannel(block channel, int channelIndex)\n{\n    int i = 20;\n    channel[i] = 1.0f;\n}\n");

    EXPECT_EQ (p.getResultText(), "Out of bounds buffer access: 20");
    ASSERT_EQ (shown (p).getNumSamples(), 16);
    EXPECT_EQ (shown (p).getMagnitude (0, 0, 16), 0.0f);
}

TEST (PlaygroundHooks, ResultsAndThePanelTextArriveOnTheMessageThread)
{
    juce::Value value;
    TumoPlayground p (value);
    ASSERT_TRUE (pumpUntil ([&] { return p.getNumTestResults() > 0; })); // the opening test run's verdict
    p.setTestMode (false);
    const auto label = p.getResultText();
    auto& info = p.getInfoPanel();

    // a run on another thread (nothing compiled: no callback) only posts its result
    std::thread ([&] { p.processTestSignal(); }).join();
    std::thread ([&] { info.prepareCalled (48000.0, 64, 2); }).join();
    EXPECT_EQ (p.getResultText(), label);
    EXPECT_EQ (info.getText(), "");

    ASSERT_TRUE (pumpUntil ([&] { return p.getResultText() == "processFrame was not found."; }));
    ASSERT_TRUE (pumpUntil ([&] { return info.getText().contains ("**Samplerate**: 48000.0  **Blocksize**: 64  **NumChannels**: 2"); }));
}

TEST (PlaygroundHooks, DestroyingWithPendingHooksAndABusyRunThreadTouchesNothingFreed)
{
    for (int round = 0; round < 3; ++round)
    {
        {
            juce::Value value;
            TumoPlayground p (value);
            p.setTestMode (false);
            p.getGraph().testSignal.setSelectedId (1, juce::dontSendNotification);
            p.getGraph().channelMode.setSelectedId (2, juce::dontSendNotification);
            p.getGraph().bufferSize.setSelectedId (3, juce::dontSendNotification);
            p.getDocument().replaceAllContent ("double gain = 0.0;\nvoid setGain(double v)\n{\n    gain = v;\n}\n"
                                               "void processFrame(block frame)\n{\n    for (auto& s : frame)\n"
                                               "        s = s * (float)gain + Math.sin(s);\n}\n");
            p.compileDocument();
            ASSERT_EQ (p.getParameterList().getNumKnobs(), 1) << p.getResultText();

            // runs, knob calls and their results are in flight when the window goes
            for (int i = 0; i < 5; ++i)
            {
                p.getParameterList().getKnob (0)->setValue (0.1 * (i + 1), i % 2 == 0 ? juce::sendNotificationSync
                                                                                      : juce::sendNotificationAsync);
                p.requestRun();
            }

            ovra::test::ScopedWindow::pump (round * 5);
        }

        ovra::test::ScopedWindow::pump (50);
    }
}

} // namespace PlaygroundHooksGuiTest
