/*
 * Forwards the modulator interface to a single RandomStartValue, which holds the switch, the table
 * and the generator. Attribute calls, voice starts and the stored state all work on that one
 * object.
 */
#pragma once

#include "vq_core/modulation/VoiceStartModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/modulators/voicestart/RandomStartValue.h"

namespace ovra
{

/** A voice-start modulator with a random value per note (optionally through its table). Threads
    as for every voice-start modulator; the table ruler moves through the pooled updater. */
class RandomModulator : public VoiceStartModulator,
                        public LookupTableProcessor
{
public:
    RandomModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    static juce::Identifier getClassType() { return "Random"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Random Modulator"; }
    juce::String getDescription() const override { return "Creates a random modulation value at voice start."; }

    float getAttribute (int index) const override { return values.getAttribute (index); }
    // The range comes from the same attribute list that restoring uses to check stored values.
    AttributeRange getAttributeRange (int index) const override { return ModulatorAttribute::rangeOf (RandomStartValue::attributes, index); }
    // A value of 0.5 switches the table on and is read back as 1.
    void applyInternalAttribute (int index, float v) override { values.setAttribute (index, v); }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    // Each call advances the generator, so an extra call shifts the values of all later notes.
    float computeVoiceStartValue (const OvraEvent& e) override;

    // The index is ignored, and the table is returned even while the switch is off.
    Table* getTable (int) override { return &values.getTable(); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    // Gives access to setSeed, which makes the sequence repeatable.
    RandomStartValue& getValues() noexcept { return values; }

private:
    RandomStartValue values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomModulator)
};

} // namespace ovra
