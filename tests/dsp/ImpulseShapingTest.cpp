// Impulse preparation: a file range resampled into a stereo impulse, and the gliding high cut.

#include "dsp/convolution/ImpulseShaping.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ImpulseShapingTest
{

using namespace ovra;

juce::AudioBuffer<float> ramp (int channels, int n)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, (float) (c + 1) * std::sin ((float) i * 0.003f));
    return b;
}

TEST (ResampleImpulse, LengthChannelsAndRange)
{
    struct Case
    {
        int channels, length;
        juce::Range<int> range;
        double ratio;
        int expected;
    };

    const Case cases[] = {
        { 2, 48000, {}, 44100.0 / 48000.0, 44100 }, // a 48 kHz file in a 44.1 kHz engine
        { 1, 4000, {}, 1.0, 4000 },                 // mono: both channels from channel 0
        { 2, 8000, { 1000, 5000 }, 1.0, 4000 },
        { 2, 8000, { 1000, 1000 }, 1.0, 8000 },     // an empty range is the whole file
        { 2, 8000, { 1000, 5000 }, 2.0, 8000 },
        { 2, 8001, {}, 0.5, 4000 },                 // 4000.5 rounds to even
    };

    for (const auto& c : cases)
    {
        const auto source = ramp (c.channels, c.length);
        juce::AudioBuffer<float> impulse;
        ASSERT_TRUE (resampleImpulse (source, impulse, nullptr, c.range, c.ratio));
        ASSERT_EQ (impulse.getNumChannels(), 2);
        EXPECT_EQ (impulse.getNumSamples(), c.expected) << c.length << " x " << c.ratio;

        const int start = c.range.isEmpty() ? 0 : c.range.getStart();
        const int right = c.channels > 1 ? 1 : 0;

        if (c.ratio == 1.0)
        {
            for (int i = 0; i < impulse.getNumSamples(); i += 97)
            {
                EXPECT_EQ (impulse.getSample (0, i), source.getSample (0, start + i));
                EXPECT_EQ (impulse.getSample (1, i), source.getSample (right, start + i));
            }
        }
        else
        {
            // The interpolated impulse follows the source at the scaled positions.
            for (int i = 100; i < impulse.getNumSamples() - 100; i += 97)
                EXPECT_NEAR (impulse.getSample (1, i), source.getSample (right, start + (int) std::lround (i / c.ratio)), 0.02f) << i;
        }
    }
}

TEST (ResampleImpulse, ReadsPastTheRangeFindZerosAndCancelStops)
{
    // Two sources equal inside [0, 1000) and different after it give the same impulse.
    auto a = ramp (2, 2000);
    auto b = a;
    for (int c = 0; c < 2; ++c)
        for (int i = 1000; i < 2000; ++i)
            b.setSample (c, i, 1.0f);

    for (double ratio : { 0.5, 0.91875, 1.5, 0.23 })
    {
        juce::AudioBuffer<float> fromA, fromB;
        ASSERT_TRUE (resampleImpulse (a, fromA, nullptr, { 0, 1000 }, ratio));
        ASSERT_TRUE (resampleImpulse (b, fromB, nullptr, { 0, 1000 }, ratio));
        ASSERT_EQ (fromA.getNumSamples(), fromB.getNumSamples());

        for (int i = 0; i < fromA.getNumSamples(); ++i)
            ASSERT_EQ (fromA.getSample (0, i), fromB.getSample (0, i)) << ratio << " at " << i;
    }

    // Cancelled: false, the destination not filled; an empty source is nothing to do.
    const std::atomic<bool> cancel { true };
    juce::AudioBuffer<float> impulse (2, 7);
    EXPECT_FALSE (resampleImpulse (a, impulse, &cancel, {}, 1.0));
    EXPECT_EQ (impulse.getNumSamples(), 7);
    EXPECT_TRUE (resampleImpulse (juce::AudioBuffer<float> (2, 0), impulse, &cancel, {}, 1.0));
    EXPECT_EQ (impulse.getNumSamples(), 7);
}

