/*
 * Checks an event buffer with 256 fixed slots: the order of its events, what happens when it is
 * full, and how events move from one buffer to another. addEvent() sorts while it inserts, whereas
 * insertEventAt() takes the index it is given, which lets the sorting tests build buffers that are
 * out of order. Slots behind the used ones are expected to be all zero after clearing, copying and
 * moving, so the tests look at the slots and not just at the count.
 */
#include "vq_core/events/OvraEventBuffer.h"

#include <gtest/gtest.h>

namespace ovraEventBufferTest
{

using ovra::OvraEvent;
using ovra::OvraEventBuffer;
using Type = OvraEvent::Type;

namespace
{
// The note number serves as a tag that tells events with equal timestamps apart.
OvraEvent at (int timestamp, int number = 60, Type t = Type::NoteOn)
{
    OvraEvent e (t, (juce::uint8) number, 100, 1);
    e.setTimestamp (timestamp);
    return e;
}

std::vector<int> timestamps (const OvraEventBuffer& b)
{
    std::vector<int> r;
    for (auto& e : b)
        r.push_back (e.getTimestamp());
    return r;
}

// A count alone would not show old data left behind the used slots. Unused slots are compared with
// a default event, which is all zero; a full buffer passes without a comparison.
bool unusedSlotsAreZero (const OvraEventBuffer& b)
{
    for (int i = b.getNumUsed(); i < OvraEventBuffer::capacity; ++i)
        if (b.getEvent (i) != OvraEvent())
            return false;
    return true;
}
} // namespace

TEST (OvraEventBuffer, AddEventKeepsTimestampOrderAndArrivalOrderOfEqualOnes)
{
    OvraEventBuffer b;
    b.addEvent (at (10, 1));
    b.addEvent (at (5, 2));
    b.addEvent (at (10, 3));
    b.addEvent (at (0, 4));
    EXPECT_EQ (timestamps (b), (std::vector<int> { 0, 5, 10, 10 }));
    // Notes 1 and 3 both sit at timestamp 10. A new event goes behind those with the same
    // timestamp, so arrival order is kept.
    EXPECT_EQ (b.getEvent (2).getNoteNumber(), 1);
    EXPECT_EQ (b.getEvent (3).getNoteNumber(), 3);
}

TEST (OvraEventBuffer, The257thEventIsDropped)
{
    OvraEventBuffer b;
    for (int i = 0; i < 256; ++i)
        b.addEvent (at (i));
    EXPECT_EQ (b.getNumUsed(), 256);
    // Timestamp 0 would sort to the front, so an unchanged first and last event show that nothing
    // was shifted or pushed out.
    b.addEvent (at (0, 99));
    EXPECT_EQ (b.getNumUsed(), 256);
    EXPECT_EQ (b.getEvent (0).getNoteNumber(), 60);
    EXPECT_EQ (b.getEvent (255).getTimestamp(), 255);
}

TEST (OvraEventBuffer, ClearZeroesUsedSlots)
{
    OvraEventBuffer b;
    b.addEvent (at (1));
    b.addEvent (at (2));
    b.clear();
    EXPECT_EQ (b.getNumUsed(), 0);
    EXPECT_TRUE (unusedSlotsAreZero (b));
}

TEST (OvraEventBuffer, CopyFromAndValueSemantics)
{
    OvraEventBuffer a, b;
    for (int i = 0; i < 5; ++i)
        b.addEvent (at (i));
    // One event is there beforehand: a copyFrom() that appended would leave six timestamps instead
    // of five.
    a.addEvent (at (7));
    a.copyFrom (b);
    EXPECT_EQ (timestamps (a), timestamps (b));

    OvraEventBuffer small;
    small.addEvent (at (3));
    // Going from five events to one, slots 1 to 4 have to be zeroed as well; lowering the count is
    // not enough.
    a = small;
    EXPECT_EQ (a.getNumUsed(), 1);
    EXPECT_TRUE (unusedSlotsAreZero (a));

    OvraEventBuffer c (b);
    EXPECT_EQ (c.getNumUsed(), 5);
}

TEST (OvraEventBuffer, InsertEventAt)
{
    OvraEventBuffer b;
    b.insertEventAt (at (9, 1), 5); // empty: goes to index 0 whatever the index
    EXPECT_EQ (b.getNumUsed(), 1);
    EXPECT_EQ (b.getEvent (0).getNoteNumber(), 1);
    b.insertEventAt (at (1, 2), 0);
    // The event at 9 moves up to index 2, which gives timestamps 1, 5, 9.
    b.insertEventAt (at (5, 3), 1);
    EXPECT_EQ (b.getNumUsed(), 3);
    EXPECT_EQ (b.getEvent (0).getNoteNumber(), 2);
    EXPECT_EQ (b.getEvent (1).getNoteNumber(), 3);
    EXPECT_EQ (b.getEvent (2).getNoteNumber(), 1);
}

TEST (OvraEventBuffer, AddEventsFromMidiBuffer)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::createSysExMessage ("xyz", 3), 0);
    // Note-ons at 0 to 299 are 44 more than fit; the earliest 256 are kept.
    for (int i = 0; i < 300; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8) 90), i);

    OvraEventBuffer b;
    // addEvents() drops this event. If it stayed, two events would share timestamp 3 and the last
    // slot would hold 254 instead of 255.
    b.addEvent (at (3, 1));
    b.addEvents (midi);
    EXPECT_EQ (b.getNumUsed(), 256);
    EXPECT_EQ (b.getEvent (0).getTimestamp(), 0); // the sysex took no slot
    EXPECT_EQ (b.getEvent (0).getNoteNumber(), 0);
    EXPECT_EQ (b.getEvent (255).getTimestamp(), 255);
    EXPECT_FALSE (b.getEvent (5).isArtificial());
}

