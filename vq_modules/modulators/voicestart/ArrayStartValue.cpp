/*
 * Turns a note number into a stored slider value and keeps the pack's displayed index in step with
 * it. The constructor fills the pack, attributes and restored state change it later, and compute
 * reads whatever it then holds.
 */
#include "vq_modules/modulators/voicestart/ArrayStartValue.h"

namespace ovra
{

ArrayStartValue::ArrayStartValue (juce::UndoManager* undoManager, PooledUIUpdater* updater)
    : values (undoManager, updater)
{
    values.setRange (0.0, 1.0, 0.001);
    values.setDefaultValue (1.0);
    values.setNumSliders (numSliders);

    // Filled without notification, which would otherwise be sent once per slider.
    for (int i = 0; i < numSliders; ++i)
        values.setValue (i, 1.0f, juce::dontSendNotification, false);
}

void ArrayStartValue::setAttribute (int index, float value)
{
    values.setValue (index, value, juce::sendNotification, false);
}

float ArrayStartValue::getAttribute (int index) const noexcept
{
    return values.getValue (index);
}

void ArrayStartValue::exportProperties (juce::ValueTree& v) const
{
    v.setProperty (sliderPackKey, values.toBase64(), nullptr);
}

juce::Result ArrayStartValue::restoreProperties (const juce::ValueTree& v)
{
    return values.fromBase64 (v.getProperty (sliderPackKey, juce::String()).toString());
}

StartValueResult ArrayStartValue::compute (const OvraEvent& noteOn) noexcept
{
    const int note = noteOn.getNoteNumber();

    // Repeated notes post nothing: 60, 60, 64 announces at most twice, since the second 60 finds
    // its index already set.
    if (note != values.getDisplayedIndex())
    {
        values.setDisplayedIndex (note);
        values.sendPooledChangeMessage();
    }

    StartValueResult r;
    r.value = values.getValue (note);
    return r;
}

} // namespace ovra
