#include "vq_core/data/SampleLookupTable.h"

namespace ovra
{

SampleLookupTable::SampleLookupTable()
{
    fillLookUpTable();
}

SampleLookupTable::~SampleLookupTable()
{
    masterReference.clear();
}

void SampleLookupTable::setLengthInSamples (double length) noexcept
{
    lengthInSamples.store ((int) length, std::memory_order_relaxed);
    sampleFactor.store (length != 0.0 ? (double) tableSize / length : 0.0, std::memory_order_relaxed);
}

float SampleLookupTable::getInterpolatedValue (double samplePosition) const noexcept
{
    const double p = samplePosition * sampleFactor.load (std::memory_order_relaxed);

    if (p >= (double) (tableSize - 1))
        return getTableValue (tableSize - 1);

    if (! (p > 0.0)) // negative positions and NaN read the first entry
        return getTableValue (0);

    const int i = (int) p;
    const float f = (float) p - (float) i;
    return (1.0f - f) * getTableValue (i) + f * getTableValue (i + 1);
}

} // namespace ovra
