// The shape effect's shaper table and curves, and the effect rendered in a real effect chain.

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/ShapeFX.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ShapeFXTest
{

using namespace ovra;
using namespace ovra::test;

void set (ShapeFX& fx, int index, float value) { fx.setAttribute (index, value, juce::dontSendNotification); }

// Index of the largest magnitude, so a negative peak counts too. The first one wins a tie, and an
// empty vector gives 0.
int peakIndex (const std::vector<float>& s)
{
    return (int) (std::max_element (s.begin(), s.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); })
                  - s.begin());
}

TEST (ShapeFX, TheTableNamesItsSlotsAndItsCurvesFollowTheirFormulas)
{
    TestMainController mc;
    ShapeFX fx (&mc, "fx");
    const auto& names = fx.getShapeNames();
    ASSERT_EQ (names.size(), 36);

    const std::map<int, const char*> named = { { 1, "Linear" }, { 2, "Atan" },       { 3, "Tanh" },
                                               { 4, "Sin" },    { 5, "Asinh" },      { 6, "Saturate" },
                                               { 7, "Square" }, { 8, "SquareRoot" }, { 32, "Curve" } };

    for (int i = 0; i < 36; ++i)
    {
        const auto it = named.find (i);
        EXPECT_EQ (names[i], it != named.end() ? it->second : "unused") << i;
        if (it == named.end())
        {
            EXPECT_EQ (fx.getShaper (i)->getSingleValue (0.7f), 0.7f) << i; // unused slots are the identity
        }
    }

    using F = ShapeFX::ShapeFunctions;
    // The Chebichev and TanCos curves have no named slot in this effect's table, so their
    // functions are called directly.
    EXPECT_EQ (F::Chebichev3::op (2.0f), 5042.0f);
    EXPECT_EQ (F::Chebichev1::op (1.0f), -0.6875f);
    // 16x^5 - 20x^3 + 5x at x = 0.5, which comes to 0.5.
    EXPECT_NEAR (F::Chebichev2::op (0.5f), 16.0f / 32 - 20.0f / 8 + 2.5f, 1.0e-6f);
    EXPECT_NEAR (F::TanCos::op (1.0f), std::atan (2.0f) * std::cos (0.5f), 1.0e-6f);
    EXPECT_EQ (F::SquareRoot::op (-4.0f), -2.0f);
    EXPECT_EQ (F::Sin::op (0.0f), 0.0f);

    for (float x : { -3.0f, -1.2f, -0.5f, 0.0f, 0.5f, 0.9f, 1.5f, 7.0f })
    {
        const float y = fx.getShaper (7)->getSingleValue (x);
        EXPECT_LE (std::abs (y), 1.0f) << x;
        // Squaring keeps the sign and is then clipped to -1 to 1: 0.5 gives 0.25, -1.2 gives -1.44
        // and so -1.
        EXPECT_EQ (y, juce::jlimit (-1.0f, 1.0f, F::sign (x) * x * x)) << x;
    }

    // The saturator starts as the identity (k = 0).
    EXPECT_EQ (fx.getShaper (6)->getSingleValue (0.37f), 0.37f);

    // processBlock keeps the channels apart.
    float l[] = { 0.5f, -0.25f }, r[] = { 2.0f, 0.0f };
    // The inputs differ between left and right, so swapped or mixed channels would show. 2.0
    // squares to 4 and is clipped to 1.
    fx.getShaper (7)->processBlock (l, r, 2);
    EXPECT_EQ (l[0], 0.25f);
    EXPECT_EQ (l[1], -0.0625f);
    EXPECT_EQ (r[0], 1.0f);
    EXPECT_EQ (r[1], 0.0f);
}

