// "EmbeddedData" of a matrix node changed on the message thread while another thread renders the
// network (run under ThreadSanitizer by scripts/test --sanitize thread): every block is routed
// whole by some mix of the two routings' entries, never by a torn entry, and rendering
// allocates nothing.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "tests/vq_modules/nodes/routing/MatrixTestRig.h"

#include "scripting/processors/ScriptEffects.h"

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
// A thread that holds the audio lock while it replaces networks takes each old network's lock as
// the network goes; a prepare holds the network lock while the matrix takes its channel counts.
// Were those taken under the audio lock, the two threads would wait for each other: here the
// holder of the audio lock lets go only once the prepare has returned.
TEST (MatrixThreads, APrepareWaitsForNoAudioLock)
{
    ovra::test::EffectRig rig;
    auto* fx = new ovra::JavascriptMasterEffect (&rig.mc, "fx");
    rig.chain().getHandler()->add (fx, nullptr);
    auto& network = *fx->findOrCreateNetwork ("n");
    auto* node = network.createNodesFromTree (true, nodeTree ("m", "routing.matrix"), true);
    ASSERT_NE (node, nullptr);
    dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);
    network.prepareToPlay (44100.0, 64);

    std::atomic<bool> locked { false }, prepared { false };
    std::thread holder ([&]
                        {
                            const juce::ScopedLock sl (rig.mc.getLock());
                            locked = true;

                            while (! prepared.load())
                                std::this_thread::yield();
                        });

    while (! locked.load())
        std::this_thread::yield();

    network.setNumChannels (4);
    network.prepareToPlay (44100.0, 64);
    prepared = true;
    holder.join();

    EXPECT_EQ (matrixObject (node)->getMatrix().getNumSourceChannels(), 4);
    EXPECT_EQ (matrixObject (node)->getMatrix().getNumDestinationChannels(), 4);
}
} // namespace MatrixThreadsTest
