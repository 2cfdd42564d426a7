#pragma once

#include "vq_core/events/OvraEventBuffer.h"

#include <atomic>
#include <memory>

namespace ovra
{
/** The events of one block that do not fit its event buffer, carried into the following blocks.

    Every block, the main controller pushes its incoming events here in their order (what is still
    waiting from earlier blocks stays in front of them) and takes out as many as one event buffer
    holds. When everything fits, everything goes. When something must wait, note-offs go first:
    every note-off whose note is already sounding (no note-on of the same channel and note waits
    before it) is taken, then the other events in their order fill the rest of the buffer. What
    waits keeps its order and plays at the start of the next block.

    The store is allocated once, by the constructor; push and takeBlock never allocate or lock.
    Only when the store itself is full is an event lost: a note-off then takes the place of the
    newest waiting event that is not a note-off, anything else is dropped, and every loss is
    counted. One thread at a time (the audio thread). */
class EventCarry
{
public:
    static constexpr int defaultCapacity = 32768;

    explicit EventCarry (int capacity = defaultCapacity);

    /** Appends an event (its timestamp in the current block). */
    void push (const OvraEvent& e) noexcept;

    /** Clears target and fills it with at most one buffer of events; what stays waits, with its
        timestamp set to 0 (the start of the next block). */
    void takeBlock (OvraEventBuffer& target) noexcept;

    /** Forgets every waiting event (all notes off). */
    void clear() noexcept { numUsed = 0; }

    int getNumWaiting() const noexcept { return numUsed; }
    int getCapacity() const noexcept { return capacity; }

    /** Events lost because the store was full. Any thread. */
    int getNumDropped() const noexcept { return numDropped.load (std::memory_order_relaxed); }

private:
    static int keyOf (const OvraEvent& e) noexcept;

    const int capacity;
    std::unique_ptr<OvraEvent[]> events;
    std::unique_ptr<bool[]> chosen;
    int numUsed = 0;
    bool noteOnWaiting[16 * 128] = {};
    std::atomic<int> numDropped { 0 };

    JUCE_DECLARE_NON_COPYABLE (EventCarry)
};
} // namespace ovra