TEST (ShapeFX, TheCurveShaperMapsMagnitudesFromOneOnToTheLastEntry)
{
    TestMainController mc;
    ShapeFX fx (&mc, "fx");
    auto* table = fx.getTable (0);
    // The table rises from 0.2 to 0.6, so an input of 0.5 reads 0.4, halfway. An input of 0 still
    // gives 0 and not the first entry.
    table->setTablePoint (0, 0.0f, 0.2f, 0.5f);
    table->setTablePoint (1, 1.0f, 0.6f, 0.5f);
    const float last = table->getReadPointer()[511];
    auto* curve = fx.getShaper (ShapeFX::curveSlot);

    struct Case { float x, expected; };
    const Case cases[] = { { 0.0f, 0.0f },    { 1.0f, last },  { 1.5f, last },  { -1.0f, -last },
                           { -40.0f, -last }, { 0.5f, 0.4f },  { -0.5f, -0.4f } };

    for (const auto& c : cases)
        EXPECT_NEAR (curve->getSingleValue (c.x), c.expected, 1.0e-3f) << c.x;

    // Converting a NaN to an integer index is undefined in C++, so the shaper has to turn it into
    // something usable before the lookup.
    EXPECT_TRUE (std::isfinite (curve->getSingleValue (std::nanf (""))));
}

TEST (ShapeFX, AutogainModesAndParameterRules)
{
    TestMainController mc;
    ShapeFX fx (&mc, "fx");

    // The identity at 0 dB: 1 up to the 32-bit rounding of the sum.
    EXPECT_EQ (fx.getMode(), 1);
    EXPECT_EQ (fx.getAutogainFactor(), std::nextafter (1.0f, 2.0f));

    // The last two slots and modes outside the table play the identity curve.
    for (float m : { 34.0f, 35.0f, 36.0f, 99.0f, -1.0f })
    {
        // Mode 3 is set first each time, so the 1 read back must come from the call under test and
        // not from the round before.
        set (fx, ShapeFX::Mode, 3.0f);
        set (fx, ShapeFX::Mode, m);
        EXPECT_EQ (fx.getAttribute (ShapeFX::Mode), 1.0f) << m;
    }

    set (fx, ShapeFX::HighPass, 5.0f);
    set (fx, ShapeFX::LowPass, -3.0f);
    EXPECT_EQ (fx.getAttribute (ShapeFX::HighPass), 20.0f);
    EXPECT_EQ (fx.getAttribute (ShapeFX::LowPass), 20.0f);

    set (fx, ShapeFX::Gain, 6.0f);
    EXPECT_NEAR (fx.getAttribute (ShapeFX::Gain), 6.0f, 1.0e-4f);

    // Saturate: the gain also sets the amount.
    set (fx, ShapeFX::Mode, 6.0f);
    // The cast relies on slot 6 holding the saturator. Its amount is the gain in dB times 0.99 /
    // 60, so 6 dB gives 0.099 and 60 dB would give 0.99.
    auto* saturator = static_cast<ShapeFX::InternalSaturator*> (fx.getShaper (6));
    EXPECT_NEAR (saturator->getSaturationAmount(), 6.0f * 0.99f / 60.0f, 1.0e-5f);

    set (fx, ShapeFX::Gain, -100.0f);
    EXPECT_EQ (fx.getAttribute (ShapeFX::Gain), -100.0f);
    EXPECT_EQ (fx.getAutogainFactor(), 0.0f);

    // Switching autogain off gives a factor of exactly 1, even while the gain is still at -100 dB.
    set (fx, ShapeFX::Autogain, 0.0f);
    EXPECT_EQ (fx.getAutogainFactor(), 1.0f);
    EXPECT_EQ (fx.getDefaultValue (ShapeFX::LowPass), 20000.0f);
    EXPECT_EQ (fx.getDefaultValue (99), 0.0f);
    EXPECT_EQ (fx.getIdentifierForParameterIndex (ShapeFX::BypassFilters), juce::Identifier ("BypassFilters"));
}

TEST (ShapeFX, AtMixZeroTheDryImpulseIsDelayedByTheOversamplersLatency)
{
    for (int factor : { 1, 2, 4, 16 })
    {
        EffectRig rig;
        auto& fx = rig.add<ShapeFX>();
        // At mix 0 only the dry path is heard. It must be delayed as much as the oversampled path,
        // or the two would be out of step at any mix in between.
        set (fx, ShapeFX::Mix, 0.0f);
        set (fx, ShapeFX::Oversampling, (float) factor);
        rig.prepare (44100.0, 512);

        // Read after prepare, with the oversampling factor already set. A factor of 1 has no
        // latency; the others must report some.
        const int latency = fx.getLatencyInSamples();
        EXPECT_EQ (latency > 0, factor > 1) << factor;

        const auto out = rig.process (impulses (2048, { 700 }), 512);
        EXPECT_EQ (peakIndex (out[0]), 700 + latency) << factor;
        EXPECT_NEAR (out[1][(size_t) (700 + latency)], 1.0f, 1.0e-6f) << factor;
    }
}

