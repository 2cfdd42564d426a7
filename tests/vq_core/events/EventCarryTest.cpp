/*
 * Checks how events that don't fit into one block of 256 are spread over the following ones. The
 * tests push events into the carry, take blocks until nothing waits, and follow each event by its
 * serial number. Note-offs may overtake other events, but not a waiting note-on of their own note,
 * while the remaining events keep their order among themselves. Losses are expected only when the
 * store itself is full, and are then counted.
 */
#include "vq_core/events/EventCarry.h"

#include <gtest/gtest.h>

#include <vector>

using ovra::EventCarry;
using ovra::OvraEvent;
using ovra::OvraEventBuffer;
using Type = OvraEvent::Type;

namespace
{
/** Events are told apart by a serial number in their start offset. */
OvraEvent make (Type t, int note, int serial, int timestamp)
{
    OvraEvent e (t, (juce::uint8) note, 100, 1);
    // Serials must fit 16 bits; the largest case here uses 20000. The timestamp could not identify
    // an event, because it becomes 0 when the event is carried over.
    e.setStartOffset ((juce::uint16) serial);
    e.setTimestamp (timestamp);
    return e;
}

int serialOf (const OvraEvent& e) { return e.getStartOffset(); }

/** Takes blocks until nothing waits; every block's events in buffer order. */
std::vector<std::vector<OvraEvent>> drain (EventCarry& carry)
{
    std::vector<std::vector<OvraEvent>> blocks;
    OvraEventBuffer b;

    // At least one block is taken even when nothing waits, so the result has a first element. The
    // events are copied out before the next round reuses b.
    do
    {
        carry.takeBlock (b);
        blocks.emplace_back (b.begin(), b.end());
    } while (carry.getNumWaiting() > 0);

    return blocks;
}
} // namespace

TEST (EventCarry, NoteOffsGoFirstAndWhatWaitsFollowsInOrder)
{
    // 300 note-offs of sounding notes and one note-on in one block: the note-on waits, not lost.
    EventCarry carry;
    // With the note-on pushed below that makes 301 events, which split into 256 + 45.
    for (int i = 0; i < 300; ++i)
        carry.push (make (Type::NoteOff, i % 128, i, i));
    carry.push (make (Type::NoteOn, 64, 300, 400));

    const auto blocks = drain (carry);
    ASSERT_EQ (blocks.size(), 2u);
    ASSERT_EQ (blocks[0].size(), 256u);
    ASSERT_EQ (blocks[1].size(), 45u);

    // The counter runs on across the block boundary, so a gap, a repeat or a swap between the
    // blocks fails too.
    int expected = 0;
    for (const auto& block : blocks)
        for (const auto& e : block)
            EXPECT_EQ (serialOf (e), expected++);

    EXPECT_EQ (blocks[0][255].getTimestamp(), 255);
    EXPECT_EQ (blocks[1][0].getTimestamp(), 0) << "waiting events play at the start of the next block";
    EXPECT_TRUE (blocks[1].back().isNoteOn());

    // A note-on first, then 300 note-offs: the sounding notes' note-offs overtake it, but the
    // note-off of the waiting note-on stays behind it.
    for (int i = 0; i < 300; ++i)
        carry.push (i == 0 ? make (Type::NoteOn, 5, 0, 0) : make (Type::NoteOff, i % 128, i, i));

    // Notes repeat every 128, so note 5 has its note-offs at serials 5, 133 and 261, and those
    // three must wait. The other 296 are free to overtake: 256 fill the first block, and the
    // note-on then leads the 40 left over because it was pushed before them.
    const auto overtaken = drain (carry);
    ASSERT_EQ (overtaken.size(), 2u);
    for (const auto& e : overtaken[0])
        EXPECT_TRUE (e.isNoteOff() && e.getNoteNumber() != 5) << serialOf (e);
    EXPECT_TRUE (overtaken[1][0].isNoteOn());
    EXPECT_EQ (overtaken[0].size() + overtaken[1].size(), 300u);
}

