// The Haas node: the delay each position gives at several rates, positions changed from inside
// the rendering (including a jump from one side to the other) at every block size against a
// model of whole-sample delays, blocks that are not stereo, resets, a new rate, independent
// voices, and positions that are not finite.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/fx/HaasNode.h"

namespace HaasNodeTest
{
using namespace vennet;
using namespace vennet::effecttest;

using MonoHaas = OvraDspNodeBase<fx::haas_impl<1>>;
using PolyHaas = OvraDspNodeBase<fx::haas_impl<256>>;

juce::ValueTree haasTree (double position)
{
    return withParameters (nodeTree ("h", "fx.haas"), { { "Position", position, -1.0, 1.0 } });
}

/** Output sample i is input sample i - delay(i) of its channel, 0 before the first. */
std::vector<std::vector<double>> delayModel (const Signal& x, double rate, double position, const std::vector<std::pair<int, double>>& schedule)
{
    std::vector<std::vector<double>> y (2);
    size_t next = 0;

    for (int i = 0; i < (int) x[0].size(); ++i)
    {
        if (next < schedule.size() && schedule[next].first == i)
            position = schedule[next++].second;

        const int d = juce::jmin (2047, (int) (std::abs (position) * 0.02 * rate));
        const int delays[2] = { position > 0.0 ? d : 0, position < 0.0 ? d : 0 };

        for (int c = 0; c < 2; ++c)
            y[(size_t) c].push_back (i - delays[c] >= 0 ? (double) x[(size_t) c][(size_t) (i - delays[c])] : 0.0);
    }

    return y;
}

TEST (HaasNode, EachPositionDelaysOneChannelByWholeSamples)
{
    struct Case
    {
        double rate, position;
        int left, right;
    };

    const Case cases[] = {
        { 44100.0, 1.0, 882, 0 },  { 44100.0, 0.5, 441, 0 },  { 44100.0, 0.1, 88, 0 },    { 44100.0, 0.3, 264, 0 },
        { 44100.0, -1.0, 0, 882 }, { 48000.0, 1.0, 960, 0 },  { 96000.0, 1.0, 1920, 0 }, { 192000.0, 1.0, 2047, 0 },
        { 44100.0, 0.0, 0, 0 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.rate) + " Hz, position " + juce::String (k.position));
        Rig rig;
        auto* node = dynamic_cast<MonoHaas*> (rig.add (haasTree (k.position)));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (k.rate, 512);
        EXPECT_EQ (node->getObject().getLine (0, 0).getDelayTimeSamples(), k.left);
        EXPECT_EQ (node->getObject().getLine (1, 0).getDelayTimeSamples(), k.right);

        const auto x = testSignal (2, 4096);
        const auto y = rig.render (x, 512);

        for (int c = 0; c < 2; ++c)
        {
            const int d = c == 0 ? k.left : k.right;

            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (y[(size_t) c][(size_t) i], i >= d ? x[(size_t) c][(size_t) (i - d)] : 0.0f) << c << " " << i;
        }
    }
}

TEST (HaasNode, PositionsChangedWhileRenderingJumpWithoutCrossfade)
{
    constexpr int length = 5000;
    const auto x = testSignal (2, length);

    // 1 to -1 at once: the left output skips 882 samples, the right repeats the last 882 of its
    // input; then back to the middle and to one side again.
    const std::vector<std::pair<int, double>> schedule { { 5, 1.0 }, { 1500, -1.0 }, { 2900, 0.0 }, { 3700, 0.3 } };
    const auto model = delayModel (x, sampleRate, 0.0, schedule);
    EXPECT_EQ (model[1][1500], (double) x[1][1500 - 882]);

    for (const auto& placement : changingPlacements)
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (placement.container) + (placement.polyphonic ? " poly" : " mono") + " block " + juce::String (blockSize));
            EXPECT_EQ (worstDifference (renderNode (haasTree (0.0), placement.container, blockSize, x, schedule, placement.polyphonic), model), 0.0);
        }
}

