#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace ovra
{

/** The white-noise source of the noise synthesiser: uniform 15-bit integers r (0 .. 32767) mapped
    to r / 32767 * 2 - 1, so -1 and 1 are both reachable. One generator is shared by all voices of a
    synthesiser, which render one after another on the audio thread, so two notes never play the
    same samples. It stands in for the C library's rand(), which takes a lock and is shared with
    every other caller in the process. Audio thread; allocates nothing. */
class NoiseGenerator
{
public:
    static constexpr int maximumValue = 32767;

    /** Seeded randomly. */
    NoiseGenerator();

    explicit NoiseGenerator (std::uint32_t seed) noexcept : state (seed) {}

    /** The next integer in 0 .. 32767 (the upper 15 bits of a 32-bit linear congruential step). */
    int nextInt() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (int) (state >> 17);
    }

    static float toSample (int r) noexcept { return (float) r / (float) maximumValue * 2.0f - 1.0f; }

    float nextSample() noexcept { return toSample (nextInt()); }

    void fill (float* out, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = nextSample();
    }

private:
    std::uint32_t state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoiseGenerator)
};

} // namespace ovra
