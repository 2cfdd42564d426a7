// Every parameter of the ramp, oscillator, smoother, fm and ovra_mod nodes moved on the message
// thread, with resets there, while another thread renders, resets and sends note-ons to two voices
// of a polyphonic network holding all five (run under ThreadSanitizer by scripts/test --sanitize
// thread): the output stays finite, nothing allocates, and the last values reach every voice.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/core/FmNode.h"
#include "vq_modules/nodes/core/OscillatorNode.h"
#include "vq_modules/nodes/core/OvraModNode.h"
#include "vq_modules/nodes/core/RampNode.h"
#include "vq_modules/nodes/core/SmootherNode.h"

#include <thread>

namespace SourceNodesThreadsTest
{
using namespace vennet;
using namespace vennet::nodetest;

// The message thread first moves random parameters while the renderer runs, then stores one known
// value in each node and waits for further blocks. The states are compared only after the renderer
// has been joined, so those reads need no synchronisation of their own.
TEST (SourceNodesThreads, MessageThreadChangesMeetTwoRenderingVoicesCleanly)
{
    Holder poly (true);
    auto& n = *poly.findOrCreateNetwork ("p");
    std::vector<NodeBase*> nodes;

    for (const char* path : { "core.ramp", "core.oscillator", "core.smoother", "core.fm", "core.ovra_mod" })
    {
        // The node id is the part after the dot, "ramp" for "core.ramp", which gives each node in
        // the network a different one.
        auto* node = n.createNodesFromTree (true, nodeTree (juce::String (path).fromFirstOccurrenceOf (".", false, false), path), true);
        ASSERT_NE (node, nullptr) << path;
        dynamic_cast<NodeContainer*> (n.getRootNode())->addNode (node);
        // The position in this list matters below: 0 is the ramp, 1 the oscillator, 2 the
        // smoother, 3 fm and 4 ovra_mod.
        nodes.push_back (node);
    }

    n.prepareToPlay (44100.0, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer v (2, 64);
                              Block d (v);

                              for (int i = 0; ! quit.load(); ++i)
                              {
                                  v.clear();

                                  {
                                      // The scope covers the network calls only. It ends before
                                      // the samples are examined, and its count is added to the
                                      // total while it is still open.
                                      const ovra::test::ScopedAllocationCount count;

                                      if (i % 16 == 0)
                                      {
                                          n.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 64, 100, 1), i % 2);
                                          n.resetVoice (i % 2);
                                      }

                                      n.renderVoice (d.d, i % 2);
                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (! std::isfinite (v.getSample (c, s)))
                                              ++badSamples;

                                  ++blocks;
                              }
                          });

    // The fixed seed repeats the same parameter choices and values in each run; how they
    // interleave with the rendering still varies.
    juce::Random random (5);

    // Goes on until both hold: 3000 changes made and 300 blocks rendered. A slow renderer
    // therefore prolongs the loop instead of leaving the changes without a counterpart.
    for (int i = 0; i < 3000 || blocks.load() < 300; ++i)
    {
        auto* node = nodes[(size_t) (i % (int) nodes.size())];
        const int index = random.nextInt (node->getNumParameters());
        auto* p = node->getParameter (index);
        // Looks the range up by the same index as the parameter, so both must keep the same order.
        // With a range of 1 to 16, a draw of 0.5 stores 1 + 15 * 0.5 = 8.5.
        const auto range = node->getValueTree().getChildWithName (PropertyIds::Parameters).getChild (index);
        const double lo = range[PropertyIds::MinValue], hi = range[PropertyIds::MaxValue];
        p->storeVoiceValue (lo + (hi - lo) * random.nextDouble());

        // 97 is no multiple of the five nodes, so the resets move round them: i = 0, 97, 194, 291
        // and 388 reach nodes 0, 2, 4, 1 and 3.
        if (i % 97 == 0)
            node->reset();

        if (i % 500 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    nodes[0]->getParameter (0)->storeVoiceValue (10.0);
    nodes[1]->getParameter (2)->storeVoiceValue (3.0);
    nodes[2]->getParameter (1)->storeVoiceValue (25.0);
    nodes[3]->getParameter (2)->storeVoiceValue (3.0);
    nodes[4]->getParameter (0)->storeVoiceValue (2.0);

    // Read after the last stores. The first block counted from here may have begun before them,
    // but the next three begin later and, as blocks alternate between the voices, cover both.
    const int seen = blocks.load();

    while (blocks.load() < seen + 4)
        std::this_thread::yield();

    quit = true;
    renderer.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);

    auto& ramp = dynamic_cast<OvraDspNodeBase<core::ramp_impl<256>>*> (nodes[0])->getObject();
    auto& osc = dynamic_cast<OvraDspNodeBase<core::oscillator_impl<256>>*> (nodes[1])->getObject();
    auto& smoother = dynamic_cast<OvraDspNodeBase<core::smoother_impl<256>>*> (nodes[2])->getObject();
    auto& fm = dynamic_cast<OvraDspNodeBase<core::fm>*> (nodes[3])->getObject();
    // The parameter was set to 2.0 and the index is expected to be 3, one higher.
    EXPECT_EQ (dynamic_cast<OvraDspNodeBase<core::ovra_mod>*> (nodes[4])->getObject().getModIndex(), 3);

    // Covers all 256 voices although only 0 and 1 were rendered: a value set on the message thread
    // must reach idle voices too.
    for (int v = 0; v < 256; ++v)
    {
        // The 10 stored above is in milliseconds: 0.01 s at 44100 Hz is 441 samples, so the
        // increment is 1/441, about 0.00227.
        ASSERT_DOUBLE_EQ (ramp.getState (v).increment, 1.0 / 0.01 / 44100.0) << "voice " << v;
        ASSERT_EQ (osc.getState (v).multiplier, 3.0) << "voice " << v;
        ASSERT_EQ (fm.getState (v).multiplier, 3.0) << "voice " << v;
        // For 25 ms the exponent is about -0.0057, which gives a coefficient near 0.9943.
        ASSERT_NEAR (smoother.getSmoother (v).getCoefficientB(), std::exp (-2.0 * 3.14159265358979 * 1000.0 / (25.0 * 44100.0)), 1e-6) << "voice " << v;
    }
}
} // namespace SourceNodesThreadsTest
