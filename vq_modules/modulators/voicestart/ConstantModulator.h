#pragma once

#include "vq_core/modulation/VoiceStartModulator.h"
#include "vq_modules/modulators/voicestart/ConstantStartValue.h"

namespace ovra
{

/** A voice-start modulator with a fixed value: 0 in a gain chain (the voice gain becomes
    1 - intensity) and 1 in a pitch or pan chain (it contributes its intensity). No attributes.
    Threads as for every voice-start modulator. */
class ConstantModulator : public VoiceStartModulator
{
public:
    ConstantModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m)
        : Modulation (m), VoiceStartModulator (mc, id, numVoices, m) {}

    static juce::Identifier getClassType() { return "Constant"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Constant"; }
    juce::String getDescription() const override { return "creates a constant modulation signal (1.0)."; }

    float getAttribute (int) const override { return 0.0f; }
    void applyInternalAttribute (int, float) override {}
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    float computeVoiceStartValue (const OvraEvent&) override { return ConstantStartValue::compute ((int) getMode()); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConstantModulator)
};

} // namespace ovra
