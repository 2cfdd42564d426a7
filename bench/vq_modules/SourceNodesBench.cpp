// The cost of the ramp, oscillator (sine) and smoother nodes: a 256-voice network holding one of
// them, rendered voice by voice (one voice, then 16) on stereo blocks of 512 samples at 44.1 kHz,
// beside the same work written by hand per voice (the ramp with its restart test, the sine read
// from a 2048-entry table with linear interpolation, the one-pole over the first channel). Both
// sides render the same blocks (compared before timing) and alternate round after round; one
// "RATIO" line per node and voice count gives the medians of the CPU time per block of all the
// voices (500 blocks per measurement) and node / hand.
#include "bench/support/PeerComparison.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/core/OscillatorNode.h"
#include "vq_modules/nodes/core/RampNode.h"
#include "vq_modules/nodes/core/SmootherNode.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <thread>
#include <vector>

namespace SourceNodesBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int maxVoices = 16;

enum Kind
{
    ramp,
    oscillator,
    smoother
};

const char* const paths[] { "core.ramp", "core.oscillator", "core.smoother" };

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
    bool isPolyphonic() const override { return true; }
};

struct NodeSide
{
    explicit NodeSide (Kind k)
    {
        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "n", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, paths[k], nullptr);
        network = holder.findOrCreateNetwork ("bench");
        auto* node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr || ! node->isPolyphonic())
            ovra::bench::failLoudly ("vq_modules_bench", juce::String (paths[k]) + " makes no polyphonic node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);

        // The oscillator at 1 kHz, the smoother over 10 ms: work that moves on every sample.
        if (k == oscillator)
            node->getParameter (1)->storeVoiceValue (1000.0);

        if (k == smoother)
            node->getParameter (1)->storeVoiceValue (10.0);

        network->prepareToPlay (sampleRate, blockSize);

        for (int v = 0; v < maxVoices; ++v)
            network->resetVoice (v);
    }

    void render (std::array<juce::AudioSampleBuffer, maxVoices>& blocks, int numVoices)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            std::array<float*, numChannels> channels { blocks[(size_t) v].getWritePointer (0), blocks[(size_t) v].getWritePointer (1) };
            ProcessBlockData d;
            d.data = channels.data();
            d.numChannels = numChannels;
            d.numSamples = blockSize;
            network->renderVoice (d, v);
        }
    }

    Holder holder;
    DspNetwork* network = nullptr;
};

struct HandSide
{
    explicit HandSide (Kind k) : kind (k)
    {
        for (int i = 0; i < 2048; ++i)
            table[(size_t) i] = (float) std::sin (2.0 * 3.141592653589793 * i / 2048.0);

        b = std::exp (-6.2831853f * 1000.0f / (10.0f * (float) sampleRate));
        a = 1.0f - b;
    }

    void render (std::array<juce::AudioSampleBuffer, maxVoices>& blocks, int numVoices)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            auto& block = blocks[(size_t) v];

            if (kind == ramp)
            {
                double p = phase[(size_t) v];

                for (int c = 0; c < numChannels; ++c)
                {
                    p = phase[(size_t) v];
                    auto* x = block.getWritePointer (c);

                    for (int i = 0; i < blockSize; ++i)
                    {
                        if (p > 1.0)
                            p = 0.0;

                        x[i] += (float) p;
                        p += rampIncrement;
                    }
                }

                phase[(size_t) v] = p;
            }
            else if (kind == oscillator)
            {
                auto* x = block.getWritePointer (0);
                double u = phase[(size_t) v];

                for (int i = 0; i < blockSize; ++i)
                {
                    const double whole = std::floor (u);
                    const int index = (int) std::fmod (whole, 2048.0);
                    const float f = (float) (u - whole);
                    x[i] += (1.0f - f) * table[(size_t) (index & 2047)] + f * table[(size_t) ((index + 1) & 2047)];
                    u += oscIncrement;
                }

                phase[(size_t) v] = u;
            }
            else
            {
                const auto* x = block.getReadPointer (0);
                float y = state[(size_t) v];

                for (int i = 0; i < blockSize; ++i)
                    y = a * x[i] + b * y;

                state[(size_t) v] = y;
                lastValue = y;
            }
        }
    }

    const Kind kind;
    std::array<float, 2048> table {};
    std::array<double, maxVoices> phase {};
    std::array<float, maxVoices> state {};
    const double rampIncrement = 1.0 / 0.1 / sampleRate;
    const double oscIncrement = 1000.0 / sampleRate * 2048.0;
    float a = 0.0f, b = 0.0f, lastValue = 0.0f;
};

