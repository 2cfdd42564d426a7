// The four values of gate, compressor and limiter nodes moved on the message thread while another
// thread renders the network (run under ThreadSanitizer by scripts/test --sanitize thread): the
// output and what the nodes send stay finite, nothing allocates, and the last values reach the
// kits.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/dynamics/DynamicsNodes.h"

#include <thread>

namespace DynamicsNodesThreadsTest
{
using namespace vennet;
using namespace vennet::nodetest;

// The order matters: the network is built and prepared before the renderer starts, and the nodes'
// final state is read only after it has been joined.
TEST (DynamicsNodesThreads, MessageThreadValuesMeetARenderingThreadCleanly)
{
    Holder holder;
    auto& n = *holder.findOrCreateNetwork ("n");
    juce::ValueTree trees[] = { nodeTree ("g", "dynamics.gate"), nodeTree ("c", "dynamics.comp"), nodeTree ("l", "dynamics.limiter") };
    NodeBase* nodes[3] = {};

    for (int i = 0; i < 3; ++i)
    {
        nodes[i] = n.createNodesFromTree (true, trees[i], true);
        ASSERT_NE (nodes[i], nullptr);
        dynamic_cast<NodeContainer*> (n.getRootNode())->addNode (nodes[i]);
    }

    auto* sink = addNode<SinkNode> (n, nodeTree ("s", "test.sink"));
    // Gives the compressor a live modulation target, so what it sends while its values move can be
    // checked at the end through the sink's received value.
    dynamic_cast<ModulationSourceNode*> (nodes[1])->addModulationTarget (sink->getParameter (0));
    n.prepareToPlay (44100.0, 64);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    // From here to the join no ASSERT may be used: it would return from the test with the thread
    // still joinable, and std::thread's destructor would then terminate the process.
    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);

                              for (int i = 0; ! quit.load(); ++i)
                              {
                                  // The phase runs on across blocks (block 1 starts at sample 64),
                                  // so the input has no jump at block edges. The second channel is
                                  // one radian ahead.
                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          b.setSample (c, s, 0.9f * (float) std::sin (0.03 * (i * 64 + s) + c));

                                  {
                                      const ovra::test::ScopedAllocationCount count;
                                      n.process (b, nullptr);

                                      // Resets rotate through the nodes because 32 is not a
                                      // multiple of 3: blocks 0, 32, 64 and 96 reset nodes 0, 2, 1
                                      // and 0.
                                      if (i % 32 == 0)
                                          nodes[i % 3]->reset();

                                      allocations += ovra::test::allocationCount.load();
                                  }

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (! std::isfinite (b.getSample (c, s)))
                                              ++badSamples;

                                  ++blocks;
                              }
                          });

    juce::Random random (7);
    // Scale of each parameter's random value. Index 0 gives -100 to 0, 1 and 2 give 0 to 250, and
    // 3 gives 1 to 33 after the added 1.0.
    const double ends[] = { -100.0, 250.0, 250.0, 32.0 };

    // Both conditions must be met: at least 3000 writes, and at least 300 rendered blocks however
    // slowly the renderer gets going.
    for (int i = 0; i < 3000 || blocks.load() < 300; ++i)
    {
        auto* node = nodes[i % 3];
        const int p = random.nextInt (4);
        const double v = random.nextDouble() * ends[p] + (p == 3 ? 1.0 : 0.0);

        // The editor's way (the stored "Value") and the script's way (the parameter).
        if (i % 3 == 0)
            trees[i % 3].getChildWithName (PropertyIds::Parameters).getChild (p).setProperty (PropertyIds::Value, v, nullptr);
        else
            node->getParameter (p)->storeVoiceValue (v);

        if (i % 500 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    for (auto* node : nodes)
    {
        node->getParameter (0)->storeVoiceValue (-30.0);
        node->getParameter (1)->storeVoiceValue (10.0);
        node->getParameter (2)->storeVoiceValue (20.0);
        node->getParameter (3)->storeVoiceValue (8.0);
    }

    // The block in progress may have begun before the last writes, so ten more counted blocks mean
    // at least nine that started after them.
    const int seen = blocks.load();

    while (blocks.load() < seen + 10)
        std::this_thread::yield();

    quit = true;
    renderer.join();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_TRUE (std::isfinite (sink->getObject().received));

    auto& gate = dynamic_cast<OvraDspNodeBase<dynamics::gate>*> (nodes[0])->getObject().getKit();
    auto& comp = dynamic_cast<OvraDspNodeBase<dynamics::comp>*> (nodes[1])->getObject().getKit();
    auto& lim = dynamic_cast<OvraDspNodeBase<dynamics::limiter>*> (nodes[2])->getObject().getKit();
    EXPECT_EQ (gate.getThreshold(), -30.0);
    EXPECT_EQ (gate.getTimes().getRelease(), 20.0);
    // The kit holds the ratio inverted, so a parameter of 8 reads back as 0.125.
    EXPECT_EQ (comp.getRatio(), 1.0 / 8.0);
    EXPECT_EQ (comp.getTimes().getAttack(), 10.0);
    EXPECT_EQ (lim.getAttack(), 10.0);
    // The limiter's 10 ms attack also sets its look-ahead: 0.010 * 44100 = 441 samples.
    EXPECT_EQ (lim.getLookAhead(), 441);
}
} // namespace DynamicsNodesThreadsTest
