// The ramp envelope node: the linear gate ramp against a double-precision model when "Gate" moves
// between the sub-blocks of an event-split chain at every block size, the silence flag, the
// threshold of "Gate", ramp-time changes in the middle of a ramp, note events with and without
// "UseMidi", frames, and independent voices.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/fx/EffectNodeRig.h"

#include "vq_modules/nodes/core/RampEnvelopeNode.h"

namespace RampEnvelopeNodeTest
{
using namespace vennet;
using namespace vennet::effecttest;

using MonoEnvelope = OvraDspNodeBase<core::ramp_envelope_impl<1>>;
using PolyEnvelope = OvraDspNodeBase<core::ramp_envelope_impl<256>>;

juce::ValueTree envelopeTree (double gate, double rampMs, bool useMidi)
{
    return withProperty (withParameters (nodeTree ("e", "core.ramp_envelope"), { { "Gate", gate, 0.0, 1.0 }, { "Ramp Time", rampMs, 0.0, 2000.0 } }),
                         "UseMidi", useMidi);
}

/** The gain in double precision: a new target ramps from where the gain is over `length` steps,
    the last one landing on the target. */
struct Ramp
{
    void setTarget (double t)
    {
        if (t == target)
            return;

        target = t;
        start = current;
        remaining = length;

        if (length <= 0)
            current = t;
    }

    double next()
    {
        if (remaining > 0)
        {
            --remaining;
            current = remaining == 0 ? target : start + (target - start) * (double) (length - remaining) / (double) length;
        }

        return current;
    }

    int length = 0;
    double current = 0.0, target = 0.0, start = 0.0;
    int remaining = 0;
};

/** One block through the node itself, so the block record's silence flag can be read. */
bool processBlock (NodeBase& node, juce::AudioSampleBuffer& b)
{
    Block d (b);
    d.d.isSilent = ! d.d.isSilent;
    node.process (d.d);
    return d.d.isSilent;
}

TEST (RampEnvelopeNode, GateChangesBetweenSubBlocksFollowTheModelAndFramesPass)
{
    constexpr int length = 3000;
    const auto x = testSignal (2, length);

    // Open, closed in the middle of the ramp, open again, 0.5 (closes), open.
    const std::vector<std::pair<int, double>> schedule { { 10, 1.0 }, { 200, 0.0 }, { 700, 1.0 }, { 1600, 0.5 }, { 1700, 0.51 } };

    for (const double rampMs : { 10.0, 0.0 })
    {
        Ramp model;
        model.length = (int) std::floor (sampleRate * rampMs * 0.001);
        EXPECT_EQ (model.length, rampMs == 10.0 ? 441 : 0);
        std::vector<std::vector<double>> expected (2);
        size_t next = 0;

        for (int i = 0; i < length; ++i)
        {
            if (next < schedule.size() && schedule[next].first == i)
                model.setTarget (schedule[next++].second > 0.5 ? 1.0 : 0.0);

            const double g = model.next();

            for (size_t c = 0; c < 2; ++c)
                expected[c].push_back (g * x[c][(size_t) i]);
        }

        for (const int blockSize : blockSizes)
        {
            SCOPED_TRACE (juce::String (rampMs) + " ms, block " + juce::String (blockSize));
            const auto tree = envelopeTree (0.0, rampMs, false);
            const auto y = renderNode (tree, "container.midichain", blockSize, x, schedule);
            EXPECT_LT (worstDifference (y, expected), 5e-5);

            // Closed before the first change, and at rest at 1 the input passes bit for bit.
            EXPECT_EQ (y[0][9], 0.0f);
            EXPECT_EQ (y[1][length - 1], x[1][length - 1]);

            // In a frame chain the envelope leaves every frame alone, whatever the gate.
            EXPECT_EQ (renderNode (tree, "container.framex_block", blockSize, x, schedule), x);
        }
    }
}

TEST (RampEnvelopeNode, ARampOfTenMillisecondsTakes441StepsAndTheFlagReportsRestAtZero)
{
    Rig rig;
    auto* node = dynamic_cast<MonoEnvelope*> (rig.add (envelopeTree (0.0, 10.0, false)));
    ASSERT_NE (node, nullptr);
    rig.network.prepareToPlay (sampleRate, 512);
    juce::AudioSampleBuffer b (2, 441);

    // Closed at rest: silence, flagged.
    b.clear();
    EXPECT_TRUE (processBlock (*node, b));

    node->getParameter (0)->storeVoiceValue (1.0);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 441);

