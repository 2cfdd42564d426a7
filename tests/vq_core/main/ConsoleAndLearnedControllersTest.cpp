/*
 * Checks two services of the main controller: MIDI controllers learned for parameters, and the
 * console's message queue. The automation handler edits a MIDI buffer in place, passing mapped
 * controller values to their targets and removing those messages while the rest stays. Console
 * messages go into a bounded queue, and a drain later moves them to the logger and the console
 * document. The tests call the handler directly, without rendering audio, and either leave the
 * queue full, pump the message loop or drain it themselves.
 */
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include "frontend/automation/MacroManager.h"
#include "tests/support/MessageLoop.h"
#include "vq_core/main/CodeHandler.h"

#include <gtest/gtest.h>

namespace consoleAndLearnedControllersTest
{

using namespace ovra;
using namespace ovra::test;

using Automation = MidiControllerAutomationHandler::AutomationData;

namespace
{
juce::MidiMessage cc (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }

// Builds a mapping to the gain with a range of 0 to 1. With a macroIndex of -1 the attribute
// itself is driven; from 0 up it is that macro slot of p, which takes the controller value
// unscaled.
Automation gainOf (Processor* p, int macroIndex = -1)
{
    Automation a;
    a.processor = p;
    a.attribute = ModulatorSynth::Gain;
    a.parameterRange = juce::NormalisableRange<double> (0.0, 1.0);
    a.macroIndex = macroIndex;
    return a;
}

int numMessages (const juce::MidiBuffer& b) { return b.getNumEvents(); }
} // namespace

TEST (LearnedControllers, UnassignedBufferPassesUntouched)
{
    AudioTestController mc;
    auto* h = mc.getMacroManager().getMidiControlAutomationHandler();

    auto midi = midiOf ({ { cc (7, 64), 0 }, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8 } });
    h->handleParameterData (midi);
    EXPECT_EQ (numMessages (midi), 2);
}

TEST (LearnedControllers, ConsumeTheirMessagesAndSendOnlyValueChanges)
{
    AudioTestController mc;
    auto* h = mc.getMacroManager().getMidiControlAutomationHandler();
    h->addMidiControlledParameter (7, gainOf (mc.synth));

    auto midi = midiOf ({ { cc (7, 127), 0 }, { cc (8, 10), 4 }, { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8 } });
    h->handleParameterData (midi);

    // The value is scaled over 127 steps into the parameter's range, so 127 gives exactly 1.0.
    EXPECT_FLOAT_EQ (mc.synth->getAttribute (ModulatorSynth::Gain), 1.0f);
    ASSERT_EQ (numMessages (midi), 2); // CC 8 and the note stay, in order, at their positions
    auto it = midi.begin();
    EXPECT_EQ ((*it).getMessage().getControllerNumber(), 8);
    EXPECT_EQ ((*it).samplePosition, 4);
    EXPECT_TRUE ((*++it).getMessage().isNoteOn());

    // The same value again is consumed but does not set the attribute again.
    mc.synth->setAttribute (ModulatorSynth::Gain, 0.3f, juce::dontSendNotification);
    // The gain was moved to 0.3 without the handler, so setting it a second time would show as a
    // jump back to 1.0.
    auto again = midiOf ({ { cc (7, 127), 0 } });
    h->handleParameterData (again);
    EXPECT_EQ (numMessages (again), 0);
    EXPECT_FLOAT_EQ (mc.synth->getAttribute (ModulatorSynth::Gain), 0.3f);

    // Inverted mappings count from the top.
    auto inverted = gainOf (mc.synth);
    inverted.inverted = true;
    // One controller number can hold several targets, so the first mapping has to go; it would
    // otherwise write 0 to the same gain.
    h->clear();
    h->addMidiControlledParameter (7, inverted);
    auto low = midiOf ({ { cc (7, 0), 0 } });
    h->handleParameterData (low);
    EXPECT_FLOAT_EQ (mc.synth->getAttribute (ModulatorSynth::Gain), 1.0f);
}

TEST (LearnedControllers, TwoTargetsAreDrivenAndTheMessageRemovedOnce)
{
    AudioTestController mc;
    auto* h = mc.getMacroManager().getMidiControlAutomationHandler();
    h->addMidiControlledParameter (1, gainOf (mc.synth));
    h->addMidiControlledParameter (1, gainOf (mc.root.get(), 2)); // macro slot 3 of the root

    auto midi = midiOf ({ { cc (1, 64), 0 }, { cc (1, 32), 16 } });
    h->handleParameterData (midi);

    // Both messages go, although each had two targets. The later one decides the result: the gain
    // ends at 32 / 127, about 0.25, and the macro at the plain 32.
    EXPECT_EQ (numMessages (midi), 0);
    EXPECT_NEAR (mc.synth->getAttribute (ModulatorSynth::Gain), 32.0f / 127.0f, 1.0e-6f);
    EXPECT_EQ (mc.root->getMacroControlData (2)->getCurrentValue(), 32.0f);
}

TEST (LearnedControllers, DeletedTargetDoesNotConsume)
{
    AudioTestController mc;
    auto* h = mc.getMacroManager().getMidiControlAutomationHandler();

    {
        // This controller and its synth are gone at the end of the scope while the mapping stays
        // in the handler. A mapping without a living target must let its message pass, or the
        // event would be lost with nothing driven.
        AudioTestController other;
        h->addMidiControlledParameter (5, gainOf (other.synth));
    }

    auto midi = midiOf ({ { cc (5, 100), 0 } });
    h->handleParameterData (midi);
    EXPECT_EQ (numMessages (midi), 1);
}