TEST (ShapeFX, TheInputLimiterDelaysTheProcessedPathByItsLookAhead)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<float> outputs[2];

        // Two renders that differ only in the limiter switch. Filters and autogain are off, so any
        // shift between the two outputs comes from the limiter.
        for (int limit = 0; limit < 2; ++limit)
        {
            EffectRig rig (rate, 512);
            auto& fx = rig.add<ShapeFX>();
            set (fx, ShapeFX::LimitInput, (float) limit);
            set (fx, ShapeFX::BypassFilters, 1.0f);
            set (fx, ShapeFX::Autogain, 0.0f);
            rig.prepare (rate, 512);
            EXPECT_EQ (fx.getLimiterLookAhead(), (int) (rate * 0.00003)) << rate;
            auto input = impulses (8192, { 6000 });
            input[0][6000] = input[1][6000] = 0.5f; // below the limiter's threshold
            outputs[limit] = rig.process (input, 512)[0];
        }

        // The look-ahead is cut down to whole samples: 1.323 becomes 1 at 44.1 kHz, 1.44 becomes 1
        // at 48 kHz and 2.88 becomes 2 at 96 kHz.
        const int d = (int) (rate * 0.00003);
        EXPECT_EQ (peakIndex (outputs[1]), peakIndex (outputs[0]) + d) << rate;
        EXPECT_NEAR (outputs[1][(size_t) (6000 + d)], outputs[0][6000], 1.0e-4f) << rate;
    }
}

// The expected value in the next test divides by the autogain factor. At -100 dB that factor is 0,
// where such a division would give infinity or NaN, so each output sample is required to be
// exactly 0.
TEST (ShapeFX, ReduceWithASilencedCompensationGivesSilence)
{
    EffectRig rig;
    auto& fx = rig.add<ShapeFX>();
    set (fx, ShapeFX::Gain, -100.0f);
    set (fx, ShapeFX::Reduce, 8.0f);
    rig.prepare (44100.0, 512);

    const auto out = rig.process (constant (2048, 0.5f), 512);
    for (int c = 0; c < 2; ++c)
        for (float s : out[(size_t) c])
            ASSERT_EQ (s, 0.0f);
}

TEST (ShapeFX, ReduceQuantisesSilenceToAConstantBeforeTheDcFilter)
{
    EffectRig rig;
    auto& fx = rig.add<ShapeFX>();
    set (fx, ShapeFX::Reduce, 8.0f);
    // With the filters active, a constant offset would decay away before the last sample that is
    // checked.
    set (fx, ShapeFX::BypassFilters, 1.0f);
    set (fx, ShapeFX::LimitInput, 0.0f);
    rig.prepare (44100.0, 512);

    const auto out = rig.process (silence (8192), 512);
    // A reduction of 8 gives 2^8 = 256 steps. Silence lands half a step below zero, and the
    // compensation cancels the factor again, so the output is -0.5 / 256, about -0.00195.
    const float g = fx.getAutogainFactor(), steps = 256.0f;
    EXPECT_NEAR (out[0].back(), -0.5f / (steps * g) * g, 1.0e-6f); // times the autogain compensation
}

