#include "dsp/modules/GlitchCreator.h"

#include "dsp/modules/ModuleConstants.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace ovra::ScriptingDsp
{

namespace
{
const char* const glitchCreatorNames[] = { "EnableGlitches", "SlowParameter" };

float quietNaN() noexcept
{
    const uint32_t bits = 0xffc00000u;
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

void GlitchCreator::glitchChannel (float* data, int numSamples) noexcept
{
    if (numSamples < 1)
        return;

    // A generator of its own per channel and block, seeded from the system (no heap memory).
    juce::Random r;
    const auto d1 = r.nextFloat();
    const auto d2 = r.nextFloat();
    const auto d3 = r.nextFloat();
    const auto d4 = r.nextFloat();
    constexpr auto largest = std::numeric_limits<float>::max();

    if (d1 > threshold)
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] = (r.nextFloat() * 2.0f - 1.0f) * largest;
    }
    else if (d2 > threshold)
    {
        data[0] = (r.nextFloat() * 2.0f - 1.0f) * largest;
    }
    else if (d3 > threshold)
    {
        data[0] = std::numeric_limits<float>::infinity();
    }
    else if (d4 > threshold)
    {
        data[0] = quietNaN();
    }
}

void GlitchCreator::processBlock (float** data, int numChannels, int numSamples) noexcept
{
    if (! enabled || data == nullptr || numChannels < 1 || numChannels > 2)
        return;

    for (int c = 0; c < numChannels; ++c)
        glitchChannel (data[c], numSamples);
}

void GlitchCreator::setParameter (int index, float newValue)
{
    if (index == EnableGlitches)
    {
        enabled = isOn (newValue);
        return;
    }

    // Deliberately slow: nothing reads the table.
    for (int pass = 0; pass < 100; ++pass)
        for (auto& entry : table)
            entry = random.nextFloat() * std::sin (entry + 2.0f);
}

void GlitchCreator::getConstantName (int index, char* name, int& size) const
{
    writeConstantName (glitchCreatorNames, numParameters, index, name, size);
}

} // namespace ovra::ScriptingDsp
