// Macro values set and rendered on an audio thread while the message thread edits the connection
// trees: every block renders, nothing allocates on the audio thread, and (under ThreadSanitizer)
// nothing races.
#include <gtest/gtest.h>

#include "tests/nodegraph/containers/ContainerTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include "nodegraph/parameters/MacroParameter.h"

#include <thread>

namespace ParameterThreadsTest
{
using namespace vennet;
using namespace vennet::test;

// Runs a render loop on its own thread while the test's thread repeatedly builds, edits and
// removes the connections of one macro parameter. The network is prepared before the thread
// starts, and the two sides then share the network and a few atomics. The audio side only counts
// allocations and bad samples; the checks come after the join, when the counters are final.
TEST (ParameterThreads, MacroValuesOnTheAudioThreadWhileConnectionTreesChangeNeitherRaceNorAllocate)
{
    NetworkRig t;
    auto& network = t.network();
    auto* g = dynamic_cast<GainNode*> (t.add ("test.gain", "g"));
    auto* h = dynamic_cast<GainNode*> (t.add ("test.gain", "h"));
    ASSERT_TRUE (g != nullptr && h != nullptr);

    juce::ValueTree macroTree ("Parameter");
    macroTree.setProperty ("ID", "Macro", nullptr);
    // The audio thread sends values from 0 to 127, so the maximum matches the highest of them.
    macroTree.setProperty ("MaxValue", 127.0, nullptr);
    t.root().getValueTree().getOrCreateChildWithName ("Parameters", nullptr).appendChild (macroTree, nullptr);
    auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (t.root().findParameter ("Macro"));
    ASSERT_NE (macro, nullptr);
    network.prepareToPlay (44100.0, 512);

    auto& handler = network.getParameterHandler();
    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 }, allocations { 0 }, badSamples { 0 };

    std::thread audio ([&]
                       {
                           // Created once, outside the counted scope, so its own allocation does
                           // not enter the result.
                           juce::AudioSampleBuffer block (2, 64);
                           int i = 0;

                           while (! quit)
                           {
                               block.clear();
                               block.applyGain (0.0f);

                               for (int c = 0; c < 2; ++c)
                                   juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.5f, 64);

                               {
                                   // The scope covers just the parameter change and the rendering;
                                   // filling the input and checking the output stay outside it.
                                   const ovra::test::ScopedAllocationCount count;
                                   handler.setParameter (0, (float) (i++ % 128));
                                   network.process (block, nullptr);
                                   allocations += ovra::test::allocationCount.load();
                               }

                               for (int c = 0; c < 2; ++c)
                                   for (int s = 0; s < 64; ++s)
                                       if (! std::isfinite (block.getSample (c, s)) || std::abs (block.getSample (c, s)) > 100.0f)
                                           ++badSamples;

                               ++blocks;
                               std::this_thread::sleep_for (std::chrono::microseconds (20));
                           }
                       });

    auto connections = macro->getOrCreateConnectionTree();

    for (int round = 0; round < 40; ++round)
    {
        // Through the script method, by hand, with each operation, converter and an expression.
        g->getParameter (0)->addConnectionFrom ("fx.Macro");
        juce::ValueTree toH ("Connection");
        toH.setProperty ("NodeId", "h", nullptr);
        toH.setProperty ("ParameterId", "Gain", nullptr);
        toH.setProperty ("OpType", round % 2 == 0 ? "Multiply" : "Add", nullptr);
        // Appended before its range and converter are set, so the edits below hit a connection
        // that is already in the tree while audio runs.
        connections.appendChild (toH, nullptr);
        h->connectToBypass ("fx.Macro");

        // The minimum runs from 0.5 to 0.89 and stays above the maximum of 0.2, so the connection
        // ends up with reversed ends in each round.
        toH.setProperty ("MinValue", 0.5 + 0.01 * round, nullptr);
        toH.setProperty ("MaxValue", 0.2, nullptr);
        toH.setProperty ("OpType", "SetValue", nullptr);
        toH.setProperty ("Converter", round % 3 == 0 ? "Decibel2Gain" : "SubtractFromOne", nullptr);

        if (round % 8 == 0)
            toH.setProperty ("Expression", "input * 0.5", nullptr);

        network.getUIUpdater()->timerCallback();

        // Target removal, and the trees going one by one.
        if (round % 5 == 0)
        {
            // The local handle keeps the reference-counted tree alive between removal and
            // re-insertion. The next round calls g again, so the node object has to survive this.
            auto gTree = g->getValueTree();
            t.root().getNodesTree().removeChild (gTree, nullptr);
            t.root().getNodesTree().addChild (gTree, 0, nullptr);
        }

        while (connections.getNumChildren() > 0)
            connections.removeChild (0, nullptr);

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    // Let the audio thread run over the final state too.
    const int seen = blocks.load();
    // Waits for more than ten further blocks, rendered with the connections gone.
    ovra::test::pumpUntil ([&] { return blocks.load() > seen + 10; });
    // The flag has to be set before the join, or the loop would not end, and the join has to come
    // before the captured locals go out of scope.
    quit = true;
    audio.join();

    EXPECT_GT (blocks.load(), 10);
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_EQ (macro->getNumConnections(), 0);
}
} // namespace ParameterThreadsTest
