#pragma once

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
};

} // namespace ovra
