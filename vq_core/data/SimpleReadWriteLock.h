#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

namespace ovra
{

/** The engine's read-write spin lock for small arrays that the audio thread reads while the
    message or scripting thread swaps or edits them (slider packs, macro slots, MIDI sequences,
    filter and player swaps of nodes).

    It never enters the kernel: readers spin, then yield; writers spin briefly, then yield. Any
    thread may read or write. One writing thread at a time, never a writer together with readers.
    A thread that holds the write lock may take it again (the inner guard holds nothing); it must
    never take the read lock of the same lock, which would wait for itself.

    The whole state lives in one atomic word changed by compare-and-swap: the top bit says that a
    writer has claimed the lock, the low bits count the readers inside. A writer claims the bit
    first (which keeps new readers out) and then waits for the readers inside to leave, so a reader
    can never slip in while a writer swaps its array, and a stream of readers cannot starve it.
*/
class SimpleReadWriteLock
{
public:
    /** Busy checks before a reader starts yielding. */
    static constexpr int readerSpinCount = 2000;
    /** Busy checks of the reader count before a writer starts yielding. */
    static constexpr int writerSpinCount = 100;

    SimpleReadWriteLock() noexcept = default;

    /** Waits while a writer holds the lock: busy for readerSpinCount checks, then yielding with a
        zero-length sleep (or spinning on when busyWait is true). */
    void enterRead (bool busyWait = false) noexcept;

    /** Enters the read side only when no writer holds or claims the lock; never waits. */
    bool tryEnterRead() noexcept;

    void exitRead() noexcept;

    /** Takes the write side. Returns false when the calling thread already holds it (nothing is
        taken then and the matching exitWrite must not be called). */
    bool enterWrite (bool busyWait = false) noexcept;

    void exitWrite() noexcept;

    /** True while the calling thread holds the write side. */
    bool isWriteLockedByCurrentThread() const noexcept;

    /** True while any thread holds or claims the write side. */
    bool isWriteLocked() const noexcept;

    int getNumReaders() const noexcept;

    /** Scoped read side: waits while a writer holds the lock. */
    class ScopedReadLock
    {
    public:
        explicit ScopedReadLock (SimpleReadWriteLock& l, bool busyWait = false) noexcept : lock (l)
        {
            lock.enterRead (busyWait);
        }

        ~ScopedReadLock() noexcept { lock.exitRead(); }

    private:
        SimpleReadWriteLock& lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedReadLock)
    };

    /** Scoped read side that never waits: `locked` tells whether the caller may read. */
    class ScopedTryReadLock
    {
    public:
        explicit ScopedTryReadLock (SimpleReadWriteLock& l) noexcept : locked (l.tryEnterRead()), lock (l) {}

        ~ScopedTryReadLock() noexcept
        {
            if (locked)
                lock.exitRead();
        }

        const bool locked;

    private:
        SimpleReadWriteLock& lock;
        JUCE_DECLARE_NON_COPYABLE (ScopedTryReadLock)
    };

    /** Scoped write side. Passes through (holding nothing) on the thread that already writes. */
    class ScopedWriteLock
    {
    public:
        explicit ScopedWriteLock (SimpleReadWriteLock& l, bool busyWait = false) noexcept
            : lock (l), holdsLock (l.enterWrite (busyWait))
        {
        }

        ~ScopedWriteLock() noexcept
        {
            if (holdsLock)
                lock.exitWrite();
        }

        bool holdsTheLock() const noexcept { return holdsLock; }

    private:
        SimpleReadWriteLock& lock;
        const bool holdsLock;
        JUCE_DECLARE_NON_COPYABLE (ScopedWriteLock)
    };

private:
    static constexpr uint32_t writerBit = 0x80000000u;
    static constexpr uint32_t readerMask = 0x7fffffffu;

    static void pause (int& checks, int spinCount, bool busyWait) noexcept;

    std::atomic<uint32_t> state { 0 };
    std::atomic<juce::Thread::ThreadID> writer { nullptr };

    JUCE_DECLARE_NON_COPYABLE (SimpleReadWriteLock)
};

} // namespace ovra
