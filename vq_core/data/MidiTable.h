#pragma once

#include "vq_core/data/Table.h"

namespace ovra
{

/** A table of 128 entries, one per MIDI value (velocity, key number, controller value). Renders
    the default rising line on construction, so entry i holds i / 128. Threads as for Table. */
class MidiTable : public Table
{
public:
    static constexpr int tableSize = 128;

    MidiTable();
    ~MidiTable() override;

    int getTableSize() const noexcept override { return tableSize; }
    const float* getReadPointer() const noexcept override { return data; }
    float* getWritePointer() noexcept override { return data; }

private:
    float data[tableSize] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTable)
};

} // namespace ovra