TEST (ShapeFX, EditingTheCurveRefreshesTheDisplayButKeepsTheAutogainFactor)
{
    TestMainController mc;
    ShapeFX fx (&mc, "fx");
    set (fx, ShapeFX::Mode, (float) ShapeFX::curveSlot);
    fx.updateDisplayCurve();
    const float factor = fx.getAutogainFactor();
    const float before = fx.getDisplayedCurve()[400];

    auto* table = fx.getTable (0);
    table->setTablePoint (1, 1.0f, 0.25f, 0.5f);
    // A synchronous message reaches the listeners before the call returns, so the test needs no
    // running message loop.
    table->sendSynchronousChangeMessage();

    EXPECT_NE (fx.getDisplayedCurve()[400], before);
    // Display point 400 stands for x = 400 / 256 - 1 = 0.5625, which reads table entry 287 (0.5625
    // * 511 = 287.4, cut down).
    EXPECT_NEAR (fx.getDisplayedCurve()[400], table->getReadPointer()[(int) ((400.0f / 256.0f - 1.0f) * 511.0f)], 2.0e-3f);
    // Editing the curve must not change the loudness compensation; only the drawing follows the
    // edit. The display is scaled by the same unchanged factor.
    EXPECT_EQ (fx.getAutogainFactor(), factor);
    EXPECT_EQ (fx.getDisplayNormalisation(), factor);

    const float* values = nullptr;
    int n = 0;
    float norm = 0.0f;
    fx.getWaveformValues (0, &values, n, norm);
    // The same pointer comes back, so callers read the effect's own array and must not free it.
    EXPECT_EQ (values, fx.getDisplayedCurve());
    EXPECT_EQ (n, 512);

    // A new mode recomputes it.
    set (fx, ShapeFX::Mode, 1.0f);
    EXPECT_NE (fx.getAutogainFactor(), factor);
}

TEST (ShapeFX, StateRoundTripAndMissingProperties)
{
    TestMainController mc;
    ShapeFX a (&mc, "fx");
    set (a, ShapeFX::Mode, 5.0f);
    set (a, ShapeFX::Oversampling, 4.0f);
    set (a, ShapeFX::Gain, 3.0f);
    set (a, ShapeFX::Drive, 0.3f);
    set (a, ShapeFX::BypassFilters, 1.0f);
    a.getTable (0)->addTablePoint (0.5f, 0.8f);

    const auto state = a.exportAsValueTree();
    EXPECT_TRUE (state.hasProperty ("Curve"));
    ShapeFX b (&mc, "fx");
    b.restoreFromValueTree (state);

    for (int i = 0; i < ShapeFX::numParameters; ++i)
        EXPECT_NEAR (b.getAttribute (i), a.getAttribute (i), 1.0e-4f) << i;
    EXPECT_EQ (b.getTable (0)->getNumCurvePoints(), 3);

    ShapeFX c (&mc, "fx");
    // Only the gain is in this state. Parameters that are missing come back as 0, not as their
    // defaults: the mode becomes 0 although a new effect starts in mode 1. The missing curve
    // leaves the table with its two points.
    c.restoreFromValueTree (partialState ("ShapeFX", { { "Gain", 0.0 } }));
    EXPECT_EQ (c.getAttribute (ShapeFX::Mode), 0.0f);
    EXPECT_EQ (c.getAttribute (ShapeFX::Oversampling), 0.0f);
    EXPECT_EQ (c.getAttribute (ShapeFX::BypassFilters), 0.0f);
    EXPECT_EQ (c.getTable (0)->getNumCurvePoints(), 2);
}

TEST (ShapeFX, SixteenTimesOversampledRenderingAllocatesNothing)
{
    EffectRig rig;
    auto& fx = rig.add<ShapeFX>();
    // Everything that can need memory is set up first: the factor, mode, bit reduction and a mix
    // that uses both the dry and the wet path, followed by prepare. Only then does counting start.
    set (fx, ShapeFX::Oversampling, 16.0f);
    set (fx, ShapeFX::Mode, 2.0f);
    set (fx, ShapeFX::Reduce, 4.0f);
    set (fx, ShapeFX::Mix, 0.5f);
    rig.prepare (44100.0, 512);

    juce::AudioSampleBuffer buffer (2, 512);
    int allocations = -1;
    {
        ScopedAllocationCount counting;
        for (int b = 0; b < 20; ++b)
        {
            // The block is written again for every round because processing replaces it. Filling
            // it allocates nothing, so it can stay inside the counted scope.
            for (int i = 0; i < 512; ++i)
                buffer.setSample (0, i, std::sin ((float) i * 0.05f)), buffer.setSample (1, i, 0.3f);
            rig.processBlock (buffer);
        }
        allocations = allocationCount.load();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 512)));
}

} // namespace ShapeFXTest
