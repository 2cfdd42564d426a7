#pragma once

// An audio thread of the tests' own that renders a network through its audio entry, block by
// block, until stopped, counting the allocations of each block and the samples that are not
// finite or beyond a bound.

#include "nodegraph/core/DspNetwork.h"
#include "tests/support/AllocationCounter.h"

#include <atomic>
#include <functional>
#include <thread>

namespace vennet::test
{
struct RenderingThread
{
    /** fill writes the input of each block; beforeBlock (optional) runs inside the counted part,
        just before the block renders; events go with every block. */
    RenderingThread (DspNetwork& n, std::function<void (juce::AudioSampleBuffer&)> fillBlock, std::function<void()> beforeEachBlock = {},
                     const ovra::OvraEventBuffer* blockEvents = nullptr, float sampleBound = 10.0f, int blockSize = 64)
        : network (n), fill (std::move (fillBlock)), beforeBlock (std::move (beforeEachBlock)), events (blockEvents), bound (sampleBound),
          numSamples (blockSize)
    {
        thread = std::thread ([this] { run(); });
    }

    ~RenderingThread() { stop(); }

    void stop()
    {
        quit = true;

        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        juce::AudioSampleBuffer block (2, numSamples);

        while (! quit)
        {
            fill (block);

            {
                const ovra::test::ScopedAllocationCount count;

                if (beforeBlock)
                    beforeBlock();

                network.process (block, events);
                allocations += ovra::test::allocationCount.load();
            }

            for (int c = 0; c < block.getNumChannels(); ++c)
                for (int i = 0; i < numSamples; ++i)
                    if (! std::isfinite (block.getSample (c, i)) || std::abs (block.getSample (c, i)) > bound)
                        ++badSamples;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    }

    DspNetwork& network;
    const std::function<void (juce::AudioSampleBuffer&)> fill;
    const std::function<void()> beforeBlock;
    const ovra::OvraEventBuffer* const events;
    const float bound;
    const int numSamples;
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };
    std::thread thread;
};
} // namespace vennet::test
