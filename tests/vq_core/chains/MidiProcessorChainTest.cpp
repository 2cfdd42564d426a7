/*
 * Runs event buffers through a synth's MIDI chain and checks what comes out: the timestamps, the
 * order of processors and the events kept for a later block. A recording processor with two hooks
 * stands in for real ones; its constructor flag decides whether it asks for the whole buffer or
 * for single events. Tests either render a block of 512 samples or pass single events straight to
 * the chain. Events due after the block wait in the chain's pending buffer, so consecutive renders
 * on one synth depend on each other.
 */
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/chains/MidiProcessorChain.h"

#include <gtest/gtest.h>

#include <functional>

namespace midiProcessorChainTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
/** Records the events it sees; a whole-buffer processor runs a function over the buffer. */
class TestMidiProcessor : public MidiProcessor
{
public:
    TestMidiProcessor (MainController* mc, const juce::String& id, bool whole = false) : MidiProcessor (mc, id), whole (whole) {}

    juce::Identifier getType() const override { return "TestMidiProcessor"; }
    juce::String getDescription() const override { return "a test MIDI processor"; }
    float getAttribute (int) const override { return 0.0f; }
    void applyInternalAttribute (int, float) override {}

    bool wantsWholeBuffer() const override { return whole; }
    // The type is recorded before the hook runs, so `seen` holds what arrived even if the hook
    // changes the event. An empty `seen` means the chain skipped this processor.
    void processEvent (OvraEvent& e) override
    {
        seen.add ((int) e.getType());
        if (onEvent)
            onEvent (e);
    }
    // Counts the call, then lets the hook edit the buffer in place. Events the hook adds are part
    // of the chain's output.
    void processEventBlock (OvraEventBuffer& b, int numSamples) override
    {
        ++blocks;
        if (onBlock)
            onBlock (b, numSamples);
    }

    bool whole;
    int blocks = 0;
    juce::Array<int> seen;
    std::function<void (OvraEvent&)> onEvent;
    std::function<void (OvraEventBuffer&, int)> onBlock;
};

/** A generator whose first internal chain is its MIDI chain. */
class TestSynth : public TestModulationOwner
{
public:
    explicit TestSynth (MainController* mc) : TestModulationOwner (mc, "synth", 1), midiChain (mc, "Midi Processor", this) {}

    int getNumInternalChains() const override { return 1; }
    // The MIDI chain is the one child, at index 0. Other indices give null, in line with the count
    // of one below.
    const Processor* getChildProcessor (int i) const override { return i == 0 ? &midiChain : nullptr; }
    Processor* getChildProcessor (int i) override { return i == 0 ? &midiChain : nullptr; }
    int getNumChildProcessors() const override { return 1; }

    MidiProcessorChain midiChain;
};

// The last two constructor values are the same for every event made here, so events differ in
// time, number and type alone.
OvraEvent noteAt (int timestamp, int number = 60, OvraEvent::Type t = OvraEvent::Type::NoteOn)
{
    OvraEvent e (t, (juce::uint8) number, 100, 1);
    e.setTimestamp (timestamp);
    return e;
}

juce::StringArray ids (MidiProcessorChain& c)
{
    juce::StringArray r;
    for (int i = 0; i < c.getNumChildProcessors(); ++i)
        r.add (c.getChildProcessor (i)->getId());
    return r;
}
} // namespace

TEST (MidiProcessorChainTest, WholeBufferEventsMoveToTheEightSampleGrid)
{
    TestMainController mc;
    TestSynth synth (&mc);
    auto* w = new TestMidiProcessor (&mc, "w", true);
    synth.midiChain.getHandler()->add (w, nullptr);

    // Timestamps go to the nearest multiple of 8: 13 becomes 16 and 2 becomes 0. A tie goes down,
    // so 12 becomes 8. The result must also stay inside the block: 510 is nearest to 512, which is
    // already the next block, so it becomes 504, the last grid position.
    for (auto [written, expected] : { std::pair { 13, 16 }, { 12, 8 }, { 510, 504 }, { 2, 0 } })
    {
        OvraEventBuffer b;
        // The hook adds the event during the render, so the chain has to align what a processor
        // writes and not just what it was given. The init capture is needed because C++17 does not
        // let a lambda capture a structured binding directly.
        w->onBlock = [t = written] (OvraEventBuffer& buffer, int) { buffer.addEvent (noteAt (t)); };
        synth.midiChain.renderEventBuffer (b, 512);
        ASSERT_EQ (b.getNumUsed(), 1);
        EXPECT_EQ (b.getEvent (0).getTimestamp(), expected) << written;
    }
}

