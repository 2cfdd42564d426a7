#pragma once

#include "dsp/fft/AudioFFT.h"
#include "dsp/modules/DspBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace ovra::ScriptingDsp
{

/** Module "fft": a windowed forward FFT of up to eight channels, each block replaced by its raw
    spectrum (re, im pairs) or its magnitudes. The FFT size is the block size given to
    prepareToPlay rounded up to a power of two (2 .. 32768); a block whose length or channel count
    does not fit throws the juce::String "config mismatch for FFT".

    Rebuilding (on "ImplementationType", "NumChannels" or prepareToPlay) allocates and runs on the
    caller's thread under the lock; processBlock only tries the lock, and a block that meets a
    rebuild in progress passes unchanged. */
class FFT final : public DspBaseObject
{
public:
    enum Parameters
    {
        ImplementationType,
        Domain,
        Window,
        Inverse,
        Normalise,
        NumChannels,
        numParameters
    };

    enum Constants
    {
        Raw = numParameters,
        Magnitude,
        PhaseDomain,
        Rectangle,
        Hann,
        BlackmanHarris,
        FlatTop,
        numConstants
    };

    static constexpr int maxChannels = 8;
    static constexpr int maxSize = 32768;

    FFT();
    ~FFT() override;

    void prepareToPlay (double sampleRate, int blockSize) override;

    /** Throws juce::String "config mismatch for FFT" when numChannels differs from "NumChannels"
        or numSamples from the FFT size (always, before prepareToPlay). */
    void processBlock (float** data, int numChannels, int numSamples) override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numConstants; }
    void getConstantName (int index, char* name, int& size) const override;
    bool getIntConstant (int index, int& value) override;

    /** -1 until prepared. */
    int getFFTSize() const noexcept { return fftSize; }

    /** One row of the window table (0 rectangle, 1 Hann, 2 Blackman, 3 flat top). */
    const float* getWindow (int row) const noexcept { return windows.getReadPointer (row); }

private:
    void rebuild();

    juce::CriticalSection lock;
    int window = Rectangle;
    int domain = Magnitude;
    int implementationType = 0;
    bool inverse = false;
    int fftSize = -1;
    int numChannels = 1;
    juce::AudioSampleBuffer realParts, imaginaryParts;
    juce::AudioSampleBuffer windows;
    std::vector<std::unique_ptr<audiofft::AudioFFT>> transforms;
};

} // namespace ovra::ScriptingDsp
