// Renders 256 voices through a gain chain and a pitch chain with three modulators each (a
// voice-start modulator, an LFO-like time-variant modulator and a polyphonic envelope), as a
// sound generator does per block: monophonic values once, then per voice the voice values and
// their expansion to audio rate. Reports nanoseconds per voice per block.

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace modulationBench
{

using namespace ovra;
using namespace ovra::test;

namespace
{
constexpr int numVoices = 256;

void fill (ModulatorChain::BufferedChain& c, MainController& mc, Modulation::Mode mode)
{
    auto* h = c.getChain()->getHandler();
    auto* vs = new FixedVoiceStart (&mc, "velocity", mode, 0.7f);
    auto* tv = new FixedTimeVariant (&mc, "lfo", mode, 0.5f);
    auto* env = new FixedEnvelope (&mc, "env", mode, 0.8f);
    tv->ramp = [] (int i) { return 0.5f + 0.5f * std::sin ((float) i * 0.01f); };

    for (Modulation* m : std::initializer_list<Modulation*> { vs, tv, env })
        m->setIntensity (mode == Modulation::Mode::Pitch ? 1.0f / 12.0f : 0.5f);

    h->add (vs, nullptr);
    h->add (tv, nullptr);
    h->add (env, nullptr);
    c.setExpandToAudioRate (true);
}

void BM_ModulationGainAndPitchChains (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);

    TestMainController mc;
    TestModulationOwner owner (&mc, "synth", numVoices);
    ModulatorChain::BufferedChain gain ({ &owner, "Gain Modulation", 0, Modulation::Mode::Gain });
    ModulatorChain::BufferedChain pitch ({ &owner, "Pitch Modulation", 0, Modulation::Mode::Pitch });

    fill (gain, mc, Modulation::Mode::Gain);
    fill (pitch, mc, Modulation::Mode::Pitch);
    gain.prepareToPlay (44100.0, blockSize);
    pitch.prepareToPlay (44100.0, blockSize);

    OvraEvent on (OvraEvent::Type::NoteOn, 60, 100, 1);

    for (int v = 0; v < numVoices; ++v)
        for (auto* c : { &gain, &pitch })
        {
            c->handleEvent (on);
            c->startVoice (v);
        }

    float sink = 0.0f;

    for (auto _ : state)
    {
        for (auto* c : { &gain, &pitch })
            c->calculateMonophonicValues (0, blockSize);

        for (int v = 0; v < numVoices; ++v)
        {
            for (auto* c : { &gain, &pitch })
            {
                c->calculateVoiceValues (v, 0, blockSize);
                c->expandVoiceValuesToAudioRate (v, 0, blockSize);

                if (auto* values = c->getVoiceValues (0))
                    sink += values[blockSize - 1];
                else
                    sink += c->getConstantValue();
            }
        }

        benchmark::DoNotOptimize (sink);
    }

    state.counters["s_per_voice_block"] = benchmark::Counter ((double) state.iterations() * numVoices,
                                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (BM_ModulationGainAndPitchChains)->Arg (256)->Arg (512)->Unit (benchmark::kMicrosecond);
} // namespace modulationBench
