// A modulation source rendered on an audio thread while the message thread adds and removes its
// targets, changes their expressions, ranges, operations and "Enabled", prepares the network again
// and copies the history as the plotter does: every block renders, the audio thread allocates
// nothing, and (under ThreadSanitizer) nothing races.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/nodegraph/support/RenderingThread.h"

#include "nodegraph/nodes/ModulationSourceNode.h"

#include <thread>

namespace ModulationThreadsTest
{
using namespace vennet;
using namespace vennet::test;

TEST (ModulationThreads, TargetsAndHistoryChangeOnTheMessageThreadWhileTheAudioThreadEmits)
{
    NetworkRig t;
    auto& network = t.network();
    auto* src = dynamic_cast<ModSourceNode*> (t.add ("test.modsource", "src"));
    auto* r = dynamic_cast<RangedNode*> (t.add ("test.ranged", "r"));
    auto* g = dynamic_cast<GainNode*> (t.add ("test.gain", "g"));
    ASSERT_TRUE (src != nullptr && r != nullptr && g != nullptr);
    network.prepareToPlay (44100.0, 512);

    int i = 0;
    RenderingThread audio (
        network,
        [] (juce::AudioSampleBuffer& block)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.5f, block.getNumSamples());
        },
        [&] { src->obj.value.store ((double) (i++ % 100) * 0.01); });

    auto targetTrees = src->getOrCreateModulationTargetTree();
    juce::AudioBuffer<float> plot (1, ModulationSourceNode::historySize);
    int copied = 0;

    for (int round = 0; round < 30; ++round)
    {
        r->getParameter (0)->addConnectionFrom ("src");
        g->getParameter (0)->addConnectionFrom (createConnectionDragDescription ("src", "", true));

        for (auto child : targetTrees)
        {
            child.setProperty (PropertyIds::MinValue, round % 2 == 0 ? 0.1 : 0.9, nullptr);
            child.setProperty (PropertyIds::MaxValue, 0.5, nullptr);
            child.setProperty (PropertyIds::OpType, round % 3 == 0 ? "Multiply" : (round % 3 == 1 ? "Add" : "SetValue"), nullptr);
            child.setProperty (PropertyIds::Enabled, round % 4 != 0, nullptr);

            if (round % 5 == 0)
                child.setProperty (PropertyIds::Expression, "input * 0.5", nullptr);
            else if (round % 5 == 1)
                child.setProperty (PropertyIds::Expression, "", nullptr);
        }

        // The range listeners deliver here, as the plotter's tick copies.
        ovra::test::runMessageLoopFor (1);
        copied += src->fillAnalysisBuffer (plot);

        if (round % 10 == 9)
            network.prepareToPlay (44100.0, 512);

        if (round % 2 == 1)
            while (targetTrees.getNumChildren() > 0)
                targetTrees.removeChild (0, nullptr);

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    const int seen = audio.blocks.load();
    ovra::test::pumpUntil ([&] { return audio.blocks.load() > seen + 10; });
    audio.stop();

    EXPECT_GT (audio.blocks.load(), 10);
    EXPECT_GT (copied, 0);
    EXPECT_EQ (audio.allocations.load(), 0);
    EXPECT_EQ (audio.badSamples.load(), 0);
    EXPECT_EQ (src->getNumModulationTargets(), 0);
}
} // namespace ModulationThreadsTest
