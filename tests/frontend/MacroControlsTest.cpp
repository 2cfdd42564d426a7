// The root container's macro controls: connections with range and inversion, the move rule of
// addControlledParameter, deletion, the "macro_controls" tree, and changes while audio renders.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "tests/vq_core/threading/ThreadingTestHelpers.h"

#include "frontend/automation/MacroManager.h"

#include <gtest/gtest.h>

namespace macroControlsTest
{

using namespace ovra;
using namespace ovra::test;
using Broadcaster = MacroControlBroadcaster;

// One listener call, compared field by field so that a whole sequence can be checked with a single
// comparison. The processor is kept as a plain address that is compared and never followed, so an
// entry stays usable after its processor is deleted.
struct Change
{
    int macro;
    Processor* p;
    int parameter;
    bool added;

    bool operator== (const Change& o) const { return macro == o.macro && p == o.p && parameter == o.parameter && added == o.added; }
};

// Keeps the calls in the order they arrive, so both the number and the order of changes can be
// checked. A test that is not interested in its own setup clears the list first.
struct Recorder : Broadcaster::MacroConnectionListener
{
    void macroConnectionChanged (int m, Processor* p, int parameter, bool added) override { changes.push_back ({ m, p, parameter, added }); }
    std::vector<Change> changes;
};

float gainOf (Processor* p) { return p->getAttribute (ModulatorSynth::Gain); }

/** Lets the pooled updater deliver what is pending, so that the next pending flag is new. */
void settle (Processor& p)
{
    // The result of the wait is dropped: if two seconds pass without delivery, nothing fails here
    // and the caller's next check of the flag shows it.
    waitUntil ([&] { return ! p.isPooledChangePending(); }, 2000, true);
}

TEST (MacroControls, AFreshBroadcasterHasEightDefaultMacros)
{
    AudioTestController mc;

    for (int i = 0; i < Broadcaster::numMacros; ++i)
    {
        auto* m = mc.root->getMacroControlData (i);
        ASSERT_NE (m, nullptr);
        // Indices count from 0 but names count from 1, so index 0 is "Macro 1" and index 7 is
        // "Macro 8".
        EXPECT_EQ (m->getMacroName(), "Macro " + juce::String (i + 1));
        EXPECT_EQ (m->getCurrentValue(), 0.0f);
        EXPECT_EQ (m->getMidiController(), -1);
        EXPECT_EQ (m->getNumParameters(), 0);
    }

    // One past the end and a negative index both give null, so callers can probe an index without
    // checking its range first.
    EXPECT_EQ (mc.root->getMacroControlData (8), nullptr);
    EXPECT_EQ (mc.root->getMacroControlData (-1), nullptr);
}

TEST (MacroControls, TheMacroRangeAndInversionShapeTheParameterValue)
{
    struct Case
    {
        float macro;
        bool inverted;
        float expected;
    };

    // Within the range 0.2 to 0.8 the result is 0.2 + 0.6 * macro / 127, or 0.8 minus that share
    // when inverted. The value 63.5 is exactly half, giving 0.2 + 0.3 = 0.5. Values outside 0..127
    // are held at the ends, so 300 acts as 127 and -5 as 0.
    const Case cases[] = { { 127.0f, false, 0.8f }, { 127.0f, true, 0.2f }, { 0.0f, false, 0.2f },   { 0.0f, true, 0.8f },
                           { 300.0f, false, 0.8f }, { -5.0f, false, 0.2f }, { 63.5f, false, 0.5f } };

    AudioTestController mc;
    auto* m = mc.root->getMacroControlData (0);
    m->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    auto* c = m->getParameter (0);
    // The connection was added with the full range 0..1; these two calls narrow what the macro
    // covers, so its ends no longer match those of the parameter.
    c->setRangeStart (0.2);
    c->setRangeEnd (0.8);

    for (const auto& k : cases)
    {
        // Inversion is set before the value, so that the write on the next line is already mapped
        // with it.
        c->setInverted (k.inverted);
        m->setValue (k.macro);
        EXPECT_NEAR (gainOf (mc.synth), k.expected, 1.0e-6f) << k.macro << (k.inverted ? " inverted" : "");
    }
}

TEST (MacroControls, MovingAParameterLeavesItInTheNewMacroOnlyAndTellsRemovalThenAddition)
{
    AudioTestController mc;
    Recorder r;
    mc.root->addMacroConnectionListener (&r);

    mc.root->addControlledParameter (1, "Sine", ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    // The connection found by processor and index goes, whatever name the new one is given.
    mc.root->addControlledParameter (4, "Sine", ModulatorSynth::Gain, "Volume", { 0.0, 1.0 });

    EXPECT_EQ (mc.root->getMacroControlData (1)->getNumParameters(), 0);
    EXPECT_EQ (mc.root->getMacroControlData (4)->getNumParameters(), 1);
    // The lookup goes by processor and attribute index across the macros, which shows that the
    // moved parameter is found in its new place.
    EXPECT_EQ (mc.root->getMacroControlIndexForProcessorParameter (mc.synth, ModulatorSynth::Gain), 4);

    // The removal from macro 1 has to come before the addition to macro 4. A listener that follows
    // these calls then never holds the same parameter under two macros at once.
    const std::vector<Change> expected { { 1, mc.synth, ModulatorSynth::Gain, true },
                                         { 1, mc.synth, ModulatorSynth::Gain, false },
                                         { 4, mc.synth, ModulatorSynth::Gain, true } };
    EXPECT_EQ (r.changes, expected);

    // An id that names no processor and a macro index outside 0..7 add nothing.
    mc.root->addControlledParameter (2, "Nobody", ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    mc.root->addControlledParameter (9, "Sine", ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
    // Balance was offered to macro 9 and nowhere else, so -1 shows that the call was ignored and
    // not redirected to a valid macro.
    EXPECT_EQ (mc.root->getMacroControlIndexForProcessorParameter (mc.synth, ModulatorSynth::Balance), -1);
    // The recorder is declared after the controller and is destroyed before it, so it has to be
    // taken off the root while it still exists.
    mc.root->removeMacroConnectionListener (&r);
}

TEST (MacroControls, ReadOnlyConnectionsSendTheProcessorMessageAndSyncSetsPostNoRootMessage)
{
    AudioTestController mc;
    auto* m = mc.root->getMacroControlData (0);
    // The last argument makes the connection read-only, which decides whether a macro move also
    // posts the processor's own change message.
    m->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 }, true);
    // Both flags are drained first. One left over from the setup would make the root check below
    // fail, and would let the synth check pass without the macro move having caused it.
    settle (*mc.synth);
    settle (*mc.root);

    // The synchronous set reaches the parameter at once, 64 / 127 being about 0.504, and marks the
    // synth as pending but not the root. The asynchronous set further down marks the root too.
    mc.root->setMacroControl (0, 64.0f, juce::sendNotificationSync);
    EXPECT_NEAR (gainOf (mc.synth), 64.0f / 127.0f, 1.0e-6f);
    EXPECT_TRUE (mc.synth->isPooledChangePending());
    EXPECT_FALSE (mc.root->isPooledChangePending());

    mc.root->setMacroControl (0, 32.0f, juce::sendNotificationAsync);
    EXPECT_TRUE (mc.root->isPooledChangePending());

    m->getParameter (0)->setReadOnly (false);
    // The two sets above left the synth's flag up, so it is drained again before checking that a
    // connection that is not read-only leaves it down.
    settle (*mc.synth);
    // The attribute still changes, to 100 / 127 or about 0.787; what is missing for this kind of
    // connection is the message.
    m->setValue (100.0f);
    EXPECT_NEAR (gainOf (mc.synth), 100.0f / 127.0f, 1.0e-6f);
    EXPECT_FALSE (mc.synth->isPooledChangePending());
}

TEST (MacroControls, DeletingAProcessorRemovesItsConnectionsFromAllMacros)
{
    AudioTestController mc;
    Recorder r;
    mc.root->addMacroConnectionListener (&r);

    // This synth is held by the test and not handed to the root chain, so resetting the pointer
    // below deletes it at a known moment.
    auto other = std::make_unique<SineSynth> (&mc, "Other", 4, true);

    // The first, a middle and the last macro are used, so a deletion that stops after its first
    // match or misses an end of the list is noticed.
    for (int i : { 0, 3, 7 })
        mc.root->getMacroControlData (i)->addParameter (other.get(), ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });

    // Macro 3 now holds two connections, that of the other synth first. Deletion has to take out
    // the first and leave this one, which then moves up to index 0.
    mc.root->getMacroControlData (3)->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    // Drops the four additions made so far, so that what follows counts removals.
    r.changes.clear();

    // The address is noted before the deletion because the removal entries are matched against it
    // afterwards; it must not be followed once the synth is gone.
    auto* raw = other.get();
    other.reset();

    for (int i : { 0, 7 })
        EXPECT_EQ (mc.root->getMacroControlData (i)->getNumParameters(), 0);

    ASSERT_EQ (mc.root->getMacroControlData (3)->getNumParameters(), 1);
    EXPECT_EQ (mc.root->getMacroControlData (3)->getParameter (0)->getProcessor(), mc.synth);
    // One removal for each of macros 0, 3 and 7. The connection to the controller's own synth
    // survives and is not reported.
    EXPECT_EQ (r.changes.size(), 3u);

    for (auto& c : r.changes)
        EXPECT_TRUE (c.p == raw && ! c.added);

    // The macro manager removes a processor's connections on request as well.
    mc.root->getMacroControlData (3)->addParameter (mc.synth, ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
    // Here the processor stays alive. Both its Gain and its Balance connection in macro 3 go,
    // taking the count from 2 to 0.
    mc.getMacroManager().removeMacroControlsFor (mc.synth);
    EXPECT_EQ (mc.root->getMacroControlData (3)->getNumParameters(), 0);

    mc.root->removeMacroConnectionListener (&r);
}

// Saving adds a "macro_controls" child to a tree the caller supplies. The parent is returned and
// not that child, because the parent is also what loading expects.
juce::ValueTree savedMacros (ModulatorSynthChain& root)
{
    juce::ValueTree parent ("Parent");
    root.saveMacrosToValueTree (parent);
    return parent;
}

TEST (MacroControls, TheSavedFormKeepsItsOrderAndRePointsConnectionsByName)
{
    AudioTestController mc;
    auto* m = mc.root->getMacroControlData (2);
    m->setMacroName ("Cutoff");
    m->setMidiController (11);
    m->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 }, false);
    m->getParameter (0)->setRangeStart (0.25);
    m->getParameter (0)->setInverted (true);
    m->setValue (64.0f);

