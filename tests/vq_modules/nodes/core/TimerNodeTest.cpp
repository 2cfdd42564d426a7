// The timer in mono and polyphonic networks: ticks on the model's samples at several block sizes
// and frame by frame, "FillMode", "Active", and the interval in samples at the prepared rate.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/SequencerNodeRig.h"

#include "vq_modules/nodes/core/TimerNode.h"

namespace TimerNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;
using namespace vennet::seqtest;

// 10 ms at 100 kHz: 1000 samples between ticks.
constexpr double rate = 100000.0;
// Three full intervals: ticks are due on samples 999, 1999 and 2999, the last of them on the final
// sample.
constexpr int length = 3000;

/** Ticks of a timer started at sample 0, with a first tick after `first` samples. */
int ticksIn (int start, int n, int first = 1000, int interval = 1000)
{
    // Walks the tick positions from the first one on and counts those inside [start, start + n).
    // With the defaults, a block of 64 from 960 contains 999 and gives 1, while the next one from
    // 1024 gives 0.
    int count = 0;

    for (int t = first - 1; t < start + n; t += interval)
        count += t >= start ? 1 : 0;

    return count;
}

// A timer with a 10 ms interval, in a chain or a frame container, connected to a sink whose call
// count stands for the number of ticks sent. Tests render block by block and compare each block's
// sends with ticksIn().
struct TimerRig : public Rig
{
    TimerRig (bool polyphonic, bool frames, bool fillMode = true, double active = 1.0) : Rig (polyphonic)
    {
        monoOnAudioThread = true;
        auto* container = dynamic_cast<NodeContainer*> (add (nodeTree ("c", frames ? "container.framex_block" : "container.chain")));
        auto tree = withParameters (nodeTree ("t", "core.timer"), { { "Interval", 10.0, 0.0, 2000.0 }, { "Active", active, 0.0, 1.0 } });
        timer = add (withProperty (tree, "FillMode", fillMode), container);
        EXPECT_NE (timer, nullptr);
        sink = addNode<OvraDspNodeBase<Sink>> (network, nodeTree ("sink", "test.sink"));
        // The sink is connected before the network is prepared, so calls made during the set-up
        // can reach it; callsAtStart takes them out of the count.
        dynamic_cast<ModulationSourceNode*> (timer)->addModulationTarget (sink->getParameter (0));
        network.prepareToPlay (rate, 512);
        // Must be read last in the constructor: a call counted after this point is taken for a
        // tick.
        callsAtStart = sink->getObject().calls;
    }

    int sends() const { return sink->getObject().calls - callsAtStart; }

    /** Renders [start, start + n) of a constant input and gives the sends of that block. */
    int renderBlock (int n, float input = 0.25f, Signal* output = nullptr)
    {
        const int before = sends();
        // The signal's length is also the block size, so each call renders exactly one block.
        // Successive calls continue the same countdown because they use the same voice.
        auto y = render (Signal (2, std::vector<float> ((size_t) n, input)), n, {}, voice());

        if (output != nullptr)
            *output = y;

        return sends() - before;
    }

    // A polyphonic timer counts down separately for each voice. Staying on one fixed voice other
    // than 0 keeps the renders on a single countdown.
    int voice() const { return network.isPolyphonic() ? 7 : 0; }

    NodeBase* timer = nullptr;
    OvraDspNodeBase<Sink>* sink = nullptr;
    int callsAtStart = 0;
};

// Covers both network types, block and frame processing, and five block sizes. Each block is
// compared on its own, so a tick that lands one block early or late fails even when the total is
// right.
TEST (TimerNode, TicksFallOnTheModelsSamplesAtEveryBlockSizeAndFrameByFrame)
{
    for (const bool polyphonic : { false, true })
        for (const bool frames : { false, true })
            for (const int blockSize : { 1, 7, 64, 500, 512 })
            {
                SCOPED_TRACE (juce::String (polyphonic ? "poly " : "mono ") + (frames ? "frames in blocks of " : "blocks of ") + juce::String (blockSize));
                TimerRig rig (polyphonic, frames);
                int total = 0;

                for (int start = 0; start < length; start += blockSize)
                {
                    // The last block is shorter when the size does not divide 3000: with 512, five
                    // blocks reach 2560 and 440 samples remain.
                    const int n = juce::jmin (blockSize, length - start);
                    const int sent = rig.renderBlock (n);
                    ASSERT_EQ (sent, ticksIn (start, n)) << "block at " << start;
                    total += sent;

                    // takeTick() reports a tick once and clears it, so it has to be read after
                    // each block for the flag to match that block alone.
                    const bool flash = withObject<core::TimerNode> (rig.timer, [] (auto& t) { return t.takeTick(); });
                    EXPECT_EQ (flash, sent > 0);
                }

                EXPECT_EQ (total, 3);
            }
}

