// What the effect and core node objects hold from their construction, one row per node id and
// variant, before and after the first prepare; the reset of the polyphonic phase delay by caller
// and voice; the bit-crush quantiser against its closed form and its four-wide path against the
// one-by-one arithmetic.
#include <gtest/gtest.h>

#include "tests/support/JobThread.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "vq_modules/nodes/core/TempoSyncNode.h"
#include "vq_modules/nodes/dynamics/EnvelopeFollowerNode.h"
#include "vq_modules/nodes/fx/BitCrushNode.h"
#include "vq_modules/nodes/fx/HaasNode.h"
#include "vq_modules/nodes/fx/PhaseDelayNode.h"

#include <cmath>
#include <functional>

namespace NodeObjectStateTest
{
using namespace vennet;
using namespace vennet::nodetest;

template <class T>
T& objectOf (NodeBase* n)
{
    auto* node = dynamic_cast<OvraDspNodeBase<T>*> (n);
    jassert (node != nullptr);
    return node->getObject();
}

template <int NV>
void expectHaasFade (NodeBase* n, int fadeLength, const char* when)
{
    auto& o = objectOf<fx::haas_impl<NV>> (n);

    for (int c = 0; c < 2; ++c)
        for (int v = 0; v < NV; ++v)
        {
            ASSERT_EQ (o.getLine (c, v).getFadeTimeSamples(), fadeLength) << when << ", channel " << c << " voice " << v;
            ASSERT_EQ (o.getLine (c, v).getDelayTimeSamples(), 0) << when;
        }
}

TEST (NodeObjectState, EachNodeIdAndVariantStartsWithItsListedState)
{
    struct Row
    {
        const char* path;
        bool poly;
        std::function<void (NodeBase*)> beforePrepare, afterPrepare;
    };

    const Row rows[] = {
        { "fx.bitcrush", true,
          [] (NodeBase* n)
          {
              for (int v = 0; v < 256; ++v)
                  ASSERT_EQ (objectOf<fx::bitcrush_impl<256>> (n).getBitDepth (v), 16.0f) << v;
          },
          [] (NodeBase* n)
          {
              for (int v = 0; v < 256; ++v)
                  ASSERT_EQ (objectOf<fx::bitcrush_impl<256>> (n).getBitDepth (v), 16.0f) << v;
          } },
        { "fx.bitcrush", false, [] (NodeBase* n) { EXPECT_EQ (objectOf<fx::bitcrush_impl<1>> (n).getBitDepth (0), 16.0f); }, {} },
        { "dynamics.envelope_follower", false,
          [] (NodeBase* n)
          {
              const auto& f = objectOf<dynamics::envelope_follower> (n).getFollower();
              EXPECT_EQ (f.attackCoefficient, -1.0);
              EXPECT_EQ (f.releaseCoefficient, -1.0);
              EXPECT_EQ (f.sampleRate, -1.0);
              EXPECT_EQ (f.attack, 20.0f);
              EXPECT_EQ (f.release, 50.0f);
          },
          [] (NodeBase* n)
          {
              const auto& f = objectOf<dynamics::envelope_follower> (n).getFollower();
              EXPECT_NEAR (f.attackCoefficient, std::exp (std::log (0.01) / (20.0 * 44.1)), 1e-12);
              EXPECT_NEAR (f.releaseCoefficient, std::exp (std::log (0.01) / (50.0 * 44.1)), 1e-12);
          } },
        { "fx.haas", false, [] (NodeBase* n) { expectHaasFade<1> (n, 1024, "built"); }, [] (NodeBase* n) { expectHaasFade<1> (n, 0, "prepared"); } },
        { "fx.haas", true, [] (NodeBase* n) { expectHaasFade<256> (n, 1024, "built"); }, [] (NodeBase* n) { expectHaasFade<256> (n, 0, "prepared"); } },
    };

    for (const auto& r : rows)
    {
        SCOPED_TRACE (juce::String (r.path) + (r.poly ? " (256 voices)" : " (1 voice)"));
        Holder holder (r.poly);
        auto& network = *holder.findOrCreateNetwork ("n");
        auto* node = network.createNodesFromTree (true, nodeTree ("x", r.path), true);
        ASSERT_NE (node, nullptr);
        dynamic_cast<NodeContainer*> (network.getRootNode())->addNode (node);

        r.beforePrepare (node);
        network.prepareToPlay (44100.0, 512);

        if (r.afterPrepare)
            r.afterPrepare (node);
    }

    // The tempo-sync object built in place inside its wrapper (the base of the node's bypass
    // wrapper) is the one its own constructor builds.
    bypass::smoothed<core::tempo_sync> inPlace;
    core::tempo_sync own;
    EXPECT_EQ (inPlace.obj.getTempoMilliseconds(), own.getTempoMilliseconds());
    EXPECT_EQ (inPlace.obj.getTempoMilliseconds(), 500.0);
    EXPECT_EQ (inPlace.obj.getBpm(), own.getBpm());
    EXPECT_EQ (inPlace.obj.getBpm(), 120.0);
    EXPECT_EQ (inPlace.obj.getMultiplier(), own.getMultiplier());
    EXPECT_EQ (inPlace.obj.getMultiplier(), 1.0);
    EXPECT_EQ (inPlace.obj.getTempoIndex(), own.getTempoIndex());
    EXPECT_EQ (inPlace.obj.getTempoIndex(), 8);
    EXPECT_EQ (inPlace.obj.getMainController(), nullptr);
    EXPECT_EQ (own.getMainController(), nullptr);
    double first = -1.0, second = -1.0;
    EXPECT_EQ (inPlace.obj.handleModulation (first), own.handleModulation (second)) << "both have sent nothing yet";
    EXPECT_EQ (first, second);
}

TEST (NodeObjectState, APolyphonicPhaseDelayResetReachesVoicesByCallerAndRendering)
{
    using PhaseDelay = fx::phase_delay_impl<256>;

    const auto fillStates = [] (PhaseDelay& o)
    {
        for (int c = 0; c < 2; ++c)
            for (int v = 0; v < 256; ++v)
                o.getStage (c, v).state = 1.0f + (float) v;
    };

    const auto cleared = [] (PhaseDelay& o, int c, int v) { return o.getStage (c, v).state == 0.0f; };

    // Never prepared: only the first element of each channel.
    {
        PhaseDelay o;
        fillStates (o);
        o.reset();

        for (int c = 0; c < 2; ++c)
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ (cleared (o, c, v), v == 0) << "unprepared, channel " << c << " voice " << v;
    }

    std::atomic<int> voiceIndex { -1 };
    PhaseDelay o;
    o.prepare ({ 2, 64, 44100.0, &voiceIndex });
    o.setFrequency (1000.0);
    const float coefficient = o.getStage (1, 5).coefficient;

    // The message thread reaches all 256 voices of both channels, also while a voice renders.
    for (const int index : { -1, 5 })
    {
        voiceIndex = index;
        fillStates (o);
        o.reset();

        for (int c = 0; c < 2; ++c)
            for (int v = 0; v < 256; ++v)
                ASSERT_TRUE (cleared (o, c, v)) << "message thread, index " << index << ", channel " << c << " voice " << v;
    }

    // The rendering thread inside voice 5: voice 5 only; outside voice rendering every voice.
    ovra::test::JobThread audio ("voices");

    for (const int index : { 5, -1 })
    {
        voiceIndex = index;
        fillStates (o);
        audio.call ([&] { o.reset(); });

        for (int c = 0; c < 2; ++c)
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ (cleared (o, c, v), index == -1 || v == 5) << "rendering, index " << index << ", channel " << c << " voice " << v;
    }

    EXPECT_EQ (o.getStage (1, 5).coefficient, coefficient) << "coefficients stay";
}

TEST (NodeObjectState, TheBitCrushQuantiserMatchesItsClosedFormAndBothPathsAgree)
{
    struct Case
    {
        float depth, input, expected;
    };

    // Depth 1: steps of 0.5, each value to the middle of its step; depth 0: one step each side.
    const Case cases[] = { { 1.0f, 0.3f, 0.25f }, { 1.0f, -0.3f, -0.25f }, { 0.0f, 1.0f, 0.5f },  { 0.0f, 0.5f, 0.5f },
                           { 0.0f, 1.0e-6f, 0.5f }, { 0.0f, 0.0f, -0.5f }, { 0.0f, -0.7f, -0.5f }, { 0.0f, -1.0f, -1.5f } };

    for (const auto& k : cases)
    {
        float x = k.input;
        fx::bitcrushSpan (&x, 1, k.depth);
        EXPECT_EQ (x, k.expected) << "depth " << k.depth << ", " << k.input;
    }

    // Lengths 0 to 9 (none, four-wide only, four-wide and the rest, the rest only) against the
    // one-by-one arithmetic in single precision, value for value.
    juce::Random random (9);

    for (const float depth : { 0.0f, 1.0f, 4.5f, 16.0f })
        for (int n = 0; n <= 9; ++n)
        {
            std::vector<float> x ((size_t) n + 1);

            for (auto& v : x)
                v = random.nextFloat() * 2.2f - 1.1f;

            auto y = x;
            fx::bitcrushSpan (y.data(), n, depth);
            const float c = std::pow (2.0f, depth), d = 1.0f / c;

            for (int i = 0; i < n; ++i)
                ASSERT_EQ (y[(size_t) i], std::ceil (c * x[(size_t) i]) * d - 0.5f * d) << "depth " << depth << ", n " << n << ", " << i;

            ASSERT_EQ (y[(size_t) n], x[(size_t) n]) << "nothing past the length";
        }
}
} // namespace NodeObjectStateTest
