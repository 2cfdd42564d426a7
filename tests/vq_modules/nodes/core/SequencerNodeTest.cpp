// The step sequencer in mono and polyphonic networks: the step a block's peak picks, the value it
// outputs and sends, driven by a ramp node at several block sizes and frame by frame against a
// double model, the pack's displayed step with its pooled messages, and the pack selection.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/SequencerNodeRig.h"

#include <cmath>
#include <limits>

namespace SequencerNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;
using namespace vennet::seqtest;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST (SequencerNode, TheBlockPeakPicksTheStepAndOnlyAChangedStepOrAResetSendsItsValue)
{
    struct Case
    {
        float peak, rest;
        int step;
    };

    // In this order: each step compared with the one before.
    const Case cases[] {
        { 0.5f, 0.01f, 4 },  { 0.124f, 0.01f, 0 }, { 1.0f, 0.01f, 7 }, { 3.0f, 0.01f, 7 }, { -0.5f, 0.01f, 4 },
        { nan, 0.3f, 2 },    { inf, 0.3f, 7 },     { -inf, 0.0f, 7 },  { 0.0f, 0.0f, 0 },  { 0.999f, -0.2f, 7 },
    };

    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        PackRig rig (polyphonic);
        rig.addPacks (1, 8);
        auto* seq = rig.add (nodeTree ("s", "core.seq"));
        ASSERT_NE (seq, nullptr);
        auto* sink = rig.connectSink (seq);
        rig.network.prepareToPlay (44100.0, 64);

        int lastStep = -1;
        const int voice = polyphonic ? 9 : 0;

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("peak " + juce::String (c.peak));
            auto x = zeros (2, 16);
            std::fill (x[0].begin(), x[0].end(), c.rest);
            std::fill (x[1].begin(), x[1].end(), c.rest);
            x[1][5] = c.peak;
            const int callsBefore = sink->getObject().calls;
            const auto y = rig.render (x, 16, {}, voice);

            const float expected = packValue (0, c.step);

            for (const auto& channel : y)
                for (float v : channel)
                    ASSERT_EQ (v, expected);

            EXPECT_EQ (sink->getObject().calls - callsBefore, c.step != lastStep ? 1 : 0);
            EXPECT_EQ (rig.lastStep (seq, voice), c.step);
            lastStep = c.step;
        }

        // After a reset the same step sends again.
        rig.resetVoice (voice);
        const int callsBefore = sink->getObject().calls;
        rig.render (zeros (2, 16), 16, {}, voice);
        EXPECT_GE (sink->getObject().calls - callsBefore, 1);
        EXPECT_DOUBLE_EQ (sink->getObject().received, packValue (0, 0));
    }
}

TEST (SequencerNode, DrivenByARampItMatchesTheModelAtEveryBlockSizeAndInAFrameChain)
{
    // A ramp of 0.001 per sample (1 kHz, 1000 ms) over 8 steps: the first 480 samples on pack 0,
    // then pack 1 (the step is kept), then a reset of the network (ramp and step start again).
    constexpr double rate = 1000.0;
    constexpr int firstPart = 480, secondPart = 240, thirdPart = 240;

    for (const bool polyphonic : { false, true })
        for (const int blockSize : { 1, 7, 64, 512, 0 })
        {
            const bool frames = blockSize == 0;
            const int renderBlock = frames ? 64 : blockSize;
            SCOPED_TRACE (juce::String (polyphonic ? "poly " : "mono ") + (frames ? "frames" : "block " + juce::String (blockSize)));

            PackRig rig (polyphonic);
            rig.addPacks (2, 8);
            auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", frames ? "container.framex_block" : "container.chain")));
            auto rampTree = withParameters (nodeTree ("r", "core.ramp"), { { "PeriodTime", 1000.0, 0.1, 1000.0 }, { "Loop", 0.0, 0.0, 1.0 } });
            ASSERT_NE (rig.add (withProperty (rampTree, "UseMidi", false), container), nullptr);
            auto* seq = rig.add (nodeTree ("s", "core.seq"), container);
            ASSERT_NE (seq, nullptr);
            auto* sink = rig.connectSink (seq);
            rig.network.prepareToPlay (rate, 512);
            const int voice = polyphonic ? 3 : 0;
            const int callsAtStart = sink->getObject().calls; // the sink's own setter calls

            // The model: the ramp's phase per sample (a double sum, as a float sample), and per
            // block its peak, step, value and whether it sends.
            SeqModel model;
            double phase = 0.0;
            const double increment = 1.0 / 1.0 / rate;
            std::vector<float> expected;
            int expectedSends = 0;

            auto modelPart = [&] (int length, int pack)
            {
                const int block = frames ? 1 : blockSize;

                for (int start = 0; start < length; start += block)
                {
                    const int n = juce::jmin (block, length - start);
                    float peak = 0.0f;

                    for (int i = 0; i < n; ++i)
                    {
                        peak = juce::jmax (peak, (float) phase);
                        phase += increment;
                    }

                    expectedSends += model.block (peak, pack) ? 1 : 0;
                    expected.insert (expected.end(), (size_t) n, (float) model.value);
                }
            };

            std::vector<float> out;
            auto renderPart = [&] (int length)
            {
                const auto y = rig.render (zeros (2, length), renderBlock, {}, voice);

                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (y[0][(size_t) i], y[1][(size_t) i]) << i;

                out.insert (out.end(), y[0].begin(), y[0].end());
            };

            modelPart (firstPart, 0);
            renderPart (firstPart);

            seq->getParameter (0)->setValueAndStoreAsync (1.0);
            modelPart (secondPart, 1);
            renderPart (secondPart);

            rig.resetVoice (voice);
            phase = 0.0;
            model.reset();
            // A polyphonic reset while a voice starts sends the reset value at once.
            expectedSends += polyphonic ? 1 : 0;
            modelPart (thirdPart, 1);
            renderPart (thirdPart);

            ASSERT_EQ (out.size(), expected.size());

            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ (out[i], expected[i]) << "sample " << i;

            EXPECT_EQ (sink->getObject().calls - callsAtStart, expectedSends);
            EXPECT_DOUBLE_EQ (sink->getObject().received, model.value);

            // Blocks mark their step on the pack; frames never do.
            EXPECT_EQ (rig.pack (1).getDisplayedIndex(), frames ? -1 : model.step);
        }
}

