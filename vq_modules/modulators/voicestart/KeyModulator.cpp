/*
 * Turns note-ons into a start value through KeyStartValue and feeds the displays from the same
 * event. Note-offs leave the value alone and can reach only the input display. Stored state
 * follows the base class's, and is skipped when that restore was refused.
 */
#include "vq_modules/modulators/voicestart/KeyModulator.h"

namespace ovra
{

KeyModulator::KeyModulator (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m), VoiceStartModulator (mc, id, voices, m)
{
    // Names are added in table order, so a name's position matches its attribute's place in the
    // table.
    for (const auto& a : KeyStartValue::attributes)
        parameterNames.add (a.id);
}

void KeyModulator::handleEvent (const OvraEvent& e)
{
    if (! e.isNoteOnOrOff())
        return;

    if (e.isNoteOn())
    {
        const auto r = values.compute (e);
        unsavedValue = r.value;

        if (r.hasTablePosition())
            reportTableRead (false, &values.getNumberTable(), r.tablePosition);
    }

    if (! values.isNumberMode())
    {
        const float key = (float) e.getNoteNumber();
        // The sign tells the two events apart: key 60 shows as 60 on note-on and -60 on note-off.
        setLevelValue (LeftInput, e.isNoteOn() ? key : -key);
        sendPooledChangeMessage(); // the audio thread must not post messages itself
    }
}

juce::ValueTree KeyModulator::exportAsValueTree() const
{
    auto v = VoiceStartModulator::exportAsValueTree();
    values.exportProperties (v);
    return v;
}

void KeyModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);

    if (! restoreWasRefused())
        values.restoreProperties (v);
}

} // namespace ovra
