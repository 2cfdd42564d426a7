// The envelope follower node in real networks at every block size (alone, in a frame chain and
// in a two-channel frame container) against a double-precision model, with attack and release
// changed from inside the rendering; the 20 ms rise, instant attack and release, magnitudes of
// negative samples, identical channels, reset, the unprepared follower, and values and samples
// that are not finite.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/dynamics/EnvelopeFollowerNode.h"

#include <cmath>
#include <limits>

namespace EnvelopeFollowerNodeTest
{
using namespace vennet;
using namespace vennet::effecttest;

using FollowerNode = OvraDspNodeBase<dynamics::envelope_follower>;

juce::ValueTree followerTree (double attack, double release)
{
    return withParameters (nodeTree ("f", "dynamics.envelope_follower"),
                           { { "Attack", attack, 0.0, 1000.0 }, { "Release", release, 0.0, 1000.0 } });
}

/** 1 % of a step left after the time; 0 follows at once. */
double coefficient (double ms, double rate)
{
    const double samples = (double) (float) ms * rate * 0.001;
    return samples > 0.0 ? std::exp (std::log (0.01) / samples) : 0.0;
}

/** The follower in double precision: the loudest channel of each sample, attack above the
    envelope, release otherwise, the envelope in every channel. Attack changes at scheduled
    samples. */
std::vector<std::vector<double>> followerModel (const Signal& x, double attack, double release, const std::vector<std::pair<int, double>>& schedule = {})
{
    std::vector<std::vector<double>> y (x.size());
    double e = 0.0;
    size_t next = 0;

    for (size_t i = 0; i < x[0].size(); ++i)
    {
        if (next < schedule.size() && schedule[next].first == (int) i)
            attack = schedule[next++].second;

        float level = 0.0f;

        for (const auto& channel : x)
            level = juce::jmax (level, std::abs (channel[i]));

        const double l = level;
        const double c = l > e ? coefficient (attack, sampleRate) : coefficient (release, sampleRate);
        e = (e - l) * c + l;

        for (auto& channel : y)
            channel.push_back ((double) (float) e);
    }

    return y;
}

TEST (EnvelopeFollowerNode, EveryBlockSizeAndPlacementFollowsTheModelWithAttackChangedWhileRendering)
{
    constexpr int length = 6000;
    auto x = testSignal (2, length);

    // Bursts and gaps, so attack and release both work.
    for (auto& channel : x)
        for (int i = 0; i < length; ++i)
            channel[(size_t) i] *= (i / 700) % 2 == 0 ? 1.0f : 0.05f;

    const auto plain = followerModel (x, 5.0, 30.0);

    for (const int blockSize : blockSizes)
        for (const char* placement : { "", "container.framex_block", "container.frame2_block" })
        {
            SCOPED_TRACE (juce::String (placement) + " block " + juce::String (blockSize));
            EXPECT_LT (worstDifference (renderNode (followerTree (5.0, 30.0), placement, blockSize, x), plain), 1e-7);
        }

    const std::vector<std::pair<int, double>> schedule { { 900, 0.0 }, { 2500, 40.0 }, { 4100, 1.5 } };
    const auto changed = followerModel (x, 5.0, 30.0, schedule);

    // One variant only: the mono networks' placements.
    for (const char* placement : { "container.framex_block", "container.midichain" })
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (placement) + " block " + juce::String (blockSize));
            EXPECT_LT (worstDifference (renderNode (followerTree (5.0, 30.0), placement, blockSize, x, schedule), changed), 1e-7);
        }
}

