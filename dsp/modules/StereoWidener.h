#pragma once

#include "dsp/modules/Allpass.h"
#include "dsp/modules/MidSideEncoder.h"

namespace ovra::ScriptingDsp
{

/** Module "stereo": a pseudo-stereo chain of three all-pass stages whose coefficients drift
    slowly (six sines of a running time), followed by a mid-side width. Exactly two channels. A
    channel holding a NaN is cleared for the block before it enters the chain. */
class StereoWidener final : public DspBaseObject
{
public:
    enum Parameters
    {
        Width,
        PseudoStereoAmount,
        numParameters
    };

    StereoWidener() noexcept;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    static constexpr int numStages = 3;

    Allpass stages[numStages];
    MidSideEncoder encoder;
    double sampleRate = 44100.0;
    float width = 0.5f; // what "Width" reads until it is set; the encoder starts at 1
    float amount = 0.0f;
    float offsets[numStages][2] {};
    float depth = 0.0f;
    double time = 0.0;
};

} // namespace ovra::ScriptingDsp
