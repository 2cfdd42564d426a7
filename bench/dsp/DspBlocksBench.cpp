// The small blocks on their audio-thread paths: the delay line per sample (one lock each) and per
// block (one lock), the smoother per sample (one lock each) and per buffer (none), the sanitiser.

#include "dsp/blocks/DelayLine.h"
#include "dsp/blocks/FloatSanitizers.h"
#include "dsp/blocks/Smoother.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

// One pass covers this many samples, and the same constant scales the item counts, so all five
// benchmarks report comparable samples per second.
constexpr int blockSize = 256;

// The fixed seed gives each benchmark the same noise on each run. nextFloat lies in [0, 1), so
// 0.25 becomes -0.5 and the result stays in [-1, 1).
std::vector<float> makeSignal()
{
    std::vector<float> v (blockSize);
    juce::Random r (3);
    for (auto& x : v)
        x = r.nextFloat() * 2.0f - 1.0f;
    return v;
}

void delayLineProcessSample (benchmark::State& state)
{
    auto line = std::make_unique<ovra::DelayLine<65536>>();
    line->setDelayTimeSamples (12345);
    auto signal = makeSignal();

    for (auto _ : state)
    {
        // Works in place, so after the first pass the input is the previous pass's output, not
        // fresh noise.
        for (auto& x : signal)
            x = line->processSample (x);
        // Marks the buffer as used, so the compiler cannot drop the writes as dead.
        benchmark::DoNotOptimize (signal.data());
    }

    // Counts samples, not passes: 1000 iterations give 256000 items.
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

// Same delay and starting signal as delayLineProcessSample, so the two rates differ by the call
// pattern.
void delayLineProcessBlock (benchmark::State& state)
{
    auto line = std::make_unique<ovra::DelayLine<65536>>();
    line->setDelayTimeSamples (12345);
    auto signal = makeSignal();

    for (auto _ : state)
    {
        line->processBlock (signal.data(), blockSize);
        benchmark::DoNotOptimize (signal.data());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

void smootherSmooth (benchmark::State& state)
{
    ovra::Smoother s;
    s.setSampleRate (44100.0f);
    // Set before the timed loop, so configuration cost stays out of the figure.
    s.setSmoothingTime (50.0f);
    auto signal = makeSignal();

    for (auto _ : state)
    {
        for (auto& x : signal)
            x = s.smooth (x);
        benchmark::DoNotOptimize (signal.data());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

void smootherSmoothBuffer (benchmark::State& state)
{
    ovra::Smoother s;
    s.setSampleRate (44100.0f);
    s.setSmoothingTime (50.0f);
    auto signal = makeSignal();

    for (auto _ : state)
    {
        s.smoothBuffer (signal.data(), blockSize);
        benchmark::DoNotOptimize (signal.data());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

void sanitizeArray (benchmark::State& state)
{
    // The starting values are all finite, so the first pass meets no NaN or infinity.
    auto signal = makeSignal();

    for (auto _ : state)
    {
        ovra::FloatSanitizers::sanitizeArray (signal.data(), blockSize);
        benchmark::DoNotOptimize (signal.data());
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

} // namespace

// Registers during static initialisation; the functions have internal linkage, so these lines must
// stay in this file.
BENCHMARK (delayLineProcessSample);
BENCHMARK (delayLineProcessBlock);
BENCHMARK (smootherSmooth);
BENCHMARK (smootherSmoothBuffer);
BENCHMARK (sanitizeArray);
