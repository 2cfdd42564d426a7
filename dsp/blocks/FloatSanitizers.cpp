#include "dsp/blocks/FloatSanitizers.h"

#include <cstdint>
#include <cstring>

namespace ovra
{

void FloatSanitizers::sanitizeArray (float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof (bits));
        const auto exponent = (bits >> 23) & 0xffu;

        if (exponent == 0u || exponent == 0xffu)
            data[i] = 0.0f;
    }
}

} // namespace ovra
