// Renders the root container block by block: empty (the fixed cost of the tree per block) at 64
// and 512 samples, and with 256 sounding voices of the product's sine synthesiser (two generators
// of 128 voices, each behind its default gain envelope). Reports the real-time factor (seconds of
// audio rendered per second of processing).

#include "tests/vq_modules/synthesisers/SynthRenderRig.h"
#include "vq_modules/synthesisers/SineSynth.h"

#include <benchmark/benchmark.h>

namespace synthRenderBench
{

using namespace ovra;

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
    test::SynthRenderRig rig (sampleRate, blockSize);

    OvraEventBuffer events;
    juce::AudioSampleBuffer out (2, blockSize);

    for (auto _ : state)
    {
        out.clear();
        rig.root->renderNextBlockWithModulators (out, events);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    reportRealtimeFactor (state, blockSize);
}

void BM_SynthRender256Voices (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    test::SynthRenderRig rig (sampleRate, blockSize);

    // Two generators of 128 voices each, so that neither reaches its voice limit (the last free
    // voice would make room by fading one out).
    for (const auto* id : { "Sine 1", "Sine 2" })
        rig.add<SineSynth> (id, 128).setVoiceLimit (256);

    rig.root->prepareToPlay (sampleRate, blockSize);

    // 128 notes on each of two channels; each generator plays the first 128 note-ons it can.
    for (int i = 0; i < 256; ++i)
        rig.noteOn (i % 128, 0, 100, 1 + i / 128);

    rig.render (8192); // the note-ons, then past the attack of the envelopes

    if (rig.root->getNumActiveVoices() != 256)
    {
        state.SkipWithError ("not every voice started");
        return;
    }

    OvraEventBuffer events;
    juce::AudioSampleBuffer out (2, blockSize);

    for (auto _ : state)
    {
        out.clear();
        rig.root->renderNextBlockWithModulators (out, events);
        benchmark::DoNotOptimize (out.getReadPointer (0));
    }

    state.counters["voices"] = rig.root->getNumActiveVoices();
    reportRealtimeFactor (state, blockSize);
}
} // namespace

BENCHMARK (BM_SynthRenderEmptyRoot)->Arg (64)->Arg (512);
BENCHMARK (BM_SynthRender256Voices)->Arg (64)->Arg (512);
} // namespace synthRenderBench
