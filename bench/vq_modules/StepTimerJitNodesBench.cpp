// The cost of the step sequencer, the timer and the expression node: a mono network holding one
// of them, rendered on stereo blocks of 512 samples at 44.1 kHz, beside the same work written by
// hand (the sequencer's peak, step and fill over an array of 8 values; the timer's countdown with
// one tick and the fill; the expression as a C++ function) and, for the expression, beside the
// compiled expression called directly per sample. Both sides render the same blocks (compared
// before timing) and alternate round after round; one "RATIO" line per comparison gives the
// medians of the CPU time per block (500 blocks per measurement) and node / peer.
#include "bench/support/BlockTiming.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_core/data/SliderPackData.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/core/SequencerNode.h"
#include "vq_modules/nodes/core/SimpleJitNode.h"
#include "vq_modules/nodes/core/TimerNode.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <thread>

namespace StepTimerJitNodesBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int numSteps = 8;
constexpr int blocksPerMeasurement = 500;
const char* const expression = "input * 0.5 + 0.25";

double expressionInCpp (double input) { return input * 0.5 + 0.25; }

enum Kind
{
    seq,
    timer,
    jitAgainstCpp,
    jitAgainstExpression
};

/** A network owner with one slider pack of 8 steps, as a script processor with its pack. */
struct Holder : public ovra::ScriptObjectOwner,
                public DspNetwork::Holder,
                public ovra::SliderPackProcessor
{
    Holder()
    {
        pack.setNumSliders (numSteps);

        for (int i = 0; i < numSteps; ++i)
            pack.setValue (i, 0.1f * (float) (i + 1), juce::dontSendNotification);
    }

    ~Holder() override { releaseNetworks(); }

    ovra::SliderPackData* getSliderPackData (int index) override { return index == 0 ? &pack : nullptr; }
    const ovra::SliderPackData* getSliderPackData (int index) const override { return index == 0 ? &pack : nullptr; }
    int getNumSliderPacks() const override { return 1; }

    ovra::SliderPackData pack { nullptr, nullptr };
};

struct NodeSide
{
    explicit NodeSide (Kind k)
    {
        const char* paths[] { "core.seq", "core.timer", "core.simple_jit", "core.simple_jit" };
        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "n", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, paths[k], nullptr);

        if (k == jitAgainstCpp || k == jitAgainstExpression)
        {
            juce::ValueTree p (PropertyIds::Property);
            p.setProperty (PropertyIds::ID, "Code", nullptr);
            p.setProperty (PropertyIds::Value, expression, nullptr);
            tree.getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (p, nullptr);
        }

        network = holder.findOrCreateNetwork ("bench");
        node = network->createNodesFromTree (false, tree, true);

        if (node == nullptr)
            ovra::bench::failLoudly ("vq_modules_bench", juce::String (paths[k]) + " makes no node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);

        // The timer every 20 ms (882 samples): one tick in most blocks' neighbourhood.
        if (k == timer)
            node->getParameter (0)->storeVoiceValue (20.0);

        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b) { network->process (b, nullptr); }

    Holder holder;
    DspNetwork* network = nullptr;
    NodeBase* node = nullptr;
};

/** The same work by hand. */
struct HandSide
{
    explicit HandSide (Kind k) : kind (k)
    {
        for (int i = 0; i < numSteps; ++i)
            values[(size_t) i] = 0.1f * (float) (i + 1);

        if (kind == jitAgainstExpression)
            compiled = new tumo::JitExpression (expression, nullptr);
    }

    void render (juce::AudioSampleBuffer& b)
    {
        if (kind == seq)
        {
            float peak = 0.0f;

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    peak = juce::jmax (peak, std::abs (b.getSample (c, i)));

            const int s = (int) (numSteps * juce::jmin ((double) peak, 0.999999));

            if (s != step)
            {
                step = s;
                value = values[(size_t) s];
            }

            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), value, blockSize);
        }
        else if (kind == timer)
        {
            if (blockSize < samplesLeft)
            {
                samplesLeft -= blockSize;

                for (int c = 0; c < numChannels; ++c)
                    juce::FloatVectorOperations::fill (b.getWritePointer (c), value, blockSize);

                return;
            }

            const int t = juce::jmax (samplesLeft - 1, 0);

            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), value, t);

            value = 0.0f; // the argument without a script function

            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c) + t, value, blockSize - t);

            samplesLeft = interval - (blockSize - 1 - t);
        }
        else
        {
            for (int c = 0; c < numChannels; ++c)
            {
                auto* x = b.getWritePointer (c);

                for (int i = 0; i < blockSize; ++i)
                    x[i] = (float) (kind == jitAgainstCpp ? expressionInCpp ((double) x[i]) : compiled->getValue ((double) x[i]));
            }
        }
    }

    const Kind kind;
    std::array<float, numSteps> values {};
    int step = -1;
    float value = 0.0f;
    const int interval = (int) std::nearbyint (20.0 * 0.001 * sampleRate);
    int samplesLeft = interval;
    tumo::JitExpression::Ptr compiled;
};

/** A ramp that climbs over 40 blocks, so the sequencer's step changes every few blocks. */
void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    b.setSize (numChannels, blockSize, false, false, true);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (float) std::fmod ((double) (start + i) / (40.0 * blockSize), 1.0) * (c == 0 ? 1.0f : -0.5f));
}

void compare (benchmark::State& benchState)
{
    const auto kind = (Kind) benchState.range (0);
    const char* names[] { "seq node / hand", "timer node / hand", "simple_jit node / C++ function", "simple_jit node / JitExpression direct" };
    NodeSide ours (kind);
    HandSide hand (kind);
    juce::AudioSampleBuffer a, b;
    juce::int64 position = 0;
    float worstDifference = 0.0f;
    ovra::bench::Medians m;

    std::thread audio ([&]
                       {
                           worstDifference = ovra::bench::worstDifference (ours, hand, a, b, 50, blockSize, position, fill);

                           // Blocks in place without a refill: the sequencer then scans and fills a
                           // steady block, the expression moves towards its fixed point; neither
                           // side's cost depends on the values.
                           auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
                           {
                               fill (block, position);
                               return ovra::bench::secondsPerBlock (side, block, blocksPerMeasurement);
                           };

                           m = ovra::bench::alternate ([&] { return measure (ours, a); }, [&] { return measure (hand, b); });
                       });
    audio.join();

    if (worstDifference > 1.0e-6f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the ") + names[kind] + " sides differ (" + juce::String (worstDifference) + ")");

    const double ratio = ovra::bench::iterationTimeAndRatio (benchState, m, blocksPerMeasurement);
    std::printf ("RATIO %s, mono network, %d stereo samples | node %8.3f us, peer %8.3f us, node/peer %5.2f\n", names[kind], blockSize,
                 m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace StepTimerJitNodesBench

BENCHMARK (StepTimerJitNodesBench::compare)->DenseRange (0, 3)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
