// The compiled transient designer: its parameters against the closed form of their connections
// (the defaults give the stored inner values); 0 dB wherever the envelopes agree (no amount, equal
// followers, a pure side signal); onsets of a tone burst moved towards +-18 dB and the steady part
// back at 0 dB; one-channel frames; what reset clears.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/vq_modules/nodes/meta/CompiledNetworkRig.h"

namespace TransientDesignerTest
{
using namespace vennet;
using namespace vennet::metatest;
using Designer = meta::transient_designer_impl::instance;

constexpr double rate = 44100.0;

double followerTime (double normalised)
{
    return 1000.0 * std::pow (juce::jlimit (0.0, 1.0, normalised), 1.0 / 0.231378);
}

/** The number of samples the gain's ramp takes to a new target at 44.1 kHz. */
int rampLength (core::gain_impl<1>& g)
{
    g.prepare ({ 1, 64, rate });
    g.setGain (-6.0);
    int n = 0;

    while (g.getSmoother().isSmoothing() && n < 1000000)
    {
        g.getSmoother().getNextValue();
        ++n;
    }

    return n;
}

TEST (TransientDesigner, ParametersGiveTheInnerValuesOfTheirConnections)
{
    struct Case
    {
        double gain, attack, release, transients;
    };

    const Case cases[] = { { 2.0, 30.0, 689.0, 0.01 }, { -12.0, 0.0, 100.0, -1.0 }, { 12.0, 100.0, 1000.0, 1.0 }, { 0.0, 50.0, 550.0, 0.5 }, { 30.0, -5.0, 5000.0, -7.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gain) + " " + juce::String (c.attack) + " " + juce::String (c.release) + " " + juce::String (c.transients));
        Built<Designer> b;
        b.set ("Analysis Gain", c.gain);
        b.set ("Attack", c.attack);
        b.set ("Release", c.release);
        b.set ("Transients", c.transients);

        auto& d = b.object;
        const double gain = juce::jlimit (-12.0, 12.0, c.gain);
        const double attack = followerTime (c.attack / 100.0);
        const double release = followerTime ((c.release - 100.0) / 900.0);
        const double t = juce::jlimit (-1.0, 1.0, c.transients);

        EXPECT_NEAR (juce::Decibels::gainToDecibels (d.getAnalysisGain().getGain()), gain, 1e-9);
        EXPECT_NEAR (d.getSlowFollower().getFollower().attack, attack, 1e-3);
        EXPECT_EQ (d.getFastFollower().getFollower().attack, 0.0f);
        EXPECT_NEAR (d.getFastFollower().getFollower().release, release, 1e-3);
        EXPECT_NEAR (d.getSlowFollower().getFollower().release, release, 1e-3);
        EXPECT_NEAR (d.getRatio().getOperand (0), t, 1e-6);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (d.getCompensateGain().getGain()), -3.0 * t, 1e-9);
        EXPECT_EQ (rampLength (d.getDynamicGain()), (int) std::floor (rate * (3.0 + 3.5 * (t + 1.0)) * 0.001));
    }

    // The defaults give the stored inner values.
    Built<Designer> b;
    EXPECT_NEAR (b.object.getSlowFollower().getFollower().attack, 5.49735, 1e-4);
    EXPECT_NEAR (b.object.getFastFollower().getFollower().release, 160.035, 1e-3);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (b.object.getCompensateGain().getGain()), -0.03, 1e-9);
    EXPECT_EQ (rampLength (b.object.getDynamicGain()), (int) std::floor (rate * 0.006535));

    // "Release" 100: both followers at 0 ms.
    b.set ("Release", 100.0);
    EXPECT_EQ (b.object.getFastFollower().getFollower().release, 0.0f);
    EXPECT_EQ (b.object.getSlowFollower().getFollower().release, 0.0f);
}

