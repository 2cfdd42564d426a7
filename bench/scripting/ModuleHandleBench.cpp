// setAttribute through a module handle (its method table, argument conversion, validity check,
// attribute write and change message) against the direct call a native caller makes on the same
// module (attribute write and change message). Both sides write the same values to the same gain
// effect in the same run; the RATIO line gives ns per call and handle/direct (the handle's cost
// over the plain call). The benchmark fails when a side leaves a different value behind or when
// the handle's call allocates (counted on this thread in every round).
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "bench/support/RootChainController.h"
#include "scripting/api/ScriptingModuleHandles.h"
#include "tests/support/AllocationCounter.h"
#include "vq_modules/effects/GainEffect.h"

#include <benchmark/benchmark.h>

namespace ModuleHandleBench
{
constexpr int callsPerRun = 20000;

void BM_SetAttributeThroughHandle (benchmark::State& state)
{
    ovra::bench::RootChainController mc;
    ovra::GainEffect gain (&mc, "Gain");
    juce::var handle (new ovra::ScriptingObjects::ScriptingEffect (nullptr, &gain));
    auto* api = dynamic_cast<ovra::ApiClass*> (handle.getObject());

    int index = -1, numArgs = -1;
    api->getIndexAndNumArgsForFunction ("setAttribute", index, numArgs);

    if (index < 0 || numArgs != 2)
        ovra::bench::failLoudly ("scripting_bench", "the effect handle has no setAttribute with two arguments");

    juce::var args[2] = { (int) ovra::GainEffect::Gain, 0.0 };
    int allocations = 0;
    float lastOurs = 0.0f, lastDirect = 0.0f;

    auto ours = [&]
    {
        ovra::test::ScopedAllocationCount count;
        const double t0 = ovra::bench::threadSeconds();

        for (int i = 0; i < callsPerRun; ++i)
        {
            args[1] = -(double) (i % 24);
            api->callFunction (index, args, 2);
        }

        const double seconds = ovra::bench::threadSeconds() - t0;
        allocations += ovra::test::allocationCount.load();
        lastOurs = gain.getAttribute (ovra::GainEffect::Gain);
        return seconds / callsPerRun;
    };

    auto direct = [&]
    {
        const double t0 = ovra::bench::threadSeconds();

        for (int i = 0; i < callsPerRun; ++i)
        {
            gain.setInternalAttribute (ovra::GainEffect::Gain, (float) -(double) (i % 24));
            gain.sendChangeMessage();
        }

        const double seconds = ovra::bench::threadSeconds() - t0;
        lastDirect = gain.getAttribute (ovra::GainEffect::Gain);
        return seconds / callsPerRun;
    };

    ovra::bench::Medians m;

    for (auto _ : state)
    {
        m = ovra::bench::alternate (ours, direct);
        state.SetIterationTime (m.ours * callsPerRun);
    }

    if (lastOurs != lastDirect)
        ovra::bench::failLoudly ("scripting_bench", "the handle and the direct call left different values");

    if (allocations != 0)
        ovra::bench::failLoudly ("scripting_bench", "setAttribute through the handle allocated " + juce::String (allocations) + " times");

    state.counters["handle_ns"] = m.ours * 1.0e9;
    state.counters["direct_ns"] = m.peer * 1.0e9;
    state.counters["handle/direct"] = m.ours / m.peer;
    ovra::bench::printPeerConfiguration ("direct call", "setAttribute called on the effect itself",
                                         "no handle in between: the least the job can cost");
    std::printf ("RATIO setAttribute on a gain effect | handle %8.1f ns | direct %8.1f ns | handle/direct %6.2f\n",
                 m.ours * 1.0e9, m.peer * 1.0e9, m.ours / m.peer);
}
} // namespace ModuleHandleBench

BENCHMARK (ModuleHandleBench::BM_SetAttributeThroughHandle)->UseManualTime()->Iterations (1)->Unit (benchmark::kMicrosecond);
