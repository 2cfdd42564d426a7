/*
 * Sends the velocity through up to three stages in a fixed order: inversion, table, decibels. Each
 * stage works on the result of the one before, so the decibel stage reads the table's output as a
 * level.
 */
#include "vq_modules/modulators/voicestart/VelocityStartValue.h"

#include <cmath>

namespace ovra
{

VelocityStartValue::VelocityStartValue()
{
    table.setXTextConverter ([] (float x) { return juce::String (juce::roundToInt (x * 127.0f)); });
}

void VelocityStartValue::setAttribute (int index, float value) noexcept
{
    switch (index)
    {
        // An exact comparison: 0.99 leaves this switch off, while the decibel switch would turn
        // on.
        case Inverted:    inverted = value == 1.0f; break;
        case UseTable:    useTable = value == 1.0f; break;
        case DecibelMode: decibelMode = value >= 0.5f; break;
        default:          break;
    }
}

float VelocityStartValue::getAttribute (int index) const noexcept
{
    switch (index)
    {
        case Inverted:    return inverted ? 1.0f : 0.0f;
        case UseTable:    return useTable ? 1.0f : 0.0f;
        case DecibelMode: return decibelMode ? 1.0f : 0.0f;
        default:          return 0.0f;
    }
}

void VelocityStartValue::exportProperties (juce::ValueTree& v) const
{
    for (int i : { (int) UseTable, (int) Inverted, (int) DecibelMode })
        v.setProperty (attributes[i].id, (double) getAttribute (i), nullptr);

    if (useTable)
        v.setProperty (tableKey, table.exportData(), nullptr);
}

void VelocityStartValue::restoreProperties (const juce::ValueTree& v)
{
    for (int i : { (int) UseTable, (int) Inverted, (int) DecibelMode })
        if (auto x = (float) v.getProperty (attributes[i].id, attributes[i].missingValue); ModulatorAttribute::acceptStored (attributes, i, x))
            setAttribute (i, x);

    // Runs after the switches are restored; with the table off, its present contents stay.
    if (useTable)
        table.restoreData (v.getProperty (tableKey, juce::String()).toString());
}

StartValueResult VelocityStartValue::compute (const OvraEvent& noteOn) const noexcept
{
    StartValueResult r;
    const float velocity = (float) noteOn.getVelocity() / 127.0f;
    float v = inverted ? 1.0f - velocity : velocity;

    if (useTable)
    {
        // The index is truncated and follows the inversion: velocity 127 inverted reads entry 0,
        // while the ruler shows 1.0.
        v = table.getTableValue ((int) (v * 127.0f));
        r.tablePosition = velocity;
    }

    if (decibelMode)
    {
        const float dB = v * 100.0f - 100.0f;
        // An input of 0.8 is -20 dB and gives 0.1. At -100 dB the result is exactly 0 instead of
        // 0.00001, so the bottom of the range is silent.
        v = dB > -100.0f ? std::pow (10.0f, dB * 0.05f) : 0.0f;
    }

    r.value = v;
    return r;
}

} // namespace ovra
