/*
 * Checks the generator as raw 15-bit integers and as float samples. Range and uniformity are
 * measured on the integers. Whiteness and independence are measured on two buffers filled in turn
 * from one generator, so both notes depend on its single running state.
 */
#include "vq_modules/synthesisers/oscillators/NoiseGenerator.h"

#include "tests/vq_modules/synthesisers/SynthTestHelpers.h"

#include <gtest/gtest.h>

namespace ovra
{
namespace
{

TEST (NoiseGenerator, ScalesFifteenBitsToPlusMinusOne)
{
    EXPECT_EQ (NoiseGenerator::toSample (0), -1.0f);
    EXPECT_EQ (NoiseGenerator::toSample (32767), 1.0f);

    NoiseGenerator g (7);
    int lowest = 1 << 20, highest = -1;
    std::vector<int> histogram (16, 0);

    for (int i = 0; i < 1 << 20; ++i)
    {
        const auto r = g.nextInt();
        lowest = juce::jmin (lowest, r);
        highest = juce::jmax (highest, r);
        // The shift maps 0 .. 32767 onto bins 0 .. 15: 2047 lands in bin 0, 2048 in bin 1, 32767
        // in bin 15.
        ++histogram[(size_t) (r >> 11)];
    }

    EXPECT_EQ (lowest, 0);
    EXPECT_EQ (highest, 32767);

    for (auto count : histogram) // uniform: 65536 per sixteenth, within 2 %
        EXPECT_NEAR (count, 65536, 1300);
}

TEST (NoiseGenerator, TwoNotesPlayUncorrelatedWhiteNoise)
{
    // Two voices draw one after the other from the synthesiser's generator.
    NoiseGenerator g;
    std::vector<float> a ((size_t) test::spectrumSize), b ((size_t) test::spectrumSize);

    // Blocks of 512 need a spectrumSize that is a multiple of 512, or the last fill would write
    // past the end.
    for (int start = 0; start < test::spectrumSize; start += 512)
    {
        g.fill (a.data() + start, 512);
        g.fill (b.data() + start, 512);
    }

    double cross = 0.0, power = 0.0;

    for (size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_GE (a[i], -1.0f);
        ASSERT_LE (a[i], 1.0f);
        cross += a[i] * b[i];
        power += a[i] * a[i];
    }

    // Dividing by the power of a makes this 1 for identical buffers and about 0 for independent
    // ones.
    EXPECT_NEAR (cross / power, 0.0, 0.03);

    const auto m = test::magnitudes (a);
    double low = 0.0, high = 0.0;

    for (size_t k = 1; k < m.size(); ++k)
        (k < m.size() / 2 ? low : high) += m[k] * m[k];

    EXPECT_NEAR (test::toDb (std::sqrt (low / high)), 0.0, 0.5);
}

} // namespace
} // namespace ovra