TEST (OvraEventBuffer, SortTimestamps)
{
    OvraEventBuffer two;
    // insertEventAt() puts 5 before 3, an order addEvent() would not produce.
    two.insertEventAt (at (5, 1), 0);
    two.insertEventAt (at (3, 2), 1);
    two.sortTimestamps();
    EXPECT_EQ (timestamps (two), (std::vector<int> { 3, 5 }));

    OvraEventBuffer equal;
    equal.insertEventAt (at (4, 1), 0);
    equal.insertEventAt (at (4, 2), 1);
    equal.sortTimestamps();
    // Equal timestamps must not be swapped, or simultaneous events would change their order.
    EXPECT_EQ (equal.getEvent (0).getNoteNumber(), 1);

    OvraEventBuffer many;
    // Six values in mixed order need more than the single swap that is enough for two.
    const int ts[] = { 9, 3, 7, 1, 8, 0 };
    for (int i = 0; i < 6; ++i)
        many.insertEventAt (at (ts[i]), i);
    many.sortTimestamps();
    EXPECT_EQ (timestamps (many), (std::vector<int> { 0, 1, 3, 7, 8, 9 }));
}

TEST (OvraEventBuffer, SubtractAndMultiplyTimestamps)
{
    OvraEventBuffer b;
    b.addEvent (at (40));
    b.addEvent (at (100));
    // 40 - 64 would be -24 and is limited to 0, while 100 - 64 gives 36.
    b.subtractFromTimestamps (64);
    EXPECT_EQ (timestamps (b), (std::vector<int> { 0, 36 }));
    b.multiplyTimestamps (4);
    EXPECT_EQ (timestamps (b), (std::vector<int> { 0, 144 }));
    // 144 * -1 is below zero and is limited to 0 in the same way.
    b.multiplyTimestamps (-1);
    EXPECT_EQ (timestamps (b), (std::vector<int> { 0, 0 }));
}