TEST (ApplyHiCut, StartsAt20kHzAndGlidesToTheCutoff)
{
    // A 10 kHz sine through two one-poles: about 0.9 of it passes at 20 kHz, about 0.012 at 1 kHz.
    constexpr double rate = 44100.0;
    constexpr int n = 64 * 200;

    struct Case
    {
        double hiCut;
        float firstLow, firstHigh, lastLow, lastHigh;
    };

    const Case cases[] = {
        { 1000.0, 0.8f, 0.97f, 0.006f, 0.02f },
        { 30000.0, 0.8f, 0.97f, 0.8f, 0.97f }, // above 20 kHz the whole impulse is filtered at 20 kHz
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> impulse (2, n);
        for (int i = 0; i < n; ++i)
        {
            const auto x = (float) std::sin (2.0 * juce::MathConstants<double>::pi * 10000.0 * i / rate);
            impulse.setSample (0, i, x);
            impulse.setSample (1, i, x);
        }

        applyHiCut (impulse, n, c.hiCut, rate);

        // The first chunk after the filters settled, and the last chunk.
        EXPECT_GT (impulse.getMagnitude (0, 16, 48), c.firstLow) << c.hiCut;
        EXPECT_LT (impulse.getMagnitude (0, 16, 48), c.firstHigh) << c.hiCut;
        EXPECT_GT (impulse.getMagnitude (0, n - 64, 64), c.lastLow) << c.hiCut;
        EXPECT_LT (impulse.getMagnitude (0, n - 64, 64), c.lastHigh) << c.hiCut;
        EXPECT_EQ (impulse.getSample (0, n - 1), impulse.getSample (1, n - 1));
    }

    // Only the first length samples are touched.
    juce::AudioBuffer<float> impulse (2, 200);
    impulse.clear();
    impulse.setSample (0, 150, 1.0f);
    applyHiCut (impulse, 100, 1000.0, rate);
    EXPECT_EQ (impulse.getSample (0, 150), 1.0f);
}

TEST (LimitImpulseRange, SampleRatesOutsideTheBoundsAreRefusedAndLongImpulsesShortened)
{
    struct Case
    {
        double fileRate;
        int numSamples;
        bool accepted;
        int length; // of the range afterwards
    };

    const Case cases[] = {
        { 10.0, 4410, false, 0 },        // a header's 10 Hz: millions of samples once resampled
        { 1.0, 4410, false, 0 },
        { 7999.0, 4410, false, 0 },
        { 384001.0, 4410, false, 0 },
        { std::nan (""), 4410, false, 0 },
        { 8000.0, 4410, true, 4410 },
        { 384000.0, 4410, true, 4410 },
        { 0.0, 4410, true, 4410 },       // unknown: taken as the target rate
        { 48000.0, 48000 * 90, true, 48000 * 60 },
        { 8000.0, 8000 * 61, true, 8000 * 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " Hz, " + juce::String (c.numSamples) + " samples");
        juce::Range<int> range;
        juce::String shortened;
        const auto r = limitImpulseRange (c.fileRate, 44100.0, c.numSamples, range, shortened);
        EXPECT_EQ (r.wasOk(), c.accepted) << r.getErrorMessage();

        if (! c.accepted)
        {
            EXPECT_TRUE (r.getErrorMessage().contains ("sample rate"));
            continue;
        }

        EXPECT_EQ (range.getStart(), 0);
        EXPECT_EQ (range.getLength(), c.length);
        EXPECT_EQ (shortened.isNotEmpty(), c.length != c.numSamples);
    }

    // At most 60 s after resampling: a 90 s file at 48 kHz played at 44.1 kHz.
    juce::Range<int> range;
    juce::String shortened;
    ASSERT_TRUE (limitImpulseRange (48000.0, 44100.0, 48000 * 90, range, shortened).wasOk());
    juce::AudioBuffer<float> source (1, 48000 * 90), impulse (2, 0);
    source.clear();
    ASSERT_TRUE (resampleImpulse (source, impulse, nullptr, range, 44100.0 / 48000.0));
    EXPECT_LE (impulse.getNumSamples(), 44100 * 60 + 1);
}

} // namespace ImpulseShapingTest
