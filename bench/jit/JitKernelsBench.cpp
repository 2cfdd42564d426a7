// Hidden-style DSP kernels beside the same C++ compiled by g++ in the same run (at every setting of
// bench/support/GccPeer.h, the fastest bit-exact one compared; the -O2 build must be bit-exact): a gain, a
// one-pole low-pass, a biquad in direct form I with double state, a 16-tap FIR over a wrap<16>
// history, a table lookup through a wrap<512> and a struct oscillator (a called method without
// "Inlining", an inlined one with it). Each must leave the very same samples as g++ (bit-exact)
// and is printed as a RATIO line with its time beside g++ (goal: within 1.2x of g++ -O2). The called
// oscillator's goal is the same C++ with its method kept as a call (noinline), the same work per
// sample: a program compiled without "Inlining" keeps its calls by choice, and g++'s inlined build
// (about a third of the time) is printed beside it as the peer's best, not a goal. Then the compile
// times of a chain of functions each calling the previous one with "Inlining" (300 and 1,000
// functions, goal under a second), of one function with 1,000 and 4,000 ifs, of one function
// with 2,500 and 10,000 locals and of programs of 500 and 2,000 functions (goal: linear, at
// most 5x the time for 4x the code), and with a code node's passes one function of 5,000 to
// 40,000 locals and of 5,000 to 40,000 statements x = x + k (goal: at most 2.3x the time for
// each doubling). A missed goal fails the run loudly.
#include "bench/jit/CompileTiming.h"
#include "bench/support/GccPeer.h"
#include "bench/support/PeerComparison.h"
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/types/Block.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace jitKernelsBench
{

/** The most time a kernel may take beside g++ -O2 (or the C++ that keeps the same calls). */
constexpr double kernelGoal = 1.2;

using namespace tumo;
using namespace tumo::jit;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("jit_bench", why);
}

struct Kernel
{
    const char* name;
    const char* program;
    const char* cpp;
    bool inlining = false;

    /** The same C++ with its called functions kept as calls (noinline): what a program whose
        calls stay calls is also measured beside. */
    const char* cppWithCalls = nullptr;
};

#define OSCILLATOR_PROGRAM                                                                            \
    "struct Osc\n{\n    double phase = 0.0;\n    double inc = 0.0123;\n"                             \
    "    float next()\n    {\n        phase += inc;\n        if (phase >= 1.0)\n            phase -= 1.0;\n" \
    "        return (float) phase;\n    }\n};\nOsc osc;\n"                                            \
    "void processChannel(block channel, int channelIndex)\n{\n    for (auto& s : channel)\n"          \
    "        s = s * 0.5f + osc.next();\n}\n"

#define OSCILLATOR_CPP                                                                                 \
    "struct Osc { double phase = 0.0; double inc = 0.0123;\n"                                         \
    "  float next() { phase += inc; if (phase >= 1.0) phase -= 1.0; return (float) phase; } };\n"     \
    "static Osc osc;\n"                                                                               \
    "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) s[i] = s[i] * 0.5f + osc.next(); }\n"

#define OSCILLATOR_CPP_CALLED                                                                          \
    "struct Osc { double phase = 0.0; double inc = 0.0123;\n"                                         \
    "  __attribute__ ((noinline)) float next() { phase += inc; if (phase >= 1.0) phase -= 1.0; return (float) phase; } };\n" \
    "static Osc osc;\n"                                                                               \
    "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) s[i] = s[i] * 0.5f + osc.next(); }\n"