TEST (OvraEventBuffer, SnapTimestampsToRaster)
{
    OvraEventBuffer b;
    for (int t : { 3, 4, 5, 12, 509 })
        b.addEvent (at (t));
    // Both flags share a 32-bit word with the timestamp, so snapping must rewrite the time bits
    // without losing them.
    b.getEvent (4).setArtificial();
    b.getEvent (1).ignoreEvent (true);

    // Goes to the nearest multiple of 8, with halves going down: 4 becomes 0, 5 becomes 8 and 12
    // becomes 8. 509 would become 512, which is not below the limit, so it steps back to 504.
    b.snapTimestampsToRaster (512);
    EXPECT_EQ (timestamps (b), (std::vector<int> { 0, 0, 8, 8, 504 }));
    EXPECT_TRUE (b.getEvent (4).isArtificial());
    EXPECT_TRUE (b.getEvent (1).isIgnored());
    EXPECT_FALSE (b.getEvent (0).isArtificial());

    OvraEventBuffer tiny;
    tiny.addEvent (at (3));
    tiny.snapTimestampsToRaster (0); // 0 is not below the limit: -8, limited to 0
    EXPECT_EQ (tiny.getEvent (0).getTimestamp(), 0);
}

TEST (OvraEventBuffer, MoveEventsBelow)
{
    OvraEventBuffer source, target;
    for (int t : { 0, 10, 20, 30 })
        source.addEvent (at (t));
    target.addEvent (at (15, 1));

    // The limit is exclusive, so the event at 20 stays. 0 and 10 are merged into the target ahead
    // of its 15, and what remains in the source closes up to the front.
    source.moveEventsBelow (target, 20);
    EXPECT_EQ (timestamps (source), (std::vector<int> { 20, 30 }));
    EXPECT_EQ (timestamps (target), (std::vector<int> { 0, 10, 15 }));
    EXPECT_TRUE (unusedSlotsAreZero (source));
}

TEST (OvraEventBuffer, MoveEventsAbove)
{
    OvraEventBuffer source, target;
    for (int t : { 0, 10, 20, 30 })
        source.addEvent (at (t));

    source.moveEventsAbove (target, 31);
    EXPECT_EQ (source.getNumUsed(), 4);
    EXPECT_EQ (target.getNumUsed(), 0);

    // Here the limit is inclusive and 20 moves. Above and below with the same limit therefore
    // split a buffer with no event in both parts.
    source.moveEventsAbove (target, 20);
    EXPECT_EQ (timestamps (source), (std::vector<int> { 0, 10 }));
    EXPECT_EQ (timestamps (target), (std::vector<int> { 20, 30 }));
    EXPECT_TRUE (unusedSlotsAreZero (source));

    OvraEventBuffer empty;
    empty.moveEventsAbove (target, 0);
    EXPECT_EQ (target.getNumUsed(), 2);
}

TEST (OvraEventBuffer, IteratorSkipsIgnoredWhenAsked)
{
    OvraEventBuffer b;
    for (int t : { 1, 2, 3 })
        b.addEvent (at (t));
    b.getEvent (1).ignoreEvent (true);

    {
        OvraEventBuffer::Iterator it (b);
        int n = 0;
        // With false the ignored event at 2 is visited too, hence three rounds.
        while (auto* e = it.getNextEventPointer (false))
        {
            ++n;
            e->setVelocity (7); // in place
        }
        EXPECT_EQ (n, 3);
        EXPECT_EQ (b.getEvent (2).getVelocity(), 7);
    }
    {
        OvraEventBuffer::Iterator it (b);
        std::vector<int> seen;
        while (auto* e = it.getNextEventPointer (true))
            seen.push_back (e->getTimestamp());
        EXPECT_EQ (seen, (std::vector<int> { 1, 3 }));
    }
    {
        OvraEventBuffer::Iterator it (b);
        OvraEvent e;
        int pos = -1;
        std::vector<int> seen;
        // Copies each event into e and its timestamp into pos, and skips ignored events without
        // being asked.
        while (it.getNextEvent (e, pos))
        {
            EXPECT_EQ (pos, e.getTimestamp());
            seen.push_back (pos);
        }
        EXPECT_EQ (seen, (std::vector<int> { 1, 3 }));
    }
}
} // namespace ovraEventBufferTest
