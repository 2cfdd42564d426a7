/*
 * Holds the per-sample arithmetic of both filter structures together with the state and
 * coefficients it works on. Each call reads and advances the state of one channel, so a sample
 * must pass through exactly once and in time order.
 */
#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** Kernel "svf": a resonant state-variable filter with four trapezoidal modes (low-pass,
    high-pass, band-pass, notch) and a topology-preserving all-pass mode. Single precision; the
    gain parameter is ignored. Called only through MultiChannelFilter, on one thread at a time.
*/
class StateVariableFilterSubType
{
public:
    enum Mode { LP = 0, HP, BP, Notch, Allpass, numModes };

    StateVariableFilterSubType() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    // Keeps state and coefficients, so the new mode starts from what the old one left in band and
    // low.
    void setType (int newMode) noexcept { mode = newMode; }
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    void processFrame (float* frame, int numFrameChannels) noexcept;

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 2; }

private:
    // Solves both integrators in closed form, so no output waits for a delayed feedback value. The
    // result keeps newLow = low + g * (newBand + b). From a zero state, with g = 1 and damping
    // 0.505, an input of 1 gives newBand and newLow of 0.399; the high-pass is then also 0.399,
    // and the notch is the sum of low-pass and high-pass, 0.798.
    template <int M>
    float processTrapezoidal (int c, float x) noexcept
    {
        const auto v = x + previousInput[c] - 2.0f * low[c];
        const auto b = band[c];
        const auto newBand = c1 * v - c2 * b + b;
        const auto newLow = c3 * v + c4 * b + low[c];
        previousInput[c] = x;
        band[c] = newBand;
        low[c] = newLow;

        if constexpr (M == LP)      return newLow;
        else if constexpr (M == HP) return x - damping * newBand - newLow;
        else if constexpr (M == BP) return newBand;
        else                        return x - damping * newBand;
    }

    // Subtracts a scaled band-pass from the input, which turns the phase and keeps the level. With
    // g = 1 and r = 1 an impulse of 1 comes out as 0, 0, 1, and both integrators are back at zero.
    float processAllpass (int c, float x) noexcept
    {
        auto& s1 = band[c];
        auto& s2 = low[c];
        const auto h = (x - allpassFeedback * s1 - s2) * allpassNorm;
        const auto v = allpassG * h;
        const auto bp = v + s1;
        // bp must be taken before s1 changes, since it needs the old state.
        s1 = v + bp;
        s2 = s2 + 2.0f * allpassG * bp;
        return x - 4.0f * allpassR * bp;
    }

    template <int M>
    void processBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    int mode = LP;
    float previousInput[FilterLimits::maxChannels] {};
    float band[FilterLimits::maxChannels] {};
    float low[FilterLimits::maxChannels] {};
    float damping = 1.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f, c4 = 0.0f;
    float allpassFeedback = 0.0f, allpassNorm = 0.0f, allpassG = 0.0f, allpassR = 0.0f;
};

} // namespace ovra
