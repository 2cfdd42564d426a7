// Cost of one host block through the built VST 3, as a host sees it.
#include <benchmark/benchmark.h>

#include "tools/testhost/PluginHost.h"

// Loads the VST 3 bundle at 44.1 kHz and times processBlock on one reused stereo buffer with no
// MIDI events added; a failed load skips the benchmark with its error.
static void BM_PluginBlock (benchmark::State& state)
{
    const int block = (int) state.range (0);
    juce::String error;
    auto host = ovra::testhost::PluginHost::load (juce::File (OVRA_BENCH_VST3_BUNDLE), 44100.0, block, error);
    if (host == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        host->getInstance().processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    // Seconds of audio rendered per second elapsed: 1000 blocks of 512 samples are about 11.6 s,
    // so rendering them in 0.1 s gives about 116.
    state.counters["realtime_x"] = benchmark::Counter ((double) block / 44100.0 * (double) state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK (BM_PluginBlock)->Arg (64)->Arg (512);
