// The wrapped node template's own cost: a gain object carried by vennet::OvraDspNodeBase in a
// network, processing stereo blocks of 512 samples at 44.1 kHz, beside the same work written by
// hand (the multiply; the crossfade copy, multiply and per-sample mix; a bypass flag test), in
// three states: idle (active, no crossfade), ramping (a 1000 ms crossfade that turns round
// whenever it ends) and bypassed. Both sides render the same blocks (the output is compared) and
// alternate round after round; one "RATIO" line per state gives the medians of the CPU time per
// block (2000 blocks per measurement; the template's side includes a bypass change arriving
// through its tree whenever a ramp ends) and template / hand.
#include "bench/support/PeerComparison.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"

#include <benchmark/benchmark.h>

namespace NodeTemplateBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr float gainValue = 0.7f;

/** Multiplies every channel by "Gain". */
struct TestGain : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "bench_gain"; }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Gain", { 0.0, 1.0 });
        p.setDefaultValue (gainValue);
        p.setCallback ([this] (double v) { gain = (float) v; });
        data.add (p);
    }

    void process (ProcessBlockData& d) noexcept
    {
        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.data[c], gain, d.numSamples);
    }

    void processFrame (float* frame, int n) noexcept
    {
        for (int c = 0; c < n; ++c)
            frame[c] *= gain;
    }

    void reset() noexcept {}

    float gain = 1.0f;
};

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

enum class State
{
    idle,
    ramping,
    bypassed
};

/** The template side: the node in a network, called as the network's root calls it. */
struct TemplateSide
{
    explicit TemplateSide (State s) : state (s), tree ("Node")
    {
        tree.setProperty (PropertyIds::ID, "gain", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, "bench.bench_gain", nullptr);
        tree.setProperty (PropertyIds::BypassRampTimeMs, 1000.0, nullptr);
        tree.setProperty (PropertyIds::Bypassed, state == State::bypassed, nullptr);
        network = holder.findOrCreateNetwork ("bench");
        node = new OvraDspNodeBase<TestGain> (network, tree);
        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        network->prepareToPlay (sampleRate, blockSize);
    }

    /** Outside the timed part: a ramp that ended turns round (the change reaches the node with
        its next block). */
    void beforeBlock()
    {
        if (state == State::ramping && ! node->getWrapper().isRamping())
            tree.setProperty (PropertyIds::Bypassed, ! (bool) tree.getProperty (PropertyIds::Bypassed), nullptr);
    }

    void render (ProcessBlockData& d) { node->process (d); }

    const State state;
    juce::ValueTree tree;
    Holder holder;
    DspNetwork* network = nullptr;
    OvraDspNodeBase<TestGain>* node = nullptr;
};

/** The hand side: the same gain and, while ramping, the same crossfade by hand. */
struct HandSide
{
    explicit HandSide (State s) : state (s), copy (numChannels, blockSize)
    {
        bypassed = state == State::bypassed;
        ramp.reset ((int) std::floor (1.0 * sampleRate));
        ramp.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
    }

    void beforeBlock()
    {
        if (state == State::ramping && ! ramp.isSmoothing())
        {
            bypassed = ! bypassed;
            ramp.setTargetValue (bypassed ? 0.0f : 1.0f);
        }
    }

    void render (ProcessBlockData& d)
    {
        if (! ramp.isSmoothing())
        {
            if (! bypassed)
                for (int c = 0; c < d.numChannels; ++c)
                    juce::FloatVectorOperations::multiply (d.data[c], gainValue, d.numSamples);

            return;
        }

        for (int c = 0; c < d.numChannels; ++c)
        {
            copy.copyFrom (c, 0, d.data[c], d.numSamples);
            juce::FloatVectorOperations::multiply (copy.getWritePointer (c), gainValue, d.numSamples);
        }

        for (int i = 0; i < d.numSamples; ++i)
        {
            const float x = ramp.getNextValue();

            for (int c = 0; c < d.numChannels; ++c)
                d.data[c][i] = d.data[c][i] * (1.0f - x) + copy.getSample (c, i) * x;
        }
    }

    const State state;
    bool bypassed = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> ramp;
    juce::AudioSampleBuffer copy;
};

struct Block
{
    Block() : buffer (numChannels, blockSize)
    {
        d.data = const_cast<float**> (buffer.getArrayOfWritePointers());
        d.numChannels = numChannels;
        d.numSamples = blockSize;
    }

    void fill (juce::int64 start)
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, (float) std::sin (0.013 * (double) (start + i) + c));
    }

    juce::AudioSampleBuffer buffer;
    ProcessBlockData d;
};

void compare (benchmark::State& benchState)
{
    const auto state = (State) benchState.range (0);
    const char* names[] = { "idle", "ramping", "bypassed" };
    TemplateSide ours (state);
    HandSide hand (state);
    Block a, b;
    juce::int64 position = 0;
    float worstDifference = 0.0f;
    constexpr int blocksPerMeasurement = 2000;

    // One block of each, compared: the two sides do the same work.
    auto renderBoth = [&]
    {
        ours.beforeBlock();
        hand.beforeBlock();
        a.fill (position);
        b.fill (position);
        ours.render (a.d);
        hand.render (b.d);
        position += blockSize;

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < blockSize; ++i)
                worstDifference = juce::jmax (worstDifference, std::abs (a.buffer.getSample (c, i) - b.buffer.getSample (c, i)));
    };

    for (int i = 0; i < 400; ++i)
        renderBoth();

    // The input is not refilled while measured (a clock read costs more than a bypassed block):
    // the gain takes it towards 0, flushed instead of denormal.
    auto measure = [&] (auto& side, Block& block)
    {
        const juce::ScopedNoDenormals noDenormals;
        block.fill (position);
        const double t0 = ovra::bench::threadSeconds();

        for (int i = 0; i < blocksPerMeasurement; ++i)
        {
            side.beforeBlock();
            side.render (block.d);
        }

        return (ovra::bench::threadSeconds() - t0) / blocksPerMeasurement;
    };

    ovra::bench::Medians m;

    for (auto _ : benchState)
    {
        m = ovra::bench::alternate ([&] { return measure (ours, a); }, [&] { return measure (hand, b); });
        benchState.SetIterationTime (m.ours * blocksPerMeasurement);
    }

    if (worstDifference > 1.0e-6f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the wrapped gain and the hand loop differ (") + names[(int) state] + ", "
                                                         + juce::String (worstDifference) + ")");

    const double ratio = m.peer > 0.0 ? m.ours / m.peer : 0.0;
    benchState.counters["ratio"] = ratio;
    std::printf ("RATIO node template, gain %s, %d stereo samples | template %8.3f us, hand %8.3f us, template/hand %5.2f\n",
                 names[(int) state], blockSize, m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace NodeTemplateBench

BENCHMARK (NodeTemplateBench::compare)->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
