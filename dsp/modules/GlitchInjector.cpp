#include "dsp/modules/GlitchInjector.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace ovra::ScriptingDsp
{

namespace
{
float negativeQuietNaN() noexcept
{
    const uint32_t bits = 0xffc00000u;
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** r added to itself, minus 1, times the largest float: finite, in single precision. */
float hugeValue (juce::Random& random) noexcept
{
    const auto r = random.nextFloat();
    return (r + r - 1.0f) * glitchMagnitude;
}
} // namespace

void injectGlitches (float* samples, int count) noexcept
{
    juce::Random random;
    injectGlitches (samples, count, random);
}

void injectGlitches (float* samples, int count, juce::Random& random) noexcept
{
    // All four draws come first, so the branch taken depends only on the generator's state.
    const auto wholeBuffer = random.nextFloat();
    const auto oneHuge = random.nextFloat();
    const auto infinite = random.nextFloat();
    const auto notANumber = random.nextFloat();

    // Every branch writes at least sample 0, which an empty (or negative) count does not have.
    if (samples == nullptr || count < 1)
        return;

    if (wholeBuffer > glitchThreshold)
    {
        for (int i = 0; i < count; ++i)
            samples[i] = hugeValue (random);
    }
    else if (oneHuge > glitchThreshold)
    {
        samples[0] = hugeValue (random);
    }
    else if (infinite > glitchThreshold)
    {
        samples[0] = std::numeric_limits<float>::infinity();
    }
    else if (notANumber > glitchThreshold)
    {
        samples[0] = negativeQuietNaN();
    }
}

} // namespace ovra::ScriptingDsp
