#pragma once

#include <atomic>
#include <cstdint>

namespace ovra
{

/** The stage an envelope's most recently started voice is in and the engine uptime (seconds) when
    it began, for the envelope graph. Written by the audio thread, copied as one record by the
    graph's timer on the message thread: a sequence counter makes the copy consistent without a
    lock, and the writer never waits. */
class EnvelopeDisplayRecord
{
public:
    struct Value
    {
        int state;
        double time;
    };

    explicit EnvelopeDisplayRecord (int initialState) noexcept : state (initialState) {}

    /** Audio thread. */
    void set (int newState, double newTime) noexcept
    {
        // Odd while writing; the acquiring half keeps the stores below from moving above it.
        const auto s = sequence.fetch_add (1, std::memory_order_acq_rel);
        state.store (newState, std::memory_order_relaxed);
        time.store (newTime, std::memory_order_relaxed);
        sequence.store (s + 2, std::memory_order_release);
    }

    /** Audio thread: keeps the time. */
    void setState (int newState) noexcept { set (newState, time.load (std::memory_order_relaxed)); }

    /** The state alone (the writer's own check). */
    int getState() const noexcept { return state.load (std::memory_order_relaxed); }

    /** Any thread: a consistent copy. */
    Value get() const noexcept
    {
        for (;;)
        {
            const auto before = sequence.load (std::memory_order_acquire);
            // Acquiring loads keep the second look at the sequence below them.
            Value v { state.load (std::memory_order_acquire), time.load (std::memory_order_acquire) };

            if ((before & 1u) == 0 && sequence.load (std::memory_order_relaxed) == before)
                return v;
        }
    }

private:
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<int> state;
    std::atomic<double> time { 0.0 };
};

} // namespace ovra
