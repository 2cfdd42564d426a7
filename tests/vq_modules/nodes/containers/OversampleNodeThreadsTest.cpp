// "Bypassed" of oversampling containers switched on the message thread while another thread
// renders the network (run under ThreadSanitizer by scripts/test --sanitize thread): every new
// oversampler is swapped in whole under the network lock, the children never get a block longer
// than they were prepared for, the renderer never allocates and its output stays finite, and at
// the end the children are prepared for the last state.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/containers/ContainerTemplateTestRig.h"

#include "vq_modules/nodes/containers/OversampleNode.h"

#include <thread>

namespace OversampleNodeThreadsTest
{
using namespace vennet;
using namespace vennet::containertest;

TEST (OversampleNodeThreads, BypassSwitchedWhileAnotherThreadRendersSwapsWholeOversamplers)
{
    Rig rig;
    auto& twice = rig.addContainer ("container.oversample2x", "twice");
    auto& sixteen = rig.addContainer ("container.oversample16x", "sixteen", true);
    auto& twiceProbe = rig.addObject<ProbeNode> ("tp", twice)->getObject();
    auto& sixteenProbe = rig.addObject<ProbeNode> ("sp", sixteen)->getObject();
    rig.addPerSampleChain (twice);
    rig.addPerSampleChain (sixteen);
    rig.network.prepareToPlay (44100.0, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);

                              while (! quit.load())
                              {
                                  for (int c = 0; c < 2; ++c)
                                      juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, 64);

                                  {
                                      const ovra::test::ScopedAllocationCount count;
                                      rig.network.process (b, nullptr);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (! std::isfinite (b.getSample (c, s)) || std::abs (b.getSample (c, s)) > 10.0f)
                                              ++badSamples;

                                  ++blocks;
                              }
                          });

    auto twiceTree = twice.asNode().getValueTree();
    auto sixteenTree = sixteen.asNode().getValueTree();
    juce::Random random (5);

    for (int i = 0; i < 1000 || blocks.load() < 500; ++i)
    {
        (i % 2 == 0 ? twiceTree : sixteenTree).setProperty (PropertyIds::Bypassed, random.nextBool(), nullptr);

        if (i % 100 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    twiceTree.setProperty (PropertyIds::Bypassed, true, nullptr);
    sixteenTree.setProperty (PropertyIds::Bypassed, false, nullptr);

    const int seen = blocks.load();

    while (blocks.load() < seen + 20)
        std::this_thread::yield();

    quit = true;
    renderer.join();

    EXPECT_EQ (twiceProbe.oversized.load(), 0);
    EXPECT_EQ (sixteenProbe.oversized.load(), 0);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (twiceProbe.preparedBlockSize, 64);
    EXPECT_EQ (sixteenProbe.preparedBlockSize, 16 * 64);
    EXPECT_NE (dynamic_cast<OversampleNode<16>&> (sixteen).getOversampler(), nullptr);
    EXPECT_GT (twiceProbe.prepares, 100) << "every change prepared the children again";
}
} // namespace OversampleNodeThreadsTest
