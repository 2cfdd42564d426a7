#include "vq_core/data/SimpleReadWriteLock.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace simpleReadWriteLockTest
{

using ovra::SimpleReadWriteLock;

TEST (SimpleReadWriteLock, WriterMayTakeItAgainAndTheOuterGuardReleases)
{
    SimpleReadWriteLock lock;

    {
        SimpleReadWriteLock::ScopedWriteLock outer (lock);
        EXPECT_TRUE (outer.holdsTheLock());

        {
            SimpleReadWriteLock::ScopedWriteLock inner (lock);
            EXPECT_FALSE (inner.holdsTheLock());
        }

        EXPECT_TRUE (lock.isWriteLockedByCurrentThread()) << "still held after the inner guard";

        // Another thread can neither read (without waiting) nor write meanwhile.
        std::thread ([&] {
            SimpleReadWriteLock::ScopedTryReadLock attempt (lock);
            EXPECT_FALSE (attempt.locked);
            EXPECT_FALSE (lock.isWriteLockedByCurrentThread());
        }).join();
    }

    EXPECT_FALSE (lock.isWriteLocked());
    SimpleReadWriteLock::ScopedTryReadLock attempt (lock);
    EXPECT_TRUE (attempt.locked);
    EXPECT_EQ (lock.getNumReaders(), 1);
}

TEST (SimpleReadWriteLock, TryReadFailsOnTheWritingThreadToo)
{
    SimpleReadWriteLock lock;
    SimpleReadWriteLock::ScopedWriteLock w (lock);
    SimpleReadWriteLock::ScopedTryReadLock attempt (lock);
    EXPECT_FALSE (attempt.locked);
    EXPECT_EQ (lock.getNumReaders(), 0);
}

TEST (SimpleReadWriteLock, WriterWaitsForReadersAndKeepsNewReadersOut)
{
    SimpleReadWriteLock lock;
    std::atomic<bool> writerIn { false }, writerFinished { false }, readerSawWriterFinished { false };

    lock.enterRead();

    std::thread writerThread ([&] {
        SimpleReadWriteLock::ScopedWriteLock w (lock);
        writerIn = true;
        juce::Thread::sleep (20);
        writerFinished = true;
    });

    // The writer claims the lock, but cannot enter while a reader is inside.
    while (! lock.isWriteLocked())
        std::this_thread::yield();

    juce::Thread::sleep (20);
    EXPECT_FALSE (writerIn.load());

    // A new reader is kept out from the moment the writer has claimed the lock.
    std::thread lateReader ([&] {
        SimpleReadWriteLock::ScopedReadLock r (lock);
        readerSawWriterFinished = writerFinished.load();
    });

    lock.exitRead();
    writerThread.join();
    lateReader.join();
    EXPECT_TRUE (readerSawWriterFinished.load()) << "a reader entered before the claiming writer";
}

// Writers on several threads and readers on others over a plain array: every reader must see a
// consistent array (all entries equal), and no two writers may interleave. Run under
// ThreadSanitizer this also proves the lock orders the plain memory accesses.
TEST (SimpleReadWriteLock, ReadersAndSeveralWritersNeverOverlap)
{
    SimpleReadWriteLock lock;
    std::array<int, 64> data {};
    std::atomic<int> torn { 0 }, writersInside { 0 }, overlaps { 0 };
    std::atomic<bool> stop { false };

    auto writerTask = [&] (int id, bool busyWait) {
        for (int n = 0; n < 20000; ++n)
        {
            SimpleReadWriteLock::ScopedWriteLock w (lock, busyWait);

            if (writersInside.fetch_add (1) != 0)
                ++overlaps;

            for (auto& d : data)
                d = id * 100000 + n;

            writersInside.fetch_sub (1);
        }
    };

    auto readerTask = [&] (bool busyWait) {
        while (! stop)
        {
            SimpleReadWriteLock::ScopedReadLock r (lock, busyWait);

            if (writersInside.load() != 0)
                ++overlaps;

            for (auto d : data)
                if (d != data[0])
                    ++torn;
        }
    };

    std::vector<std::thread> readers;
    readers.emplace_back (readerTask, false);
    readers.emplace_back (readerTask, true);

    std::thread w1 (writerTask, 1, false), w2 (writerTask, 2, true);
    w1.join();
    w2.join();
    stop = true;

    for (auto& r : readers)
        r.join();

    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (overlaps.load(), 0);
    EXPECT_EQ (lock.getNumReaders(), 0);
    EXPECT_FALSE (lock.isWriteLocked());
}
} // namespace simpleReadWriteLockTest