    auto parent = savedMacros (*mc.root);
    const auto controls = parent.getChildWithName ("macro_controls");
    // All eight macros are written, including the untouched ones, and a macro is identified by its
    // position among the children.
    ASSERT_EQ (controls.getNumChildren(), 8);

    const auto macro = controls.getChild (2);
    const juce::StringArray macroKeys { "name", "value", "midi_cc" };
    for (int i = 0; i < macroKeys.size(); ++i)
        EXPECT_EQ (macro.getPropertyName (i).toString(), macroKeys[i]);

    const auto connection = macro.getChild (0);
    const juce::StringArray keys { "id", "parameter", "parameter_name", "min", "max", "low", "high", "inverted", "readonly" };
    // The exact count is required before the keys are compared by position, so an added key fails
    // as surely as a moved or renamed one.
    ASSERT_EQ (connection.getNumProperties(), keys.size());
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ (connection.getPropertyName (i).toString(), keys[i]);

    // The stored index points at another attribute than the stored name: the name wins.
    parent.getChildWithName ("macro_controls").getChild (2).getChild (0).setProperty ("parameter", ModulatorSynth::Balance, nullptr);

    // A second controller has its own synth under the same id. The tree stores ids and not
    // addresses, so the restored connection must point at this synth and not at the one it was
    // saved from.
    AudioTestController other;
    other.root->loadMacrosFromValueTree (parent);
    auto* loaded = other.root->getMacroControlData (2);
    EXPECT_EQ (loaded->getMacroName(), "Cutoff");
    EXPECT_EQ (loaded->getMidiController(), 11);
    EXPECT_EQ (loaded->getCurrentValue(), 64.0f);
    ASSERT_EQ (loaded->getNumParameters(), 1);
    auto* c = loaded->getParameter (0);
    EXPECT_EQ (c->getProcessor(), other.synth);
    EXPECT_EQ (c->getParameter(), (int) ModulatorSynth::Gain);
    EXPECT_TRUE (c->isInverted());
    EXPECT_FALSE (c->isReadOnly());
    EXPECT_DOUBLE_EQ (c->getMacroRange().start, 0.25);
    // The stored value drives the restored connection: 1 - 64/127 over 0.25..1.
    EXPECT_NEAR (gainOf (other.synth), (float) (0.25 + 0.75 * (1.0 - (double) (64.0f / 127.0f))), 1.0e-6f);
}

