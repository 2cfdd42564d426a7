#pragma once

#include "vq_core/modulation/VoiceStartModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/modulators/voicestart/VelocityStartValue.h"

namespace ovra
{

/** A voice-start modulator that turns the note-on velocity into its value (inverted, through its
    table, or as a level in decibels). Threads as for every voice-start modulator; the table ruler
    moves through the pooled updater. */
class VelocityModulator : public VoiceStartModulator,
                          public LookupTableProcessor
{
public:
    VelocityModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    static juce::Identifier getClassType() { return "Velocity"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Velocity Modulator"; }
    juce::String getDescription() const override { return "Creates a modulation value from the velocity of a incoming message."; }

    float getAttribute (int index) const override { return values.getAttribute (index); }
    AttributeRange getAttributeRange (int index) const override { return ModulatorAttribute::rangeOf (VelocityStartValue::attributes, index); }
    void applyInternalAttribute (int index, float v) override { values.setAttribute (index, v); }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    float computeVoiceStartValue (const OvraEvent& e) override;

    Table* getTable (int) override { return &values.getTable(); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

private:
    VelocityStartValue values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelocityModulator)
};

} // namespace ovra
