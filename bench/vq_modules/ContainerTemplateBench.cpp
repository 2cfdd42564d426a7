// The cost of running a one-pole low-pass and a gain inside "container.fix64_block" (pieces of
// 64 samples) and inside "container.frame2_block" (one frame per sample), each in a network
// rendered through its audio entry on stereo blocks of 512 samples at 44.1 kHz, beside the same
// DSP written by hand: the pieces as a block loop (the low-pass over each channel of a piece,
// then the gain), the frames as a per-sample loop over both channels. Both sides render the same
// blocks (the outputs are compared first) and alternate round after round; one "RATIO" line per
// container gives the medians of the CPU time per block (2000 blocks per measurement) and
// node / hand.
#include "bench/support/BlockTiming.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/core/GainNode.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace ContainerTemplateBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int pieceSize = 64;
constexpr float coefficient = 0.25f;
const float gainFactor = (float) std::pow (10.0, -6.0 * 0.05);

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

/** The low-pass as a node's object: the same multiply-add per sample in both paths. */
struct OnePole : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "bench_one_pole"; }

    void addParameters (ParameterDataArray&) override {}

    void process (ProcessBlockData& d) noexcept
    {
        for (int c = 0; c < d.numChannels; ++c)
        {
            float y = state[c];

            for (int s = 0; s < d.numSamples; ++s)
                d.data[c][s] = y += coefficient * (d.data[c][s] - y);

            state[c] = y;
        }
    }

    void processFrame (float* frame, int n) noexcept
    {
        for (int c = 0; c < n; ++c)
            frame[c] = state[c] += coefficient * (frame[c] - state[c]);
    }

    void reset() noexcept { state[0] = state[1] = 0.0f; }

    float state[numChannels] {};
};

juce::ValueTree nodeTree (const juce::String& id, const juce::String& path)
{
    juce::ValueTree t ("Node");
    t.setProperty (PropertyIds::ID, id, nullptr);
    t.setProperty (PropertyIds::FactoryPath, path, nullptr);
    return t;
}

/** The node side: the container holding the low-pass and a -6 dB gain without smoothing. */
struct NodeSide
{
    explicit NodeSide (const char* containerPath)
    {
        network = holder.findOrCreateNetwork ("bench");
        auto* container = dynamic_cast<NodeContainer*> (network->createNodesFromTree (true, nodeTree ("c", containerPath), true));
        auto* gain = network->createNodesFromTree (true, nodeTree ("gain", "core.gain"), true);

        if (container == nullptr || gain == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", juce::String (containerPath) + " or core.gain makes no node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (&container->asNode());
        container->addNode (new OvraDspNodeBase<OnePole> (network, nodeTree ("lowpass", "bench.one_pole")));
        container->addNode (gain);
        gain->getParameter (0)->storeVoiceValue (-6.0);
        gain->getParameter (1)->storeVoiceValue (0.0);
        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    Holder holder;
    DspNetwork* network = nullptr;
};

/** The pieces by hand: each 64-sample piece through the low-pass per channel, then the gain. */
struct BlockLoop
{
    void render (juce::AudioSampleBuffer& b)
    {
        auto* const* data = b.getArrayOfWritePointers();

        for (int start = 0; start < b.getNumSamples(); start += pieceSize)
        {
            const int n = juce::jmin (pieceSize, b.getNumSamples() - start);

            for (int c = 0; c < numChannels; ++c)
            {
                float* x = data[c] + start;
                float y = state[c];

                for (int s = 0; s < n; ++s)
                    x[s] = y += coefficient * (x[s] - y);

                state[c] = y;
                juce::FloatVectorOperations::multiply (x, gainFactor, n);
            }
        }
    }

    float state[numChannels] {};
};

/** The frames by hand: per sample, both channels through the low-pass and the gain. */
struct SampleLoop
{
    void render (juce::AudioSampleBuffer& b)
    {
        auto* const* data = b.getArrayOfWritePointers();

        for (int s = 0; s < b.getNumSamples(); ++s)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const float y = state[c] += coefficient * (data[c][s] - state[c]);
                data[c][s] = y * gainFactor;
            }
        }
    }

    float state[numChannels] {};
};

void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (float) std::sin (0.013 * (double) (start + i) + c));
}

template <class Hand>
void compare (benchmark::State& benchState, const char* containerPath, const char* handName)
{
    NodeSide ours (containerPath);
    Hand hand;
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
    juce::int64 position = 0;
    constexpr int blocksPerMeasurement = 2000;

    const float worstDifference = ovra::bench::worstDifference (ours, hand, a, b, 50, blockSize, position, fill);

    // Refilled once per measurement: the low-pass and the gain keep the level where it is.
    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    {
        fill (block, position);
        return ovra::bench::secondsPerBlock (side, block, blocksPerMeasurement);
    };

    const auto m = ovra::bench::alternateEachIteration (benchState, blocksPerMeasurement, [&] { return measure (ours, a); },
                                                        [&] { return measure (hand, b); });

    // The same float operations in the same order on both sides.
    if (worstDifference > 1.0e-6f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String (containerPath) + " and the " + handName + " differ ("
                                                         + juce::String (worstDifference) + ")");

    const double ratio = ovra::bench::ratioCounter (benchState, m);
    std::printf ("RATIO %s around one-pole and gain, %d stereo samples | node %8.3f us, %s %8.3f us, node/hand %5.2f\n",
                 containerPath + 10, blockSize, m.ours * 1.0e6, handName, m.peer * 1.0e6, ratio);
}

void fixedBlocks (benchmark::State& s)
{
    compare<BlockLoop> (s, "container.fix64_block", "block loop");
}

void frames (benchmark::State& s)
{
    compare<SampleLoop> (s, "container.frame2_block", "sample loop");
}
} // namespace ContainerTemplateBench

BENCHMARK (ContainerTemplateBench::fixedBlocks)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (ContainerTemplateBench::frames)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
