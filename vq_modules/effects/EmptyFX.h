#pragma once

#include "vq_core/effects/MasterEffectProcessor.h"

namespace ovra
{

/** The master effect that does nothing: no chains, no attributes, no children. An effect slot
    holds one while nothing is loaded; rendering it leaves the audio as it is. */
class EmptyFX : public MasterEffectProcessor
{
public:
    EmptyFX (MainController* mc, const juce::String& id);
    ~EmptyFX() override;

    static juce::Identifier getClassType() { return "EmptyFX"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Empty"; }
    juce::String getDescription() const override { return "A simple effect that does nothing."; }

    float getAttribute (int) const override { return 0.0f; }
    void applyInternalAttribute (int, float) override {}

    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void applyEffect (juce::AudioSampleBuffer&, int, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyFX)
};

} // namespace ovra
