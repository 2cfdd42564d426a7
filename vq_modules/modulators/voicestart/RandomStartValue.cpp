/*
 * Draws one random number per call and either scales it to a float or uses it to pick a table
 * entry. The switch also decides whether the table is stored.
 */
#include "vq_modules/modulators/voicestart/RandomStartValue.h"

namespace ovra
{

RandomStartValue::RandomStartValue()
    : random (juce::Time::currentTimeMillis())
{
}

void RandomStartValue::setAttribute (int index, float value) noexcept
{
    if (index == UseTable)
        useTable = value != 0.0f;
}

float RandomStartValue::getAttribute (int index) const noexcept
{
    return index == UseTable ? (useTable ? 1.0f : 0.0f) : -1.0f;
}

void RandomStartValue::exportProperties (juce::ValueTree& v) const
{
    v.setProperty (attributes[UseTable].id, (double) getAttribute (UseTable), nullptr);

    if (useTable)
        v.setProperty (tableKey, table.exportData(), nullptr);
}

void RandomStartValue::restoreProperties (const juce::ValueTree& v)
{
    if (auto x = (float) v.getProperty (attributes[UseTable].id, attributes[UseTable].missingValue); ModulatorAttribute::acceptStored (attributes, UseTable, x))
        setAttribute (UseTable, x);

    // The switch must be restored first, because it decides here whether the table is read at all.
    if (useTable)
        table.restoreData (v.getProperty (tableKey, juce::String()).toString());
}

StartValueResult RandomStartValue::compute() noexcept
{
    StartValueResult result;
    const auto r = (juce::uint32) random.nextInt(); // (state × 0x5DEECE66D + 11) mod 2^48, then >> 16

    if (useTable)
    {
        // Scales the draw without a modulo: 2^31 gives 63.5, cut to 63, and a ruler position of
        // about 0.496.
        const int index = (int) (((juce::uint64) r * 127u) >> 32); // 0 to 126
        result.value = table.getTableValue (index);
        result.tablePosition = (float) index / 127.0f;
    }
    else
    {
        // The largest draws round up to 2^32 as a float, so exactly 1.0 can occur.
        result.value = (float) r * (1.0f / 4294967296.0f);
    }

    return result;
}

} // namespace ovra