TEST (MacroControls, ASevenEntryTreeKeepsNamesAndConnectionsButAppliesItsValues)
{
    AudioTestController mc;
    mc.root->getMacroControlData (0)->setMacroName ("Drive");
    mc.root->getMacroControlData (0)->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });

    auto parent = savedMacros (*mc.root);
    auto controls = parent.getChildWithName ("macro_controls");
    controls.getChild (0).setProperty ("name", "Other", nullptr);
    // The values are set as text, the form they have in a tree read from XML, and must still load
    // as numbers.
    controls.getChild (0).setProperty ("value", "127", nullptr);
    controls.getChild (6).setProperty ("value", "5", nullptr);
    // With the last child gone the tree has seven entries. Loading it applies the values, but the
    // name "Other" is not taken over and the existing connection stays.
    controls.removeChild (7, nullptr);

    mc.root->loadMacrosFromValueTree (parent, true);
    EXPECT_EQ (mc.root->getMacroControlData (0)->getMacroName(), "Drive");
    EXPECT_EQ (mc.root->getMacroControlData (0)->getNumParameters(), 1);
    EXPECT_EQ (mc.root->getMacroControlData (0)->getCurrentValue(), 127.0f);
    EXPECT_EQ (mc.root->getMacroControlData (6)->getCurrentValue(), 5.0f);
    // The kept connection is driven by the applied value: 127 / 127 gives a gain of 1.
    EXPECT_FLOAT_EQ (gainOf (mc.synth), 1.0f);
}

