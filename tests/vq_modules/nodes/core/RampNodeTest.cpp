// The ramp node in mono and polyphonic networks, block by block at several sizes and frame by
// frame in a frame chain, against a double-precision model of its phase: restarts at the loop
// position, period changes inside the rendering, note-on restarts, values stored before
// prepare, and separate phases per voice.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/core/RampNode.h"

#include <cmath>

namespace RampNodeTest
{
using namespace vennet;
using namespace vennet::sourcetest;

using MonoRamp = OvraDspNodeBase<core::ramp_impl<1>>;
using PolyRamp = OvraDspNodeBase<core::ramp_impl<256>>;

constexpr double sampleRate = 44100.0;

double incrementFor (double periodMs, double rate = sampleRate)
{
    return 1.0 / (periodMs * 0.001) / rate;
}

/** The phase in double precision. Blocks test the restart before they output a sample; frames
    after they step, and then output the loop position without stepping. */
struct Model
{
    double next()
    {
        // A pending note-on is used up before the restart test, so it leads to phase 0 even when
        // the phase has already passed 1 and would otherwise go to the loop position.
        if (noteOn)
        {
            phase = 0.0;
            noteOn = false;
        }

        if (! frames)
        {
            // The comparison is strict: a phase of exactly 1.0 is still output, and only a larger
            // one restarts.
            if (phase > 1.0)
                phase = loop;

            const double out = phase;
            phase += increment;
            return out;
        }

        double x = phase;
        phase = x + increment;

        // The step just added is dropped here, so a frame restart outputs the loop position twice.
        // With 0.1 ms and loop 0.5, a phase of 1.134 gives 0.5, 0.5, 0.727, where blocks give 0.5,
        // 0.727.
        if (x > 1.0)
            phase = x = loop;

        return x;
    }

