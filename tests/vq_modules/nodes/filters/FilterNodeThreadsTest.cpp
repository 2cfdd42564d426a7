// Filter nodes changed, reset and bypassed on the message thread while another thread renders
// their networks, with a display polling the coefficients (run under ThreadSanitizer by
// scripts/test --sanitize thread): the output stays finite, the renderer allocates nothing, and
// the last values reach every voice.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/filters/FilterNodeTestRig.h"

#include <thread>

namespace FilterNodeThreadsTest
{
using namespace vennet;
using namespace vennet::filtertest;

// The test's own thread acts as the message thread and starts a renderer that loops until told to
// quit. Shared atomics carry the block count and the failures back, so the renderer makes no
// assertions itself and the results are judged here after the join.
TEST (FilterNodeThreads, MessageThreadChangesAndResetsMeetARenderingThreadCleanly)
{
    Rig mono, poly (true);
    auto monoTree = filterTree ("f", "biquad", {});
    auto polyTree = filterTree ("f", "svf", {});
    auto* monoNode = mono.add (monoTree);
    auto* polyNode = dynamic_cast<OvraDspNodeBase<filters::svf<256>>*> (poly.add (polyTree));
    // Both checks come before the renderer starts: a failed ASSERT returns from the test, and
    // destroying a thread that is still joinable terminates the program.
    ASSERT_NE (monoNode, nullptr);
    ASSERT_NE (polyNode, nullptr);
    mono.network.prepareToPlay (sampleRate, 64);
    poly.network.prepareToPlay (sampleRate, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              // Buffers and block are built once, outside the counted scope, so
                              // their own allocations are not counted.
                              juce::AudioSampleBuffer b (numChannels, 64), v (numChannels, 64);
                              Block d (v);
                              juce::Random r (5);

                              for (int i = 0; ! quit.load(); ++i)
                              {
                                  // Rendering works in place, so both buffers get new noise each
                                  // round instead of the previous output.
                                  for (auto* buffer : { &b, &v })
                                      for (int c = 0; c < numChannels; ++c)
                                          for (int s = 0; s < 64; ++s)
                                              buffer->setSample (c, s, r.nextFloat() - 0.5f);

                                  {
                                      const ovra::test::ScopedAllocationCount count;
                                      mono.network.process (b, nullptr);

                                      // 16 and 7 share no factor, so successive resets move
                                      // through voices 0, 2, 4, 6, 1, 3, 5, each just before that
                                      // voice renders.
                                      if (i % 16 == 0)
                                          poly.network.resetVoice (i % 7);

                                      poly.network.renderVoice (d.d, i % 7);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (auto* buffer : { &b, &v })
                                      for (int c = 0; c < numChannels; ++c)
                                          for (int s = 0; s < 64; ++s)
                                              if (! std::isfinite (buffer->getSample (c, s)))
                                                  ++badSamples;

                                  // Counted last, so a block the other thread sees has been both
                                  // rendered and checked.
                                  ++blocks;
                              }
                          });

    juce::Random random (11);

    // Goes on until both limits are met: 2000 changes made and 300 blocks rendered, however slowly
    // the renderer is scheduled.
    for (int i = 0; i < 2000 || blocks.load() < 300; ++i)
    {
        auto* node = i % 2 == 0 ? monoNode : static_cast<NodeBase*> (polyNode);
        // Indices follow the order in filterTree: 0 frequency, 1 Q, 2 gain, 3 smoothing, 4 mode.
        node->getParameter (0)->storeVoiceValue (200.0 + random.nextFloat() * 5000.0);
        node->getParameter (1)->storeVoiceValue (0.5 + random.nextFloat() * 5.0);
        node->getParameter (2)->storeVoiceValue (random.nextFloat() * 12.0 - 6.0);
        node->getParameter (4)->storeVoiceValue (random.nextInt (3));

        if (i % 50 == 0)
            node->getParameter (3)->storeVoiceValue (random.nextFloat() * 0.05);

        if (i % 10 == 0)
            node->reset();

        if (i % 97 == 0)
            (i % 2 == 0 ? monoTree : polyTree).setProperty (PropertyIds::Bypassed, (i / 97) % 2 == 1, nullptr);

        // What a display reads on every tick.
        const auto c = polyNode->getObject().getCoefficients();
        juce::ignoreUnused (c, polyNode->getObject().sampleRate.load());

        if (i % 100 == 0)
            std::this_thread::yield();
    }

    // The last values, then enough blocks for every voice to take them.
    polyTree.setProperty (PropertyIds::Bypassed, false, nullptr);
    polyNode->getParameter (0)->storeVoiceValue (1234.0);
    polyNode->getParameter (4)->storeVoiceValue (2.0);
    // Voices render in turn as i % 7, so even if one of the 20 blocks was already under way, the
    // other 19 reach each of the seven voices at least twice.
    const int target = blocks.load() + 20;

    while (blocks.load() < target)
        std::this_thread::yield();

    quit = true;
    // After the join nothing else touches the filters, so the reads below need no synchronisation.
    renderer.join();

    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_FALSE (polyNode->hasPendingReset());

    // Covers all 256 voices although only 0 to 6 were rendered: the values must also reach idle
    // voices.
    for (int v = 0; v < 256; ++v)
    {
        ASSERT_EQ (polyNode->getObject().getFilter (v).getFrequency(), 1234.0) << "voice " << v;
        ASSERT_EQ (polyNode->getObject().getFilter (v).getMode(), 2) << "voice " << v;
    }
}
} // namespace FilterNodeThreadsTest
