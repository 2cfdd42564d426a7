// The per-thread block cache of the compiler's nodes and registers: a freed block serves the next
// object of its size class only, the cache stays under its limit, a thread that only frees keeps
// nothing, and blocks kept by a thread that ends go back to the heap.
#include "jit/types/SmallObjectCache.h"

#include <gtest/gtest.h>

#include <malloc.h>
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
    const auto heapBefore = mallinfo2().uordblks;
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

    // (Under valgrind, which brings its own heap, mallinfo2 reads zero.)
    if (mallinfo2().arena != 0)
    {
        const auto freed = static_cast<long long> (heapBefore) - static_cast<long long> (mallinfo2().uordblks);
        EXPECT_GE (freed, static_cast<long long> ((blocks.size() - 16) * 256));
    }
}
} // namespace smallObjectCacheTest
