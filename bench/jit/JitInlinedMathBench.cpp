// Inlined Math calls beside called functions doing the same: a compiled function that applies
// abs, max, min, range, sign and map eight times each to a sample, first through the Math
// class's inliners, then through program functions of the same formulas that are called (no
// "Inlining"). Both run per sample over the same 64k samples. Goal: the inlined code is faster.
#include "bench/support/PeerConfiguration.h"
#include "bench/support/PeerComparison.h"
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"

#include <benchmark/benchmark.h>

namespace jitInlinedMathBench
{

using namespace tumo::jit;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("jit_bench", why);
}

juce::String makeBody (bool useMath)
{
    const juce::String prefix = useMath ? "Math." : "";
    juce::String s ("float process(float x)\n{\n    float y = x;\n");

    for (int i = 0; i < 8; ++i)
    {
        s << "    y = " << prefix << "abs(y - 0.25f);\n";
        s << "    y = " << prefix << "max(y, 0.125f);\n";
        s << "    y = " << prefix << "min(y, 0.75f);\n";
        s << "    y = " << prefix << "range(y, 0.1f, 0.9f);\n";
        s << "    y = " << prefix << "map(y, -0.5f, 0.5f) + " << prefix << "sign(y) * 0.125f;\n";
    }

    return s + "    return y;\n}\n";
}

/** The same formulas as program functions (called: the program is compiled without Inlining). */
const char* calledFunctions = "float abs(float x) { return x > 0.0f ? x : -1.0f * x; }\n"
                              "float max(float a, float b) { return b > a ? b : a; }\n"
                              "float min(float a, float b) { return b < a ? b : a; }\n"
                              "float range(float x, float l, float u) { return x < l ? l : (u < x ? u : x); }\n"
                              "float map(float x, float l, float u) { return (u - l) * x + l; }\n"
                              "float sign(float x) { return x > 0.0f ? 1.0f : -1.0f; }\n";

struct Program
{
    explicit Program (const juce::String& code)
    {
        Compiler c (global);
        c.setAssemblyListing (false);
        obj = c.compileJitObject (code);

        if (c.getLastError().isNotEmpty())
            failLoudly ("the program does not compile: " + c.getLastError());

        process = reinterpret_cast<float (*) (float)> (obj.getFunction (juce::Identifier ("process")).functionPointer);

        if (process == nullptr)
            failLoudly ("no process function");
    }

    GlobalScope global;
    JitObject obj;
    float (*process) (float) = nullptr;
};

void InlinedMathBesideCalls (benchmark::State& state)
{
    Program inlined (makeBody (true));
    Program called (juce::String (calledFunctions) + makeBody (false));

    std::vector<float> input (65536);
    juce::Random r (7);

    for (auto& x : input)
        x = r.nextFloat() * 2.0f - 1.0f;

    float sink = 0.0f;

    const auto run = [&] (const Program& p) {
        return ovra::bench::timed ([&] {
            for (auto x : input)
                sink += p.process (x);
        });
    };

    // Both give the same results (the inliners' min, max and range differ only for NaN and
    // signed zeros, which the input does not have).
    for (size_t i = 0; i < 256; ++i)
        if (inlined.process (input[i]) != called.process (input[i]))
            failLoudly ("the inlined and the called program disagree at sample " + juce::String ((int) i));

    const auto medians = ovra::bench::alternate ([&] { return run (inlined); }, [&] { return run (called); });

    ovra::bench::printPeerConfiguration ("called program functions", "the same formulas as program functions called without "
                                                                     "\"Inlining\", compiled by the same compiler",
                                         "the inliners must beat the calls they replace");
    std::printf ("RATIO 48 Math calls per sample, inlined vs called program functions | ours %8.3f ms | peer %8.3f ms | %5.2fx faster (goal > 1x)\n",
                 medians.ours * 1000.0, medians.peer * 1000.0, medians.peer / medians.ours);
    if (medians.peer <= medians.ours)
        ovra::bench::missGoal ("jit_bench", "the inlined Math calls are no faster than the called functions");

    for (auto _ : state)
        benchmark::DoNotOptimize (sink);
}

BENCHMARK (InlinedMathBesideCalls)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace jitInlinedMathBench
