#pragma once

namespace ovra
{

/** Clears values that would poison a signal path or cost denormal time. No lock, any thread. */
struct FloatSanitizers
{
    /** In place: zero, denormal, infinite and NaN values become +0.0; all others stay bit for bit. */
    static void sanitizeArray (float* data, int numSamples) noexcept;
};

} // namespace ovra
