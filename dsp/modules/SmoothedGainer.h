#pragma once

#include "dsp/blocks/Smoother.h"
#include "dsp/modules/DspBaseObject.h"

namespace ovra::ScriptingDsp
{

/** Module "smoothed_gainer": multiplies one or two channels by a gain that glides to its target,
    either through a fixed one-pole (fast mode) or through a Smoother with a time in ms. */
class SmoothedGainer final : public DspBaseObject
{
public:
    enum Parameters
    {
        Gain,
        SmoothingTime,
        FastMode,
        TargetValue,
        numParameters
    };

    SmoothedGainer() noexcept;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int index) const override;
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    float gain = 1.0f;
    float smoothingTime = 200.0f;
    bool fastMode = true;
    float fastState = 0.0f;
    Smoother smoother;
};

} // namespace ovra::ScriptingDsp
