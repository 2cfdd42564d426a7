// The fixed delay node in real networks: the delay of an impulse, crossfades over "FadeTime"
// (changed between blocks, per frame in the frame containers, at events, and by a peak node
// every frame inside frame2_block) at every block size against a double-precision model of the
// line, changes that wait for a running fade, a fade
// time lowered below a running fade's counter, prepare emptying the lines, the 65535-sample
// limit, channels without a line, and values that are not finite.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/core/FixDelayNode.h"

#include <cmath>
#include <limits>

namespace FixDelayNodeTest
{
using namespace vennet;
using namespace vennet::effecttest;

using DelayNode = OvraDspNodeBase<core::fix_delay>;

juce::ValueTree delayTree (double ms, double fade)
{
    return withParameters (nodeTree ("d", "core.fix_delay"), { { "DelayTime", ms, 0.0, 1000.0 }, { "FadeTime", fade, 0.0, 1024.0 } });
}

int samplesFor (double ms, double rate)
{
    return juce::jmin (65535, (int) (rate * (ms * 0.001)));
}

/** A 65536-sample line in double precision: write, read both positions, crossfade by counter /
    length, a change during a fade waits (the latest only), a fade ends when its counter reaches
    or passes the length. */
struct LineModel
{
    static int wrap (int i) { return i & 65535; }

    explicit LineModel (int delay, int fadeLength) : fade (fadeLength)
    {
        this->delay = delay;
        read = wrap (-delay);
    }

    void setDelay (int n)
    {
        n = std::min (n, 65535);

        if (fade > 0 && counter > 0)
        {
            pending = true;
            pendingDelay = n;
            return;
        }

        start (n);
    }

    void start (int n)
    {
        previous = read;
        pending = false;
        delay = n;
        counter = 0;
        read = wrap (write - n);
    }

    void end()
    {
        counter = -1;

        if (pending)
            start (pendingDelay);
    }

    double process (double x)
    {
        if (counter >= 0 && counter >= fade)
            end();

        ring[(size_t) write] = x;
        write = wrap (write + 1);

        if (fade == 0 || counter < 0)
        {
            const double y = ring[(size_t) read];
            read = wrap (read + 1);
            return y;
        }

        const double a = ring[(size_t) previous], b = ring[(size_t) read];
        previous = wrap (previous + 1);
        read = wrap (read + 1);
        const double f = (double) counter / (double) fade;

        if (++counter >= fade)
            end();

        return (1.0 - f) * a + f * b;
    }

