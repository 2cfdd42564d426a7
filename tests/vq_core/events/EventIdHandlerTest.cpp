/*
 * Checks how note-ons get consecutive 16-bit ids and how later note-offs find the id of the note
 * they end. Each test builds its own Fixture, whose handler works in place on one master buffer,
 * so ids, ignored flags and transpose amounts are read back from that buffer. What is sounding is
 * remembered in the handler, not in the buffer, so a note-on of one block can be matched by a
 * note-off in a later one. Artificial notes skip the buffer: they are registered directly, draw on
 * the same counter and can be fetched again by id.
 */
#include "vq_core/events/EventIdHandler.h"

#include <gtest/gtest.h>

namespace eventIdHandlerTest
{

using ovra::EventIdHandler;
using ovra::OvraEvent;
using ovra::OvraEventBuffer;
using Type = OvraEvent::Type;

namespace
{
struct Fixture
{
    // handler is initialised from master, so master has to stay declared first: members are built
    // in declaration order.
    OvraEventBuffer master;
    EventIdHandler handler { master };

    /** Puts the MIDI into the master buffer and stamps it, as the audio callback does. */
    void process (const std::vector<juce::MidiMessage>& messages)
    {
        juce::MidiBuffer midi;
        // A MidiBuffer sorts by sample position, so rising positions keep the messages in the
        // order of the list.
        int pos = 0;
        for (auto& m : messages)
            midi.addEvent (m, pos++);
        // Replaces what the buffer held, so after each call event (0) is the first message of this
        // call.
        master.addEvents (midi);
        handler.handleEventIds();
    }

    const OvraEvent& event (int i) const { return master.getEvent (i); }
};

juce::MidiMessage on (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100); }
juce::MidiMessage off (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); }
} // namespace

TEST (EventIdHandler, FirstIdIsOneAndNoteOffGetsItsNoteOnsId)
{
    Fixture f;
    EXPECT_EQ (f.handler.peekNextEventId(), 1);
    f.process ({ on (60), off (60) });
    EXPECT_EQ (f.event (0).getEventId(), 1);
    EXPECT_EQ (f.event (1).getEventId(), 1);
    EXPECT_FALSE (f.event (1).isIgnored());
}

TEST (EventIdHandler, NoteOffTakesTheTransposeOfItsNoteOn)
{
    Fixture f;
    // process() would stamp at once. The steps are done by hand here because the transpose must be
    // on the note-on before handleEventIds() remembers it.
    juce::MidiBuffer midi;
    midi.addEvent (on (60), 0);
    f.master.addEvents (midi);
    f.master.getEvent (0).setTransposeAmount (5); // a MIDI processor transposed it
    f.handler.handleEventIds();
    // This note-off comes in a new block with transpose 0 and takes over the 5 from the remembered
    // note-on.
    f.process ({ off (60) });
    EXPECT_EQ (f.event (0).getTransposeAmount(), 5);
}

TEST (EventIdHandler, OverlappingNoteOnsAreMatchedInOrder)
{
    Fixture f;
    f.process ({ on (60), on (60), off (60), off (60) });
    // The first note-on takes the table slot and the second goes to the overlap list. The
    // note-offs use them up oldest first, so the ids run 1, 2, 1, 2.
    const auto n = f.event (0).getEventId();
    EXPECT_EQ (f.event (1).getEventId(), n + 1);
    EXPECT_EQ (f.event (2).getEventId(), n);
    EXPECT_EQ (f.event (3).getEventId(), n + 1);
    EXPECT_EQ (f.handler.getNumOverlappingNoteOns(), 0);
}

TEST (EventIdHandler, OrphanNoteOffIsIgnoredWithIdZero)
{
    Fixture f;
    f.process ({ off (64) });
    EXPECT_TRUE (f.event (0).isIgnored());
    // Id 0 alone does not mark an orphan, as a real note can get 0 once the counter has wrapped;
    // the ignored flag makes the difference.
    EXPECT_EQ (f.event (0).getEventId(), 0);
    EXPECT_EQ (f.master.getNumUsed(), 1); // stays in the buffer
}

