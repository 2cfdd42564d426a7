// The cost of the ramp envelope, sample-and-hold, bit crusher, phase delay and Haas nodes: each
// node alone in a 256-voice network, rendering 1 or 16 voices per stereo block of 512 samples at
// 44.1 kHz (each voice in turn, in place, on the same block), beside the same kernel written by
// hand with one state per voice. The envelope gets a note-on or note-off per voice before every
// block, with a 20 ms ramp, so it ramps all the time; the hold counts 7, the crusher runs at 8 bits,
// the phase delay at 1 kHz and the Haas node at position 0.5 (441 samples on the left). Both sides
// render the same blocks (the outputs are compared first) and alternate round after round; one
// "RATIO" line per node and voice count gives the medians of the CPU time per block (all voices)
// and node / hand.
#include "bench/support/BlockTiming.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <thread>
#include <vector>

namespace EffectNodesBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 400;
constexpr int envelopeSteps = 882; // 20 ms

enum Kind
{
    envelope,
    hold,
    crush,
    phase,
    haas
};

const char* const names[] = { "ramp_envelope", "sampleandhold", "bitcrush", "phase_delay", "haas" };
const char* const paths[] = { "core.ramp_envelope", "fx.sampleandhold", "fx.bitcrush", "fx.phase_delay", "fx.haas" };

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
    bool isPolyphonic() const override { return true; }
};

/** The node side: the node in a 256-voice network, `voices` voices rendered per block. */
struct NodeSide
{
    NodeSide (Kind k, int voices) : kind (k), numVoices (voices)
    {
        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, names[k], nullptr);
        tree.setProperty (PropertyIds::FactoryPath, paths[k], nullptr);
        network = holder.findOrCreateNetwork ("bench");
        node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr || ! node->isPolyphonic())
            ovra::bench::failLoudly ("vq_modules_bench", juce::String (paths[k]) + " makes no 256-voice node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        const double values[] = { 20.0, 7.0, 8.0, 1000.0, 0.5 };
        // The envelope's ramp time is its second parameter.
        node->getParameter (k == envelope ? 1 : 0)->storeVoiceValue (values[k]);
        network->prepareToPlay (sampleRate, blockSize);
    }

    void render (juce::AudioSampleBuffer& b)
    {
        float* channels[numChannels] = { b.getWritePointer (0), b.getWritePointer (1) };
        ProcessBlockData d;
        d.data = channels;
        d.numChannels = numChannels;
        d.numSamples = b.getNumSamples();

        for (int v = 0; v < numVoices; ++v)
        {
            if (kind == envelope)
                network->handleVoiceEvent (ovra::OvraEvent (open ? ovra::OvraEvent::Type::NoteOn : ovra::OvraEvent::Type::NoteOff, 60, 100, 1), v);

            network->renderVoice (d, v);
        }

        open = ! open;
    }

    const Kind kind;
    const int numVoices;
    Holder holder;
    DspNetwork* network = nullptr;
    NodeBase* node = nullptr;
    bool open = true;
};

/** The same kernels by hand, one state per voice. */
struct HandSide
{
    struct Voice
    {
        // Envelope.
        float gain = 0.0f, target = 0.0f, step = 0.0f;
        int remaining = 0;
        // Hold.
        int countdown = 0;
        float held[numChannels] {};
        // Allpass.
        float state[numChannels] {};
        // Haas.
        std::array<float, 2048> ring {};
        int writeIndex = 0, readIndex = (0 - 441) & 2047;
    };

    HandSide (Kind k, int voices) : kind (k), states ((size_t) voices)
    {
        const float r = (float) (1000.0 / (0.5 * sampleRate));
        k1 = (1.0f - r) / (1.0f + r);
    }

