// The cost of the code nodes ("core.jit"): a network holding one code node running a gain
// (processChannel) or a one-pole lowpass (processSample), rendered on stereo blocks of 64 and
// 512 samples at 44.1 kHz, mono through the network's audio entry and polyphonic one voice per
// block (voices 0 ... 255 in turn), beside the same DSP written by hand in C++ and beside the
// bare compiled object (the same text compiled directly, its callback called in a loop). The
// three sides render the same blocks (compared before timing; the node side counted for
// allocations, none allowed) and alternate round after round; one "RATIO" line per case gives
// the medians of the CPU time per block and node / hand, node / bare.
#include "bench/support/BlockTiming.h"
#include "tests/support/AllocationCounter.h"

#include "jit/types/LibraryTypes.h"
#include "nodegraph/containers/ChainNode.h"
#include "vq_modules/nodes/jit/JitNode.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace JitNodesBench
{
using namespace vennet;

constexpr double sampleRate = 44100.0;
constexpr int numChannels = 2;
constexpr int samplesPerMeasurement = 512 * 400;
constexpr float gainValue = 0.7f, coefficient = 0.2f;

const char* const programText[] = { "float gain = 1.0f;\nvoid setGain(double v) { gain = (float)v; }\n"
                                    "void processChannel(block b, int c) { for (auto& s : b) { s *= gain; } }\n",
                                    "float state = 0.0f;\nfloat coeff = 0.0f;\nvoid setFreq(double v) { coeff = (float)v; }\n"
                                    "void reset() { state = 0.0f; }\n"
                                    "float processSample(float x) { state = state + coeff * (x - state); return state; }\n" };
const char* const programNames[] = { "gain", "one-pole" };
const double parameterValue[] = { gainValue, coefficient };

struct Holder : public ovra::ScriptObjectOwner, public DspNetwork::Holder
{
    explicit Holder (bool polyphonic) : poly (polyphonic) {}
    bool isPolyphonic() const override { return poly; }
    const bool poly;
};

void fill (juce::AudioSampleBuffer& b, juce::int64 start)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, (float) (0.6 * std::sin (0.013 * (double) (start + i) + c)));
}

struct NodeSide
{
    NodeSide (int program, int blockSize, bool polyphonic) : holder (polyphonic), network (*holder.findOrCreateNetwork ("bench"))
    {
        juce::ValueTree tree ("Node"), properties (PropertyIds::Properties), code (PropertyIds::Property);
        tree.setProperty (PropertyIds::ID, "code", nullptr).setProperty (PropertyIds::FactoryPath, "core.jit", nullptr);
        code.setProperty (PropertyIds::ID, "Code", nullptr).setProperty (PropertyIds::Value, programText[program], nullptr);
        properties.appendChild (code, nullptr);
        tree.appendChild (properties, nullptr);
        node = network.createNodesFromTree (true, tree, true);

        if (node == nullptr || node->getNumParameters() != 1)
            ovra::bench::failLoudly ("vq_modules_bench", "core.jit makes no code node with one parameter");

        dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);
        network.prepareToPlay (sampleRate, blockSize);
        node->getParameter (0)->storeVoiceValue (parameterValue[program]);
    }

    void render (juce::AudioSampleBuffer& b)
    {
        const ovra::test::ScopedAllocationCount count;

        if (network.isPolyphonic())
        {
            float* channels[numChannels] = { b.getWritePointer (0), b.getWritePointer (1) };
            ProcessBlockData d;
            d.data = channels;
            d.numChannels = numChannels;
            d.numSamples = b.getNumSamples();
            network.renderVoice (d, voice);
            voice = (voice + 1) & 255;
        }
        else
        {
            network.process (b, nullptr);
        }

        allocations += ovra::test::allocationCount.load();
    }

    Holder holder;
    DspNetwork& network;
    NodeBase* node = nullptr;
    int voice = 0, allocations = 0;
};

/** The same DSP in C++, one state per voice. */
struct HandSide
{
    explicit HandSide (int p, bool polyphonic) : program (p), numVoices (polyphonic ? 256 : 1) {}

    void render (juce::AudioSampleBuffer& b)
    {
        const int n = b.getNumSamples();

        if (program == 0)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                float* x = b.getWritePointer (c);

                for (int i = 0; i < n; ++i)
                    x[i] *= gainValue;
            }
        }
        else
        {
            float& state = states[(size_t) voice];

            for (int c = 0; c < numChannels; ++c)
            {
                float* x = b.getWritePointer (c);

                for (int i = 0; i < n; ++i)
                    x[i] = state = state + coefficient * (x[i] - state);
            }
        }

        voice = (voice + 1) % numVoices;
    }

    const int program, numVoices;
    std::array<float, 256> states {};
    int voice = 0;
};

