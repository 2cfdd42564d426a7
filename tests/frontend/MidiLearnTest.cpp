// MIDI learn through the audio callback: learning, snapping and the last-value filter, consumed
// controllers, the "MidiAutomation" tree, and changes to the mappings while audio renders.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/vq_core/threading/ThreadingTestHelpers.h"

#include "frontend/automation/MacroManager.h"
#include "vq_modules/synthesisers/WaveSynth.h"

#include <gtest/gtest.h>

namespace midiLearnTest
{

using namespace ovra;
using namespace ovra::test;
using Handler = MidiControllerAutomationHandler;

juce::MidiMessage cc (int number, int value) { return juce::MidiMessage::controllerEvent (1, number, value); }
juce::MidiMessage note (int n) { return juce::MidiMessage::noteOn (1, n, (juce::uint8) 100); }

Handler& handlerOf (MainController& mc) { return *mc.getMacroManager().getMidiControlAutomationHandler(); }
float gainOf (Processor* p) { return p->getAttribute (ModulatorSynth::Gain); }

/** A controller prepared to play, with its host audio thread. */
struct Rig
{
    // The members are built before this body runs, so the controller is complete when it is
    // prepared. The block size matches the buffers that block() creates.
    Rig() { mc.prepareToPlay (44100.0, 512); }

    /** One block with these messages; returns the engine's events of that block. */
    std::vector<OvraEvent> block (std::initializer_list<std::pair<juce::MidiMessage, int>> messages)
    {
        juce::AudioSampleBuffer buffer (2, 512);
        auto midi = midiOf (messages);
        audio.process (buffer, midi);

        std::vector<OvraEvent> events;
        // Read after the block has been processed and copied out, because the buffer belongs to
        // the controller and the next block reuses it. A controller message used up by a mapping
        // is missing here.
        auto& b = mc.getMasterEventBuffer();

        for (int i = 0; i < b.getNumUsed(); ++i)
            events.push_back (*(b.begin() + i));

        return events;
    }