TEST (EventIdHandler, AllNotesOffForgetsSoundingNotes)
{
    Fixture f;
    // Two note-ons fill both the table slot and the overlap list, so the message has to empty both
    // for the late note-off to find nothing.
    f.process ({ on (60), on (60), juce::MidiMessage::allNotesOff (1), off (60) });
    EXPECT_EQ (f.event (2).getEventId(), 0); // AllNotesOff gets no id
    EXPECT_TRUE (f.event (3).isIgnored());
    EXPECT_EQ (f.handler.getNumOverlappingNoteOns(), 0);
}

TEST (EventIdHandler, ChannelZeroAndOneShareRowZero)
{
    Fixture f;
    // Built from raw fields, because a JUCE note message numbers its channels from 1 and cannot
    // carry a 0.
    OvraEvent a (Type::NoteOn, 60, 100, 0), b (Type::NoteOn, 60, 100, 1);
    f.master.addEvent (a);
    f.master.addEvent (b);
    f.handler.handleEventIds();
    EXPECT_EQ (f.handler.getNumOverlappingNoteOns(), 1);

    // A channel-1 note-off finds the row-0 table slot first (the channel-0 note-on); the second
    // one finds the overlap entry, which is matched by the raw channel byte.
    f.master.clear();
    f.master.addEvent (OvraEvent (Type::NoteOff, 60, 0, 1));
    f.master.addEvent (OvraEvent (Type::NoteOff, 60, 0, 1));
    f.handler.handleEventIds();
    EXPECT_EQ (f.event (0).getEventId(), 1);
    EXPECT_EQ (f.event (1).getEventId(), 2);
}

TEST (EventIdHandler, ChannelsAbove16UseRow15)
{
    Fixture f;
    // Channel 16 belongs to row 15 and 20 is limited to it, so the same note collides and counts
    // as one overlap. Masking 20 with 15 would give row 4 and no overlap.
    f.master.addEvent (OvraEvent (Type::NoteOn, 60, 100, 16));
    f.master.addEvent (OvraEvent (Type::NoteOn, 60, 100, 20));
    f.handler.handleEventIds();
    EXPECT_EQ (f.handler.getNumOverlappingNoteOns(), 1);
}

TEST (EventIdHandler, At255OverlapsAFurtherOneIsNotRemembered)
{
    Fixture f;
    // 256 note-ons of one note: the first in the table, 255 counted overlaps.
    for (int block = 0; block < 2; ++block)
    {
        // Adding a single event does not empty the buffer, so without this clear the first block's
        // note-ons would go through handleEventIds() again.
        f.master.clear();
        for (int i = 0; i < 128; ++i)
            f.master.addEvent (OvraEvent (Type::NoteOn, 60, 100, 1));
        f.handler.handleEventIds();
    }
    EXPECT_EQ (f.handler.getNumOverlappingNoteOns(), 255);

    f.master.clear();
    f.master.addEvent (OvraEvent (Type::NoteOn, 60, 100, 1)); // the 257th: not remembered
    f.handler.handleEventIds();
    EXPECT_EQ (f.handler.getNumOverlappingNoteOns(), 255);

    // 256 note-offs match the table and the 255 counted ones; the 257th is unmatched.
    int matched = 0, ignored = 0;
    // Blocks of 128, 128 and 1 make 257 note-offs, one more than the 256 slots of a buffer could
    // take at once.
    for (int block = 0; block < 3; ++block)
    {
        f.master.clear();
        const int n = block < 2 ? 128 : 1;
        for (int i = 0; i < n; ++i)
            f.master.addEvent (OvraEvent (Type::NoteOff, 60, 0, 1));
        f.handler.handleEventIds();
        // Counted block by block, since the next clear() wipes the flags.
        for (auto& e : f.master)
            (e.isIgnored() ? ignored : matched)++;
    }
    EXPECT_EQ (matched, 256);
    EXPECT_EQ (ignored, 1);
}

TEST (EventIdHandler, CounterWrapsFrom65535ToZero)
{
    Fixture f;
    OvraEvent dummy (Type::NoteOn, 1, 1, 1);
    // registerArtificialNoteOn() writes the new id into the event it is given, so one dummy can be
    // reused. It takes 65534 calls to move the counter from 1 to 65535.
    while (f.handler.peekNextEventId() != 65535)
        f.handler.registerArtificialNoteOn (dummy);
    f.handler.registerArtificialNoteOn (dummy);
    EXPECT_EQ (dummy.getEventId(), 65535);
    // The wrap goes to 0 and does not skip it, so the next host note-on really carries id 0.
    EXPECT_EQ (f.handler.peekNextEventId(), 0);
    f.process ({ on (10) });
    EXPECT_EQ (f.event (0).getEventId(), 0);
    EXPECT_EQ (f.handler.peekNextEventId(), 1);
}