/** The same text compiled directly, one compiled object per voice, its callback called in a loop. */
struct BareSide
{
    BareSide (int p, bool polyphonic) : program (p), numVoices (polyphonic ? 256 : 1)
    {
        for (int v = 0; v < numVoices; ++v)
        {
            auto* c = voices.add (new tumo::CallbackCollection());
            tumo::jit::Compiler compiler (scope);
            tumo::jit::registerLibraryTypes (compiler);
            compiler.setAssemblyListing (false);
            c->obj = compiler.compileJitObject (programText[p]);

            if (compiler.getLastError().isNotEmpty())
                ovra::bench::failLoudly ("vq_modules_bench", "the bench program does not compile: " + compiler.getLastError());

            c->setupCallbacks();
            c->prepare (sampleRate, 512, numChannels);
            reinterpret_cast<void (*) (double)> (c->parameters.getReference (0).second.functionPointer) (parameterValue[p]);
        }
    }

    void render (juce::AudioSampleBuffer& b)
    {
        auto& c = *voices[voice];
        const int n = b.getNumSamples();

        if (program == 0)
        {
            auto* f = reinterpret_cast<void (*) (void*, int)> (c.callbacks[tumo::CallbackCollection::Channel].functionPointer);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                tumo::TypedValue record (tumo::block (b.getWritePointer (ch), n));
                f (&record, ch);
            }
        }
        else
        {
            auto* f = reinterpret_cast<float (*) (float)> (c.callbacks[tumo::CallbackCollection::Sample].functionPointer);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                float* x = b.getWritePointer (ch);

                for (int i = 0; i < n; ++i)
                    x[i] = f (x[i]);
            }
        }

        voice = (voice + 1) % numVoices;
    }

    const int program, numVoices;
    tumo::jit::GlobalScope scope;
    juce::OwnedArray<tumo::CallbackCollection> voices;
    int voice = 0;
};

void compare (benchmark::State& benchState)
{
    const int program = (int) benchState.range (0);
    const int blockSize = (int) benchState.range (1);
    const bool polyphonic = benchState.range (2) != 0;

    NodeSide ours (program, blockSize, polyphonic);
    HandSide hand (program, polyphonic);
    BareSide bare (program, polyphonic);
    juce::AudioSampleBuffer a (numChannels, blockSize), b (numChannels, blockSize), c (numChannels, blockSize);
    juce::int64 position = 0;
    float worstHand = 0.0f, worstBare = 0.0f;

    // Rendering runs on a thread of its own, as the audio thread does: on the message thread a
    // polyphonic node would address its first voice alone.
    auto onRenderingThread = [] (const std::function<void()>& f)
    {
        std::thread t (f);
        t.join();
    };

    // Over more than one round of every voice: the three sides do the same work.
    onRenderingThread ([&] {
    for (int i = 0; i < 600; ++i)
    {
        fill (a, position);
        fill (b, position);
        fill (c, position);
        ours.render (a);
        hand.render (b);
        bare.render (c);
        position += blockSize;

        for (int ch = 0; ch < numChannels; ++ch)
            for (int s = 0; s < blockSize; ++s)
            {
                worstHand = juce::jmax (worstHand, std::abs (a.getSample (ch, s) - b.getSample (ch, s)));
                worstBare = juce::jmax (worstBare, std::abs (a.getSample (ch, s) - c.getSample (ch, s)));
            }
    }
    });

    const juce::String name = juce::String (programNames[program]) + " code node, " + (polyphonic ? "256 voices" : "mono") + ", "
                              + juce::String (blockSize) + " stereo samples";

    if (worstHand > 1.0e-5f || worstBare != 0.0f)
        ovra::bench::failLoudly ("vq_modules_bench", "the " + name + " differs from its peers (hand " + juce::String (worstHand) + ", bare "
                                                         + juce::String (worstBare) + ")");

    if (ours.allocations != 0)
        ovra::bench::failLoudly ("vq_modules_bench", "the " + name + " allocated while rendering");

    const int blocksPerMeasurement = samplesPerMeasurement / blockSize;

    // The input is refilled once per measurement: the gain takes it towards 0, flushed instead
    // of denormal.
    auto measure = [&] (auto& side, juce::AudioSampleBuffer& block)
    {
        fill (block, position);
        return ovra::bench::secondsPerBlock (side, block, blocksPerMeasurement);
    };

    ovra::bench::Medians vsHand, vsBare;

    for (auto _ : benchState)
    {
        onRenderingThread ([&]
                           {
                               vsHand = ovra::bench::alternate ([&] { return measure (ours, a); }, [&] { return measure (hand, b); });
                               vsBare = ovra::bench::alternate ([&] { return measure (ours, a); }, [&] { return measure (bare, c); });
                           });
        benchState.SetIterationTime (vsHand.ours * blocksPerMeasurement);
    }

    const double ratioHand = ovra::bench::ratioCounter (benchState, vsHand);
    const double ratioBare = vsBare.peer > 0.0 ? vsBare.ours / vsBare.peer : 0.0;
    std::printf ("RATIO %s | node %8.3f us, hand %8.3f us, bare compiled %8.3f us, node/hand %5.2f, node/bare %5.2f\n", name.toRawUTF8(),
                 vsHand.ours * 1.0e6, vsHand.peer * 1.0e6, vsBare.peer * 1.0e6, ratioHand, ratioBare);
}
} // namespace JitNodesBench

BENCHMARK (JitNodesBench::compare)
    ->ArgsProduct ({ { 0, 1 }, { 64, 512 }, { 0, 1 } })
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMicrosecond);