// Each scope builds its own rig, so the countdown starts afresh and no setting carries over from
// one case to the next.
TEST (TimerNode, FillModeActiveAndARepeatedActivationBehaveInMonoAndPolyphonicNetworks)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");

        // Without "FillMode" the audio passes; ticks still send.
        {
            TimerRig rig (polyphonic, false, false);
            int sent = 0;

            for (int start = 0; start < length; start += 64)
            {
                Signal y;
                // The sends are added up while the audio is checked, which shows that passing the
                // audio through does not stop the countdown.
                sent += rig.renderBlock (juce::jmin (64, length - start), 0.25f, &y);

                for (const auto& c : y)
                    for (float v : c)
                        ASSERT_EQ (v, 0.25f);
            }

            EXPECT_EQ (sent, 3);
        }

        // With it the audio is the value (0 without a script function).
        {
            TimerRig rig (polyphonic, false, true);
            Signal y;
            rig.renderBlock (64, 0.25f, &y);
            // The input was 0.25, so zeros mean that the timer replaced the audio. These 64
            // samples come before the first tick, so the fill does not wait for one.
            EXPECT_EQ (y, constantSignal (2, 64, 0.0f));
        }

        // Inactive: audio unchanged and nothing sent.
        {
            // "FillMode" is on here, yet the audio must pass: an inactive timer neither fills nor
            // counts.
            TimerRig rig (polyphonic, false, true, 0.0);
            int sent = 0;

            for (int start = 0; start < length; start += 500)
            {
                Signal y;
                sent += rig.renderBlock (500, 0.25f, &y);
                EXPECT_EQ (y, constantSignal (2, 500, 0.25f));
            }

            EXPECT_EQ (sent, 0);
        }

        // "Active" 1 again after 512 samples, outside voice rendering: the mono timer keeps its
        // countdown, the polyphonic one restarts every voice.
        {
            TimerRig rig (polyphonic, false, true);
            rig.renderBlock (512);
            // The setter is called on the object itself, on the rig's audio thread and outside any
            // voice. The value is 1 already, so only the repeated activation is being tested. The
            // lambda returns 0 just to give withObject a result.
            rig.audio.call ([&] { withObject<core::TimerNode> (rig.timer, [] (auto& t) { t.setActive (1.0); return 0; }); });
            // The mono timer still has 488 samples to go and ticks on 999. The polyphonic one
            // begins a new interval at 512 and ticks on 1511, then on 2511.
            const int first = polyphonic ? 512 + 1000 : 1000;

            for (int start = 512; start < length; start += 64)
            {
                const int n = juce::jmin (64, length - start);
                ASSERT_EQ (rig.renderBlock (n), ticksIn (start, n, first)) << "block at " << start;
            }

            // Off and on again restarts either.
            rig.timer->getParameter (1)->setValueAndStoreAsync (0.0);
            // Renders a stretch while inactive, so the timer really passes through the off state
            // before it is switched on again.
            rig.renderBlock (100);
            rig.timer->getParameter (1)->setValueAndStoreAsync (1.0);
            // 512 + 487 = 999 samples without a tick, so the next single sample is the 1000th and
            // must send. C++ leaves the order of the two calls open, but either order renders the
            // same 999 samples.
            EXPECT_EQ (rig.renderBlock (512) + rig.renderBlock (487), 0);
            EXPECT_EQ (rig.renderBlock (1), 1);
        }
    }
}