const Kernel kernels[] = {
    { "gain",
      "float gain = 0.5f;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    for (auto& s : channel)\n        s *= gain;\n}\n",
      "static float gain = 0.5f;\n"
      "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) s[i] *= gain; }\n" },
    { "one-pole",
      "float state = 0.0f;\nfloat coefficient = 0.1f;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    for (auto& s : channel)\n    {\n"
      "        state = state + coefficient * (s - state);\n        s = state;\n    }\n}\n",
      "static float state = 0.0f, coefficient = 0.1f;\n"
      "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) { state = state + coefficient * (s[i] - state); s[i] = state; } }\n" },
    { "biquad, direct form I, double state",
      "double b0 = 0.2; double b1 = 0.4; double b2 = 0.2; double a1 = -0.5; double a2 = 0.25;\n"
      "double x1 = 0.0; double x2 = 0.0; double y1 = 0.0; double y2 = 0.0;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    for (auto& s : channel)\n    {\n"
      "        double x = (double) s;\n        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;\n"
      "        x2 = x1;\n        x1 = x;\n        y2 = y1;\n        y1 = y;\n        s = (float) y;\n    }\n}\n",
      "static double b0 = 0.2, b1 = 0.4, b2 = 0.2, a1 = -0.5, a2 = 0.25, x1 = 0, x2 = 0, y1 = 0, y2 = 0;\n"
      "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) { double x = (double) s[i];"
      " double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2; x2 = x1; x1 = x; y2 = y1; y1 = y; s[i] = (float) y; } }\n" },
    { "16-tap FIR over wrap<16>",
      "span<float, 16> coefficients = { 0.01f, 0.02f, 0.03f, 0.05f, 0.07f, 0.09f, 0.11f, 0.12f, 0.12f, 0.11f, 0.09f, 0.07f, 0.05f, 0.03f, 0.02f, 0.01f };\n"
      "span<float, 16> history;\nwrap<16> position;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    for (auto& s : channel)\n    {\n"
      "        history[position] = s;\n        int p = position;\n        wrap<16> r;\n        float sum = 0.0f;\n"
      "        for (auto& c : coefficients)\n        {\n            r = p;\n            sum += c * history[r];\n            p = p - 1;\n        }\n"
      "        int next = position;\n        position = next + 1;\n        s = sum;\n    }\n}\n",
      "static float coefficients[16] = { 0.01f, 0.02f, 0.03f, 0.05f, 0.07f, 0.09f, 0.11f, 0.12f, 0.12f, 0.11f, 0.09f, 0.07f, 0.05f, 0.03f, 0.02f, 0.01f };\n"
      "static float history[16];\nstatic int position = 0;\n"
      "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) { history[position] = s[i]; int p = position; float sum = 0.0f;"
      " for (int k = 0; k < 16; ++k) { sum += coefficients[k] * history[p & 15]; p = p - 1; } position = (position + 1) & 15; s[i] = sum; } }\n" },
    { "table lookup over wrap<512>",
      "span<float, 512> table;\nwrap<512> index;\nint filled = 0;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    if (filled == 0)\n    {\n        int i = 0;\n"
      "        for (auto& t : table)\n        {\n            t = (float) i * 0.001953125f - 0.5f;\n            i = i + 1;\n        }\n        filled = 1;\n    }\n"
      "    for (auto& s : channel)\n    {\n        int i = index;\n        s = s + table[index];\n        index = i + 7;\n    }\n}\n",
      "static float table[512];\nstatic int index_ = 0, filled = 0;\n"
      "extern \"C\" void process (float* s, int n) { if (filled == 0) { for (int i = 0; i < 512; ++i) table[i] = (float) i * 0.001953125f - 0.5f; filled = 1; }"
      " for (int i = 0; i < n; ++i) { s[i] = s[i] + table[index_]; index_ = (index_ + 7) & 511; } }\n" },
    { "struct oscillator, called", OSCILLATOR_PROGRAM, OSCILLATOR_CPP, false, OSCILLATOR_CPP_CALLED },
    { "struct oscillator, Inlining", OSCILLATOR_PROGRAM, OSCILLATOR_CPP, true },
};

constexpr int blockSize = 512;
constexpr int numBlocks = 256;

struct Ours
{
    explicit Ours (const Kernel& k)
    {
        if (k.inlining)
            global.addOptimizationPass ("Inlining");

        Compiler c (global);
        const bool listing = std::getenv ("OVRA_JIT_LISTING") != nullptr;
        c.setAssemblyListing (listing);
        obj = c.compileJitObject (k.program);

        if (listing)
            std::printf ("==== %s\n%s\n", k.name, c.getAssemblyCode().toRawUTF8());

        if (c.getLastError().isNotEmpty())
            failLoudly (juce::String (k.name) + ": the program does not compile: " + c.getLastError());

        process = reinterpret_cast<void (*) (void*, int)> (obj.getFunction (juce::Identifier ("processChannel")).functionPointer);

        if (process == nullptr)
            failLoudly ("no processChannel");
    }

