/*
 * Keeps events in a fixed array whose first count slots are in use, and never allocates. addEvent
 * inserts by timestamp, while insertEventAt and addEvents trust the order they are given. The
 * insert and move methods rely on ascending timestamps, so sortTimestamps must run first if that
 * order was broken. Methods that shrink the buffer empty the slots they give up.
 */
#include "vq_core/events/OvraEventBuffer.h"

namespace ovra
{
OvraEvent* OvraEventBuffer::Iterator::getNextEventPointer (bool skipIgnored) noexcept
{
    if (skipIgnored)
        while (index < buffer.count && buffer.events[index].isIgnored())
            ++index;

    if (index < buffer.count)
        return &buffer.events[index++];

    return nullptr;
}

bool OvraEventBuffer::Iterator::getNextEvent (OvraEvent& e, int& samplePosition) noexcept
{
    // At the end of the buffer, e and samplePosition keep their old values.
    if (auto* next = getNextEventPointer (true))
    {
        e = *next;
        samplePosition = next->getTimestamp();
        return true;
    }

    return false;
}

//==============================================================================
void OvraEventBuffer::clear() noexcept
{
    for (int i = 0; i < count; ++i)
        events[i] = OvraEvent();

    count = 0;
}

void OvraEventBuffer::copyFrom (const OvraEventBuffer& other) noexcept
{
    const int newCount = juce::jlimit (0, capacity, other.count);

    for (int i = 0; i < newCount; ++i)
        events[i] = other.events[i];

    // When the copy is shorter, the old tail is emptied: 4 events copied over 10 clear slots 4 to
    // 9.
    for (int i = newCount; i < count; ++i)
        events[i] = OvraEvent();

    count = newCount;
}

void OvraEventBuffer::addEvent (const OvraEvent& e) noexcept
{
    // A full buffer drops the new event without reporting it.
    if (count >= capacity)
        return;

    if (count == 0)
    {
        insertEventAt (e, 0);
        return;
    }

    const int t = e.getTimestamp();
    int index = count;

    for (int i = 0; i < count; ++i)
    {
        // The strict comparison puts an event behind those with the same time: a new 10 among 0,
        // 10, 10, 20 goes to index 3.
        if (events[i].getTimestamp() > t)
        {
            index = i;
            break;
        }
    }

    insertEventAt (e, index);
}

void OvraEventBuffer::insertEventAt (const OvraEvent& e, int index) noexcept
{
    if (count == 0)
    {
        events[0] = e;
        count = 1;
        return;
    }

    if (index < 0)
        return;

    // Runs from the back so that no event is overwritten before it has moved. In a full buffer it
    // starts at capacity - 2, and the last event falls out.
    if (index < count)
        for (int i = juce::jmin (count - 1, capacity - 2); i >= index; --i)
            events[i + 1] = events[i];

    if (index < capacity)
    {
        events[index] = e;
        count = juce::jmin (count + 1, capacity);
    }
}

void OvraEventBuffer::removeEventAt (int index) noexcept
{
    if (! juce::isPositiveAndBelow (index, count))
        return;

    for (int i = index; i < count - 1; ++i)
        events[i] = events[i + 1];

    // After the shift the last event exists twice, so its old slot is emptied.
    events[--count] = OvraEvent();
}

void OvraEventBuffer::addEvents (const juce::MidiBuffer& midi) noexcept
{
    clear();

    for (const auto metadata : midi)
    {
        if (count >= capacity)
            break;

        auto e = OvraEvent::fromMidiBytes (metadata.data, metadata.numBytes, 0.0);

        // Unsupported messages, such as sysex, take up no slot.
        if (e.isEmpty())
            continue;

        e.setTimestamp (metadata.samplePosition);
        // Appending needs no search, because a MidiBuffer iterates in time order.
        events[count++] = e;
    }
}

void OvraEventBuffer::sortTimestamps() noexcept
{
    if (count < 2)
        return;

    if (count == 2)
    {
        if (events[1].getTimestamp() < events[0].getTimestamp())
            events[0].swapWith (events[1]);

        return;
    }

    // Insertion sort: stable, allocation-free, at most 256 elements.
    for (int i = 1; i < count; ++i)
    {
        // Held as a copy, since the shift below overwrites its slot.
        const auto e = events[i];
        const int t = e.getTimestamp();
        int j = i - 1;

        while (j >= 0 && events[j].getTimestamp() > t)
        {
            events[j + 1] = events[j];
            --j;
        }

        events[j + 1] = e;
    }
}

void OvraEventBuffer::subtractFromTimestamps (int delta) noexcept
{
    // Computed in 64 bits so that the difference cannot overflow; an event earlier than delta
    // lands on 0, and a negative delta moves events later.
    for (int i = 0; i < count; ++i)
        events[i].setTimestamp ((int) juce::jlimit ((juce::int64) 0, (juce::int64) OvraEvent::maxTimestamp,
                                                    (juce::int64) events[i].getTimestamp() - (juce::int64) delta));
}

void OvraEventBuffer::multiplyTimestamps (int factor) noexcept
{
    // The product can exceed 32 bits: 200,000,000 x 20 is 4,000,000,000, which is clamped to
    // maxTimestamp.
    for (int i = 0; i < count; ++i)
        events[i].setTimestamp ((int) juce::jlimit ((juce::int64) 0, (juce::int64) OvraEvent::maxTimestamp,
                                                    (juce::int64) events[i].getTimestamp() * (juce::int64) factor));
}

void OvraEventBuffer::snapTimestampsToRaster (int limit) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const int t = events[i].getTimestamp();
        const int r = t % 8;
        // A remainder of 4 still rounds down: 12 becomes 8 and 13 becomes 16. If that reaches the
        // limit, the event goes back one step, so 510 with a limit of 512 gives 504.
        int snapped = t - r + (r >= 5 ? 8 : 0);

        if (snapped >= limit)
            snapped -= 8;

        events[i].setTimestamp (juce::jmax (0, snapped));
    }
}

void OvraEventBuffer::moveEventsBelow (OvraEventBuffer& target, int maxTimestamp) noexcept
{
    if (&target == this)
        return;

    int numMoved = 0;

    // Stops at the first event that is not below the bound, hence the need for sorted input. The
    // target needs enough room, as events it cannot take are removed here as well.
    while (numMoved < count && events[numMoved].getTimestamp() < maxTimestamp)
    {
        target.addEvent (events[numMoved]);
        ++numMoved;
    }

    if (numMoved == 0)
        return;

    const int remaining = count - numMoved;

    // With 2 of 5 events moved, slots 2 to 4 shift to 0 to 2, and slots 3 and 4 are then emptied.
    for (int i = 0; i < remaining; ++i)
        events[i] = events[i + numMoved];

    for (int i = remaining; i < count; ++i)
        events[i] = OvraEvent();

    count = remaining;
}

void OvraEventBuffer::moveEventsAbove (OvraEventBuffer& target, int minTimestamp) noexcept
{
    if (&target == this)
        return;

    // This test also bounds the search below, which has no index check of its own.
    if (count == 0 || events[count - 1].getTimestamp() < minTimestamp)
        return;

    int first = 0;

    while (events[first].getTimestamp() < minTimestamp)
        ++first; // stops at the latest at count - 1

    // An event exactly at minTimestamp moves too, whereas moveEventsBelow leaves one at its bound.
    // Only the tail is taken, so nothing has to shift.
    for (int i = first; i < count; ++i)
    {
        target.addEvent (events[i]);
        events[i] = OvraEvent();
    }

    count = first;
}
} // namespace ovra
