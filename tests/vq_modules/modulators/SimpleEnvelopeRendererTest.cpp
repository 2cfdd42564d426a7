#include "vq_modules/modulators/envelopes/SimpleEnvelopeRenderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace ovra
{
namespace
{

constexpr float tolerance = 1.0e-5f;

struct SimpleEnvelopeFixture : public ::testing::Test
{
    SimpleEnvelopeFixture() { env.prepare (44100.0); }

    std::vector<float> render (int voice, int numValues)
    {
        std::vector<float> v ((size_t) numValues);
        env.computeBlock (voice, context, v.data(), 0, numValues);
        return v;
    }

    /** Index of the first value at or below zero (the step that ends the release). */
    static int firstZero (const std::vector<float>& v)
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] <= 0.0f)
                return (int) i;
        return -1;
    }

    SimpleEnvelopeRenderer env { 4 };
    EnvelopeVoiceContext context;
};

TEST_F (SimpleEnvelopeFixture, DefaultAttackTraceAt44k)
{
    EXPECT_FLOAT_EQ (env.getControlRate(), 5512.5f);
    EXPECT_EQ (env.startVoice (0, context, 1.0f), 0.0f);

    const auto v = render (0, 40);
    EXPECT_NEAR (v[0], 0.036281f, tolerance);
    EXPECT_NEAR (v[26], 0.979592f, tolerance);

    for (int i = 27; i < 40; ++i)
        EXPECT_EQ (v[(size_t) i], 1.0f) << i;

    EXPECT_EQ (env.getState (0).state, SimpleEnvelopeRenderer::sustainState);
}

TEST_F (SimpleEnvelopeFixture, ReleaseFromOneEndsAtTheExpectedStep)
{
    struct Case { bool linear; int lastStep; };

    for (auto c : { Case { true, 56 }, Case { false, 51 } })
    {
        env.setAttribute (SimpleEnvelopeRenderer::LinearMode, c.linear ? 1.0f : 0.0f);
        env.startVoice (1, context, 0.0f); // immediate attack
        EXPECT_EQ (render (1, 1)[0], 1.0f);

        env.stopVoice (1, context);
        const auto v = render (1, 80);
        EXPECT_EQ (firstZero (v) + 1, c.lastStep) << "linear " << c.linear;
        EXPECT_GT (v[(size_t) c.lastStep - 2], 0.0f);
        EXPECT_FALSE (env.isPlaying (1, context));
    }
}

TEST_F (SimpleEnvelopeFixture, ExponentialAttackReachesOneAtTheNominalStep)
{
    env.setAttribute (SimpleEnvelopeRenderer::LinearMode, 0.0f);
    env.setAttribute (SimpleEnvelopeRenderer::Attack, 10.0f); // 55.125 steps

    EXPECT_EQ (env.startVoice (0, context, 1.0f), 0.0f);
    const auto v = render (0, 70);

    EXPECT_LT (v[54], 1.0f);
    EXPECT_EQ (v[55], 1.0f); // step 56, the first at or after 55.125
}

TEST_F (SimpleEnvelopeFixture, AttackFactorAndZeroAttack)
{
    env.startVoice (0, context, 0.5f); // half of 5 ms: 13.78 steps
    const auto half = render (0, 20);
    EXPECT_LT (half[12], 1.0f);
    EXPECT_EQ (half[13], 1.0f);

    env.setAttribute (SimpleEnvelopeRenderer::Attack, -3.0f);
    EXPECT_EQ (env.getAttribute (SimpleEnvelopeRenderer::Attack), 0.0f);
    EXPECT_EQ (env.startVoice (1, context, 1.0f), 1.0f);
    EXPECT_EQ (render (1, 1)[0], 1.0f);
}

TEST_F (SimpleEnvelopeFixture, NoteOffDuringAttackAndOnIdleVoice)
{
    env.startVoice (0, context, 1.0f);
    const auto rise = render (0, 10);
    env.stopVoice (0, context);
    const auto fall = render (0, 1);
    EXPECT_NEAR (fall[0], rise[9] - 1.0f / 55.125f, tolerance);

    // An idle voice sent into release returns to idle with value 0 on the next step.
    env.stopVoice (2, context);
    EXPECT_TRUE (env.isPlaying (2, context));
    EXPECT_EQ (render (2, 1)[0], 0.0f);
    EXPECT_FALSE (env.isPlaying (2, context));

    // A restarted voice starts from 0 again.
    env.startVoice (0, context, 1.0f);
    EXPECT_NEAR (render (0, 1)[0], 0.036281f, tolerance);
}

