/*
 * Checks the built-in MIDI processors through their factory and through the base class they share.
 * The factory test compares type, name and description with a fixed table while making processors
 * by index. RecordingProcessor turns its callbacks into strings, so one joined line shows which
 * callbacks ran and in what order; its knobs exist only once initialise() has run onInit. The last
 * two tests loop over the factory indices 3 to 10, once for events that must come through
 * unchanged and once to count allocations while blocks are rendered.
 */
#include "tests/vq_modules/midi_processors/hardcoded/HardcodedTestRig.h"
#include "tests/support/AllocationCounter.h"

#include "vq_core/factory/MidiProcessorFactoryType.h"
#include "vq_modules/midi_processors/hardcoded/Arpeggiator.h"

namespace HardcodedScriptProcessorTest
{
using namespace ovra;
using namespace ovra::test;
using namespace ovra::test::builtin;

TEST (HardcodedScriptFactory, MakesTheEightTypesAndNothingElse)
{
    struct Expected
    {
        int index;
        const char* type;
        const char* name;
        const char* description;
    };

    const Expected expected[] = {
        { 3, "LegatoWithRetrigger", "Legato with Retrigger", "Enables monophonic mode and retriggers the pressed key if there was a key release. " },
        { 4, "CCSwapper", "CC Swapper", "Swaps two control change numbers." },
        { 5, "ReleaseTrigger", "Release Trigger", "Allows release trigger functionality with a time variant decrease of the velocity. " },
        { 6, "CC2Note", "MIDI CC to Note Generator", "deprecated" },
        { 7, "ChannelFilter", "MIDI Channel Filter", "Filters messages that do not fit the given channel." },
        { 8, "ChannelSetter", "MIDI Channel Setter", "Changes the MIDI channel of every incoming message." },
        { 9, "MidiMuter", "MidiMuter", "Mutes the incoming note-on messages, but leaves everything else through." },
        { 10, "Arpeggiator", "Arpeggiator", "A arpeggiator module" },
    };

    AudioTestController mc;
    MidiProcessorFactoryType midiFactory (mc.synth);
    const auto allowed = midiFactory.getAllowedTypes();
    // Eleven entries mean indices 0 to 10, so the loop may read up to index 10; a wrong size stops
    // the test here before anything is read out of range.
    ASSERT_EQ (allowed.size(), 11);

    for (const auto& e : expected)
    {
        EXPECT_EQ (allowed[e.index].type.toString(), e.type);
        EXPECT_EQ (allowed[e.index].name, e.name);

        std::unique_ptr<Processor> p (midiFactory.createProcessor (e.index, "p"));
        ASSERT_NE (p, nullptr) << e.index;
        EXPECT_EQ (p->getType().toString(), e.type);
        EXPECT_EQ (p->getName(), e.name);
        EXPECT_EQ (p->getDescription(), e.description);
        EXPECT_NE (dynamic_cast<HardcodedScriptProcessor*> (p.get()), nullptr);
        EXPECT_EQ (dynamic_cast<MidiProcessor*> (p.get())->getOwnerSynth(), mc.synth);
    }

    HardcodedScriptFactoryType hardcoded (mc.synth);

    // The MIDI factory lists indices 0 to 2 as well, but the built-in factory on its own answers
    // them with null. 11 is the first index past the last type.
    for (int index : { 0, 1, 2, 11 })
        EXPECT_EQ (hardcoded.createProcessor (index, "p"), nullptr) << index;
}

/** A built-in kind of the tests' own that records its callbacks. */
struct RecordingProcessor : public HardcodedScriptProcessor
{
    RecordingProcessor (MainController* mc, ModulatorSynth* s) : HardcodedScriptProcessor (mc, "Recording", s) {}

    juce::Identifier getType() const override { return "Recording"; }
    juce::String getDescription() const override { return "records"; }

    void onInit() override
    {
        calls.add ("init");

        // The order fixes the control indices: a is 0, b is 1, c is 2. The tests set knobs by
        // these numbers and expect the restore to call back in this order.
        for (auto* n : { "a", "b", "c" })
            addKnob (n, 0, 0);
    }

