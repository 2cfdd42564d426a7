#pragma once

#include "dsp/blocks/Smoother.h"
#include "dsp/modules/DspBaseObject.h"

namespace ovra::ScriptingDsp
{

/** Module "smoother": a one-pole low-pass (Smoother) over the signal itself, channel 0 and, with
    exactly two channels, channel 1. One parameter at any index: the time in ms (0 passes). */
class SignalSmoother final : public DspBaseObject
{
public:
    SignalSmoother() noexcept = default;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return smoothingTime; }
    void setParameter (int index, float newValue) override;

private:
    Smoother left, right;
    float smoothingTime = 0.0f;
};

} // namespace ovra::ScriptingDsp
