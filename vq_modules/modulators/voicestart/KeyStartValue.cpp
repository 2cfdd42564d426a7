/*
 * Turns a note number into a value by reading one of two tables, chosen by the mode. The audio
 * path and the editor's index 2 both choose through tableForMode, so the editor gets the table
 * that compute reads.
 */
#include "vq_modules/modulators/voicestart/KeyStartValue.h"

namespace ovra
{

KeyStartValue::KeyStartValue()
{
    numberTable.setXTextConverter ([] (float x)
    {
        // A position of 60/127 gives note 60, shown as C3 because middle C is set to octave 3.
        return juce::MidiMessage::getMidiNoteName (juce::roundToInt (x * 127.0f), true, true, 3);
    });
}

void KeyStartValue::setAttribute (int index, float value) noexcept
{
    if (index == KeyMode)
        mode = (int) value;
}

float KeyStartValue::getAttribute (int index) const noexcept
{
    return index == KeyMode ? (float) mode : -1.0f;
}

void KeyStartValue::exportProperties (juce::ValueTree& v) const
{
    v.setProperty (modeKey, (double) getAttribute (KeyMode), nullptr);
    // Both tables are written whatever the mode, so the one not in use keeps its edits.
    v.setProperty (numberTableKey, numberTable.exportData(), nullptr);
    v.setProperty (keyTableKey, keyTable.exportData(), nullptr);
}

void KeyStartValue::restoreProperties (const juce::ValueTree& v)
{
    // NaN and infinity are skipped, since setAttribute casts to int and that cast is undefined for
    // them.
    if (auto x = (float) v.getProperty (modeKey, attributes[KeyMode].missingValue); std::isfinite (x)) // unknown modes keep their meaning
        setAttribute (KeyMode, x);
    numberTable.restoreData (v.getProperty (numberTableKey, juce::String()).toString());
    keyTable.restoreData (v.getProperty (keyTableKey, juce::String()).toString());
}

const Table& KeyStartValue::tableForMode() const noexcept
{
    // A mode outside 0 and 1 has no table of its own; it reads the key table, as key mode does.
    return mode == numberMode ? static_cast<const Table&> (numberTable) : static_cast<const Table&> (keyTable);
}

Table* KeyStartValue::getTable (int index) noexcept
{
    switch (index)
    {
        case 0:  return &keyTable;
        case 1:  return &numberTable;
        // Index 2 lies beyond getNumTables(), so a loop over that count meets no table twice.
        case 2:  return const_cast<Table*> (&tableForMode());
        default: return nullptr;
    }
}

StartValueResult KeyStartValue::compute (const OvraEvent& noteOn) const noexcept
{
    StartValueResult r;
    const int note = noteOn.getNoteNumber();
    r.value = tableForMode().getTableValue (note);

    // Key mode leaves the position at -1, which means no ruler update.
    if (isNumberMode())
        r.tablePosition = (float) note / 127.0f;

    return r;
}

} // namespace ovra