TEST (MidiProcessorChainTest, ArtificialEventsWaitForTheirBlock)
{
    TestMainController mc;
    TestSynth synth (&mc);
    auto* p = new TestMidiProcessor (&mc, "p");
    p->setOwnerSynth (&synth); // the factory does this for the processors it creates
    synth.midiChain.getHandler()->add (p, nullptr);

    p->onEvent = [p] (OvraEvent& e)
    {
        // Reacting to note 60 alone keeps the test finite: the generated note 61 and the later
        // notes 62 to 64 create no further events.
        if (e.getNoteNumber() == 60)
        {
            // Sample 700 lies beyond the 512-sample block, so the event has to wait. Its time is
            // then counted from the start of the next block: 700 - 512 = 188.
            auto later = noteAt (700, 61);
            later.setArtificial();
            p->addEventToOwnerChain (later);
        }
    };

    OvraEventBuffer b;
    b.addEvent (noteAt (0));
    synth.midiChain.renderEventBuffer (b, 512);
    EXPECT_EQ (b.getNumUsed(), 1);
    ASSERT_EQ (synth.midiChain.getPendingEvents().getNumUsed(), 1);
    EXPECT_EQ (synth.midiChain.getPendingEvents().getEvent (0).getTimestamp(), 188);

    OvraEventBuffer next;
    next.addEvent (noteAt (300, 62));
    synth.midiChain.renderEventBuffer (next, 512);
    // The pending note joins the next buffer in time order, 188 ahead of 300, and keeps its
    // artificial mark.
    ASSERT_EQ (next.getNumUsed(), 2);
    EXPECT_EQ (next.getEvent (0).getTimestamp(), 188);
    EXPECT_EQ (next.getEvent (0).getNoteNumber(), 61);
    EXPECT_TRUE (next.getEvent (0).isArtificial());
    EXPECT_EQ (next.getEvent (1).getNoteNumber(), 62);

    // Events beyond the block are carried over, earlier by one block.
    OvraEventBuffer late;
    late.addEvent (noteAt (100, 63));
    // The same rule holds for an incoming event that no processor created: 600 - 512 = 88, while
    // the note at 100 stays in its block.
    late.addEvent (noteAt (600, 64));
    synth.midiChain.renderEventBuffer (late, 512);
    ASSERT_EQ (late.getNumUsed(), 1);
    ASSERT_EQ (synth.midiChain.getPendingEvents().getNumUsed(), 1);
    EXPECT_EQ (synth.midiChain.getPendingEvents().getEvent (0).getTimestamp(), 88);

    auto pendingId = synth.midiChain.getPendingEvents().getEvent (0).getEventId();
    // A negative time is raised to 0. The call reports whether it found the event, and with one
    // event pending the next id matches nothing.
    EXPECT_TRUE (synth.midiChain.setPendingEventTimestamp (pendingId, -5));
    EXPECT_EQ (synth.midiChain.getPendingEvents().getEvent (0).getTimestamp(), 0);
    EXPECT_FALSE (synth.midiChain.setPendingEventTimestamp ((juce::uint16) (pendingId + 1), 10));
}

