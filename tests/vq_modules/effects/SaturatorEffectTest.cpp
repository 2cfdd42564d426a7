/*
 * Feeds steady signals through the saturator in an effect chain and compares the output with the
 * curve y = (k + 1) x / (1 + k |x|), where k = 2s / (1 - s) for a saturation s. The first test
 * sets the parameters directly and covers pre gain, curve, post gain and dry mix. The second lets
 * a modulator move s and follows k from sample to sample across blocks, and the last restores an
 * incomplete state. Constant input keeps each output sample dependent on the coefficient and gains
 * alone.
 */
#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/SaturatorEffect.h"

#include <gtest/gtest.h>

namespace saturatorEffectTest
{

using namespace ovra;
using namespace ovra::test;

TEST (SaturatorEffect, CurveMixAndGains)
{
    struct Case
    {
        float saturation, wet, pre, post; // post and pre in dB
        float input, expected;
    };

    // The pre gain drives the curve, the post gain scales only its output, and the dry part
    // bypasses both. In the -6 dB case the curve turns 0.5 into 0.75, which becomes 0.75 * 0.501 *
    // 0.5 = 0.188, and the dry half adds 0.25. With 12 dB the curve sees 0.398 instead of 0.1.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 0.0f, 0.7f, 0.7f },         // transparent at the initial values
        { 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.75f },        // k = 2
        { 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f },
        { 1.0f, 1.0f, 0.0f, 0.0f, 0.1f, 0.99552f },     // held at 0.999: k = 1998
        { 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.625f },       // half saturated, half dry
        { 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f },
        { 0.5f, 1.0f, 12.0f, 0.0f, 0.1f, 0.66486f },    // driven four times harder
        { 0.5f, 0.5f, 0.0f, -6.0f, 0.5f, 0.43795f },    // only the saturated part halves
        { -0.5f, 1.0f, 0.0f, 0.0f, 1.5f, 1.5f },        // a negative amount works as 0
    };

    for (const auto& c : cases)
    {
        EffectRig rig;
        auto& fx = rig.add<SaturatorEffect>();
        fx.setAttribute (SaturatorEffect::Saturation, c.saturation, juce::dontSendNotification);
        fx.setAttribute (SaturatorEffect::WetAmount, c.wet, juce::dontSendNotification);
        fx.setAttribute (SaturatorEffect::PreGain, c.pre, juce::dontSendNotification);
        fx.setAttribute (SaturatorEffect::PostGain, c.post, juce::dontSendNotification);

        // The curve is odd, so a negated input has to give the negated output.
        for (float sign : { 1.0f, -1.0f })
        {
            const auto out = rig.process (constant (64, sign * c.input), 64);
            EXPECT_NEAR (out[0][10], sign * c.expected, 1.0e-4f) << c.saturation << " " << c.input;
            EXPECT_NEAR (out[1][63], sign * c.expected, 1.0e-4f) << c.saturation << " " << c.input;
        }

        // The saturation reads back as it was set, even for 1 and -0.5, where the curve works with
        // a limited amount.
        EXPECT_EQ (fx.getAttribute (SaturatorEffect::Saturation), c.saturation);
        EXPECT_NEAR (fx.getAttribute (SaturatorEffect::PostGain), c.post, 1.0e-4f);
    }
}

TEST (SaturatorEffect, WithAModulatorSamplesOnTheControlGridKeepTheCoefficientBeforeThem)
{
    EffectRig rig (44100.0, 64);
    auto& fx = rig.add<SaturatorEffect>();
    fx.setAttribute (SaturatorEffect::Saturation, 0.8f, juce::dontSendNotification);

    auto* chain = dynamic_cast<ModulatorChain*> (fx.getChildProcessor (0));
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (chain->getId(), "Saturation Modulation");
    EXPECT_EQ (chain->getFactoryType()->getAllowedTypes().size(), FactoryTypeTables::timeVariantModulators().size);

    auto* lfo = new FixedTimeVariant (&rig.mc, "lfo", Modulation::Mode::Gain, 1.0f);
    // The modulation runs between 0.1 and 0.9, which times the 0.8 parameter gives saturations of
    // 0.08 to 0.72 and coefficients of about 0.17 to 5.1.
    lfo->ramp = [] (int i) { return 0.5f + 0.4f * std::sin (0.7f * (float) i); };
    chain->getHandler()->add (lfo, nullptr);

    // A steady 0.5 goes in; each output tells the coefficient it was shaped with.
    auto shaped = [] (float k) { return (k + 1.0f) * 0.5f / (0.5f * k + 1.0f); };
    // Taken before the first block, because sample 0 lies on the control grid and is shaped with
    // the coefficient left from before the render.
    float previous = fx.getCurrentCoefficient();
    int distinct = 0;

    for (int b = 0; b < 3; ++b)
    {
        juce::AudioSampleBuffer buffer (2, 64);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 64);

        rig.processBlock (buffer);
        const float* values = fx.getModulationChains()[0].getVoiceValues (0);
        ASSERT_NE (values, nullptr);

        for (int i = 0; i < 64; ++i)
        {
            const float k = (i % 8) == 0 ? previous : SaturatorEffect::getCurveCoefficient (values[i] * 0.8f);
            // Counts coefficient changes. Grid samples repeat the previous value, so the three
            // blocks can give at most 3 * 56 = 168. Without the check on this count, a modulator
            // that stood still would pass unnoticed.
            distinct += k != previous ? 1 : 0;
            ASSERT_FLOAT_EQ (buffer.getSample (0, i), shaped (k)) << b << " " << i;
            ASSERT_FLOAT_EQ (buffer.getSample (1, i), shaped (k)) << b << " " << i;
            previous = k;
        }
    }

    EXPECT_GT (distinct, 100);
}

TEST (SaturatorEffect, ARestoreWithoutWetAmountIsTransparent)
{
    EffectRig rig;
    auto& fx = rig.add<SaturatorEffect>();
    const auto state = partialState ("Saturator", { { "Saturation", 0.9 } });
    fx.restoreFromValueTree (state);

    EXPECT_EQ (fx.getAttribute (SaturatorEffect::WetAmount), 0.0f);
    EXPECT_EQ (fx.getAttribute (SaturatorEffect::PreGain), 0.0f);
    const auto in = constant (512, 0.8f);
    // A saturation of 0.9 would turn 0.8 into about 0.987, so the exact match shows that only the
    // dry signal is heard when the wet amount is missing.
    EXPECT_EQ (rig.process (in, 512), in);
}

} // namespace saturatorEffectTest
