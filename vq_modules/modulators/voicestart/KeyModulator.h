#pragma once

#include "vq_core/modulation/VoiceStartModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/modulators/voicestart/KeyStartValue.h"

namespace ovra
{

/** A voice-start modulator that reads its value for the note number from a key table (one value
    per key) or a number table (a curve). In key mode the editor sees the played key as the
    processor's input value (positive on note-on, negative on note-off). Threads as for every
    voice-start modulator; display updates go through the pooled updater. */
class KeyModulator : public VoiceStartModulator,
                     public LookupTableProcessor
{
public:
    KeyModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    static juce::Identifier getClassType() { return "KeyNumber"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Notenumber Modulator"; }
    juce::String getDescription() const override { return "Creates a modulation value based on the note-number."; }

    float getAttribute (int index) const override { return values.getAttribute (index); }
    void applyInternalAttribute (int index, float v) override { values.setAttribute (index, v); }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    void handleEvent (const OvraEvent& e) override;
    float computeVoiceStartValue (const OvraEvent& e) override { return values.compute (e).value; }

    Table* getTable (int index) override { return values.getTable (index); }
    int getNumTables() const override { return KeyStartValue::getNumTables(); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** The key of the last note event (negative for a note-off), for the editor. */
    float getInputValue() const noexcept { return getLevelValue (LeftInput); }

private:
    KeyStartValue values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyModulator)
};

} // namespace ovra