    GlobalScope global;
    JitObject obj;
    void (*process) (void*, int) = nullptr;
};

void KernelsBesideGcc (benchmark::State& state)
{
    juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();

    std::vector<float> input (static_cast<size_t> (blockSize * numBlocks));
    juce::Random r (7);

    for (auto& x : input)
        x = r.nextFloat() * 2.0f - 1.0f;

    int index = 0;

    for (const auto& k : kernels)
    {
        const auto name = "kernel" + juce::String (index++);
        Ours ours (k);
        std::vector<float> a (input), b (input);

        const auto runOurs = [&] {
            return ovra::bench::timed ([&] {
                for (int i = 0; i < numBlocks; ++i)
                {
                    TypedValue record (block (a.data() + i * blockSize, blockSize));
                    ours.process (&record, 0);
                }
            });
        };

        const auto runPeer = [&] (ovra::bench::GccProcess& peer, std::vector<float>& samples) {
            return ovra::bench::timed ([&] {
                for (int i = 0; i < numBlocks; ++i)
                    peer.process (samples.data() + i * blockSize, blockSize);
            });
        };

        // One pass each from the same start: a g++ build counts only when it leaves the very same
        // samples as ours; the -O2 build must.
        runOurs();
        const std::vector<float> onePass (a);
        juce::String firstDifference, flags;
        bool plainDiffers = false; // the first build checked is g++ -O2
        int checked = 0;
        auto peer = ovra::bench::bestGccProcess (
            folder, name, k.cpp,
            [&] (ovra::bench::GccProcess& p) {
                std::vector<float> t (input);
                runPeer (p, t);
                const bool plain = checked++ == 0;
                if (std::memcmp (a.data(), t.data(), a.size() * sizeof (float)) == 0)
                    return true;
                plainDiffers = plainDiffers || plain;
                size_t first = 0;
                while (first < a.size() && std::memcmp (&a[first], &t[first], sizeof (float)) == 0)
                    ++first;
                if (plain)
                    firstDifference = "from sample " + juce::String ((int) first) + " (" + juce::String (a[first], 9) + " beside "
                                      + juce::String (t[first], 9) + ")";
                return false;
            },
            [&] (ovra::bench::GccProcess& p) { return runPeer (p, b); }, "bit-exact with ours", "jit_bench", flags);

        if (plainDiffers)
            failLoudly (juce::String (k.name) + ": compiled code and g++ -O2 differ " + firstDifference);

        // The goal is set against g++ -O2, the build a DSP developer ships; the fastest bit-exact
        // build (which may vectorise for this machine) is printed beside it as the peer's best.
        ovra::bench::GccProcess plain (folder, name + "-O2", k.cpp, "-O2", "jit_bench");
        std::vector<float> c (input);
        const double samples = static_cast<double> (a.size());
        const auto print = [&] (const juce::String& peerName, double oursSeconds, double peerSeconds, bool goal) {
            const double oursNs = oursSeconds * 1.0e9 / samples, peerNs = peerSeconds * 1.0e9 / samples;
            std::printf ("RATIO kernel, %-36s | bit-exact | ours %7.3f ns/sample | g++ %-34s %7.3f ns/sample | %5.2fx%s\n", k.name, oursNs,
                         peerName.toRawUTF8(), peerNs, oursNs / peerNs, ! goal ? " (not a goal)" : oursNs / peerNs <= kernelGoal ? " (goal <= 1.2x) ok" : " (goal <= 1.2x) ABOVE GOAL");
            if (goal && oursNs / peerNs > kernelGoal)
                ovra::bench::missGoal ("jit_bench", juce::String (k.name) + " is " + juce::String (oursNs / peerNs, 2) + "x the time of g++ " + peerName);
        };

        // A kernel whose calls stay calls is held to C++ that makes the same call per sample.
        const bool keepsCalls = k.cppWithCalls != nullptr;
        const auto vsPlain = ovra::bench::alternate (runOurs, [&] { return runPeer (plain, c); });
        print ("-O2", vsPlain.ours, vsPlain.peer, ! keepsCalls);
        const auto vsBest = ovra::bench::alternate (runOurs, [&] { return runPeer (*peer, b); });
        print (flags + " (best)", vsBest.ours, vsBest.peer, false);

        if (keepsCalls)
        {
            ovra::bench::GccProcess calls (folder, name + "-calls", k.cppWithCalls, "-O2", "jit_bench");
            std::vector<float> d (input);
            runPeer (calls, d);
            if (std::memcmp (d.data(), onePass.data(), d.size() * sizeof (float)) != 0)
                failLoudly (juce::String (k.name) + ": compiled code and g++ -O2 with the call kept differ");
            const auto vsCalls = ovra::bench::alternate (runOurs, [&] { return runPeer (calls, d); });
            print ("-O2, method noinline", vsCalls.ours, vsCalls.peer, true);
        }
    }

    folder.deleteRecursively();

    for (auto _ : state)
        benchmark::DoNotOptimize (index);
}

