#pragma once

#include "dsp/modules/DspBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra::ScriptingDsp
{

/** Module "noise": white noise (uniform in -1..1) at a ramped gain. With two channels the same
    noise is added to both; with any other count it replaces channel 0. One parameter at any
    index: the gain. A new generator fades in from 0 to 1 over 881 samples. */
class NoiseGenerator final : public DspBaseObject
{
public:
    NoiseGenerator() noexcept;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return gain.getTargetValue(); }
    void setParameter (int, float newValue) override { gain.setTargetValue (newValue); }

    int getNumConstants() const override { return 1; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    juce::Random random;
    juce::SmoothedValue<float> gain;
};

} // namespace ovra::ScriptingDsp
