#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** Kernel "svf_eq": a trapezoidal state-variable equaliser (low-pass, high-pass, two shelves, bell).
    State and coefficients are double precision; the six coefficients glide towards their targets
    by 1% per sample index (never snapped), so parameter changes and the first notes after
    construction fade in instead of clicking. Called only through MultiChannelFilter.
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

        for (int i = 0; i < numCoefficients; ++i)
            smoothed[i] = keep * smoothed[i] + approach * target[i];
    }

    float processSample (ChannelState& s, float x) noexcept
    {
        const auto m0 = smoothed[0], m1 = smoothed[1], m2 = smoothed[2];
        const auto a1 = smoothed[3], a2 = smoothed[4], a3 = smoothed[5];

        s.v0 = x;
        s.v3 = s.v0 - s.integrator2;
        s.v1 = a1 * s.integrator1 + a2 * s.v3;
        s.v2 = s.integrator2 + a2 * s.integrator1 + a3 * s.v3;
        s.integrator1 = 2.0 * s.v1 - s.integrator1;
        s.integrator2 = 2.0 * s.v2 - s.integrator2;
        return (float) (m0 * s.v0 + m1 * s.v1 + m2 * s.v2);
    }

    int mode = LowPass;
    double shelfGain = 1.0;
    double shelfGainRoot = 1.0;
    double target[numCoefficients] {};
    double smoothed[numCoefficients] {};
    ChannelState channels[FilterLimits::maxChannels];
};

} // namespace ovra