    // The tests fill these three by position in a braced list, so their order matters; the phase
    // and the note-on flag keep their defaults.
    double increment, loop;
    bool frames;
    double phase = 0.0;
    bool noteOn = false;
};

juce::ValueTree rampTree (double periodMs, double loop)
{
    // Each entry is name, value, minimum and maximum. The period comes first, and the tests below
    // reach it as parameter 0.
    return withParameters (nodeTree ("r", "core.ramp"), { { "PeriodTime", periodMs, 0.1, 1000.0 }, { "Loop", loop, 0.0, 1.0 } });
}

TEST (RampNode, BlocksAndFramesFollowTheModelInMonoAndPolyNetworksAtEveryBlockSize)
{
    constexpr int length = 9000;

    // With 100 ms the first restart comes after 4410 steps.
    {
        Model m { incrementFor (100.0), 0.0, false };
        int restart = 0;

        // Sample 0 is also 0.0, so it is excluded from the search. After 4410 additions of 1/4410
        // the sum may land just above or just below 1, which moves the restart by one sample;
        // hence the tolerance of 1.
        for (int i = 0; i < length && restart == 0; ++i)
            if (m.next() == 0.0 && i > 0)
                restart = i;

        EXPECT_NEAR (restart, 4411, 1);
    }

    for (const bool polyphonic : { false, true })
        for (const bool frames : { false, true })
            for (const double period : { 100.0, 0.1 })
                for (const double loop : { 0.0, 0.5, 1.0 })
                    for (const int blockSize : { 1, 7, 64, 512 })
                    {
                        SCOPED_TRACE (juce::String (polyphonic ? "poly" : "mono") + (frames ? " frames" : " blocks") + ", period "
                                      + juce::String (period) + ", loop " + juce::String (loop) + ", block size " + juce::String (blockSize));
                        Rig rig (polyphonic);
                        auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", frames ? "container.framex_block" : "container.chain")));
                        ASSERT_NE (container, nullptr);
                        auto* node = rig.add (rampTree (period, loop), container);
                        ASSERT_NE (node, nullptr);
                        rig.network.prepareToPlay (sampleRate, blockSize);

                        // The voice reset here is the one rendered and read back below; the mono
                        // node is read at state 0 instead.
                        if (polyphonic)
                            rig.audio.call ([&] { rig.network.resetVoice (5); });

                        const auto y = rig.render (zeros (2, length), blockSize, {}, 5);
                        Model m { incrementFor (period), loop, frames };
                        double worst = 0.0;

                        for (int i = 0; i < length; ++i)
                        {
                            worst = juce::jmax (worst, std::abs ((double) y[0][(size_t) i] - m.next()));
                            ASSERT_EQ (y[0][(size_t) i], y[1][(size_t) i]) << "sample " << i;
                        }

                        // The output is float, so it is held to a looser bound than the double
                        // phase compared next, which would show a drift too small to appear in the
                        // samples.
                        EXPECT_LT (worst, 1e-6);

                        const double phase = polyphonic ? dynamic_cast<PolyRamp*> (node)->getObject().getState (5).phase
                                                        : dynamic_cast<MonoRamp*> (node)->getObject().getState (0).phase;
                        EXPECT_NEAR (phase, m.phase, 1e-9);

                        // With the loop at 1.0 the ramp stays at the top: the phase steps past 1,
                        // is put back to 1.0 and outputs that, so the last sample is exactly 1.
                        if (loop == 1.0)
                        {
                            EXPECT_EQ (y[0][(size_t) length - 1], 1.0f);
                        }
                    }
}

TEST (RampNode, PeriodChangesInsideTheRenderingAndNoteOnsTakeEffectAtTheirSample)
{
    constexpr int length = 6000;
    // Pairs of sample position and new period in ms. The 0.1 ms stretch lasts 30 samples and
    // restarts several times before the very slow period takes over.
    const std::vector<std::pair<int, double>> schedule { { 300, 10.0 }, { 1500, 0.1 }, { 1530, 1000.0 }, { 4000, 25.0 } };
    std::vector<int> positions;

    for (const auto& s : schedule)
        positions.push_back (s.first);

    struct Case
    {
        const char* container;
        bool useMidi;
    };

    for (const auto& k : { Case { "container.framex_block", true }, Case { "container.midichain", true }, Case { "container.midichain", false } })
        for (const int blockSize : { 1, 7, 64, 512 })
        {
            SCOPED_TRACE (juce::String (k.container) + (k.useMidi ? " UseMidi" : "") + ", block size " + juce::String (blockSize));
            const bool frames = juce::String (k.container).contains ("frame");
            Rig rig;
            auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", k.container)));
            ASSERT_NE (container, nullptr);
            // The changer is added ahead of the ramp in the same container, so a new period is in
            // place before the ramp renders the samples it applies to.
            auto* changer = rig.addChanger (*container);
            auto* node = rig.add (withProperty (rampTree (100.0, 0.25), "UseMidi", k.useMidi), container);
            ASSERT_NE (node, nullptr);
            changer->getObject().target = node->getParameter (0);
            changer->getObject().schedule = schedule;
            rig.network.prepareToPlay (sampleRate, blockSize);

            // The MIDI chain gets a note-on at each change position, which also splits the block
            // there. The frame chain needs no split and gets no events, so its UseMidi setting
            // causes no restart.
            const auto y = rig.render (zeros (2, length), blockSize, frames ? std::vector<int>() : positions);
            EXPECT_EQ (changer->getObject().next, schedule.size());

            Model m { incrementFor (100.0), 0.25, frames };
            size_t next = 0;
            double worst = 0.0;

            for (int i = 0; i < length; ++i)
            {
                const bool changes = next < schedule.size() && schedule[next].first == i;

                // A note-on restarts before the sample; the new period moves the step after it.
                if (changes && ! frames && k.useMidi)
                    m.noteOn = true;

                // A change sample is worked out by hand below: it outputs the phase reached with
                // the old period and steps with the new one. Without UseMidi, sample 300 outputs
                // 300/4410, about 0.068, and the next sample is 1/441 higher.
                if (! changes)
                {
                    worst = juce::jmax (worst, std::abs ((double) y[0][(size_t) i] - m.next()));
                    continue;
                }

                if (m.noteOn)
                {
                    m.phase = 0.0;
                    m.noteOn = false;
                }

                if (! frames && m.phase > 1.0)
                    m.phase = m.loop;

                double x = m.phase;
                const double increment = incrementFor (schedule[next++].second);

                if (frames && x > 1.0)
                {
                    // A frame restart does not step, so the new increment first counts in the
                    // following frame.
                    m.phase = x = m.loop;
                }
                else
                {
                    m.phase = x + increment;
                }

                m.increment = increment;
                worst = juce::jmax (worst, std::abs ((double) y[0][(size_t) i] - x));
            }

            EXPECT_LT (worst, 1e-6);
        }
}

TEST (RampNode, ValuesStoredBeforePrepareAndNoteOnsReachTheVoicesTheyShould)
{
    Rig rig (true);
    auto* node = dynamic_cast<PolyRamp*> (rig.add (rampTree (50.0, 0.5)));
    ASSERT_NE (node, nullptr);
    auto& o = node->getObject();

    // Built before any voice exists: the first voice alone, at the rate of construction.
    EXPECT_DOUBLE_EQ (o.getState (0).increment, incrementFor (50.0));
    EXPECT_EQ (o.getState (200).increment, 0.0);
    EXPECT_EQ (o.getLoopStart (0), 0.5);

    rig.network.prepareToPlay (48000.0, 64);

    // Preparing at 48 kHz replaces the increments made at the construction rate, also in voices
    // that had none: 50 ms is now 1/2400 a sample.
    for (int v : { 0, 3, 7, 255 })
        EXPECT_DOUBLE_EQ (o.getState (v).increment, incrementFor (50.0, 48000.0)) << "voice " << v;

    // The node sends every value again at prepare, outside voice rendering: every voice.
    EXPECT_EQ (o.getLoopStart (200), 0.5);

    // Two voices keep their phases; a note-on of voice 3 restarts voice 3 only.
    rig.audio.call ([&] { rig.network.resetVoice (3); });
    rig.audio.call ([&] { rig.network.resetVoice (7); });
    // Unequal lengths, 100 and 40 samples, give the voices different phases, about 0.042 and
    // 0.017. Both stay below 1, so no restart disturbs the products expected below.
    rig.render (zeros (2, 100), 64, {}, 3);
    rig.render (zeros (2, 40), 64, {}, 7);
    EXPECT_NEAR (o.getState (3).phase, 100 * incrementFor (50.0, 48000.0), 1e-12);
    EXPECT_NEAR (o.getState (7).phase, 40 * incrementFor (50.0, 48000.0), 1e-12);

    rig.audio.call ([&] { rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOn, 60, 100, 1), 3); });
    // The stored phase is already 0 here, with no rendering since the event.
    EXPECT_EQ (o.getState (3).phase, 0.0);
    EXPECT_GT (o.getState (7).phase, 0.0);

    // A period change inside voice 7's rendering reaches voice 7 only.
    rig.audio.call ([&]
                    {
                        // While this setter lives, voice 7 is the current voice, which limits the
                        // direct call below to that voice's state.
                        const DspNetwork::ScopedVoiceSetter voice (rig.network, 7);
                        o.setPeriodTime (10.0);
                    });
    EXPECT_DOUBLE_EQ (o.getState (7).increment, incrementFor (10.0, 48000.0));
    EXPECT_DOUBLE_EQ (o.getState (3).increment, incrementFor (50.0, 48000.0));

    // Note-offs never restart.
    const double before = o.getState (7).phase;
    rig.audio.call ([&] { rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOff, 60, 0, 1), 7); });
    EXPECT_EQ (o.getState (7).phase, before);
}