TEST (MidiProcessorChainTest, BypassedStagesIgnoreTimerEventsAndPassNotes)
{
    TestMainController mc;
    TestSynth synth (&mc);
    auto* a = new TestMidiProcessor (&mc, "a");
    auto* b = new TestMidiProcessor (&mc, "b");
    synth.midiChain.getHandler()->add (a, nullptr);
    synth.midiChain.getHandler()->add (b, nullptr);
    // The slot is compared with the last constructor value of the timer events below. Slot 3 is
    // therefore this stage's own timer and slot 2 is not.
    a->timerSlotIndex = 3;
    a->setBypassed (true, juce::dontSendNotification);

    OvraEvent timer (OvraEvent::Type::TimerEvent, 0, 0, 3), otherTimer (OvraEvent::Type::TimerEvent, 0, 0, 2);
    auto note = noteAt (0);
    synth.midiChain.processEvent (timer);
    synth.midiChain.processEvent (otherTimer);
    synth.midiChain.processEvent (note);
    // A bypassed stage marks its own timer event as ignored without being called. The other timer
    // and the note travel on to `b`.
    EXPECT_TRUE (timer.isIgnored());
    EXPECT_FALSE (otherTimer.isIgnored());
    EXPECT_TRUE (a->seen.isEmpty());
    EXPECT_EQ (b->seen.size(), 2); // the other timer and the note

    // With the whole chain bypassed, a timer event is ignored even though no stage here has slot
    // 9, and notes pass unmarked. `b` is not called, so its count stays at two.
    synth.midiChain.setBypassed (true, juce::dontSendNotification);
    OvraEvent t2 (OvraEvent::Type::TimerEvent, 0, 0, 9);
    auto n2 = noteAt (0);
    synth.midiChain.processEvent (t2);
    synth.midiChain.processEvent (n2);
    EXPECT_TRUE (t2.isIgnored());
    EXPECT_FALSE (n2.isIgnored());
    EXPECT_EQ (b->seen.size(), 2);
}

TEST (MidiProcessorChainTest, WholeBufferProcessorsGoAheadOfTheOthers)
{
    TestMainController mc;
    TestSynth synth (&mc);
    auto* h = synth.midiChain.getHandler();

    h->add (new TestMidiProcessor (&mc, "A"), nullptr);
    h->add (new TestMidiProcessor (&mc, "B"), nullptr);
    // All insertions here ask to append, but a whole-buffer processor is placed in front of the
    // per-event ones.
    h->add (new TestMidiProcessor (&mc, "N", true), nullptr);
    EXPECT_EQ (ids (synth.midiChain), juce::StringArray ({ "N", "A", "B" }));

    TestSynth other (&mc);
    auto* oh = other.midiChain.getHandler();
    oh->add (new TestMidiProcessor (&mc, "W1", true), nullptr);
    oh->add (new TestMidiProcessor (&mc, "A"), nullptr);
    // Whole-buffer processors keep their own insertion order: W2 goes behind W1 and before A, and
    // a later N goes behind W2.
    oh->add (new TestMidiProcessor (&mc, "W2", true), nullptr);
    oh->add (new TestMidiProcessor (&mc, "B"), nullptr);
    EXPECT_EQ (ids (other.midiChain), juce::StringArray ({ "W1", "W2", "A", "B" }));
    oh->add (new TestMidiProcessor (&mc, "N", true), nullptr);
    EXPECT_EQ (ids (other.midiChain), juce::StringArray ({ "W1", "W2", "N", "A", "B" }));
}

TEST (MidiProcessorChainTest, AClearedChainNeverCallsADeletedProcessor)
{
    TestMainController mc;
    TestSynth synth (&mc);
    synth.midiChain.getHandler()->add (new TestMidiProcessor (&mc, "w", true), nullptr);
    synth.midiChain.getHandler()->clear();
    EXPECT_EQ (synth.midiChain.getNumChildProcessors(), 0);

    OvraEventBuffer b;
    b.addEvent (noteAt (0));
    synth.midiChain.renderEventBuffer (b, 512); // would touch freed memory if the processor were called
    EXPECT_EQ (b.getNumUsed(), 1);

    // The buffer still holds the note from the render above. One event afterwards shows that the
    // all-notes-off replaces the buffer's content and is not added to it.
    synth.midiChain.setAllNotesOffPending();
    synth.midiChain.renderEventBuffer (b, 512);
    ASSERT_EQ (b.getNumUsed(), 1);
    EXPECT_TRUE (b.getEvent (0).isAllNotesOff());
    EXPECT_EQ (b.getEvent (0).getChannel(), 1);
}
} // namespace midiProcessorChainTest
