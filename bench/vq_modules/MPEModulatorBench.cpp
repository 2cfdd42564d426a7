// The MPE modulator's audio-thread paths, with 256 voices.
//   MpeVoiceBlocks: every voice gliding towards its target, one 512-sample block (64 control
//                   values) per voice and iteration; "time_per_voice_block" is one voice's block.
//   MpeGestureEvent/N: one pitch bend with N of the 256 voices sounding (a walk over the sounding
//                   notes, not over all voices); "time_per_event" is one event.

#include "vq_modules/modulators/envelopes/MPEModulator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace MPEModulatorBench
{
constexpr int numVoices = 256;
constexpr int valuesPerBlock = 512 / 8;

std::unique_ptr<ovra::MPEModulator> makeGlide (int numSounding)
{
    auto m = std::make_unique<ovra::MPEModulator> (nullptr, "MPEGlide", numVoices, ovra::Modulation::Mode::Pitch);
    m->setAttribute (ovra::MPEModulator::SmoothingTime, 50.0f, juce::dontSendNotification);
    m->prepareToPlay (44100.0, 512);

    for (int v = 0; v < numSounding; ++v)
    {
        m->handleEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, (juce::uint8) (v % 128), 100, (juce::uint8) (1 + v % 16)));
        m->startVoice (v);
    }

    return m;
}

void MpeVoiceBlocks (benchmark::State& state)
{
    auto m = makeGlide (numVoices);
    std::vector<float> scratch ((size_t) valuesPerBlock);
    m->referToScratch (scratch.data(), valuesPerBlock);
    int round = 0;

    for (auto _ : state)
    {
        // A new target for every channel now and then, so the voices keep gliding.
        ovra::OvraEvent bend (ovra::OvraEvent::Type::PitchBend, 0, 0, (juce::uint8) (1 + round++ % 16));
        bend.setPitchWheelValue (6144 + (round * 97) % 4096);
        m->handleEvent (bend);

        for (int v = 0; v < numVoices; ++v)
        {
            m->currentVoice = v;
            m->computeBlock (0, valuesPerBlock);
            benchmark::DoNotOptimize (scratch.data());
        }
    }

    state.counters["time_per_voice_block"] = benchmark::Counter (
        (double) numVoices, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void MpeGestureEvent (benchmark::State& state)
{
    auto m = makeGlide ((int) state.range (0));
    int round = 0;

    for (auto _ : state)
    {
        ovra::OvraEvent bend (ovra::OvraEvent::Type::PitchBend, 0, 0, (juce::uint8) (1 + round % 16));
        bend.setPitchWheelValue (6144 + (round++ * 97) % 4096);
        m->handleEvent (bend);
        benchmark::ClobberMemory();
    }

    state.counters["time_per_event"] = benchmark::Counter (
        1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace MPEModulatorBench

BENCHMARK (MPEModulatorBench::MpeVoiceBlocks);
BENCHMARK (MPEModulatorBench::MpeGestureEvent)->Arg (4)->Arg (256);
