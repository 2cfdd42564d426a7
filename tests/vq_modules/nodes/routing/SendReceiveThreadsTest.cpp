// "Connection" changed and receive nodes made and deleted on the message thread while another
// thread renders the network (run under ThreadSanitizer by scripts/test --sanitize thread, and
// under AddressSanitizer for the deleted nodes): every block is rendered with one link or none,
// never a half-changed one, and never reads a receive node that is going.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/routing/SendReceiveTestRig.h"

#include <thread>

namespace SendReceiveThreadsTest
{
using namespace vennet;
using namespace vennet::routingtest;

TEST (SendReceiveThreads, LinksChangeAndReceiveNodesGoWhileAnotherThreadRenders)
{
    Rig rig;
    auto* sendNode = rig.add (sendTree ("s", "a"));
    ASSERT_NE (sendNode, nullptr);
    ASSERT_NE (rig.add (receiveTree ("a", 1.0)), nullptr);
    ASSERT_NE (rig.add (receiveTree ("b", 1.0)), nullptr);
    sendNode->checkInitialise();
    rig.network.prepareToPlay (44100.0, 64);
    auto connection = connectionTree (sendNode);
    auto* send = sendObject (sendNode);
    ASSERT_NE (send->getReceiveNode(), nullptr);

    // The send passes 0.5 on; the one receive node linked adds it once: a whole block of 1.0,
    // or of 0.5 while none is linked.
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, badBlocks { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);

                              while (! quit.load())
                              {
                                  for (int c = 0; c < 2; ++c)
                                      juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, 64);

                                  rig.network.process (b, nullptr);
                                  const float first = b.getSample (0, 0);

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (b.getSample (c, s) != first || (first != 0.5f && first != 1.0f))
                                              ++badBlocks;

                                  ++blocks;
                              }
                          });

    auto nodes = rig.network.getRootNode()->getValueTree().getChildWithName (PropertyIds::Nodes);
    const char* texts[] = { "a", "b", "", "nothing", "a" };

    for (int i = 0; i < 300 || blocks.load() < 300; ++i)
    {
        connection.setProperty (PropertyIds::Value, texts[i % 5], nullptr);

        if (i % 10 == 0)
        {
            // A new receive node, linked, then deleted while linked.
            auto* c = rig.add (receiveTree ("c", 1.0));

            if (c == nullptr)
            {
                ADD_FAILURE() << "no receive node made";
                break;
            }

            connection.setProperty (PropertyIds::Value, "c", nullptr);
            EXPECT_EQ (send->getReceiveNode(), receiveObject (c));
            std::this_thread::yield();
            nodes.removeChild (c->getValueTree(), nullptr);
            EXPECT_TRUE (rig.network.deleteIfUnused ("c"));
            EXPECT_EQ (send->getReceiveNode(), nullptr);
        }

        if (i % 50 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (i > 100000)
            break;
    }

    quit = true;
    renderer.join();

    EXPECT_EQ (badBlocks.load(), 0);
    EXPECT_GE (blocks.load(), 300);
}
} // namespace SendReceiveThreadsTest
