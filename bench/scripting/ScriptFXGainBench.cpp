// A gain loop in a script effect's processBlock against the same loop in C++, on the same 512-sample
// stereo buffers in the same run: samples per second of each and their ratio (cpp/script, how many
// times faster the C++ loop is). Both sides refill their buffer from the same input before each
// block. The benchmark fails when the script does not compile or does not change the samples as
// the C++ side does.
#include "bench/support/PeerConfiguration.h"
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "scripting/processors/ScriptEffects.h"
#include "scripting/processors/SnippetDocument.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace ScriptFXGainBench
{
using namespace ovra;

constexpr int blockSize = 512;
constexpr int blocksPerRun = 400;
constexpr float gain = 0.75f;

void fillInput (juce::AudioSampleBuffer& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, (float) ((i % 97) - 48) / 64.0f);
}

void BM_GainLoop (benchmark::State& state)
{
    test::EffectRig rig (44100.0, blockSize);
    auto* fx = new JavascriptMasterEffect (&rig.mc, "fx");
    rig.chain().getHandler()->add (fx, nullptr);
    fx->snippetAt (JavascriptMasterEffect::onInit)->replaceText ("reg i = 0;");
    fx->snippetAt (JavascriptMasterEffect::processBlock)
        ->replaceText ("function processBlock(channels)\n{\n\tfor (c in channels)\n\t\tfor (i = 0; i < c.length; i++)\n\t\t\tc[i] = c[i] * 0.75;\n}\n");

    JavascriptProcessor::CompileOutcome outcome { juce::Result::fail ("not finished"), -1 };
    fx->requestCompile ([&outcome] (const JavascriptProcessor::CompileOutcome& o) { outcome = o; });

    if (outcome.result.failed())
    {
        state.SkipWithError (("the script does not compile: " + outcome.result.getErrorMessage()).toRawUTF8());
        return;
    }

    juce::AudioSampleBuffer script (2, blockSize), cpp (2, blockSize);
    double scriptSeconds = 0.0, cppSeconds = 0.0;

    for (auto _ : state)
    {
        using Clock = std::chrono::steady_clock;
        auto start = Clock::now();

        for (int b = 0; b < blocksPerRun; ++b)
        {
            fillInput (script);
            rig.processBlock (script);
        }

        scriptSeconds += std::chrono::duration<double> (Clock::now() - start).count();
        start = Clock::now();

        for (int b = 0; b < blocksPerRun; ++b)
        {
            fillInput (cpp);

            for (int c = 0; c < 2; ++c)
            {
                auto* x = cpp.getWritePointer (c);

                for (int i = 0; i < blockSize; ++i)
                    x[i] = x[i] * gain;
            }

            benchmark::DoNotOptimize (cpp.getReadPointer (0));
        }

        cppSeconds += std::chrono::duration<double> (Clock::now() - start).count();
        state.SetIterationTime (scriptSeconds + cppSeconds);
    }

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            if (std::abs (script.getSample (c, i) - cpp.getSample (c, i)) > 1.0e-6f)
            {
                state.SkipWithError ("the script's gain differs from the C++ gain");
                return;
            }

    ovra::bench::printPeerConfiguration ("C++ gain", "the same gain loop compiled into this program, over the same buffers",
                                         "compiled code is the fastest the job can be done");
    const double samples = (double) state.iterations() * blocksPerRun * blockSize * 2;
    state.counters["script_samples_per_s"] = samples / scriptSeconds;
    state.counters["cpp_samples_per_s"] = samples / cppSeconds;
    state.counters["cpp_over_script"] = scriptSeconds / cppSeconds;
}
} // namespace ScriptFXGainBench

BENCHMARK (ScriptFXGainBench::BM_GainLoop)->UseManualTime()->Iterations (5)->Unit (benchmark::kMillisecond);
