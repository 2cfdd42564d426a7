#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace ovra
{

/** A one-pole low-pass that follows an input signal (b = exp (-2 pi 1000 / (ms * rate)),
    y = (1 - b) x + b y1), run once every Downsampling samples. Only 1 (every sample) is built.
    A smoothing time of 0 switches it off: the steps then change nothing.

    Threads: the setters and smooth take the spin lock (20 busy attempts, then yielding);
    smoothBuffer and resetToValue run on the audio thread without it. Nothing allocates. */
template <int Downsampling>
class DownsampledSmoother
{
public:
    static_assert (Downsampling == 1, "only the per-sample smoother is built");

    DownsampledSmoother() noexcept = default;

    /** Sets the rate, recomputes the coefficients for the time held so far, then takes the new
        time. */
    void prepare (double newSampleRate, float milliseconds) noexcept;

    /** Milliseconds; 0 switches smoothing off. The coefficients are computed only once the rate
        is above 0. A time that would give no pole inside the unit circle (negative or not
        finite) switches smoothing off as well: the output would grow without bound. */
    void setSmoothingTime (float milliseconds) noexcept;

    /** One step; returns the input itself while switched off. */
    float smooth (float input) noexcept;

    /** Runs the steps over the samples in order; the samples are read, not written. */
    void smoothBuffer (const float* data, int numSamples) noexcept;

    /** With a time of 0 or less the state jumps to the value at once; otherwise only the reset
        ramp is armed and the state is left as it is. */
    void resetToValue (float value, float rampMilliseconds) noexcept;

    float getCurrentValue() const noexcept { return currentValue; }
    bool isActive() const noexcept { return active; }
    float getCoefficientA() const noexcept { return a; }
    float getCoefficientB() const noexcept { return b; }

    /** The armed reset ramp (tests and owners that glide). */
    struct ResetRamp
    {
        float startValues[2] { 1.0f, 1.0f };
        bool ramping = false;
        float target = 0.0f;
        float increment = 0.0f;
        int numSteps = -1;
    };

    const ResetRamp& getResetRamp() const noexcept { return ramp; }

private:
    /** Compare-and-swap from 0 to 1: 20 busy attempts, then yielding until it is free. */
    struct ScopedSpin
    {
        explicit ScopedSpin (std::atomic<int>& l) noexcept;
        ~ScopedSpin() { word.store (0, std::memory_order_release); }
        std::atomic<int>& word;
    };

    float step (float x) noexcept
    {
        const float y = a * x + b * y1;
        y1 = y;
        currentValue = y;
        return y;
    }

    std::atomic<int> lock { 0 };
    bool active = false;
    float sampleRate = -1.0f;
    float smoothingTime = 0.0f;
    float a = 0.0f, b = 0.0f;
    float y1 = 0.0f, currentValue = 0.0f;
    ResetRamp ramp;

    JUCE_DECLARE_NON_COPYABLE (DownsampledSmoother)
};

extern template class DownsampledSmoother<1>;

} // namespace ovra
