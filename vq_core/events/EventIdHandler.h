#pragma once

#include "vq_core/events/OvraEventBuffer.h"

#include <atomic>
#include <memory>

namespace ovra
{
/** Gives every note-on a 16-bit event id and every note-off the id (and transpose) of the note-on
    it ends, through a 16 x 128 note table and a list of up to 255 overlapping
    note-ons; a note-off without a note-on is flagged ignored. It also keeps the note-ons that
    scripts create, in 16,384 slots indexed by id.

    One per main controller, built on the message thread; used only from the audio thread
    afterwards (the audio callback and script and MIDI-player code running inside it). Nothing
    allocates after construction. */
class EventIdHandler
{
public:
    static constexpr int numArtificialSlots = 16384;
    static constexpr int maxOverlaps = 255;

    /** masterBuffer: the buffer whose events handleEventIds stamps. Allocates the artificial table. */
    explicit EventIdHandler (OvraEventBuffer& masterBuffer);
    ~EventIdHandler();

    /** Stamps the ids of the master buffer's events, in index order (ignored events included).
        Audio thread, once per block after the host MIDI is in the master buffer. */
    void handleEventIds() noexcept;

    /** The id that a note-off belongs to, changing nothing; 0 when none is found. */
    juce::uint16 getEventIdForNoteOff (const OvraEvent& noteOff) const noexcept;

    /** Gives the note-on the next id and stores a copy of it for popNoteOnFromEventId. */
    void registerArtificialNoteOn (OvraEvent& noteOn) noexcept;

    /** Takes the next id (16 bits, wrapping). Any thread: ids taken off the audio thread are
        reserved at once, the note-on itself is stored later on the audio thread. */
    juce::uint16 takeNextEventId() noexcept { return (juce::uint16) counter.fetch_add (1); }

    /** Stores a note-on that already has its id, as registerArtificialNoteOn does. Audio thread. */
    void storeArtificialNoteOn (const OvraEvent& noteOn) noexcept;

    /** The artificial note-on in slot id & 16,383, which is emptied; Empty when the slot is free. */
    OvraEvent popNoteOnFromEventId (juce::uint16 eventId) noexcept;

    /** The id of the last note-on registered for this channel (modulo 16) and note number. */
    juce::uint16 getLastArtificialId (int channel, int noteNumber) const noexcept
    {
        return lastArtificialIds[channel & 15][noteNumber & 127];
    }

    /** The id the next note-on gets. */
    juce::uint16 peekNextEventId() const noexcept { return counter.load(); }
    /** Number of counted overlapping note-ons (0 ... 255). */
    int getNumOverlappingNoteOns() const noexcept { return overlapCount; }

private:
    static int rowOf (const OvraEvent& e) noexcept { return juce::jlimit (0, 15, (int) e.getChannel() - 1); }
    static int noteOf (const OvraEvent& e) noexcept { return e.getNoteNumber() & 127; }

    int findOverlap (const OvraEvent& noteOff) const noexcept;
    void clearNoteTable() noexcept;

    OvraEventBuffer& master;
    std::unique_ptr<OvraEvent[]> artificialEvents;
    juce::uint16 lastArtificialIds[16][128] = {};
    OvraEvent noteTable[16][128];
    std::atomic<juce::uint16> counter { 1 };
    OvraEvent overlaps[OvraEventBuffer::capacity];
    int overlapCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventIdHandler)
};
} // namespace ovra
