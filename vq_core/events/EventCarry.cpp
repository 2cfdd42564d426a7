#include "vq_core/events/EventCarry.h"

#include <algorithm>

namespace ovra
{
EventCarry::EventCarry (int c)
    : capacity (juce::jmax (OvraEventBuffer::capacity, c)),
      events (new OvraEvent[(size_t) capacity]),
      chosen (new bool[(size_t) capacity]())
{
}

int EventCarry::keyOf (const OvraEvent& e) noexcept
{
    // The rows of the event id handler's note table: channel 0 shares row 0 with channel 1.
    const int row = juce::jlimit (0, 15, (int) e.getChannel() - 1);
    return row * 128 + (e.getNoteNumber() & 127);
}

void EventCarry::push (const OvraEvent& e) noexcept
{
    if (numUsed < capacity)
    {
        events[(size_t) numUsed++] = e;
        return;
    }

    numDropped.fetch_add (1, std::memory_order_relaxed);

    if (! e.isNoteOff())
        return;

    // A note-off ends a note that would otherwise hang: it replaces the newest waiting event that
    // is not one (which is lost instead), and moves to the end so that the order holds.
    for (int i = numUsed; --i >= 0;)
    {
        if (! events[(size_t) i].isNoteOff())
        {
            std::move (events.get() + i + 1, events.get() + numUsed, events.get() + i);
            events[(size_t) numUsed - 1] = e;
            return;
        }
    }
}

void EventCarry::takeBlock (OvraEventBuffer& target) noexcept
{
    target.clear();
    constexpr int room = OvraEventBuffer::capacity;

    if (numUsed <= room)
    {
        for (int i = 0; i < numUsed; ++i)
            target.addEvent (events[(size_t) i]);

        numUsed = 0;
        return;
    }

    // Note-offs of sounding notes first: those with no note-on of their key waiting before them.
    int numChosen = 0;
    std::fill (std::begin (noteOnWaiting), std::end (noteOnWaiting), false);

    for (int i = 0; i < numUsed; ++i)
    {
        const auto& e = events[(size_t) i];
        chosen[(size_t) i] = false;

        if (e.isNoteOn())
            noteOnWaiting[keyOf (e)] = true;
        else if (e.isNoteOff() && ! noteOnWaiting[keyOf (e)] && numChosen < room)
        {
            chosen[(size_t) i] = true;
            ++numChosen;
        }
    }

    // Then everything else in its order, as far as it fits.
    for (int i = 0; i < numUsed && numChosen < room; ++i)
    {
        if (! chosen[(size_t) i])
        {
            chosen[(size_t) i] = true;
            ++numChosen;
        }
    }

    int kept = 0;

    for (int i = 0; i < numUsed; ++i)
    {
        auto e = events[(size_t) i];

        if (chosen[(size_t) i])
            target.addEvent (e);
        else
        {
            e.setTimestamp (0);
            events[(size_t) kept++] = e;
        }
    }

    numUsed = kept;
}
} // namespace ovra
