#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** Kernel "biquad": a second-order filter with six modes, one juce::IIRFilter per channel.

    Block processing goes through each channel filter's own lock (so a coefficient hand-over from
    another thread never tears a block) and leaves audio untouched while a filter has never received
    coefficients; frame processing takes no lock and must run on the thread that updates.
    Called only through MultiChannelFilter.
*/
class StaticBiquadSubType
{
public:
    enum Mode { LowPass = 0, HighPass, LowShelf, HighShelf, Peak, ResoLow, numModes };

    StaticBiquadSubType() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int newMode) noexcept;
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = filters[c].processSingleSampleRaw (frame[c]);
    }

    const juce::IIRCoefficients& getCoefficients() const noexcept { return coefficients; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 4; }

private:
    int numChannels = FilterLimits::maxChannels;
    juce::IIRCoefficients coefficients;
    juce::IIRFilter filters[FilterLimits::maxChannels];
    int mode = LowPass;
};

} // namespace ovra
