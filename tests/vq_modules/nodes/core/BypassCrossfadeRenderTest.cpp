// Bypass crossfades of gains in a restored network, rendered at several block sizes: a gain in
// the root chain, and a chain whose own crossfade runs at the same time as that of the gain inside
// it (two fades nested), then all three fading back together. The output is held to a
// double-precision model of the linear fades and, bit for bit, to what the renderer gave when
// every node kept a crossfade buffer of its own.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "nodegraph/containers/ChainNode.h"

#include <cmath>
#include <cstring>
#include <map>

namespace BypassCrossfadeRenderTest
{
using namespace vennet;
using namespace vennet::nodetest;

constexpr double sampleRate = 44100.0;
constexpr int totalSamples = 2048;

juce::ValueTree gainTree (const juce::String& id, double decibels, double rampMs)
{
    auto t = nodeTree (id, "core.gain");
    t.setProperty (PropertyIds::BypassRampTimeMs, rampMs, nullptr);
    auto parameters = t.getOrCreateChildWithName (PropertyIds::Parameters, nullptr);
    parameters.appendChild (parameterTree ("Gain", decibels, -100.0, 0.0), nullptr);
    parameters.appendChild (parameterTree ("Smoothing", 0.0, 0.0, 1000.0), nullptr);
    return t;
}

/** Root chain: "g1" (-6 dB, 5 ms), then chain "c" (3 ms) holding "g2" (-12 dB, 2 ms). */
juce::ValueTree state()
{
    Holder h;
    auto tree = h.findOrCreateNetwork ("net")->getValueTree().createCopy();
    auto nodes = tree.getChild (0).getOrCreateChildWithName (PropertyIds::Nodes, nullptr);
    nodes.appendChild (gainTree ("g1", -6.0, 5.0), nullptr);

    auto chain = nodeTree ("c", "container.chain");
    chain.setProperty (PropertyIds::BypassRampTimeMs, 3.0, nullptr);
    chain.getOrCreateChildWithName (PropertyIds::Nodes, nullptr).appendChild (gainTree ("g2", -12.0, 2.0), nullptr);
    nodes.appendChild (chain, nullptr);

    juce::ValueTree s ("Processor"), networks (PropertyIds::Networks);
    networks.appendChild (tree, nullptr);
    s.appendChild (networks, nullptr);
    return s;
}

float input (int channel, int i) { return (float) (0.5 * std::sin (0.013 * (i + 1) * (channel + 1)) + 0.25 * std::cos (0.0007 * i)); }

/** One toggle: the node, its new state and the sample from which it is asked for. */
struct Toggle
{
    const char* id;
    bool bypassed;
    int at;
};

const Toggle toggles[] = { { "g1", true, 300 }, { "c", true, 700 }, { "g2", true, 700 },
                           { "g1", false, 1300 }, { "c", false, 1300 }, { "g2", false, 1300 } };

/** A linear fade of `steps` samples: the gain from 1 (playing) or 0 (bypassed) at sample i, when
    the changes of node `id` are taken up by the blocks that start at or after their sample. A
    bypassed chain that has ended its fade does not process its gain; the gain's fade is shorter
    than the chain's, so it has ended by then. */
double fadeGain (const char* id, int steps, int blockSize, int i)
{
    double g = 1.0;

    for (const auto& t : toggles)
    {
        if (std::strcmp (t.id, id) != 0)
            continue;

        const int start = (t.at + blockSize - 1) / blockSize * blockSize;

        if (i < start)
            break;

        const double from = g, to = t.bypassed ? 0.0 : 1.0;
        const int n = i - start + 1;
        g = n >= steps ? to : from + (to - from) * (double) n / (double) steps;
    }

    return g;
}

double model (int channel, int i, int blockSize)
{
    const double x = input (channel, i);
    const double k1 = std::pow (10.0, -6.0 * 0.05), k2 = std::pow (10.0, -12.0 * 0.05);
    const double b1 = fadeGain ("g1", 220, blockSize, i), bc = fadeGain ("c", 132, blockSize, i), b2 = fadeGain ("g2", 88, blockSize, i);
    const double y = x * ((1.0 - b1) + k1 * b1);
    const double inner = y * ((1.0 - b2) + k2 * b2);
    return y * (1.0 - bc) + inner * bc;
}

juce::uint64 fnv (juce::uint64 h, float v)
{
    juce::uint32 bits;
    std::memcpy (&bits, &v, sizeof (bits));

    for (int b = 0; b < 4; ++b)
    {
        h ^= (bits >> (8 * b)) & 0xff;
        h *= 1099511628211ull;
    }

    return h;
}

TEST (BypassCrossfadeRender, NestedFadesAtEveryBlockSizeFollowTheModelAndTheEarlierRenderBitForBit)
{
    struct Row
    {
        int blockSize;
        juce::uint64 hash;
    };

    // The hashes of the output's float bits, as the renderer gave them with a crossfade buffer
    // in every node.
    const Row rows[] = { { 1, 17970937895637109525ull },
                         { 8, 17201854655045810606ull },
                         { 64, 18021861888154315740ull },
                         { 200, 14805585690332189471ull },
                         { 512, 15576486530012809646ull } };

    for (const auto& row : rows)
    {
        Holder holder;
        holder.readNetworks (state());
        auto* network = holder.getActiveNetwork();
        ASSERT_NE (network, nullptr);
        ASSERT_EQ (network->getNumNodes(), 4);
        network->prepareToPlay (sampleRate, row.blockSize);

        std::map<juce::String, NodeBase*> byId;

        for (int i = 0; i < network->getNumNodes(); ++i)
            byId[network->getNode (i)->readId()] = network->getNode (i);

        ASSERT_EQ (byId.size(), 4u);
        auto* chain = dynamic_cast<ChainNode*> (byId["c"]);
        ASSERT_NE (chain, nullptr);

        juce::uint64 hash = 14695981039346656037ull;
        double worst = 0.0;
        juce::AudioSampleBuffer b (2, row.blockSize);

        for (int start = 0; start < totalSamples; start += row.blockSize)
        {
            for (const auto& t : toggles)
                if (t.at > start - row.blockSize && t.at <= start)
                    byId[t.id]->getValueTree().setProperty (PropertyIds::Bypassed, t.bypassed, nullptr);

            chain->deliverPropertyChanges();

            const int n = juce::jmin (row.blockSize, totalSamples - start);
            b.setSize (2, n, false, false, true);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    b.setSample (c, i, input (c, start + i));

            network->process (b, nullptr);

            for (int i = 0; i < n; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    hash = fnv (hash, b.getSample (c, i));
                    worst = juce::jmax (worst, std::abs ((double) b.getSample (c, i) - model (c, start + i, row.blockSize)));
                }
        }

        EXPECT_LT (worst, 2.0e-6) << "block size " << row.blockSize;
        EXPECT_EQ (hash, row.hash) << "block size " << row.blockSize;
    }
}
} // namespace BypassCrossfadeRenderTest
