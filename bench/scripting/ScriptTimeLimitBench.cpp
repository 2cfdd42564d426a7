// How long an endless script runs before its execution-time limit stops it, for the limits the
// audio thread gives its callbacks (2 ms for timer callbacks, 30 ms for note and controller
// callbacks), beside juce::JavascriptEngine with maximumExecutionTime set to the same limit. The
// limit is a wall-clock deadline, so this is wall time (steady clock), median of the rounds; the
// "RATIO" line gives both engines' median stop time and the overshoot past the limit. The tests
// check only that the callback was stopped by its limit, which holds on any machine load.
// The run fails when either engine does not stop with a time-out.
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace ScriptTimeLimitBench
{
using namespace ovra;

constexpr const char* endless = "function spin() { var n = 0; while (true) { n++; } }";

double millisecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

void compare (benchmark::State& state, double limitSeconds)
{
    OvraJavascriptEngine ours;
    ours.executionTimeLimit = limitSeconds;

    if (ours.execute (endless).failed())
        bench::failLoudly ("scripting_bench", "our engine did not compile the endless function");

    const auto spin = ours.evaluate ("spin");

    juce::JavascriptEngine peer;
    peer.maximumExecutionTime = juce::RelativeTime::seconds (limitSeconds);

    if (peer.execute (endless).failed())
        bench::failLoudly ("scripting_bench", "juce::JavascriptEngine did not compile the endless function");

    auto runOurs = [&]
    {
        juce::Result r = juce::Result::ok();
        const auto start = std::chrono::steady_clock::now();
        ours.callExternalFunction (spin, ScriptCallArguments(), &r);
        const double ms = millisecondsSince (start);

        if (! r.getErrorMessage().contains ("timed out"))
            bench::failLoudly ("scripting_bench", "our engine did not time out: " + r.getErrorMessage());

        return ms;
    };

    auto runPeer = [&]
    {
        juce::Result r = juce::Result::ok();
        const auto start = std::chrono::steady_clock::now();
        peer.callFunction ("spin", ScriptCallArguments(), &r);
        const double ms = millisecondsSince (start);

        if (! r.failed())
            bench::failLoudly ("scripting_bench", "juce::JavascriptEngine did not time out");

        return ms;
    };

    bench::Medians m;

    for (auto _ : state)
    {
        m = bench::alternate (runOurs, runPeer);
        state.SetIterationTime (m.ours * 1.0e-3);
    }

    const double limitMs = limitSeconds * 1000.0;
    state.counters["ours_ms"] = m.ours;
    state.counters["juce_ms"] = m.peer;
    ovra::bench::printPeerConfiguration ("juce::JavascriptEngine", "maximumExecutionTime set to the same limit, the endless function "
                                                                  "called with callFunction",
                                         "it is its only way to stop a script, checked at every statement it runs");
    std::printf ("RATIO endless script, limit %5.1f ms | ours stops after %8.3f ms (+%.3f) | juce after %8.3f ms (+%.3f) | juce/ours %5.2f\n",
                 limitMs, m.ours, m.ours - limitMs, m.peer, m.peer - limitMs, m.peer / m.ours);
}

void BM_EndlessCallbackTimerLimit (benchmark::State& state) { compare (state, JavascriptMidiProcessor::timerCallbackTimeLimit); }
void BM_EndlessCallbackEventLimit (benchmark::State& state) { compare (state, JavascriptMidiProcessor::eventCallbackTimeLimit); }
} // namespace ScriptTimeLimitBench

BENCHMARK (ScriptTimeLimitBench::BM_EndlessCallbackTimerLimit)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (ScriptTimeLimitBench::BM_EndlessCallbackEventLimit)->UseManualTime()->Iterations (1)->Unit (benchmark::kMillisecond);
