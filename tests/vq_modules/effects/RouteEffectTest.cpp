// The route effect's sends on multi-channel buffers, read from the stored matrix form.

#include "tests/vq_modules/effects/EffectTestRig.h"
#include "vq_modules/effects/RouteEffect.h"

#include <gtest/gtest.h>

namespace RouteEffectTest
{

using namespace ovra;
using namespace ovra::test;

/** The "RoutingMatrix" tree of a matrix with these sends (source, destination) and the default
    connections. */
juce::ValueTree matrixWithSends (int numChannels, std::initializer_list<std::pair<int, int>> sends)
{
    juce::ValueTree m ("RoutingMatrix");
    m.setProperty ("NumSourceChannels", numChannels, nullptr);

    for (int i = 0; i < numChannels; ++i)
    {
        // Channels 0 and 1 are connected straight through; -1 stands for no connection and, in the
        // next property, for no send.
        m.setProperty ("Channel" + juce::String (i), i < 2 ? i : -1, nullptr);
        m.setProperty ("Send" + juce::String (i), -1, nullptr);
    }

    // Written after the -1 defaults so that they win. There is one send property per source, so a
    // second pair with the same source would replace the first.
    for (auto [s, d] : sends)
        m.setProperty ("Send" + juce::String (s), d, nullptr);

    return m;
}

/** Four channels, channel c holding (c + 1) x 0.1 plus a small ramp, so every sum is unique. */
juce::AudioSampleBuffer fourChannels (int n)
{
    juce::AudioSampleBuffer b (4, n);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.1f * (float) (c + 1) + 0.001f * (float) i);
    return b;
}

// The sends work in place, in rising source order, so a later send carries on what an earlier one
// added. At sample 0 the channels hold 0.1, 0.2, 0.3 and 0.4. With 0 -> 1 and 1 -> 2, channel 1
// becomes 0.3 and channel 2 then 0.6. With 2 -> 1 and 1 -> 0, channel 1 is sent first, so channel
// 0 gets 0.3 and nothing of channel 2.
TEST (RouteEffect, SendsAddChannelsInChannelOrder)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<int, int>> sends;
        // Per output channel, the input channels summed into it.
        std::vector<std::vector<int>> expected;
    };

    const Case cases[] = {
        { "no sends", {}, { { 0 }, { 1 }, { 2 }, { 3 } } },
        { "0 -> 2, 1 -> 3", { { 0, 2 }, { 1, 3 } }, { { 0 }, { 1 }, { 2, 0 }, { 3, 1 } } },
        { "0 -> 1, 1 -> 2 carries 0 on to 2", { { 0, 1 }, { 1, 2 } }, { { 0 }, { 1, 0 }, { 2, 1, 0 }, { 3 } } },
        { "2 -> 1, 1 -> 0 passes nothing back", { { 2, 1 }, { 1, 0 } }, { { 0, 1 }, { 1, 2 }, { 2 }, { 3 } } },
        { "a send beyond the channels is skipped", { { 0, 7 }, { 3, 0 } }, { { 0, 3 }, { 1 }, { 2 }, { 3 } } },
    };

    TestMainController mc;

    for (const auto& c : cases)
    {
        RouteEffect fx (&mc, "route");
        fx.getMatrix().setNumDestinationChannels (4);
        // The matrix is swapped inside the effect's own exported state, so everything else in the
        // tree stays as the effect wrote it.
        fx.restoreFromValueTree ([&] {
            auto v = fx.exportAsValueTree();
            v.removeChild (v.getChildWithName ("RoutingMatrix"), nullptr);
            v.addChild (matrixWithSends (4, c.sends), -1, nullptr);
            return v;
        }());
        // If the matrix had not been restored, the sums below would say nothing about the sends,
        // so the test stops here.
        ASSERT_EQ (fx.getMatrix().getNumSourceChannels(), 4) << c.what;

        // An untouched copy is kept because the render overwrites its buffer, and the expected
        // sums need the original samples.
        const auto input = fourChannels (64);
        auto buffer = input;
        fx.renderWholeBuffer (buffer);

        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < 64; i += 9)
            {
                float sum = 0.0f;
                for (int from : c.expected[(size_t) ch])
                    sum += input.getSample (from, i);
                EXPECT_FLOAT_EQ (buffer.getSample (ch, i), sum) << c.what << ", channel " << ch << ", sample " << i;
            }
    }
}

TEST (RouteEffect, BypassDoesNotStopTheSendsInAnEffectChain)
{
    EffectRig rig;
    auto& fx = rig.add<RouteEffect> ("route");
    auto state = fx.exportAsValueTree();
    state.removeChild (state.getChildWithName ("RoutingMatrix"), nullptr);
    state.addChild (matrixWithSends (2, { { 0, 1 } }), -1, nullptr);
    fx.restoreFromValueTree (state);

    // Bypassing has no effect on this processor: it doesn't report a soft bypass and its state
    // stays active.
    fx.setBypassed (true, juce::dontSendNotification);
    EXPECT_FALSE (fx.isSoftBypassed());
    EXPECT_EQ (fx.getSoftBypassState(), MasterEffectProcessor::Active);

    StereoSignal in (2, std::vector<float> (512, 0.0f));
    for (int i = 0; i < 512; ++i)
    {
        in[0][(size_t) i] = 0.25f;
        in[1][(size_t) i] = -0.5f;
    }

    // Four blocks of 128 are rendered and the samples checked below fall in all of them, so a fade
    // towards bypass would be seen too.
    const auto out = rig.process (in, 128);

    for (int i = 0; i < 512; i += 31)
    {
        EXPECT_FLOAT_EQ (out[0][(size_t) i], 0.25f);
        // -0.5 plus the 0.25 sent from channel 0. With the send stopped this would be -0.5.
        EXPECT_FLOAT_EQ (out[1][(size_t) i], -0.25f);
    }
}

TEST (RouteEffect, TheLevelDisplayShowsPeaksBeforeAndAfterTheSends)
{
    TestMainController mc;
    RouteEffect fx (&mc, "route");
    auto state = fx.exportAsValueTree();
    state.removeChild (state.getChildWithName ("RoutingMatrix"), nullptr);
    state.addChild (matrixWithSends (4, { { 0, 3 } }), -1, nullptr);
    fx.restoreFromValueTree (state);
    fx.getMatrix().setNumDestinationChannels (4);
    // Peak values are switched on before the render, since that is when they are measured.
    fx.getMatrix().setWantsPeakValues (true);

    auto buffer = fourChannels (64);
    fx.renderWholeBuffer (buffer);

    // The flag true asks for the peak before the sends, false for the peak after them. The ramps
    // reach their highest value, 0.063, at sample 63 in every channel, so the peaks simply add:
    // 0.463 + 0.163 = 0.626 in channel 3. Channel 0 keeps its 0.163, because a send adds a copy
    // and leaves its source alone.
    EXPECT_NEAR (fx.getMatrix().getPeakValue (true, 3), 0.4f + 0.063f, 1.0e-5f);
    EXPECT_NEAR (fx.getMatrix().getPeakValue (false, 3), 0.5f + 0.126f, 1.0e-5f);
    EXPECT_NEAR (fx.getMatrix().getPeakValue (false, 0), 0.1f + 0.063f, 1.0e-5f);
}

} // namespace RouteEffectTest
