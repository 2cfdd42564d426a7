#pragma once

#include "dsp/blocks/Smoother.h"
#include "dsp/modules/DspBaseObject.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ovra::ScriptingDsp
{

/** Module "allpass": one first-order all-pass per channel (y = z - c x, z = c y + x). In mono the
    left coefficient applies at once; in stereo each side's coefficient ramps towards its value
    one step per block over 0.3 s worth of blocks. Coefficients are held within -0.999..0.999. */
class Allpass final : public DspBaseObject
{
public:
    enum Parameters
    {
        DelayLeft,
        DelayRight,
        SmoothingTime,
        numParameters
    };

    static constexpr float maxCoefficient = 0.999f;

    Allpass() noexcept = default;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    static float limitCoefficient (float c) noexcept { return juce::jlimit (-maxCoefficient, maxCoefficient, c); }
    static void processChannel (float* data, int numSamples, float c, float& z) noexcept;

    float coefficientLeft = 0.0f, coefficientRight = 0.0f;
    float stateLeft = 0.0f, stateRight = 0.0f;
    Smoother smootherLeft, smootherRight; // follow the smoothing time; the audio uses the ramps
    juce::SmoothedValue<float> rampLeft, rampRight;
    float values[numParameters] {};
};

} // namespace ovra::ScriptingDsp