TEST (SequencerNode, BlocksMarkTheDisplayedStepWithOnePooledMessagePerChangeAndFramesNever)
{
    PackRig rig (true);
    rig.addPacks (1, 8);
    auto* seq = rig.add (nodeTree ("s", "core.seq"));
    ASSERT_NE (seq, nullptr);
    rig.network.prepareToPlay (44100.0, 64);
    auto& pack = rig.pack (0);
    PooledCounter counter (pack);

    struct Step
    {
        int voice;
        float peak;
        bool frame;
        int displayed, messages;
    };

    // Voices keep their own steps; the displayed step follows whichever voice changed its step
    // last, and only a change of the displayed step sends.
    const Step steps[] {
        { 1, 0.5f, false, 4, 1 },  { 1, 0.55f, false, 4, 0 }, { 1, 0.9f, false, 7, 1 }, { 1, 0.1f, true, 7, 0 },
        { 1, 0.9f, false, 7, 0 },  { 2, 0.1f, false, 0, 1 },  { 1, 0.9f, false, 0, 0 }, { 1, 0.3f, false, 2, 1 },
        { 2, 0.3f, false, 2, 0 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE ("voice " + juce::String (s.voice) + " peak " + juce::String (s.peak) + (s.frame ? " frame" : ""));
        auto x = zeros (2, 8);
        x[0][3] = s.peak;

        if (s.frame)
        {
            rig.audio.call ([&]
                            {
                                const DspNetwork::ScopedVoiceSetter v (rig.network, s.voice);
                                float frame[2] = { s.peak, 0.0f };
                                seq->processFrame (frame, 2);
                            });
        }
        else
        {
            rig.render (x, 8, {}, s.voice);
        }

        rig.updater.timerCallback();
        EXPECT_EQ (pack.getDisplayedIndex(), s.displayed);
        EXPECT_EQ (counter.take(), s.messages);
    }

    EXPECT_EQ (rig.lastStep (seq, 1), 2);
    EXPECT_EQ (rig.lastStep (seq, 2), 2);
}

TEST (SequencerNode, SliderPackTruncatesToAnIndexAndAnIndexBeyondTheCountSelectsNothing)
{
    PackRig rig (false);
    rig.addPacks (3, 8);
    auto* seq = rig.add (nodeTree ("s", "core.seq"));
    ASSERT_NE (seq, nullptr);
    auto* sink = rig.connectSink (seq);
    rig.network.prepareToPlay (44100.0, 64);

    auto* parameter = seq->getParameter (0);
    EXPECT_EQ (parameter->getId(), "SliderPack");
    EXPECT_DOUBLE_EQ ((double) parameter->data[PropertyIds::MinValue], 0.0);
    EXPECT_DOUBLE_EQ ((double) parameter->data[PropertyIds::MaxValue], 3.0);

    struct Case
    {
        double value;
        int pack; ///< -1: none
    };

    const Case cases[] { { 1.7, 1 }, { 2.0, 2 }, { 3.0, -1 }, { -0.5, 0 }, { 1.0e30, -1 }, { 0.99, 0 }, { 7.0, -1 } };
    const auto x = constantSignal (2, 16, 0.7f); // step 5

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("SliderPack " + juce::String (c.value));
        parameter->setValueAndStoreAsync (c.value);

        // The step stays 5: a reset makes the new pack's value be read. (Without a pack the
        // reset's value would still be sent after the next block.)
        if (c.pack >= 0)
            rig.resetVoice (0);
        const int callsBefore = sink->getObject().calls;
        const auto y = rig.render (x, 16);
        const float expected = c.pack < 0 ? 0.7f : packValue (c.pack, 5);

        for (const auto& channel : y)
            for (float v : channel)
                ASSERT_EQ (v, expected);

        EXPECT_EQ (sink->getObject().calls - callsBefore, c.pack < 0 ? 0 : 1);
        EXPECT_EQ (rig.currentPack (seq), c.pack < 0 ? nullptr : &rig.pack (c.pack));
    }
}

TEST (SequencerNode, AnOwnerWithoutSliderPacksOffersOnePackThatIsNotThere)
{
    Rig rig (false);
    auto* seq = rig.add (nodeTree ("s", "core.seq"));
    ASSERT_NE (seq, nullptr);
    rig.network.prepareToPlay (44100.0, 64);
    EXPECT_DOUBLE_EQ ((double) seq->getParameter (0)->data[PropertyIds::MaxValue], 1.0);

    const auto x = constantSignal (2, 16, 0.4f);
    EXPECT_EQ (rig.render (x, 16), x);
}
} // namespace SequencerNodeTest
