// The degrade and limiter effects: the degrader's quantiser and filter, the dry/wet mix with the
// chain, the limiter's knee and its crossed attack/release indices, state keys and long blocks.

#include "tests/vq_core/modulation/TestModulators.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_core/modulation/ModulatorChain.h"
#include "vq_modules/effects/MdaEffectWrapper.h"

#include <gtest/gtest.h>

namespace MdaEffectsTest
{

using namespace ovra;
using namespace ovra::test;

void set (Processor& fx, int index, float value) { fx.setAttribute (index, value, juce::dontSendNotification); }

TEST (MdaDegrade, RateAndQuantAtHalfGiveInvertedHalvedStepsOf1Over256)
{
    // With the curve neutral (Non-Lin 0.5) and the output filter's DC gain of 1, a constant input
    // settles on the value held before the curve.
    struct Case
    {
        float input, expected;
    };

    const Case cases[] = { { 0.3f, -76.0f / 512.0f }, { -0.3f, 76.0f / 512.0f }, { 0.001f, 0.0f },
                           { 0.5f, -0.25f }, { 2.0f, -std::pow (10.0f, -0.3f) } }; // the last is clipped at Headroom 0.8

    for (const auto& c : cases)
    {
        EffectRig rig;
        auto& fx = rig.add<MdaDegradeEffect>();
        set (fx, MdaDegradeEffect::NonLin, 0.5f);
        EXPECT_EQ (dynamic_cast<mdaDegrade&> (fx.getEffect()).getHoldLength(), 1);

        const auto out = rig.process (constant (4096, c.input), 512);
        EXPECT_NEAR (out[0].back(), c.expected, 1.0e-4f) << c.input;
        EXPECT_NEAR (out[1].back(), c.expected, 1.0e-4f) << c.input;
    }
}

TEST (MdaDegrade, DryWetMixesWithTheChainValue)
{
    EffectRig wetRig, mixRig, dryRig;
    wetRig.add<MdaDegradeEffect>();
    auto& mixed = mixRig.add<MdaDegradeEffect>();
    auto& dry = dryRig.add<MdaDegradeEffect>();

    auto* chain = dynamic_cast<ModulatorChain*> (mixed.getChildProcessor (3));
    ASSERT_NE (chain, nullptr);
    chain->getHandler()->add (new FixedTimeVariant (&mixRig.mc, "m", Modulation::Mode::Gain, 0.25f), nullptr);
    set (dry, MdaDegradeEffect::DryWet, 0.0f);

    juce::Random r (5);
    auto input = silence (8192);
    for (auto& ch : input)
        for (auto& x : ch)
            x = r.nextFloat() - 0.5f;

    const auto w = wetRig.process (input, 512);
    const auto m = mixRig.process (input, 512);
    EXPECT_EQ (dryRig.process (input, 512), input);

    // The time-variant chain glides to its value at first.
    for (size_t i = 6144; i < 8192; ++i)
        ASSERT_NEAR (m[0][i], 0.25f * w[0][i] + 0.75f * input[0][i], 1.0e-5f) << i;
}

TEST (MdaDegrade, StateUsesTheDegradersNamesAndALongBlockRunsInPieces)
{
    EffectRig rig (44100.0, 256);
    auto& fx = rig.add<MdaDegradeEffect>();
    set (fx, MdaDegradeEffect::DryWet, 0.7f);
    set (fx, MdaDegradeEffect::NonLin, 0.3f);

    const auto state = fx.exportAsValueTree();
    EXPECT_NEAR ((double) state["Output"], 0.7, 1.0e-6);
    EXPECT_NEAR ((double) state["Non-Lin"], 0.3, 1.0e-6);
    EXPECT_FALSE (state.hasProperty ("DryWet"));

    fx.restoreFromValueTree (partialState ("Degrade", { { "Output", 1.0 }, { "Rate", 0.5 } }));
    EXPECT_EQ (fx.getAttribute (MdaDegradeEffect::Quant), 0.0f);
    EXPECT_EQ (fx.getAttribute (MdaDegradeEffect::DryWet), 1.0f);

    // 1024 samples against a 256-sample preparation: the same as four blocks of 256.
    EffectRig other (44100.0, 256);
    other.add<MdaDegradeEffect>().restoreFromValueTree (partialState ("Degrade", { { "Output", 1.0 }, { "Rate", 0.5 } }));
    const auto input = constant (1024, 0.4f);
    EXPECT_EQ (rig.process (input, 1024), other.process (input, 256));
}

TEST (MdaLimiter, KneeHalfShowsSoftButLimitsWithTheHardKnee)
{
    EffectRig rig;
    auto& fx = rig.add<MdaLimiterEffect>();
    set (fx, MdaLimiterEffect::Knee, 0.5f);

    char text[64] = {};
    fx.getEffect().getParameterDisplay (4, text);
    EXPECT_STREQ (text, "SOFT");
    set (fx, MdaLimiterEffect::Knee, 0.49f);
    fx.getEffect().getParameterDisplay (4, text);
    EXPECT_STREQ (text, "HARD");
    set (fx, MdaLimiterEffect::Knee, 0.5f);

    // Hard knee: threshold 10^(2 x 0.6 - 2); one step of the gain from 1 for a loud sample.
    const float threshold = std::pow (10.0f, -0.8f);
    const float att = std::pow (10.0f, -0.3f);
    const float trim = std::pow (10.0f, 0.2f);
    const float gain = 1.0f - (1.0f - threshold) * att; // lev = |1 + 1| x 1 x 0.5

    const auto out = rig.process (constant (8, 1.0f), 8); // the gain falls, so sample 0 is the largest
    EXPECT_NEAR (out[0][0], trim * gain, 1.0e-5f);
    EXPECT_NEAR (fx.getMeterValue (MdaEffectWrapper::InputLeft), 1.0f, 0.0f);
    EXPECT_NEAR (fx.getMeterValue (MdaEffectWrapper::OutputRight), trim * gain, 1.0e-5f);
}

TEST (MdaLimiter, AttributeTwoIsTheReleaseStoredUnderRelease)
{
    EffectRig rig;
    auto& fx = rig.add<MdaLimiterEffect>();
    auto& limiter = dynamic_cast<mdaLimiter&> (fx.getEffect());

    set (fx, MdaLimiterEffect::Attack, 0.0f);
    EXPECT_FLOAT_EQ (limiter.getReleaseCoefficient(), 0.01f);
    set (fx, MdaLimiterEffect::Release, 0.5f);
    EXPECT_FLOAT_EQ (limiter.getAttackCoefficient(), 0.1f);

    EXPECT_EQ (fx.getIdentifierForParameterIndex (0), juce::Identifier ("Threshhold"));
    const auto state = fx.exportAsValueTree();
    EXPECT_EQ ((double) state["Release"], 0.0);
    EXPECT_EQ ((double) state["Attack"], 0.5);
    EXPECT_TRUE (state.hasProperty ("Thresh"));
    EXPECT_EQ (fx.getAttribute (9), 0.0f);
}

} // namespace MdaEffectsTest
