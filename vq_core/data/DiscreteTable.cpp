#include "vq_core/data/DiscreteTable.h"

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

void DiscreteTable::restoreData (const juce::String& text)
{
    juce::MemoryBlock block;

    if (! DataBase64::decode (text, block))
        return;

    const int numValues = juce::jmin (tableSize, (int) (block.getSize() / sizeof (float)));

    if (numValues == 0)
        return;

    juce::MemoryInputStream in (block, false);
    float values[tableSize];

    for (int i = 0; i < numValues; ++i)
        values[i] = in.readFloat();

    storeTableValues (values, numValues);
}

} // namespace ovra
