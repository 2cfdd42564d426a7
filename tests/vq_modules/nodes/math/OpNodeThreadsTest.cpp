// The operand of polyphonic maths nodes set on the message thread (through the parameter and, as
// a compiled network does, straight into the object) while another thread renders voices (run
// under ThreadSanitizer by scripts/test --sanitize thread): every block is the input times one
// of the values set, and the last value reaches every voice.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/math/OpNode.h"

#include <thread>

namespace OpNodeThreadsTest
{
using namespace vennet;
using namespace vennet::nodetest;

TEST (OpNodeThreads, OperandsSetOnTheMessageThreadMeetARenderingThreadCleanly)
{
    Holder poly (true);
    auto& network = *poly.findOrCreateNetwork ("p");
    auto* node = dynamic_cast<OvraDspNodeBase<math::OpNode<math::Operations::mul, 256>>*> (
        network.createNodesFromTree (true, nodeTree ("m", "math.mul"), true));
    ASSERT_NE (node, nullptr);
    dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);
    network.prepareToPlay (44100.0, 64);

    // The values set are multiples of 1/8: the products with 0.5 are exact.
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, badBlocks { 0 };

    std::thread renderer ([&]
                          {
                              juce::AudioSampleBuffer b (2, 64);
                              Block d (b);

                              for (int i = 0; ! quit.load(); ++i)
                              {
                                  for (int c = 0; c < 2; ++c)
                                      juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.5f, 64);

                                  network.renderVoice (d.d, i % 7);
                                  const float first = b.getSample (0, 0);
                                  const float eighths = first * 16.0f;

                                  for (int c = 0; c < 2; ++c)
                                      for (int s = 0; s < 64; ++s)
                                          if (b.getSample (c, s) != first || eighths != std::floor (eighths) || first < 0.0f || first > 0.5f)
                                              ++badBlocks;

                                  ++blocks;
                              }
                          });

    for (int i = 0; i < 4000 || blocks.load() < 300; ++i)
    {
        const double v = (double) (i % 9) / 8.0;

        if (i % 2 == 0)
            node->getParameter (0)->storeVoiceValue (v);
        else
            node->getObject().setValue (v);

        if (i % 500 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    // The parameter calls the object only where its own record changes, and the direct sets
    // above pass it by: the last value through it may equal its record already (0.25 when the
    // loop ends at 4000), so a different value goes first.
    node->getParameter (0)->storeVoiceValue (0.125);
    node->getParameter (0)->storeVoiceValue (0.25);
    const int seen = blocks.load();

    while (blocks.load() < seen + 10)
        std::this_thread::yield();

    quit = true;
    renderer.join();

    EXPECT_EQ (badBlocks.load(), 0);

    for (int voice = 0; voice < 256; ++voice)
        ASSERT_EQ (node->getObject().getOperand (voice), 0.25f) << "voice " << voice;
}
} // namespace OpNodeThreadsTest
