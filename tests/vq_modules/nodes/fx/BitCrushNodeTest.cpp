// The bit crusher node: the quantiser's values at a few depths against their closed form, silence,
// depths changed from inside the rendering at every block size (a double-precision model of the
// quantiser), the limits of the depth and independent voices.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/fx/BitCrushNode.h"

namespace BitCrushNodeTest
{
using namespace vennet;
using namespace vennet::effecttest;

using PolyCrush = OvraDspNodeBase<fx::bitcrush_impl<256>>;

juce::ValueTree crushTree (double depth)
{
    return withParameters (nodeTree ("b", "fx.bitcrush"), { { "Bit Depth", depth, 4.0, 16.0 } });
}

double quantise (double x, double depth)
{
    const double c = std::pow (2.0, depth), d = 1.0 / c;
    return std::ceil (c * x) * d - 0.5 * d;
}

TEST (BitCrushNode, ValuesMoveToTheMiddleOfTheirStepWhateverTheBlockLength)
{
    struct Case
    {
        double depth;
        float input;
        double expected, tolerance;
    };

    const Case cases[] = {
        { 4.0, 0.1f, 0.09375, 0.0 },
        { 4.0, -0.1f, -0.09375, 0.0 },
        { 4.0, 0.5f, 0.46875, 0.0 },
        { 4.0, 1.0f, 0.96875, 0.0 },
        { 4.0, -1.0f, -1.03125, 0.0 },
        { 4.0, 0.0f, -0.03125, 0.0 },
        { 16.0, 0.0f, -std::pow (2.0, -17.0), 0.0 },
        { 16.0, 1.0f, 1.0 - std::pow (2.0, -17.0), 0.0 },
        { 4.5, 0.1f, 0.110485, 1e-6 },
    };

    // Each value in every position of blocks of 1 to 9 samples (the four-wide part and the rest).
    for (const auto& k : cases)
        for (int n = 1; n <= 9; ++n)
            for (int at = 0; at < n; ++at)
            {
                std::vector<float> v ((size_t) n, 0.25f);
                v[(size_t) at] = k.input;
                fx::bitcrushSpan (v.data(), n, (float) k.depth);
                ASSERT_NEAR (v[(size_t) at], k.expected, k.tolerance) << k.depth << " " << k.input << " n " << n;
            }

    // Through the node: silence becomes -0.5 x 2^-b on every channel and sample.
    for (const double depth : { 4.0, 8.0, 16.0 })
        for (const int blockSize : blockSizes)
        {
            const auto y = renderNode (crushTree (depth), "", blockSize, zeros (2, 600));

            for (const auto& channel : y)
                for (float s : channel)
                    ASSERT_EQ (s, (float) (-0.5 * std::pow (2.0, -depth))) << depth << " block " << blockSize;
        }
}

TEST (BitCrushNode, DepthsChangedWhileRenderingFollowTheModel)
{
    constexpr int length = 2500;
    const auto x = testSignal (2, length);
    const std::vector<std::pair<int, double>> schedule { { 3, 4.0 }, { 611, 8.0 }, { 1200, 5.0 }, { 1999, 12.0 } };

    std::vector<std::vector<double>> model (2);

    for (size_t c = 0; c < 2; ++c)
    {
        double depth = 16.0;
        size_t next = 0;

        for (int i = 0; i < length; ++i)
        {
            if (next < schedule.size() && schedule[next].first == i)
                depth = schedule[next++].second;

            model[c].push_back (quantise ((double) x[c][(size_t) i], depth));
        }
    }

    for (const auto& placement : changingPlacements)
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (placement.container) + (placement.polyphonic ? " poly" : " mono") + " block " + juce::String (blockSize));
            const auto y = renderNode (crushTree (16.0), placement.container, blockSize, x, schedule, placement.polyphonic);

            // Whole-number depths scale by powers of two: exact in single precision.
            EXPECT_EQ (worstDifference (y, model), 0.0);
        }
}

TEST (BitCrushNode, DepthsAreHeldAtOneToSixteenAndKeptPerVoice)
{
    fx::bitcrush_impl<1> o;

    // 0.5 gives depth 1: every value in (0, 0.5] becomes 0.25 and (-0.5, 0] -0.25.
    o.setBitDepth (0.5);
    EXPECT_EQ (o.getBitDepth (0), 1.0f);
    std::array<float, 5> frame { 0.01f, 0.3f, 0.5f, -0.3f, 0.0f };
    o.processFrame (frame.data(), 5);
    EXPECT_EQ (frame, (std::array<float, 5> { 0.25f, 0.25f, 0.25f, -0.25f, -0.25f }));
    o.setBitDepth (40.0);
    EXPECT_EQ (o.getBitDepth (0), 16.0f);
    o.setBitDepth (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (o.getBitDepth (0), 16.0f);

    // Polyphonic: never changed, every voice crushes at 16; the stored depth reaches every voice
    // at prepare; a depth set inside a voice's rendering stays with that voice.
    Rig rig (true);
    auto* node = dynamic_cast<PolyCrush*> (rig.add (crushTree (6.0)));
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getObject().getBitDepth (0), 6.0f);
    EXPECT_EQ (node->getObject().getBitDepth (77), 16.0f);
    rig.network.prepareToPlay (sampleRate, 64);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (node->getObject().getBitDepth (v), 6.0f) << v;

    rig.audio.call ([&]
                    {
                        const DspNetwork::ScopedVoiceSetter voice (rig.network, 5);
                        node->getObject().setBitDepth (4.0);
                    });

    const Signal x { { 0.1f } };
    EXPECT_EQ (rig.render (x, 1, {}, 5)[0][0], 0.09375f);
    EXPECT_EQ (rig.render (x, 1, {}, 6)[0][0], (float) quantise (0.1f, 6.0));
}
} // namespace BitCrushNodeTest
