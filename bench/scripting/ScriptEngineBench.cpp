// The interpreter against juce::JavascriptEngine and duktape on the part of the language they share.
// Each row runs the same workload through all three engines and reports their CPU times and the
// ratios (juce/ours, duk/ours: above 1 means ours is faster).
#include "scripting/engine/OvraJavascriptEngine.h"

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#if OVRA_BENCH_HAVE_DUKTAPE
 #include <duktape.h>
#endif

#include <time.h>

namespace
{
struct Workload
{
    const char* name;
    juce::String ours;     // in our dialect (reg, inline functions)
    juce::String common;   // plain JavaScript for the other engines
    const char* function;  // called per iteration; empty: the script itself is the workload
};

juce::String makeBigScript (int numLines)
{
    juce::MemoryOutputStream s;

    for (int i = 0; i < numLines; ++i)
    {
        if (i % 4 == 0)
            s << "function f" << i << "(a, b) { return a * " << i << " + b; }\n";
        else
            s << "var v" << i << " = " << i << " * 2 + (" << i << " % 7) - 1;\n";
    }

    return s.toString();
}

std::vector<Workload>& workloads()
{
    static std::vector<Workload> w = {
        { "var_loop",
          "function run() { var s = 0; for (i = 0; i < 100000; i++) { s += i; } return s; }",
          "function run() { var s = 0; for (var i = 0; i < 100000; i++) { s += i; } return s; }", "run" },
        { "reg_loop",
          "reg r = 0;\nfunction run() { r = 0; for (i = 0; i < 100000; i++) { r += i; } return r; }",
          "var r = 0;\nfunction run() { r = 0; for (var i = 0; i < 100000; i++) { r += i; } return r; }", "run" },
        { "inline_calls",
          "inline function add(a, b) { return a + b; }\nfunction run() { var s = 0; for (i = 0; i < 20000; i++) { s = add(s, i); } return s; }",
          "function add(a, b) { return a + b; }\nfunction run() { var s = 0; for (var i = 0; i < 20000; i++) { s = add(s, i); } return s; }", "run" },
        { "function_calls",
          "function add(a, b) { return a + b; }\nfunction run() { var s = 0; for (i = 0; i < 20000; i++) { s = add(s, i); } return s; }",
          "function add(a, b) { return a + b; }\nfunction run() { var s = 0; for (var i = 0; i < 20000; i++) { s = add(s, i); } return s; }", "run" },
        { "property_access",
          "var o = {x: 1, y: 2};\nfunction run() { var s = 0; for (i = 0; i < 50000; i++) { o.x = i; s += o.x + o.y; } return s; }",
          "var o = {x: 1, y: 2};\nfunction run() { var s = 0; for (var i = 0; i < 50000; i++) { o.x = i; s += o.x + o.y; } return s; }", "run" },
        { "string_building",
          "function run() { var s = \"\"; for (i = 0; i < 5000; i++) { s += \"ab\" + i; } return s.length; }",
          "function run() { var s = \"\"; for (var i = 0; i < 5000; i++) { s += \"ab\" + i; } return s.length; }", "run" },
        { "compile_20000_lines", makeBigScript (20000), makeBigScript (20000), "" },
    };

    return w;
}

// Thread CPU time: the machine is shared, and wall time would count other processes' work.
struct Clock
{
    using time_point = double;

    static double now()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
    }
};

double secondsSince (double start)
{
    return Clock::now() - start;
}

struct Runners
{
    explicit Runners (const Workload& w) : workload (w)
    {
        ours.executionTimeLimit = 60.0;
        juceEngine.maximumExecutionTime = juce::RelativeTime::seconds (60.0);

        if (w.function[0] != 0)
        {
            auto r = ours.execute (w.ours);
            jassert (r.wasOk());
            oursFunction = ours.evaluate (w.function);
            juceEngine.execute (w.common);
           #if OVRA_BENCH_HAVE_DUKTAPE
            duk_peval_string_noresult (duk, w.common.toRawUTF8());
           #endif
        }
    }

    ~Runners()
    {
       #if OVRA_BENCH_HAVE_DUKTAPE
        duk_destroy_heap (duk);
       #endif
    }

    double runOurs()
    {
        auto start = Clock::now();

        if (workload.function[0] != 0)
        {
            juce::Result r = juce::Result::ok();
            benchmark::DoNotOptimize (ours.callExternalFunction (oursFunction, juce::var::NativeFunctionArgs ({}, nullptr, 0), &r));
        }
        else
        {
            ovra::OvraJavascriptEngine fresh;
            fresh.executionTimeLimit = 60.0;
            benchmark::DoNotOptimize (fresh.execute (workload.ours));
        }

        return secondsSince (start);
    }

    double runJuce()
    {
        auto start = Clock::now();

        if (workload.function[0] != 0)
        {
            juce::Result r = juce::Result::ok();
            benchmark::DoNotOptimize (juceEngine.callFunction (workload.function, juce::var::NativeFunctionArgs ({}, nullptr, 0), &r));
        }
        else
        {
            juce::JavascriptEngine fresh;
            fresh.maximumExecutionTime = juce::RelativeTime::seconds (60.0);
            benchmark::DoNotOptimize (fresh.execute (workload.common));
        }

        return secondsSince (start);
    }

    double runDuktape()
    {
       #if OVRA_BENCH_HAVE_DUKTAPE
        auto start = Clock::now();

        if (workload.function[0] != 0)
        {
            duk_get_global_string (duk, workload.function);
            duk_pcall (duk, 0);
            duk_pop (duk);
        }
        else
        {
            auto* fresh = duk_create_heap_default();
            duk_peval_string_noresult (fresh, workload.common.toRawUTF8());
            duk_destroy_heap (fresh);
        }

        return secondsSince (start);
       #else
        return 0.0;
       #endif
    }

    const Workload& workload;
    ovra::OvraJavascriptEngine ours;
    juce::var oursFunction;
    juce::JavascriptEngine juceEngine;
   #if OVRA_BENCH_HAVE_DUKTAPE
    duk_context* duk = duk_create_heap_default();
   #endif
};

void BM_ScriptEngines (benchmark::State& state)
{
    auto& w = workloads()[(size_t) state.range (0)];
    state.SetLabel (w.name);
    Runners runners (w);

    double ours = 0, juceTime = 0, duk = 0;

    for (auto _ : state)
    {
        const double o = runners.runOurs();
        const double j = runners.runJuce();
        const double d = runners.runDuktape();
        ours += o;
        juceTime += j;
        duk += d;
        state.SetIterationTime (o);
    }

    const auto n = (double) state.iterations();
    state.counters["ours_ms"] = ours / n * 1000.0;
    state.counters["juce_ms"] = juceTime / n * 1000.0;
    state.counters["juce/ours"] = juceTime / ours;

   #if OVRA_BENCH_HAVE_DUKTAPE
    state.counters["duk_ms"] = duk / n * 1000.0;
    state.counters["duk/ours"] = duk / ours;
   #else
    juce::ignoreUnused (duk);
    state.counters["duk_missing"] = 1;
   #endif
}
} // namespace

BENCHMARK (BM_ScriptEngines)->DenseRange (0, 6)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
