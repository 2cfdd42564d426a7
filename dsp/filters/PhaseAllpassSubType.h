#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** Kernel "allpass": one phaser voice per channel, six identical first-order all-pass stages in
    series with feedback, added to the dry signal. A reset keeps the stage memories, so a sound
    still rings out. The feedback is capped below 1 so the loop can never grow without bound.
    Called only through MultiChannelFilter, on one thread at a time.
*/
class PhaseAllpassSubType
{
public:
    static constexpr int numStages = 6;

    /** The loop gain at Q 9.9; higher Q values would reach 1 and let the output grow unbounded. */
    static constexpr double maxFeedback = 0.99;

    PhaseAllpassSubType() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int) noexcept {}
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = processSample (channels[c], frame[c]);
    }

    float getDelay (int channel) const noexcept { return channels[channel].delay; }
    float getFeedback (int channel) const noexcept { return channels[channel].feedback; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 6; }

private:
    struct Stage
    {
        float coefficient = 0.0f;
        float memory = 0.0f;
    };

    struct Channel
    {
        Stage stages[numStages];
        float delay = 0.0f;
        float feedback = 0.0f;
        float lastOutput = 0.0f;
    };

    static float processSample (Channel& ch, float x) noexcept
    {
        const auto a = (1.0f - ch.delay) / (1.0f + ch.delay);
        auto u = x + ch.feedback * ch.lastOutput;

        for (auto& stage : ch.stages)
        {
            stage.coefficient = a;
            const auto y = stage.memory - a * u;
            stage.memory = a * y + u;
            u = y;
        }

        ch.lastOutput = u;
        return x + u;
    }

    int numChannels = FilterLimits::maxChannels;
    Channel channels[FilterLimits::maxChannels];
};

} // namespace ovra