/** Decaying noise hits every quarter second over a decaying low sine: a drum loop. */
Signal drumLoop (int numSamples, bool side)
{
    Signal x (2, std::vector<float> ((size_t) numSamples));
    juce::Random r (7);
    const int beat = (int) (rate / 4);

    for (int i = 0; i < numSamples; ++i)
    {
        const int t = i % beat;
        const double env = std::exp (-t / 1500.0);
        const double kick = 0.6 * std::exp (-t / 4000.0) * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t / rate);
        const float l = (float) (kick + env * (r.nextFloat() - 0.5));
        x[0][(size_t) i] = l;
        x[1][(size_t) i] = side ? -l : (float) (kick + env * (r.nextFloat() - 0.5));
    }

    return x;
}

TEST (TransientDesigner, WhereTheEnvelopesAgreeTheSignalPassesAtZeroDecibels)
{
    struct Case
    {
        const char* name;
        double transients, attack;
        bool side;
    };

    const Case cases[] = {
        { "no amount", 0.0, 30.0, false },
        { "equal followers", 1.0, 0.0, false },
        { "a pure side signal", 1.0, 30.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MetaNetwork n ({ nodeTree ("x", "meta.transient_designer") }, 0.0);
        n.set ("x", "Transients", c.transients);
        n.set ("x", "Attack", c.attack);
        n.network->prepareToPlay (rate, 512);
        auto& d = n.object<TransientDesignerNode> ("x");

        const auto x = drumLoop (44100, c.side);
        int notHalf = 0;
        const auto y = n.render (x, 64, [&] (int start)
                                 {
                                     if (start > 0 && d.getPeak().getModValue() != 0.5)
                                         ++notHalf;
                                 });

        EXPECT_EQ (notHalf, 0);

        // After the first ramp from the stored 0.0138 dB, the output is the input.
        EXPECT_EQ (maxDifference (x, y, 1024), 0.0);
        EXPECT_GT (maxDifference (x, y), 0.0);
    }
}

TEST (TransientDesigner, TransientsMoveTheOnsetOfABurstTowardsEighteenDecibels)
{
    constexpr int onset = 4410;
    constexpr int length = 44100;

    Signal x (2, std::vector<float> ((size_t) length, 0.0f));

    for (int i = onset; i < length; ++i)
        x[0][(size_t) i] = x[1][(size_t) i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (i - onset) / rate);

    double steady[2] = {};

    for (const double transients : { 1.0, -1.0 })
    {
        SCOPED_TRACE (transients);
        MetaNetwork n ({ nodeTree ("x", "meta.transient_designer") });
        n.set ("x", "Transients", transients);
        const auto y = n.render (x, 512);

        /** The largest and smallest gain in dB between two times (ms after the onset), read where
            the input is not near a zero crossing. */
        const auto gains = [&] (double fromMs, double toMs)
        {
            double lowest = 1000.0, highest = -1000.0;

            for (int i = onset + (int) (fromMs * 44.1); i < onset + (int) (toMs * 44.1); ++i)
            {
                if (std::abs (x[0][(size_t) i]) < 0.1f)
                    continue;

                const double g = juce::Decibels::gainToDecibels ((double) y[0][(size_t) i] / x[0][(size_t) i], -200.0);
                lowest = std::min (lowest, g);
                highest = std::max (highest, g);
            }

            return std::pair<double, double> { lowest, highest };
        };

        /** The level of the output against the input between two times (ms after the onset). */
        const auto level = [&] (double fromMs, double toMs)
        {
            double in = 0.0, out = 0.0;

            for (int i = onset + (int) (fromMs * 44.1); i < onset + (int) (toMs * 44.1); ++i)
            {
                in += (double) x[0][(size_t) i] * x[0][(size_t) i];
                out += (double) y[0][(size_t) i] * y[0][(size_t) i];
            }

            return 10.0 * std::log10 (out / in);
        };

        // The gain ramps (3 to 10 ms) follow the envelopes' difference while the slow follower
        // catches up (about 5 ms): the onset moves several dB, never past 18.
        const auto [onsetLow, onsetHigh] = gains (0.0, 20.0);

        if (transients > 0.0)
        {
            EXPECT_GT (onsetHigh, 4.0);
            EXPECT_LE (onsetHigh, 18.0 + 1e-4);
            EXPECT_GT (level (0.0, 10.0), 2.0);
        }
        else
        {
            EXPECT_LT (onsetLow, -4.0);
            EXPECT_GE (onsetLow, -18.0 - 1e-4);
            EXPECT_LT (level (0.0, 10.0), -2.0);
        }

        // The steady part comes back near 0 dB: the slow follower settles a little below the
        // fast one, which holds the peaks of the waveform (about 0.04 of 0.63 on a sine).
        steady[transients > 0.0 ? 0 : 1] = level (300.0, 800.0);
        EXPECT_LT (std::abs (level (300.0, 800.0)), 1.6);
        EXPECT_GT (std::abs (level (0.0, 10.0)), std::abs (level (300.0, 800.0)) + 1.0);

        // Both channels get the same gain; the silence before the onset stays silent.
        EXPECT_EQ (y[0], y[1]);
        EXPECT_EQ (maxDifference (x, y, 0) > 0.0, true);

        for (int i = 0; i < onset; ++i)
            ASSERT_EQ (y[0][(size_t) i], 0.0f);
    }

    // The amount scales the difference: the steady offset flips its sign with it.
    EXPECT_NEAR (steady[0], -steady[1], 0.01);
}

TEST (TransientDesigner, AMissingSecondChannelIsReadAsSilenceAndNeverWritten)
{
    const auto make = []
    {
        auto b = std::make_unique<Built<Designer>>();
        b->set ("Transients", 0.8);
        b->object.prepare ({ 2, 64, rate });
        b->object.reset();
        return b;
    };

    auto mono = make(), stereo = make();
    const auto x = drumLoop (2000, false);

    for (int i = 0; i < 2000; ++i)
    {
        const float in = x[0][(size_t) i];
        float one[2] = { in, 777.0f };
        float two[2] = { in, 0.0f };
        mono->object.processFrame (one, 1);
        stereo->object.processFrame (two, 2);
        ASSERT_EQ (one[1], 777.0f);
        ASSERT_EQ (one[0], two[0]) << i;
    }

    // A block with more channels: the third is left as it is.
    auto wide = make();
    std::vector<float> a (64, 0.25f), b (64, -0.1f), c (64, 0.7f);
    float* channels[] = { a.data(), b.data(), c.data() };
    ProcessBlockData d;
    d.data = channels;
    d.numChannels = 3;
    d.numSamples = 64;
    wide->object.process (d);
    EXPECT_EQ (c, std::vector<float> (64, 0.7f));
    EXPECT_NE (a, std::vector<float> (64, 0.25f));
}

TEST (TransientDesigner, BlocksRenderAsTheirFramesBitForBit)
{
    // Blocks run the branches in their own order and carry one channel after the followers; the
    // frame form runs every inner object on both channels, frame by frame. Parameters move
    // between blocks (ramps of the analysis and dynamic gains start, the followers' times and
    // the dynamic gain's smoothing change), and the input holds a NaN and an infinity, which the
    // followers must mend the same way in both forms.
    struct Case
    {
        int blockSize, numChannels;
    };

    const Case cases[] = { { 1, 2 }, { 7, 2 }, { 64, 2 }, { 100, 2 }, { 512, 2 }, { 64, 1 }, { 100, 1 } };
    const int length = 6000;
    auto x = drumLoop (length, false);
    x[0][1500] = std::numeric_limits<float>::quiet_NaN();
    x[1][3500] = std::numeric_limits<float>::infinity();

    const std::pair<const char*, std::vector<double>> sweeps[] = {
        { "Transients", { 0.8, -0.7, 1.0 } },
        { "Analysis Gain", { 2.0, 9.0, -4.0 } },
        { "Attack", { 30.0, 3.0, 90.0 } },
        { "Release", { 689.0, 150.0, 900.0 } },
    };

    const auto bits = [] (float v)
    {
        juce::uint32 b;
        std::memcpy (&b, &v, sizeof (b));
        return b;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("blocks of " + juce::String (c.blockSize) + ", channels " + juce::String (c.numChannels));
        Built<Designer> blocks, frames;

        for (auto* b : { &blocks, &frames })
        {
            b->object.prepare ({ 2, 512, rate });
            b->object.reset();
        }

        auto y = x, z = x;
        int step = -1;

        for (int start = 0; start < length; start += c.blockSize)
        {
            if (start * 3 / length != step)
            {
                step = start * 3 / length;

                for (const auto& [id, values] : sweeps)
                    for (auto* b : { &blocks, &frames })
                        b->set (id, values[(size_t) step]);
            }

            const int n = juce::jmin (c.blockSize, length - start);
            float* channels[] = { y[0].data() + start, y[1].data() + start };
            ProcessBlockData d;
            d.data = channels;
            d.numChannels = c.numChannels;
            d.numSamples = n;
            blocks.object.process (d);

            for (int i = start; i < start + n; ++i)
            {
                float frame[2] = { z[0][(size_t) i], z[1][(size_t) i] };
                frames.object.processFrame (frame, c.numChannels);
                z[0][(size_t) i] = frame[0];
                z[1][(size_t) i] = frame[1];
            }
        }

        int different = 0;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                if (bits (y[(size_t) ch][(size_t) i]) != bits (z[(size_t) ch][(size_t) i]) && different++ == 0)
                    ADD_FAILURE() << "first difference: channel " << ch << ", sample " << i << ": " << y[(size_t) ch][(size_t) i] << " against "
                                  << z[(size_t) ch][(size_t) i];

        EXPECT_EQ (different, 0);
        EXPECT_EQ (blocks.object.getFastFollower().getEnvelope(), frames.object.getFastFollower().getEnvelope());
        EXPECT_EQ (blocks.object.getSlowFollower().getEnvelope(), frames.object.getSlowFollower().getEnvelope());
        EXPECT_EQ (blocks.object.getPeak().getModValue(), frames.object.getPeak().getModValue());
        EXPECT_EQ (blocks.object.getDynamicGain().getSmoother().getCurrentValue(), frames.object.getDynamicGain().getSmoother().getCurrentValue());
        // The signal moved: the comparison is not one of two silent renders.
        EXPECT_GT (maxDifference (x, y), 0.01);
    }
}

TEST (TransientDesigner, ResetClearsTheNamedStateOnly)
{
    MetaNetwork n ({ nodeTree ("x", "meta.transient_designer") });
    n.set ("x", "Transients", 0.6);
    n.set ("x", "Attack", 70.0);
    n.render (drumLoop (5000, false), 64);

    auto& d = n.object<TransientDesignerNode> ("x");
    ASSERT_GT (d.getFastFollower().getEnvelope(), 0.0);
    ASSERT_NE (d.getPeak().getModValue(), 0.0);
    const float attack = d.getSlowFollower().getFollower().attack;
    const double compensate = d.getCompensateGain().getGain();

    n.node ("x")->reset();

    EXPECT_EQ (d.getFastFollower().getEnvelope(), 0.0);
    EXPECT_EQ (d.getSlowFollower().getEnvelope(), 0.0);
    EXPECT_EQ (d.getPeak().getModValue(), 0.0);
    EXPECT_EQ (d.getPeak().getObject().getPeakValue(), 0.0);

    for (auto* gain : { &d.getAnalysisGain(), &d.getDynamicGain() })
    {
        EXPECT_FALSE (gain->getSmoother().isSmoothing());
        EXPECT_EQ (gain->getSmoother().getCurrentValue(), gain->getSmoother().getTargetValue());
    }

    // The high-pass forgot its past: silence in gives silence out.
    float frame[2] = { 0.0f, 0.0f };
    d.getInputHighPass().processFrame (frame, 2);
    EXPECT_EQ (frame[0], 0.0f);
    EXPECT_EQ (frame[1], 0.0f);

    // What the parameters set stays.
    EXPECT_EQ (d.getSlowFollower().getFollower().attack, attack);
    EXPECT_EQ (d.getCompensateGain().getGain(), compensate);
    EXPECT_NEAR (d.getRatio().getOperand (0), 0.6, 1e-6);
}
} // namespace TransientDesignerTest
