// Voice cores of the oscillator sound generators: one voice block of 512 samples at 44.1 kHz per
// iteration. The counter "voices" (shown per second) is the number of such voices one core renders
// in real time on one thread.

#include "vq_core/data/SliderPackData.h"
#include "vq_modules/synthesisers/oscillators/NoiseGenerator.h"
#include "vq_modules/synthesisers/oscillators/PolyBlepOscillator.h"
#include "vq_modules/synthesisers/oscillators/SineVoiceCore.h"
#include "vq_modules/synthesisers/oscillators/WaveVoiceCore.h"
#include "vq_modules/synthesisers/wavetable/WavetableBank.h"
#include "vq_modules/synthesisers/wavetable/WavetableGainCache.h"
#include "vq_modules/synthesisers/wavetable/WavetablePlayback.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;

// Turns the iterations into seconds of audio, which the library then divides by the measured time.
// For example, 100000 iterations are about 1161 s of audio; rendered in 0.5 s, they give about
// 2322 voices. Call it after the timing loop, when the iteration count is complete.
void reportVoices (benchmark::State& state)
{
    state.counters["voices"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                   benchmark::Counter::kIsRate);
}

void SynthSineVoice (benchmark::State& state)
{
    // The table holds exactly one sine cycle: index 512 is the peak, and index 2048, which would
    // repeat index 0, is left out.
    std::vector<float> table (2048), out (blockSize);
    for (int i = 0; i < 2048; ++i)
        table[(size_t) i] = (float) std::sin (i * juce::MathConstants<double>::pi / 1024.0);

    double phase = 0.0;
    const auto increment = ovra::SineVoiceCore::computePhaseIncrement (69, sampleRate, 1.0, 1.0);

    for (auto _ : state)
    {
        ovra::SineVoiceCore::render (table.data(), phase, increment, nullptr, out.data(), blockSize);
        // The argument is a percentage, so 0 and 50 become 0.0 and 0.5. The shaper is called in
        // both cases, and its call is part of both figures.
        ovra::SineShaper::process (out.data(), blockSize, (float) state.range (0) / 100.0f);
        benchmark::DoNotOptimize (out.data());
    }

    reportVoices (state);
}
BENCHMARK (SynthSineVoice)->Arg (0)->Arg (50);

/** Both oscillators of a wave synthesiser voice with hard sync, then the mix with pans. */
void SynthWaveVoice (benchmark::State& state)
{
    // The second oscillator runs 1.7 Hz higher, about 6.7 cents, so the two cycles differ in
    // length and do not stay aligned by themselves.
    ovra::PolyBlepOscillator a (sampleRate, 440.0), b (sampleRate, 441.7);
    a.shape = b.shape = (int) state.range (0);
    std::vector<float> left (blockSize), right (blockSize), s0 (blockSize), s1 (blockSize);

    for (auto _ : state)
    {
        ovra::WaveVoiceCore::renderOscillators (a, b, true, true, {}, left.data(), right.data(), blockSize);
        // The mix writes to left and right, so its inputs are first copied to separate buffers.
        // The two copies are inside the timed loop and count towards the voice's cost.
        std::copy (left.begin(), left.end(), s0.begin());
        std::copy (right.begin(), right.end(), s1.begin());
        ovra::WaveVoiceCore::mix (s0.data(), s1.data(), nullptr, 0.5f, -30.0f, 30.0f, left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    reportVoices (state);
}
// Each enum value travels as an integer argument and is cast back to the shape of both
// oscillators, giving one result per waveform.
BENCHMARK (SynthWaveVoice)
    ->Arg (ovra::PolyBlepOscillator::Sine)
    ->Arg (ovra::PolyBlepOscillator::Sawtooth)
    ->Arg (ovra::PolyBlepOscillator::Rectangle)
    ->Arg (ovra::PolyBlepOscillator::Triangle)
    ->Arg (ovra::PolyBlepOscillator::VariableTrapezoid);

void SynthNoiseVoice (benchmark::State& state)
{
    // Built once outside the loop, so the timing covers only the filling of blocks.
    ovra::NoiseGenerator noise;
    std::vector<float> out (blockSize);

    for (auto _ : state)
    {
        noise.fill (out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
    }

    reportVoices (state);
}
BENCHMARK (SynthNoiseVoice);

/** A 64-table sound with the table position sweeping per sample (the crossfading path). */
void SynthWavetableVoice (benchmark::State& state)
{
    juce::ValueTree child ("wavetable");
    juce::MemoryBlock data;
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 2048; ++i)
        {
            // Tables follow each other without gaps, 64 x 2048 floats or 524288 bytes in all. The
            // harmonic runs from 1 to 5 and starts over, so neighbouring tables always differ and
            // a crossfade blends two distinct waves. Whole cycles per table let the end meet the
            // start.
            const auto v = (float) std::sin (2.0 * juce::MathConstants<double>::pi * (1 + j % 5) * i / 2048.0);
            data.append (&v, sizeof (v));
        }
    child.setProperty (ovra::WavetableData::dataId, data, nullptr);
    child.setProperty (ovra::WavetableData::noteNumberId, 69, nullptr);
    juce::String whyNot;
    const auto sound = ovra::WavetableData::fromTree (child, whyNot);

    ovra::SliderPackData gainTable (nullptr, nullptr);
    gainTable.setDefaultValue (1.0);
    gainTable.setNumSliders (128);
    ovra::WavetableGainCache gain (gainTable);
    ovra::WavetablePlayback playback;
    // Playback is given a raw pointer, so sound has to stay in scope until the last render.
    playback.start (sound.get(), sound->computePhaseIncrement (sampleRate));

    std::vector<float> positions (blockSize), out (blockSize);
    // A ramp from 0 to 511/512, which stays below 1. Every iteration reuses it, so the position
    // jumps back to 0 at each block start.
    for (int i = 0; i < blockSize; ++i)
        positions[(size_t) i] = (float) i / blockSize;

    for (auto _ : state)
    {
        // Argument 0 passes no position array, leaving the constant 0.37; argument 1 passes the
        // ramp. Comparing the two results shows what a position that moves with every sample
        // costs.
        playback.render (out.data(), blockSize, nullptr, state.range (0) != 0 ? positions.data() : nullptr, 0.37f, gain);
        benchmark::DoNotOptimize (out.data());
    }

    reportVoices (state);
}
BENCHMARK (SynthWavetableVoice)->Arg (0)->Arg (1);

} // namespace
