#pragma once

#include "vq_core/data/Table.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** The stored form the controller-driven modulators share: their attributes as doubles in a fixed
    order, then the table's points while the table is in use. */
namespace StoredAttributes
{
template <size_t N, class GetAttribute>
void write (juce::ValueTree& v, const int (&order)[N], const juce::Identifier* ids, GetAttribute&& get,
            const Table* usedTable, const juce::Identifier& tableId)
{
    for (int i : order)
        v.setProperty (ids[i], (double) get (i), nullptr);

    if (usedTable != nullptr)
        v.setProperty (tableId, usedTable->exportData(), nullptr);
}

/** A missing attribute restores as 0; the table's points are read only while it is in use (the
    attributes come first, so "UseTable" is already set when that is decided). */
template <size_t N, class SetAttribute, class IsTableUsed>
void read (const juce::ValueTree& v, const int (&order)[N], const juce::Identifier* ids, SetAttribute&& set,
           IsTableUsed&& isTableUsed, Table& table, const juce::Identifier& tableId)
{
    for (int i : order)
        set (i, (float) v.getProperty (ids[i], 0.0f));

    if (isTableUsed())
        table.restoreData (v.getProperty (tableId, juce::String()).toString());
}
} // namespace StoredAttributes
} // namespace ovra
