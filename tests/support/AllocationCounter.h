#pragma once

// Counts heap allocations and frees on one thread: operator new and delete, and malloc, calloc,
// realloc and free called directly. A test program that uses it hooks its allocator once, by
// compiling tests/support/CountingAllocator.inc into one of its .cpp files; counting happens
// only on a thread while a ScopedAllocationCount is alive.

#include <atomic>

namespace ovra::test
{
inline thread_local bool countAllocations = false;
inline std::atomic<int> allocationCount { 0 };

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
