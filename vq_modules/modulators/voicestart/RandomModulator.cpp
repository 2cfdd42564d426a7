/*
 * Draws a value at voice start, passes on the ruler position if a table was read, and stores the
 * settings in the base class's tree.
 */
#include "vq_modules/modulators/voicestart/RandomModulator.h"

namespace ovra
{

RandomModulator::RandomModulator (MainController* mc, const juce::String& id, int voices, Modulation::Mode m)
    : Modulation (m), VoiceStartModulator (mc, id, voices, m)
{
    // Names are added in index order, so a name's place matches its attribute index.
    for (const auto& a : RandomStartValue::attributes)
        parameterNames.add (a.id);
}

float RandomModulator::computeVoiceStartValue (const OvraEvent&)
{
    const auto r = values.compute();

    if (r.hasTablePosition())
        reportTableRead (false, &values.getTable(), r.tablePosition);

    return r.value;
}

juce::ValueTree RandomModulator::exportAsValueTree() const
{
    auto v = VoiceStartModulator::exportAsValueTree();
    values.exportProperties (v);
    return v;
}

void RandomModulator::restoreFromValueTree (const juce::ValueTree& v)
{
    VoiceStartModulator::restoreFromValueTree (v);

    // A refused restore leaves the switch and table as they were.
    if (! restoreWasRefused())
        values.restoreProperties (v);
}

} // namespace ovra
