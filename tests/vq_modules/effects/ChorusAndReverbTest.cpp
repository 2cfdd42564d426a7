/*
 * Checks the chorus and the reverb against results that can be calculated independently: fixed
 * echo positions and levels for the chorus, a plain juce::Reverb for the reverb. The parameterised
 * tests repeat this for several host block sizes, since neither result may depend on how the audio
 * is cut up. Two further tests restore states with missing keys and then render, so that the zeros
 * shown by the attributes are also confirmed in the sound.
 */
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/ChorusEffect.h"
#include "vq_modules/effects/SimpleReverbEffect.h"

#include <gtest/gtest.h>

namespace chorusAndReverbTest
{

using namespace ovra;
using namespace ovra::test;

class ChorusAndReverbBlockSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (ChorusAndReverbBlockSizes, AStillChorusTakesTheDelayedImpulseFromTheDryOne)
{
    const int blockSize = GetParam();
    EffectRig rig (44100.0, blockSize);
    auto& fx = rig.add<ChorusEffect>();

    // Rate 0 stops the sweep; Delay 0 makes the whole sweep range (2000 x 0.5^2) a fixed offset;
    // Feedback 0.5 is no recirculation, Feedback 1 the largest (0.95).
    for (auto [feedback, coefficient] : { std::pair { 0.5f, 0.0f }, std::pair { 1.0f, 0.95f } })
    {
        fx.setAttribute (ChorusEffect::Rate, 0.0f, juce::dontSendNotification);
        fx.setAttribute (ChorusEffect::Delay, 0.0f, juce::dontSendNotification);
        fx.setAttribute (ChorusEffect::Width, 0.5f, juce::dontSendNotification);
        fx.setAttribute (ChorusEffect::Feedback, feedback, juce::dontSendNotification);
        // Flushes the delay line and lets the new settings settle; echoes from the first pass
        // would otherwise add to the second.
        rig.process (silence (8192), blockSize);

        const int start = 3000;
        const auto out = rig.process (impulses (start + 1200, { start }), blockSize);

        for (size_t c = 0; c < 2; ++c)
        {
            EXPECT_NEAR (out[c][start], 0.53f, 1.0e-6f) << blockSize;
            // 2000 x 0.25 = 500 samples of delay. The wet share of 0.47 is subtracted from the dry
            // one, hence the minus sign.
            EXPECT_NEAR (out[c][start + 500], -0.47f, 1.0e-6f) << blockSize;
            // The recirculated impulse needs one sample more than two delays, 500 + 500 + 1. With
            // the largest feedback its level is -0.47 x 0.95 = -0.4465.
            EXPECT_NEAR (out[c][start + 1001], -0.47f * coefficient, 1.0e-6f) << blockSize;

            int loud = 0;
            for (auto x : out[c])
                loud += std::abs (x) > 1.0e-6f ? 1 : 0;
            // Counting the loud samples rules out stray echoes. A third repeat would come at 1502,
            // beyond the 1200 samples rendered after the impulse.
            EXPECT_EQ (loud, coefficient == 0.0f ? 2 : 3) << blockSize;
        }
    }
}

TEST_P (ChorusAndReverbBlockSizes, TheReverbGivesHalfOfWhatJuceReverbAloneRenders)
{
    const int blockSize = GetParam();
    EffectRig rig (44100.0, blockSize);
    auto& fx = rig.add<SimpleReverbEffect>();

    juce::Reverb reference;
    reference.setParameters (fx.getParameters());
    reference.setSampleRate (44100.0);
    reference.reset();

    juce::Random r (11);
    auto in = silence (20000);
    for (size_t c = 0; c < 2; ++c)
        for (auto& x : in[c])
            x = r.nextFloat() - 0.5f;

    // A parameter change halfway through reaches both at the same block start.
    const int change = (10000 / blockSize) * blockSize;
    std::vector<float> expected[2] = { in[0], in[1] };
    StereoSignal out = in;

    for (int done = 0; done < 20000; done += blockSize)
    {
        const int n = juce::jmin (blockSize, 20000 - done);

        // The change falls on a block start: at 9996 for blocks of 7, at 9702 for 441, at 8192 for
        // 4096.
        if (done == change)
        {
            fx.setAttribute (SimpleReverbEffect::RoomSize, 0.3f, juce::dontSendNotification);
            fx.setAttribute (SimpleReverbEffect::WetLevel, 0.6f, juce::dontSendNotification);
            // Taken from the effect after its setters have run, so the reference also receives the
            // dry level that follows from the wet one.
            reference.setParameters (fx.getParameters());
        }

        reference.processStereo (expected[0].data() + done, expected[1].data() + done, n);
        StereoSignal part (2);
        for (size_t c = 0; c < 2; ++c)
            part[c].assign (in[c].begin() + done, in[c].begin() + done + n);
        part = rig.process (part, blockSize);
        for (size_t c = 0; c < 2; ++c)
            std::copy (part[c].begin(), part[c].end(), out[c].begin() + done);
    }

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < out[c].size(); i += 97)
            ASSERT_FLOAT_EQ (out[c][i], expected[c][i] * 0.5f) << i;
}

