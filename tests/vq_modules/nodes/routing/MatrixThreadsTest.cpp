// "EmbeddedData" of a matrix node changed on the message thread while another thread renders the
// network (run under ThreadSanitizer by scripts/test --sanitize thread): every block is routed
// whole by some mix of the two routings' entries, never by a torn entry, and rendering
// allocates nothing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/routing/MatrixTestRig.h"

#include <thread>

namespace MatrixThreadsTest
{
using namespace vennet;
using namespace vennet::matrixtest;

TEST (MatrixThreads, EmbeddedDataChangesWhileAnotherThreadRendersWithoutAllocating)
{
    Rig rig;
    auto* node = rig.add (nodeTree ("m", "routing.matrix"));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (44100.0, 64);
    auto stored = embeddedDataTree (node);

    // Left 0.25 and right 0.5 into outputs that either routing reaches: whatever mix of old and
    // new entries a block meets, its outputs add up to 0.75 and stay constant through it.
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, badBlocks { 0 }, allocations { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);

                              while (! quit.load())
                              {
                                  juce::FloatVectorOperations::fill (b.getWritePointer (0), 0.25f, 64);
                                  juce::FloatVectorOperations::fill (b.getWritePointer (1), 0.5f, 64);

                                  {
                                      const ovra::test::ScopedAllocationCount count;
                                      rig.network.process (b, nullptr);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (int s = 0; s < 64; ++s)
                                      if (b.getSample (0, s) + b.getSample (1, s) != 0.75f || b.getSample (0, s) != b.getSample (0, 0))
                                          ++badBlocks;

                                  ++blocks;
                              }
                          });

    const juce::String texts[] = { routingText ({ { 1, 0 }, {} }, 2), routingText ({ { 0, 1 }, {} }, 2), routingText ({ { 0, 0 }, {} }, 2),
                                   routingText ({ { 1, 1 }, {} }, 2), "" };

    for (int i = 0; i < 400 || blocks.load() < 400; ++i)
    {
        stored.setProperty (PropertyIds::Value, texts[i % 5], nullptr);

        if (i % 50 == 0)
            std::this_thread::yield();
    }

    quit = true;
    renderer.join();
    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_EQ (allocations.load(), 0) << "rendering allocated";
    EXPECT_GE (blocks.load(), 400);
}
} // namespace MatrixThreadsTest
