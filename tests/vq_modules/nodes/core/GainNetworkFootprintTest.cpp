// What a network of many plain gains costs: the heap a restored and prepared network of 10,000
// gains holds (no signal history, one voice record per parameter in a network of one voice,
// method tables shared per script class, no ramp buffer in a gain, no crossfade buffer of its own
// in any node, one tree listener per parameter), and how long a structural edit of a
// 100-gain network keeps the audio entry out (counted by the network's own busy-block counter
// while a thread renders blocks at the pace of a real device).
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/nodes/ModulationSourceNode.h"

#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <thread>

namespace GainNetworkFootprintTest
{
using namespace vennet;
using namespace vennet::nodetest;

/** Bytes the heap hands out now (small blocks and mapped ones). */
size_t heapInUse()
{
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

/** A stored network of n nodes, their paths taken from the list in turn. */
juce::ValueTree stateWithNodes (int n, const juce::StringArray& paths)
{
    Holder h;
    auto tree = h.findOrCreateNetwork ("net")->getValueTree().createCopy();
    auto nodes = tree.getChild (0).getOrCreateChildWithName (PropertyIds::Nodes, nullptr);

    for (int i = 0; i < n; ++i)
        nodes.appendChild (nodeTree ("g" + juce::String (i), paths[i % paths.size()]), nullptr);

    juce::ValueTree state ("Processor"), networks (PropertyIds::Networks);
    networks.appendChild (tree, nullptr);
    state.appendChild (networks, nullptr);
    return state;
}

juce::ValueTree stateWithGains (int n) { return stateWithNodes (n, { "core.gain" }); }

TEST (GainNetworkFootprint, TenThousandRestoredAndPreparedGainsFitInAHundredMegabytes)
{
    const auto state = stateWithGains (10000);
    Holder holder;
    const auto before = heapInUse();
    holder.readNetworks (state);
    auto* network = holder.getActiveNetwork();
    ASSERT_NE (network, nullptr);
    ASSERT_EQ (network->getNumNodes(), 10001);
    network->prepareToPlay (44100.0, 512.0);
    const auto used = heapInUse() - before;

    // What a gain holds: its node object, two parameters, their listeners and its tree; the
    // crossfade buffers are the network's, a few in all.
    const double megabytes = (double) used / (1024.0 * 1024.0);
    std::printf ("10000 gains: %.1f MB (goal: at most 100 MB)\n", megabytes);
    EXPECT_LE (megabytes, 100.0);
    EXPECT_LE (network->getCrossfadeScratch()->getNumFloats(), (size_t) (4 * 2 * 512));
}

TEST (GainNetworkFootprint, TenThousandModulationSourcesWithoutADisplayFitInAHundredMegabytes)
{
    // A source keeps a history only once a display asks for one.
    const auto state = stateWithNodes (10000, { "core.peak" });
    Holder holder;
    const auto before = heapInUse();
    holder.readNetworks (state);
    auto* network = holder.getActiveNetwork();
    ASSERT_NE (network, nullptr);
    ASSERT_EQ (network->getNumNodes(), 10001);
    network->prepareToPlay (44100.0, 512.0);
    const auto used = heapInUse() - before;

    const double megabytes = (double) used / (1024.0 * 1024.0);
    std::printf ("10000 peaks: %.1f MB (goal: at most 100 MB)\n", megabytes);
    EXPECT_LE (megabytes, 100.0);
    EXPECT_EQ (dynamic_cast<ModulationSourceNode*> (network->findNode ("g0"))->getHistoryWriteIndex(), -1);
}

/** Renders blocks at a device's pace while the network is edited ten times (a node added, then
    taken out): the most blocks one edit found the network lock taken. */
int worstBusyBlocksOfAnEdit (DspNetwork& network)
{
    // The audio side: one 512-sample block every 11.6 ms, as a device asks for them. A sanitizer
    // build runs the edit several times slower, so its device asks ten times less often.
    const auto blockPeriod = std::chrono::microseconds (ovra::test::sanitizerBuild ? 116100 : 11610);
    std::atomic<bool> running { true };
    std::thread audio ([&]
    {
        juce::AudioSampleBuffer b (2, 512);

        while (running.load())
        {
            b.clear();
            network.process (b, nullptr);
            std::this_thread::sleep_for (blockPeriod);
        }
    });

    auto root = network.getValueTree().getChild (0).getChildWithName (PropertyIds::Nodes);
    int worst = 0;

    // Each edit adds a gain and takes it out again; each gives the renderer one chance to find
    // the lock taken, at most, when it is held for less than one block.
    for (int edit = 0; edit < 10; ++edit)
    {
        const int busyBefore = network.getNumBusyBlocks();
        auto* node = network.createNodesFromTree (false, nodeTree ("extra", "core.gain"), true);

        if (node == nullptr)
        {
            ADD_FAILURE() << "no node made";
            break;
        }

        root.appendChild (node->getValueTree(), nullptr);
        const int afterAdd = network.getNumBusyBlocks() - busyBefore;
        root.removeChild (node->getValueTree(), nullptr);
        const int afterRemove = network.getNumBusyBlocks() - busyBefore - afterAdd;
        worst = juce::jmax (worst, afterAdd, afterRemove);
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    running.store (false);
    audio.join();
    return worst;
}

TEST (GainNetworkFootprint, AStructuralEditOfAThousandModulationSourcesKeepsTheAudioEntryOutForLessThanABlock)
{
    Holder holder;
    holder.readNetworks (stateWithNodes (1000, { "core.peak", "core.ramp", "core.table", "core.seq", "core.timer" }));
    auto* network = holder.getActiveNetwork();
    ASSERT_NE (network, nullptr);
    ASSERT_EQ (network->getNumNodes(), 1001);
    network->prepareToPlay (44100.0, 512.0);
    EXPECT_LE (worstBusyBlocksOfAnEdit (*network), 1);
}

TEST (GainNetworkFootprint, AStructuralEditOfAHundredGainsKeepsTheAudioEntryOutForLessThanABlock)
{
    Holder holder;
    holder.readNetworks (stateWithGains (100));
    auto* network = holder.getActiveNetwork();
    ASSERT_NE (network, nullptr);
    network->prepareToPlay (44100.0, 512.0);
    EXPECT_LE (worstBusyBlocksOfAnEdit (*network), 1);
}
} // namespace GainNetworkFootprintTest
