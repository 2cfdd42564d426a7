// The sample-and-hold node in mono and polyphonic networks: the hold pattern of a few counts,
// sampling points that do not move with the block size or between frames and blocks, counts
// changed from inside the rendering against a double-precision model, resets, independent voices
// and blocks wider than the held channels.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/fx/SampleAndHoldNode.h"

namespace SampleAndHoldNodeTest
{
using namespace vennet;
using namespace vennet::effecttest;

using PolyHold = OvraDspNodeBase<fx::sampleandhold_impl<256>>;

juce::ValueTree holdTree (double counter)
{
    return withParameters (nodeTree ("sh", "fx.sampleandhold"), { { "Counter", counter, 1.0, 64.0 } });
}

/** The hold in double precision; a count takes effect before the sample it is scheduled at. */
std::vector<std::vector<double>> holdModel (const Signal& x, double counter, const std::vector<std::pair<int, double>>& schedule)
{
    auto factorOf = [] (double v) { return (int) std::nearbyint (juce::jlimit (1.0, 44100.0, v)); };
    std::vector<std::vector<double>> y (x.size());
    std::vector<double> held (x.size(), 0.0);
    int factor = factorOf (counter), countdown = 0;
    size_t next = 0;

    for (size_t i = 0; i < x[0].size(); ++i)
    {
        if (next < schedule.size() && schedule[next].first == (int) i)
            factor = factorOf (schedule[next++].second);

        if (countdown == 0)
        {
            for (size_t c = 0; c < x.size(); ++c)
                held[c] = x[c][i];

            countdown = factor + 1;
        }

        for (size_t c = 0; c < x.size(); ++c)
            y[c].push_back (held[c]);

        --countdown;
    }

    return y;
}

TEST (SampleAndHoldNode, HoldPatternsAreTheSameAtEveryBlockSizeAndInFrames)
{
    struct Case
    {
        double counter;
        std::vector<float> input, expected;
    };

    const Case cases[] = {
        { 1.0, { 1, 2, 3, 4, 5, 6 }, { 1, 1, 3, 3, 5, 5 } },
        { 3.0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 0, 0, 0, 0, 4, 4, 4, 4, 8, 8 } },
        // The default 0 lies below the range and holds like 1; 2.5 rounds to the even 2.
        { 0.0, { 1, 2, 3, 4 }, { 1, 1, 3, 3 } },
        { 2.5, { 1, 2, 3, 4, 5, 6, 7 }, { 1, 1, 1, 4, 4, 4, 7 } },
    };

    for (const auto& k : cases)
        for (const char* placement : { "", "container.framex_block" })
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String ("Counter ") + juce::String (k.counter) + " " + placement + " block " + juce::String (blockSize));
                const auto y = renderNode (holdTree (k.counter), placement, blockSize, Signal { k.input, k.input });
                EXPECT_EQ (y[0], k.expected);
                EXPECT_EQ (y[1], k.expected);
            }
}

TEST (SampleAndHoldNode, CountsChangedWhileRenderingFollowTheModelAndNeverShortenAHold)
{
    constexpr int length = 3000;
    const auto x = testSignal (2, length);

    // 40 from sample 10 (its hold of 2 samples still ends at 2), 3 in the middle of a 41-sample
    // hold, 64, then 1.
    const std::vector<std::pair<int, double>> schedule { { 1, 40.0 }, { 20, 3.0 }, { 700, 64.0 }, { 1333, 1.0 }, { 2222, 17.0 } };
    const auto model = holdModel (x, 1.0, schedule);

    // The hold in progress at sample 1 runs its 2 samples out, the next one is 41 long.
    EXPECT_EQ (model[0][1], (double) x[0][0]);
    EXPECT_EQ (model[0][2], (double) x[0][2]);
    EXPECT_EQ (model[0][42], (double) x[0][2]);
    EXPECT_EQ (model[0][43], (double) x[0][43]);

    for (const auto& placement : changingPlacements)
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (placement.container) + (placement.polyphonic ? " poly" : " mono") + " block " + juce::String (blockSize));
            const auto y = renderNode (holdTree (1.0), placement.container, blockSize, x, schedule, placement.polyphonic);
            EXPECT_EQ (worstDifference (y, model), 0.0);
        }
}

TEST (SampleAndHoldNode, AfterAResetTheFirstSampleIsASamplingPoint)
{
    for (const int blockSize : blockSizes)
    {
        SCOPED_TRACE (blockSize);
        Rig rig;
        ASSERT_NE (rig.add (holdTree (5.0)), nullptr);
        rig.network.prepareToPlay (sampleRate, blockSize);

        // Two samples into a hold of six; the reset drops it and the cleared values never show.
        rig.render (Signal { { 0.5f, 0.5f } }, blockSize);
        rig.network.resetVoice();
        const Signal x { { 7, 8, 9, 10, 11, 12, 13, 14 } };
        EXPECT_EQ (rig.render (x, blockSize)[0], (std::vector<float> { 7, 7, 7, 7, 7, 7, 13, 13 }));
    }
}

TEST (SampleAndHoldNode, VoicesHoldIndependentlyAndTakeTheStoredCountAtPrepare)
{
    Rig rig (true);
    auto* node = dynamic_cast<PolyHold*> (rig.add (holdTree (3.0)));
    ASSERT_NE (node, nullptr);
    auto& o = node->getObject();

    // Before prepare the stored count reached only the first voice.
    EXPECT_EQ (o.getData (0).holdFactor, 3);
    EXPECT_EQ (o.getData (9).holdFactor, 1);
    rig.network.prepareToPlay (sampleRate, 4);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (o.getData (v).holdFactor, 3) << v;

    // Voice 3 starts, then voice 9 two samples later; each keeps its own countdown and values.
    const Signal a { { 1, 2 } }, b { { 10, 20, 30, 40 } }, c { { 3, 4, 5, 6 } };
    EXPECT_EQ (rig.render (a, 2, {}, 3)[0], (std::vector<float> { 1, 1 }));
    EXPECT_EQ (rig.render (b, 4, {}, 9)[0], (std::vector<float> { 10, 10, 10, 10 }));
    EXPECT_EQ (rig.render (c, 4, {}, 3)[0], (std::vector<float> { 1, 1, 5, 5 }));
}

TEST (SampleAndHoldNode, ChannelsBeyondTheSixteenHeldPassUnchanged)
{
    fx::sampleandhold_impl<1> o;
    PrepareSpecs specs;
    specs.numChannels = 18;
    specs.blockSize = 4;
    specs.sampleRate = sampleRate;
    o.prepare (specs);
    o.setCounter (3.0);

    juce::AudioSampleBuffer b (18, 4);

    for (int c = 0; c < 18; ++c)
        for (int i = 0; i < 4; ++i)
            b.setSample (c, i, (float) (100 * c + i));

    Block d (b);
    o.process (d.d);

    for (int c = 0; c < 18; ++c)
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ (b.getSample (c, i), (float) (c < 16 ? 100 * c : 100 * c + i)) << c << " " << i;

    // A frame of 18 values and a reset with the prepared count of 18 stay inside the 16 held.
    std::array<float, 18> frame {};
    frame.fill (2.0f);
    o.reset();
    o.processFrame (frame.data(), 18);
    o.processFrame (frame.data(), 18);
    EXPECT_EQ (frame[17], 2.0f);
    EXPECT_EQ (o.getData (0).values[15], 2.0f);
}
} // namespace SampleAndHoldNodeTest