TEST (MacroControls, TheRootStateRoundTripsThroughTheProductRestore)
{
    AudioTestController mc;
    mc.root->getMacroControlData (5)->setMacroName ("Width");
    mc.root->addControlledParameter (5, "Sine", ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
    mc.root->getMacroControlData (5)->setValue (127.0f);
    const auto state = mc.root->exportAsValueTree();

    AudioTestController other;
    other.root->restoreFromValueTree (state);
    // Macros are loaded after the processors, because each connection is resolved through a
    // processor id that has to exist by then.
    other.root->loadMacrosFromValueTree (state);

    auto* m = other.root->getMacroControlData (5);
    EXPECT_EQ (m->getMacroName(), "Width");
    ASSERT_EQ (m->getNumParameters(), 1);
    // Compared by id, since restoring may replace the synth object and an address from before
    // could be stale.
    EXPECT_EQ (m->getParameter (0)->getProcessor()->getId(), "Sine");
    // Comparing the two saved forms as text covers each stored field of all eight macros at once.
    EXPECT_EQ (savedMacros (*other.root).getChild (0).toXmlString(), savedMacros (*mc.root).getChild (0).toXmlString());
}

TEST (MacroControls, ClearingResetsOneMacroAndTellsEachRemoval)
{
    AudioTestController mc;
    Recorder r;
    mc.root->addMacroConnectionListener (&r);
    auto* m = mc.root->getMacroControlData (1);
    m->setMacroName ("Tone");
    m->setMidiController (3);
    m->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    m->addParameter (mc.synth, ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
    r.changes.clear();

    // Clearing index 1 brings back the default name "Macro 2" and the controller number -1, and
    // reports one removal for each of the two connections.
    mc.root->clearData (1);
    EXPECT_EQ (m->getMacroName(), "Macro 2");
    EXPECT_EQ (m->getMidiController(), -1);
    EXPECT_EQ (m->getNumParameters(), 0);
    EXPECT_EQ (r.changes.size(), 2u);
    mc.root->removeMacroConnectionListener (&r);
}

/** The host's audio thread: renders as fast as it can and moves macro 0 in every block, as a
    learned controller or the macro modulation source does; counts allocations after warm-up. */
class MovingAudio : public juce::Thread
{
public:
    explicit MovingAudio (AudioTestController& c) : juce::Thread ("Macro Audio"), mc (c)
    {
        // Both buffers get their size before the thread starts, so that the render loop does not
        // have to grow them while allocations are counted.
        buffer.setSize (2, 512);
        midi.ensureSize (4096);
        // Started last, because run uses the buffers set up above as soon as the thread is alive.
        startThread (juce::Thread::Priority::highest);
    }

    // Stops the thread even when a failed assertion leaves the test early, so rendering ends
    // before the controller is destroyed.
    ~MovingAudio() override { stopThread (4000); }

    void run() override
    {
        // Eight blocks without messages run before counting, so what is set up once on first use
        // does not show in the result.
        for (int i = 0; i < 8; ++i)
            mc.processBlockCommon (buffer, midi);

        ScopedAllocationCount count;

        for (int i = 0; ! threadShouldExit(); ++i)
        {
            midi.clear();
            // The value steps through 0..127 and wraps, so it differs from the previous block each
            // time and is not dropped as a repeat.
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, i % 128), 0);
            mc.processBlockCommon (buffer, midi);
            blocks.fetch_add (1);
        }

        // Read while the counting scope is still open, and stored as the last step of run, so it
        // is valid once the thread has ended.
        allocations.store (allocationCount.load());
    }

    AudioTestController& mc;
    juce::AudioSampleBuffer buffer;
    juce::MidiBuffer midi;
    // The -1 marks a run that never reached its end. It differs from the expected 0, so a thread
    // that did not finish cannot pass for one without allocations.
    std::atomic<int> blocks { 0 }, allocations { -1 };
};

