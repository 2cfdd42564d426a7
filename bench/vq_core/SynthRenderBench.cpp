// Renders the root container block by block: empty (the fixed cost of the tree per block) at 64
// and 512 samples, and with 256 sounding sine voices behind a gain envelope. Reports the
// real-time factor (seconds of audio rendered per second of processing).

#include "tests/vq_core/synth/SynthTestHelpers.h"

#include <benchmark/benchmark.h>

namespace synthRenderBench
{

using namespace ovra;
using namespace ovra::test;

namespace
{
constexpr double sampleRate = 44100.0;

void reportRealtimeFactor (benchmark::State& state, int blockSize)
{
    // Each iteration renders blockSize samples; as a rate, the counter gives audio seconds per
    // second of processing.
    state.counters["realtime_factor"] = benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SynthRenderEmptyRoot (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);

    SynthTestMainController mc;
    mc.root = std::make_unique<ModulatorSynthChain> (&mc, "Master Chain", 256);
    mc.root->prepareToPlay (sampleRate, blockSize);

    OvraEventBuffer events;
    juce::AudioSampleBuffer out (2, blockSize);

    for (auto _ : state)
    {
        out.clear();
        mc.root->renderNextBlockWithModulators (out, events);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    reportRealtimeFactor (state, blockSize);
}

void BM_SynthRender256Voices (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    // Two generators of 128 voices each, so that neither reaches its voice limit (the last free
    // voice would make room by fading one out).
    SynthTree t (128, false, sampleRate, blockSize);
    auto* second = new SineSynth (&t.mc, "Sine 2", 128);
    second->addProcessorsWhenEmpty();
    t.root->getHandler()->add (second, nullptr);

    for (auto* s : { static_cast<ModulatorSynth*> (t.synth), static_cast<ModulatorSynth*> (second) })
        s->setVoiceLimit (256);

    // 128 notes on each of two channels; each generator plays the first 128 note-ons it can.
    OvraEventBuffer events;

    for (int i = 0; i < 256; ++i)
        events.addEvent (SynthTree::noteOn (i % 128, 0, i + 1, 1 + i / 128));

    juce::AudioSampleBuffer out (2, blockSize);
    t.root->renderNextBlockWithModulators (out, events);
    events.clear();

    if (t.root->getNumActiveVoices() != 256)
    {
        state.SkipWithError ("not every voice started");
        return;
    }

    for (auto _ : state)
    {
        out.clear();
        t.root->renderNextBlockWithModulators (out, events);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    state.counters["voices"] = t.root->getNumActiveVoices();
    reportRealtimeFactor (state, blockSize);
}
} // namespace

BENCHMARK (BM_SynthRenderEmptyRoot)->Arg (64)->Arg (512);
BENCHMARK (BM_SynthRender256Voices)->Arg (64)->Arg (512);
} // namespace synthRenderBench