    std::vector<double> ring = std::vector<double> (65536, 0.0);
    int delay = 0, read = 0, previous = 0, write = 0, counter = -1, fade, pendingDelay = 0;
    bool pending = false;
};

/** Both channels through their model lines; delay changes (ms) at scheduled samples. */
std::vector<std::vector<double>> delayModel (const Signal& x, double ms, int fade, const std::vector<std::pair<int, double>>& schedule)
{
    std::vector<std::vector<double>> y (x.size());

    for (size_t c = 0; c < x.size(); ++c)
    {
        LineModel line (samplesFor (ms, sampleRate), fade);
        size_t next = 0;

        for (size_t i = 0; i < x[c].size(); ++i)
        {
            if (next < schedule.size() && schedule[next].first == (int) i)
                line.setDelay (samplesFor (schedule[next++].second, sampleRate));

            y[c].push_back (line.process (x[c][i]));
        }
    }

    return y;
}

TEST (FixDelayNode, AnImpulseComesOutTheDelayLaterAndTheLimitIs65535Samples)
{
    Rig rig;
    auto* node = dynamic_cast<DelayNode*> (rig.add (delayTree (100.0, 512.0)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    ASSERT_EQ (node->getObject().getNumLines(), 2);
    EXPECT_EQ (node->getObject().getLine (0)->getDelayTimeSamples(), 4410);

    auto x = zeros (2, 6000);
    x[0][10] = 1.0f;
    x[1][20] = -0.5f;
    const auto y = rig.render (x, 64);

    for (int i = 0; i < 6000; ++i)
    {
        ASSERT_EQ (y[0][(size_t) i], i == 4420 ? 1.0f : 0.0f) << i;
        ASSERT_EQ (y[1][(size_t) i], i == 4430 ? -0.5f : 0.0f) << i;
    }

    node->getParameter (0)->storeVoiceValue (1000.0);
    rig.network.prepareToPlay (96000.0, 512);
    EXPECT_EQ (node->getObject().getLine (0)->getDelayTimeSamples(), 65535) << "96000 asked for";
    EXPECT_EQ (node->getObject().getLine (1)->getDelayTimeSamples(), 65535);
}

TEST (FixDelayNode, DelayChangesCrossfadeAsTheModelSaysWhereverTheyComeFrom)
{
    constexpr int length = 12000;
    const auto x = testSignal (2, length);

    // 100 ms, then 50 ms; 20 ms and 70 ms inside that fade (only 70 ms follows, when it ends);
    // later 5 ms.
    const std::vector<std::pair<int, double>> schedule { { 5000, 50.0 }, { 5100, 20.0 }, { 5300, 70.0 }, { 9000, 5.0 } };

    for (const double fade : { 512.0, 0.0, 1024.0 })
    {
        const auto model = delayModel (x, 100.0, (int) fade, schedule);

        for (const char* placement : { "container.framex_block", "container.frame2_block", "container.midichain" })
            for (const int blockSize : blockSizes)
            {
                SCOPED_TRACE (juce::String (placement) + " fade " + juce::String (fade) + " block " + juce::String (blockSize));
                EXPECT_LT (worstDifference (renderNode (delayTree (100.0, fade), placement, blockSize, x, schedule), model), 1e-6);
            }
    }

    // The model itself, against the closed form of one change: the first sample of the change
    // reads the old position only, the middle of the fade both by half, sample 512 the new one.
    const auto model = delayModel (x, 100.0, 512, { { 5000, 50.0 } });
    auto input = [&x] (int i) { return (double) x[0][(size_t) i]; };
    EXPECT_NEAR (model[0][5000], input (5000 - 4410), 1e-9);
    EXPECT_NEAR (model[0][5256], 0.5 * input (5256 - 4410) + 0.5 * input (5256 - 2205), 1e-9);
    EXPECT_NEAR (model[0][5511], input (5511 - 4410) / 512.0 + input (5511 - 2205) * 511.0 / 512.0, 1e-9);
    EXPECT_NEAR (model[0][5512], input (5512 - 2205), 1e-9);
    EXPECT_GT (std::abs (input (5256 - 4410) - input (5256 - 2205)), 0.01);

    // With no fade the change jumps.
    const auto jump = delayModel (x, 100.0, 0, { { 5000, 50.0 } });
    EXPECT_EQ (jump[0][4999], input (4999 - 4410));
    EXPECT_EQ (jump[0][5000], input (5000 - 2205));
}

TEST (FixDelayNode, APeakNodeDrivingTheDelayPerFrameInsideFrame2BlockMatchesTheModel)
{
    constexpr int length = 6000;
    auto x = testSignal (2, length);

    // Slow swells, so the peak sweeps the delay (0 to 44 samples) up and down.
    for (auto& channel : x)
        for (int i = 0; i < length; ++i)
            channel[(size_t) i] *= (float) (0.5 + 0.5 * std::sin (0.0021 * i));

    for (const double fade : { 512.0, 0.0, 64.0 })
        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE ("fade " + juce::String (fade) + " block " + juce::String (blockSize));
            Rig rig;
            auto* frames = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("frames", "container.frame2_block")));
            ASSERT_NE (frames, nullptr);
            auto* peak = dynamic_cast<ModulationSourceNode*> (rig.add (nodeTree ("peak", "core.peak"), frames));
            auto* node = rig.add (delayTree (100.0, fade), frames);
            ASSERT_NE (peak, nullptr);
            ASSERT_NE (node, nullptr);
            nodetest::connectAsSent (*peak, *node->getParameter (0));
            rig.network.prepareToPlay (sampleRate, blockSize);
            const auto y = rig.render (x, blockSize);

            // Each frame's peak reaches "DelayTime" before that frame does; the connection (range
            // 0 to 1, no expression) passes the value on as it is, so a peak of p asks for p ms.
            std::vector<std::vector<double>> model (2);

            for (size_t c = 0; c < 2; ++c)
            {
                LineModel line (4410, (int) fade);

                for (int i = 0; i < length; ++i)
                {
                    const double p = juce::jmax (std::abs (x[0][(size_t) i]), std::abs (x[1][(size_t) i]));
                    line.setDelay (samplesFor (p, sampleRate));
                    model[c].push_back (line.process (x[c][(size_t) i]));
                }
            }

            EXPECT_LT (worstDifference (y, model), 1e-6);
            EXPECT_GT (std::abs (y[0][length - 1]), 0.0f);
        }
}