TEST (MacroControls, ConnectingRemovingAndRestoringDuringARenderPass)
{
    AudioTestController mc;
    mc.prepareToPlay (44100.0, 512);
    auto* handler = mc.getMacroManager().getMidiControlAutomationHandler();
    MidiControllerAutomationHandler::AutomationData toMacro;
    // A mapping whose processor is the root moves the macro with the given index, so controller 20
    // drives macro 0 through the same path as a hardware knob.
    toMacro.processor = mc.root.get();
    toMacro.macroIndex = 0;
    handler->addMidiControlledParameter (20, toMacro);

    // Taken before anything is connected, so loading it later puts back eight macros without
    // connections.
    const auto stored = savedMacros (*mc.root);
    int allocations = -1;

    {
        MovingAudio audio (mc);

        for (int i = 0; i < 40; ++i)
        {
            // Gain walks through the eight macros, so nearly every round takes it out of one and
            // adds it to the next while the audio thread is reading them.
            mc.root->addControlledParameter (i % 8, "Sine", ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
            mc.root->addControlledParameter (0, "Sine", ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
            // Balance is connected to and removed from macro 0, the one the audio thread moves in
            // every block. Removal goes by the name given when connecting.
            mc.root->getMacroControlData (0)->removeParameter ("Balance");

            // True for i = 9, 19, 29 and 39, so a full load and a full clear each run four times
            // between the smaller changes.
            if (i % 10 == 9)
            {
                mc.root->loadMacrosFromValueTree (stored);
                mc.root->clearAllMacroControls();
            }

            pumpMessages (1);
        }

        // Without this wait a slow start could end the test after a handful of blocks, and a count
        // of 0 would say little.
        ASSERT_TRUE (waitUntil ([&] { return audio.blocks.load() > 20; }, 5000, true));
        audio.signalThreadShouldExit();
        // The count is stored at the very end of run, so the thread must have finished before it
        // is read.
        audio.waitForThreadToExit (4000);
        allocations = audio.allocations.load();
    }

    EXPECT_EQ (allocations, 0);
}

} // namespace macroControlsTest
