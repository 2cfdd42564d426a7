// The cost of the matrix node: a network holding one matrix, rendered through the network's
// audio entry on blocks of 512 samples, beside the same channel copy written by hand. Two
// routings: a stereo swap (0 -> 1, 1 -> 0) and an 8-channel fan (every source to its own output
// and sent to the next one). Every block starts from the same input; the two sides' outputs
// are compared first and the sides alternate round after round. One "RATIO" line per case gives
// the medians of the CPU time per block (2000 blocks per measurement) and node / hand; above 1.3,
// or with a side that took no time, "GOAL MISSED" fails the run.
#include "bench/support/BlockTiming.h"
#include "bench/support/PeerConfiguration.h"
#include "nodegraph/containers/ChainNode.h"
#include "pools/ValueTreeConverters.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace MatrixNodeBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int blocksPerMeasurement = 2000;
constexpr double goal = 1.3;

struct Case
{
    const char* name;
    int numChannels;
    int sendOffset; // 0: no sends; else every source i is also sent to i + offset
    bool swap;
};

const Case cases[] = {
    { "stereo swap", 2, 0, true },
    { "8-channel fan", 8, 1, false },
};

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

juce::AudioSampleBuffer makeInput (const Case& k)
{
    juce::AudioSampleBuffer b (k.numChannels, blockSize);

    for (int c = 0; c < k.numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (float) std::sin (0.013 * i + c));

    return b;
}

juce::String routingText (const Case& k)
{
    juce::ValueTree v ("RoutingMatrix");
    v.setProperty ("NumSourceChannels", k.numChannels, nullptr);

    for (int i = 0; i < k.numChannels; ++i)
    {
        v.setProperty ("Channel" + juce::String (i), k.swap ? k.numChannels - 1 - i : i, nullptr);
        v.setProperty ("Send" + juce::String (i), k.sendOffset != 0 ? (i + k.sendOffset) % k.numChannels : -1, nullptr);
    }

    return ovra::ValueTreeConverters::convertValueTreeToBase64 (v);
}

struct NodeSide
{
    explicit NodeSide (const Case& k)
    {
        network = holder.findOrCreateNetwork ("bench");
        network->setNumChannels (k.numChannels);

        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "matrix", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, "routing.matrix", nullptr);
        juce::ValueTree properties (PropertyIds::Properties);
        juce::ValueTree p (PropertyIds::Property);
        p.setProperty (PropertyIds::ID, "EmbeddedData", nullptr);
        p.setProperty (PropertyIds::Value, routingText (k), nullptr);
        properties.appendChild (p, nullptr);
        tree.appendChild (properties, nullptr);

        auto* node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", "routing.matrix makes no node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    Holder holder;
    DspNetwork* network = nullptr;
};

/** The routing as one would write it for these two cases: copy the inputs aside, then write
    every output from the inputs that reach it. */
struct HandSide
{
    explicit HandSide (const Case& k) : kase (k), copy (k.numChannels, blockSize) {}

    void render (juce::AudioSampleBuffer& b)
    {
        const int numChannels = kase.numChannels;
        const int n = b.getNumSamples();
        auto* const* d = b.getArrayOfWritePointers();
        auto* const* in = copy.getArrayOfWritePointers();

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                in[c][i] = d[c][i];

        if (kase.swap)
        {
            for (int i = 0; i < n; ++i)
            {
                d[0][i] = in[1][i];
                d[1][i] = in[0][i];
            }

            return;
        }

        for (int c = 0; c < numChannels; ++c)
        {
            const float* previous = in[(c + numChannels - kase.sendOffset) % numChannels];

            for (int i = 0; i < n; ++i)
                d[c][i] = in[c][i] + previous[i];
        }
    }

    const Case& kase;
    juce::AudioSampleBuffer copy;
};

void compare (benchmark::State& benchState)
{
    const auto& k = cases[benchState.range (0)];
    const auto input = makeInput (k);
    NodeSide ours (k);
    HandSide hand (k);
    juce::AudioSampleBuffer a (k.numChannels, blockSize), b (k.numChannels, blockSize);

    a.makeCopyOf (input, true);
    b.makeCopyOf (input, true);
    ours.render (a);
    hand.render (b);
    float worstDifference = 0.0f;

    for (int c = 0; c < k.numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            worstDifference = juce::jmax (worstDifference, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    // The same float additions on both sides.
    if (worstDifference > 0.0f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the ") + k.name + " matrix and the hand loop differ by "
                                                         + juce::String (worstDifference));

    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    { return ovra::bench::secondsPerCopiedBlock (side, block, blocksPerMeasurement, input); };

    const auto m = ovra::bench::alternateEachIteration (benchState, blocksPerMeasurement, [&] { return measure (ours, a); },
                                                        [&] { return measure (hand, b); });
    const double ratio = ovra::bench::ratioCounter (benchState, m);
    std::printf ("RATIO matrix %s, %d samples | node %8.3f us, hand %8.3f us, node/hand %5.2f, goal <= %.2f\n", k.name, blockSize,
                 m.ours * 1.0e6, m.peer * 1.0e6, ratio, goal);

    if (! (m.ours > 0.0 && m.peer > 0.0) || ratio > goal)
        ovra::bench::missGoal ("vq_modules_bench", juce::String ("the ") + k.name + " matrix took " + juce::String (ratio, 2)
                                                       + " times the hand loop (goal: " + juce::String (goal, 2) + ")");
}
} // namespace MatrixNodeBench

BENCHMARK (MatrixNodeBench::compare)->Arg (0)->Arg (1)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
