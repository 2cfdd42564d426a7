// One LFO shared through a global modulator container against one LFO per sound generator: 64
// generators, each holding one note, render 512-sample blocks at 44.1 kHz. In the shared tree the
// container computes its LFO once per block and every generator's gain chain copies the values
// through a global time-variant modulator; in the peer tree every generator computes its own LFO
// with the same settings. Both trees alternate round after round in the same run; the RATIO line
// gives the shared tree's time over the peer's.

#include "bench/support/PeerConfiguration.h"
#include "tests/vq_core/synth/SynthTestHelpers.h"
#include "bench/support/PeerComparison.h"
#include "vq_modules/modulators/global/GlobalModulators.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"
#include "vq_modules/synthesisers/GlobalModulatorContainer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace globalLfoBench
{

using namespace ovra;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
constexpr int numGenerators = 64;
constexpr int blocksPerMeasurement = 64;

void setUpLfo (LfoModulator& lfo)
{
    lfo.setAttribute (LfoModulator::Frequency, 4.0f, juce::dontSendNotification);
    lfo.setAttribute (LfoModulator::WaveFormType, LfoModulator::Triangle, juce::dontSendNotification);
}

struct LfoTree
{
    explicit LfoTree (bool shared)
    {
        mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
        root = mc.root.get();
        root->prepareToPlay (sampleRate, blockSize);

        if (shared)
        {
            auto* container = new GlobalModulatorContainer (&mc, "Globals", 16);
            root->getHandler()->add (container, nullptr);
            auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Mode::Gain);
            setUpLfo (*lfo);
            container->getGainModulatorChain()->getHandler()->add (lfo, nullptr);
        }

        for (int i = 0; i < numGenerators; ++i)
        {
            auto* s = new test::SineSynth (&mc, "Generator " + juce::String (i), 2, true);
            s->addProcessorsWhenEmpty();
            root->getHandler()->add (s, nullptr);
            auto* chain = s->getGainModulatorChain()->getHandler();

            if (shared)
            {
                auto* g = new GlobalTimeVariantModulator (&mc, "Global LFO", Modulation::Mode::Gain);
                chain->add (g, nullptr);
                g->connectToGlobalModulator ("Globals:LFO");

                if (! g->isConnected())
                    bench::failLoudly ("vq_modules_bench", "the global LFO does not connect");
            }
            else
            {
                auto* lfo = new LfoModulator (&mc, "LFO", Modulation::Mode::Gain);
                setUpLfo (*lfo);
                chain->add (lfo, nullptr);
            }
        }

        root->prepareToPlay (sampleRate, blockSize);
        events.addEvent (test::SynthTree::noteOn (60, 0, 1));
        renderBlocks (8);
        events.clear();
    }

    void renderBlocks (int n)
    {
        for (int b = 0; b < n; ++b)
        {
            out.clear();
            root->renderNextBlockWithModulators (out, events);
            benchmark::DoNotOptimize (out.getReadPointer (0));
        }
    }

    test::SynthTestMainController mc;
    ModulatorSynthChain* root = nullptr;
    OvraEventBuffer events;
    juce::AudioSampleBuffer out { 2, blockSize };
};

void SharedAgainstOwnLfos (benchmark::State& state)
{
    LfoTree shared (true), own (false);

    // The two trees must sound alike, or the comparison would measure different work.
    if (std::abs (shared.out.getSample (0, 100) - own.out.getSample (0, 100)) > 1.0e-4f || shared.out.getMagnitude (0, blockSize) == 0.0f)
        bench::failLoudly ("vq_modules_bench", "the shared and the own LFOs do not render the same signal");

    bench::Medians m;

    for (auto _ : state)
        m = bench::alternate ([&] { return bench::timed ([&] { shared.renderBlocks (blocksPerMeasurement); }); },
                              [&] { return bench::timed ([&] { own.renderBlocks (blocksPerMeasurement); }); });

    state.counters["shared_ms"] = m.ours * 1.0e3;
    state.counters["own_ms"] = m.peer * 1.0e3;
    state.counters["ratio"] = m.ours / m.peer;

    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("own LFOs", "64 generators with an LFO of their own at the same settings",
                                         "it is the same modulation without sharing: what one shared LFO must beat");
    std::printf ("RATIO 64 generators reading one global LFO vs 64 own LFOs | %d blocks of %d samples | shared %8.2f ms | own %8.2f ms | ratio %5.3f\n",
                 blocksPerMeasurement, blockSize, m.ours * 1.0e3, m.peer * 1.0e3, m.ours / m.peer);
    std::fflush (stdout);
}

const bool globalLfoRegistered = []
{
    benchmark::RegisterBenchmark ("GlobalLfo/SharedAgainstOwn", SharedAgainstOwnLfos)->Iterations (1)->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace

} // namespace globalLfoBench
