#pragma once

#include "dsp/filters/MoogFilterSubType.h"
#include "dsp/modules/DspBaseObject.h"

namespace ovra::ScriptingDsp
{

/** Module "moog": a four-pole resonant low-pass on channel 0 and, with two channels, channel 1,
    each through its own Moog kernel.

    The cutoff is kept normalised: frequency / (0.42 x sample rate), clamped to 0..1, and handed to
    the kernel as normalised x 0.42 x the current sample rate in Hz. Preparing at a new rate keeps
    the normalised value (so the cutoff in Hz moves with the rate) until the frequency is set again.
    The resonance, clamped to 0.00001..1, maps linearly onto the kernel's Q range 0.3..9.999. */
class MoogFilter final : public DspBaseObject
{
public:
    enum Parameters
    {
        Frequency,
        Resonance,
        numParameters
    };

    static constexpr float cutoffRange = 0.42f; // the normalised cutoff's 1 in units of the sample rate
    static constexpr float minResonance = 0.00001f;

    MoogFilter() noexcept;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

    /** The kernel's input for the current state: cutoff in Hz and Q. */
    double getKernelFrequency() const noexcept;
    double getKernelQ() const noexcept;

private:
    void updateKernels() noexcept;

    double sampleRate = 44100.0;
    float normalisedCutoff = 1.0f;
    float frequency = 20000.0f;
    float resonance = 0.5f;
    MoogFilterSubType leftKernel, rightKernel;
};

} // namespace ovra::ScriptingDsp
