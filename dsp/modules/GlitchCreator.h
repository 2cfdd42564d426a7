#pragma once

#include "dsp/modules/DspBaseObject.h"

#include <juce_core/juce_core.h>

namespace ovra::ScriptingDsp
{

/** Module "glitch_creator": a test source of broken audio. While "EnableGlitches" is on, every
    mono or stereo block goes through injectGlitches, one call per channel (the first, then the
    second), so about 3.1 % of each channel's blocks are spoiled, the channels independently;
    blocks of other channel counts are left alone. "SlowParameter" (any index but 0) burns 819,200 sine evaluations to test slow calls. */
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

    GlitchCreator() noexcept = default;

    void prepareToPlay (double, int) override {}
    void processBlock (float** data, int numChannels, int numSamples) noexcept override;

    int getNumParameters() const override { return numParameters; }
    float getParameter (int) const override { return -1.0f; }
    void setParameter (int index, float newValue) override;

    int getNumConstants() const override { return numParameters; }
    void getConstantName (int index, char* name, int& size) const override;

private:
    bool enabled = true;
    float table[tableSize] {};
    juce::Random random;
};

} // namespace ovra::ScriptingDsp
