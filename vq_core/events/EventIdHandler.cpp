/*
 * Pairs note-offs in the master buffer with the note-ons they end and copies id and transpose
 * across. The first sounding note-on of a key sits in the note table and further ones wait in the
 * overlap list; note-offs search in the same order. Artificial note-ons draw ids from the same
 * counter but live in their own slots, which an all-notes-off leaves alone.
 */
#include "vq_core/events/EventIdHandler.h"

namespace ovra
{
EventIdHandler::EventIdHandler (OvraEventBuffer& masterBuffer)
    : master (masterBuffer), artificialEvents (new OvraEvent[numArtificialSlots]())
{
}

EventIdHandler::~EventIdHandler()
{
    for (int i = 0; i < overlapCount; ++i)
        overlaps[i] = OvraEvent();

    overlapCount = 0;
}

void EventIdHandler::clearNoteTable() noexcept
{
    for (auto& row : noteTable)
        for (auto& slot : row)
            slot = OvraEvent();

    for (int i = 0; i < overlapCount; ++i)
        overlaps[i] = OvraEvent();

    overlapCount = 0;
}

int EventIdHandler::findOverlap (const OvraEvent& noteOff) const noexcept
{
    for (int i = 0; i < overlapCount; ++i)
        if (overlaps[i].getNoteNumber() == noteOff.getNoteNumber() && overlaps[i].getChannel() == noteOff.getChannel())
            return i;

    return -1;
}

void EventIdHandler::handleEventIds() noexcept
{
    for (auto& e : master)
    {
        if (e.isAllNotesOff())
        {
            clearNoteTable();
        }
        else if (e.isNoteOn())
        {
            // The id must be set before the event is copied, because the note-off later reads it
            // from that copy. With ids 5 and 6 on one key, 5 goes to the table and 6 to the
            // overlaps, so the first note-off gets 5 and the second 6.
            e.setEventId (takeNextEventId());

            auto& slot = noteTable[rowOf (e)][noteOf (e)];

            if (slot.isEmpty())
            {
                slot = e;
            }
            else
            {
                overlaps[overlapCount] = e;
                overlapCount = juce::jmin (overlapCount + 1, maxOverlaps);
            }
        }
        else if (e.isNoteOff())
        {
            auto& slot = noteTable[rowOf (e)][noteOf (e)];

            if (! slot.isEmpty())
            {
                e.setEventId (slot.getEventId());
                e.setTransposeAmount (slot.getTransposeAmount());
                slot = OvraEvent();
            }
            else if (const int i = findOverlap (e); i >= 0)
            {
                e.setEventId (overlaps[i].getEventId());
                e.setTransposeAmount (overlaps[i].getTransposeAmount());

                // The last overlap fills the gap, so the list stays dense but loses its order:
                // removing index 0 of 3 moves index 2 there and leaves a count of 2.
                overlapCount = juce::jmax (0, overlapCount - 1);
                overlaps[i] = overlaps[overlapCount];
                overlaps[overlapCount] = OvraEvent();
            }
            else
            {
                e.ignoreEvent (true);
            }
        }
    }
}

juce::uint16 EventIdHandler::getEventIdForNoteOff (const OvraEvent& noteOff) const noexcept
{
    if (noteOff.isArtificial())
    {
        if (noteOff.getEventId() != 0)
            return noteOff.getEventId();

        // Rows here are channel & 15, so channel 16 is row 0, whereas rowOf puts channel 1 there;
        // the two row numbers must not be mixed.
        return lastArtificialIds[noteOff.getChannel() & 15][noteOf (noteOff)];
    }

    const auto& slot = noteTable[rowOf (noteOff)][noteOf (noteOff)];

    if (! slot.isEmpty())
        return slot.getEventId();

    if (const int i = findOverlap (noteOff); i >= 0)
        return overlaps[i].getEventId();

    return 0;
}

void EventIdHandler::registerArtificialNoteOn (OvraEvent& noteOn) noexcept
{
    noteOn.setEventId (takeNextEventId());
    storeArtificialNoteOn (noteOn);
}

void EventIdHandler::storeArtificialNoteOn (const OvraEvent& noteOn) noexcept
{
    const auto id = noteOn.getEventId();
    // The slot is the low 14 bits of the id, so id 16385 replaces id 1.
    artificialEvents[id & (numArtificialSlots - 1)] = noteOn;
    lastArtificialIds[noteOn.getChannel() & 15][noteOf (noteOn)] = id;
}

OvraEvent EventIdHandler::popNoteOnFromEventId (juce::uint16 eventId) noexcept
{
    auto& slot = artificialEvents[eventId & (numArtificialSlots - 1)];
    const auto e = slot;
    slot = OvraEvent();
    return e;
}
} // namespace ovra
