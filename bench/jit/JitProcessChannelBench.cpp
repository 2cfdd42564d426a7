// Compiled block processing beside the same functions compiled by g++ -O2: processChannel over
// 512-sample blocks for a gain, a one-pole low-pass and a delay line held in a span and indexed
// by a wrap, and a gain smoothed by an sfloat (inlined, with the library types). The C++ functions are written to a temporary folder and compiled into a shared
// object at benchmark time (g++ missing is an error). Both run over the same blocks, alternating
// round after round; the result is ns per sample and their ratio. Goal: within 1.5x of g++.
#include "bench/jit/GccPeer.h"
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/types/Block.h"
#include "jit/types/LibraryTypes.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace jitProcessChannelBench
{

using namespace tumo;
using namespace tumo::jit;

[[noreturn]] void failLoudly (const juce::String& why)
{
    ovra::bench::failLoudly ("jit_bench", why);
}

struct Case
{
    const char* name;
    const char* program;
    const char* cpp;
    bool usesLibraryTypes = false;
};

const Case cases[] = {
    { "gain",
      "float gain = 0.5f;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    for (auto& s : channel)\n        s *= gain;\n}\n",
      "static float gain = 0.5f;\n"
      "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) s[i] *= gain; }\n" },
    { "one-pole low-pass",
      "float state = 0.0f;\nfloat coefficient = 0.1f;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    for (auto& s : channel)\n    {\n"
      "        state = state + coefficient * (s - state);\n        s = state;\n    }\n}\n",
      "static float state = 0.0f, coefficient = 0.1f;\n"
      "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) { state = state + coefficient * (s[i] - state); s[i] = state; } }\n" },
    { "span delay line indexed by a wrap",
      "span<float, 64> line;\nwrap<64> position;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    for (auto& s : channel)\n    {\n"
      "        float out = line[position];\n        line[position] = s;\n        int next = position;\n"
      "        position = next + 1;\n        s = out;\n    }\n}\n",
      "static float line[64];\nstatic int position = 0;\n"
      "extern \"C\" void process (float* s, int n) { for (int i = 0; i < n; ++i) { float out = line[position]; line[position] = s[i];"
      " position = (position + 1) & 63; s[i] = out; } }\n" },
    { "gain smoothed by an sfloat",
      "sfloat g;\nint flip = 0;\n"
      "void processChannel(block channel, int channelIndex)\n{\n    g.prepare(1000.0, 256.0);\n    flip = 1 - flip;\n"
      "    if (flip == 1)\n        g.set(1.0f);\n    else\n        g.set(0.25f);\n\n"
      "    for (auto& s : channel)\n        s *= g.advance();\n}\n",
      "struct Smoothed { float value, target, delta, divider; int numSteps, stepsToDo; };\n"
      "static Smoothed g;\nstatic int flip = 0;\n"
      "static void prepare (double a, double b) { g.numSteps = (int) (1000.0 / a * b); if (g.numSteps > 0) g.divider = 1.0f / (float) g.numSteps; }\n"
      "static void set (float x) { if (g.numSteps != 0) { g.target = x; g.delta = (x - g.value) * g.divider; g.stepsToDo = g.numSteps; }"
      " else { g.value = x; g.target = x; g.stepsToDo = 0; } }\n"
      "static inline float advance() { float v = g.value; if (g.stepsToDo > 0) { --g.stepsToDo; g.value += g.delta; } return v; }\n"
      "extern \"C\" void process (float* s, int n) { prepare (1000.0, 256.0); flip = 1 - flip; set (flip == 1 ? 1.0f : 0.25f);"
      " for (int i = 0; i < n; ++i) s[i] *= advance(); }\n",
      true },
};

constexpr int blockSize = 512;
constexpr int numBlocks = 256;

struct Ours
{
    explicit Ours (const Case& k)
    {
        // The smoothed value's per-sample path is inlined only with inlining.
        if (k.usesLibraryTypes)
            global.addOptimizationPass ("Inlining");

        Compiler c (global);
        c.setAssemblyListing (false);

        if (k.usesLibraryTypes)
            registerLibraryTypes (c);

        const char* code = k.program;
        obj = c.compileJitObject (code);

        if (c.getLastError().isNotEmpty())
            failLoudly ("the program does not compile: " + c.getLastError());

        process = reinterpret_cast<void (*) (void*, int)> (obj.getFunction (juce::Identifier ("processChannel")).functionPointer);

        if (process == nullptr)
            failLoudly ("no processChannel");
    }

    GlobalScope global;
    JitObject obj;
    void (*process) (void*, int) = nullptr;
};

void ProcessChannelBesideGcc (benchmark::State& state)
{
    juce::TemporaryFile temp;
    const auto folder = temp.getFile();
    folder.createDirectory();

    std::vector<float> input (static_cast<size_t> (blockSize * numBlocks));
    juce::Random r (5);

    for (auto& x : input)
        x = r.nextFloat() * 2.0f - 1.0f;

    int index = 0;

    for (const auto& c : cases)
    {
        Ours ours (c);
        const ovra::bench::jit::GccPeer peer (folder, "peer" + juce::String (index++), c.cpp);

        std::vector<float> a (input), b (input);

        const auto runOurs = [&] { return ovra::bench::jit::timeCompiledBlocks (ours.process, a, blockSize); };
        const auto runPeer = [&] { return ovra::bench::jit::timePeerBlocks (peer, b, blockSize); };

        // One pass each from the same start: both must leave the same samples.
        runOurs();
        runPeer();

        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i] - b[i]) > 1.0e-5f)
                failLoudly (juce::String (c.name) + ": compiled code and g++ disagree at sample " + juce::String ((int) i));

        const auto medians = ovra::bench::alternate (runOurs, runPeer);
        const double samples = static_cast<double> (a.size());
        const double oursNs = medians.ours * 1.0e9 / samples, peerNs = medians.peer * 1.0e9 / samples;

        std::printf ("RATIO processChannel, %-34s | ours %7.3f ns/sample | g++ -O2 %7.3f ns/sample | %5.2fx (goal <= 1.5x)\n",
                     c.name, oursNs, peerNs, oursNs / peerNs);
    }

    folder.deleteRecursively();

    for (auto _ : state)
        benchmark::DoNotOptimize (index);
}

BENCHMARK (ProcessChannelBesideGcc)->Iterations (1)->Unit (benchmark::kMillisecond);

} // namespace jitProcessChannelBench
