/*
 * Computes one value at note-on and files it under the voice that plays the note. handleEvent
 * parks the value in unsavedValue and startVoice copies it into the voice's slot, so startVoice
 * has to run before the next note-on overwrites it.
 */
#include "vq_core/modulation/VoiceStartModulator.h"

#include "vq_core/modulation/ModulationStateIds.h"

namespace ovra
{

VoiceStartModulator::VoiceStartModulator (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m), Modulator (mc, id, voices), VoiceModulation (voices, m)
{
    // At least one slot exists even when voices is 0.
    voiceValues.insertMultiple (0, 1.0f, juce::jmax (1, voices));
}

void VoiceStartModulator::handleEvent (const OvraEvent& e)
{
    if (e.isNoteOn())
        unsavedValue = computeVoiceStartValue (e);
}

float VoiceStartModulator::startVoice (int voiceIndex)
{
    // An index outside the array stores nothing, but the parked value is still displayed and
    // returned.
    if (juce::isPositiveAndBelow (voiceIndex, voiceValues.size()))
        voiceValues.getReference (voiceIndex) = unsavedValue;

    setDisplayValue (unsavedValue);
    return unsavedValue;
}

void VoiceStartModulator::stopVoice (int voiceIndex)
{
    if (juce::isPositiveAndBelow (voiceIndex, voiceValues.size()))
        voiceValues.getReference (voiceIndex) = -1.0f;
}

float VoiceStartModulator::getVoiceValue (int voiceIndex) const
{
    return juce::isPositiveAndBelow (voiceIndex, voiceValues.size()) ? voiceValues[voiceIndex] : 1.0f;
}

juce::ValueTree VoiceStartModulator::exportAsValueTree() const
{
    auto v = Modulator::exportAsValueTree();
    v.setProperty (ModulationStateIds::Intensity, getIntensity(), nullptr);

    if (getMode() != Mode::Gain)
        v.setProperty (ModulationStateIds::Bipolar, isBipolar(), nullptr);

    return v;
}

void VoiceStartModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    Modulator::restoreFromValueTree (v);

    // Stops before the fallbacks true and 1.0 could replace the current polarity and intensity.
    if (restoreWasRefused())
        return;

    if (getMode() != Mode::Gain)
        setIsBipolar ((bool) v.getProperty (ModulationStateIds::Bipolar, true));

    setIntensity ((float) v.getProperty (ModulationStateIds::Intensity, 1.0f));
}

} // namespace ovra
