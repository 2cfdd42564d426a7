// The smoother node against the closed form of its one-pole (1 - b^n after a reset to 0 with a
// constant input), block by block and frame by frame, in mono and polyphonic networks; the
// reset ramp of the smoother itself; default values, note-ons and voices.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "dsp/blocks/DownsampledSmoother.h"
#include "vq_modules/nodes/core/SmootherNode.h"

#include <cmath>

namespace SmootherNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;

using MonoSmoother = OvraDspNodeBase<core::smoother_impl<1>>;
using PolySmoother = OvraDspNodeBase<core::smoother_impl<256>>;

constexpr double sampleRate = 44100.0;
constexpr double pi = 3.141592653589793238;

double pole (double ms, double rate = sampleRate)
{
    return std::exp (-2.0 * pi * 1000.0 / (ms * rate));
}

juce::ValueTree smootherTree (double defaultValue, double ms, bool useMidi = true)
{
    return withProperty (withParameters (nodeTree ("s", "core.smoother"), { { "DefaultValue", defaultValue, 0.0, 1.0 }, { "SmoothingTime", ms, 0.0, 2000.0 } }),
                         "UseMidi", useMidi);
}

Signal onesWithSecondChannel (int length)
{
    Signal x ((size_t) 2, std::vector<float> ((size_t) length, 1.0f));

    for (int i = 0; i < length; ++i)
        x[1][(size_t) i] = (float) std::sin (0.01 * i);

    return x;
}

TEST (SmootherNode, FollowsOneMinusBToTheNInBlocksAndFramesAndBlocksLeaveTheAudioAlone)
{
    const double b = pole (100.0);
    EXPECT_NEAR (b, 0.998576, 1e-6);
    EXPECT_NEAR (1.0 - std::pow (b, 100), 0.133, 5e-4);
    EXPECT_NEAR (1.0 - std::pow (b, 702), 0.632, 5e-4);

    constexpr int length = 4410;
    const auto x = onesWithSecondChannel (length);

    for (const bool polyphonic : { false, true })
        for (const bool frames : { false, true })
            for (const int blockSize : { 1, 7, 64, 512 })
            {
                SCOPED_TRACE (juce::String (polyphonic ? "poly" : "mono") + (frames ? " frames" : " blocks") + ", block size " + juce::String (blockSize));
                Rig rig (polyphonic);
                auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", frames ? "container.framex_block" : "container.chain")));
                auto* node = rig.add (smootherTree (0.0, 100.0), container);
                ASSERT_NE (node, nullptr);
                auto* sink = addNode<OvraDspNodeBase<Sink>> (rig.network, nodeTree ("sink", "test.sink"));
                dynamic_cast<ModulationSourceNode*> (node)->addModulationTarget (sink->getParameter (0));
                rig.network.prepareToPlay (sampleRate, blockSize);
                auto& smoother = polyphonic ? dynamic_cast<PolySmoother*> (node)->getObject().getSmoother (2)
                                            : dynamic_cast<MonoSmoother*> (node)->getObject().getSmoother (0);

                if (polyphonic)
                    rig.audio.call ([&] { rig.network.resetVoice (2); });

                // The first block shows how many setter calls one sent value makes (a value sent
                // on the message thread reaches every record of the sink).
                const int callsBefore = sink->getObject().calls;
                int perSend = 0;
                std::vector<float> ends;
                Signal y;

                // Block by block, to read the smoothed value at each block end.
                for (int start = 0; start < length; start += blockSize)
                {
                    const int n = juce::jmin (blockSize, length - start);
                    Signal part ((size_t) 2);

                    for (int c = 0; c < 2; ++c)
                        part[(size_t) c].assign (x[(size_t) c].begin() + start, x[(size_t) c].begin() + start + n);

                    auto out = rig.render (part, n, {}, 2);

                    if (y.empty())
                        y = out;
                    else
                        for (int c = 0; c < 2; ++c)
                            y[(size_t) c].insert (y[(size_t) c].end(), out[(size_t) c].begin(), out[(size_t) c].end());

                    ends.push_back (smoother.getCurrentValue());

                    if (start == 0)
                        perSend = (sink->getObject().calls - callsBefore) / (frames ? n : 1);
                }

                EXPECT_GT (perSend, 0);

                double worst = 0.0;
                size_t block = 0;

                for (int i = 0; i < length; ++i)
                {
                    const double expected = 1.0 - std::pow (b, i + 1);

                    if (frames)
                        worst = juce::jmax (worst, std::abs ((double) y[0][(size_t) i] - expected));

                    if ((i + 1) % blockSize == 0 || i == length - 1)
                        worst = juce::jmax (worst, std::abs ((double) ends[block++] - expected));
                }

                EXPECT_LT (worst, 1e-4);

                if (! frames)
                {
                    EXPECT_EQ (y[0], x[0]);
                }

                EXPECT_EQ (y[1], x[1]);

                // One value sent per block, or per frame.
                EXPECT_EQ (sink->getObject().calls - callsBefore, perSend * (frames ? length : (int) ends.size()));
            }
}