TEST_F (SimpleEnvelopeFixture, MonophonicLegatoAndRetrigger)
{
    context.monophonic = true;
    context.retrigger = false;
    context.heldKeyCount = 1;
    env.startVoice (0, context, 1.0f);
    const auto first = render (0, 5);

    // A second held key changes nothing.
    context.heldKeyCount = 2;
    EXPECT_EQ (env.startVoice (1, context, 1.0f), first[4]);
    EXPECT_NEAR (render (0, 1)[0], first[4] + 1.0f / 27.5625f, tolerance);

    // Releasing one of two keys keeps it; releasing the last releases it.
    context.heldKeyCount = 1;
    env.stopVoice (1, context);
    EXPECT_EQ (env.getState (-1).state, SimpleEnvelopeRenderer::attackState);
    context.heldKeyCount = 0;
    env.stopVoice (0, context);
    EXPECT_EQ (env.getState (-1).state, SimpleEnvelopeRenderer::releaseState);
    EXPECT_TRUE (env.isPlaying (0, context));

    // With Retrigger the attack restarts from the current value.
    const float before = render (0, 1)[0];
    context.retrigger = true;
    context.heldKeyCount = 1;
    env.startVoice (0, context, 1.0f);
    EXPECT_NEAR (render (0, 1)[0], before + 1.0f / 27.5625f, tolerance);

    env.reset (0, context); // nothing in monophonic mode
    EXPECT_GT (env.getState (-1).current, 0.0f);
}

TEST_F (SimpleEnvelopeFixture, SwitchingModeRecomputesTheReleaseAtOnce)
{
    env.startVoice (0, context, 0.0f);
    render (0, 1);
    env.stopVoice (0, context);
    env.setAttribute (SimpleEnvelopeRenderer::LinearMode, 0.0f);
    const auto v = render (0, 80);
    EXPECT_EQ (firstZero (v) + 1, 51);
}

TEST_F (SimpleEnvelopeFixture, StoredStateRoundTripAndMissingKeys)
{
    env.setAttribute (SimpleEnvelopeRenderer::Attack, 12.5f);
    env.setAttribute (SimpleEnvelopeRenderer::Release, 250.0f);
    env.setAttribute (SimpleEnvelopeRenderer::LinearMode, 0.0f);

    juce::ValueTree v ("Processor");
    env.exportProperties (v);
    EXPECT_TRUE (v.getProperty ("Attack").isDouble());
    EXPECT_EQ ((double) v.getProperty ("LinearMode"), 0.0);

    SimpleEnvelopeRenderer copy (4);
    copy.prepare (44100.0);
    copy.restoreProperties (v);
    for (int i = SimpleEnvelopeRenderer::Attack; i < SimpleEnvelopeRenderer::numAttributes; ++i)
        EXPECT_EQ (copy.getAttribute (i), env.getAttribute (i)) << i;

    copy.restoreProperties (juce::ValueTree ("Processor"));
    EXPECT_EQ (copy.getAttribute (SimpleEnvelopeRenderer::Attack), 0.0f);
    EXPECT_EQ (copy.getAttribute (SimpleEnvelopeRenderer::Release), 0.0f);
    EXPECT_EQ (copy.getAttribute (SimpleEnvelopeRenderer::LinearMode), 1.0f);

    // A restored exponential mode governs the release at once, not only after the next change.
    juce::ValueTree exponential ("Processor");
    exponential.setProperty ("Attack", 5.0, nullptr).setProperty ("Release", 10.0, nullptr)
               .setProperty ("LinearMode", 0.0, nullptr);
    copy.restoreProperties (exponential);
    copy.startVoice (0, context, 0.0f);
    std::vector<float> trace (80);
    copy.computeBlock (0, context, trace.data(), 0, 1);
    copy.stopVoice (0, context);
    copy.computeBlock (0, context, trace.data(), 0, 80);
    EXPECT_EQ (firstZero (trace) + 1, 51);

    EXPECT_EQ (SimpleEnvelopeRenderer::getAttributeDefault (SimpleEnvelopeRenderer::Release), 10.0f);
    EXPECT_EQ (SimpleEnvelopeRenderer::getAttributeDefault (5), -1.0f);
    EXPECT_EQ (env.getAttribute (5), -1.0f);
}

// Whenever the renderer calls a voice steady, the block it would compute is that value throughout
// and leaves the state as it was: through attack, hold, release and idle, both modes, and for a
// voice index it does not have.
TEST_F (SimpleEnvelopeFixture, SteadyAnswersAreTheBlocksComputeWouldWrite)
{
    for (const bool linear : { true, false })
    {
        env.setAttribute (SimpleEnvelopeRenderer::LinearMode, linear ? 1.0f : 0.0f);
        env.startVoice (2, context, 1.0f);
        int steadyBlocks = 0, movingBlocks = 0;

        for (int block = 0; block < 60; ++block)
        {
            if (block == 30)
                env.stopVoice (2, context);

            float value = -1.0f;
            const bool steady = env.getSteadyValue (2, false, value);
            const auto before = env.getState (2);
            const auto v = render (2, 8);

            if (! steady)
            {
                ++movingBlocks;
                continue;
            }

            ++steadyBlocks;
            for (float x : v)
                ASSERT_EQ (x, value) << "block " << block;
            EXPECT_EQ (env.getState (2).state, before.state);
            EXPECT_EQ (env.getState (2).current, before.current);
        }

        // Held and idle blocks both came up, and the moving ones were never called steady.
        EXPECT_GT (steadyBlocks, 20);
        EXPECT_GT (movingBlocks, 3);
        EXPECT_EQ (env.getState (2).state, SimpleEnvelopeRenderer::idleState);
    }

    float value = 0.5f;
    EXPECT_FALSE (env.getSteadyValue (4, false, value));
    EXPECT_FALSE (env.getSteadyValue (-1, false, value));
    EXPECT_EQ (value, 0.5f);
}

} // namespace
} // namespace ovra
