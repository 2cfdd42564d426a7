// Parameters of the ramp envelope, sample-and-hold, bit crusher, phase delay and Haas nodes moved
// on the message thread (stored values and the script's way) while another thread renders mono
// and polyphonic networks of them (run under ThreadSanitizer by scripts/test --sanitize thread):
// the output stays finite, nothing allocates, and the last values reach every voice.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/fx/BitCrushNode.h"
#include "vq_modules/nodes/fx/HaasNode.h"
#include "vq_modules/nodes/fx/PhaseDelayNode.h"
#include "vq_modules/nodes/fx/SampleAndHoldNode.h"

#include <thread>

namespace EffectNodesThreadsTest
{
using namespace vennet;
using namespace vennet::nodetest;

// The order matters: the end of the test addresses the nodes by these indices, 1 for the
// sample-and-hold up to 4 for the Haas node.
const char* const paths[] = { "core.ramp_envelope", "fx.sampleandhold", "fx.bitcrush", "fx.phase_delay", "fx.haas" };

struct Network
{
    explicit Network (bool polyphonic) : holder (polyphonic), network (*holder.findOrCreateNetwork ("n"))
    {
        for (const char* path : paths)
        {
            trees.push_back (nodeTree (juce::String (path).fromFirstOccurrenceOf (".", false, false), path));
            auto* node = network.createNodesFromTree (true, trees.back(), true);
            EXPECT_NE (node, nullptr) << path;
            dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);
            nodes.push_back (node);
        }

        // The rate and block size are fixed here: the renderer's buffers hold 64 samples, and the
        // delay and coefficient expected at the end follow from 44100 Hz.
        network.prepareToPlay (44100.0, 64);
    }

    // Must stay declared before network: members are initialised in declaration order, and the
    // reference is bound to what this holder returns.
    Holder holder;
    DspNetwork& network;
    std::vector<juce::ValueTree> trees;
    std::vector<NodeBase*> nodes;
};

