// The allocation counter must see every way the engine reaches the heap, or the allocation-free
// render tests pass while the audio thread allocates.

#include "tests/support/AllocationCounter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace ovra
{
namespace
{

using test::allocationCount;
using test::ScopedAllocationCount;

// Storing each block where the compiler must assume it is read keeps it from removing an
// allocation whose memory is never used.
void* volatile escaped = nullptr;
void keep (void* p) { escaped = p; }

template <typename Fn>
int countWhile (Fn&& fn)
{
    ScopedAllocationCount counting;
    fn();
    return allocationCount.load();
}

TEST (AllocationCounter, CountsEveryAllocatorEntry)
{
    const std::size_t size = 64;

    EXPECT_GT (countWhile ([&] { void* p = std::malloc (size); keep (p); std::free (p); }), 0);
    EXPECT_GT (countWhile ([&] { void* p = std::calloc (size, 4); keep (p); std::free (p); }), 0);
    void* grown = std::malloc (size);
    EXPECT_GT (countWhile ([&] { grown = std::realloc (grown, size * 1000); keep (grown); }), 0);
    std::free (grown);
    EXPECT_GT (countWhile ([&] { auto p = std::make_unique<char[]> (size); keep (p.get()); }), 0);

    EXPECT_GT (countWhile ([&] { juce::HeapBlock<float> block ((int) size); keep (block.get()); }), 0);
    EXPECT_GT (countWhile ([&] { juce::MemoryBlock block (size, true); keep (block.getData()); }), 0);
    EXPECT_GT (countWhile ([&] { juce::AudioBuffer<float> buffer (2, (int) size); keep (buffer.getWritePointer (0)); }), 0);

    juce::AudioBuffer<float> buffer (2, 64);
    EXPECT_GT (countWhile ([&] { buffer.setSize (2, 4096); keep (buffer.getWritePointer (0)); }), 0);
}

TEST (AllocationCounter, CountsOnlyTheCountingThread)
{
    std::atomic<int> step { 0 };
    std::thread other ([&] {
        while (step.load() == 0) {}
        for (int i = 0; i < 100; ++i)
        {
            void* p = std::malloc (64 + (std::size_t) i);
            keep (p);
            std::free (p);
        }
        step = 2;
    });

    const int counted = countWhile ([&] {
        step = 1;
        while (step.load() != 2) {}
    });

    other.join();
    EXPECT_EQ (counted, 0);
}

} // namespace
} // namespace ovra