// Single samples, an odd size that divides nothing evenly, 10 ms at 44.1 kHz, and a large block.
INSTANTIATE_TEST_SUITE_P (HostBlockSizes, ChorusAndReverbBlockSizes, ::testing::Values (1, 7, 441, 4096));

TEST (ChorusEffect, ARestoredStateWithoutKeysSetsEveryParameterToZero)
{
    EffectRig rig;
    auto& fx = rig.add<ChorusEffect>();
    // The default of 0.43 shows that the zeros after the restore come from the missing keys.
    EXPECT_EQ (fx.getAttribute (ChorusEffect::Width), 0.43f);
    EXPECT_EQ (ChorusEffect::getParameterDescription (ChorusEffect::Rate), "The rate of the chorus");

    const auto state = partialState ("Chorus", {});
    fx.restoreFromValueTree (state);

    for (int i = 0; i < ChorusEffect::numParameters; ++i)
        EXPECT_EQ (fx.getAttribute (i), 0.0f) << i;

    // Width 0: no sweep and no offset, so the line reads what it has just written, which
    // recirculates at -0.95: a steady input of 1 settles at 0.53 - 0.47 / 1.95.
    const auto out = rig.process (constant (1024, 1.0f), 512);
    // The line settles at y = 1 - 0.95y, so y = 1 / 1.95 = 0.513 and the output is about 0.289.
    EXPECT_NEAR (out[0].back(), 0.53f - 0.47f / 1.95f, 1.0e-5f);
}

TEST (SimpleReverbEffect, DryFollowsWetAndAStateWithoutWetLevelIsTransparent)
{
    EffectRig rig;
    auto& fx = rig.add<SimpleReverbEffect>();

    fx.setAttribute (SimpleReverbEffect::WetLevel, 0.3f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (fx.getAttribute (SimpleReverbEffect::DryLevel), 0.7f);
    // Setting the dry level has no effect: it stays at 1 - 0.3 = 0.7.
    fx.setAttribute (SimpleReverbEffect::DryLevel, 0.1f, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (fx.getAttribute (SimpleReverbEffect::DryLevel), 0.7f);

    const auto state = partialState ("SimpleReverb", { { "RoomSize", 0.9 } });
    fx.restoreFromValueTree (state);
    EXPECT_EQ (fx.getAttribute (SimpleReverbEffect::WetLevel), 0.0f);
    EXPECT_EQ (fx.getAttribute (SimpleReverbEffect::DryLevel), 1.0f);
    EXPECT_EQ (fx.getAttribute (SimpleReverbEffect::FreezeMode), 0.0f);

    // Wet 0, dry 1: once the reverb's own 10 ms glide is over, the input comes out unchanged.
    rig.process (constant (4096, 0.0f), 512);
    juce::Random r (5);
    auto in = silence (4096);
    for (auto& x : in[0])
        x = r.nextFloat() - 0.5f;
    const auto out = rig.process (in, 512);
    for (size_t i = 0; i < in[0].size(); ++i)
        ASSERT_NEAR (out[0][i], in[0][i], 1.0e-6f) << i;
}

} // namespace chorusAndReverbTest
