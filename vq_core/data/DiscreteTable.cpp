/*
 * Saves and restores the 128 table values directly as base64 floats. Restoring first gathers the
 * decoded values in a local array and then stores them in one call, with non-finite entries
 * replaced by the current ones.
 */
#include "vq_core/data/DiscreteTable.h"

#include <cmath>

#include "vq_core/data/DataBase64.h"

namespace ovra
{

DiscreteTable::DiscreteTable()
{
    std::fill (std::begin (data), std::end (data), 1.0f);
}

DiscreteTable::~DiscreteTable() = default;

juce::String DiscreteTable::exportData() const
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < tableSize; ++i)
        out.writeFloat (getTableValue (i));

    return DataBase64::encode (out.getMemoryBlock());
}

juce::Result DiscreteTable::restoreData (const juce::String& text)
{
    juce::MemoryBlock block;

    if (! DataBase64::decode (text, block))
        return juce::Result::fail ("The stored table values do not decode and are not restored");

    // Only whole floats count: 10 decoded bytes give 2 values and the last 2 bytes are ignored,
    // while more than 512 bytes are cut to 128 values.
    const int numValues = juce::jmin (tableSize, (int) (block.getSize() / sizeof (float)));

    if (numValues == 0)
        return juce::Result::ok();

    juce::MemoryInputStream in (block, false);
    float values[tableSize];
    int numRefused = 0;

    // The audio thread reads these entries as they are: a value that is not finite keeps the old.
    for (int i = 0; i < numValues; ++i)
    {
        const float v = in.readFloat();
        values[i] = std::isfinite (v) ? v : (++numRefused, getTableValue (i));
    }

    storeTableValues (values, numValues);

    // A failure here is partial: the finite values have been stored all the same.
    return numRefused == 0 ? juce::Result::ok()
                           : juce::Result::fail (juce::String (numRefused) + " stored table values that are not finite numbers keep the old value");
}

} // namespace ovra
