#pragma once

#include "vq_core/processor/AttributeRange.h"

#include <cmath>
#include <limits>

namespace ovra
{

/** One row of a modulator type's attribute table: the attribute index, its id (also the key it is
    stored under), its range, the value getAttributeDefault answers and the value a stored state
    without the key restores. Tables of these are constexpr data read by the attribute code, the
    stored-state code and the tests, so each figure lives in one place. Any thread. */
struct ModulatorAttribute
{
    static constexpr float unbounded = std::numeric_limits<float>::max();

    int index;
    const char* id;
    float minimum;
    float maximum;
    float defaultValue;
    float missingValue;

    /** The range rule's bounds for the row with this attribute index (any value for an index
        the table does not hold). */
    template <int N>
    static constexpr AttributeRange rangeOf (const ModulatorAttribute (&table)[N], int attributeIndex) noexcept
    {
        for (const auto& row : table)
            if (row.index == attributeIndex)
                return { row.minimum < -AttributeRange::unbounded ? -AttributeRange::unbounded : row.minimum,
                         row.maximum > AttributeRange::unbounded ? AttributeRange::unbounded : row.maximum };

        return AttributeRange::any();
    }

    /** The range rule for a value read from a stored state: false for one that is not finite
        (the current value stays), otherwise true with the value clipped into the row's range. */
    template <int N>
    static bool acceptStored (const ModulatorAttribute (&table)[N], int attributeIndex, float& value) noexcept
    {
        if (! std::isfinite (value))
            return false;

        value = rangeOf (table, attributeIndex).clip (value);
        return true;
    }
};

} // namespace ovra