TEST (FixDelayNode, ChangesBetweenBlocksWaitForARunningFadeAndOnlyTheLastOneIsApplied)
{
    Rig rig;
    auto* node = dynamic_cast<DelayNode*> (rig.add (delayTree (100.0, 512.0)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    auto& line = *node->getObject().getLine (0);

    const auto x = testSignal (2, 8000);
    Signal y (2);
    auto run = [&] (int from, int to)
    {
        Signal part (2);

        for (int c = 0; c < 2; ++c)
            part[(size_t) c].assign (x[(size_t) c].begin() + from, x[(size_t) c].begin() + to);

        part = rig.render (part, 100);

        for (int c = 0; c < 2; ++c)
            y[(size_t) c].insert (y[(size_t) c].end(), part[(size_t) c].begin(), part[(size_t) c].end());
    };

    run (0, 5000);
    node->getParameter (0)->storeVoiceValue (50.0); // from this thread: taken up at the next block
    EXPECT_EQ (line.getDelayTimeSamples(), 4410);
    run (5000, 5100);
    EXPECT_EQ (line.getDelayTimeSamples(), 2205);
    node->getParameter (0)->storeVoiceValue (20.0);
    run (5100, 5200);
    node->getParameter (0)->storeVoiceValue (70.0);
    run (5200, 5500);
    EXPECT_EQ (line.getDelayTimeSamples(), 2205) << "waits for the fade";
    run (5500, 5600);
    EXPECT_EQ (line.getDelayTimeSamples(), 3087) << "the latest, when the fade ended at 5512";
    EXPECT_TRUE (line.isFading());
    run (5600, 8000);

    const auto model = delayModel (x, 100.0, 512, { { 5000, 50.0 }, { 5100, 20.0 }, { 5200, 70.0 } });
    EXPECT_LT (worstDifference (y, model), 1e-6);
}

TEST (FixDelayNode, AFadeTimeLoweredBelowTheRunningCounterEndsTheFadeAtOnce)
{
    Rig rig;
    auto* node = dynamic_cast<DelayNode*> (rig.add (delayTree (100.0, 512.0)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    auto& line = *node->getObject().getLine (0);

    const auto x = testSignal (2, 6000);
    auto part = [&x] (int from, int to)
    {
        Signal p (2);

        for (int c = 0; c < 2; ++c)
            p[(size_t) c].assign (x[(size_t) c].begin() + from, x[(size_t) c].begin() + to);

        return p;
    };

    rig.render (part (0, 5000), 100);

    // 30 ms from 5000 on; at 5300 (counter 300) the fade time drops to 100.
    node->getParameter (0)->storeVoiceValue (30.0);
    rig.render (part (5000, 5300), 100);
    ASSERT_TRUE (line.isFading());
    node->getParameter (1)->storeVoiceValue (100.0);
    const auto y = rig.render (part (5300, 6000), 100);
    EXPECT_FALSE (line.isFading());

    // The first sample after the drop reads the new position alone (a weight of 3 would have
    // given -2 a + 3 b).
    EXPECT_EQ (y[0][0], x[0][5300 - 1323]);

    LineModel model (4410, 512);

    for (int i = 0; i < 5300; ++i)
    {
        if (i == 5000)
            model.setDelay (1323);

        model.process (x[0][(size_t) i]);
    }

    model.fade = 100;

    for (int i = 5300; i < 6000; ++i)
        ASSERT_NEAR (y[0][(size_t) (i - 5300)], model.process (x[0][(size_t) i]), 1e-6) << i;
}

TEST (FixDelayNode, PrepareEmptiesTheLinesAndChannelsWithoutALinePass)
{
    Rig rig;
    auto* node = dynamic_cast<DelayNode*> (rig.add (delayTree (10.0, 512.0)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    auto* lineBefore = node->getObject().getLine (0);
    rig.render (testSignal (2, 2000), 512);

    // Same channel count: the same lines, emptied; 441 samples of silence, then the input.
    rig.network.prepareToPlay (sampleRate, 512);
    EXPECT_EQ (node->getObject().getLine (0), lineBefore);
    const auto x = testSignal (2, 1000, 3.0);
    const auto y = rig.render (x, 512);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_NEAR (y[(size_t) c][(size_t) i], i < 441 ? 0.0f : x[(size_t) c][(size_t) (i - 441)], 1e-6f) << c << " " << i;

    // The object alone: a frame with more channels than lines leaves the extra ones alone, and a
    // reset empties the lines too.
    core::fix_delay o;
    PrepareSpecs specs;
    specs.numChannels = 2;
    specs.sampleRate = sampleRate;
    o.setFadeTime (0.0);
    o.setDelayTime (0.0);
    o.prepare (specs);
    float frame[3] = { 0.25f, 0.5f, 0.75f };
    o.processFrame (frame, 3);
    EXPECT_EQ (frame[0], 0.25f);
    EXPECT_EQ (frame[2], 0.75f);

    specs.numChannels = 1;
    o.prepare (specs);
    EXPECT_EQ (o.getNumLines(), 1);
    juce::AudioSampleBuffer b (2, 4);
    b.clear();
    b.setSample (1, 0, 1.0f);
    o.setDelayTime (1.0); // 44 samples, taken up by the block
    Block d (b);
    o.process (d.d);
    EXPECT_EQ (o.getLine (0)->getDelayTimeSamples(), 44);
    EXPECT_EQ (b.getSample (1, 0), 1.0f) << "no line for the second channel";
}

TEST (FixDelayNode, ValuesThatAreNotFiniteAreRefused)
{
    core::fix_delay o;
    PrepareSpecs specs;
    specs.numChannels = 2;
    specs.sampleRate = sampleRate;
    o.setDelayTime (20.0);
    o.prepare (specs);
    ASSERT_EQ (o.getLine (0)->getDelayTimeSamples(), 882);

    for (const double v : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        o.setDelayTime (v);
        o.setFadeTime (v);
        o.reset();
        EXPECT_EQ (o.getDelayTimeSeconds(), 0.02);
        EXPECT_EQ (o.getLine (0)->getDelayTimeSamples(), 882);
    }

    // Far outside the range: held at it.
    o.setDelayTime (1e30);
    o.reset();
    EXPECT_EQ (o.getLine (0)->getDelayTimeSamples(), 44100);
    o.setDelayTime (-5.0);
    o.reset();
    EXPECT_EQ (o.getLine (0)->getDelayTimeSamples(), 0);
}
} // namespace FixDelayNodeTest
