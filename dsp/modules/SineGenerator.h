#pragma once

#include "dsp/modules/DspBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra::ScriptingDsp
{

/** Module "sine": adds a sine to channel 0 (with two channels, channel 1 afterwards becomes a copy
    of channel 0). Frequency changes glide linearly over "GlideTime" seconds; the amplitude ramps
    over 20 ms. A frequency set before the first prepareToPlay takes effect when it comes. */
class SineGenerator final : public DspBaseObject
{
public:
    enum Parameters
    {
        ResetPhase,
        Frequency,
        Phase,
        Amplitude,
        GlideTime,
        numParameters
    };

    SineGenerator() noexcept;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int) const override { return -1.0f; }
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    double getTargetIncrement() const noexcept { return frequency / sampleRate * juce::MathConstants<double>::twoPi; }

    int getGlideSteps() const noexcept;

    juce::SmoothedValue<float> amplitude;
    juce::SmoothedValue<double> increment;
    float frequency = 220.0f;
    float glideTime = 0.0f;
    double phaseOffset = 0.0;
    double accumulator = 0.0;
    double sampleRate = 0.0;
};

} // namespace ovra::ScriptingDsp
