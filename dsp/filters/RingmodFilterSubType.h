#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ovra
{

/** Kernel "ring_mod": multiplies the signal by a sine at the filter frequency; Q sets the wet
    amount (0.3 dry, 9.9 and above full ring modulation). One sine phase serves all channels.
    Called only through MultiChannelFilter, on one thread at a time.
*/
class RingmodFilterSubType
{
public:
    RingmodFilterSubType() noexcept = default;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int) noexcept {}
    void resetChannels (int) noexcept { phase = 0.0; }
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        const auto m = (float) std::sin (phase) * wetAmount;
        const auto d = 1.0f - wetAmount;

        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = frame[c] * m + frame[c] * d;

        phase += phaseIncrement;
    }

    float getWetAmount() const noexcept { return wetAmount; }
    double getPhase() const noexcept { return phase; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 7; }

private:
    double phaseIncrement = 0.0;
    double phase = 0.0;
    float wetAmount = 1.0f;
};

} // namespace ovra
