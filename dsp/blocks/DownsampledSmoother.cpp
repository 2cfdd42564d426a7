/*
 * Computes the filter coefficients and runs the recursion sample by sample. The setters and smooth
 * share one spin lock, while smoothBuffer and resetToValue touch the same state without it.
 * smoothBuffer returns nothing; its result is the current value left after the last step.
 */
#include "dsp/blocks/DownsampledSmoother.h"

#include <cmath>
#include <thread>

namespace ovra
{

template <int D>
DownsampledSmoother<D>::ScopedSpin::ScopedSpin (std::atomic<int>& l) noexcept : word (l)
{
    for (int attempt = 0;; ++attempt)
    {
        // Reset on each attempt, because a failed exchange overwrites it with the value found.
        int expected = 0;

        if (word.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;

        if (attempt >= 20)
            std::this_thread::yield();
    }
}

template <int D>
void DownsampledSmoother<D>::prepare (double newSampleRate, float milliseconds) noexcept
{
    {
        // The scope ends before setSmoothingTime, which takes the same lock; holding it across
        // that call would spin forever.
        const ScopedSpin sl (lock);
        sampleRate = (float) newSampleRate;
    }

    setSmoothingTime (smoothingTime);
    setSmoothingTime (milliseconds);
}

template <int D>
void DownsampledSmoother<D>::setSmoothingTime (float milliseconds) noexcept
{
    const ScopedSpin sl (lock);

    if (! std::isfinite (milliseconds) || milliseconds < 0.0f)
        milliseconds = 0.0f;

    active = milliseconds != 0.0f;
    smoothingTime = milliseconds;

    if (sampleRate > 0.0f && active)
    {
        // For 100 ms at 48000 the exponent is about -0.00131, so b is about 0.9987 and a about
        // 0.0013.
        const float x = std::exp (-6.2831853f * 1000.0f / (milliseconds * sampleRate));

        // A rate so high (or a time so long) that the product overflows leaves the pole at 1:
        // the output then holds, which is what such a time asks for.
        b = std::isfinite (x) ? x : 1.0f;
        a = 1.0f - b;
    }
}

template <int D>
float DownsampledSmoother<D>::smooth (float input) noexcept
{
    const ScopedSpin sl (lock);
    return active ? step (input) : input;
}

template <int D>
void DownsampledSmoother<D>::smoothBuffer (const float* data, int numSamples) noexcept
{
    if (! active || numSamples <= 0)
        return;

    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        step (data[i]);
        step (data[i + 1]);
        step (data[i + 2]);
        step (data[i + 3]);
    }

    for (; i < numSamples; ++i)
        step (data[i]);
}

template <int D>
void DownsampledSmoother<D>::resetToValue (float value, float rampMilliseconds) noexcept
{
    // Written as a negation so that NaN also takes the immediate jump.
    if (! (rampMilliseconds > 0.0f))
    {
        y1 = currentValue = value;
        ramp.startValues[0] = ramp.startValues[1] = value;
        ramp.increment = 0.0f;
        ramp.target = value;
        ramp.ramping = false;
        return;
    }

    const float exact = rampMilliseconds / 1000.0f * sampleRate;
    // 50 ms at 48000 gives 2400 steps. A length that is not finite or does not fit an int becomes
    // -1, which keeps the previous count.
    int steps = std::isfinite (exact) && std::abs (exact) < 2.0e9f ? (int) std::nearbyint (exact) : -1;

    if (steps == -1)
        steps = ramp.numSteps;
    else
        ramp.numSteps = steps;

    // No length yet (or a length of 0): the ramp is armed without a step size.
    if (steps > 0)
        ramp.increment = (value - y1) / (float) steps;

    ramp.target = value;
    ramp.ramping = true;
}

template class DownsampledSmoother<1>;

} // namespace ovra
