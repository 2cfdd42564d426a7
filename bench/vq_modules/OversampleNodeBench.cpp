// The cost of running tanh (2x) inside "container.oversample2x", "oversample4x" and
// "oversample16x", each in a network rendered through its audio entry on stereo blocks of 512
// samples at 44.1 kHz, beside JUCE's oversampler with the same settings and the same tanh loop
// written by hand between its up and down calls. Both sides render the same blocks (the outputs
// are compared first) and alternate round after round; one "RATIO" line per factor gives the
// medians of the CPU time per block (500 blocks per measurement) and node / hand.
#include "bench/support/BlockTiming.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"

#include <benchmark/benchmark.h>

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace OversampleNodeBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

inline float shape (float x) noexcept
{
    return std::tanh (2.0f * x);
}

/** The saturator as a node's object. */
struct Tanh : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "bench_tanh"; }

    void addParameters (ParameterDataArray&) override {}

    void process (ProcessBlockData& d) noexcept
    {
        for (int c = 0; c < d.numChannels; ++c)
            for (int s = 0; s < d.numSamples; ++s)
                d.data[c][s] = shape (d.data[c][s]);
    }

    void processFrame (float* frame, int n) noexcept
    {
        for (int c = 0; c < n; ++c)
            frame[c] = shape (frame[c]);
    }

    void reset() noexcept {}
};

juce::ValueTree nodeTree (const juce::String& id, const juce::String& path)
{
    juce::ValueTree t ("Node");
    t.setProperty (PropertyIds::ID, id, nullptr);
    t.setProperty (PropertyIds::FactoryPath, path, nullptr);
    return t;
}

/** The node side: the container holding the saturator. */
struct NodeSide
{
    explicit NodeSide (int factor)
    {
        network = holder.findOrCreateNetwork ("bench");
        const auto path = "container.oversample" + juce::String (factor) + "x";
        auto* container = dynamic_cast<NodeContainer*> (network->createNodesFromTree (true, nodeTree ("c", path), true));

        if (container == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", path + " makes no node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (&container->asNode());
        container->addNode (new OvraDspNodeBase<Tanh> (network, nodeTree ("shape", "bench.tanh")));
        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    Holder holder;
    DspNetwork* network = nullptr;
};

/** JUCE's oversampler and the tanh loop by hand. */
struct HandSide
{
    explicit HandSide (int factor)
        : oversampler ((size_t) numChannels, (size_t) std::lround (std::log2 ((double) factor)),
                       juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false)
    {
        oversampler.initProcessing ((size_t) blockSize);
    }

    void render (juce::AudioSampleBuffer& b)
    {
        juce::dsp::AudioBlock<float> block (b);
        auto up = oversampler.processSamplesUp (block);

        for (size_t c = 0; c < up.getNumChannels(); ++c)
        {
            float* x = up.getChannelPointer (c);

            for (size_t s = 0; s < up.getNumSamples(); ++s)
                x[s] = shape (x[s]);
        }

        oversampler.processSamplesDown (block);
    }

    juce::dsp::Oversampling<float> oversampler;
};

void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (float) (0.7 * std::sin (0.013 * (double) (start + i) + c)));
}

void compare (benchmark::State& benchState, int factor)
{
    NodeSide ours (factor);
    HandSide hand (factor);
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
    juce::int64 position = 0;
    constexpr int blocksPerMeasurement = 500;

    const float worstDifference = ovra::bench::worstDifference (ours, hand, a, b, 50, blockSize, position, fill);

    // Refilled per block: a saturator's output fed back into it would drift toward its fixed points.
    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    {
        return ovra::bench::secondsPerBlock (side, block, blocksPerMeasurement,
                                             [&] (juce::AudioSampleBuffer& into, int i) { fill (into, position + i * blockSize); });
    };

    const auto m = ovra::bench::alternateEachIteration (benchState, blocksPerMeasurement, [&] { return measure (ours, a); },
                                                        [&] { return measure (hand, b); });

    // The same float operations in the same order on both sides.
    if (worstDifference > 0.0f)
        ovra::bench::failLoudly ("vq_modules_bench", "oversample" + juce::String (factor) + "x and the hand loop differ ("
                                                         + juce::String (worstDifference) + ")");

    const double ratio = ovra::bench::ratioCounter (benchState, m);
    std::printf ("RATIO oversample%dx around tanh, %d stereo samples | node %8.3f us, juce::dsp::Oversampling by hand %8.3f us, node/hand %5.2f\n",
                 factor, blockSize, m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}

void twice (benchmark::State& s)
{
    compare (s, 2);
}

void fourTimes (benchmark::State& s)
{
    compare (s, 4);
}

void sixteenTimes (benchmark::State& s)
{
    compare (s, 16);
}
} // namespace OversampleNodeBench

BENCHMARK (OversampleNodeBench::twice)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (OversampleNodeBench::fourTimes)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (OversampleNodeBench::sixteenTimes)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
