#include "vq_core/data/SimpleReadWriteLock.h"

#include <thread>

namespace ovra
{

void SimpleReadWriteLock::pause (int& checks, int spinCount, bool busyWait) noexcept
{
    if (checks < spinCount)
        ++checks;
    else if (! busyWait)
        std::this_thread::yield();
}

void SimpleReadWriteLock::enterRead (bool busyWait) noexcept
{
    // The writing thread must not read under its own lock: it would wait for itself.
    jassert (! isWriteLockedByCurrentThread());

    int checks = 0;

    for (;;)
    {
        auto s = state.load (std::memory_order_relaxed);

        if ((s & writerBit) == 0)
        {
            if (state.compare_exchange_weak (s, s + 1, std::memory_order_acquire, std::memory_order_relaxed))
                return;

            continue; // another reader came or went, or a writer claimed the lock: look again
        }

        pause (checks, readerSpinCount, busyWait);
    }
}

bool SimpleReadWriteLock::tryEnterRead() noexcept
{
    auto s = state.load (std::memory_order_relaxed);

    while ((s & writerBit) == 0)
    {
        if (state.compare_exchange_weak (s, s + 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    }

    return false;
}

void SimpleReadWriteLock::exitRead() noexcept
{
    jassert ((state.load (std::memory_order_relaxed) & readerMask) != 0);
    state.fetch_sub (1, std::memory_order_release);
}

bool SimpleReadWriteLock::enterWrite (bool busyWait) noexcept
{
    const auto thisThread = juce::Thread::getCurrentThreadId();

    // Only this thread ever stores its own id, so seeing it means this thread holds the lock.
    if (writer.load (std::memory_order_relaxed) == thisThread)
        return false;

    int checks = 0;

    // Claim the writer bit; this keeps new readers out from here on.
    for (;;)
    {
        auto s = state.load (std::memory_order_relaxed);

        if ((s & writerBit) == 0)
        {
            if (state.compare_exchange_weak (s, s | writerBit, std::memory_order_acquire, std::memory_order_relaxed))
                break;

            continue;
        }

        pause (checks, writerSpinCount, busyWait); // another thread writes
    }

    // Wait for the readers that were inside to leave.
    checks = 0;

    while ((state.load (std::memory_order_acquire) & readerMask) != 0)
        pause (checks, writerSpinCount, busyWait);

    writer.store (thisThread, std::memory_order_relaxed);
    return true;
}

void SimpleReadWriteLock::exitWrite() noexcept
{
    jassert (isWriteLockedByCurrentThread());
    writer.store (nullptr, std::memory_order_relaxed);
    state.fetch_and (~writerBit, std::memory_order_release);
}

bool SimpleReadWriteLock::isWriteLockedByCurrentThread() const noexcept
{
    return writer.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
}

bool SimpleReadWriteLock::isWriteLocked() const noexcept
{
    return (state.load (std::memory_order_relaxed) & writerBit) != 0;
}

int SimpleReadWriteLock::getNumReaders() const noexcept
{
    return (int) (state.load (std::memory_order_relaxed) & readerMask);
}

} // namespace ovra
