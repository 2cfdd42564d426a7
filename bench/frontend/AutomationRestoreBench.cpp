// Restoring learned MIDI-controller mappings from a state: 80,000 mappings beside four restores
// of 20,000 (the same work if restoring is linear in the mappings, four times less if it grows
// with their square). Both alternate round after round in the same run; the RATIO line gives
// the large restore's time over the four small ones', and a ratio above 3 fails the run.

#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace automationRestoreBench
{
using namespace ovra;

namespace
{
constexpr int largeCount = 80000;
constexpr int smallCount = largeCount / 4;
constexpr int numControllers = 128;

/** count distinct mappings of the sine generator spread over every controller: each one another
    attribute index, so that none is a duplicate of another. */
juce::ValueTree mappings (const Processor& target, int count)
{
    juce::ValueTree v ("MidiAutomation");

    for (int i = 0; i < count; ++i)
    {
        juce::ValueTree c ("Controller");
        c.setProperty ("Controller", i % numControllers, nullptr);
        c.setProperty ("Processor", target.getId(), nullptr);
        c.setProperty ("MacroIndex", -1, nullptr);
        c.setProperty ("Start", 0.0, nullptr);
        c.setProperty ("End", 1.0, nullptr);
        c.setProperty ("FullStart", 0.0, nullptr);
        c.setProperty ("FullEnd", 1.0, nullptr);
        c.setProperty ("Skew", 1.0, nullptr);
        c.setProperty ("Interval", 0.01, nullptr);
        c.setProperty ("Attribute", juce::String (i / numControllers), nullptr);
        c.setProperty ("Inverted", false, nullptr);
        v.appendChild (c, nullptr);
    }

    return v;
}

void LargeAgainstFourSmall (benchmark::State& state)
{
    test::AudioTestController mc;
    auto& handler = *mc.getMacroManager().getMidiControlAutomationHandler();
    const auto large = mappings (*mc.synth, largeCount);
    const auto small = mappings (*mc.synth, smallCount);

    handler.restoreFromValueTree (large);
    if (handler.getNumMappings() != largeCount)
        bench::failLoudly ("frontend_bench", "the restore kept " + juce::String (handler.getNumMappings()) + " of "
                                                 + juce::String (largeCount) + " mappings");

    bench::Medians m;

    for (auto _ : state)
        m = bench::alternate ([&] { return bench::timed ([&] { handler.restoreFromValueTree (large); }); },
                              [&] { return bench::timed ([&] { handler.restoreFromValueTree (small); }, 4) * 4.0; });

    const double ratio = m.ours / m.peer;
    state.counters["large_ms"] = m.ours * 1.0e3;
    state.counters["four_small_ms"] = m.peer * 1.0e3;
    state.counters["ratio"] = ratio;
    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("four small restores", "the same handler restoring 20,000 mappings four times",
                                         "a linear restore does the same work; more for the large one means it grows faster");
    std::printf ("RATIO MIDI automation restore: %d mappings vs 4 x %d | %8.2f ms | %8.2f ms | ratio %5.3f\n",
                 largeCount, smallCount, m.ours * 1.0e3, m.peer * 1.0e3, ratio);
    std::fflush (stdout);

    // Linear gives about 1 (a busy machine's caches push it towards 2), quadratic about 4.
    if (ratio > 3.0)
        bench::failLoudly ("frontend_bench", "restoring MIDI automation grows faster than the number of mappings");
}

const bool automationRestoreRegistered = []
{
    benchmark::RegisterBenchmark ("MidiAutomation/RestoreLargeAgainstFourSmall", LargeAgainstFourSmall)
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
} // namespace automationRestoreBench