void fill (std::array<juce::AudioSampleBuffer, maxVoices>& blocks, juce::int64 start)
{
    for (int v = 0; v < maxVoices; ++v)
    {
        blocks[(size_t) v].setSize (numChannels, blockSize, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < blockSize; ++i)
                blocks[(size_t) v].setSample (c, i, (float) (0.5 * std::sin (0.013 * (double) (start + i) + c + v)));
    }
}

void compare (benchmark::State& benchState)
{
    const auto kind = (Kind) benchState.range (0);
    const int numVoices = (int) benchState.range (1);
    const char* names[] { "ramp", "oscillator (sine)", "smoother" };
    NodeSide ours (kind);
    HandSide hand (kind);
    std::array<juce::AudioSampleBuffer, maxVoices> a, b;
    juce::int64 position = 0;
    float worstDifference = 0.0f;
    constexpr int blocksPerMeasurement = 500;

    ovra::bench::Medians m;

    // The voices render on a thread of their own, as on the audio thread: on the message thread
    // every call reaches the first voice.
    std::thread audio ([&]
    {
    for (int i = 0; i < 50; ++i)
    {
        fill (a, position);
        fill (b, position);
        ours.render (a, numVoices);
        hand.render (b, numVoices);
        position += blockSize;

        for (int v = 0; v < numVoices; ++v)
            for (int c = 0; c < numChannels; ++c)
                for (int s = 0; s < blockSize; ++s)
                    worstDifference = juce::jmax (worstDifference, std::abs (a[(size_t) v].getSample (c, s) - b[(size_t) v].getSample (c, s)));
    }

    auto measure = [&] (auto& side, std::array<juce::AudioSampleBuffer, maxVoices>& blocks)
    {
        const juce::ScopedNoDenormals noDenormals;
        fill (blocks, position);
        const double t0 = ovra::bench::threadSeconds();

        // The ramp and oscillator add to the block without a refill in between: it grows by a
        // bounded amount per block, which neither side's cost depends on.
        for (int i = 0; i < blocksPerMeasurement; ++i)
            side.render (blocks, numVoices);

        return (ovra::bench::threadSeconds() - t0) / blocksPerMeasurement;
    };

    m = ovra::bench::alternate ([&] { return measure (ours, a); }, [&] { return measure (hand, b); });
    });
    audio.join();

    for (auto _ : benchState)
        benchState.SetIterationTime (m.ours * blocksPerMeasurement);

    if (worstDifference > 1.0e-5f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the ") + names[kind] + " node and the hand loop differ (" + juce::String (worstDifference) + ")");

    const double ratio = m.peer > 0.0 ? m.ours / m.peer : 0.0;
    benchState.counters["ratio"] = ratio;
    std::printf ("RATIO %s node, 256-voice network, %d voice(s) of %d stereo samples | node %8.3f us, hand %8.3f us, node/hand %5.2f\n", names[kind],
                 numVoices, blockSize, m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace SourceNodesBench

BENCHMARK (SourceNodesBench::compare)
    ->Args ({ 0, 1 })
    ->Args ({ 0, 16 })
    ->Args ({ 1, 1 })
    ->Args ({ 1, 16 })
    ->Args ({ 2, 1 })
    ->Args ({ 2, 16 })
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMicrosecond);
