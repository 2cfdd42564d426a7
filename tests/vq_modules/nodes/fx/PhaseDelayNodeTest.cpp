// The phase delay node: the impulse response of its allpass against the closed form at three
// frequencies, the energy it keeps, frequencies changed from inside the rendering at every block
// size against a double-precision model, the coefficient after prepare, the channels it leaves
// alone, resets and independent voices.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/fx/PhaseDelayNode.h"

namespace PhaseDelayNodeTest
{
using namespace vennet;
using namespace vennet::effecttest;

using MonoPhase = OvraDspNodeBase<fx::phase_delay_impl<1>>;
using PolyPhase = OvraDspNodeBase<fx::phase_delay_impl<256>>;

juce::ValueTree phaseTree (double hz)
{
    return withParameters (nodeTree ("p", "fx.phase_delay"), { { "Frequency", hz, 20.0, 20000.0 } });
}

double coefficient (double hz, double rate = sampleRate)
{
    const double r = hz / (0.5 * rate);
    return (1.0 - r) / (1.0 + r);
}

Signal impulse (int numChannels, int length)
{
    auto x = zeros (numChannels, length);

    for (auto& c : x)
        c[0] = 1.0f;

    return x;
}

TEST (PhaseDelayNode, AnImpulseGivesTheAllpassResponseAndKeepsItsEnergy)
{
    struct Case
    {
        double hz, k;
    };

    // k from the rate prepared before: 400 Hz gives 0.964365, not the 0.982023 of half of 44100.
    for (const auto& k : { Case { 20.0, 0.998188 }, Case { 400.0, 0.964365 }, Case { 20000.0, 0.048752 } })
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (k.hz) + " Hz, block " + juce::String (blockSize));
            EXPECT_NEAR (coefficient (k.hz), k.k, 1e-6);
            constexpr int length = 30000;
            const auto y = renderNode (phaseTree (k.hz), "", blockSize, impulse (2, length));

            for (const auto& channel : y)
            {
                EXPECT_NEAR (channel[0], -k.k, 1e-6);
                EXPECT_NEAR (channel[1], 1.0 - k.k * k.k, 1e-5);
                EXPECT_NEAR (channel[2], k.k * (1.0 - k.k * k.k), 1e-5);

                for (int i = 3; i < 40; ++i)
                    ASSERT_NEAR (channel[(size_t) i], k.k * channel[(size_t) i - 1], 1e-6) << i;

                double energy = 0.0;

                for (float s : channel)
                    energy += (double) s * s;

                EXPECT_NEAR (energy, 1.0, 1e-3);
            }
        }
}

TEST (PhaseDelayNode, FrequenciesChangedWhileRenderingFollowTheModel)
{
    constexpr int length = 3000;
    const auto x = testSignal (2, length);
    const std::vector<std::pair<int, double>> schedule { { 2, 2000.0 }, { 500, 20.0 }, { 1501, 15000.0 }, { 2600, 400.0 } };

    std::vector<std::vector<double>> model (2);

    for (size_t c = 0; c < 2; ++c)
    {
        double k = coefficient (400.0), s = 0.0;
        size_t next = 0;

        for (int i = 0; i < length; ++i)
        {
            if (next < schedule.size() && schedule[next].first == i)
                k = coefficient (schedule[next++].second);

            const double in = x[c][(size_t) i];
            const double out = s - k * in;
            s = k * out + in;
            model[c].push_back (out);
        }
    }

    for (const auto& placement : changingPlacements)
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (placement.container) + (placement.polyphonic ? " poly" : " mono") + " block " + juce::String (blockSize));
            EXPECT_LT (worstDifference (renderNode (phaseTree (400.0), placement.container, blockSize, x, schedule, placement.polyphonic), model), 1e-4);
        }
}

TEST (PhaseDelayNode, OnlyTheFirstTwoChannelsPassTheirStagesAndAResetEqualsFreshState)
{
    Rig rig;
    auto* node = dynamic_cast<MonoPhase*> (rig.add (phaseTree (400.0)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 64);
    const float k = (float) coefficient (400.0);

    auto run = [&] (int numChannels)
    {
        juce::AudioSampleBuffer b (numChannels, 64);
        b.clear();

        for (int c = 0; c < numChannels; ++c)
            b.setSample (c, 0, 1.0f);

        Block d (b);
        node->process (d.d);
        return b;
    };

    // One channel: the left stage only; the right stage is still fresh for the next block.
    const auto mono = run (1);
    EXPECT_NEAR (mono.getSample (0, 0), -k, 1e-6);
    EXPECT_EQ (node->getObject().getStage (1, 0).state, 0.0f);
    EXPECT_NE (node->getObject().getStage (0, 0).state, 0.0f);

    node->reset();
    const auto four = run (4);

    for (int c = 0; c < 4; ++c)
    {
        for (int i = 0; i < 64; ++i)
        {
            const float expected = c < 2 ? mono.getSample (0, i) : (i == 0 ? 1.0f : 0.0f);
            ASSERT_EQ (four.getSample (c, i), expected) << c << " " << i;
        }
    }

    // Frames: the same recursion, from fresh state after a reset.
    node->reset();
    std::array<float, 3> frame { 1.0f, 1.0f, 1.0f };
    node->processFrame (frame.data(), 3);
    EXPECT_EQ (frame[0], mono.getSample (0, 0));
    EXPECT_EQ (frame[1], mono.getSample (0, 0));
    EXPECT_EQ (frame[2], 1.0f);
    EXPECT_FLOAT_EQ (node->getObject().getStage (0, 0).coefficient, k);
}

TEST (PhaseDelayNode, VoicesKeepTheirOwnStatesAndEveryVoiceTakesTheFrequency)
{
    Rig rig (true);
    auto* node = dynamic_cast<PolyPhase*> (rig.add (phaseTree (1000.0)));
    ASSERT_NE (node, nullptr);
    auto& o = node->getObject();

    // Built before prepare: the first voice only, against half of 44100.
    EXPECT_FLOAT_EQ (o.getStage (0, 0).coefficient, (float) coefficient (1000.0, 88200.0));
    EXPECT_EQ (o.getStage (1, 100).coefficient, 0.0f);
    rig.network.prepareToPlay (sampleRate, 8);

    for (int v = 0; v < 256; ++v)
        for (int c = 0; c < 2; ++c)
            ASSERT_FLOAT_EQ (o.getStage (c, v).coefficient, (float) coefficient (1000.0)) << v;

    // An impulse into voice 2 leaves voice 4 fresh; its impulse later gives the same response.
    const auto a = rig.render (impulse (2, 8), 8, {}, 2);
    const auto b = rig.render (impulse (2, 8), 8, {}, 4);
    EXPECT_EQ (a, b);
    EXPECT_NE (o.getStage (0, 2).state, 0.0f);

    // A message-thread reset clears every voice.
    node->reset();

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (o.getStage (0, v).state, 0.0f) << v;
}
} // namespace PhaseDelayNodeTest