BENCHMARK (KernelsBesideGcc)->Iterations (1)->Unit (benchmark::kMillisecond);

/** The compile time with a code node's four passes, CPU time as below. */
double codeNodeCompileSeconds (const juce::String& program)
{
    juce::String error;
    const auto seconds = ovra::bench::timeJitCompile (program, { "ConstantFolding", "DeadCodeElimination", "Inlining", "BinaryOpOptimisation" }, error);

    if (error.isNotEmpty())
        failLoudly ("the program does not compile: " + error);

    return seconds;
}

double compileSeconds (const juce::String& program, bool inlining)
{
    // The CPU time of this thread, as the other compile rows take it: on a shared machine the
    // wall clock also counts the time other processes held the core, which grows with the load
    // and not with the code, and made the ratios of these rows swing from one run to the next.
    juce::String error;
    const auto seconds = inlining ? ovra::bench::timeJitCompile (program, { "Inlining" }, error)
                                  : ovra::bench::timeJitCompile (program, {}, error);

    if (error.isNotEmpty())
        failLoudly ("the program does not compile: " + error);

    return seconds;
}

juce::String chainProgram (int numFunctions)
{
    juce::String p = "int f0(int x) { return x + 1; }\n";

    for (int i = 1; i < numFunctions; ++i)
        p << "int f" << i << "(int x) { return f" << (i - 1) << "(x) + 1; }\n";

    return p;
}

juce::String ifsProgram (int numIfs)
{
    juce::String p = "int f(int x)\n{\n    int r = 0;\n";

    for (int i = 0; i < numIfs; ++i)
        p << "    if (x > " << i << ") r += 1;\n";

    return p + "    return r;\n}\n";
}

juce::String localsProgram (int numLocals)
{
    juce::String p = "int f(int x)\n{\n    int l0 = x;\n";

    for (int i = 1; i < numLocals; ++i)
        p << "    int l" << i << " = l" << (i - 1) << " + " << (i % 7) << ";\n";

    return p + "    return l" + juce::String (numLocals - 1) + ";\n}\n";
}

juce::String statementsProgram (int numStatements)
{
    juce::MemoryOutputStream p;
    p << "int f(int x)\n{\n";

    for (int i = 0; i < numStatements; ++i)
        p << "    x = x + " << (i % 5 + 1) << ";\n";

    p << "    return x;\n}\n";
    return p.toString();
}

juce::String functionsProgram (int numFunctions)
{
    juce::String p = "float state = 0.0f;\n";

    for (int i = 0; i < numFunctions; ++i)
        p << "float f" << i << "(float x) { float y = x * " << i << ".5f; if (y > 1.0f) y -= 1.0f; state += y; return y; }\n";

    return p;
}

/** A compile time at 4x the code against the time at 1x: linear is about 4x, at most 5x is the
    goal (a smaller program's fixed costs make the ratio lower, never higher). */