TEST (RampNode, ABlockEndingPastOneSendsThatValueAndTheNextBlockRestarts)
{
    Rig rig;
    auto* node = dynamic_cast<MonoRamp*> (rig.add (rampTree (0.1, 0.5)));
    ASSERT_NE (node, nullptr);
    auto* sink = addNode<OvraDspNodeBase<Sink>> (rig.network, nodeTree ("sink", "test.sink"));
    node->addModulationTarget (sink->getParameter (0));
    // The block size equals the render length, so each render below is a single block.
    rig.network.prepareToPlay (sampleRate, 5);

    // 0.1 ms: about 0.2268 a step; five outputs end on a phase of about 1.134.
    const int callsBefore = sink->getObject().calls;
    rig.render (zeros (2, 5), 5);
    EXPECT_GT (sink->getObject().calls, callsBefore);
    double sent = 0.0;
    ASSERT_TRUE (node->getObject().handleModulation (sent));
    // The five outputs use phases 0 to about 0.907. The step after the last one leaves 1.134,
    // which is sent as it is because blocks test for a restart only before an output.
    EXPECT_NEAR (sent, 5 * incrementFor (0.1), 1e-12);
    EXPECT_GT (sent, 1.0);

    const auto y = rig.render (zeros (2, 5), 5);
    EXPECT_EQ (y[0][0], 0.5f);
}
} // namespace RampNodeTest
