/*
 * Fills the table during construction, when its own storage already exists.
 */
#include "vq_core/data/MidiTable.h"

namespace ovra
{

MidiTable::MidiTable()
{
    fillLookUpTable();
}

MidiTable::~MidiTable() = default;

} // namespace ovra
