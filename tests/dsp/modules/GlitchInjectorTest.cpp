// The glitch injector with seeded generators that reach each of its branches, and the module that
// runs it on mono and stereo blocks.

#include "dsp/modules/GlitchCreator.h"
#include "dsp/modules/GlitchInjector.h"
#include "tests/dsp/modules/ModuleTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace GlitchInjectorTest
{
using namespace ovra;
using namespace ovra::ScriptingDsp;

enum class Branch
{
    None,
    WholeBuffer,
    OneHuge,
    Infinite,
    NotANumber
};

/** The branch a generator seeded so takes, worked out from its first four draws. */
Branch branchOf (juce::int64 seed)
{
    juce::Random r (seed);
    float d[4];

    for (auto& x : d)
        x = r.nextFloat();

    const Branch order[] = { Branch::WholeBuffer, Branch::OneHuge, Branch::Infinite, Branch::NotANumber };

    for (int i = 0; i < 4; ++i)
        if (d[i] > 0.992f)
            return order[i];

    return Branch::None;
}

/** The first seed that takes the branch. */
juce::int64 seedFor (Branch b)
{
    for (juce::int64 seed = 1;; ++seed)
        if (branchOf (seed) == b)
            return seed;
}

uint32_t bitsOf (float f)
{
    uint32_t u;
    std::memcpy (&u, &f, sizeof (u));
    return u;
}

std::vector<float> ramp (int n)
{
    std::vector<float> v ((size_t) n);

    for (int i = 0; i < n; ++i)
        v[(size_t) i] = 0.25f * (float) (i + 1);

    return v;
}

TEST (GlitchInjector, EachBranchWritesWhatItShouldAndNoMore)
{
    constexpr int n = 64;
    const auto original = ramp (n);

    {
        auto buffer = original;
        const auto seed = seedFor (Branch::WholeBuffer);
        juce::Random r (seed);
        injectGlitches (buffer.data(), n, r);

        // An independent reference: skip the four deciding draws, then one draw per sample.
        juce::Random reference (seed);
        for (int i = 0; i < 4; ++i)
            reference.nextFloat();

        for (int i = 0; i < n; ++i)
        {
            const auto x = reference.nextFloat();
            EXPECT_TRUE (std::isfinite (buffer[(size_t) i])) << i;
            EXPECT_EQ (bitsOf (buffer[(size_t) i]), bitsOf ((2.0f * x - 1.0f) * 3.4028235e38f)) << i;
        }
    }

    for (auto b : { Branch::OneHuge, Branch::Infinite, Branch::NotANumber })
    {
        auto buffer = original;
        juce::Random r (seedFor (b));
        injectGlitches (buffer.data(), n, r);

        EXPECT_NE (bitsOf (buffer[0]), bitsOf (original[0])) << (int) b;

        for (int i = 1; i < n; ++i)
            ASSERT_EQ (bitsOf (buffer[(size_t) i]), bitsOf (original[(size_t) i])) << (int) b << " at " << i;

        if (b == Branch::OneHuge)
        {
            EXPECT_TRUE (std::isfinite (buffer[0]) && std::abs (buffer[0]) > 1.0f);
        }
        else if (b == Branch::Infinite)
        {
            EXPECT_EQ (bitsOf (buffer[0]), 0x7f800000u);
        }
        else
        {
            EXPECT_EQ (bitsOf (buffer[0]), 0xffc00000u);
        }
    }

    {
        // Nothing drawn above the threshold: bit for bit the same, negative zero and NaN kept.
        auto buffer = original;
        buffer[3] = -0.0f;
        buffer[4] = std::nanf ("7");
        const auto before = buffer;
        juce::Random r (seedFor (Branch::None));
        injectGlitches (buffer.data(), n, r);
        EXPECT_EQ (std::memcmp (buffer.data(), before.data(), sizeof (float) * n), 0);
    }
}

TEST (GlitchInjector, ACountOfZeroOrLessTouchesNothingInAnyBranch)
{
    for (auto b : { Branch::WholeBuffer, Branch::OneHuge, Branch::Infinite, Branch::NotANumber })
    {
        for (int count : { 0, -1 })
        {
            float guard[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
            juce::Random r (seedFor (b));
            injectGlitches (guard + 1, count, r);
            EXPECT_EQ (guard[0], 1.0f);
            EXPECT_EQ (guard[1], 2.0f) << (int) b << " count " << count;
            EXPECT_EQ (guard[2], 3.0f);
        }
    }

    juce::Random r (seedFor (Branch::WholeBuffer));
    injectGlitches (nullptr, 16, r); // no buffer: nothing to write, no crash
}

TEST (GlitchInjector, SeedsItselfAndAllocatesNothing)
{
    std::vector<float> buffer (256, 1.0f);
    int spoiled = 0;

    {
        test::ScopedAllocationCount count;

        for (int block = 0; block < 4000; ++block)
        {
            injectGlitches (buffer.data(), (int) buffer.size());
            bool changed = false;

            for (auto& v : buffer)
            {
                changed = changed || bitsOf (v) != bitsOf (1.0f);
                v = 1.0f;
            }

            spoiled += changed ? 1 : 0;
        }

        EXPECT_EQ (test::allocationCount.load(), 0);
    }

    // About 3.1 % of 4000; the bounds only say that calls differ and most change nothing.
    EXPECT_GT (spoiled, 20);
    EXPECT_LT (spoiled, 400);
}

/** Runs the module over blocks of ones; counts blocks in which each channel was spoiled, and
    blocks in which exactly one of two channels was. */
struct Tally
{
    int spoiled[3] {};
    int onlyOne = 0;
};

Tally runModule (GlitchCreator& g, int numChannels, int blocks)
{
    Tally t;
    test::ModuleChannels io (numChannels, 16, 1.0f);

    for (int b = 0; b < blocks; ++b)
    {
        for (auto& c : io.samples)
            std::fill (c.begin(), c.end(), 1.0f);

        io.process (g);
        bool hit[3] {};

        for (int c = 0; c < numChannels; ++c)
        {
            for (auto v : io.channel (c))
                hit[c] = hit[c] || bitsOf (v) != bitsOf (1.0f);

            t.spoiled[c] += hit[c] ? 1 : 0;
        }

        t.onlyOne += numChannels == 2 && hit[0] != hit[1] ? 1 : 0;
    }

    return t;
}

TEST (GlitchCreator, SpoilsMonoAndStereoChannelsApartAndNothingElse)
{
    GlitchCreator g;
    g.prepareToPlay (44100.0, 16);

    const auto mono = runModule (g, 1, 5000);
    EXPECT_GT (mono.spoiled[0], 0);

    const auto stereo = runModule (g, 2, 5000);
    EXPECT_GT (stereo.spoiled[0], 0);
    EXPECT_GT (stereo.spoiled[1], 0);
    // One draw for both would spoil both or neither.
    EXPECT_GT (stereo.onlyOne, 0);

    const auto three = runModule (g, 3, 5000);
    EXPECT_EQ (three.spoiled[0] + three.spoiled[1] + three.spoiled[2], 0);

    g.setParameter (GlitchCreator::EnableGlitches, 0.0f);

    for (int channels : { 1, 2 })
    {
        const auto off = runModule (g, channels, 5000);
        EXPECT_EQ (off.spoiled[0] + off.spoiled[1], 0) << channels;
    }
}
} // namespace GlitchInjectorTest
