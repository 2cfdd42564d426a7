#pragma once

#include "vq_core/modulation/VoiceStartModulator.h"
#include "vq_core/processor/LookupTableProcessor.h"
#include "vq_modules/modulators/voicestart/ArrayStartValue.h"

namespace ovra
{

/** A voice-start modulator that reads its value for the note number from a pack of 128 sliders
    (attributes 0 to 127). Threads as for every voice-start modulator; the slider read takes the
    pack's read lock. */
class ArrayModulator : public VoiceStartModulator,
                       public SliderPackProcessor
{
public:
    ArrayModulator (MainController* mc, const juce::String& id, int numVoices, Modulation::Mode m);

    static juce::Identifier getClassType() { return "ArrayModulator"; }
    juce::Identifier getType() const override { return getClassType(); }
    juce::String getName() const override { return "Array Modulator"; }
    juce::String getDescription() const override { return "Creates a modulation signal from an array (note-number based)."; }

    float getAttribute (int index) const override { return values.getAttribute (index); }
    void applyInternalAttribute (int index, float v) override { values.setAttribute (index, v); }
    const Processor* getChildProcessor (int) const override { return nullptr; }
    Processor* getChildProcessor (int) override { return nullptr; }
    int getNumChildProcessors() const override { return 0; }

    float computeVoiceStartValue (const OvraEvent& e) override { return values.compute (e).value; }

    SliderPackData* getSliderPackData (int) override { return &values.getSliderPackData(); }
    const SliderPackData* getSliderPackData (int) const override { return &values.getSliderPackData(); }

    juce::ValueTree exportAsValueTree() const override;
    void restoreFromValueTree (const juce::ValueTree& v) override;

private:
    ArrayStartValue values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArrayModulator)
};

} // namespace ovra
