#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** Clears values that would poison a signal path or cost denormal time. No lock, any thread. */
struct FloatSanitizers
{
    /** In place: zero, denormal, infinite and NaN values become +0.0; all others stay bit for bit. */
    static void sanitizeArray (float* data, int numSamples) noexcept;

    /** The same rule for one value: +0.0 for a zero, denormal, infinite or NaN value, else the
        value itself. */
    static float sanitizeFloatNumber (float value) noexcept;

    /** The self-test "Testing float sanitizer", registered with JUCE's unit tests when the library
        loads; it runs only when a juce::UnitTestRunner runs the registered tests. */
    struct Test : public juce::UnitTest
    {
        Test();
        void runTest() override;
    };
};

} // namespace ovra
