// The interpreter against juce::JavascriptEngine and duktape. Every engine runs the same program text
// (plain JavaScript that all three understand) and the same function of it per iteration; times are
// thread CPU times, so other work on the machine does not count. The counters give each engine's median
// time and the ratios juce/ours and duk/ours of the medians (above 1: ours is faster). The benchmark fails when duktape
// is missing or when an engine computes a different result.
#include "bench/support/PeerConfiguration.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "scripting/engine/ScriptCallArguments.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#if OVRA_BENCH_HAVE_DUKTAPE
 #include <duktape.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <time.h>
#include <vector>

namespace
{
#if ! OVRA_BENCH_HAVE_DUKTAPE
// A comparison without its peer would be no comparison: stop before anything runs.
const bool duktapeMissing = []
{
    std::fprintf (stderr, "scripting_bench: duktape was not found when this benchmark was built; install "
                          "duktape-dev (scripts/setup) and build again\n");
    // The lambda initialises a namespace-scope constant, so this exit comes during static
    // initialisation, before main; the return after it only gives the lambda its bool type.
    std::exit (1);
    return true;
}();
#endif

// One workload: every engine loads the same text and is timed on calls to its run().
struct Program
{
    const char* name;
    const char* text; // defines run(), called once per iteration
};

// Each run() must return a number that all engines compute identically, since the results are
// compared as doubles; string_concat, for example, returns 4000 * 2 letters plus 14890 digits =
// 22890. A name that starts with "string_" also puts the program under the minimumStringLead
// check. The benchmark's range follows the size of this array, so a new entry is picked up without
// further changes.
const Program programs[] = {
    { "fib_recursive",
      "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }\n"
      "function run() { return fib(25); }" },
    { "nested_loops",
      "function run() {\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < 1000; i++) {\n"
      "    for (var j = 0; j < 1000; j++) { s = s + (i * j) % 7; }\n"
      "  }\n"
      "  return s;\n"
      "}" },
    { "string_concat",
      "function run() {\n"
      "  var s = \"\";\n"
      "  for (var i = 0; i < 4000; i++) { s = s + \"ab\" + i; }\n"
      "  return s.length;\n"
      "}" },
    { "string_substring_indexOf",
      "function run() {\n"
      "  var s = \"\";\n"
      "  var n = 0;\n"
      "  for (var i = 0; i < 3000; i++) {\n"
      "    s = s + \"key\" + i + \"=v;\";\n"
      "    var p = s.indexOf(\"=\");\n"
      "    if (s.substring(p + 1, p + 2) == \"v\") { n = n + 1; }\n"
      "    if (s.length > 300) { s = s.substring(s.indexOf(\";\") + 1, s.length); }\n"
      "  }\n"
      "  return n + s.length;\n"
      "}" },
    { "string_split_join",
      "function run() {\n"
      "  var s = \"\";\n"
      "  for (var i = 0; i < 400; i++) { s = s + i + \",\"; }\n"
      "  var total = 0;\n"
      "  for (var k = 0; k < 40; k++) {\n"
      "    var parts = s.split(\",\");\n"
      "    total = total + parts.length;\n"
      "    s = parts.join(\",\");\n"
      "  }\n"
      "  return total + s.length;\n"
      "}" },
    { "string_template",
      "function run() {\n"
      "  var n = 0;\n"
      "  for (var i = 0; i < 20000; i++) {\n"
      "    var t = \"<div id=\\\"\" + i + \"\\\" class=\\\"c\" + (i % 3) + \"\\\">\" + \"item \" + i + \"</div>\";\n"
      "    n = n + t.length;\n"
      "  }\n"
      "  return n;\n"
      "}" },
    { "array_push_sort_index",
      "function run() {\n"
      "  var a = [];\n"
      "  for (var i = 0; i < 600; i++) { a.push((i * 7919) % 1009); }\n"
      "  for (var i = 1; i < a.length; i++) {\n"
      "    var x = a[i];\n"
      "    var j = i - 1;\n"
      "    while (j >= 0 && a[j] > x) { a[j + 1] = a[j]; j = j - 1; }\n"
      "    a[j + 1] = x;\n"
      "  }\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < a.length; i++) { s = s + a[i] * i; }\n"
      "  return s;\n"
      "}" },
    { "object_properties",
      "function run() {\n"
      "  var o = { x: 1, y: 2, z: 3 };\n"
      "  var s = 0;\n"
      "  for (var i = 0; i < 200000; i++) { o.x = i; s = s + o.x + o.y * o.z; }\n"
      "  return s;\n"
      "}" },
    { "empty_loop",
      "function run() { for (var i = 0; i < 1000000; i++) {} return i; }" },
};

// Lowest accepted juce/ours ratio of the medians for the string programs. The test is a strict
// less-than, so a ratio of exactly 2.0 passes.
constexpr double minimumStringLead = 2.0;

// Thread CPU time: the machine is shared, and wall time would count other processes' work.
double threadSeconds()
{
    timespec t {};
    // The clock counts only the calling thread, so both readings of a measurement must come from
    // the thread that runs the engine.
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// One instance of each engine with the same program loaded. The run methods return the CPU seconds
// of one call, hand its value back through result and report failures through the shared error
// string.
struct Engines
{
    explicit Engines (const Program& p)
    {
        // Both limits are in seconds and are set before any script runs, so that a long program is
        // measured to its end and not cut off by the engine.
        ours.executionTimeLimit = 600.0;
        juceEngine.maximumExecutionTime = juce::RelativeTime::seconds (600.0);

        auto r = ours.execute (p.text);
        error = r.failed() ? "ours: " + r.getErrorMessage() : juce::String();
        // This needs run to be defined already, so it follows execute. runOurs passes the function
        // value held here rather than a name.
        oursFunction = ours.evaluate ("run");

        r = juceEngine.execute (p.text);

        if (r.failed())
            error = "juce: " + r.getErrorMessage();

       #if OVRA_BENCH_HAVE_DUKTAPE
        // The protected evaluation returns non-zero on a compile or runtime error instead of
        // aborting, and the noresult form leaves nothing on the value stack to pop.
        if (duk_peval_string_noresult (duk, p.text) != 0)
            error = "duktape: could not compile the program";
       #endif
    }

    ~Engines()
    {
       #if OVRA_BENCH_HAVE_DUKTAPE
        duk_destroy_heap (duk);
       #endif
    }

    double runOurs (double& result)
    {
        const auto start = threadSeconds();
        juce::Result r = juce::Result::ok();
        auto v = ours.callExternalFunction (oursFunction, ovra::ScriptCallArguments(), &r);
        // The clock stops before the error text is built and the value is converted, so neither
        // counts as script time.
        const auto elapsed = threadSeconds() - start;

        if (r.failed())
            error = "ours: " + r.getErrorMessage();

        result = (double) v;
        return elapsed;
    }

    double runJuce (double& result)
    {
        const auto start = threadSeconds();
        juce::Result r = juce::Result::ok();
        auto v = juceEngine.callFunction ("run", ovra::ScriptCallArguments(), &r);
        const auto elapsed = threadSeconds() - start;

        if (r.failed())
            error = "juce: " + r.getErrorMessage();

        result = (double) v;
        return elapsed;
    }

    double runDuktape (double& result)
    {
       #if OVRA_BENCH_HAVE_DUKTAPE
        const auto start = threadSeconds();
        duk_get_global_string (duk, "run");

        // With 0 arguments the call replaces the function on the stack with one value, the result
        // or the error object, so the single pop below balances both outcomes.
        if (duk_pcall (duk, 0) != 0)
            error = "duktape: the call failed";

        // Yields NaN if the top value is not a number, as after a failed call that left an error
        // object; error is set by then, so the result comparison is skipped.
        result = duk_get_number (duk, -1);
        duk_pop (duk);
        return threadSeconds() - start;
       #else
        // Keeps the method compilable without the library; duktapeMissing ends the program before
        // this could run.
        result = 0;
        return 0.0;
       #endif
    }

    ovra::OvraJavascriptEngine ours;
    // Declared after ours, so it is destroyed first and the function value does not outlive its
    // engine.
    juce::var oursFunction;
    juce::JavascriptEngine juceEngine;
   #if OVRA_BENCH_HAVE_DUKTAPE
    // Created as a member initialiser, so the heap exists before the constructor body evaluates
    // the program in it.
    duk_context* duk = duk_create_heap_default();
   #endif
    // Empty means no failure so far. It is not cleared between runs, and the benchmark checks it
    // at the end of each iteration, which also catches a load error from the constructor.
    juce::String error;
};

// Sorts its own copy, so the caller's vector keeps the order of the runs. {3, 1, 2} gives 2, {4,
// 1, 2, 3} gives 0.5 * (2 + 3) = 2.5, and an empty vector gives 0.
double medianOf (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

void BM_ScriptEngines (benchmark::State& state)
{
    const auto& program = programs[state.range (0)];
    state.SetLabel (program.name);
    // Built outside the timing loop, so loading the program is not part of the measured times, and
    // each program starts with fresh engines.
    Engines engines (program);

    // A function-local static is initialised once, so the peer settings are printed a single time
    // although this function runs for each program.
    static const bool said = []
    {
        ovra::bench::printPeerConfiguration ("juce::JavascriptEngine", "the program executed once, run() called with callFunction",
                                             "it has no other settings; parsing once leaves only the call timed");
        ovra::bench::printPeerConfiguration ("duktape", "Debian's libduktape207 in a default heap, the program evaluated once, run() "
                                             "called with duk_pcall",
                                             "the library is used as Debian builds it (its only configuration here) and only the call "
                                             "is timed");
        return true;
    }();
    juce::ignoreUnused (said);

    // The engines take turns within every iteration, so a change of the machine's load falls on
    // all of them; the medians leave out the runs a burst of other work slowed down.
    std::vector<double> ours, juceTimes, duk;

    for (auto _ : state)
    {
        double oursResult = 0, juceResult = 0, dukResult = 0;
        const double o = engines.runOurs (oursResult);
        juceTimes.push_back (engines.runJuce (juceResult));
        duk.push_back (engines.runDuktape (dukResult));
        ours.push_back (o);
        // Only our time becomes the benchmark's own reported time; the peers' times appear solely
        // in the counters.
        state.SetIterationTime (o);

        // Exact comparison works because the programs return whole numbers that a double holds
        // exactly; object_properties, at about 2.0e10, is far below 2^53. The isEmpty test keeps
        // an earlier engine error from being replaced by a mismatch that it caused.
        if (engines.error.isEmpty() && (oursResult != juceResult || oursResult != dukResult))
            engines.error = "different results: ours " + juce::String (oursResult) + ", juce " + juce::String (juceResult)
                            + ", duktape " + juce::String (dukResult);

        if (engines.error.isNotEmpty())
        {
            // Returning here also skips the medians, the counters and the string goal, which would
            // mean nothing after a failure.
            state.SkipWithError (engines.error.toRawUTF8());
            return;
        }
    }

    const auto oursMedian = medianOf (ours), juceMedian = medianOf (juceTimes), dukMedian = medianOf (duk);
    state.counters["ours_ms"] = oursMedian * 1000.0;
    state.counters["juce_ms"] = juceMedian * 1000.0;
    state.counters["duk_ms"] = dukMedian * 1000.0;
    // With medians of 6 ms for juce and 2 ms for ours this gives 3.
    state.counters["juce/ours"] = juceMedian / oursMedian;
    state.counters["duk/ours"] = dukMedian / oursMedian;

    // Scripts build texts all the time (labels, paths, JSON by hand): the string programs must
    // keep a clear lead over juce's engine, not merely match it.
    if (juce::String (program.name).startsWith ("string_") && juceMedian / oursMedian < minimumStringLead)
    {
        const auto why = juce::String (program.name) + ": juce/ours " + juce::String (juceMedian / oursMedian, 2) + " (ours "
                         + juce::String (oursMedian * 1000.0, 3) + " ms, juce " + juce::String (juceMedian * 1000.0, 3)
                         + " ms) is below " + juce::String (minimumStringLead, 1) + " on a string program";
        // Recorded besides the skip below because main turns missed goals into exit code 1, and
        // only after the remaining benchmarks have run and printed.
        ovra::bench::missGoal ("scripting_bench", why);
        state.SkipWithError (why.toRawUTF8());
    }
}
} // namespace

// DenseRange includes both ends, hence the - 1: nine programs give the indices 0 to 8.
// UseManualTime makes the library take the value given to SetIterationTime. The fixed count of 15
// is odd, so each median is a time that was really measured, the eighth in sorted order.
BENCHMARK (BM_ScriptEngines)
    ->DenseRange (0, (int) std::size (programs) - 1)
    ->UseManualTime()
    ->Iterations (15)
    ->Unit (benchmark::kMillisecond);