TEST (SmootherNode, ResetsAndNoteOnsSnapToTheDefaultValueOnlyWhereTheyShould)
{
    const auto x = onesWithSecondChannel (64);

    // Mono: a new default value does not move the output while smoothing is on; a reset does.
    {
        Rig rig;
        auto* node = dynamic_cast<MonoSmoother*> (rig.add (smootherTree (0.0, 100.0)));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (sampleRate, 64);
        auto& s = node->getObject().getSmoother (0);
        rig.render (x, 64);
        const float moved = s.getCurrentValue();
        ASSERT_GT (moved, 0.0f);

        node->getParameter (0)->setValueAndStoreAsync (0.75);
        rig.render (zeros (2, 1), 1);
        EXPECT_LT (s.getCurrentValue(), moved);
        EXPECT_TRUE (s.getResetRamp().ramping);
        EXPECT_EQ (s.getResetRamp().numSteps, 4410);

        rig.network.resetVoice (0);
        EXPECT_EQ (s.getCurrentValue(), 0.75f);

        // Note-offs never reset; note-ons do with UseMidi.
        rig.render (zeros (2, 64), 64);
        const float decayed = s.getCurrentValue();
        rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOff, 60, 0, 1));
        EXPECT_EQ (s.getCurrentValue(), decayed);
        rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1));
        EXPECT_EQ (s.getCurrentValue(), 0.75f);

        // Smoothing time 0: the input no longer moves it, and a default value lands at once.
        node->getParameter (1)->setValueAndStoreAsync (0.0);
        rig.render (x, 64);
        EXPECT_EQ (s.getCurrentValue(), 0.75f);
        node->getParameter (0)->setValueAndStoreAsync (0.25);
        rig.render (x, 64);
        EXPECT_EQ (s.getCurrentValue(), 0.25f);
    }

    // UseMidi off: note-ons are ignored.
    {
        Rig rig;
        auto* node = dynamic_cast<MonoSmoother*> (rig.add (smootherTree (0.5, 100.0, false)));
        rig.network.prepareToPlay (sampleRate, 64);
        rig.render (x, 64);
        const float v = node->getObject().getSmoother (0).getCurrentValue();
        rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1));
        EXPECT_EQ (node->getObject().getSmoother (0).getCurrentValue(), v);
    }

    // Poly: two voices with different inputs keep their own values; a note-on resets its voice.
    {
        Rig rig (true);
        auto* node = dynamic_cast<PolySmoother*> (rig.add (smootherTree (0.0, 10.0)));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (48000.0, 64);
        auto& o = node->getObject();

        for (int v : { 0, 100, 255 })
            EXPECT_NEAR (o.getSmoother (v).getCoefficientB(), pole (10.0, 48000.0), 1e-6) << "voice " << v;

        rig.audio.call ([&] { rig.network.resetVoice (1); });
        rig.audio.call ([&] { rig.network.resetVoice (2); });
        auto half = x;
        std::fill (half[0].begin(), half[0].end(), 0.5f);

        for (int block = 0; block < 20; ++block)
        {
            rig.render (x, 64, {}, 1);
            rig.render (half, 64, {}, 2);
        }

        EXPECT_NEAR (o.getSmoother (1).getCurrentValue(), 1.0 - std::pow (pole (10.0, 48000.0), 1280), 1e-4);
        EXPECT_NEAR (o.getSmoother (2).getCurrentValue(), 0.5 * (1.0 - std::pow (pole (10.0, 48000.0), 1280)), 1e-4);

        rig.audio.call ([&] { rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1), 2); });
        EXPECT_EQ (o.getSmoother (2).getCurrentValue(), 0.0f);
        EXPECT_GT (o.getSmoother (1).getCurrentValue(), 0.9f);
    }
}

TEST (DownsampledSmoother, CoefficientsWaitForARateAndTheResetRampArmsWithoutMovingTheOutput)
{
    ovra::DownsampledSmoother<1> s;

    // No rate yet: on, but no coefficients; smoothing then holds at 0.
    s.setSmoothingTime (100.0f);
    EXPECT_TRUE (s.isActive());
    EXPECT_EQ (s.getCoefficientB(), 0.0f);

    s.prepare (sampleRate, 50.0f);
    EXPECT_FLOAT_EQ (s.getCoefficientB(), (float) pole (50.0));
    EXPECT_FLOAT_EQ (s.getCoefficientA(), 1.0f - (float) pole (50.0));

    // The buffer is read, not written.
    std::vector<float> ones (10, 1.0f);
    s.smoothBuffer (ones.data(), 10);
    EXPECT_EQ (ones, std::vector<float> (10, 1.0f));
    EXPECT_NEAR (s.getCurrentValue(), 1.0 - std::pow (pole (50.0), 10), 1e-6);

    const float before = s.getCurrentValue();
    s.resetToValue (0.5f, 10.0f);
    EXPECT_EQ (s.getCurrentValue(), before);
    EXPECT_EQ (s.getResetRamp().numSteps, 441);
    EXPECT_NEAR (s.getResetRamp().increment, (0.5f - before) / 441.0f, 1e-9);

    s.resetToValue (0.5f, 0.0f);
    EXPECT_EQ (s.getCurrentValue(), 0.5f);
    EXPECT_FALSE (s.getResetRamp().ramping);

    // Off: smooth passes its input and changes nothing.
    s.setSmoothingTime (0.0f);
    EXPECT_EQ (s.smooth (0.9f), 0.9f);
    EXPECT_EQ (s.getCurrentValue(), 0.5f);

    // Times that would put the pole outside the unit circle switch it off too.
    for (float t : { -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        s.setSmoothingTime (t);
        EXPECT_FALSE (s.isActive()) << t;
        EXPECT_TRUE (std::isfinite (s.smooth (1.0e30f)));
    }
}
} // namespace SmootherNodeTest
