// The learned-controller routine on a 512-sample block with 64 controller messages and 128
// mappings (one per controller number, each driving the sine generator's gain), against the same
// block handed to the routine without mappings. Both alternate round after round in the same run;
// the RATIO line gives the mapped block's time over the unmapped one's.

#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "frontend/automation/MacroManager.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace midiLearnBench
{

using namespace ovra;

namespace
{
constexpr int blockSize = 512;
constexpr int numMessages = 64;
constexpr int numMappings = 128;
constexpr int blocksPerMeasurement = 2000;

struct Routine
{
    explicit Routine (bool withMappings)
    {
        work.ensureSize (8192);
        auto& h = *mc.getMacroManager().getMidiControlAutomationHandler();

        if (withMappings)
        {
            for (int n = 0; n < numMappings; ++n)
            {
                MidiControllerAutomationHandler::AutomationData a;
                a.processor = mc.synth;
                a.attribute = ModulatorSynth::Gain;
                a.parameterRange = { 0.0, 1.0, 0.01 };
                h.addMidiControlledParameter (n, a);
            }
        }
    }

    /** Runs the routine on blocks of 64 controller messages whose values change every block, so
        that the last-value filter lets each one through. */
    void run (int numBlocks)
    {
        auto& h = *mc.getMacroManager().getMidiControlAutomationHandler();

        for (int b = 0; b < numBlocks; ++b)
        {
            work.clear();

            for (int i = 0; i < numMessages; ++i)
                work.addEvent (juce::MidiMessage::controllerEvent (1, i * 2, (b + i) % 128), i * (blockSize / numMessages));

            h.handleParameterData (work);
            benchmark::DoNotOptimize (work.data.getRawDataPointer());
        }
    }

    test::AudioTestController mc;
    juce::MidiBuffer work;
};

void MappedAgainstUnmapped (benchmark::State& state)
{
    Routine mapped (true), unmapped (false);

    mapped.run (1);
    unmapped.run (1);

    // The mapped routine must consume every message, the unmapped one none, or the comparison
    // would not measure the mappings.
    if (! mapped.work.isEmpty() || unmapped.work.getNumEvents() != numMessages)
        bench::failLoudly ("frontend_bench", "the learned-controller routine did not consume exactly the mapped messages");

    bench::Medians m;

    for (auto _ : state)
        m = bench::alternate ([&] { return bench::timed ([&] { mapped.run (blocksPerMeasurement); }); },
                              [&] { return bench::timed ([&] { unmapped.run (blocksPerMeasurement); }); });

    state.counters["mapped_ms"] = m.ours * 1.0e3;
    state.counters["unmapped_ms"] = m.peer * 1.0e3;
    state.counters["ratio"] = m.ours / m.peer;
    std::printf ("\n");
    ovra::bench::printPeerConfiguration ("no mappings", "the same block handed to the routine with no learned controller",
                                         "it is the routine's cost when there is nothing to map");
    std::printf ("RATIO learned controllers: 128 mappings vs none | %d blocks of %d samples with %d controller messages | mapped %8.2f ms | unmapped %8.2f ms | ratio %5.3f\n",
                 blocksPerMeasurement, blockSize, numMessages, m.ours * 1.0e3, m.peer * 1.0e3, m.ours / m.peer);
    std::fflush (stdout);
}

const bool midiLearnRegistered = []
{
    benchmark::RegisterBenchmark ("MidiLearn/MappedAgainstUnmapped", MappedAgainstUnmapped)->Iterations (1)->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
} // namespace midiLearnBench
