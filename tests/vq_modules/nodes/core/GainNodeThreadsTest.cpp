// "Gain", "Smoothing" and "Bypassed" of gain nodes changed on the message thread while another
// thread renders the networks (run under ThreadSanitizer by scripts/test --sanitize thread): the
// output stays finite, nothing allocates, and the last values reach every voice.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/core/GainNode.h"

#include <thread>

namespace GainNodeThreadsTest
{
using namespace vennet;
using namespace vennet::nodetest;

// The test's own thread plays the message thread and a second one renders. The two share only the
// nodes and the atomics below, so a data race reported by ThreadSanitizer points into the nodes or
// networks. The random phase checks for finite output and allocations. The fixed values set after
// it check that the last write wins.
TEST (GainNodeThreads, MessageThreadChangesMeetARenderingThreadCleanly)
{
    Holder mono, poly (true);
    auto& m = *mono.findOrCreateNetwork ("m");
    auto& p = *poly.findOrCreateNetwork ("p");
    auto monoTree = nodeTree ("g", "core.gain");
    auto polyTree = nodeTree ("g", "core.gain");
    // The casts also check the voice count: the mono network must build the one-voice object and
    // the polyphonic one the 256-voice object, or the pointer is null and the test stops before a
    // thread exists.
    auto* monoGain = dynamic_cast<OvraDspNodeBase<core::gain_impl<1>>*> (m.createNodesFromTree (true, monoTree, true));
    auto* polyGain = dynamic_cast<OvraDspNodeBase<core::gain_impl<256>>*> (p.createNodesFromTree (true, polyTree, true));
    ASSERT_NE (monoGain, nullptr);
    ASSERT_NE (polyGain, nullptr);
    dynamic_cast<NodeContainer*> (m.getRootNode())->addNode (monoGain);
    dynamic_cast<NodeContainer*> (p.getRootNode())->addNode (polyGain);
    m.prepareToPlay (44100.0, 64);
    p.prepareToPlay (44100.0, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };
    std::atomic<float> lastMono { 0.0f }, lastVoice { 0.0f };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64), v (2, 64);
                              Block d (v);

                              for (int i = 0; ! quit.load(); ++i)
                              {
                                  for (int c = 0; c < 2; ++c)
                                  {
                                      // Both buffers are processed in place, so they are refilled
                                      // for each block. Otherwise the gain would apply again to
                                      // already attenuated samples, and the closing comparison
                                      // with 0.5 times the gain would not hold.
                                      juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, 64);
                                      juce::FloatVectorOperations::fill (v.getWritePointer (c), 0.5f, 64);
                                  }

                                  {
                                      // Only rendering is inside the counted scope. The counter is
                                      // read before the scope closes, and the sample checks stay
                                      // outside.
                                      const ovra::test::ScopedAllocationCount count;
                                      m.process (b, nullptr);

                                      // 16 and 5 share no factor, so the resets go round the five
                                      // rendered voices: i = 0, 16, 32, 48 and 64 reset voices 0,
                                      // 1, 2, 3 and 4.
                                      if (i % 16 == 0)
                                          p.resetVoice (i % 5);

                                      p.renderVoice (d.d, i % 5);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (auto* buffer : { &b, &v })
                                      for (int c = 0; c < 2; ++c)
                                          for (int s = 0; s < 64; ++s)
                                              if (! std::isfinite (buffer->getSample (c, s)))
                                                  ++badSamples;

                                  // The last sample of the block is the furthest along any ramp.
                                  // Both values are stored before the block is counted, so a
                                  // thread that sees the count also finds them written.
                                  lastMono = b.getSample (1, 63);
                                  lastVoice = v.getSample (1, 63);
                                  ++blocks;
                              }
                          });

    juce::Random random (11);
    // A ValueTree is a handle to shared data, so setting a property on the returned copy changes
    // the node's own parameter.
    auto parameterValue = [] (juce::ValueTree node, const char* id)
    { return node.getChildWithName (PropertyIds::Parameters).getChildWithProperty (PropertyIds::ID, id); };

    // Both limits must be met: 3000 changes alone could be over before the renderer has properly
    // started.
    for (int i = 0; i < 3000 || blocks.load() < 300; ++i)
    {
        // Even steps change the mono node and odd ones the polyphonic node. The divisors 3, 11 and
        // 7 below are odd, so each kind of change reaches both.
        auto& tree = i % 2 == 0 ? monoTree : polyTree;
        auto* node = i % 2 == 0 ? static_cast<NodeBase*> (monoGain) : static_cast<NodeBase*> (polyGain);

        // The editor's way (the stored "Value") and the script's way (the parameter).
        if (i % 3 == 0)
            parameterValue (tree, "Gain").setProperty (PropertyIds::Value, -100.0 * random.nextDouble(), nullptr);
        else
            node->getParameter (0)->storeVoiceValue (-100.0 * random.nextDouble());

        if (i % 11 == 0)
            node->getParameter (1)->storeVoiceValue (random.nextInt (40));

        if (i % 7 == 0)
            tree.setProperty (PropertyIds::Bypassed, random.nextBool(), nullptr);

        if (i % 500 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The last values, set while the renderer runs: -6 dB without a ramp, not bypassed.
    for (auto* node : { static_cast<NodeBase*> (monoGain), static_cast<NodeBase*> (polyGain) })
    {
        // Smoothing goes to zero first, so that the gain change after it does not start with a
        // ramp time left by the loop.
        node->getParameter (1)->storeVoiceValue (0.0);
        node->getParameter (0)->storeVoiceValue (-6.0);
    }

    // The random phase may have left either node bypassed.
    monoTree.setProperty (PropertyIds::Bypassed, false, nullptr);
    polyTree.setProperty (PropertyIds::Bypassed, false, nullptr);

    // Long enough for a crossfade that has just begun to end.
    const int seen = blocks.load();

    // Forty blocks are 2560 samples for the mono node, about 58 ms, but the voices take turns, so
    // each gets only about 8 blocks, or 512 samples.
    while (blocks.load() < seen + 40)
        std::this_thread::yield();

    quit = true;
    renderer.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
    // -6 dB is a factor of about 0.50119, so the input of 0.5 comes out as about 0.25059.
    const float expected = 0.5f * (float) std::pow (10.0, -6.0 * 0.05);
    EXPECT_FLOAT_EQ (lastMono.load(), expected);
    EXPECT_FLOAT_EQ (lastVoice.load(), expected);

    // Only voices 0 to 4 were rendered, so this shows that a stored gain also reaches voices that
    // never played. Doubling takes the input level of 0.5 out again and leaves the bare gain
    // factor.
    for (int v = 0; v < 256; ++v)
        ASSERT_FLOAT_EQ (polyGain->getObject().getSmoother (v).getTargetValue(), expected * 2.0f) << "voice " << v;
}
} // namespace GainNodeThreadsTest
