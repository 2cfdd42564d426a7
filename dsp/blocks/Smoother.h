#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** A one-pole low-pass for parameter values (gains, balances, coefficients) with its corner at
    1000 / smoothing time (ms) Hz. Passes values unchanged until a non-zero smoothing time and a
    positive sample rate are set.

    Setters on the message thread, smoothing on the audio thread: smooth, smoothStereo and the
    setters take the spin lock; smoothBuffer takes none and runs only on the audio thread.
*/
class Smoother
{
public:
    Smoother() noexcept = default;

    /** The rate the smoother is called at (the block rate when smoothing once per block). */
    void setSampleRate (float newSampleRate) noexcept;

    /** In milliseconds; 0 switches smoothing off. A negative or non-finite time also switches it
        off, since it would give a pole at or beyond 1 and an output that grows without bound. */
    void setSmoothingTime (float milliseconds) noexcept;

    /** Audio thread: one smoothed value (the input itself when smoothing is off). */
    float smooth (float input) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        return smoothUnlocked (input);
    }

    /** Audio thread: smooths a buffer in place, sample after sample (no lock). */
    void smoothBuffer (float* data, int numSamples) noexcept;

    /** Audio thread: multiplies both channels by the smoothed target value, one lock per sample. */
    void smoothStereo (float* left, float* right, int numSamples) noexcept;

    /** The value smoothStereo heads for. */
    void setTargetValue (float newTarget) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        targetValue = newTarget;
    }

    /** Sets the last output (owners that must not start from 0). */
    void setValueDirect (float value) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        currentValue = previousValue = value;
    }

    float getCurrentValue() const noexcept { return currentValue; }
    float getPole() const noexcept { return pole; }
    bool isActive() const noexcept { return active; }

private:
    float smoothUnlocked (float input) noexcept
    {
        if (! active)
            return input;

        const auto y = a0 * input - b1 * previousValue;
        currentValue = previousValue = y;
        return y;
    }

    juce::SpinLock lock;
    bool active = false;
    float sampleRate = -1.0f;
    float smoothingTime = 0.0f;
    float a0 = 0.0f, b1 = 0.0f;
    float currentValue = 0.0f, previousValue = 0.0f;
    float pole = 0.0f;
    float targetValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Smoother)
};

} // namespace ovra