    void renderVoice (Voice& s, float* const* data, int n)
    {
        switch (kind)
        {
            case envelope:
            {
                const float t = open ? 1.0f : 0.0f;

                if (t != s.target)
                {
                    s.target = t;
                    s.remaining = envelopeSteps;
                    s.step = (t - s.gain) / (float) envelopeSteps;
                }

                for (int i = 0; i < n; ++i)
                {
                    float g = s.target;

                    if (s.remaining > 0)
                        g = s.gain = --s.remaining == 0 ? s.target : s.gain + s.step;

                    data[0][i] *= g;
                    data[1][i] *= g;
                }

                break;
            }
            case hold:
                for (int i = 0; i < n; ++i)
                {
                    if (s.countdown == 0)
                    {
                        s.held[0] = data[0][i];
                        s.held[1] = data[1][i];
                        s.countdown = 8;
                    }

                    data[0][i] = s.held[0];
                    data[1][i] = s.held[1];
                    --s.countdown;
                }

                break;
            case crush:
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < n; ++i)
                        data[c][i] = std::ceil (256.0f * data[c][i]) * (1.0f / 256.0f) - 0.5f / 256.0f;

                break;
            case phase:
                for (int c = 0; c < numChannels; ++c)
                {
                    float st = s.state[c];

                    for (int i = 0; i < n; ++i)
                    {
                        const float y = st - k1 * data[c][i];
                        st = k1 * y + data[c][i];
                        data[c][i] = y;
                    }

                    s.state[c] = st;
                }

                break;
            case haas:
                for (int i = 0; i < n; ++i)
                {
                    s.ring[(size_t) s.writeIndex] = data[0][i];
                    data[0][i] = s.ring[(size_t) s.readIndex];
                    s.writeIndex = (s.writeIndex + 1) & 2047;
                    s.readIndex = (s.readIndex + 1) & 2047;
                }

                break;
        }
    }

    void render (juce::AudioSampleBuffer& b)
    {
        auto* const* data = b.getArrayOfWritePointers();

        for (auto& s : states)
            renderVoice (s, data, b.getNumSamples());

        open = ! open;
    }

    const Kind kind;
    std::vector<Voice> states;
    float k1 = 0.0f;
    bool open = true;
};

/** The input: 64 blocks computed once, copied into place before each block (a copy costs far less
    than the kernels, and both sides pay it). */
void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    constexpr int numBlocks = 64;
    static const juce::AudioSampleBuffer source = []
    {
        juce::AudioSampleBuffer s (numChannels, numBlocks * blockSize);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < s.getNumSamples(); ++i)
                s.setSample (c, i, (float) (0.5 * std::sin (0.013 * (double) i + c) + 0.3 * std::sin (0.71 * (double) i)));

        return s;
    }();

    const int offset = (int) ((start / blockSize) % numBlocks) * blockSize;

    for (int c = 0; c < numChannels; ++c)
        b.copyFrom (c, 0, source, c, offset, blockSize);
}

/** Arguments: the node kind, the voices per block. */
void compare (benchmark::State& benchState)
{
    const auto kind = (Kind) benchState.range (0);
    const int voices = (int) benchState.range (1);
    ovra::bench::Medians m;

    // Rendered on a thread of its own, as on the audio thread: on the message thread every call
    // reaches the first voice.
    std::thread audio ([&]
    {
    NodeSide ours (kind, voices);
    HandSide hand (kind, voices);
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
    juce::int64 position = 0;

    const float worstDifference = ovra::bench::worstDifference (ours, hand, a, b, 50, blockSize, position, fill);

    if (worstDifference > 1.0e-5f)
        ovra::bench::failLoudly ("vq_modules_bench", juce::String ("the ") + names[kind] + " node and the hand loop differ ("
                                                         + juce::String (worstDifference) + ")");

    // Refilled before every block inside the timed part on both sides (a copy), so neither the
    // hold nor the crusher settles on a block that no longer changes.
    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    {
        return ovra::bench::secondsPerBlock (side, block, blocksPerMeasurement,
                                             [&] (juce::AudioSampleBuffer& into, int i) { fill (into, position + i * blockSize); });
    };

    m = ovra::bench::alternate ([&] { return measure (ours, a); }, [&] { return measure (hand, b); });
    });
    audio.join();

    const double ratio = ovra::bench::iterationTimeAndRatio (benchState, m, blocksPerMeasurement);
    std::printf ("RATIO %s node, poly %d voice%s, %d stereo samples | node %9.3f us, hand %9.3f us, node/hand %5.2f\n", names[kind], voices,
                 voices == 1 ? "" : "s", blockSize, m.ours * 1.0e6, m.peer * 1.0e6, ratio);
}
} // namespace EffectNodesBench

BENCHMARK (EffectNodesBench::compare)
    ->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 1, 16 } })
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMicrosecond);
