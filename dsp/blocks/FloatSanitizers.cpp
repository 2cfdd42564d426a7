/*
 * Replaces infinities, NaNs and denormals by 0 and passes normal numbers through unchanged. The
 * array form and the single form share one bit test, and the unit test runs the same six inputs
 * through both.
 */
#include "dsp/blocks/FloatSanitizers.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace ovra
{

namespace
{
/** The biased exponent is all zeros (zero, denormal) or all ones (infinity, NaN). */
bool isNotNormal (float value) noexcept
{
    std::uint32_t bits;
    // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy (&bits, &value, sizeof (bits));
    // Drops the 23 mantissa bits and masks off the sign, so both signs are treated alike; 1.0f
    // gives 127 and is kept.
    const auto exponent = (bits >> 23) & 0xffu;
    return exponent == 0u || exponent == 0xffu;
}

// Registered with JUCE's list of unit tests when the library is loaded.
FloatSanitizers::Test floatSanitizerTest;
} // namespace

void FloatSanitizers::sanitizeArray (float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (isNotNormal (data[i]))
            data[i] = 0.0f;
}

float FloatSanitizers::sanitizeFloatNumber (float value) noexcept
{
    return isNotNormal (value) ? 0.0f : value;
}

FloatSanitizers::Test::Test() : juce::UnitTest ("Testing float sanitizer") {}

void FloatSanitizers::Test::runTest()
{
    // Ten times the smallest denormal is still far below the smallest normal float.
    const float denormal = std::numeric_limits<float>::denorm_min() * 10.0f;
    const float inputs[6] = { std::numeric_limits<float>::infinity(), denormal, -denormal,
                              std::numeric_limits<float>::quiet_NaN(), 24.0f, 0.0052f };
    const float expected[6] = { 0.0f, 0.0f, 0.0f, 0.0f, 24.0f, 0.0052f };
    const char* const names[6] = { "Infinity", "Denormal", "Negative Denormal", "NaN", "Normal Number", "Small Number" };

    beginTest ("Testing array method");
    float values[6];
    std::memcpy (values, inputs, sizeof (values));
    sanitizeArray (values, 6);

    // Exact comparison is fine here, since kept values are never recomputed.
    for (int i = 0; i < 6; ++i)
        expectEquals (values[i], expected[i], names[i]);

    beginTest ("Testing single method");

    for (int i = 0; i < 6; ++i)
        expectEquals (sanitizeFloatNumber (inputs[i]), expected[i], juce::String ("Single ") + names[i]);
}

} // namespace ovra