TEST (EventCarry, EveryEventOfADenseBlockComesOutOnceAndNoteOffsNeverBeforeTheirNoteOn)
{
    struct Case
    {
        // A value of 0 for controllersEvery means no controllers; 7 adds one after the note-on of
        // every seventh pair.
        int pairs, controllersEvery;
    };

    for (auto c : { Case { 1000, 0 }, Case { 10000, 0 }, Case { 3000, 7 } })
    {
        EventCarry carry;
        int serial = 0;
        std::vector<Type> pushed;

        for (int i = 0; i < c.pairs; ++i)
        {
            // Spreads the pairs over positions 0 to 511: pair 500 of 1000 lands on 256. A note-on
            // and its note-off share one position, so only their order tells which comes first.
            const int note = i % 128, position = i * 512 / c.pairs;
            carry.push (make (Type::NoteOn, note, serial++, position));
            pushed.push_back (Type::NoteOn);

            if (c.controllersEvery > 0 && i % c.controllersEvery == 0)
            {
                carry.push (make (Type::Controller, 1, serial++, position));
                pushed.push_back (Type::Controller);
            }

            carry.push (make (Type::NoteOff, note, serial++, position));
            pushed.push_back (Type::NoteOff);
        }

        std::vector<int> seen (pushed.size(), 0);
        int sounding[128] = {};
        // Starts below the first serial, so that serial 0 passes the greater-than test.
        int lastNonNoteOff = -1;

        for (const auto& block : drain (carry))
        {
            ASSERT_LE (block.size(), (size_t) OvraEventBuffer::capacity);

            for (const auto& e : block)
            {
                const int s = serialOf (e);
                ASSERT_LT (s, (int) seen.size());
                ++seen[(size_t) s];
                EXPECT_EQ (e.getType(), pushed[(size_t) s]);

                if (e.isNoteOn())
                {
                    ++sounding[e.getNoteNumber()];
                }
                else if (e.isNoteOff())
                {
                    // The count is compared before it is decremented, so a note-off needs at least
                    // one earlier note-on of its note still open.
                    EXPECT_GT (sounding[e.getNoteNumber()]--, 0) << "a note-off overtook its note-on";
                }

                if (! e.isNoteOff())
                {
                    EXPECT_GT (s, lastNonNoteOff) << "other events keep their order";
                    lastNonNoteOff = s;
                }
            }
        }

        // A 0 here would be a lost event and a 2 a duplicated one.
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ (seen[i], 1) << c.pairs << " pairs, event " << i;

        // The default store has to hold the largest case, 10000 pairs or 20000 events, without
        // dropping.
        EXPECT_EQ (carry.getNumDropped(), 0);
    }
}

TEST (EventCarry, AFullStoreKeepsNoteOffsAndCountsWhatItLoses)
{
    EventCarry carry (OvraEventBuffer::capacity); // the smallest store

    // Fills the store exactly: serials 0 to 199 are note-offs, 200 to 255 controllers.
    for (int i = 0; i < 256; ++i)
        carry.push (make (i < 200 ? Type::NoteOff : Type::Controller, i % 128, i, 0));

    carry.push (make (Type::Controller, 1, 300, 0)); // dropped
    carry.push (make (Type::NoteOff, 9, 301, 0));    // takes the newest controller's place

    // The two losses are the refused controller 300 and controller 255, which gave way to the
    // note-off.
    EXPECT_EQ (carry.getNumDropped(), 2);
    OvraEventBuffer b;
    carry.takeBlock (b);
    ASSERT_EQ (b.getNumUsed(), 256);
    // Controller 254 keeps its place and the late note-off comes last, so the eviction doesn't
    // disturb the order of the rest.
    EXPECT_EQ (serialOf (b.getEvent (254)), 254);
    EXPECT_EQ (serialOf (b.getEvent (255)), 301);
    EXPECT_EQ (carry.getNumWaiting(), 0);
}