    void onNoteOn() override { calls.add ("on"); }
    void onNoteOff() override { calls.add ("off"); }
    void onController() override { calls.add ("cc"); }
    void onTimer (int offset) override { calls.add ("timer " + juce::String (offset)); }
    void onAllNotesOff() override { calls.add ("allOff"); }
    void onControl (ScriptComponent* c, juce::var v) override { calls.add (c->getName().toString() + "=" + v.toString()); }

    juce::StringArray calls;
};

TEST (HardcodedScriptProcessor, RestoringRunsOnInitThenEveryControlCallbackInOrder)
{
    AudioTestController mc;
    RecordingProcessor p (&mc, mc.synth);
    p.initialise();
    // Index 1 is knob b. The control callback runs although the notification type is
    // dontSendNotification.
    p.setAttribute (1, 0.5f, juce::dontSendNotification);
    EXPECT_EQ (p.calls.joinIntoString (" "), "init b=0.5");

    const auto state = p.exportAsValueTree();
    p.calls.clear();
    p.restoreFromValueTree (state);
    // Knobs a and c were not touched, yet their callbacks run too, with 0.0. They come after
    // onInit because it creates the knobs they refer to.
    EXPECT_EQ (p.calls.joinIntoString (" "), "init a=0.0 b=0.5 c=0.0");
    // onInit has now run twice and added three knobs each time; a count of 3 rather than 6 shows
    // that the restore starts from empty content.
    EXPECT_EQ (p.getContent()->getNumComponents(), 3);
}

TEST (HardcodedScriptProcessor, DispatchesByTypeAndKeepsTheKeyStateOfRealNotesOnly)
{
    AudioTestController mc;
    RecordingProcessor p (&mc, mc.synth);
    p.initialise();
    // Timer events carry a slot number, and the processor takes only those whose slot equals this
    // one.
    p.timerSlotIndex = 2;

    OvraEvent realOn (OvraEvent::Type::NoteOn, 60, 100, 1);
    realOn.ignoreEvent (true); // the dispatch clears the flag first
    p.processEvent (realOn);
    EXPECT_FALSE (realOn.isIgnored());
    EXPECT_EQ (p.getSynthObject().getNumPressedKeys(), 1);
    EXPECT_TRUE (p.getSynthObject().isKeyDown (60));

    // Artificial events run the callbacks but must leave the key state alone: the on for 62 adds
    // no key, and the off for 60 does not release the key that is really held.
    OvraEvent artificialOn (OvraEvent::Type::NoteOn, 62, 100, 1);
    artificialOn.setArtificial();
    p.processEvent (artificialOn);
    OvraEvent artificialOff (OvraEvent::Type::NoteOff, 60, 0, 1);
    artificialOff.setArtificial();
    p.processEvent (artificialOff);
    EXPECT_EQ (p.getSynthObject().getNumPressedKeys(), 1);
    EXPECT_FALSE (p.getSynthObject().isKeyDown (62));
    EXPECT_TRUE (p.getSynthObject().isKeyDown (60));

    // Slot 1 is not slot 2, so this event stays live for another processor and no callback is
    // recorded. The next one matches, is marked ignored and arrives as "timer 64".
    auto otherTimer = OvraEvent::createTimerEvent (1, 64);
    p.processEvent (otherTimer);
    EXPECT_FALSE (otherTimer.isIgnored());

    auto ownTimer = OvraEvent::createTimerEvent (2, 64);
    p.processEvent (ownTimer);
    EXPECT_TRUE (ownTimer.isIgnored());

    OvraEvent bend (OvraEvent::Type::PitchBend, 0, 64, 1);
    OvraEvent touch (OvraEvent::Type::Aftertouch, 0, 64, 1);
    OvraEvent allOff (OvraEvent::Type::AllNotesOff, 0, 0, 1);
    p.processEvent (bend);
    p.processEvent (touch);
    p.processEvent (allOff);
    // Key 60 had no real note-off, so it is the all-notes-off event that empties the key state.
    EXPECT_EQ (p.getSynthObject().getNumPressedKeys(), 0);
    // The second "on" and the "off" come from the artificial notes; pitch bend and aftertouch both
    // arrive through onController as "cc".
    EXPECT_EQ (p.calls.joinIntoString (" "), "init on on off timer 64 cc cc allOff");
}

TEST (HardcodedScriptProcessor, OtherEventTypesPassEveryBuiltInProcessorUnchanged)
{
    AudioTestController mc;
    MidiProcessorFactoryType factory (mc.synth);
    const OvraEvent::Type types[] = { OvraEvent::Type::SongPosition, OvraEvent::Type::MidiStart, OvraEvent::Type::MidiStop,
                                      OvraEvent::Type::VolumeFade,   OvraEvent::Type::PitchFade, OvraEvent::Type::ProgramChange };

    for (int index = 3; index <= 10; ++index)
    {
        std::unique_ptr<Processor> owner (factory.createProcessor (index, "p"));
        auto* p = dynamic_cast<MidiProcessor*> (owner.get());
        ASSERT_NE (p, nullptr);

        for (auto type : types)
        {
            OvraEvent e (type, 5, 6, 2);
            e.setTimestamp (40);
            // Copied after the timestamp is set, so the comparison below is with the event exactly
            // as the processor received it.
            const auto before = e;
            p->processEvent (e);
            EXPECT_EQ (e, before) << index << " " << OvraEvent::getTypeName (type);
        }
    }
}

TEST (HardcodedScriptProcessor, CallbacksAllocateNothingAfterOnInit)
{
    {
        // The counter sees an allocation on the audio thread.
        HardcodedRig r (3);
        int seen = 0;
        r.at.call ([&]
                   {
                       ScopedAllocationCount count;
                       auto p = std::make_unique<int> (1);
                       seen = allocationCount.load();
                   });
        ASSERT_GT (seen, 0);
    }

    for (int index = 3; index <= 10; ++index)
    {
        HardcodedRig r (index);
        ASSERT_NE (r.processor, nullptr);

        if (index == 10)
            r.set ("OctaveRange", 1.0f);

        // Dense notes and controllers: a few blocks to warm up, then counted blocks.
        auto blockMidi = [] (int round)
        {
            juce::MidiBuffer midi;

            for (int i = 0; i < 16; ++i)
            {
                const int note = 48 + (round * 7 + i * 5) % 36;
                // An odd step releases the note that the step before it started, as it computes
                // with i - 1. In round 0, step 0 plays 48 at sample 0 and step 1 releases 48 at
                // sample 32; step 2 plays 58 at sample 64.
                midi.addEvent (i % 2 == 0 ? on (note, 90) : off (48 + (round * 7 + (i - 1) * 5) % 36), i * 32);
                midi.addEvent (cc (1 + i % 12, (round + i) % 128), i * 32 + 8);
            }

            // The last controller sits at 15 * 32 + 8 = 488, so the events stay in time order and
            // inside the block of 512.
            midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 500);
            return midi;
        };

        for (int round = 0; round < 8; ++round)
            r.block (blockMidi (round));

        int allocations = 0;

        for (int round = 8; round < 40; ++round)
        {
            // The MIDI is built before the counted scope, since filling the buffer may allocate
            // itself.
            auto midi = blockMidi (round);
            r.at.call ([&]
                       {
                           ScopedAllocationCount count;
                           // Called directly instead of through r.block(), which appends to the
                           // rig's list of rendered events and could allocate within the count.
                           // The output buffer already has its size from the warm-up blocks.
                           r.mc.processBlockCommon (r.at.output, midi);
                           allocations += allocationCount.load();
                       });
        }

        EXPECT_EQ (allocations, 0) << r.processor->getType().toString();
    }
}
} // namespace HardcodedScriptProcessorTest
