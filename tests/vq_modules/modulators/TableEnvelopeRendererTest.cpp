#include "vq_modules/modulators/envelopes/TableEnvelopeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ovra
{
namespace tableEnvelopeRendererTest
{

using Env = TableEnvelopeRenderer;

void setLine (Table& t, float y0, float y1)
{
    juce::Array<Table::CurvePoint> points;
    points.add ({ 0.0f, y0, 0.5f });
    points.add ({ 1.0f, y1, 0.5f });
    t.setCurvePoints (points);
    t.fillLookUpTable();
}

struct TableEnvelopeFixture : public ::testing::Test
{
    TableEnvelopeFixture() { env.prepare (44100.0); }

    std::vector<float> render (int voice, int numValues)
    {
        std::vector<float> v ((size_t) numValues);
        env.computeBlock (voice, context, v.data(), 0, numValues);
        return v;
    }

    Env env { 4, 20.0f, 20.0f };
    EnvelopeVoiceContext context;
};

TEST_F (TableEnvelopeFixture, AttackPlaysTheTableThenSustainsAtOne)
{
    ASSERT_EQ (env.getAttackTable().getLengthInSamples(), 110);

    std::vector<float> v { env.startVoice (0, context, 1.0f, 1.0f) };
    const auto rest = render (0, 120);
    v.insert (v.end(), rest.begin(), rest.end());

    for (int k = 0; k < 108; ++k)
        ASSERT_FLOAT_EQ (v[(size_t) k], env.getAttackTable().getInterpolatedValue ((double) k)) << k;

    EXPECT_GT (v[50], 0.4f); // a rising line, not a constant
    EXPECT_EQ (v[108], 1.0f); // the 109th step
    EXPECT_EQ (env.getState (0).state, Env::sustainState);

    // A chain value of 0.5 halves the attack.
    env.startVoice (1, context, 0.5f, 1.0f);
    const auto half = render (1, 60);
    EXPECT_LT (half[52], 1.0f);
    EXPECT_EQ (half[53], 1.0f);

    // A chain value of 0 skips the attack.
    EXPECT_EQ (env.startVoice (2, context, 0.0f, 1.0f), 1.0f);
}

TEST_F (TableEnvelopeFixture, SustainIsOneWhateverTheTableEndsOn)
{
    setLine (env.getAttackTable(), 0.0f, 0.5f);
    env.startVoice (0, context, 1.0f, 1.0f);
    const auto v = render (0, 120);
    EXPECT_LT (v[100], 0.5f);
    EXPECT_EQ (v[119], 1.0f);
    EXPECT_TRUE (env.isPlaying (0, context));
}

TEST_F (TableEnvelopeFixture, SilentTableEndMakesAOneShot)
{
    setLine (env.getAttackTable(), 1.0f, 0.005f);
    env.startVoice (0, context, 1.0f, 1.0f);
    const auto attack = render (0, 108);
    EXPECT_EQ (env.getState (0).state, Env::releaseState);
    EXPECT_EQ (env.getState (0).releaseStartLevel, attack[107]); // released from the last attack value
    EXPECT_LT (attack[107], 0.03f);

    render (0, 120);
    EXPECT_FALSE (env.isPlaying (0, context));
}

TEST_F (TableEnvelopeFixture, ReleaseIsScaledByTheLevelAtNoteOff)
{
    setLine (env.getAttackTable(), 0.4f, 0.4f);
    env.startVoice (0, context, 1.0f, 1.0f);
    render (0, 10);
    env.stopVoice (0, context);

    const auto v = render (0, 120);
    for (int k = 0; k < 108; ++k)
        ASSERT_FLOAT_EQ (v[(size_t) k], 0.4f * env.getReleaseTable().getInterpolatedValue ((double) k + 1.0)) << k;

    EXPECT_EQ (v[108], 0.0f);
    EXPECT_FALSE (env.isPlaying (0, context));
}

TEST_F (TableEnvelopeFixture, PositionReportFollowsTheLastStartedVoice)
{
    context.lastStartedVoice = 0;
    env.startVoice (0, context, 1.0f, 1.0f);
    render (0, 10);
    ASSERT_EQ (env.getPositionReport().numEntries, 1);
    EXPECT_EQ (env.getPositionReport().entries[0].table, 0);
    EXPECT_FLOAT_EQ (env.getPositionReport().entries[0].position, 2.0f / 110.0f);

    render (1, 4); // another voice: nothing to report
    EXPECT_EQ (env.getPositionReport().numEntries, 0);

    render (0, 120);
    render (0, 1);
    ASSERT_EQ (env.getPositionReport().numEntries, 2);
    EXPECT_EQ (env.getPositionReport().entries[0].position, 1.0f);
    EXPECT_EQ (env.getPositionReport().entries[1].table, 1);
}

TEST_F (TableEnvelopeFixture, Monophonic)
{
    context.monophonic = true;
    context.retrigger = false;
    context.heldKeyCount = 1;
    env.startVoice (0, context, 1.0f, 1.0f);
    render (0, 20);
    const float position = env.getState (-1).position;

    context.heldKeyCount = 2; // legato
    env.startVoice (1, context, 1.0f, 1.0f);
    EXPECT_EQ (env.getState (-1).position, position + 1.0f);
    EXPECT_EQ (env.getState (-1).state, Env::attackState);

    context.heldKeyCount = 1;
    env.stopVoice (1, context);
    EXPECT_EQ (env.getState (-1).state, Env::attackState);
    context.heldKeyCount = 0;
    env.stopVoice (0, context);
    EXPECT_EQ (env.getState (-1).state, Env::releaseState);
    EXPECT_TRUE (env.isPlaying (0, context));

    // With Retrigger a new key while others are held glides to the table start, then attacks.
    context.retrigger = true;
    context.heldKeyCount = 2;
    const float before = env.getState (-1).current;
    EXPECT_FLOAT_EQ (env.startVoice (0, context, 1.0f, 1.0f), before - 0.005f);
    EXPECT_EQ (env.getState (-1).state, Env::retriggerState);
}

TEST_F (TableEnvelopeFixture, StoredStateAndAttributes)
{
    EXPECT_EQ (env.getAttribute (4), -1.0f);
    EXPECT_EQ (env.getAttackTable().getXValueText (0.5f), "10 ms");
    EXPECT_EQ (Env::getAttributeDefault (Env::Release), 20.0f);

    env.setAttribute (Env::Attack, 0.0f);
    EXPECT_EQ (env.getAttackTable().getLengthInSamples(), 0);
    EXPECT_EQ (env.startVoice (0, context, 1.0f, 1.0f), 1.0f);

    env.setAttribute (Env::Attack, 35.0f);
    setLine (env.getAttackTable(), 0.2f, 0.9f);

    juce::ValueTree v ("Processor");
    env.exportProperties (v);
    EXPECT_EQ ((double) v.getProperty ("Attack"), 35.0);
    EXPECT_TRUE (v.hasProperty ("AttackTableData"));

    Env copy (2, 20.0f, 20.0f);
    copy.prepare (44100.0);
    copy.restoreProperties (v);
    EXPECT_EQ (copy.getAttribute (Env::Attack), 35.0f);
    EXPECT_EQ (copy.getAttackTable().getCurvePoints(), env.getAttackTable().getCurvePoints());
    EXPECT_EQ (copy.getReleaseTable().getCurvePoints(), env.getReleaseTable().getCurvePoints());
    EXPECT_GT (copy.getReleaseTable().getTableValue (0), copy.getReleaseTable().getTableValue (511));

    // Without table data both tables are the default rising line; without times they are 0.
    copy.restoreProperties (juce::ValueTree ("Processor"));
    EXPECT_EQ (copy.getAttribute (Env::Release), 0.0f);
    EXPECT_LT (copy.getReleaseTable().getTableValue (0), copy.getReleaseTable().getTableValue (511));
    EXPECT_EQ (copy.getTable (2), nullptr);
}

// Attack and release have no upper bound: 1e30 ms or an infinity is a length past what an int
// holds (once an overflow to a negative length), and NaN or a negative time is no length.
TEST_F (TableEnvelopeFixture, UnboundedAndHostileTimesGiveLengthsInRangeAndValuesInZeroToOne)
{
    const float times[] = { 1.0e30f, std::numeric_limits<float>::infinity(), std::nanf (""), -5.0f, 4.0e5f };

    for (float t : times)
    {
        env.setAttribute (Env::Attack, t);
        env.setAttribute (Env::Release, t);
        EXPECT_GE (env.getAttackTable().getLengthInSamples(), 0) << t;
        EXPECT_GE (env.getReleaseTable().getLengthInSamples(), 0) << t;

        for (float chainValue : { 1.0f, 0.0f })
        {
            const float first = env.startVoice (0, context, chainValue, 1.0f);
            auto values = render (0, 2000);
            env.stopVoice (0, context);
            const auto released = render (0, 2000);
            values.push_back (first);
            values.insert (values.end(), released.begin(), released.end());

            for (float v : values)
                ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << t << " " << chainValue << " " << v;
        }
    }

    EXPECT_EQ (env.getAttackTable().getLengthInSamples(), 2205000) << "400 s at the control rate of 5512.5 Hz";
    env.setAttribute (Env::Attack, 1.0e30f);
    EXPECT_EQ (env.getAttackTable().getLengthInSamples(), std::numeric_limits<int>::max());
}

} // namespace tableEnvelopeRendererTest
} // namespace ovra
