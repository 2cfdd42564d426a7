#pragma once

#include "dsp/modules/DspBaseObject.h"

#include <juce_core/juce_core.h>

namespace ovra::ScriptingDsp
{

/** Module "glitch_creator": a test source of broken audio. When enabled, about 3.2 % of the blocks
    of each channel (channel 0, and 1 with two channels) are damaged: the whole block filled with
    values up to the largest float, or its first sample set to such a value, to infinity or to a
    NaN. "SlowParameter" (any index but 0) burns 819,200 sine evaluations to test slow calls. */
class GlitchCreator final : public DspBaseObject
{
public:
    enum Parameters
    {
        EnableGlitches,
        SlowParameter,
        numParameters
    };

    static constexpr int tableSize = 8192;
    static constexpr float threshold = 0.992f;

    GlitchCreator() noexcept = default;

    void prepareToPlay (double, int) override {}
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int) const override { return -1.0f; }
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    static void glitchChannel (float* data, int numSamples) noexcept;

    bool enabled = true;
    float table[tableSize] {};
    juce::Random random;
};

} // namespace ovra::ScriptingDsp
