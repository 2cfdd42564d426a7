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

    float getA0() const noexcept { return a0; }
    float getB1() const noexcept { return b1; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 5; }

private:
    float lowPass (int c, float s) noexcept
    {
        const auto y = a0 * s - b1 * lastOutput[c];
        lastOutput[c] = y;
        return y;
    }

    int mode = LP;
    int numChannels = FilterLimits::maxChannels;
    float lastOutput[FilterLimits::maxChannels] {};
    float a0 = 0.0f, b1 = 0.0f;
};

} // namespace ovra
