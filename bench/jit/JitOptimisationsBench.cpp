// What the four optimisations cost and gain, in one run: the compile time of a filter program
// and of the 500-line program of the compile benchmark, and the per-sample cost of the filter's
// processChannel over 512-sample blocks, each with the optimisations on beside off (the peer:
// the same compiler without them, which must compile the same programs and, for the filter,
// leave the same samples within 1e-6). The filter is written the way its coefficients are
// derived: maths calls and products of constants, divisions by constants, subtractions of
// constants and self assignments, all of which the optimisations fold or rewrite. Then a
// program with unread locals and early returns, with dead-code elimination and the rewrite of
// early returns on beside off (its samples must agree to the bit).
#include "bench/support/PeerComparison.h"
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/types/Block.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace jitOptimisationsBench
{

using namespace tumo;
using namespace tumo::jit;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("jit_bench", why);
}

const char* const filterProgram =
    "double x1 = 0.0; double x2 = 0.0; double y1 = 0.0; double y2 = 0.0;\n"
    "float gain = 0.5f;\n"
    "void processChannel(block channel, int channelIndex)\n{\n"
    "    for (auto& s : channel)\n    {\n"
    "        double alpha = Math.sin(2.0 * Math.PI * 1000.0 / 44100.0) / (2.0 * 0.7071);\n"
    "        double c = Math.cos(2.0 * Math.PI * 1000.0 / 44100.0);\n"
    "        double a0 = 1.0 + alpha;\n"
    "        double x = (double) s;\n"
    "        double y = ((1.0 - c) / 2.0 * x + (1.0 - c) * x1 + (1.0 - c) / 2.0 * x2 - -2.0 * c * y1 - (1.0 - alpha) * y2) / a0;\n"
    "        x2 = x1; x1 = x; y2 = y1; y1 = y;\n"
    "        float out = (float) y;\n"
    "        out = out * gain;\n"
    "        out = out - 0.0f;\n"
    "        s = 2.0f * out / 2.0f;\n"
    "    }\n}\n";

juce::String makeLongProgram()
{
    juce::String s ("float state = 0.0f;\nstatic const float Limit = 2.0f * 4.0f;\n");

    for (int i = 0; i < 50; ++i)
    {
        const auto n = juce::String (i);
        s << "float f" << n << "(float x, int i)\n{\n    float y = x * " << n << ".5f + (float)i;\n"
          << "    if (y > 10.0f)\n        y = y - Limit;\n    else\n        y = y * 0.5f;\n    state += y;\n"
          << "    return i > " << n << " ? y : (float)(i * 2) + state;\n}\n";
    }

    return s;
}

struct Compiled
{
    Compiled (const juce::String& program, bool optimised)
        : Compiled (program, optimised ? juce::StringArray ({ "Inlining", "DeadCodeElimination", "BinaryOpOptimisation", "ConstantFolding" })
                                       : juce::StringArray())
    {
    }

    Compiled (const juce::String& program, const juce::StringArray& optimisations)
    {
        for (const auto& id : optimisations)
            global.addOptimizationPass (juce::Identifier (id));

        Compiler c (global);
        c.setAssemblyListing (false);
        obj = c.compileJitObject (program);

        if (c.getLastError().isNotEmpty())
            failLoudly ("with the optimisations {" + optimisations.joinIntoString (", ") + "} the program does not compile: " + c.getLastError());
    }

    using Process = void (*) (void*, int);

    Process getProcess() const
    {
        const auto f = reinterpret_cast<Process> (obj.getFunction (juce::Identifier ("processChannel")).functionPointer);

        if (f == nullptr)
            failLoudly ("no processChannel");

        return f;
    }

    GlobalScope global;
    JitObject obj;
};

constexpr int blockSize = 512;
constexpr int numBlocks = 256;

void OptimisationsOnBesideOff (benchmark::State& state)
{
    const juce::String programs[] = { filterProgram, makeLongProgram() };
    const char* const names[] = { "filter program", "500-line program (50 functions)" };

    for (int p = 0; p < 2; ++p)
    {
        const auto compileOnce = [&] (bool optimised) {
            return ovra::bench::timed ([&] { Compiled c (programs[p], optimised); });
        };

        const auto medians = ovra::bench::alternate ([&] { return compileOnce (true); }, [&] { return compileOnce (false); });
        std::printf ("RATIO compile %-32s | optimisations on %8.3f ms | off %8.3f ms | %5.2fx the time\n", names[p], medians.ours * 1000.0,
                     medians.peer * 1000.0, medians.ours / medians.peer);
    }

    Compiled on (filterProgram, true), off (filterProgram, false);
    using Process = Compiled::Process;
    const auto onProcess = on.getProcess();
    const auto offProcess = off.getProcess();

    std::vector<float> input (static_cast<size_t> (blockSize * numBlocks));
    juce::Random r (5);

    for (auto& x : input)
        x = r.nextFloat() * 2.0f - 1.0f;

    std::vector<float> a (input), b (input);

    const auto run = [&] (Process process, std::vector<float>& samples) {
        return ovra::bench::timed ([&] {
            for (int i = 0; i < numBlocks; ++i)
            {
                TypedValue record (block (samples.data() + i * blockSize, blockSize));
                process (&record, 0);
            }
        });
    };

    // One pass each from the same start: the rewrites may move a result by the last place only.
    run (onProcess, a);
    run (offProcess, b);

    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > 1.0e-6f)
            failLoudly ("the optimised filter leaves other samples: " + juce::String (a[i]) + " against " + juce::String (b[i]));

    const auto medians = ovra::bench::alternate ([&] { return run (onProcess, a); }, [&] { return run (offProcess, b); });
    const double samples = static_cast<double> (a.size());
    std::printf ("RATIO processChannel, filter program    | optimisations on %7.3f ns/sample | off %7.3f ns/sample | %5.2fx the time\n",
                 medians.ours * 1.0e9 / samples, medians.peer * 1.0e9 / samples, medians.ours / medians.peer);

    for (auto _ : state)
        benchmark::DoNotOptimize (a.data());
}

