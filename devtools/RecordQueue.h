#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

namespace ovra
{
/** The debug logger's queue of one record kind: any number of producers (the audio threads among
    them) push without waiting and without allocating, the flush on the message thread takes.

    Records go into a ring whose slots are made up front, so a push never allocates, whichever
    thread makes it and however new that thread is (no per-thread state). A push that finds the
    ring full drops its record and counts it; the flush takes that count (for its "N records
    dropped" line) and, when records were dropped, puts a larger ring in place for the next
    period. A producer may still be inside the ring it loaded before the swap, so rings are kept
    until the queue goes and every flush drains them all. */
template <class Record>
class RecordQueue
{
public:
    static constexpr size_t maxCapacity = 65536;

    explicit RecordQueue (size_t initialCapacity) { rings.push_back (std::make_unique<Ring> (initialCapacity)); current.store (rings.back().get()); }

    /** Any thread: false (and counted) when the ring was full. */
    bool push (Record&& r) noexcept
    {
        if (current.load (std::memory_order_acquire)->tryPush (std::move (r)))
            return true;

        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    /** The flush's thread (one at a time): moves every waiting record into the list, oldest ring
        first. */
    void drainInto (std::vector<Record>& into)
    {
        Record r;

        // At most one ring's worth each: producers that keep pushing cannot hold the flush.
        for (auto& ring : rings)
            for (size_t i = 0; i < ring->capacity() && ring->tryPop (r); ++i)
                into.push_back (std::move (r));
    }

    /** The flush's thread: the records dropped since the last call; when there were any, the
        next period gets a ring that would have held them (up to maxCapacity). */
    int takeDroppedCount()
    {
        const auto n = dropped.exchange (0, std::memory_order_relaxed);
        const auto capacity = current.load()->capacity();

        if (n > 0 && capacity < maxCapacity)
        {
            auto wanted = capacity * 2;

            while (wanted < capacity + (size_t) n && wanted < maxCapacity)
                wanted *= 2;

            rings.push_back (std::make_unique<Ring> (juce::jmin (wanted, maxCapacity)));
            current.store (rings.back().get(), std::memory_order_release);
        }

        return n;
    }

    size_t getCapacity() const noexcept { return current.load()->capacity(); }

private:
    /** A bounded ring for many producers and one consumer: each slot's sequence number tells
        whether it is free for the push of that turn or holds the record of that turn. */
    class Ring
    {
    public:
        explicit Ring (size_t minimumCapacity)
        {
            size_t n = 2;

            while (n < minimumCapacity)
                n *= 2;

            mask = n - 1;
            slots = std::make_unique<Slot[]> (n);

            for (size_t i = 0; i < n; ++i)
                slots[i].sequence.store (i, std::memory_order_relaxed);
        }

        size_t capacity() const noexcept { return mask + 1; }

        bool tryPush (Record&& r) noexcept
        {
            auto position = pushPosition.load (std::memory_order_relaxed);

            for (;;)
            {
                auto& slot = slots[position & mask];
                const auto sequence = slot.sequence.load (std::memory_order_acquire);
                const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

                if (difference == 0)
                {
                    if (pushPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                    {
                        slot.record = std::move (r);
                        slot.sequence.store (position + 1, std::memory_order_release);
                        return true;
                    }
                }
                else if (difference < 0)
                {
                    return false; // full
                }
                else
                {
                    position = pushPosition.load (std::memory_order_relaxed);
                }
            }
        }

        bool tryPop (Record& r)
        {
            const auto position = popPosition;
            auto& slot = slots[position & mask];

            if (slot.sequence.load (std::memory_order_acquire) != position + 1)
                return false;

            r = std::move (slot.record);

            // Whatever the record still shares (texts, references) is let go here, not by the
            // producer that fills the slot next.
            slot.record = Record();
            slot.sequence.store (position + mask + 1, std::memory_order_release);
            popPosition = position + 1;
            return true;
        }

    private:
        struct Slot
        {
            std::atomic<size_t> sequence { 0 };
            Record record;
        };

        std::unique_ptr<Slot[]> slots;
        size_t mask = 0;
        alignas (64) std::atomic<size_t> pushPosition { 0 };
        alignas (64) size_t popPosition = 0;
    };

    std::vector<std::unique_ptr<Ring>> rings;
    std::atomic<Ring*> current { nullptr };
    std::atomic<int> dropped { 0 };
};
} // namespace ovra
