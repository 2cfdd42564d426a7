#include "vq_core/data/SampleLookupTable.h"

#include <limits>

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
    // Lengths follow times that may be set without an upper bound: one past what an int holds is
    // held at the largest (where no position arrives), and a negative or NaN one is no length.
    const double held = length > 0.0 ? juce::jmin (length, (double) std::numeric_limits<int>::max()) : 0.0;
    lengthInSamples.store ((int) held, std::memory_order_relaxed);
    sampleFactor.store (held != 0.0 ? (double) tableSize / held : 0.0, std::memory_order_relaxed);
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
