// Compiled networks changed and bypassed on this thread while another thread renders them (run
// under ThreadSanitizer by scripts/test --sanitize thread): the output stays finite, the renderer
// allocates nothing, and the last values reach the inner objects.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/meta/CompiledNetworkRig.h"

#include <functional>
#include <thread>

namespace CompiledNetworksThreadsTest
{
using namespace vennet;
using namespace vennet::metatest;

/** Renders the network on a thread of its own (random stereo blocks of 64) while change (called
    with a counter and a random generator) runs on this thread, at least 400 times and until the
    renderer has rendered 200 blocks; then lets it render four more blocks after finish. Returns
    the renderer's allocations and non-finite samples. */
std::pair<int, int> renderWhileChanging (MetaNetwork& n, const std::function<void (int, juce::Random&)>& change, const std::function<void()>& finish)
{
    // These atomics carry all that the two threads of this harness tell each other: the renderer
    // adds to the three counters, and this thread only reads them and sets quit.
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              // The buffer is built once, before the loop, so its own allocation
                              // falls outside the counted scope. Each thread has its own
                              // generator, since juce::Random must not be shared between threads
                              // without a lock.
                              juce::AudioSampleBuffer b (2, 64);
                              juce::Random r (3);

                              while (! quit.load())
                              {
                                  // The block is processed in place, so it is refilled with fresh
                                  // noise from -0.5 up to 0.5 each time; otherwise the network
                                  // would be fed its own output.
                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          b.setSample (c, s, r.nextFloat() - 0.5f);

                                  {
                                      // The braces limit the count's lifetime to the process call
                                      // and the reading of the counter.
                                      const ovra::test::ScopedAllocationCount count;
                                      n.network->process (b, nullptr);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (! std::isfinite (b.getSample (c, s)))
                                              ++badSamples;

                                  // Raised last, so a counted block has been both rendered and
                                  // checked.
                                  ++blocks;
                              }
                          });

    juce::Random r (11);

    // Both conditions must be met to stop: with 400 changes made but only 50 blocks rendered, the
    // changes go on. The counter i can therefore pass 400.
    for (int i = 0; i < 400 || blocks.load() < 200; ++i)
    {
        change (i, r);
        std::this_thread::yield();
    }

    finish();
    // Read after finish. If it gives 200, block 201 may have begun with the older values, but
    // blocks 202 to 204 surely begin after the last change.
    const int seen = blocks.load();

    while (blocks.load() < seen + 4)
        std::this_thread::yield();

    // The join must come before the return: the thread uses this function's locals by reference,
    // and the callers then read the inner objects with no renderer running.
    quit = true;
    renderer.join();
    return { allocations.load(), badSamples.load() };
}

TEST (CompiledNetworksThreads, ParametersAndBypassChangedWhileRenderingMeetTheRendererCleanly)
{
    MetaNetwork n ({ nodeTree ("bp", "meta.width_bandpass"), nodeTree ("fd", "meta.filter_delay") }, 44100.0, 64);
    auto* bp = n.node ("bp");
    auto* fd = n.node ("fd");

    const auto [allocations, badSamples] = renderWhileChanging (
        n,
        [&] (int i, juce::Random& r)
        {
            bp->findParameter ("Frequency")->setValueAndStoreAsync (20.0 + 19980.0 * r.nextDouble());
            bp->findParameter ("Width")->setValueAndStoreAsync (r.nextDouble());
            // nextDouble stays below 1, so the value stays below 3.
            fd->findParameter ("Channel")->setValueAndStoreAsync (2.999 * r.nextDouble());
            fd->findParameter ("Feedback")->setValueAndStoreAsync (r.nextDouble());
            fd->findParameter ("Time")->setValueAndStoreAsync (1.0 + r.nextInt (16));

            // At least 80 of the steps get here. A draw may repeat the present state, so not each
            // one switches the bypass.
            if (i % 5 == 0)
            {
                bp->getValueTree().setProperty (PropertyIds::Bypassed, r.nextBool(), nullptr);
                fd->getValueTree().setProperty (PropertyIds::Bypassed, r.nextBool(), nullptr);
            }
        },
        [&]
        {
            // Fixed last values make the checks below independent of the random draws and of how
            // many steps ran. Bypass keeps its last random state, so those checks must hold with
            // it on or off.
            bp->findParameter ("Width")->setValueAndStoreAsync (1.0);
            fd->findParameter ("Channel")->setValueAndStoreAsync (0.5);
        });

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (badSamples, 0);

    auto& band = n.object<WidthBandpassNode> ("bp");
    // Width 1.0 must arrive as a Q of 4 in the high-pass.
    EXPECT_NEAR (band.getHighPass().getFilter (0).getQ(), 4.0, 1e-9);
    auto& delay = n.object<FilterDelayNode> ("fd");
    // Channel 0.5 must leave the left-only branch running and the stereo branch bypassed.
    EXPECT_FALSE (delay.getLeftOnly().isBypassed());
    EXPECT_TRUE (delay.getStereo().isBypassed());
}

TEST (CompiledNetworksThreads, TremoloAndTransientDesignerChangedWhileRenderingMeetTheRendererCleanly)
{
    // The same node type runs twice, once directly and once inside the inFrames wrapper.
    MetaNetwork n ({ nodeTree ("t", "meta.tremolo"), inFrames ({ nodeTree ("f", "meta.tremolo") }), nodeTree ("d", "meta.transient_designer") }, 44100.0, 64);
    auto* t = n.node ("t");
    auto* f = n.node ("f");
    auto* d = n.node ("d");

    const auto [allocations, badSamples] = renderWhileChanging (
        n,
        [&] (int i, juce::Random& r)
        {
            for (auto* tremolo : { t, f })
            {
                tremolo->findParameter ("Frequency")->setValueAndStoreAsync (r.nextDouble());
                tremolo->findParameter ("Stereo Amount")->setValueAndStoreAsync (r.nextDouble());
                tremolo->findParameter ("Mono Amount")->setValueAndStoreAsync (r.nextDouble());
            }

            d->findParameter ("Analysis Gain")->setValueAndStoreAsync (-12.0 + 24.0 * r.nextDouble());
            d->findParameter ("Attack")->setValueAndStoreAsync (100.0 * r.nextDouble());
            d->findParameter ("Release")->setValueAndStoreAsync (100.0 + 900.0 * r.nextDouble());
            d->findParameter ("Transients")->setValueAndStoreAsync (-1.0 + 2.0 * r.nextDouble());

            // Only the two outer nodes are bypassed; the tremolo in the wrapper gets parameter
            // changes alone.
            if (i % 5 == 0)
            {
                t->getValueTree().setProperty (PropertyIds::Bypassed, r.nextBool(), nullptr);
                d->getValueTree().setProperty (PropertyIds::Bypassed, r.nextBool(), nullptr);
            }
        },
        [&]
        {
            t->findParameter ("Stereo Amount")->setValueAndStoreAsync (1.0);
            d->findParameter ("Transients")->setValueAndStoreAsync (-1.0);
        });

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (badSamples, 0);
    // Both amounts must arrive at their operands unscaled, the negative end included.
    EXPECT_NEAR (n.object<TremoloNode> ("t").getStereoDepth().getOperand (0), 1.0, 1e-7);
    EXPECT_NEAR (n.object<TransientDesignerNode> ("d").getRatio().getOperand (0), -1.0, 1e-6);
}
} // namespace CompiledNetworksThreadsTest
