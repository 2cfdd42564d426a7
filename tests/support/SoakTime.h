#pragma once

#include <cmath>
#include <cstdlib>

namespace ovra::test
{
/** How long a thread soak runs: the given seconds, or the number in OVRA_SOAK_SECONDS when it
    is set (a sanitizer build may soak for 30 s where CI's run keeps to a few). Values that are
    no positive finite number up to an hour are ignored. */
inline double soakSeconds (double byDefault)
{
    if (const char* v = std::getenv ("OVRA_SOAK_SECONDS"))
    {
        char* end = nullptr;
        const double s = std::strtod (v, &end);

        if (end != v && std::isfinite (s) && s > 0.0 && s <= 3600.0)
            return s;
    }

    return byDefault;
}
} // namespace ovra::test
