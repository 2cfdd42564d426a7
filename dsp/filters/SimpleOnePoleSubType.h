#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** Kernel "one_pole": a first-order low-pass with its complementary high-pass (input minus
    low-pass, which removes DC completely). Q and gain are ignored. Called only through
    MultiChannelFilter, on one thread at a time.
*/
class SimpleOnePoleSubType
{
public:
    enum Mode { LP = 0, HP, numModes };

    SimpleOnePoleSubType() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int newMode) noexcept { mode = newMode; }
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        if (mode == LP)
        {
            for (int c = 0; c < numFrameChannels; ++c)
                frame[c] = lowPass (c, frame[c]);
        }
        else if (mode == HP)
        {
            for (int c = 0; c < numFrameChannels; ++c)
                frame[c] -= lowPass (c, frame[c]);
        }
    }

    /** processFrame on n frames of two channels held apart (left[i], right[i]): the same
        arithmetic, with the state kept in registers over the run instead of in memory. */
    void processFrames2 (float* left, float* right, int n) noexcept
    {
        if (mode != LP && mode != HP)
            return;

        const bool highPass = mode == HP;
        // Locals, because the samples could alias the members.
        const auto ca0 = a0, cb1 = b1;
        float y0 = lastOutput[0], y1 = lastOutput[1];

        for (int i = 0; i < n; ++i)
        {
            y0 = step (ca0, cb1, left[i], y0);
            y1 = step (ca0, cb1, right[i], y1);

            if (highPass)
            {
                left[i] -= y0;
                right[i] -= y1;
            }
            else
            {
                left[i] = y0;
                right[i] = y1;
            }
        }

        lastOutput[0] = y0;
        lastOutput[1] = y1;
    }

    float getA0() const noexcept { return a0; }
    float getB1() const noexcept { return b1; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 5; }

private:
    // The filter's difference equation, written once: every path runs through it, so they all
    // give the same samples.
    static float step (float inGain, float feedback, float s, float previous) noexcept { return inGain * s - feedback * previous; }

    float lowPass (int c, float s) noexcept
    {
        const auto y = step (a0, b1, s, lastOutput[c]);
        lastOutput[c] = y;
        return y;
    }

    int mode = LP;
    int numChannels = FilterLimits::maxChannels;
    float lastOutput[FilterLimits::maxChannels] {};
    float a0 = 0.0f, b1 = 0.0f;
};

} // namespace ovra
