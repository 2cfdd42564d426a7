/*
 * Checks that the gain collector passes audio through untouched while it measures the peak of the
 * left channel. Each test renders blocks through an EffectRig and then reads getCurrentGain, which
 * holds the result of the latest block. Smoothing is tested against a one-pole formula, the other
 * settings only for being stored and restored.
 */
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/GainCollector.h"

#include <gtest/gtest.h>

namespace GainCollectorTest
{

using namespace ovra;
using namespace ovra::test;

TEST (GainCollector, LeavesTheAudioBitIdenticalAndMeasuresTheLeftPeak)
{
    EffectRig rig;
    auto& fx = rig.add<GainCollector>();
    EXPECT_EQ (fx.getCurrentGain(), 1.0f);

    auto input = silence (256);
    juce::Random r (7);
    for (auto& s : input[1])
        s = r.nextFloat() * 2.0f - 1.0f;
    input[0][40] = -2.0f; // counts as 1
    input[0][41] = 0.25f;

    const auto out = rig.process (input, 256);
    EXPECT_EQ (out, input);
    // Never given "Smoothing", the collector passes the running peak unsmoothed.
    EXPECT_EQ (fx.getCurrentGain(), 1.0f);

    // Only the left channel counts: the right alone gives 0.
    input[0] = std::vector<float> (256, 0.0f);
    // The reading was 1 even before the first block, so this fall to 0 is the proof that it is
    // measured. It also shows that the peak starts afresh with each block.
    rig.process (input, 256);
    EXPECT_EQ (fx.getCurrentGain(), 0.0f);
}

TEST (GainCollector, SmoothingFollowsTheRunningPeakAndZeroSmoothingDropsToExactZero)
{
    EffectRig rig;
    auto& fx = rig.add<GainCollector>();
    fx.setAttribute (GainCollector::Smoothing, 200.0f, juce::dontSendNotification);
    rig.prepare (44100.0, 512);

    rig.process (constant (512, 0.5f), 512);
    // Smoothing of 200 ms acts as a 5 Hz one-pole filter starting from 0. Over 512 samples the
    // pole of about 0.99929 decays to 0.694, so a level of 0.5 reads about 0.153.
    const float pole = std::exp (-6.2831855f * 5.0f / 44100.0f);
    EXPECT_NEAR (fx.getCurrentGain(), 0.5f * (1.0f - std::pow (pole, 512.0f)), 1.0e-4f);
    const float afterLoud = fx.getCurrentGain();

    rig.process (silence (512), 512);
    EXPECT_GT (fx.getCurrentGain(), 0.0f);
    EXPECT_LT (fx.getCurrentGain(), afterLoud);

    fx.setAttribute (GainCollector::Smoothing, 0.0f, juce::dontSendNotification);
    rig.process (silence (512), 512);
    EXPECT_EQ (fx.getCurrentGain(), 0.0f);
}

TEST (GainCollector, ModeAttackAndReleaseAreSavedButDoNotMeasure)
{
    EffectRig rig;
    auto& fx = rig.add<GainCollector>();
    fx.setAttribute (GainCollector::Mode, 2.7f, juce::dontSendNotification);
    fx.setAttribute (GainCollector::Attack, 10.0f, juce::dontSendNotification);
    fx.setAttribute (GainCollector::Release, 300.0f, juce::dontSendNotification);
    // Modes are whole numbers, so 2.7 is cut to 2. An index that is no parameter, such as 7, reads
    // -1.
    EXPECT_EQ (fx.getAttribute (GainCollector::Mode), 2.0f);
    EXPECT_EQ (fx.getAttribute (7), -1.0f);

    // With a 10 ms attack at work, 64 samples (about 1.5 ms) could not reach 0.3.
    rig.process (constant (64, 0.3f), 64);
    EXPECT_FLOAT_EQ (fx.getCurrentGain(), 0.3f);

    const auto state = fx.exportAsValueTree();
    EXPECT_EQ ((double) state["Release"], 300.0);
    EXPECT_EQ ((double) state["Mode"], 2.0);

    // A restored state sets "Smoothing" (missing: 0) and the rest.
    fx.restoreFromValueTree (partialState ("GainCollector", { { "Attack", 5.0 } }));
    EXPECT_EQ (fx.getAttribute (GainCollector::Smoothing), 0.0f);
    EXPECT_EQ (fx.getAttribute (GainCollector::Attack), 5.0f);
    // The release was 300 before the restore: a missing property overwrites the old value with 0
    // and does not keep it.
    EXPECT_EQ (fx.getAttribute (GainCollector::Release), 0.0f);
}

} // namespace GainCollectorTest