TEST (HaasNode, BlocksThatAreNotStereoPassAndResetsAndNewRatesRestartTheLines)
{
    Rig rig;
    auto* node = dynamic_cast<MonoHaas*> (rig.add (haasTree (0.5)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 512);

    for (const int numChannels : { 1, 4 })
    {
        juce::AudioSampleBuffer b (numChannels, 64);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                b.setSample (c, i, (float) (c * 100 + i + 1));

        const juce::AudioSampleBuffer before (b);
        Block d (b);
        node->process (d.d);
        std::array<float, 4> frame { 1.0f, 2.0f, 3.0f, 4.0f };
        node->processFrame (frame.data(), numChannels);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (b.getSample (c, i), before.getSample (c, i));

        EXPECT_EQ (frame, (std::array<float, 4> { 1.0f, 2.0f, 3.0f, 4.0f }));
    }

    // After a reset with 441 samples of delay: 441 zeros, then the input.
    rig.render (testSignal (2, 3000, 2.0), 512);
    node->reset();
    const auto x = testSignal (2, 1000);
    const auto y = rig.render (x, 512);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (y[0][(size_t) i], i < 441 ? 0.0f : x[0][(size_t) i - 441]) << i;

    EXPECT_EQ (y[1], x[1]);

    // A new rate recomputes the delay from the stored position.
    rig.network.prepareToPlay (96000.0, 512);
    EXPECT_EQ (node->getObject().getLine (0, 0).getDelayTimeSamples(), 960);
    EXPECT_FALSE (node->getObject().getLine (0, 0).isFading());
}

TEST (HaasNode, VoicesHaveTheirOwnLinesAndEveryVoiceTakesTheStoredPosition)
{
    Rig rig (true);
    auto* node = dynamic_cast<PolyHaas*> (rig.add (haasTree (-0.5)));
    ASSERT_NE (node, nullptr);
    auto& o = node->getObject();
    EXPECT_EQ (o.getLine (1, 0).getDelayTimeSamples(), 441);
    EXPECT_EQ (o.getLine (1, 30).getDelayTimeSamples(), 0);
    rig.network.prepareToPlay (sampleRate, 512);

    for (int v = 0; v < 256; ++v)
    {
        ASSERT_EQ (o.getLine (0, v).getDelayTimeSamples(), 0) << v;
        ASSERT_EQ (o.getLine (1, v).getDelayTimeSamples(), 441) << v;
    }

    // Voice 1 hears a signal, voice 2 starts silent a block later: nothing of voice 1 leaks in.
    const auto x = testSignal (2, 512);
    const auto a = rig.render (x, 512, {}, 1);
    const auto b = rig.render (x, 512, {}, 2);
    EXPECT_EQ (a, b);
    EXPECT_EQ (a[1][441], x[1][0]);
}

TEST (HaasNode, PositionsThatAreNotFiniteAreHeldOrRefused)
{
    fx::haas_impl<1> o;
    PrepareSpecs specs;
    specs.numChannels = 2;
    specs.blockSize = 64;
    specs.sampleRate = sampleRate;
    o.prepare (specs);

    struct Case
    {
        double position;
        int left, right;
    };

    for (const auto& k : { Case { std::numeric_limits<double>::infinity(), 882, 0 }, Case { std::numeric_limits<double>::quiet_NaN(), 882, 0 },
                           Case { -std::numeric_limits<double>::infinity(), 0, 882 }, Case { 1e300, 882, 0 } })
    {
        o.setPosition (k.position);
        EXPECT_EQ (o.getLine (0, 0).getDelayTimeSamples(), k.left) << k.position;
        EXPECT_EQ (o.getLine (1, 0).getDelayTimeSamples(), k.right) << k.position;
        EXPECT_TRUE (std::abs (o.getPosition()) <= 1.0);
    }
}
} // namespace HaasNodeTest
