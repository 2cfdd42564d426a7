#pragma once

#include "vq_core/data/Table.h"

namespace ovra
{

/** A table of 512 entries read at a position counted in samples (table envelopes, shapers).
    setLengthInSamples on the message thread; getInterpolatedValue on any thread, audio included
    (lock-free, allocation-free). */
class SampleLookupTable : public Table
{
public:
    static constexpr int tableSize = 512;

    SampleLookupTable();
    ~SampleLookupTable() override;

    int getTableSize() const noexcept override { return tableSize; }
    const float* getReadPointer() const noexcept override { return data; }
    float* getWritePointer() noexcept override { return data; }

    /** Positions up to this length map onto the 512 entries; a length of 0 makes every position
        read entry 0. */
    void setLengthInSamples (double length) noexcept;

    int getLengthInSamples() const noexcept { return lengthInSamples.load (std::memory_order_relaxed); }

    /** The value at a position in samples, blending the two nearest entries; at or beyond the last
        entry it answers entry 511, and for a negative (or NaN) position entry 0. */
    float getInterpolatedValue (double samplePosition) const noexcept;

private:
    std::atomic<double> sampleFactor { 1.0 };
    float data[tableSize] {};
    std::atomic<int> lengthInSamples { -1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (SampleLookupTable)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleLookupTable)
};

} // namespace ovra
