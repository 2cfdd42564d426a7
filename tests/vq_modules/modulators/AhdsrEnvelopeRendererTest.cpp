#include "vq_modules/modulators/envelopes/AhdsrEnvelopeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ovra
{
namespace
{

using Env = AhdsrEnvelopeRenderer;

struct AhdsrFixture : public ::testing::Test
{
    AhdsrFixture() { env.prepare (44100.0); }

    std::vector<float> render (int voice, int numValues)
    {
        std::vector<float> v ((size_t) numValues);
        env.computeBlock (voice, context, v.data(), 0, numValues);
        return v;
    }

    /** Steps the voice one value at a time until the state leaves `state`; returns the index of
        the step that left it (counting the startVoice step as 0), or -1. */
    int stepsUntilLeaving (int voice, int state, int limit = 2000)
    {
        for (int i = 1; i < limit; ++i)
        {
            render (voice, 1);
            if (env.getState (voice).state != state)
                return i;
        }
        return -1;
    }

    Env env { 4 };
    EnvelopeVoiceContext context;
};

TEST_F (AhdsrFixture, DefaultTraceAttackHoldDecay)
{
    EXPECT_FLOAT_EQ (env.getHoldLengthInSteps(), 55.125f);

    // Attack 20 ms with ratio 0.01: 110.25 steps to the attack level.
    const double n = 5512.5 * 0.02;
    const double c = std::pow (0.01, 1.0 / n);
    const double base = (c - 1.0) / (0.01 - 1.0);

    const float first = env.startVoice (0, context, {});
    EXPECT_NEAR (first, base, 1.0e-6);

    auto v = render (0, 200);
    EXPECT_NEAR (v[0], c * base + base, 1.0e-5);
    EXPECT_LT (v[108], 1.0f); // the 111th value (counting the start) ends the attack
    EXPECT_EQ (v[109], 1.0f);

    // The hold keeps 1 for 55 steps; the 56th hold step already decays (to 0 dB: at once sustain).
    for (int i = 110; i < 165; ++i)
        ASSERT_EQ (v[(size_t) i], 1.0f) << i;
    EXPECT_EQ (env.getState (0).state, Env::sustainState);
    EXPECT_TRUE (env.isPlaying (0, context));
}

TEST_F (AhdsrFixture, StageShortcuts)
{
    struct Case
    {
        const char* name;
        float attack, attackLevelDb, hold, decay, sustainDb;
        int expectedStateAfterStart;
        float expectedFirstValue;
    };

    const float minus6 = std::pow (10.0f, -6.0f * 0.05f);

    const Case cases[] = {
        // Attack 0: the first step returns the attack level and already counts as a hold step.
        { "attack 0", 0.0f, 0.0f, 10.0f, 300.0f, -6.0f, Env::holdState, 1.0f },
        // Attack and hold 0, decay 0: the same step runs through to the sustain level.
        { "attack, hold, decay 0", 0.0f, 0.0f, 0.0f, 0.0f, -6.0f, Env::sustainState, minus6 },
    };

    for (const auto& c : cases)
    {
        Env e (1);
        e.prepare (44100.0);
        e.setAttribute (Env::Attack, c.attack);
        e.setAttribute (Env::AttackLevel, c.attackLevelDb);
        e.setAttribute (Env::Hold, c.hold);
        e.setAttribute (Env::Decay, c.decay);
        e.setAttribute (Env::Sustain, c.sustainDb);

        EXPECT_FLOAT_EQ (e.startVoice (0, context, {}), c.expectedFirstValue) << c.name;
        EXPECT_EQ (e.getState (0).state, c.expectedStateAfterStart) << c.name;
    }

    // Attack 0: hold counter 1 after the start, so the 55th further step moves on to decay.
    env.setAttribute (Env::Attack, 0.0f);
    env.setAttribute (Env::Sustain, -6.0f);
    env.startVoice (0, context, {});
    EXPECT_EQ (env.getState (0).holdCounter, 1);
    EXPECT_EQ (stepsUntilLeaving (0, Env::holdState), 55);

    // Decay 0: the step that ends the hold already returns the sustain level.
    env.setAttribute (Env::Decay, 0.0f);
    env.startVoice (1, context, {});
    const auto v = render (1, 60);
    EXPECT_EQ (v[53], 1.0f);
    EXPECT_FLOAT_EQ (v[54], minus6);
}

TEST_F (AhdsrFixture, AttackLevelAtOrBelowSustainEndsInSustain)
{
    // Equal levels, and an attack level below the sustain level: the attack curve aims at the
    // attack level, so the stage ends when it reaches that level, jumping to the sustain level.
    for (float attackLevelDb : { -6.0f, -12.0f })
    {
        Env e (1);
        e.prepare (44100.0);
        e.setAttribute (Env::Attack, 5.0f); // 27.5625 steps
        e.setAttribute (Env::AttackLevel, attackLevelDb);
        e.setAttribute (Env::Sustain, -6.0f);

        e.startVoice (0, context, {});
        std::vector<float> v (40);
        e.computeBlock (0, context, v.data(), 0, 40);
        EXPECT_EQ (e.getState (0).state, Env::sustainState) << attackLevelDb;
        EXPECT_LT (v[25], std::pow (10.0f, attackLevelDb * 0.05f)) << attackLevelDb;
        EXPECT_FLOAT_EQ (v[26], std::pow (10.0f, -6.0f * 0.05f)) << attackLevelDb;
    }
}

TEST_F (AhdsrFixture, SilentSustainEndsTheVoiceAndReleaseFromAttack)
{
    env.setAttribute (Env::Attack, 0.0f);
    env.setAttribute (Env::Hold, 0.0f);
    env.setAttribute (Env::Decay, 20.0f);
    env.setAttribute (Env::Sustain, -100.0f);
    env.startVoice (0, context, {});
    EXPECT_GT (stepsUntilLeaving (0, Env::decayState), 0);
    EXPECT_EQ (env.getState (0).state, Env::idleState);
    EXPECT_FALSE (env.isPlaying (0, context));

    // A note-off during the attack releases from the value reached.
    env.setAttribute (Env::Attack, 20.0f);
    env.setAttribute (Env::Release, 0.0f);
    EXPECT_EQ (env.getAttribute (Env::Release), 1.0f);
    env.startVoice (1, context, {});
    const float reached = render (1, 10)[9];
    env.stopVoice (1, context);
    const auto& s = env.getState (1);
    const float expected = s.releaseCoefficient * reached + s.releaseBase;
    EXPECT_FLOAT_EQ (render (1, 1)[0], expected > 0.001f ? expected : 0.0f);
}

TEST_F (AhdsrFixture, SustainChangeGlidesOverTheSameStepsInBlocksOfAnyLength)
{
    // From 1 to silence in 64 straight steps, then silence, whether the values come in blocks of
    // 1, 7, 8 or 100.
    for (const int blockValues : { 1, 7, 8, 100 })
    {
        Env e (4);
        e.prepare (44100.0);
        e.setAttribute (Env::Attack, 0.0f);
        e.setAttribute (Env::Hold, 0.0f);
        e.setAttribute (Env::Decay, 0.0f);
        e.startVoice (0, context, {});
        ASSERT_EQ (e.getState (0).state, Env::sustainState);

        e.setAttribute (Env::Sustain, -100.0f);
        std::vector<float> v (200), block ((size_t) blockValues);
        for (int done = 0; done < (int) v.size(); done += blockValues)
        {
            const int n = std::min (blockValues, (int) v.size() - done);
            e.computeBlock (0, context, block.data(), 0, n);
            std::copy (block.begin(), block.begin() + n, v.begin() + done);
        }

        for (int i = 0; i < (int) v.size(); ++i)
            ASSERT_NEAR (v[(size_t) i], i < Env::sustainGlideSteps ? 1.0 - (double) i / Env::sustainGlideSteps : 0.0, 1.0e-6)
                << "blocks of " << blockValues << ", value " << i;
    }
}

TEST_F (AhdsrFixture, ZeroAttackTimeFactorEndsTheAttackAtOnce)
{
    env.setAttribute (Env::Sustain, -6.0f);
    Env::NoteFactors f;
    f.attackTime = 0.0f;
    EXPECT_EQ (env.startVoice (0, context, f), 1.0f);
    EXPECT_EQ (env.getState (0).state, Env::holdState);

    // An attack level above 0 dB is reached too, instead of holding the note at 1 in its attack.
    env.setAttribute (Env::AttackLevel, 6.0f);
    const float louder = std::pow (10.0f, 6.0f * 0.05f);
    EXPECT_FLOAT_EQ (env.startVoice (1, context, f), louder);
    EXPECT_EQ (env.getState (1).state, Env::holdState);

    env.setAttribute (Env::Attack, 0.5f); // below 1 ms: immediate as well
    EXPECT_FLOAT_EQ (env.startVoice (2, context, {}), louder);
    EXPECT_EQ (env.getState (2).state, Env::holdState);
}

TEST_F (AhdsrFixture, AttackRatioOfOneGivesAStraightLine)
{
    // The exact ratio 1 and the curve values whose ratio rounds to about 1.
    const auto exact = env.calculateCoefficients (20.0f, 1.0f, 1.0f);
    EXPECT_EQ (exact.coefficient, 1.0f);
    EXPECT_FLOAT_EQ (exact.base, 1.0f / 110.25f);

    for (float curve : { 0.495f, 0.505f })
    {
        env.setAttribute (Env::AttackCurve, curve);
        EXPECT_NEAR (env.getAttackRatio(), 1.0f, 1.0e-3f) << curve;

        env.startVoice (0, context, {});
        const auto v = render (0, 112);
        for (float x : v)
            ASSERT_TRUE (std::isfinite (x)) << curve;

        EXPECT_NEAR (v[50], 52.0f / 110.25f, 1.0e-4f) << curve;
        EXPECT_LT (v[108], 1.0f);
        EXPECT_EQ (v[109], 1.0f);
    }
}

TEST_F (AhdsrFixture, MonophonicLegatoKeepsTheRunningEnvelope)
{
    context.monophonic = true;
    context.retrigger = false;
    context.heldKeyCount = 1;
    env.startVoice (0, context, {});
    const auto first = render (0, 5);

    context.heldKeyCount = 2;
    const float legato = env.startVoice (1, context, {});
    const auto& s = env.getState (-1);
    EXPECT_GT (legato, first[4]);
    EXPECT_EQ (s.state, Env::attackState);

    context.heldKeyCount = 0;
    env.stopVoice (0, context);
    EXPECT_EQ (s.state, Env::attackState); // the release waits for the next handled event
    env.handleEvent (context);
    EXPECT_EQ (s.state, Env::releaseState);
    EXPECT_TRUE (env.isPlaying (0, context));
}

TEST_F (AhdsrFixture, AttributesAndStoredState)
{
    EXPECT_EQ (env.getAttribute (Env::AttackCurve), 0.0f);
    EXPECT_EQ (Env::getAttributeDefault (Env::AttackCurve), 1.0f);
    EXPECT_EQ (Env::getAttributeDefault (11), -1.0f);
    EXPECT_EQ (env.getAttribute (11), -1.0f);

    env.setAttribute (Env::EcoMode, 0.0f);
    EXPECT_EQ (env.getAttribute (Env::EcoMode), 1.0f);

    env.setAttribute (Env::Sustain, -120.0f);
    EXPECT_EQ (env.getAttribute (Env::Sustain), -100.0f);
    env.setAttribute (Env::AttackLevel, -6.0f);
    EXPECT_NEAR (env.getAttribute (Env::AttackLevel), -6.0f, 1.0e-4f);

    env.setAttribute (Env::Attack, 33.0f);
    env.setAttribute (Env::Decay, 120.0f);
    env.setAttribute (Env::AttackCurve, 0.8f);
    env.setAttribute (Env::DecayCurve, 0.3f);

    juce::ValueTree v ("Processor");
    env.exportProperties (v);
    EXPECT_EQ (v.getNumProperties(), 9);
    EXPECT_EQ (v.getPropertyName (0).toString(), "AttackCurve");
    EXPECT_EQ (v.getPropertyName (8).toString(), "EcoMode");
    EXPECT_EQ ((double) v.getProperty ("EcoMode"), 1.0);

    Env copy (4);
    copy.prepare (44100.0);
    copy.restoreProperties (v);
    for (int i = Env::Attack; i < Env::numAttributes; ++i)
        EXPECT_NEAR (copy.getAttribute (i), env.getAttribute (i), 1.0e-4f) << i;

    // Missing curves restore as 1 (ratio 100, target ratio 1e-4); the rest as 0.
    copy.restoreProperties (juce::ValueTree ("Processor"));
    EXPECT_FLOAT_EQ (copy.getAttackRatio(), 100.0f);
    EXPECT_FLOAT_EQ (copy.getTargetRatio(), 1.0e-4f);
    EXPECT_EQ (copy.getAttribute (Env::Attack), 0.0f);
    EXPECT_EQ (copy.getAttribute (Env::Release), 1.0f);
    EXPECT_EQ (copy.getAttribute (Env::Sustain), 0.0f);

    Env fresh (1);
    EXPECT_FLOAT_EQ (fresh.getAttackRatio(), 0.01f);
    EXPECT_FLOAT_EQ (fresh.getTargetRatio(), 1.0e-7f);
}

TEST_F (AhdsrFixture, DisplayFollowsTheLastStartedVoice)
{
    context.lastStartedVoice = 2;
    context.uptime = 1.5;
    env.startVoice (2, context, {});
    EXPECT_EQ (env.getDisplayRecord().get().state, Env::attackState);
    EXPECT_EQ (env.getDisplayRecord().get().time, 1.5);

    context.uptime = 2.0;
    env.computeBlock (1, context, std::vector<float> (8).data(), 0, 8); // another voice: no change
    EXPECT_EQ (env.getDisplayRecord().get().time, 1.5);

    env.stopVoice (2, context);
    render (2, 1);
    EXPECT_EQ (env.getDisplayRecord().get().state, Env::releaseState);
    EXPECT_EQ (env.getDisplayRecord().get().time, 2.0);

    env.reset (2, context);
    EXPECT_EQ (env.getDisplayRecord().get().state, Env::idleState);
}

// Whenever the renderer calls a voice steady, the block it would compute is that value throughout
// and leaves the state as it was: through attack, hold, decay, a sustain that glides to a new
// level, release and idle; and never for a voice index it does not have.
TEST_F (AhdsrFixture, SteadyAnswersAreTheBlocksComputeWouldWrite)
{
    env.startVoice (1, context, {});
    int steadyBlocks = 0, movingBlocks = 0;

    for (int block = 0; block < 400; ++block)
    {
        if (block == 150)
            env.setAttribute (Env::Sustain, -12.0f);
        if (block == 250)
            env.stopVoice (1, context);

        float value = -1.0f;
        const bool steady = env.getSteadyValue (1, false, value);
        const auto before = env.getState (1);
        const auto v = render (1, 8);

        if (! steady)
        {
            ++movingBlocks;
            continue;
        }

        ++steadyBlocks;
        for (float x : v)
            ASSERT_EQ (x, value) << "block " << block;
        EXPECT_EQ (env.getState (1).state, before.state);
        EXPECT_EQ (env.getState (1).current, before.current);
        EXPECT_EQ (env.getState (1).lastSustainLevel, before.lastSustainLevel);
    }

    EXPECT_GT (steadyBlocks, 50);
    EXPECT_GT (movingBlocks, 10);

    float value = 0.5f;
    EXPECT_FALSE (env.getSteadyValue (4, false, value));
    EXPECT_FALSE (env.getSteadyValue (-1, false, value));
    EXPECT_EQ (value, 0.5f);
}

} // namespace
} // namespace ovra
