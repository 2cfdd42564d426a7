#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstring>

namespace ovra
{

/** Kernel "svf_eq": a trapezoidal state-variable equaliser (low-pass, high-pass, two shelves, bell).
    State and coefficients are double precision; the six coefficients glide towards their targets
    by 1% per sample index (never snapped), so parameter changes and the first notes after
    construction fade in instead of clicking. Called only through MultiChannelFilter.

    Once a glide step changes no coefficient, the glide has reached its end: every further step
    would give the same values, so blocks then run with the coefficients held in registers until
    a target changes.
*/
class StateVariableEqSubType
{
public:
    enum Mode { LowPass = 0, HighPass, LowShelf, HighShelf, Peak, numModes };

    StateVariableEqSubType() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int newMode) noexcept { mode = newMode; }
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        glide();

        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = processSample (channels[c], frame[c]);
    }

    /** Coefficient order: m0, m1, m2, a1, a2, a3. */
    enum { numCoefficients = 6 };
    const double* getTargets() const noexcept { return target; }
    const double* getSmoothed() const noexcept { return smoothed; }
    double getShelfGain() const noexcept { return shelfGain; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();

private:
    struct ChannelState
    {
        double integrator1 = 0.0, integrator2 = 0.0, v0 = 0.0, v1 = 0.0, v2 = 0.0, v3 = 0.0;
    };

    void glide() noexcept
    {
        constexpr double keep = 0.99;
        constexpr double approach = 1.0 - keep;

        if (settled)
            return;

        bool changed = false;

        for (int i = 0; i < numCoefficients; ++i)
        {
            const auto next = keep * smoothed[i] + approach * target[i];
            changed = changed || ! sameBits (next, smoothed[i]);
            smoothed[i] = next;
        }

        settled = ! changed;
    }

    static bool sameBits (double a, double b) noexcept { return std::memcmp (&a, &b, sizeof (double)) == 0; }

    /** The six coefficients of one sample, in registers. */
    struct Mix
    {
        explicit Mix (const double* c) noexcept : m0 (c[0]), m1 (c[1]), m2 (c[2]), a1 (c[3]), a2 (c[4]), a3 (c[5]) {}
        double m0, m1, m2, a1, a2, a3;
    };

    static float processSample (ChannelState& s, const Mix& k, float x) noexcept
    {
        s.v0 = x;
        s.v3 = s.v0 - s.integrator2;
        s.v1 = k.a1 * s.integrator1 + k.a2 * s.v3;
        s.v2 = s.integrator2 + k.a2 * s.integrator1 + k.a3 * s.v3;
        s.integrator1 = 2.0 * s.v1 - s.integrator1;
        s.integrator2 = 2.0 * s.v2 - s.integrator2;
        return (float) (k.m0 * s.v0 + k.m1 * s.v1 + k.m2 * s.v2);
    }

    float processSample (ChannelState& s, float x) noexcept { return processSample (s, Mix (smoothed), x); }

    /** Block processing of a fixed channel count, the channel states copied into locals. */
    template <int numFixedChannels>
    void processFixed (float* const* data, int startSample, int numSamples) noexcept;

    int mode = LowPass;
    double shelfGain = 1.0;
    double shelfGainRoot = 1.0;
    double target[numCoefficients] {};
    double smoothed[numCoefficients] {};
    bool settled = false; // the last glide step changed nothing
    ChannelState channels[FilterLimits::maxChannels];
};

} // namespace ovra