TEST (LearnedControllers, LearnedControllerActsOnTheMessageItWasLearnedFrom)
{
    AudioTestController mc;
    auto* h = mc.getMacroManager().getMidiControlAutomationHandler();
    mc.synth->setAttribute (ModulatorSynth::Gain, 0.5f, juce::dontSendNotification);
    h->startLearning (mc.synth, ModulatorSynth::Gain, { 0.0, 1.0 }, -1);
    EXPECT_TRUE (h->isLearningActive (mc.synth, ModulatorSynth::Gain));

    // Controller value 0 differs from the starting gain of 0.5, so the result shows that the
    // message which made the assignment was also applied. It is consumed like any mapped message,
    // and learning ends with it.
    auto first = midiOf ({ { cc (10, 0), 0 } });
    h->handleParameterData (first);
    EXPECT_EQ (h->getMidiControllerNumber (mc.synth, ModulatorSynth::Gain), 10);
    EXPECT_FALSE (h->isLearningActive());
    EXPECT_EQ (numMessages (first), 0);
    EXPECT_FLOAT_EQ (mc.synth->getAttribute (ModulatorSynth::Gain), 0.0f);

    // The mapping survives a round trip through the stored state.
    const auto stored = h->exportAsValueTree();
    // Emptied first, so the assignment counted after the restore can come only from the stored
    // tree.
    h->clear();
    EXPECT_EQ (h->getNumAssignments (10), 0);
    h->restoreFromValueTree (stored);
    EXPECT_EQ (h->getNumAssignments (10), 1);
}

TEST (Console, QueueIsBoundedAndCountsWhatItDrops)
{
    AudioTestController mc;
    auto& console = mc.getConsoleHandler();

    console.clearConsole(); // on an empty console: only the request is recorded
    EXPECT_TRUE (console.isClearRequested());
    EXPECT_EQ (console.getNumQueuedMessages(), 0);

    // Nothing in this test runs the message loop, so the queue fills without being drained. The
    // last 10 messages find it full.
    for (int i = 0; i < MainController::CodeHandler::queueCapacity + 10; ++i)
        console.writeToConsole ("message " + juce::String (i), MainController::CodeHandler::Normal, mc.synth);

    EXPECT_EQ (console.getNumQueuedMessages(), MainController::CodeHandler::queueCapacity);
    EXPECT_EQ (console.getNumDroppedMessages(), 10);

    MainController::CodeHandler::ConsoleMessage m;
    // The oldest message is still there: when the queue is full the new arrivals are dropped, not
    // the ones already waiting.
    ASSERT_TRUE (console.popMessage (m));
    EXPECT_EQ (m.text, "message 0");
    EXPECT_EQ (m.processor.get(), static_cast<Dispatchable*> (mc.synth));
    EXPECT_EQ (m.kind, 1);
    // The console still holds 8,191 messages with processor references; the controller (and the
    // processor) go with them queued.
}

TEST (Console, TheMessageThreadDrainsItIntoTheLogAndTheDocument)
{
    // Collects the log lines. The logger is installed by plain pointer and is not owned, so it has
    // to outlive its use and be taken out again at the end of the test.
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& m) override { lines.add (m); }
        juce::StringArray lines;
    } capture;

    AudioTestController mc;
    auto& console = mc.getConsoleHandler();
    juce::Logger::setCurrentLogger (&capture);

    console.writeToConsole ("before the clear");
    // A clear does not discard what is still queued: the line written before it is delivered to
    // the log and the document along with the two after it.
    console.clearConsole();
    console.writeToConsole ("from the engine");
    console.writeToConsole ("from a module", MainController::CodeHandler::Normal, mc.synth);

    // The asynchronous update delivers it on the message thread.
    EXPECT_TRUE (pumpUntil ([&] { return console.getNumQueuedMessages() == 0; }));
    EXPECT_EQ (capture.lines, juce::StringArray ({ "before the clear", "from the engine", "Sine: from a module" }));
    EXPECT_EQ (console.getConsoleData().getAllContent(), "before the clear\nfrom the engine\nSine: from a module\n");
    EXPECT_FALSE (console.isClearRequested());

    // A clear empties the document; dropped messages are reported once.
    console.clearConsole();
    for (int i = 0; i < MainController::CodeHandler::queueCapacity + 3; ++i)
        console.writeToConsole ("flood");
    // Drained directly instead of through the message loop, so that the next drain can be told
    // apart from this one.
    console.drain();
    EXPECT_EQ (console.getConsoleData().getNumLines(), MainController::CodeHandler::maxDocumentLines);
    EXPECT_EQ (capture.lines[capture.lines.size() - 1], "3 console messages were dropped: more than 8192 were waiting.");
    console.drain();
    EXPECT_EQ (capture.lines[capture.lines.size() - 1], "3 console messages were dropped: more than 8192 were waiting.");
    // The 3 earlier lines, the 8192 that fitted and a single notice. The second drain added
    // nothing, so the count of dropped messages was used up by the first. The log gets every
    // delivered line, while the document is cut to its maximum length.
    EXPECT_EQ (capture.lines.size(), 3 + MainController::CodeHandler::queueCapacity + 1);

    // Must happen before capture goes out of scope, or later log calls would use a dead object.
    // The checks above are all EXPECT, so a failing one can't skip this line.
    juce::Logger::setCurrentLogger (nullptr);
}
} // namespace consoleAndLearnedControllersTest
