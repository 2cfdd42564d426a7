// Overhead of the host block adapter per host block, with an engine that only clears its buffer.
#include <benchmark/benchmark.h>

#include "frontend/host/HostBlockAdapter.h"

namespace
{
struct SilentEngine : ovra::HostBlockAdapter::Engine
{
    void prepareEngine (double, int) override {}
    bool isEnginePreparedWith (double, int) const override { return false; }
    void processEngineBlock (juce::AudioSampleBuffer& buffer, juce::MidiBuffer&) noexcept override { buffer.clear(); }
    void setEventPositionLimit (int) noexcept override {}
    void setLatencySamples (int) override {}
};

/** Feeds blocks of state.range (0) samples with one note each to process (buffer, midi). */
template <typename Process>
void runBlocks (benchmark::State& state, Process&& process)
{
    const int block = (int) state.range (0);
    juce::AudioSampleBuffer buffer (2, block);
    juce::MidiBuffer midi;
    midi.ensureSize (2048);

    for (auto _ : state)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), block / 2);
        process (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

void runAdapter (benchmark::State& state, int hostType)
{
    SilentEngine engine;
    ovra::HostBlockAdapter adapter (engine, hostType);
    adapter.prepareToPlay (44100.0, (int) state.range (0));
    runBlocks (state, [&] (auto& buffer, auto& midi) { adapter.processBlock (buffer, midi); });
}
} // namespace

/** The peer: the same engine called directly with the same blocks and events, no adapter. */
static void BM_EngineWithoutAdapter (benchmark::State& state)
{
    SilentEngine engine;
    runBlocks (state, [&] (auto& buffer, auto& midi) { engine.processEngineBlock (buffer, midi); });
}

static void BM_BlockAdapterCarry (benchmark::State& state) { runAdapter (state, 0); }
static void BM_BlockAdapterRing (benchmark::State& state) { runAdapter (state, ovra::HostBlockAdapter::ringBufferHostType); }

BENCHMARK (BM_EngineWithoutAdapter)->Arg (1)->Arg (100)->Arg (441)->Arg (512)->Arg (1030)->Arg (4096);
BENCHMARK (BM_BlockAdapterCarry)->Arg (1)->Arg (100)->Arg (441)->Arg (512)->Arg (1030)->Arg (4096);
BENCHMARK (BM_BlockAdapterRing)->Arg (100)->Arg (1024);
