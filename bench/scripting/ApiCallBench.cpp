// Calls from a script into a native method: through a registered global object (bound when the
// script is parsed) and through a constant reference to an object (bound at the first call), against
// duktape calling a native C function the same way (a global function, and a function property of
// an object). Each side runs the same loop of calls in its own language from its callback entry;
// the counters give nanoseconds per call and duk/ours (above 1: ours is faster). The benchmark fails
// when duktape is missing, when the two sides add up different sums, or when one of our runs
// allocates (counted on this thread in every round; "ours_allocations" shows the count).
#include "bench/support/PeerConfiguration.h"
#include "scripting/api/ApiClass.h"
#include "tests/support/AllocationCounter.h"
#include "scripting/engine/OvraJavascriptEngine.h"

#include <benchmark/benchmark.h>

#if OVRA_BENCH_HAVE_DUKTAPE
 #include <duktape.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <time.h>

namespace ApiCallBench
{
#if ! OVRA_BENCH_HAVE_DUKTAPE
const bool duktapeMissing = []
{
    std::fprintf (stderr, "scripting_bench: duktape was not found when this benchmark was built; install "
                          "duktape-dev (scripts/setup) and build again\n");
    std::exit (1);
    return true;
}();
#endif

constexpr int callsPerRun = 20000;

double cpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** The native side of our calls: adds its argument to a sum and returns it. */
struct Adder : public ovra::ApiClass
{
    Adder() : ApiClass (0)
    {
        addFunction1 ("add", [] (ovra::ApiClass* a, juce::var x) -> juce::var
        {
            static_cast<Adder*> (a)->sum += (double) x;
            return x;
        });
    }

    juce::Identifier getObjectName() const override { return "Native"; }
    double sum = 0.0;
};

#if OVRA_BENCH_HAVE_DUKTAPE
double dukSum = 0.0;

duk_ret_t dukAdd (duk_context* ctx)
{
    const double x = duk_get_number (ctx, 0);
    dukSum += x;
    duk_push_number (ctx, x);
    return 1;
}
#endif

struct Case
{
    const char* name;
    const char* ours;
    const char* duk;
};

const Case cases[] = {
    { "global_api_call",
      "function onNoteOn() { for (i = 0; i < 20000; i++) Native.add(i); }",
      "function run() { for (var i = 0; i < 20000; i++) add(i); }" },
    { "constant_reference_call",
      "const var obj = holder.native;\nfunction onNoteOn() { for (i = 0; i < 20000; i++) obj.add(i); }",
      "var obj = { add: add };\nfunction run() { for (var i = 0; i < 20000; i++) obj.add(i); }" },
};

struct Sides
{
    explicit Sides (const Case& c)
    {
        adder = new Adder();
        ours.executionTimeLimit = 600.0;
        ours.registerApiClass (adder.get());
        ours.setGlobalObject ("holder", new juce::DynamicObject());
        ours.evaluate ("holder").getDynamicObject()->setProperty ("native", juce::var (adder.get()));
        ours.addCallback ("onNoteOn", 0, 1.0);

        if (auto r = ours.execute (c.ours); r.failed())
            error = "ours: " + r.getErrorMessage();

       #if OVRA_BENCH_HAVE_DUKTAPE
        dukSum = 0.0;
        duk_push_c_function (duk, dukAdd, 1);
        duk_put_global_string (duk, "add");

        if (duk_peval_string_noresult (duk, c.duk) != 0)
            error = "duktape: could not compile the program";
       #endif
    }

    ~Sides()
    {
       #if OVRA_BENCH_HAVE_DUKTAPE
        duk_destroy_heap (duk);
       #endif
    }

    double runOurs()
    {
        juce::Result r = juce::Result::ok();
        double elapsed = 0.0;

        {
            ovra::test::ScopedAllocationCount count;
            const auto start = cpuSeconds();
            ours.executeCallback (0, &r);
            elapsed = cpuSeconds() - start;
            allocations += ovra::test::allocationCount.load();
        }

        if (r.failed())
            error = "ours: " + r.getErrorMessage();

        return elapsed;
    }

    double runDuktape()
    {
       #if OVRA_BENCH_HAVE_DUKTAPE
        const auto start = cpuSeconds();
        duk_get_global_string (duk, "run");

        if (duk_pcall (duk, 0) != 0)
            error = "duktape: the call failed";

        duk_pop (duk);
        return cpuSeconds() - start;
       #else
        return 0.0;
       #endif
    }

    juce::ReferenceCountedObjectPtr<Adder> adder;
    ovra::OvraJavascriptEngine ours;
   #if OVRA_BENCH_HAVE_DUKTAPE
    duk_context* duk = duk_create_heap_default();
   #endif
    juce::String error;
    int allocations = 0;
};

void BM_NativeCalls (benchmark::State& state)
{
    const auto& c = cases[state.range (0)];
    state.SetLabel (c.name);
    Sides sides (c);

    static const bool said = []
    {
        ovra::bench::printPeerConfiguration ("duktape", "a native C function registered once (duk_push_c_function with its argument "
                                             "count fixed), called from a compiled script function",
                                             "a fixed argument count is duktape's cheapest native call, and only the calls are timed");
        return true;
    }();
    juce::ignoreUnused (said);

    // Warm up: our constant-reference call binds at its first run.
    sides.runOurs();
    sides.runDuktape();
    sides.allocations = 0;

    double ours = 0.0, duk = 0.0;
    int round = 0;

    for (auto _ : state)
    {
        // The side that goes first alternates, so neither always runs on the other's caches.
        double o = 0.0;

        if (round++ % 2 == 0)
        {
            o = sides.runOurs();
            duk += sides.runDuktape();
        }
        else
        {
            duk += sides.runDuktape();
            o = sides.runOurs();
        }

        ours += o;
        state.SetIterationTime (o);

        if (sides.error.isNotEmpty())
        {
            state.SkipWithError (sides.error.toRawUTF8());
            return;
        }
    }

    state.counters["ours_allocations"] = sides.allocations;

    if (sides.allocations != 0)
    {
        state.SkipWithError (("our calls allocated " + juce::String (sides.allocations) + " times").toRawUTF8());
        return;
    }

   #if OVRA_BENCH_HAVE_DUKTAPE
    if (sides.adder->sum != dukSum)
    {
        state.SkipWithError (("different sums: ours " + juce::String (sides.adder->sum) + ", duktape " + juce::String (dukSum)).toRawUTF8());
        return;
    }
   #endif

    const auto calls = (double) state.iterations() * callsPerRun;
    state.counters["ours_ns_per_call"] = ours / calls * 1.0e9;
    state.counters["duk_ns_per_call"] = duk / calls * 1.0e9;
    state.counters["duk/ours"] = duk / ours;
}
} // namespace ApiCallBench

BENCHMARK (ApiCallBench::BM_NativeCalls)
    ->DenseRange (0, (int) std::size (ApiCallBench::cases) - 1)
    ->UseManualTime()
    ->Iterations (50)
    ->Unit (benchmark::kMillisecond);
