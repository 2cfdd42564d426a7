#pragma once

#include "vq_core/events/OvraEvent.h"

namespace ovra
{
/** Up to 256 events of one block in timestamp order. A value type with fixed storage:
    it never allocates and never grows. Events in use occupy indices 0 ... count - 1; every slot
    from count on is all-zero. Used by one thread at a time, normally the audio thread; every
    operation is real-time safe. Timestamp writes clamp to 0 ... 2^30 - 1 and keep both flags. */
class OvraEventBuffer
{
public:
    static constexpr int capacity = 256;

    /** Walks one buffer from index 0. */
    class Iterator
    {
    public:
        explicit Iterator (OvraEventBuffer& b) noexcept : buffer (b) {}

        /** The event at the index (which then advances), optionally stepping over ignored events
            first; null at the end. The event may be changed in place. */
        OvraEvent* getNextEventPointer (bool skipIgnored = false) noexcept;

        /** Steps over ignored events, copies the next event and its timestamp and advances; false
            at the end. */
        bool getNextEvent (OvraEvent& e, int& samplePosition) noexcept;

        int getIndex() const noexcept { return index; }

    private:
        OvraEventBuffer& buffer;
        int index = 0;
    };

    OvraEventBuffer() noexcept = default;
    OvraEventBuffer (const OvraEventBuffer& other) noexcept { copyFrom (other); }
    OvraEventBuffer& operator= (const OvraEventBuffer& other) noexcept
    {
        if (this != &other)
            copyFrom (other);
        return *this;
    }

    /** Zeroes the slots in use; count 0. */
    void clear() noexcept;

    /** Copies min(other's count, 256) events and takes other's count. */
    void copyFrom (const OvraEventBuffer& other) noexcept;

    /** Inserts before the first event with a strictly later timestamp (after equal ones); a
        257th event is dropped without notice. */
    void addEvent (const OvraEvent& e) noexcept;

    /** Raw insertion at an index: callers keep count below 256 and index at most count. */
    void insertEventAt (const OvraEvent& e, int index) noexcept;
    /** Removes the event at an index (the later ones move up); an index outside 0 ... count - 1
        changes nothing. */
    void removeEventAt (int index) noexcept;

    /** Replaces the content by the converted MIDI messages, in their order, at their sample
        positions; unsupported messages take no slot; at most 256 events. */
    void addEvents (const juce::MidiBuffer& midi) noexcept;

    /** Orders by ascending timestamp (stable, no allocation). */
    void sortTimestamps() noexcept;

    /** Every timestamp = max(timestamp - delta, 0). */
    void subtractFromTimestamps (int delta) noexcept;
    /** Every timestamp = timestamp x factor (a negative product gives 0). */
    void multiplyTimestamps (int factor) noexcept;
    /** Every timestamp goes to the nearest multiple of 8 (a remainder of 4 rounds down) that is
        below the limit (one step of 8 earlier if it is not), never below 0. */
    void snapTimestampsToRaster (int limit) noexcept;

    /** Moves the leading events with a timestamp below maxTimestamp into target (addEvent). */
    void moveEventsBelow (OvraEventBuffer& target, int maxTimestamp) noexcept;
    /** Moves the trailing events with a timestamp at least minTimestamp into target (addEvent). */
    void moveEventsAbove (OvraEventBuffer& target, int minTimestamp) noexcept;

    int getNumUsed() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }

    /** The event at an index (0 ... 255; slots from getNumUsed() on are empty events). */
    const OvraEvent& getEvent (int index) const noexcept { return events[juce::jlimit (0, capacity - 1, index)]; }
    OvraEvent& getEvent (int index) noexcept { return events[juce::jlimit (0, capacity - 1, index)]; }

    const OvraEvent* begin() const noexcept { return events; }
    const OvraEvent* end() const noexcept { return events + count; }
    OvraEvent* begin() noexcept { return events; }
    OvraEvent* end() noexcept { return events + count; }

private:
    OvraEvent events[capacity];
    int count = 0;
};
} // namespace ovra