TEST (EffectNodesThreads, MessageThreadChangesMeetARenderingThreadCleanly)
{
    Network mono (false), poly (true);
    std::atomic<bool> quit { false };
    // The renderer only counts into these atomics; the expectations on them run on the main thread
    // after the join.
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              // Buffers and event are built once, before any counting scope opens,
                              // so their own allocations are not counted.
                              juce::AudioSampleBuffer b (2, 64), v (2, 64);
                              Block d (v);
                              ovra::OvraEvent on (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);

                              for (int i = 0; ! quit.load(); ++i)
                              {
                                  for (int c = 0; c < 2; ++c)
                                  {
                                      for (int s = 0; s < 64; ++s)
                                      {
                                          // The phase runs on from block to block, as i * 64 + s
                                          // is the sample's position in the whole signal; c shifts
                                          // the second channel by one radian.
                                          b.setSample (c, s, (float) std::sin (0.1 * (i * 64 + s) + c));
                                          v.setSample (c, s, (float) std::sin (0.07 * (i * 64 + s) + c));
                                      }
                                  }

                                  {
                                      // The inner braces limit the counter to the rendering calls,
                                      // and its value is added to the total before the scope
                                      // closes.
                                      const ovra::test::ScopedAllocationCount count;
                                      mono.network.process (b, nullptr);

                                      // As 16 % 5 is 1, the restarted voice moves on each time:
                                      // block 0 restarts voice 0, block 16 voice 1, block 32 voice
                                      // 2. It is the same voice that is rendered next.
                                      if (i % 16 == 0)
                                      {
                                          poly.network.resetVoice (i % 5);
                                          poly.network.handleVoiceEvent (on, i % 5);
                                      }

                                      poly.network.renderVoice (d.d, i % 5);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (auto* buffer : { &b, &v })
                                      for (int c = 0; c < 2; ++c)
                                          for (int s = 0; s < 64; ++s)
                                              if (! std::isfinite (buffer->getSample (c, s)))
                                                  ++badSamples;

                                  // Counted last, so the main thread sees only blocks that are
                                  // rendered and checked.
                                  ++blocks;
                              }
                          });

    // A fixed seed repeats the same choices on each run; how they interleave with the rendering
    // still varies.
    juce::Random random (144);

    // Runs until both hold: 4000 changes made and 300 blocks rendered, so a slow renderer still
    // meets enough changes.
    for (int i = 0; i < 4000 || blocks.load() < 300; ++i)
    {
        // Networks alternate by i % 2 and the way of writing by i % 3, so six iterations cover
        // both ways on both networks.
        auto& n = i % 2 == 0 ? mono : poly;
        const int which = random.nextInt ((int) n.nodes.size());
        auto* node = n.nodes[(size_t) which];
        const int p = random.nextInt (node->getNumParameters());
        auto* parameter = node->getParameter (p);
        const auto range = parameter->data;
        const double lo = range[PropertyIds::MinValue], hi = range[PropertyIds::MaxValue];
        const double value = lo + (hi - lo) * random.nextDouble();

        // The editor's way (the stored "Value") and the script's way (the parameter).
        if (i % 3 == 0)
            parameter->data.setProperty (PropertyIds::Value, value, nullptr);
        else
            parameter->storeVoiceValue (value);

        if (i % 500 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The last values, set while the renderer runs.
    const double last[] = { 12.0, 9.0, 1000.0, -0.5 };

    // Index k + 1 skips the ramp envelope: 12 goes to the sample-and-hold, 9 to the bit crusher,
    // 1000 to the phase delay and -0.5 to the Haas node.
    for (auto* n : { &mono, &poly })
        for (int k = 0; k < 4; ++k)
            n->nodes[(size_t) k + 1]->getParameter (0)->storeVoiceValue (last[k]);

    const int seen = blocks.load();

    // The first block counted here may have begun before the last values were set; the later ones
    // start after them.
    while (blocks.load() < seen + 20)
        std::this_thread::yield();

    quit = true;
    // Joined before the node objects are read below, and before the locals the thread captured by
    // reference go away.
    renderer.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);

    auto* hold = dynamic_cast<OvraDspNodeBase<fx::sampleandhold_impl<256>>*> (poly.nodes[1]);
    auto* crush = dynamic_cast<OvraDspNodeBase<fx::bitcrush_impl<256>>*> (poly.nodes[2]);
    auto* phase = dynamic_cast<OvraDspNodeBase<fx::phase_delay_impl<256>>*> (poly.nodes[3]);
    auto* haas = dynamic_cast<OvraDspNodeBase<fx::haas_impl<256>>*> (poly.nodes[4]);
    ASSERT_TRUE (hold != nullptr && crush != nullptr && phase != nullptr && haas != nullptr);
    // The allpass coefficient (1 - r) / (1 + r) with r = 1000 / 22050, about 0.0454, gives about
    // 0.913. The comparison below is exact, so the float rounding here has to match the node's.
    const float k = (1.0f - (float) (1000.0 / 22050.0)) / (1.0f + (float) (1000.0 / 22050.0));

    // Only voices 0 to 4 were rendered, yet all 256 must hold the last values.
    for (int v = 0; v < 256; ++v)
    {
        ASSERT_EQ (hold->getObject().getData (v).holdFactor, 12) << v;
        ASSERT_EQ (crush->getObject().getBitDepth (v), 9.0f) << v;
        ASSERT_EQ (phase->getObject().getStage (1, v).coefficient, k) << v;
        // 0.5 * 0.02 s * 44100 Hz is 441 samples; a negative position delays the right channel and
        // leaves the left at 0.
        ASSERT_EQ (haas->getObject().getLine (1, v).getDelayTimeSamples(), 441) << v;
        ASSERT_EQ (haas->getObject().getLine (0, v).getDelayTimeSamples(), 0) << v;
    }
}
} // namespace EffectNodesThreadsTest