    AudioTestController mc;
    // Declared after the controller it refers to, so it is destroyed first.
    HostAudioThread audio { mc };
};

TEST (MidiLearn, ALearnedControllerMovesItsAttributeInTheBlockItWasLearnedIn)
{
    Rig r;
    auto& h = handlerOf (r.mc);
    // A start value of 0.9 lies away from the expected 0.5, so the result can come from nothing
    // but the learned message.
    r.mc.synth->setAttribute (ModulatorSynth::Gain, 0.9f, juce::dontSendNotification);
    h.startLearning (r.mc.synth, ModulatorSynth::Gain, { 0.0, 1.0, 0.1 }, -1);

    // The first controller message, number 30, is both learned and applied: 64 / 127 is about
    // 0.504 and snaps to 0.5 in steps of 0.1. Learning has ended by the time number 31 follows in
    // the same block, so that one passes through.
    const auto events = r.block ({ { note (60), 0 }, { cc (30, 64), 10 }, { cc (31, 5), 20 }, { note (62), 30 } });

    EXPECT_FLOAT_EQ (gainOf (r.mc.synth), 0.5f);
    EXPECT_FALSE (h.isLearningActive());
    EXPECT_EQ (h.getMidiControllerNumber (r.mc.synth, ModulatorSynth::Gain), 30);

    // The consumed controller never reaches the engine; the rest keeps its order.
    ASSERT_EQ (events.size(), 3u);
    EXPECT_EQ (events[0].getType(), OvraEvent::Type::NoteOn);
    EXPECT_EQ (events[1].getType(), OvraEvent::Type::Controller);
    EXPECT_EQ (events[1].getControllerNumber(), 31);
    EXPECT_EQ (events[2].getType(), OvraEvent::Type::NoteOn);
}

TEST (MidiLearn, ValuesSnapToTheIntervalAndARepeatSendsNothing)
{
    struct Case
    {
        int value;
        bool inverted;
        float expected;
    };

    // For 64 the plain share is about 0.504 and the inverted one about 0.496. Both snap to 0.5,
    // while the end values show the inversion.
    const Case cases[] = { { 64, false, 0.5f }, { 64, true, 0.5f }, { 127, true, 0.0f }, { 0, true, 1.0f }, { 127, false, 1.0f } };

    for (const auto& k : cases)
    {
        // A new rig for each case, because the filter remembers the last value. The first two
        // cases both send 64, and with a shared handler the second would be dropped as a repeat.
        Rig r;
        auto& h = handlerOf (r.mc);
        Handler::AutomationData a;
        a.processor = r.mc.synth;
        a.attribute = ModulatorSynth::Gain;
        a.parameterRange = { 0.0, 1.0, 0.1 };
        a.inverted = k.inverted;
        h.addMidiControlledParameter (7, a);

        EXPECT_TRUE (r.block ({ { cc (7, k.value), 0 } }).empty());
        EXPECT_NEAR (gainOf (r.mc.synth), k.expected, 1.0e-6f) << k.value << (k.inverted ? " inverted" : "");

        // The same controller value again is consumed but sends nothing.
        r.mc.synth->setAttribute (ModulatorSynth::Gain, 0.3f, juce::dontSendNotification);
        EXPECT_TRUE (r.block ({ { cc (7, k.value), 0 } }).empty());
        // 0.3 is none of the expected values, so it can survive only if the repeated message wrote
        // nothing.
        EXPECT_FLOAT_EQ (gainOf (r.mc.synth), 0.3f);
    }
}

TEST (MidiLearn, MacroMappingsSetTheRawValueAndDeletedTargetsLetTheMessagePass)
{
    Rig r;
    auto& h = handlerOf (r.mc);

    Handler::AutomationData toMacro;
    toMacro.processor = r.mc.root.get();
    toMacro.macroIndex = 3;
    // The inversion and the range are set on purpose to show that a macro mapping ignores them.
    // Applied to 100 they would give about 0.24, yet the macro receives 100.
    toMacro.inverted = true;
    toMacro.parameterRange = { 0.2, 0.4 };
    h.addMidiControlledParameter (1, toMacro);

    {
        // The synth is deleted at the end of this scope while its mapping stays in the handler, so
        // the block below meets a mapping without a target.
        auto gone = std::make_unique<SineSynth> (&r.mc, "Gone", 2, true);
        Handler::AutomationData a;
        a.processor = gone.get();
        a.attribute = ModulatorSynth::Gain;
        h.addMidiControlledParameter (2, a);
    }

    const auto events = r.block ({ { cc (1, 100), 0 }, { cc (2, 50), 4 } });
    EXPECT_EQ (r.mc.root->getMacroControlData (3)->getCurrentValue(), 100.0f);
    // Controller 1 was consumed by its macro. Controller 2 found no living target, so its message
    // goes on to the engine.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].getControllerNumber(), 2);

    // A mapping whose processor is gone is not saved.
    EXPECT_EQ (h.exportAsValueTree().getNumChildren(), 1);
}

TEST (MidiLearn, RemovingAMappingClearsItFromEveryControllerAndTheActiveFlag)
{
    AudioTestController mc;
    auto& h = handlerOf (mc);
    Handler::AutomationData a;
    a.processor = mc.synth;
    a.attribute = ModulatorSynth::Gain;
    h.addMidiControlledParameter (3, a);
    // The same target may sit under several controllers, and each counts as a mapping of its own.
    h.addMidiControlledParameter (9, a);
    EXPECT_EQ (h.getNumMappings(), 2);
    // Positions run through the controllers in ascending order, so index 1 is the mapping under 9.
    // An index past the end gives an entry with no processor.
    EXPECT_EQ (h.getMappingAt (1).ccNumber, 9);
    EXPECT_EQ (h.getMappingAt (2).processor.get(), nullptr);

    // A single call takes out the entries under both 3 and 9, since it matches by processor and
    // attribute and not by controller.
    h.removeMapping (mc.synth, ModulatorSynth::Gain, juce::sendNotification);
    EXPECT_EQ (h.getNumMappings(), 0);
    EXPECT_FALSE (h.isAnyControllerAssigned());
    EXPECT_EQ (h.getMidiControllerNumber (mc.synth, ModulatorSynth::Gain), -1);
}

// Builds a child that leaves out several keys of the saved form, such as "MacroIndex" and
// "Interval", so restoring has to fill in defaults for them.
juce::ValueTree controllerChild (const juce::var& controller, const juce::String& processor, const juce::var& attribute, double start)
{
    juce::ValueTree c ("Controller");

    // A void controller leaves the key out altogether, which is how the default controller number
    // is reached.
    if (! controller.isVoid())
        c.setProperty ("Controller", controller, nullptr);

    c.setProperty ("Processor", processor, nullptr);
    c.setProperty ("Start", start, nullptr);
    c.setProperty ("End", 1.0, nullptr);
    c.setProperty ("Attribute", attribute, nullptr);
    return c;
}

TEST (MidiLearn, RestoreResolvesAttributesByNameAndKeepsTheFirstOfTwoEqualChildren)
{
    AudioTestController mc;
    auto* wave = new WaveSynth (&mc, "Wave", 4);
    // The synth must be part of the root before the restore, because a child finds its processor
    // by id.
    mc.root->getHandler()->add (wave, nullptr);

    juce::ValueTree v ("MidiAutomation");
    // This child and the next differ in their start value alone, which does not count when they
    // are compared. The first one wins, so 0.1 is kept and 0.7 is lost.
    v.appendChild (controllerChild (5, "Sine", "Gain", 0.1), nullptr);
    v.appendChild (controllerChild (5, "Sine", "Gain", 0.7), nullptr);     // equal: dropped
    v.appendChild (controllerChild (6, "Sine", "2", 0.0), nullptr);        // all digits: an index
    v.appendChild (controllerChild (7, "Wave", "Detune1", 0.0), nullptr);  // a name with a digit
    v.appendChild (controllerChild ({}, "Sine", "Balance", 0.0), nullptr); // no controller: 1

    auto& h = handlerOf (mc);
    h.restoreFromValueTree (v);

    ASSERT_EQ (h.getNumAssignments (5), 1);
    // The child without a number landed on controller 1 and takes position 0, so the mapping for
    // controller 5 is at position 1.
    const auto first = h.getMappingAt (1);
    EXPECT_EQ (first.ccNumber, 5);
    EXPECT_DOUBLE_EQ (first.parameterRange.start, 0.1);
    EXPECT_EQ (first.macroIndex, 0); // a missing "MacroIndex" reads as macro 1
    EXPECT_TRUE (first.used);

    EXPECT_EQ (h.getMidiControllerNumber (mc.synth, 2), 6);
    EXPECT_EQ (h.getMidiControllerNumber (wave, WaveSynth::Detune1), 7);
    EXPECT_EQ (h.getMidiControllerNumber (mc.synth, ModulatorSynth::Balance), 1);

    // The saved form: keys in order, the attribute by its identifier.
    const auto saved = h.exportAsValueTree();
    ASSERT_EQ (saved.getNumChildren(), 4);
    const juce::StringArray keys { "Controller", "Processor", "MacroIndex", "Start", "End", "FullStart",
                                   "FullEnd", "Skew", "Interval", "Attribute", "Inverted" };
    // The saved order is by controller, 1, 5, 6, 7, so the last child is the one for the Wave
    // synth.
    const auto child = saved.getChild (3);
    ASSERT_EQ (child.getNumProperties(), keys.size());
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ (child.getPropertyName (i).toString(), keys[i]);
    EXPECT_EQ (child.getProperty ("Attribute").toString(), "Detune1");

    // Another tree type clears nothing.
    h.restoreFromValueTree (juce::ValueTree ("Something"));
    EXPECT_EQ (h.getNumMappings(), 4);

    // The saved form restores to the same mappings.
    h.restoreFromValueTree (saved);
    // The restore replaces the four mappings instead of adding to them, and the fixed order of
    // children and keys makes an exact text comparison possible.
    EXPECT_EQ (h.exportAsValueTree().toXmlString(), saved.toXmlString());
}

/** The host's audio thread: a controller message for 20 and 21 in every block, as fast as it
    can; counts allocations after warm-up. */
class ControllerAudio : public juce::Thread
{
public:
    explicit ControllerAudio (MainController& c) : juce::Thread ("Controller Audio"), mc (c)
    {
        buffer.setSize (2, 512);
        midi.ensureSize (4096);
        startThread (juce::Thread::Priority::highest);
    }

