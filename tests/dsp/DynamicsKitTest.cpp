#include "dsp/dynamics/DynamicsKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dynamicsKitTest
{

using namespace ovra::dynamics;

TEST (DynamicsKit, CoefficientLawsAndTheirMinimumTimes)
{
    using Law = AttackRelease::Law;
    EXPECT_DOUBLE_EQ (AttackRelease::coefficient (Law::exponential, 10.0, 44100.0), std::exp (-1000.0 / (10.0 * 44100.0)));
    EXPECT_DOUBLE_EQ (AttackRelease::coefficient (Law::limiter, 10.0, 44100.0), std::pow (0.01, 1000.0 / (10.0 * 44100.0)));

    Gate gate;
    gate.getTimes().setAttack (0.0);
    gate.getTimes().setRelease (std::nan (""));
    EXPECT_EQ (gate.getTimes().getAttack(), 0.01);
    EXPECT_EQ (gate.getTimes().getRelease(), 0.01);

    // A limiter release of 0 or less moves at once instead of growing without bound.
    for (double ms : { 0.0, -5.0 })
        EXPECT_EQ (AttackRelease::coefficient (Law::limiter, ms, 44100.0), 0.0) << ms;
}

TEST (DynamicsKit, LimiterLookAheadFollowsTheAttackAtThePresentRate)
{
    struct Case
    {
        double rate, attackMs;
        int lookAhead;
    };

    for (const auto& c : { Case { 44100.0, 1.0, 44 }, Case { 44100.0, 5.0, 220 }, Case { 44100.0, 100.0, 4095 },
                           Case { 44100.0, 0.0, 0 }, Case { 96000.0, 5.0, 480 } })
    {
        Limiter limiter;
        limiter.setSampleRate (c.rate);
        limiter.setAttack (c.attackMs);
        EXPECT_EQ (limiter.getLookAhead(), c.lookAhead) << c.rate << " " << c.attackMs;
        EXPECT_EQ (limiter.getAttack(), juce::jmax (0.02, c.attackMs));

        limiter.setSampleRate (c.rate * 2.0);
        EXPECT_EQ (limiter.getLookAhead(), c.lookAhead);
    }
}

TEST (DynamicsKit, LimiterDelaysByItsLookAheadAndAZeroLookAheadDelaysNothing)
{
    for (double attackMs : { 1.0, 0.02 })
    {
        Limiter limiter;
        limiter.setThreshold (-6.0);
        limiter.setAttack (attackMs);
        limiter.reset();

        std::vector<float> l (5000, 0.0f), r (5000, 0.0f);
        l[100] = 0.25f; // below the threshold: gain 1
        GainMeter meter;
        limiter.process (l.data(), r.data(), (int) l.size(), meter);

        const auto at = (size_t) (100 + limiter.getLookAhead());
        EXPECT_FLOAT_EQ (l[at], 0.25f) << attackMs;
        EXPECT_EQ (std::count_if (l.begin(), l.end(), [] (float x) { return x != 0.0f; }), 1) << attackMs;
        EXPECT_NEAR (meter.value, 1.0f, 1.0e-3f); // no reduction
    }
}

TEST (DynamicsKit, CompressorWorksInDoublePrecisionDownToTinyLevels)
{
    Compressor compressor;
    compressor.setThreshold (-200.0);
    compressor.setRatio (0.5); // 2:1
    compressor.getTimes().setSampleRate (44100.0);

    // -180 dB is 20 dB over the threshold: 10 dB come off.
    std::vector<float> l (44100, 1.0e-9f), r (44100, 0.0f);
    GainMeter meter;
    compressor.process (l.data(), r.data(), (int) l.size(), meter);
    EXPECT_NEAR (20.0 * std::log10 ((double) l.back()), -190.0, 0.01);
}

/** A stereo signal with loud and quiet stretches, so that every section moves both ways. */
std::vector<float> burstSignal (int length, double phase)
{
    std::vector<float> x ((size_t) length);

    for (int i = 0; i < length; ++i)
    {
        const double level = (i / 300) % 3 == 0 ? 0.9 : ((i / 300) % 3 == 1 ? 0.05 : 0.3);
        x[(size_t) i] = (float) (level * std::sin (0.05 * i + phase));
    }

    return x;
}

/** Blocks against pairs, on the same settings: the same floats sample for sample, and the last
    gain of each path is that of the meter's last push. */
template <class K>
void expectPairsEqualBlocks (K& byBlocks, K& byPairs)
{
    constexpr int length = 6000;
    auto l = burstSignal (length, 0.0), r = burstSignal (length, 1.0);
    auto pl = l, pr = r;

    EXPECT_EQ (byBlocks.getLastGain(), 1.0);
    EXPECT_EQ (byPairs.getLastGain(), 1.0);

    GainMeter meter;
    double worstGainGap = 0.0;

    for (int start = 0; start < length; start += 37)
    {
        const int n = juce::jmin (37, length - start);
        byBlocks.process (l.data() + start, r.data() + start, n, meter);

        for (int i = start; i < start + n; ++i)
        {
            double a = pl[(size_t) i], b = pr[(size_t) i];
            byPairs.processPair (a, b);
            pl[(size_t) i] = (float) a;
            pr[(size_t) i] = (float) b;
        }

        worstGainGap = juce::jmax (worstGainGap, std::abs (byBlocks.getLastGain() - byPairs.getLastGain()));
    }

    EXPECT_EQ (l, pl);
    EXPECT_EQ (r, pr);
    EXPECT_EQ (worstGainGap, 0.0);
    EXPECT_LT (byBlocks.getLastGain(), 1.0); // the signal was levelled somewhere

    byBlocks.reset();
    byPairs.reset();
    EXPECT_EQ (byBlocks.getLastGain(), 1.0);
    EXPECT_EQ (byPairs.getLastGain(), 1.0);
}

TEST (DynamicsKit, OnePairAtATimeEqualsBlocksAndKeepsTheLastGain)
{
    {
        Gate a, b;

        for (auto* g : { &a, &b })
        {
            g->setThreshold (-20.0);
            g->getTimes().setAttack (2.0);
            g->getTimes().setRelease (5.0);
        }

        expectPairsEqualBlocks (a, b);
    }

    {
        Compressor a, b;

        for (auto* c : { &a, &b })
        {
            c->setThreshold (-18.0);
            c->setRatio (0.25);
            c->getTimes().setAttack (1.0);
            c->getTimes().setRelease (20.0);
        }

        expectPairsEqualBlocks (a, b);
    }

    {
        Limiter a, b;

        for (auto* l : { &a, &b })
        {
            l->setThreshold (-6.0);
            l->setAttack (3.0);
            l->setRelease (20.0);
            l->reset();
        }

        expectPairsEqualBlocks (a, b);
    }
}

} // namespace dynamicsKitTest