BENCHMARK (OptimisationsOnBesideOff)->Iterations (1)->Unit (benchmark::kMillisecond);

// A waveshaper written the way code grows: locals left from earlier versions that nothing reads
// any more, and early returns for the clipped ranges, in a function processChannel calls per
// sample (inlined with "Inlining"), after an early return for the channels it leaves alone.
const char* const unusedLocalsProgram =
    "float state = 0.0f;\nfloat drive = 1.5f;\n"
    "float shape(float x)\n{\n"
    "    float unusedScaled = x * 3.0f + 1.0f;\n"
    "    if (x > 0.75f)\n        return 0.75f;\n"
    "    float y = x * drive;\n"
    "    float unusedSquare = y * y * 0.5f;\n"
    "    if (y < -0.75f)\n        return -0.75f;\n"
    "    float unusedHalf = y * 0.5f + unusedSquare * 0.0f;\n"
    "    return y - y * y * y * 0.1f;\n}\n"
    "void processChannel(block channel, int channelIndex)\n{\n"
    "    if (channelIndex > 1)\n        return;\n"
    "    for (auto& s : channel)\n    {\n"
    "        float input = s;\n"
    "        float unusedGain = input * 0.25f;\n"
    "        float v = shape(input);\n"
    "        float unusedCopy = v + unusedGain;\n"
    "        state = state * 0.5f + v * 0.5f;\n"
    "        s = state;\n"
    "    }\n}\n";

void DeadCodeAndEarlyReturnsOnBesideOff (benchmark::State& state)
{
    // The pass of early returns shares its identifier with the inlining of calls, so it cannot be
    // switched on alone: the first figure has both passes on beside off, the second the
    // eliminator on beside off with "Inlining" on in both.
    const juce::StringArray both ({ "Inlining", "DeadCodeElimination" });

    std::vector<float> input (static_cast<size_t> (blockSize * numBlocks));
    juce::Random r (7);

    for (auto& x : input)
        x = r.nextFloat() * 2.4f - 1.2f;

    using Process = Compiled::Process;

    const auto run = [&] (Process process, std::vector<float>& samples) {
        return ovra::bench::timed ([&] {
            for (int i = 0; i < numBlocks; ++i)
            {
                TypedValue record (block (samples.data() + i * blockSize, blockSize));
                process (&record, 0);
            }
        });
    };

    // Fresh programs for each comparison: the filter state is class data that every run carries on.
    const auto compare = [&] (const char* what, const juce::StringArray& onIds, const juce::StringArray& offIds) {
        Compiled ours (unusedLocalsProgram, onIds), peer (unusedLocalsProgram, offIds);
        std::vector<float> a (input), b (input);

        // Deleting stores nobody reads and moving statements into an else branch change no
        // arithmetic: the samples must agree to the bit.
        run (ours.getProcess(), a);
        run (peer.getProcess(), b);

        if (std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) != 0)
            failLoudly (juce::String (what) + ": the optimised program leaves other samples");

        const auto medians = ovra::bench::alternate ([&] { return run (ours.getProcess(), a); }, [&] { return run (peer.getProcess(), b); });
        const double samples = static_cast<double> (a.size());
        std::printf ("RATIO processChannel, unused locals and early returns | %s | on %7.3f ns/sample | off %7.3f ns/sample | %5.2fx the time\n",
                     what, medians.ours * 1.0e9 / samples, medians.peer * 1.0e9 / samples, medians.ours / medians.peer);
    };

    compare ("DeadCodeElimination + Inlining", both, {});
    compare ("DeadCodeElimination (Inlining in both)", both, juce::StringArray ("Inlining"));

    // A chain of early returns, which the rewrite nests only as far as its bound: the compile
    // time with the passes on grows with the chain as it does with them off.
    const auto chain = [] (int numIfs) {
        juce::String code ("int f(int a)\n{\n");

        for (int i = 0; i < numIfs; ++i)
            code << "    if (a == " << i << ")\n        return " << (i * 2) << ";\n";

        return code + "    return -1;\n}\n";
    };

    double seconds[2][2] = {};

    for (int size = 0; size < 2; ++size)
    {
        const auto program = chain (size == 0 ? 1000 : 4000);
        const auto medians = ovra::bench::alternate ([&] { return ovra::bench::timed ([&] { Compiled c (program, both); }); },
                                                     [&] { return ovra::bench::timed ([&] { Compiled c (program, juce::StringArray()); }); });
        seconds[size][0] = medians.ours;
        seconds[size][1] = medians.peer;
    }

    std::printf ("RATIO compile, chain of early returns | 1000: on %6.3f s, off %6.3f s | 4000: on %6.3f s, off %6.3f s | "
                 "growth for 4x the ifs: on %5.2fx, off %5.2fx\n",
                 seconds[0][0], seconds[0][1], seconds[1][0], seconds[1][1], seconds[1][0] / seconds[0][0], seconds[1][1] / seconds[0][1]);

    for (auto _ : state)
        benchmark::DoNotOptimize (input.data());
}

BENCHMARK (DeadCodeAndEarlyReturnsOnBesideOff)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace jitOptimisationsBench
