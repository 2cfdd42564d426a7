#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace vennet::core
{
/** Keeps compiled code from running while its object is replaced: readers (every call that runs
    compiled code) and one exclusive user (a compile, a read of the parameter list). The count of
    calls in progress (32 bits) and the compiling flag (one byte) share one atomic word, so the
    exclusive entry is a single compare-and-swap from "no reader, no flag", and a reader that
    registers and then sees the flag leaves again: no reader ever runs while the flag is up.
    Readers never wait; only the exclusive side may wait (message thread). Any thread. */
class CompileGuard
{
public:
    static constexpr std::uint64_t flagBit = std::uint64_t (1) << 32;

    int getNumReaders() const noexcept { return (int) (std::uint32_t) word.load (std::memory_order_acquire); }
    bool isCompiling() const noexcept { return (word.load (std::memory_order_acquire) & flagBit) != 0; }

    /** Registers a reader; false (and nothing registered) while the flag is up. */
    bool enterReader() noexcept
    {
        // A plain load first: while a compile runs, the audio thread skips without a locked
        // instruction.
        if ((word.load (std::memory_order_relaxed) & flagBit) != 0)
            return false;

        const auto before = word.fetch_add (1, std::memory_order_acquire);

        if ((before & flagBit) != 0)
        {
            word.fetch_sub (1, std::memory_order_release);
            return false;
        }

        return true;
    }

    void exitReader() noexcept { word.fetch_sub (1, std::memory_order_release); }

    /** One compare-and-swap: flag up and the exclusive user counted, only with no call in
        progress and no other exclusive user. */
    bool tryEnterExclusive() noexcept
    {
        std::uint64_t expected = 0;
        return word.compare_exchange_strong (expected, flagBit | 1, std::memory_order_acq_rel, std::memory_order_relaxed);
    }

    /** Tries up to maxAttempts times, yielding between the attempts (readers are short calls).
        Never on the audio thread. */
    bool enterExclusiveWaiting (int maxAttempts) noexcept
    {
        for (int i = 0; i < maxAttempts; ++i)
        {
            if (tryEnterExclusive())
                return true;

            if (i < 64)
                std::this_thread::yield();
            else
                std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        return false;
    }

    /** Flag down and the exclusive user uncounted in one step. */
    void exitExclusive() noexcept { word.fetch_sub (flagBit | 1, std::memory_order_release); }

    /** A registered reader for one scope; test with operator bool. */
    struct Reader
    {
        explicit Reader (CompileGuard& g) noexcept : guard (g), entered (g.enterReader()) {}
        ~Reader()
        {
            if (entered)
                guard.exitReader();
        }

        explicit operator bool() const noexcept { return entered; }

        CompileGuard& guard;
        const bool entered;
    };

    /** The exclusive side for one scope, taken with enterExclusiveWaiting. */
    struct Exclusive
    {
        Exclusive (CompileGuard& g, int maxAttempts) noexcept : guard (g), entered (g.enterExclusiveWaiting (maxAttempts)) {}
        ~Exclusive()
        {
            if (entered)
                guard.exitExclusive();
        }

        explicit operator bool() const noexcept { return entered; }

        CompileGuard& guard;
        const bool entered;
    };

private:
    std::atomic<std::uint64_t> word { 0 };
};
} // namespace vennet::core