// Reads the countdown state straight from the timer after preparing, without rendering, so the
// samples left must still equal the full interval.
TEST (TimerNode, TheIntervalIsConvertedAtThePreparedRate)
{
    struct Case
    {
        double rate, milliseconds;
        int samples;
    };

    // Rounded to the nearest sample, ties to even.
    const Case cases[] {
        { 44100.0, 500.0, 22050 }, { 48000.0, 500.0, 24000 }, { 48000.0, 0.5, 24 }, { 44100.0, 0.5, 22 },
        { 48000.0, 2000.0, 96000 }, { 3000.0, 0.5, 2 },
    };

    for (const bool polyphonic : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (polyphonic ? "poly " : "mono ") + juce::String (c.milliseconds) + " ms at " + juce::String (c.rate));
            Rig rig (polyphonic);
            auto* timer = rig.add (withParameters (nodeTree ("t", "core.timer"), { { "Interval", c.milliseconds, 0.0, 2000.0 } }));
            ASSERT_NE (timer, nullptr);

            // A first rate, then the one that counts.
            rig.network.prepareToPlay (22050.0, 512);
            // The second call must convert again from milliseconds. A count kept from the first
            // rate would leave 500 ms at 11025 samples instead of 22050 at 44.1 kHz.
            rig.network.prepareToPlay (c.rate, 512);

            withObject<core::TimerNode> (timer, [&] (auto& t)
                                         {
                                             // Voice 200 stands for the high voices of a
                                             // polyphonic network: preparing has to set up their
                                             // records too, not just the first. A mono timer is
                                             // asked for voice 0 alone.
                                             for (const int voice : { 0, 200 })
                                             {
                                                 if (voice > 0 && ! polyphonic)
                                                     continue;

                                                 EXPECT_EQ (t.getTimerInfo (voice).samplesBetweenTicks, c.samples);
                                                 EXPECT_EQ (t.getTimerInfo (voice).samplesLeft, c.samples);
                                                 EXPECT_TRUE (t.getTimerInfo (voice).active);
                                             }

                                             return 0;
                                         });
        }
}
} // namespace TimerNodeTest

namespace TimerNodeTest
{
// Switches "Active" from inside the frame chain, so the change falls in the middle of the
// processing and has to count from that very sample.
TEST (TimerNode, ActiveChangedInsideAFrameChainStopsAndRestartsTheCountdownAtItsSample)
{
    for (const bool polyphonic : { false, true })
    {
        SCOPED_TRACE (polyphonic ? "poly" : "mono");
        Rig rig (polyphonic);
        rig.monoOnAudioThread = true;
        auto* frames = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", "container.framex_block")));
        // Added before the timer, so within each frame the change is made first and the timer sees
        // it on the same sample.
        auto* changer = rig.addChanger (*frames);
        auto* timer = rig.add (withParameters (nodeTree ("t", "core.timer"), { { "Interval", 10.0, 0.0, 2000.0 } }), frames);
        ASSERT_NE (timer, nullptr);
        auto* sink = addNode<OvraDspNodeBase<Sink>> (rig.network, nodeTree ("sink", "test.sink"));
        dynamic_cast<ModulationSourceNode*> (timer)->addModulationTarget (sink->getParameter (0));
        changer->getObject().target = timer->getParameter (1);
        // Off at sample 1500, when 500 of the second interval's 1000 samples have passed, and on
        // again at 1700. Resuming the old countdown would tick on 2199; a restart gives 1700 + 999
        // = 2699.
        changer->getObject().schedule = { { 1500, 0.0 }, { 1700, 1.0 } };
        rig.network.prepareToPlay (rate, 512);

        // Ticks on 999, none while off, then 999 samples after the restart on sample 1700.
        const int expectedTicks[] { 999, 2699 };
        std::vector<int> ticks;

        for (int i = 0; i < length; ++i)
        {
            const int before = sink->getObject().calls;
            // Renders one sample per call, so the loop index is the sample position and a tick can
            // be placed exactly.
            rig.render (zeros (2, 1), 1, {}, 6);

            if (sink->getObject().calls > before)
                ticks.push_back (i);
        }

        // Comparing the whole list also rules out extra ticks, such as one on 1999 while the timer
        // is off. The tick after 2699 would fall on 3699, beyond the rendered length.
        EXPECT_EQ (ticks, std::vector<int> (std::begin (expectedTicks), std::end (expectedTicks)));
    }
}
} // namespace TimerNodeTest
