// The cost of the maths nodes mul (0.7), tanh (0.7) and pow (0.5), and of the mid-side encoder
// followed by the decoder: a network holding the node (or the pair), rendered through the
// network's audio entry on stereo blocks of 512 samples at 44.1 kHz, beside the same loops
// written by hand (the mid-side pair as two passes, one per node). Every block starts from the same input (copied in on both sides, so that
// repeated processing does not drift towards cheap values); the two sides' outputs are compared
// first and the sides alternate round after round. One "RATIO" line per case gives the medians
// of the CPU time per block (2000 blocks per measurement) and node / hand.
#include "bench/support/BlockTiming.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace MathNodesBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 2000;

enum Kind
{
    mul,
    tanh,
    pow,
    midSide
};

struct Case
{
    const char* name;
    std::vector<const char*> paths;
    double value;
};

const Case cases[] = {
    { "mul", { "math.mul" }, 0.7 },
    { "tanh", { "math.tanh" }, 0.7 },
    { "pow", { "math.pow" }, 0.5 },
    { "ms_encode + ms_decode", { "routing.ms_encode", "routing.ms_decode" }, 0.0 },
};

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

/** The input of every block: positive for pow, so that both sides compute real powers. */
juce::AudioSampleBuffer makeInput (Kind k)
{
    juce::AudioSampleBuffer b (numChannels, blockSize);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
        {
            const float s = (float) std::sin (0.013 * i + c);
            b.setSample (c, i, k == pow ? std::abs (s) + 0.01f : s);
        }

    return b;
}

struct NodeSide
{
    explicit NodeSide (Kind k)
    {
        network = holder.findOrCreateNetwork ("bench");

        for (const char* path : cases[k].paths)
        {
            juce::ValueTree tree ("Node");
            tree.setProperty (PropertyIds::ID, juce::String (path).fromFirstOccurrenceOf (".", false, false), nullptr);
            tree.setProperty (PropertyIds::FactoryPath, path, nullptr);
            auto* node = network->createNodesFromTree (true, tree, true);

            if (node == nullptr)
                ovra::bench::failLoudly ("vq_modules_bench", juce::String (path) + " makes no node");

            dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);

            if (node->getNumParameters() > 0)
                node->getParameter (0)->storeVoiceValue (cases[k].value);
        }

        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    Holder holder;
    DspNetwork* network = nullptr;
};

struct HandSide
{
    explicit HandSide (Kind k) : kind (k), v ((float) cases[k].value) {}

    void render (juce::AudioSampleBuffer& b)
    {
        auto* const* d = b.getArrayOfWritePointers();
        const int n = b.getNumSamples();

        switch (kind)
        {
            case mul:
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < n; ++i)
                        d[c][i] *= v;
                break;
            case tanh:
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < n; ++i)
                        d[c][i] = std::tanh (v * d[c][i]);
                break;
            case pow:
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < n; ++i)
                        d[c][i] = std::pow (d[c][i], v);
                break;
            case midSide:
                // Two passes, as the two nodes make them.
                for (int i = 0; i < n; ++i)
                {
                    const float l = d[0][i], r = d[1][i];
                    d[0][i] = (l + r) * 0.5f;
                    d[1][i] = (l - r) * 0.5f;
                }

                for (int i = 0; i < n; ++i)
                {
                    const float m = d[0][i], s = d[1][i];
                    d[0][i] = m + s;
                    d[1][i] = m - s;
                }
                break;
        }
    }

    const Kind kind;
    const float v;
};

void compare (benchmark::State& benchState)
{
    const auto kind = (Kind) benchState.range (0);
    const auto input = makeInput (kind);
    NodeSide ours (kind);
    HandSide hand (kind);
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);

    a.makeCopyOf (input, true);
    b.makeCopyOf (input, true);
    ours.render (a);
    hand.render (b);
    float worstDifference = 0.0f;

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            worstDifference = juce::jmax (worstDifference, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    // The same float operations on both sides.
    if (worstDifference > 0.0f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the ") + cases[kind].name + " node and the hand loop differ by "
                                                         + juce::String (worstDifference));

    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    { return ovra::bench::secondsPerCopiedBlock (side, block, blocksPerMeasurement, input); };

    const auto m = ovra::bench::alternateEachIteration (benchState, blocksPerMeasurement, [&] { return measure (ours, a); },
                                                        [&] { return measure (hand, b); });
    const double ratio = ovra::bench::ratioCounter (benchState, m);
    std::printf ("RATIO %s node, %d stereo samples | node %8.3f us, hand %8.3f us, node/hand %5.2f\n", cases[kind].name, blockSize,
                 m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace MathNodesBench

BENCHMARK (MathNodesBench::compare)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