void printLinearity (const char* what, int small, int large, double smallSeconds, double largeSeconds)
{
    const auto ratio = largeSeconds / smallSeconds;
    const bool ok = ratio <= 5.0;
    std::printf ("RATIO compile, %s | %d: %8.3f ms | %d: %8.3f ms | %5.2fx for %dx (goal <= 5x, linear) %s\n", what, small, smallSeconds * 1000.0, large,
                 largeSeconds * 1000.0, ratio, large / small, ok ? "ok" : "ABOVE GOAL");

    if (! ok)
        ovra::bench::missGoal ("jit_bench", juce::String (what) + ": " + juce::String (ratio, 2) + "x the time for " + juce::String (large / small) + "x the code");
}

/** The lowest of seven compiles of each size, the two sizes taken in turns: a busy machine only
    ever adds time, and in turns both sizes see the same spells of load (three compiles each let
    one run of the same build swing between 4x and 11x). */
std::pair<double, double> bestCompileSeconds (const juce::String& small, const juce::String& large)
{
    auto best = std::make_pair (compileSeconds (small, false), compileSeconds (large, false));

    for (int i = 0; i < 6; ++i)
    {
        best.first = std::min (best.first, compileSeconds (small, false));
        best.second = std::min (best.second, compileSeconds (large, false));
    }

    return best;
}

void printLinearity (const char* what, int small, int large, const std::pair<double, double>& seconds)
{
    printLinearity (what, small, large, seconds.first, seconds.second);
}

/** With a code node's passes, each size's lowest of seven compiles, the sizes taken in turns;
    the time for twice the code at most 2.3x the time before it (linear is 2x, a quadratic
    step 4x). */
void printDoublings (const char* what, juce::String (*makeProgram) (int))
{
    const int sizes[] = { 5000, 10000, 20000, 40000 };
    std::vector<juce::String> programs;
    std::vector<double> best;

    for (auto n : sizes)
    {
        programs.push_back (makeProgram (n));
        best.push_back (codeNodeCompileSeconds (programs.back()));
    }

    for (int round = 0; round < 6; ++round)
        for (size_t i = 0; i < programs.size(); ++i)
            best[i] = std::min (best[i], codeNodeCompileSeconds (programs[i]));

    for (size_t i = 1; i < programs.size(); ++i)
    {
        const auto ratio = best[i] / best[i - 1];
        const bool ok = ratio <= 2.3;
        std::printf ("RATIO compile with code-node passes, %s | %d: %8.3f ms | %d: %8.3f ms | %5.2fx for 2x (goal <= 2.3x, linear) %s\n", what, sizes[i - 1],
                     best[i - 1] * 1000.0, sizes[i], best[i] * 1000.0, ratio, ok ? "ok" : "ABOVE GOAL");

        if (! ok)
            ovra::bench::missGoal ("jit_bench", juce::String (what) + " with a code node's passes: " + juce::String (ratio, 2) + "x the time from "
                                                    + juce::String (sizes[i - 1]) + " to " + juce::String (sizes[i]));
    }
}

void CompileTimes (benchmark::State& state)
{
    const auto chain300 = compileSeconds (chainProgram (300), true);
    const auto chain1000 = compileSeconds (chainProgram (1000), true);
    std::printf ("RATIO compile, chain of functions with Inlining | 300: %7.3f s | 1000: %7.3f s (goal < 1 s) %s | %5.2fx for 3.33x the functions\n",
                 chain300, chain1000, chain1000 < 1.0 ? "ok" : "ABOVE GOAL", chain1000 / chain300);

    if (chain1000 >= 1.0)
        ovra::bench::missGoal ("jit_bench", "a chain of 1,000 inlined functions takes " + juce::String (chain1000, 3) + " s to compile");

    printLinearity ("ifs in one function", 1000, 4000, bestCompileSeconds (ifsProgram (1000), ifsProgram (4000)));
    printLinearity ("locals in one function", 2500, 10000, bestCompileSeconds (localsProgram (2500), localsProgram (10000)));
    printLinearity ("functions in one program", 500, 2000, bestCompileSeconds (functionsProgram (500), functionsProgram (2000)));
    printDoublings ("locals in one function", localsProgram);
    printDoublings ("statements x = x + k in one function", statementsProgram);

    for (auto _ : state)
        benchmark::DoNotOptimize (chain300);
}

BENCHMARK (CompileTimes)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace jitKernelsBench