    EXPECT_FALSE (processBlock (*node, b));
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 1.0f / 441.0f);
    EXPECT_LT (b.getSample (1, 439), 1.0f);
    EXPECT_EQ (b.getSample (1, 440), 1.0f);

    // Open at rest: passes, not silent. Closing: not silent while the ramp runs, including the
    // block in which it reaches 0; silent from the next block on.
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0f, 441);

    EXPECT_FALSE (processBlock (*node, b));
    EXPECT_EQ (b.getSample (0, 17), 1.0f);
    node->getParameter (0)->storeVoiceValue (0.0);
    juce::AudioSampleBuffer half (2, 300);
    half.clear();
    EXPECT_FALSE (processBlock (*node, half));
    EXPECT_FALSE (processBlock (*node, half));
    EXPECT_TRUE (processBlock (*node, half));

    // A new ramp time in the middle of a ramp: the gain jumps to its target.
    node->getParameter (0)->storeVoiceValue (1.0);
    processBlock (*node, half);
    ASSERT_TRUE (node->getObject().getGain().isSmoothing());
    node->getParameter (1)->storeVoiceValue (2000.0);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (half.getWritePointer (c), 0.5f, 300);
    EXPECT_FALSE (processBlock (*node, half));
    EXPECT_EQ (half.getSample (0, 0), 0.5f);

    // 2000 ms is 88200 steps: a closing ramp ends after that many samples exactly.
    node->getParameter (0)->storeVoiceValue (0.0);
    juce::AudioSampleBuffer longBlock (1, 88199);
    longBlock.clear();
    EXPECT_FALSE (processBlock (*node, longBlock));
    EXPECT_TRUE (node->getObject().getGain().isSmoothing());
    juce::AudioSampleBuffer one (1, 1);
    one.clear();
    EXPECT_FALSE (processBlock (*node, one));
    EXPECT_FALSE (node->getObject().getGain().isSmoothing());
    EXPECT_TRUE (processBlock (*node, one));
}

TEST (RampEnvelopeNode, NotesOpenAndCloseOnlyWithUseMidi)
{
    for (const bool useMidi : { true, false })
    {
        SCOPED_TRACE (useMidi);
        Rig rig;
        auto* node = dynamic_cast<MonoEnvelope*> (rig.add (envelopeTree (0.0, 0.0, useMidi)));
        ASSERT_NE (node, nullptr);
        rig.network.prepareToPlay (sampleRate, 64);
        ovra::OvraEvent on (ovra::OvraEvent::Type::NoteOn, 60, 100, 1), off (ovra::OvraEvent::Type::NoteOff, 60, 0, 1);
        ovra::OvraEvent controller (ovra::OvraEvent::Type::Controller, 1, 127, 1);

        node->handleEvent (on);
        EXPECT_EQ (node->getObject().getGain().getTargetValue(), useMidi ? 1.0f : 0.0f);
        node->handleEvent (controller);
        EXPECT_EQ (node->getObject().getGain().getTargetValue(), useMidi ? 1.0f : 0.0f);
        node->getParameter (0)->storeVoiceValue (1.0);
        node->handleEvent (off);
        EXPECT_EQ (node->getObject().getGain().getTargetValue(), useMidi ? 0.0f : 1.0f);
    }
}

TEST (RampEnvelopeNode, VoicesFollowTheirOwnNotesAndTakeTheRampTimeAtPrepare)
{
    Rig rig (true);
    auto* node = dynamic_cast<PolyEnvelope*> (rig.add (envelopeTree (0.0, 1.0, true)));
    ASSERT_NE (node, nullptr);
    auto& o = node->getObject();
    rig.network.prepareToPlay (sampleRate, 64);

    // 1 ms at 44.1 kHz: 44 steps, in every voice.
    for (int v = 0; v < 256; ++v)
    {
        o.getGain (v).setTargetValue (1.0f);
        ASSERT_EQ (o.getGain (v).getTargetValue(), 1.0f);
        int steps = 0;

        while (o.getGain (v).isSmoothing())
        {
            o.getGain (v).getNextValue();
            ++steps;
        }

        ASSERT_EQ (steps, 44) << v;
    }

    node->reset();

    // Voice 2 gets a note-on, voice 5 none: only voice 2 opens.
    const auto ones = Signal (2, std::vector<float> (64, 1.0f));
    EXPECT_EQ (rig.render (ones, 64, { 0 }, 2)[0][63], 1.0f);
    EXPECT_EQ (rig.render (ones, 64, {}, 5)[0][63], 0.0f);

    // A note-off for voice 2 closes voice 2 only; a "Gate" from the editor reaches the first.
    rig.audio.call ([&] { rig.network.handleVoiceEvent (ovra::OvraEvent (ovra::OvraEvent::Type::NoteOff, 60, 0, 1), 2); });
    EXPECT_EQ (o.getGain (2).getTargetValue(), 0.0f);
    node->getParameter (0)->storeVoiceValue (1.0);
    rig.render (ones, 64, {}, 5);
    EXPECT_EQ (o.getGain (0).getTargetValue(), 1.0f);
    EXPECT_EQ (o.getGain (5).getTargetValue(), 0.0f);
}
} // namespace RampEnvelopeNodeTest
