/*
 * Checks the gate, compressor and limiter of the dynamics effect by feeding known signals through
 * an EffectRig and comparing the output with values worked out by hand. Steady levels test the
 * gate and compressor once they have settled, so the last sample is the one compared. Noise and
 * single impulses test the limiter's ceiling, its delay and its fade-in. Attributes are set before
 * the block that should show them, and a second prepare marks the cases that depend on a restart
 * or a new rate.
 */
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/DynamicsEffect.h"

#include <gtest/gtest.h>

namespace dynamicsEffectTest
{

using namespace ovra;
using namespace ovra::test;

using P = DynamicsEffect::Parameters;

// The seed makes the signal repeatable, so tests can compare exact samples. One generator fills
// the left channel and then the right, which makes the two channels differ.
StereoSignal noise (int numSamples, float amplitude, int seed)
{
    juce::Random r (seed);
    auto s = silence (numSamples);
    for (auto& channel : s)
        for (auto& x : channel)
            x = (r.nextFloat() * 2.0f - 1.0f) * amplitude;
    return s;
}

// The sign is dropped, so a negative sample reads the same as a positive one; an input of 0 gives
// minus infinity.
float toDecibels (float x) { return 20.0f * std::log10 (std::abs (x)); }

TEST (DynamicsEffect, AllSectionsOffPassTheBlockUnchanged)
{
    EffectRig rig;
    auto& fx = rig.add<DynamicsEffect>();
    const auto in = noise (4096, 1.0f, 1);
    // The comparison is exact, with no tolerance. Blocks of 441 leave a last block of 127 samples
    // (4096 - 9 * 441), so a short block is covered too.
    EXPECT_EQ (rig.process (in, 441), in);
    EXPECT_EQ (fx.getAttribute (P::GateReduction), 0.0f); // the gate has not run
}

TEST (DynamicsEffect, GateOpensOnlyAboveItsThreshold)
{
    struct Case
    {
        float threshold, level;
        bool open;
    };

    // A threshold of -100 dB is 0.00001 as a factor: 0.00002 lies about 6 dB above it and 0.000005
    // about 6 dB below. At 0 dB the factor is 1, so even 0.9 keeps the gate shut.
    for (const auto& c : { Case { -100.0f, 0.00002f, true }, Case { -100.0f, 0.000005f, false }, Case { 0.0f, 0.9f, false } })
    {
        EffectRig rig;
        auto& fx = rig.add<DynamicsEffect>();
        fx.setAttribute (P::GateEnabled, 1.0f, juce::dontSendNotification);
        fx.setAttribute (P::GateThreshold, c.threshold, juce::dontSendNotification);

        const auto out = rig.process (constant (8192, c.level), 512);
        // The tolerance scales with the level. A fixed one such as 1.0e-4 would accept silence for
        // the 0.00002 case and could not tell open from shut.
        EXPECT_NEAR (out[0].back(), c.open ? c.level : 0.0f, c.level * 1.0e-4f) << c.level;
        EXPECT_NEAR (fx.getAttribute (P::GateReduction), c.open ? 1.0f : 0.0f, 1.0e-3f) << c.level;
    }
}

TEST (DynamicsEffect, CompressorSettlesOnItsStaticCurve)
{
    struct Case
    {
        float ratio;
        bool makeup;
        float expectedDb; // for a steady -10 dB above a -20 dB threshold
    };

    // At 4:1 the 10 dB above the threshold become 2.5, giving -20 + 2.5 = -17.5 dB. The makeup is
    // what a 0 dB input loses: 20 dB over become 5, so 15 dB are added and the result is -2.5 dB.
    const Case cases[] = {
        { 4.0f, false, -17.5f }, { 4.0f, true, -2.5f }, // makeup +15 dB
        { 0.5f, false, 0.0f },                          // expands: 10 dB over become 20
        { 1.0f, false, -10.0f },
        { 0.0f, false, -10.0f }, // no meaning: works as 1:1
    };

    for (const auto& c : cases)
    {
        EffectRig rig;
        auto& fx = rig.add<DynamicsEffect>();
        fx.setAttribute (P::CompressorEnabled, 1.0f, juce::dontSendNotification);
        fx.setAttribute (P::CompressorThreshold, -20.0f, juce::dontSendNotification);
        fx.setAttribute (P::CompressorRatio, c.ratio, juce::dontSendNotification);
        fx.setAttribute (P::CompressorMakeup, c.makeup ? 1.0f : 0.0f, juce::dontSendNotification);

        // The factor 10^-0.5 is -10 dB. A whole second is rendered so that the last sample shows
        // the settled gain and not the attack.
        const auto out = rig.process (constant (44100, std::pow (10.0f, -0.5f)), 441);
        EXPECT_NEAR (toDecibels (out[0].back()), c.expectedDb, 0.01f) << c.ratio << " " << c.makeup;
        EXPECT_NEAR (toDecibels (out[1].back()), c.expectedDb, 0.01f) << c.ratio << " " << c.makeup;
    }
}

TEST (DynamicsEffect, LimiterHoldsItsCeilingBehindItsLookAhead)
{
    EffectRig rig;
    auto& fx = rig.add<DynamicsEffect>();
    fx.setAttribute (P::LimiterEnabled, 1.0f, juce::dontSendNotification);
    fx.setAttribute (P::LimiterThreshold, -6.0f, juce::dontSendNotification);
    const float ceiling = std::pow (10.0f, -6.0f / 20.0f);

    // Loud noise: after the first block (the limiter fades in) nothing goes above the ceiling.
    const auto out = rig.process (noise (44100, 2.0f, 3), 441);
    // (The envelope reaches 99% of a new peak within the look-ahead, hence a little headroom.)
    for (size_t i = 441; i < out[0].size(); ++i)
        ASSERT_LE (std::abs (out[0][i]), ceiling * 1.05f) << i;

    // A steady level above the ceiling settles exactly on it.
    EXPECT_NEAR (rig.process (constant (8192, 1.0f), 441)[1].back(), ceiling, 1.0e-5f);

    // A quiet impulse comes through untouched, 1 ms (44 samples) late, with makeup +6 dB.
    fx.setAttribute (P::LimiterMakeup, 1.0f, juce::dontSendNotification);
    // The impulse of 0.1 stays below the ceiling of about 0.501, so only makeup changes it, to
    // about 0.2. The 30000 silent samples before it give the limiter time to let go of the loud
    // signal above.
    auto quiet = silence (44100);
    quiet[0][30000] = 0.1f;
    const auto late = rig.process (quiet, 441);
    EXPECT_NEAR (late[0][30044], 0.1f / ceiling, 1.0e-4f);

    // The look-ahead follows the attack at the present rate and stays when the rate changes.
    fx.setAttribute (P::LimiterAttack, 5.0f, juce::dontSendNotification);
    // The attack was set at 44100 Hz, where 5 ms are 220 samples. Worked out again at 96000 Hz it
    // would be 480, so the expected 220 shows that preparing leaves the delay alone.
    rig.prepare (96000.0, 512);

    const auto delayed = rig.process (quiet, 512);
    EXPECT_EQ (std::max_element (delayed[0].begin(), delayed[0].end()) - delayed[0].begin(), 30000 + 220);

    // At 96000 Hz, 100 ms would be 9600 samples, but the delay is held at 4095. The impulse then
    // lands at 34095, still inside the 44100 samples rendered.
    fx.setAttribute (P::LimiterAttack, 100.0f, juce::dontSendNotification);
    const auto longest = rig.process (quiet, 512);
    EXPECT_EQ (std::max_element (longest[0].begin(), longest[0].end()) - longest[0].begin(), 30000 + 4095);
}

TEST (DynamicsEffect, SwitchingTheLimiterCrossfadesOverOneBlockUnlessTheSwitchWasUndone)
{
    const auto in = noise (512, 1.5f, 9);

    // The limiter alone, from a fresh state.
    dynamics::Limiter limiter;
    // The threshold comes before the reset, matching the rig below, where the effect is prepared
    // again after its threshold is set. Both limiters must start from the same state for their
    // samples to agree.
    limiter.setThreshold (-3.0);
    limiter.reset();
    auto limited = in;
    dynamics::GainMeter meter;
    limiter.process (limited[0].data(), limited[1].data(), 512, meter);

    // One set fades from the dry to the limited signal. Setting the same value twice before the
    // block still leaves the limiter on, but its output is expected in full from the first sample.
    for (const int sets : { 1, 2 })
    {
        EffectRig rig;
        auto& fx = rig.add<DynamicsEffect>();
        fx.setAttribute (P::LimiterThreshold, -3.0f, juce::dontSendNotification);
        rig.prepare (44100.0, 512); // the limiter starts from its threshold again

        for (int i = 0; i < sets; ++i)
            fx.setAttribute (P::LimiterEnabled, 1.0f, juce::dontSendNotification);

        const auto out = rig.process (in, 512);

        for (size_t c = 0; c < 2; ++c)
        {
            for (size_t i = 0; i < 512; i += 7)
            {
                // The weight is 0 at the first sample and 511/512 at the last, so the block starts
                // fully dry and the limited signal takes over completely only in the next one.
                const float g = (float) i / 512.0f;
                const float expected = sets == 2 ? limited[c][i] : in[c][i] * (1.0f - g) + limited[c][i] * g;
                ASSERT_NEAR (out[c][i], expected, 1.0e-5f) << sets << " " << i;
            }
        }
    }
}

TEST (DynamicsEffect, ARestoreWithoutARatioCompressesNothing)
{
    EffectRig rig;
    auto& fx = rig.add<DynamicsEffect>();
    const auto state = partialState ("Dynamics",
                                     { { "CompressorEnabled", 1.0 }, { "CompressorThreshold", -40.0 }, { "CompressorMakeup", 1.0 } });
    fx.restoreFromValueTree (state);

    // The state names no ratio, and the effect then reads 1. At 1:1 there is nothing to make up,
    // so the makeup gain stays 1 although makeup is switched on.
    EXPECT_EQ (fx.getAttribute (P::CompressorRatio), 1.0f);
    EXPECT_EQ (fx.getCompressorMakeupGain(), 1.0f);
    EXPECT_EQ (fx.getAttribute (P::GateAttack), 0.01f); // times below 0.01 ms read 0.01

    // Noise up to 0.5 (about -6 dB) lies far above the -40 dB threshold, so a ratio other than 1
    // would show in the output.
    const auto in = noise (4096, 0.5f, 4);
    const auto out = rig.process (in, 512);
    for (size_t i = 0; i < in[0].size(); ++i)
        ASSERT_NEAR (out[0][i], in[0][i], 1.0e-6f);
}

} // namespace dynamicsEffectTest
