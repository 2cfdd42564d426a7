// The cost of the fm node and of the bit-crush quantiser. fm: the node alone in a 256-voice
// network at 441 Hz with "Modulator" 0.3, rendering 1 or 64 voices per stereo block of 512
// samples at 44.1 kHz (each voice in turn, in place, on the same block, so each voice is
// modulated by what the one before left on the first channel), beside the same table oscillator
// written by hand over the same shared table with one phase per voice. The quantiser: a stereo
// block at 8 bits through the kernel beside a plain loop of the same arithmetic. Both sides
// compute the same values (compared first) and alternate round after round; one "RATIO" line
// each gives the medians of the CPU time per block and ours / hand.
#include "bench/support/BlockTiming.h"
#include "dsp/blocks/SharedSineTable.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/OvraDspNodeBase.h"
#include "vq_modules/nodes/fx/BitCrushNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace FmNodeBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr int blocksPerMeasurement = 200;
constexpr double frequency = 441.0, depth = 0.3;

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
    bool isPolyphonic() const override { return true; }
};

struct NodeSide
{
    explicit NodeSide (int voices) : numVoices (voices)
    {
        juce::ValueTree tree ("Node");
        tree.setProperty (PropertyIds::ID, "fm", nullptr);
        tree.setProperty (PropertyIds::FactoryPath, "core.fm", nullptr);
        network = holder.findOrCreateNetwork ("bench");
        node = network->createNodesFromTree (true, tree, true);

        if (node == nullptr || ! node->isPolyphonic())
            ovra::bench::failLoudly ("vq_modules_bench", "core.fm makes no polyphonic node");

        dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);
        node->getParameter (0)->storeVoiceValue (frequency);
        node->getParameter (1)->storeVoiceValue (depth);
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
            network->renderVoice (d, v);
    }

    const int numVoices;
    Holder holder;
    DspNetwork* network = nullptr;
    NodeBase* node = nullptr;
};

/** The table oscillator by hand: one phase per voice, kept within one cycle. */
struct HandSide
{
    explicit HandSide (int voices) : phases ((size_t) voices, 0.0), table (ovra::SharedSineTable::acquire()) {}
    ~HandSide() { ovra::SharedSineTable::release(); }

    void render (juce::AudioSampleBuffer& b)
    {
        float* x = b.getWritePointer (0);
        const double increment = frequency / sampleRate * 2048.0, gain = depth * 102.4;

        for (auto& phase : phases)
        {
            double p = phase;

            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                const int index = (int) p;
                const auto frac = (float) (p - (double) index);
                const float y = (1.0f - frac) * table[index & 2047] + frac * table[(index + 1) & 2047];
                // The node's order of additions: with 64 voices each modulating the next, a last
                // bit of difference in one phase grows from voice to voice.
                p = p + increment + (double) x[i] * gain;

                if (p >= 2048.0 || p < 0.0)
                    p -= 2048.0 * std::floor (p / 2048.0);

                x[i] = y;
            }

            phase = p;
        }
    }

    std::vector<double> phases;
    const float* table;
};

struct CrushSide
{
    void render (juce::AudioSampleBuffer& b)
    {
        for (int c = 0; c < numChannels; ++c)
            fx::bitcrushSpan (b.getWritePointer (c), b.getNumSamples(), 8.0f);
    }
};

struct HandCrushSide
{
    void render (juce::AudioSampleBuffer& b)
    {
        const float step = std::pow (2.0f, 8.0f), inverse = 1.0f / step;

        for (int c = 0; c < numChannels; ++c)
        {
            float* x = b.getWritePointer (c);

            for (int i = 0; i < b.getNumSamples(); ++i)
                x[i] = std::ceil (x[i] * step) * inverse - 0.5f * inverse;
        }
    }
};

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

/** Runs both sides on a thread of its own (as on the audio thread: on the message thread every
    call reaches the first voice), after checking that they agree. */
template <class Ours, class Hand>
ovra::bench::Medians measureBoth (const std::function<Ours*()>& makeOurs, const std::function<Hand*()>& makeHand, const char* what)
{
    ovra::bench::Medians m;

    std::thread audio ([&]
                       {
                           std::unique_ptr<Ours> ours (makeOurs());
                           std::unique_ptr<Hand> hand (makeHand());
                           juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize);
                           juce::int64 position = 0;

                           const float worst = ovra::bench::worstDifference (*ours, *hand, a, b, 50, blockSize, position, fill);

                           if (worst > 1.0e-5f)
                               ovra::bench::failLoudly ("vq_modules_bench", juce::String (what) + " and the hand loop differ (" + juce::String (worst) + ")");

                           auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
                           {
                               return ovra::bench::secondsPerBlock (side, block, blocksPerMeasurement,
                                                                    [&] (juce::AudioSampleBuffer& into, int i) { fill (into, position + i * blockSize); });
                           };

                           m = ovra::bench::alternate ([&] { return measure (*ours, a); }, [&] { return measure (*hand, b); });
                       });
    audio.join();
    return m;
}

void report (benchmark::State& benchState, const ovra::bench::Medians& m, const juce::String& what)
{
    const double ratio = ovra::bench::iterationTimeAndRatio (benchState, m, blocksPerMeasurement);
    std::printf ("RATIO %s, %d stereo samples | ours %9.3f us, hand %9.3f us, ours/hand %5.2f\n", what.toRawUTF8(), blockSize, m.ours * 1.0e6,
                 m.peer * 1.0e6, ratio);
}

/** Argument: the voices per block. */
void fm (benchmark::State& benchState)
{
    const int voices = (int) benchState.range (0);
    const auto m = measureBoth<NodeSide, HandSide> ([voices] { return new NodeSide (voices); }, [voices] { return new HandSide (voices); }, "the fm node");
    report (benchState, m, "fm node, poly " + juce::String (voices) + (voices == 1 ? " voice" : " voices"));
}

void bitcrush (benchmark::State& benchState)
{
    const auto m = measureBoth<CrushSide, HandCrushSide> ([] { return new CrushSide(); }, [] { return new HandCrushSide(); }, "the bit-crush kernel");
    report (benchState, m, "bitcrush kernel, 8 bits");
}
} // namespace FmNodeBench

BENCHMARK (FmNodeBench::fm)->Arg (1)->Arg (64)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (FmNodeBench::bitcrush)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
