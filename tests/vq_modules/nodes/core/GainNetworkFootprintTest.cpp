// What a network of many plain gains costs: the heap a restored and prepared network of 10,000
// gains holds (no signal history, one voice record per parameter in a network of one voice,
// method tables shared per script class, no ramp buffer in a gain, no crossfade buffer of its own
// in any node, one tree listener per parameter), and how long a structural edit of a
// 100-gain network keeps the audio entry out (counted by the network's own busy-block counter
// while a thread renders blocks at the pace of a real device); edits among 1,000 sources keep it
// out not at all, and leave the network rendering as one built with their result at once.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/nodes/ModulationSourceNode.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <malloc.h>
#include <thread>
#include <vector>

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

/** A device's callback on a thread of its own while it lives: one 512-sample block of the
    network per block period at the prepared rate (ten times less often in a sanitizer build when
    asked, for edits that hold the lock and run several times slower there). */
struct DeviceThread
{
    explicit DeviceThread (DspNetwork& n, bool slowerInSanitizerBuilds = true)
        : network (n),
          blockPeriod (std::chrono::microseconds (
              (juce::int64) (512.0e6 / n.getSampleRate() * (ovra::test::sanitizerBuild && slowerInSanitizerBuilds ? 10.0 : 1.0))))
    {
        thread = std::thread ([this]
        {
            juce::AudioSampleBuffer b (2, 512);

            while (running.load())
            {
                b.clear();
                network.process (b, nullptr);
                std::this_thread::sleep_for (blockPeriod);
            }
        });
    }

    ~DeviceThread() { stop(); }

    void stop()
    {
        running.store (false);

        if (thread.joinable())
            thread.join();
    }

    DspNetwork& network;
    const std::chrono::microseconds blockPeriod;
    std::atomic<bool> running { true };
    std::thread thread;
};

/** Renders blocks at a device's pace while the network is edited ten times (a node added, then
    taken out): the most blocks one edit found the network lock taken. */
int worstBusyBlocksOfAnEdit (DspNetwork& network)
{
    DeviceThread audio (network);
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

    audio.stop();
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

/** A math node of the network whose "Value" is v: order-dependent arithmetic, so a child listed
    at the wrong place changes the output. */
juce::ValueTree mathNodeTree (const juce::String& id, const juce::String& path, double v)
{
    auto t = nodeTree (id, path);
    t.getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (parameterTree ("Value", v, 0.0, 2.0), nullptr);
    return t;
}

/** Renders `numBlocks` blocks of a fixed two-channel input after a reset: the samples, in order. */
std::vector<float> renderAfterReset (DspNetwork& network, int numBlocks)
{
    network.resetVoice();
    std::vector<float> out;
    juce::AudioSampleBuffer b (2, 512);

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                b.setSample (c, i, (float) std::sin (0.01 * (block * 512 + i) + c));

        EXPECT_TRUE (network.process (b, nullptr));

        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), b.getReadPointer (c), b.getReadPointer (c) + 512);
    }

    return out;
}

TEST (GainNetworkFootprint, InsertsRemovesAndMovesAmongAThousandModulationSourcesGiveNoDryOrLateBlock)
{
    // Peaks and tables pass their input on (the ramp, sequencer and timer write over it), so
    // every node's place in the list shows in the output.
    Holder holder;
    holder.readNetworks (stateWithNodes (1000, { "core.peak", "core.table" }));
    auto* network = holder.getActiveNetwork();
    ASSERT_NE (network, nullptr);
    // Not the rate a node assumes before its first prepare.
    network->prepareToPlay (48000.0, 512.0);
    network->setCountsLateBlocks (true);

    // At the device's own pace in every build: the edits keep the renderer out of nothing.
    DeviceThread device (*network, false);

    // The edits come while blocks are rendered: the first block has gone by.
    while (network->getNumRenderedBlocks() == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const int busyBefore = network->getNumBusyBlocks();
    const auto lateBefore = network->getNumLateBlocks();
    const auto renderedBefore = network->getNumRenderedBlocks();
    auto nodes = network->getValueTree().getChild (0).getChildWithName (PropertyIds::Nodes);

    for (int edit = 0; edit < 20; ++edit)
    {
        // A filter needs its prepare (its coefficients follow the rate): one left unprepared
        // renders differently.
        const auto id = "e" + juce::String (edit);
        const auto tree = edit % 3 == 0   ? mathNodeTree (id, "math.mul", 0.5 + 0.05 * edit)
                          : edit % 3 == 1 ? mathNodeTree (id, "math.add", 0.5 + 0.05 * edit)
                                          : nodeTree (id, "filters.one_pole");
        auto* node = network->createNodesFromTree (false, tree, true);
        ASSERT_NE (node, nullptr);
        nodes.addChild (node->getValueTree(), nodes.getNumChildren() - (edit * 97) % 40, nullptr);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));

        // A move of an added node and of a source, and a source taken out.
        nodes.moveChild (nodes.indexOf (node->getValueTree()), (edit * 53 + 11) % nodes.getNumChildren(), nullptr);
        nodes.moveChild ((edit * 31) % nodes.getNumChildren(), (edit * 71 + 5) % nodes.getNumChildren(), nullptr);
        nodes.removeChild ((edit * 43 + 7) % nodes.getNumChildren(), nullptr);
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    // At least as many blocks as edits went by, so the edits met a rendering network.
    while (network->getNumRenderedBlocks() < renderedBefore + 20)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    device.stop();

    EXPECT_EQ (network->getNumBusyBlocks() - busyBefore, 0);
    // A sanitizer build's blocks take several times their CPU time.
    if (! ovra::test::sanitizerBuild)
    {
        EXPECT_EQ (network->getNumLateBlocks() - lateBefore, 0);
    }

    ASSERT_EQ (nodes.getNumChildren(), 1000);

    // The renderer walks the children in the tree's order.
    auto* root = dynamic_cast<NodeContainer*> (network->getRootNode());
    ASSERT_EQ (root->getNumChildNodes(), 1000);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (root->getChildNode (i)->getValueTree(), nodes.getChild (i)) << "child " << i;

    // The independent reference: a network built from the edited tree at once, prepared whole.
    juce::ValueTree state ("Processor"), networks (PropertyIds::Networks);
    networks.appendChild (network->getValueTree().createCopy(), nullptr);
    state.appendChild (networks, nullptr);
    Holder fresh;
    fresh.readNetworks (state);
    auto* reference = fresh.getActiveNetwork();
    ASSERT_NE (reference, nullptr);
    reference->prepareToPlay (48000.0, 512.0);

    const auto edited = renderAfterReset (*network, 8);
    const auto built = renderAfterReset (*reference, 8);
    ASSERT_EQ (edited.size(), built.size());

    size_t firstDifference = edited.size();

    for (size_t i = 0; i < edited.size() && firstDifference == edited.size(); ++i)
        if (edited[i] != built[i])
            firstDifference = i;

    EXPECT_EQ (firstDifference, edited.size()) << "edited " << edited[juce::jmin (firstDifference, edited.size() - 1)] << ", built "
                                               << built[juce::jmin (firstDifference, edited.size() - 1)];

    // The arithmetic reached the output: the inserted nodes are listed and prepared.
    float peak = 0.0f;

    for (auto v : edited)
        peak = juce::jmax (peak, std::abs (v));

    EXPECT_GT (peak, 0.0f);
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