TEST (EventIdHandler, HostAndArtificialNoteOnsShareOneCounter)
{
    Fixture f;
    f.process ({ on (60) });
    OvraEvent a (Type::NoteOn, 64, 100, 1);
    a.setArtificial();
    f.handler.registerArtificialNoteOn (a);
    // The host note took 1, the artificial one takes 2 and the next host note 3, so the two kinds
    // do not collide.
    EXPECT_EQ (a.getEventId(), 2);
    f.process ({ on (61) });
    EXPECT_EQ (f.event (0).getEventId(), 3);
}

TEST (EventIdHandler, GetEventIdForNoteOffChangesNothing)
{
    Fixture f;
    f.process ({ on (60), on (60) });
    OvraEvent noteOff (Type::NoteOff, 60, 0, 1);
    EXPECT_EQ (f.handler.getEventIdForNoteOff (noteOff), 1);
    // Asking twice gives the same id because the lookup leaves the table slot filled. Only the
    // note-offs sent through process() use entries up, which moves the answer from 1 to 2 and then
    // to 0.
    EXPECT_EQ (f.handler.getEventIdForNoteOff (noteOff), 1);
    EXPECT_EQ (f.handler.getNumOverlappingNoteOns(), 1);

    f.process ({ off (60) });
    EXPECT_EQ (f.handler.getEventIdForNoteOff (noteOff), 2); // from the overlap list
    f.process ({ off (60) });
    EXPECT_EQ (f.handler.getEventIdForNoteOff (noteOff), 0);
}

TEST (EventIdHandler, ArtificialNoteOffIdLookup)
{
    Fixture f;
    OvraEvent a (Type::NoteOn, 64, 100, 16);
    a.setArtificial();
    f.handler.registerArtificialNoteOn (a);

    OvraEvent offWithId (Type::NoteOff, 64, 0, 16);
    offWithId.setArtificial();
    // An id already on an artificial note-off wins over the lookup: the answer is 77, although
    // note 64 was registered with id 1.
    offWithId.setEventId (77);
    EXPECT_EQ (f.handler.getEventIdForNoteOff (offWithId), 77);

    OvraEvent offChannel0 (Type::NoteOff, 64, 0, 0); // channel 16 & 15 == 0
    offChannel0.setArtificial();
    EXPECT_EQ (f.handler.getEventIdForNoteOff (offChannel0), a.getEventId());
}

TEST (EventIdHandler, PopNoteOnFromEventId)
{
    Fixture f;
    OvraEvent a (Type::NoteOn, 64, 100, 1);
    a.setArtificial();
    f.handler.registerArtificialNoteOn (a);
    // Event equality covers all bytes, so the remembered copy must already contain the new id.
    // Popping empties the slot, and a second pop gives an empty event.
    EXPECT_EQ (f.handler.popNoteOnFromEventId (a.getEventId()), a);
    EXPECT_TRUE (f.handler.popNoteOnFromEventId (a.getEventId()).isEmpty());
    EXPECT_TRUE (f.handler.popNoteOnFromEventId (500).isEmpty());
}

TEST (EventIdHandler, ArtificialSlotIsSharedWithTheId16384Later)
{
    Fixture f;
    OvraEvent first (Type::NoteOn, 10, 100, 1);
    f.handler.registerArtificialNoteOn (first);
    OvraEvent other (Type::NoteOn, 11, 100, 1);
    // Registering 16384 more note-ons leads back to the slot of id 1, because 1 + 16384 = 16385
    // and 16385 % 16384 = 1.
    for (int i = 0; i < EventIdHandler::numArtificialSlots; ++i)
        f.handler.registerArtificialNoteOn (other);
    EXPECT_EQ (other.getEventId(), first.getEventId() + 16384);
    // Asking for id 1 now gives note 11, the event stored under id 16385. A remembered note-on
    // lasts only until its slot is reused.
    EXPECT_EQ (f.handler.popNoteOnFromEventId (first.getEventId()).getNoteNumber(), 11);
}
} // namespace eventIdHandlerTest
