// The gain node's cost: a network holding one "core.gain" node, rendered through the network's
// audio entry on stereo blocks of 512 samples at 44.1 kHz, beside the same gain written by hand
// (a multiply per channel; a linear ramp computed per sample into a buffer and multiplied; the
// crossfade copy, multiply and per-sample mix), in three states: steady (-6 dB, no ramp),
// smoothing (a 1000 ms ramp between -6 and 0 dB that turns round whenever it ends) and
// crossfading (a 1000 ms bypass crossfade that turns round whenever it ends). Both sides render
// the same blocks (the outputs are compared) and alternate round after round; one "RATIO" line
// per state gives the medians of the CPU time per block (2000 blocks per measurement) and
// node / hand.
#include "bench/support/BlockTiming.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/core/GainNode.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace GainNodeBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int rampSteps = 44100; // 1000 ms
const float lowGain = (float) std::pow (10.0, -6.0 * 0.05);

enum class State
{
    steady,
    smoothing,
    crossfading
};

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
};

/** The node side: the gain node in a network, rendered through the network's audio entry. */
struct NodeSide
{
    explicit NodeSide (State s) : state (s), tree ("Node")
    {
        tree.setProperty (PropertyIds::ID, "gain", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, "core.gain", nullptr);
        tree.setProperty (PropertyIds::BypassRampTimeMs, 1000.0, nullptr);
        network = holder.findOrCreateNetwork ("bench");
        node = dynamic_cast<OvraDspNodeBase<core::gain_impl<1>>*> (network->createNodesFromTree (true, tree, true));

        if (node == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", "core.gain makes no gain node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        node->getParameter (0)->storeVoiceValue (-6.0);
        node->getParameter (1)->storeVoiceValue (state == State::smoothing ? 1000.0 : 20.0);
        network->prepareToPlay (sampleRate, blockSize);
    }

    /** Outside the timed part: a ramp that ended turns round (the change reaches the node with
        its next block). */
    void beforeBlock()
    {
        if (state == State::smoothing && ! node->getObject().getSmoother().isSmoothing())
        {
            toLow = ! toLow;
            node->getParameter (0)->storeVoiceValue (toLow ? -6.0 : 0.0);
        }

        if (state == State::crossfading && ! node->getWrapper().isRamping())
            tree.setProperty (PropertyIds::Bypassed, ! (bool) tree.getProperty (PropertyIds::Bypassed), nullptr);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    const State state;
    juce::ValueTree tree;
    Holder holder;
    DspNetwork* network = nullptr;
    OvraDspNodeBase<core::gain_impl<1>>* node = nullptr;
    bool toLow = true;
};

/** The linear ramp by hand: the step is recomputed at each new target. */
struct Ramp
{
    void setTarget (float t)
    {
        target = t;
        remaining = rampSteps;
        step = (target - current) / (float) rampSteps;
    }

    float next()
    {
        if (remaining <= 0)
            return target;

        current = --remaining == 0 ? target : current + step;
        return current;
    }

    float current = 0.0f, target = 0.0f, step = 0.0f;
    int remaining = 0;
};

/** The hand side: the same gain, ramp and crossfade written out. */
struct HandSide
{
    explicit HandSide (State s) : state (s), copy (numChannels, blockSize), gains (blockSize)
    {
        gain.current = gain.target = lowGain;
        fade.current = fade.target = 1.0f;
    }

    void beforeBlock()
    {
        if (state == State::smoothing && gain.remaining == 0)
        {
            toLow = ! toLow;
            gain.setTarget (toLow ? lowGain : 1.0f);
        }

        if (state == State::crossfading && fade.remaining == 0)
        {
            bypassed = ! bypassed;
            fade.setTarget (bypassed ? 0.0f : 1.0f);
        }
    }

    void applyGain (float* const* data, int n)
    {
        if (gain.remaining == 0)
        {
            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::multiply (data[c], gain.current, n);

            return;
        }

        for (int i = 0; i < n; ++i)
            gains[(size_t) i] = gain.next();

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::multiply (data[c], gains.data(), n);
    }

    void render (juce::AudioSampleBuffer& b)
    {
        auto* const* data = b.getArrayOfWritePointers();
        const int n = b.getNumSamples();

        if (fade.remaining == 0)
        {
            if (! bypassed)
                applyGain (data, n);

            return;
        }

        for (int c = 0; c < numChannels; ++c)
            copy.copyFrom (c, 0, data[c], n);

        applyGain (copy.getArrayOfWritePointers(), n);

        for (int i = 0; i < n; ++i)
        {
            const float x = fade.next();

            for (int c = 0; c < numChannels; ++c)
                data[c][i] = data[c][i] * (1.0f - x) + copy.getSample (c, i) * x;
        }
    }

    const State state;
    Ramp gain, fade;
    bool toLow = true, bypassed = false;
    juce::AudioSampleBuffer copy;
    std::vector<float> gains;
};

void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (float) std::sin (0.013 * (double) (start + i) + c));
}

void compare (benchmark::State& benchState)
{
    const auto state = (State) benchState.range (0);
    const char* names[] = { "steady", "smoothing", "crossfading" };
    NodeSide ours (state);
    HandSide hand (state);
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
    juce::int64 position = 0;
    float worstDifference = 0.0f;
    constexpr int blocksPerMeasurement = 2000;

    // Blocks of each, compared over more than a whole ramp: the two sides do the same work.
    for (int i = 0; i < 200; ++i)
    {
        ours.beforeBlock();
        hand.beforeBlock();
        fill (a, position);
        fill (b, position);
        ours.render (a);
        hand.render (b);
        position += blockSize;

        for (int c = 0; c < numChannels; ++c)
            for (int s = 0; s < blockSize; ++s)
                worstDifference = juce::jmax (worstDifference, std::abs (a.getSample (c, s) - b.getSample (c, s)));
    }

    // The input is not refilled while measured: the gain takes it towards 0, flushed instead of
    // denormal.
    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    {
        fill (block, position);
        return ovra::bench::secondsPerBlock (side, block, blocksPerMeasurement, [&side] (juce::AudioSampleBuffer&, int) { side.beforeBlock(); });
    };

    const auto m = ovra::bench::alternateEachIteration (benchState, blocksPerMeasurement, [&] { return measure (ours, a); },
                                                        [&] { return measure (hand, b); });

    // Float ramps summed step by step on both sides; the node's buffer holds the same values.
    if (worstDifference > 1.0e-5f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the gain node and the hand loop differ (") + names[(int) state] + ", "
                                                         + juce::String (worstDifference) + ")");

    const double ratio = ovra::bench::ratioCounter (benchState, m);
    std::printf ("RATIO gain node, %s, %d stereo samples | node %8.3f us, hand %8.3f us, node/hand %5.2f\n", names[(int) state], blockSize,
                 m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace GainNodeBench

BENCHMARK (GainNodeBench::compare)->Arg (0)->Arg (1)->Arg (2)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
