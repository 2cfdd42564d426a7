#pragma once

#include "dsp/modules/DspBaseObject.h"

namespace ovra::ScriptingDsp
{

/** Module "additive_synth": six harmonics of a fixed pitch (0.03 radians per sample, about
    210.6 Hz at 44100 Hz), each at a gain that follows its parameter with a one-pole (0.999 per
    sample, a time constant of about 1000 samples). Replaces channel 0; with two channels channel 1
    becomes a copy of it. */
class AdditiveSynthesiser final : public DspBaseObject
{
public:
    static constexpr int numHarmonics = 6;
    static constexpr double phaseIncrement = 0.03;

    AdditiveSynthesiser() noexcept = default;

    void prepareToPlay (double, int) override {}
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numHarmonics; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

private:
    double phase = 0.0;
    float targetGains[numHarmonics] {};
    float gains[numHarmonics] {};
};

} // namespace ovra::ScriptingDsp
