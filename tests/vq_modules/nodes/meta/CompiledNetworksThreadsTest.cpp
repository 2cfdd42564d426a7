// Compiled networks changed and bypassed on this thread while another thread renders them (run
// under ThreadSanitizer by scripts/test --sanitize thread): the output stays finite, the renderer
// allocates nothing, and the last values reach the inner objects.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/meta/CompiledNetworkRig.h"

#include <thread>

namespace CompiledNetworksThreadsTest
{
using namespace vennet;
using namespace vennet::metatest;

TEST (CompiledNetworksThreads, ParametersAndBypassChangedWhileRenderingMeetTheRendererCleanly)
{
    MetaNetwork n ({ nodeTree ("bp", "meta.width_bandpass"), nodeTree ("fd", "meta.filter_delay") }, 44100.0, 64);
    auto* bp = n.node ("bp");
    auto* fd = n.node ("fd");

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);
                              juce::Random r (3);

                              while (! quit.load())
                              {
                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          b.setSample (c, s, r.nextFloat() - 0.5f);

                                  {
                                      const ovra::test::ScopedAllocationCount count;
                                      n.network->process (b, nullptr);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (! std::isfinite (b.getSample (c, s)))
                                              ++badSamples;

                                  ++blocks;
                              }
                          });

    juce::Random r (11);

    for (int i = 0; i < 400 || blocks.load() < 200; ++i)
    {
        bp->findParameter ("Frequency")->setValueAndStoreAsync (20.0 + 19980.0 * r.nextDouble());
        bp->findParameter ("Width")->setValueAndStoreAsync (r.nextDouble());
        fd->findParameter ("Channel")->setValueAndStoreAsync (2.999 * r.nextDouble());
        fd->findParameter ("Feedback")->setValueAndStoreAsync (r.nextDouble());
        fd->findParameter ("Time")->setValueAndStoreAsync (1.0 + r.nextInt (16));

        if (i % 5 == 0)
        {
            bp->getValueTree().setProperty (PropertyIds::Bypassed, r.nextBool(), nullptr);
            fd->getValueTree().setProperty (PropertyIds::Bypassed, r.nextBool(), nullptr);
        }

        std::this_thread::yield();
    }

    bp->findParameter ("Width")->setValueAndStoreAsync (1.0);
    fd->findParameter ("Channel")->setValueAndStoreAsync (0.5);
    const int seen = blocks.load();

    while (blocks.load() < seen + 4)
        std::this_thread::yield();

    quit = true;
    renderer.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);

    auto& band = n.object<WidthBandpassNode> ("bp");
    EXPECT_NEAR (band.getHighPass().getFilter (0).getQ(), 4.0, 1e-9);
    auto& delay = n.object<FilterDelayNode> ("fd");
    EXPECT_FALSE (delay.getLeftOnly().isBypassed());
    EXPECT_TRUE (delay.getStereo().isBypassed());
}
} // namespace CompiledNetworksThreadsTest
