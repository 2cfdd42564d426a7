#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** Kernel "ladder": four cascaded one-pole low-pass stages in single precision with resonance
    feedback from the fourth, output doubled (+6 dB). Linear; the gain parameter is ignored.
    Called only through MultiChannelFilter, on one thread at a time.
*/
class LadderSubType
{
public:
    LadderSubType() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int) noexcept {}
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = processSample (state[c], frame[c]);
    }

    float getCutoff() const noexcept { return cutoff; }
    float getFeedbackAmount() const noexcept { return feedbackAmount; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 1; }

private:
    struct Stages
    {
        float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f;
    };

    float processSample (Stages& s, float x) const noexcept
    {
        const auto u = x - feedbackAmount * s.s4;
        s.s1 = (u - s.s1) * cutoff + s.s1;
        s.s2 = (s.s1 - s.s2) * cutoff + s.s2;
        s.s3 = (s.s2 - s.s3) * cutoff + s.s3;
        s.s4 = (s.s3 - s.s4) * cutoff + s.s4;
        return 2.0f * s.s4;
    }

    Stages state[FilterLimits::maxChannels];
    float cutoff = 0.0f;
    float feedbackAmount = 0.0f;
};

} // namespace ovra