TEST (EnvelopeFollowerNode, RisesTo99PercentInTheAttackTimeAndZeroTimesFollowAtOnce)
{
    {
        Rig rig;
        ASSERT_NE (rig.add (followerTree (20.0, 50.0)), nullptr);
        rig.network.prepareToPlay (sampleRate, 512);
        Signal ones (2, std::vector<float> (1000, 1.0f));
        const auto y = rig.render (ones, 64);
        EXPECT_NEAR (y[0][881], 0.99, 1e-6) << "882 samples of 20 ms at 44.1 kHz";
        EXPECT_LT (y[0][880], 0.99f);
        EXPECT_EQ (y[0], y[1]);
    }

    // Attack and release 0: every output is the loudest magnitude of its own sample.
    Rig rig;
    ASSERT_NE (rig.add (followerTree (0.0, 0.0)), nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    const Signal x { { 0.0f, 0.7f, 0.2f, -0.9f, 0.1f, 0.0f }, { 0.1f, -0.3f, 0.25f, 0.5f, -0.4f, 0.0f } };
    const auto y = rig.render (x, 7);
    const std::vector<float> expected { 0.1f, 0.7f, 0.25f, 0.9f, 0.4f, 0.0f };
    EXPECT_EQ (y[0], expected);
    EXPECT_EQ (y[1], expected);
}

TEST (EnvelopeFollowerNode, FramesTakeTheMagnitudeAndResetStartsFromSilence)
{
    dynamics::envelope_follower o;
    PrepareSpecs specs;
    specs.numChannels = 2;
    specs.blockSize = 64;
    specs.sampleRate = sampleRate;
    o.prepare (specs);
    o.setAttack (0.0);

    float frame[2] = { -0.8f, 0.3f };
    o.processFrame (frame, 2);
    EXPECT_EQ (frame[0], 0.8f);
    EXPECT_EQ (frame[1], 0.8f);

    // Slow release: the envelope stays up, until a reset.
    o.setRelease (500.0);
    float quiet[2] = { 0.0f, 0.0f };
    o.processFrame (quiet, 2);
    EXPECT_GT (quiet[0], 0.79f);

    o.reset();
    juce::AudioSampleBuffer b (2, 16);
    b.clear();
    Block d (b);
    o.process (d.d);
    EXPECT_EQ (b.getMagnitude (0, 16), 0.0f);
    EXPECT_EQ (o.getEnvelope(), 0.0);

    // Empty frames give level 0 too.
    o.processFrame (nullptr, 0);
    EXPECT_EQ (o.getEnvelope(), 0.0);
}

TEST (EnvelopeFollowerNode, ZeroAttackBeforeAnyRateIsInstantAndLeavesTheReleaseCoefficient)
{
    dynamics::envelope_follower o;
    EXPECT_EQ (o.getFollower().attackCoefficient, -1.0);
    EXPECT_EQ (o.getFollower().releaseCoefficient, -1.0);

    o.setAttack (10.0); // no rate yet: only the time is kept
    EXPECT_EQ (o.getFollower().attackCoefficient, -1.0);
    o.setAttack (0.0);
    EXPECT_EQ (o.getFollower().attackCoefficient, 0.0);
    EXPECT_EQ (o.getFollower().releaseCoefficient, -1.0);

    // The node, built from a tree with attack 0, is in the same state before its prepare.
    Rig rig;
    auto* node = dynamic_cast<FollowerNode*> (rig.add (followerTree (0.0, 80.0)));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getObject().getFollower().attackCoefficient, 0.0);
    EXPECT_EQ (node->getObject().getFollower().releaseCoefficient, -1.0);
    EXPECT_EQ (node->getObject().getFollower().release, 80.0f);

    rig.network.prepareToPlay (48000.0, 512);
    EXPECT_EQ (node->getObject().getFollower().attackCoefficient, 0.0);
    EXPECT_DOUBLE_EQ (node->getObject().getFollower().releaseCoefficient, coefficient (80.0, 48000.0));
}

TEST (EnvelopeFollowerNode, ValuesAndSamplesThatAreNotFiniteAreRefusedOrForgotten)
{
    dynamics::envelope_follower o;
    PrepareSpecs specs;
    specs.numChannels = 2;
    specs.sampleRate = sampleRate;
    o.prepare (specs);
    o.setAttack (12.0);
    o.setRelease (34.0);
    const double attackCoefficient = o.getFollower().attackCoefficient;
    const double releaseCoefficient = o.getFollower().releaseCoefficient;

    for (const double v : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        o.setAttack (v);
        o.setRelease (v);
        EXPECT_EQ (o.getFollower().attack, 12.0f);
        EXPECT_EQ (o.getFollower().release, 34.0f);
        EXPECT_EQ (o.getFollower().attackCoefficient, attackCoefficient);
        EXPECT_EQ (o.getFollower().releaseCoefficient, releaseCoefficient);
    }

    // 1e30 ms is held at 1000 ms.
    o.setRelease (1e30);
    EXPECT_EQ (o.getFollower().release, 1000.0f);

    // An infinite sample: the block becomes silence and the envelope starts again.
    juce::AudioSampleBuffer b (2, 8);
    b.clear();
    b.setSample (1, 3, std::numeric_limits<float>::infinity());
    Block d (b);
    o.process (d.d);
    EXPECT_EQ (b.getMagnitude (0, 8), 0.0f);
    EXPECT_EQ (o.getEnvelope(), 0.0);
    float frame[2] = { 0.5f, -std::numeric_limits<float>::infinity() };
    o.processFrame (frame, 2);
    EXPECT_EQ (frame[0], 0.0f);
    EXPECT_EQ (o.getEnvelope(), 0.0);
}
} // namespace EnvelopeFollowerNodeTest
