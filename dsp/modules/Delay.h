#pragma once

#include "dsp/blocks/DelayLine.h"
#include "dsp/modules/DspBaseObject.h"

namespace ovra::ScriptingDsp
{

/** Module "delay": channel 0 (and with two channels channel 1) delayed in place by a whole
    number of samples (0 to 65535), each through its own delay line; a change crossfades over
    1024 samples. One parameter at any index: the delay in samples. */
class Delay final : public DspBaseObject
{
public:
    static constexpr int lineSize = 65536;

    Delay() noexcept = default;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return 1; }
    float getParameter (int) const override { return delayTime; }
    void setParameter (int index, float newValue) override;

private:
    DelayLine<lineSize> left, right;
    float delayTime = 0.0f;
};

} // namespace ovra::ScriptingDsp
