#pragma once

#include "vq_core/data/Table.h"

namespace ovra
{

/** A table of 128 values stored and restored directly instead of through its points; every value
    starts at 1.0. Its text form is always the 128 values (512 bytes of little-endian floats) in
    JUCE base64. Threads as for Table. */
class DiscreteTable : public Table
{
public:
    static constexpr int tableSize = 128;

    DiscreteTable();
    ~DiscreteTable() override;

    int getTableSize() const noexcept override { return tableSize; }
    const float* getReadPointer() const noexcept override { return data; }
    float* getWritePointer() noexcept override { return data; }

    /** The 128 values; never the empty form. Does not touch the points. */
    juce::String exportData() const override;

    /** Copies the decoded floats over the values from index 0, at most 128; later entries keep
        their values. Does not touch the points, rebuild or notify. */
    juce::Result restoreData (const juce::String& text) override;

private:
    float data[tableSize];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DiscreteTable)
};

} // namespace ovra
