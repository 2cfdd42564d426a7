#pragma once

#include "dsp/filters/FilterLimits.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra
{

/** Kernel "moog": a linear four-stage resonant low-pass in double precision (each stage a one-pole
    with a 0.3 zero, resonance by feedback from the fourth stage), output doubled (+6 dB). The three
    modes are accepted and all run the full four-pole filter. Usable right after construction (it
    starts with the 20000 Hz coefficients at 44100 Hz). Called only through MultiChannelFilter.
*/
class MoogFilterSubType
{
public:
    MoogFilterSubType() noexcept;

    void updateCoefficients (double sampleRate, double frequency, double q, double gain) noexcept;
    void setType (int) noexcept {}
    void resetChannels (int numChannelsToReset) noexcept;
    void processSamples (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    void processFrame (float* frame, int numFrameChannels) noexcept
    {
        for (int c = 0; c < numFrameChannels; ++c)
            frame[c] = processSample (c, frame[c]);
    }

    double getResonance() const noexcept { return resonance; }
    double getFeedback() const noexcept { return feedback; }

    static juce::Identifier getFilterTypeId();
    static juce::StringArray getModes();
    static juce::Array<int> getApproximationShapes();
    static int getSubTypeIndex() noexcept { return 0; }

private:
    float processSample (int c, float s) noexcept
    {
        const auto x = ((double) s - out4[c] * feedback) * 0.35013 * f4;
        out1[c] = x + 0.3 * in1[c] + oneMinusF * out1[c];
        in1[c] = x;
        out2[c] = out1[c] + 0.3 * in2[c] + oneMinusF * out2[c];
        in2[c] = out1[c];
        out3[c] = out2[c] + 0.3 * in3[c] + oneMinusF * out3[c];
        in3[c] = out2[c];
        out4[c] = out3[c] + 0.3 * in4[c] + oneMinusF * out4[c];
        in4[c] = out3[c];
        return (float) out4[c] * 2.0f;
    }

    double in1[FilterLimits::maxChannels] {}, in2[FilterLimits::maxChannels] {};
    double in3[FilterLimits::maxChannels] {}, in4[FilterLimits::maxChannels] {};
    double out1[FilterLimits::maxChannels] {}, out2[FilterLimits::maxChannels] {};
    double out3[FilterLimits::maxChannels] {}, out4[FilterLimits::maxChannels] {};
    double f = 0.0, f4 = 0.0, oneMinusF = 1.0, feedback = 0.0, cutoffNorm = 0.0, resonance = 0.0;
};

} // namespace ovra
