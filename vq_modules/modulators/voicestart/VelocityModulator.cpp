/*
 * Computes the value from the note-on's velocity, reports the ruler position when the table was
 * used, and adds the settings to the base class's tree.
 */
#include "vq_modules/modulators/voicestart/VelocityModulator.h"

namespace ovra
{

VelocityModulator::VelocityModulator (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m), VoiceStartModulator (mc, id, voices, m)
{
    for (const auto& a : VelocityStartValue::attributes)
        parameterNames.add (a.id);
}

float VelocityModulator::computeVoiceStartValue (const OvraEvent& e)
{
    const auto r = values.compute (e);

    // Without the table the position stays at -1 and no update is sent.
    if (r.hasTablePosition())
        reportTableRead (false, &values.getTable(), r.tablePosition);

    return r.value;
}

juce::ValueTree VelocityModulator::exportAsValueTree() const
{
    auto v = VoiceStartModulator::exportAsValueTree();
    values.exportProperties (v);
    return v;
}

void VelocityModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);

    // The check follows the base restore; after a refusal the current settings stay.
    if (! restoreWasRefused())
        values.restoreProperties (v);
}

} // namespace ovra
