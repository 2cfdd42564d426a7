#pragma once

// Counts heap allocations and frees on one thread: operator new and delete, and malloc, calloc,
// realloc and free called directly. A test program that uses it hooks its allocator once, by
// compiling tests/support/CountingAllocator.inc into one of its .cpp files; counting happens
// only on a thread while a ScopedAllocationCount is alive.

#include <atomic>
#include <cstddef>

namespace ovra::test
{
inline thread_local bool countAllocations = false;
inline std::atomic<int> allocationCount { 0 };

/** The largest single request on any thread while a ScopedLargestAllocation is alive. */
inline std::atomic<bool> trackLargestAllocation { false };
inline std::atomic<std::size_t> largestAllocation { 0 };

/** Watches the size of every allocation of the process for its lifetime: a file whose header
    claims gigabytes shows as one huge request, whichever thread makes it. */
struct ScopedLargestAllocation
{
    ScopedLargestAllocation()
    {
        largestAllocation.store (0);
        trackLargestAllocation.store (true);
    }

    ~ScopedLargestAllocation() { trackLargestAllocation.store (false); }

    std::size_t get() const noexcept { return largestAllocation.load(); }
};

/** Resets the count and counts on the calling thread for its lifetime. */
struct ScopedAllocationCount
{
    ScopedAllocationCount()
    {
        allocationCount.store (0);
        countAllocations = true;
    }

    ~ScopedAllocationCount() { countAllocations = false; }
};
} // namespace ovra::test
