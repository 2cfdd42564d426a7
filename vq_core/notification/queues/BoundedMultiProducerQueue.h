#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace ovra
{
/** A bounded lock-free queue that any number of threads may push into at once (D. Vyukov's
    bounded MPMC ring). All storage is allocated by the constructor (the capacity is rounded up to
    a power of two, so 8192 holds exactly 8192 items); a push into a full queue fails and stores
    nothing. Producers never wait for each other: a producer claims a slot with one
    compare-and-exchange, copies the item in and publishes it; a producer that is pre-empted between
    the two only hides the items behind its slot from the consumer until it resumes.

    This is the queue of the pooled UI updater: the audio, loading, scripting and message threads
    all send pooled change messages, and this queue makes those concurrent sends race-free without
    a lock. */
template <typename T>
class BoundedMultiProducerQueue
{
public:
    explicit BoundedMultiProducerQueue (int minimumCapacity)
    {
        size_t size = 2;
        while (size < (size_t) juce::jmax (2, minimumCapacity))
            size <<= 1;

        mask = size - 1;
        cells.reset (new Cell[size]);

        for (size_t i = 0; i < size; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    /** Copies item into the queue; false when full. Any thread, lock-free, no allocation. */
    bool push (const T& item)
    {
        Cell* cell = nullptr;
        auto pos = enqueuePos.load (std::memory_order_relaxed);

        for (;;)
        {
            cell = &cells[pos & mask];
            const auto seq = cell->sequence.load (std::memory_order_acquire);
            const auto dif = (std::ptrdiff_t) seq - (std::ptrdiff_t) pos;

            if (dif == 0)
            {
                if (enqueuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                    break;
            }
            else if (dif < 0)
            {
                return false;
            }
            else
            {
                pos = enqueuePos.load (std::memory_order_relaxed);
            }
        }

        cell->data = item;
        cell->sequence.store (pos + 1, std::memory_order_release);
        return true;
    }

    /** Moves the oldest published item into out; false when there is none. The slot is reset to a
        default T so that it holds no reference afterwards. */
    bool pop (T& out)
    {
        Cell* cell = nullptr;
        auto pos = dequeuePos.load (std::memory_order_relaxed);

        for (;;)
        {
            cell = &cells[pos & mask];
            const auto seq = cell->sequence.load (std::memory_order_acquire);
            const auto dif = (std::ptrdiff_t) seq - (std::ptrdiff_t) (pos + 1);

            if (dif == 0)
            {
                if (dequeuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
                    break;
            }
            else if (dif < 0)
            {
                return false;
            }
            else
            {
                pos = dequeuePos.load (std::memory_order_relaxed);
            }
        }

        out = std::move (cell->data);
        cell->data = T();
        cell->sequence.store (pos + mask + 1, std::memory_order_release);
        return true;
    }

    int getCapacity() const noexcept { return (int) (mask + 1); }

    /** Approximate number of queued items (exact when nobody is pushing or popping). */
    int size() const noexcept
    {
        const auto e = enqueuePos.load (std::memory_order_acquire);
        const auto d = dequeuePos.load (std::memory_order_acquire);
        return e > d ? (int) (e - d) : 0;
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        T data {};
    };

    std::unique_ptr<Cell[]> cells;
    size_t mask = 0;
    alignas (64) std::atomic<size_t> enqueuePos { 0 };
    alignas (64) std::atomic<size_t> dequeuePos { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoundedMultiProducerQueue)
};
} // namespace ovra
