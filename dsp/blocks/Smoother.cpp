/*
 * Turns a smoothing time and a call rate into one-pole coefficients and runs parameter values
 * through them. The two setters share one calculation, which waits until a positive rate is known.
 */
#include "dsp/blocks/Smoother.h"

#include <cmath>

namespace ovra
{

void Smoother::setSampleRate (float newSampleRate) noexcept
{
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        sampleRate = newSampleRate;
    }

    // Called after the scope above has released the lock, because a juce::SpinLock is not
    // re-entrant and setSmoothingTime takes it again.
    setSmoothingTime (smoothingTime);
}

void Smoother::setSmoothingTime (float milliseconds) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (! std::isfinite (milliseconds) || milliseconds < 0.0f)
        milliseconds = 0.0f;

    active = milliseconds != 0.0f;
    smoothingTime = milliseconds;

    if (sampleRate > 0.0f)
    {
        // A time of 0 gives exp (-inf) = 0: coefficients 1 and 0.
        const auto x = std::exp (-6.2831855f * (1000.0f / milliseconds) / sampleRate);
        pole = x;
        a0 = 1.0f - x;
        b1 = -x;
    }
}

void Smoother::smoothBuffer (float* data, int numSamples) noexcept
{
    if (! active)
        return;

    for (int i = 0; i < numSamples; ++i)
        data[i] = smoothUnlocked (data[i]);
}

void Smoother::smoothStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        // One gain per sample for both channels keeps their balance; with smoothing off it is the
        // target itself.
        const auto g = smoothUnlocked (targetValue);
        left[i] *= g;
        right[i] *= g;
    }
}

} // namespace ovra