    // Also covers a test that returns early on a failed assertion: the thread is stopped before
    // the controller it renders goes away.
    ~ControllerAudio() override { stopThread (4000); }

    void run() override
    {
        for (int i = 0; i < 8; ++i)
            mc.processBlockCommon (buffer, midi);

        // Opened after the eight warm-up blocks and kept open to the end of run, so every later
        // block is counted.
        ScopedAllocationCount count;

        for (int i = 0; ! threadShouldExit(); ++i)
        {
            midi.clear();
            midi.addEvent (cc (20, i % 128), 0);
            // Steps of 7 share no factor with 128, so this value also changes in each block and
            // passes through all 128 values, out of step with controller 20.
            midi.addEvent (cc (21, (i * 7) % 128), 8);
            mc.processBlockCommon (buffer, midi);
            blocks.fetch_add (1);
        }

        allocations.store (allocationCount.load());
    }

    MainController& mc;
    juce::AudioSampleBuffer buffer;
    juce::MidiBuffer midi;
    // Starts at -1 so that a thread that never finished is told apart from one that finished with
    // no allocations.
    std::atomic<int> blocks { 0 }, allocations { -1 };
};

TEST (MidiLearn, LearningRemovingAndRestoringDuringARenderPass)
{
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    auto& h = handlerOf (mc);

    Handler::AutomationData toMacro;
    toMacro.processor = mc.root.get();
    toMacro.macroIndex = 1;
    h.addMidiControlledParameter (21, toMacro);
    // Controller 21 now moves macro 1, which in turn moves Balance, so the audio thread runs the
    // whole chain from message to attribute.
    mc.root->addControlledParameter (1, "Sine", ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
    // Taken before anything is learned, so it holds the one mapping for controller 21.
    const auto stored = h.exportAsValueTree();

    int allocations = -1;

    {
        ControllerAudio audio (mc);

        for (int i = 0; i < 40; ++i)
        {
            h.startLearning (mc.synth, ModulatorSynth::Gain, { 0.0, 1.0 }, -1);
            // Learning is completed by the audio thread when a controller message arrives. The
            // removal has to wait for that, or it would run before there is a mapping to remove.
            waitUntil ([&] { return ! h.isLearningActive(); }, 2000, false);
            h.removeMapping (mc.synth, ModulatorSynth::Gain, juce::sendNotificationAsync);

            if (i % 10 == 9)
            {
                h.restoreFromValueTree (stored);
                h.clear();
                // The second restore puts the mapping for controller 21 back after the clear, so
                // the following rounds again change things while it is in use.
                h.restoreFromValueTree (stored);
            }

            // Moves Balance between macro 0 and macro 1, so in every other round it leaves the
            // macro that controller 21 is driving.
            mc.root->addControlledParameter (i % 2, "Sine", ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
            pumpMessages (1);
        }

        ASSERT_TRUE (waitUntil ([&] { return audio.blocks.load() > 20; }, 5000, true));
        audio.signalThreadShouldExit();
        audio.waitForThreadToExit (4000);
        allocations = audio.allocations.load();
    }

    EXPECT_EQ (allocations, 0);
    // The last round, i = 39, ends with a restore of the stored tree, so its single mapping is
    // what remains.
    EXPECT_EQ (h.getNumMappings(), 1);
}

} // namespace midiLearnTest
