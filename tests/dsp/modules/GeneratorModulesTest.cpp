// The noise, sine, additive and glitch modules, rendered through their processBlock.

#include "dsp/modules/AdditiveSynthesiser.h"
#include "dsp/modules/GlitchCreator.h"
#include "dsp/modules/NoiseGenerator.h"
#include "dsp/modules/SineGenerator.h"
#include "tests/dsp/modules/ModuleTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace GeneratorModulesTest
{
using namespace ovra;
using namespace ovra::ScriptingDsp;
using test::ModuleChannels;

constexpr double sr = 44100.0;

/** Positions of the rising zero crossings of a channel. */
std::vector<int> risingCrossings (const std::vector<float>& x)
{
    // Records the index of the first sample at or above zero after a negative one, so -1, 0, 1
    // gives index 1. A sine that starts at zero does not count its own start; its first entry
    // comes one period later.
    std::vector<int> at;

    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            at.push_back ((int) i);

    return at;
}

TEST (NoiseGenerator, AddsTheSameNoiseToTwoChannelsAndReplacesOne)
{
    NoiseGenerator n;
    n.prepareToPlay (sr, 256);
    EXPECT_EQ (n.getParameter (5), 1.0f);

    ModuleChannels stereo (2, 256);
    // Opposite ramps make the channels differ, so taking each ramp off again shows that the noise
    // was added to the input and is the same on both sides.
    stereo.fill (0, [] (int i) { return (float) i; });
    stereo.fill (1, [] (int i) { return (float) -i; });
    stereo.process (n);

    float largest = 0.0f;

    for (int i = 0; i < 256; ++i)
    {
        const auto noise = stereo.at (0, i) - (float) i;
        // The tolerance covers float rounding: near 255 neighbouring floats lie about 0.000015
        // apart, so the noise loses digits in the sum.
        EXPECT_NEAR (stereo.at (1, i) + (float) i, noise, 1.0e-4f) << i;
        EXPECT_LE (std::abs (noise), 1.0f);
        largest = std::max (largest, std::abs (noise));
    }

    // Without this, silence would satisfy the checks above.
    EXPECT_GT (largest, 0.5f);

    // Added to 100 the noise could not fall below 99, so values within 1 prove that a single
    // channel is overwritten.
    ModuleChannels mono (1, 256, 100.0f);
    mono.process (n);

    for (auto v : mono.channel (0))
        EXPECT_LE (std::abs (v), 1.0f);
}

TEST (NoiseGenerator, FadesInWhenUsedWithoutPreparing)
{
    NoiseGenerator n;
    ModuleChannels io (1, 881);
    io.process (n);

    float early = 0.0f, late = 0.0f;

    for (int i = 0; i < 100; ++i)
        early = std::max (early, std::abs (io.at (0, i)));

    for (int i = 781; i < 881; ++i)
        late = std::max (late, std::abs (io.at (0, i)));

    // The bound is a linear ramp over 881 samples: the first 100 may reach at most 100 / 881,
    // about 0.114, while the last 100 must be near full level.
    EXPECT_LE (early, 100.0f / 881.0f + 1.0e-6f);
    EXPECT_GT (late, 0.5f);
}

TEST (SineGenerator, PeriodGlideAndPhaseReset)
{
    SineGenerator s;
    s.prepareToPlay (sr, 512);
    // 441 Hz at 44100 samples per second is a period of exactly 100 samples; 882 Hz below makes it
    // 50.
    s.setParameter (SineGenerator::Frequency, 441.0f);

    ModuleChannels steady (1, 1000);
    steady.process (s);
    const auto before = risingCrossings (steady.channel (0));
    ASSERT_GE (before.size(), 3u);

    for (size_t i = 1; i < before.size(); ++i)
        EXPECT_NEAR (before[i] - before[i - 1], 100, 1) << i;

    // The glide time is set first so that it applies to the frequency change after it: 0.1 s is
    // 4410 samples. The block runs 1000 samples longer to show about twenty settled periods.
    s.setParameter (SineGenerator::GlideTime, 0.1f);
    s.setParameter (SineGenerator::Frequency, 882.0f);
    ModuleChannels glide (1, 4410 + 1000);
    glide.process (s);
    const auto during = risingCrossings (glide.channel (0));

    // Periods shrink steadily while the 4410 samples of the glide run, and stay at 50 after.
    int previous = 101;

    for (size_t i = 1; i < during.size(); ++i)
    {
        const auto period = during[i] - during[i - 1];

        // Judged by the crossing that opens the period, so a period straddling the end of the
        // glide is held to the looser rule below.
        if (during[i - 1] > 4410)
        {
            EXPECT_NEAR (period, 50, 1) << during[i];
        }
        else
        {
            // Crossings fall on whole samples, so a shrinking period can still measure one sample
            // longer than the one before.
            EXPECT_LE (period, previous + 1);
        }

        previous = period;
    }

    const auto mid = std::find_if (during.begin(), during.end(), [] (int at) { return at > 2205; });
    ASSERT_NE (mid, during.end());
    // Halfway through, a period between 55 and 95 rules out both a jump straight to 50 and a glide
    // that has not left 100.
    EXPECT_GT (*(mid + 1) - *mid, 55);
    EXPECT_LT (*(mid + 1) - *mid, 95);

    // ResetPhase restarts at sin (phase offset).
    s.setParameter (SineGenerator::Phase, 0.5f);
    // The value written is no phase: 123 triggers the restart, and the first sample is still the
    // sine of the 0.5 set just before.
    s.setParameter (SineGenerator::ResetPhase, 123.0f);
    ModuleChannels restart (1, 2);
    restart.process (s);
    EXPECT_NEAR (restart.at (0, 0), std::sin (0.5f), 1.0e-6);
    EXPECT_EQ (s.getParameter (SineGenerator::Frequency), -1.0f);
}

TEST (SineGenerator, TwoChannelsGetLeftPlusSineOnBoth)
{
    SineGenerator s;
    s.prepareToPlay (sr, 64);
    ModuleChannels io (2, 64);
    // The right input of 9 must vanish: both outputs are the left 0.25 plus the sine. Sample 10
    // then shows that a sine was really added and left was not merely copied.
    io.fill (0, [] (int) { return 0.25f; });
    io.fill (1, [] (int) { return 9.0f; });
    io.process (s);
    EXPECT_EQ (io.channel (0), io.channel (1));
    EXPECT_FLOAT_EQ (io.at (0, 0), 0.25f); // sin (0)
    EXPECT_NE (io.at (0, 10), 0.25f);
}

TEST (SineGenerator, AFrequencySetBeforePreparingTakesEffectWhenPrepared)
{
    SineGenerator s;
    s.setParameter (SineGenerator::Frequency, 441.0f);
    ModuleChannels silent (1, 64);
    // With no sample rate given yet, the output just has to be finite; its level is not checked.
    silent.process (s);

    for (auto v : silent.channel (0))
        ASSERT_TRUE (std::isfinite (v));

    s.prepareToPlay (sr, 512);
    // Starts the measured block at the phase offset, whatever the unprepared block did to the
    // phase.
    s.setParameter (SineGenerator::ResetPhase, 0.0f);
    ModuleChannels io (1, 1000);
    io.process (s);
    const auto crossings = risingCrossings (io.channel (0));
    ASSERT_GE (crossings.size(), 2u);
    EXPECT_NEAR (crossings[1] - crossings[0], 100, 1);
}

TEST (AdditiveSynthesiser, GainsFollowWithATimeConstantOfAThousandSamples)
{
    AdditiveSynthesiser a;
    a.prepareToPlay (sr, 512);
    a.setParameter (0, 1.0f);
    a.setParameter (-1, 5.0f); // outside: ignored
    // Reads the target at once, before any block has moved the smoothed gain towards it.
    EXPECT_EQ (a.getParameter (0), 1.0f);
    EXPECT_EQ (a.getParameter (6), 0.0f);

    ModuleChannels io (2, 3000);
    io.fill (1, [] (int) { return 3.0f; });
    io.process (a);
    EXPECT_EQ (io.channel (0), io.channel (1));

    // Output = sin (0.03 n) x gain: read the gain where the sine is near its peak.
    for (int n : { 1000, 2700 })
    {
        int i = n;

        // Dividing by a small sine would magnify errors, so the search moves on to where it is at
        // least 0.9 in size. 1000 already qualifies; 2700 moves to 2761.
        while (std::abs (std::sin (0.03 * i)) < 0.9)
            ++i;

        const auto gain = io.at (0, i) / (float) std::sin (0.03 * i);
        // Each sample closes a thousandth of the remaining distance, and sample 0 already has the
        // first step, hence i + 1. At 1000 this gives about 0.633.
        EXPECT_NEAR (gain, 1.0 - std::pow (0.999, i + 1), 1.0e-3) << i;

        if (n == 1000)
        {
            EXPECT_NEAR (gain, 0.63, 0.01);
        }
    }
}

TEST (GlitchCreator, DamagesAboutThreePointTwoPercentOfBlocksPerChannel)
{
    GlitchCreator g;
    g.prepareToPlay (sr, 8);
    const int blocks = 40000;
    int damaged[2] = {};

    ModuleChannels io (2, 8);

    for (int b = 0; b < blocks; ++b)
    {
        // The buffer is reused, so damage left from one block would be counted again in the next.
        for (auto& c : io.samples)
            std::fill (c.begin(), c.end(), 0.0f);

        io.process (g);

        for (int c = 0; c < 2; ++c)
        {
            const auto broken = std::any_of (io.channel (c).begin(), io.channel (c).end(),
                                             [] (float v) { return ! std::isfinite (v) || std::abs (v) > 1.0e20f; });
            damaged[c] += broken ? 1 : 0;
        }
    }

    // Equals four independent chances of 0.8 % each that a block is hit. Over 40000 blocks the
    // tolerance of 0.005 is more than five standard errors, so chance failures are very unlikely.
    const auto expected = 1.0 - std::pow (0.992, 4); // 3.2 %

    for (int c = 0; c < 2; ++c)
        EXPECT_NEAR ((double) damaged[c] / blocks, expected, 0.005) << c;

    g.setParameter (GlitchCreator::EnableGlitches, 0.0f);

    for (auto& c : io.samples)
        std::fill (c.begin(), c.end(), 0.0f);

    // With glitches still on, about 63 of these 2000 blocks would be damaged per channel, so
    // silence throughout shows that the switch works.
    for (int b = 0; b < 2000; ++b)
    {
        io.process (g);

        for (int c = 0; c < 2; ++c)
            for (auto v : io.channel (c))
                ASSERT_EQ (v, 0.0f);
    }
}

} // namespace GeneratorModulesTest
