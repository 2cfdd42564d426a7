#pragma once

#include "dsp/modules/DspBaseObject.h"

namespace ovra::ScriptingDsp
{

/** Module "ms_encoder": stereo width through mid and side, on exactly two channels. "Width" 0 is
    mono ((L + R) / 2 on both), 1 leaves the signal unchanged, above 1 widens. */
class MidSideEncoder final : public DspBaseObject
{
public:
    enum Parameters
    {
        Width,
        numParameters
    };

    MidSideEncoder() noexcept = default;

    void prepareToPlay (double, int) override {}
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int index) const override { return index == Width ? width : 0.0f; }
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    float width = 1.0f;
};

} // namespace ovra::ScriptingDsp
