// The per-thread block cache of the compiler's nodes and registers: a freed block serves the next
// object of its size class only, new blocks of any class lie one after the other, the cache stays
// under its limit, a thread that only frees keeps nothing, and the chunks of blocks freed on other
// threads or kept by a thread that ends are given up.
#include "jit/types/SmallObjectCache.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>

#include <thread>
#include <vector>

namespace smallObjectCacheTest
{
using tumo::jit::SmallObjectCache;

TEST (SmallObjectCache, ReusesBlocksOfTheSameSizeClassOnly)
{
    if (! SmallObjectCache::isCaching())
        GTEST_SKIP() << "blocks go straight back to the heap in this build";

    auto* first = SmallObjectCache::allocate (200);
    SmallObjectCache::release (first, 200);

    auto* other = SmallObjectCache::allocate (40);
    EXPECT_NE (other, first);

    auto* sameClass = SmallObjectCache::allocate (193); // 193..208 share a class
    EXPECT_EQ (sameClass, first);

    // Beyond the cached sizes the heap serves directly.
    auto* large = SmallObjectCache::allocate (4096);
    SmallObjectCache::release (large, 4096);
    auto* largeAgain = SmallObjectCache::allocate (4096);
    EXPECT_NE (largeAgain, nullptr);
    SmallObjectCache::release (largeAgain, 4096);

    SmallObjectCache::release (other, 40);
    SmallObjectCache::release (sameClass, 193);
    SmallObjectCache::release (nullptr, 16);
}

TEST (SmallObjectCache, KeepsAtMostItsLimitAndGivesBlocksBackWhenTheThreadEnds)
{
    if (! SmallObjectCache::isCaching())
        GTEST_SKIP() << "blocks go straight back to the heap in this build";

    // 4 MB of blocks made here and freed on worker threads.
    const auto chunkBytesBefore = SmallObjectCache::getNumChunkBytes();
    std::vector<void*> blocks (16384);

    for (auto& b : blocks)
        b = SmallObjectCache::allocate (256);

    // A thread that never allocated keeps nothing (setting its cache up could allocate).
    size_t cachedOnFreeingThread = 1;

    std::thread freeingOnly ([&] {
        for (size_t i = 0; i < 16; ++i)
            SmallObjectCache::release (blocks[i], 256);

        cachedOnFreeingThread = SmallObjectCache::getNumCachedBytes();
    });
    freeingOnly.join();
    EXPECT_EQ (cachedOnFreeingThread, 0u);

    // One that allocates keeps no more than its limit, and nothing once it has ended.
    size_t cachedOnWorker = 0;

    std::thread worker ([&] {
        SmallObjectCache::release (SmallObjectCache::allocate (256), 256);

        for (size_t i = 16; i < blocks.size(); ++i)
            SmallObjectCache::release (blocks[i], 256);

        cachedOnWorker = SmallObjectCache::getNumCachedBytes();
    });
    worker.join();

    EXPECT_GT (cachedOnWorker, 0u);
    EXPECT_LE (cachedOnWorker, size_t (1) << 20);

    // The 4 MB lay in chunks that this thread filled one after the other: every one of them
    // was given up as its last block was freed (the worker's cache gave its blocks back
    // when the worker ended), except the one this thread still carves from.
    EXPECT_LE (SmallObjectCache::getNumChunkBytes(), chunkBytesBefore + (size_t (1) << 20));
}

TEST (SmallObjectCache, BlocksFreedHereAndThereDoNotHoldTheirChunks)
{
    if (! SmallObjectCache::isCaching())
        GTEST_SKIP() << "blocks go straight back to the heap in this build";

    // As the passes free nodes all over a long tree, then the rest of it goes: every other block
    // of 2 MB first, then the others. Cached, the first ones would each hold their chunk after
    // all blocks were freed; only the chunk the thread carves from may stay.
    size_t heldAfterwards = 0;
    size_t heldBefore = 0;

    std::thread t ([&] {
        heldBefore = SmallObjectCache::getNumChunkBytes();
        std::vector<void*> blocks (20000);

        for (auto& b : blocks)
            b = SmallObjectCache::allocate (96);

        for (size_t i = 1; i < blocks.size(); i += 2)
            SmallObjectCache::release (blocks[i], 96);

        for (size_t i = 0; i < blocks.size(); i += 2)
            SmallObjectCache::release (blocks[i], 96);

        heldAfterwards = SmallObjectCache::getNumChunkBytes();
    });
    t.join();

    EXPECT_LE (heldAfterwards, heldBefore + (size_t (1) << 20));
}

TEST (SmallObjectCache, NewBlocksOfAnyClassLieOneAfterTheOther)
{
    if (! SmallObjectCache::isCaching())
        GTEST_SKIP() << "blocks go straight back to the heap in this build";

    // A thread of its own: its free lists are empty, so every block is a new one. The sizes are
    // those of a statement's nodes (a reference, an assignment, an operation, a literal) and a
    // size between classes, which takes its class's whole size.
    const auto chunkBytesBefore = SmallObjectCache::getNumChunkBytes();
    std::vector<char*> made;
    const size_t sizes[] = { 144, 96, 80, 88, 144, 200, 16 };
    const size_t taken[] = { 144, 96, 80, 96, 144, 208, 16 };

    std::thread t ([&] {
        for (auto size : sizes)
            made.push_back (static_cast<char*> (SmallObjectCache::allocate (size)));

        for (size_t i = 0; i < made.size(); ++i)
            SmallObjectCache::release (made[i], sizes[i]);
    });
    t.join();

    for (size_t i = 1; i < made.size(); ++i)
        EXPECT_EQ (made[i], made[i - 1] + taken[i - 1]) << "block " << i;

    // The thread's chunk went back when it ended, its blocks all freed.
    EXPECT_LE (SmallObjectCache::getNumChunkBytes(), chunkBytesBefore);
}

TEST (SmallObjectCache, FreedChunksServeTheNextBlocksWithoutFaultingTheirPagesIn)
{
    if (! SmallObjectCache::isCaching())
        GTEST_SKIP() << "blocks go straight back to the heap in this build";

    // A long function's tree takes some 20 MB of blocks (21 chunks for 40,000 locals), freed at
    // the end of its compile; the next compile's blocks, on whatever thread, must lie in the same
    // pages and not in new ones that the system faults in one by one (16 chunks were kept: the
    // rest faulted 1,280 pages in every compile). The count is the thread's own page faults.
    constexpr size_t blockSize = 256, numBlocks = (size_t (30) << 20) / blockSize;
    std::vector<void*> blocks (numBlocks);

    auto fillAndFree = [&] {
        rusage before {}, after {};
        getrusage (RUSAGE_THREAD, &before);

        for (auto& b : blocks)
        {
            b = SmallObjectCache::allocate (blockSize);
            std::memset (b, 1, blockSize);
        }

        getrusage (RUSAGE_THREAD, &after);

        for (auto* b : blocks)
            SmallObjectCache::release (b, blockSize);

        return after.ru_minflt - before.ru_minflt;
    };

    long faults[2] {};

    for (auto& f : faults)
    {
        std::thread t ([&] { f = fillAndFree(); });
        t.join();
    }

    EXPECT_LT (faults[1], 30 * 256 / 8) << faults[0] << " page faults, then " << faults[1];
}

} // namespace smallObjectCacheTest
