#pragma once

#include "dsp/modules/DspBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra::ScriptingDsp
{

/** Module "biquad": one juce::IIRFilter per channel (channel 0 and, with two channels, 1) in one
    of five modes. Low- and high-pass use Q 1/sqrt 2 whatever "Q" says; shelves and peak use "Q"
    and "Gain" (a linear factor). A mode outside 0..4, a frequency that is not positive, or a Q
    that is not positive keep the last valid coefficients; frequencies are held below 0.49 x the
    sample rate and gain factors at or above -100 dB (1e-5). */
class Biquad final : public DspBaseObject
{
public:
    enum Parameters
    {
        Frequency,
        Q,
        Gain,
        Mode,
        numParameters
    };

    enum Modes
    {
        LowPass,
        HighPass,
        LowShelf,
        HighShelf,
        Peak,
        numModes
    };

    Biquad() noexcept;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

    juce::IIRCoefficients getCoefficients() const noexcept { return coefficients; }

private:
    void updateCoefficients() noexcept;

    double sampleRate = 44100.0;
    int mode = LowPass;
    double gain = 0.0;
    double frequency = 20000.0;
    double q = 1.0;
    juce::IIRFilter left, right;
    juce::IIRCoefficients coefficients;
};

} // namespace ovra::ScriptingDsp
