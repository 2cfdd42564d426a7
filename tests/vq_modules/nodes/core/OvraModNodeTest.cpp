// The framework modulation node inside a real script synthesiser: the chain "Index" selects and
// its scaling, a note that starts inside the block reading its own sample of an extra chain, a
// constant chain sent once, resets inside and outside a voice; and in a network of another
// processor, where nothing is read or sent and the read position stays 0.
#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"
#include "tests/vq_modules/nodes/core/OvraModRig.h"

#include <cmath>

namespace OvraModNodeTest
{
using namespace ovra;
using namespace ovra::test;
using vennet::nodetest::nodeTree;

using ModNode = vennet::OvraDspNodeBase<vennet::core::ovra_mod>;
using SinkNode = vennet::nodetest::SinkNode;
using vennet::modtest::SynthRig;

TEST (OvraModNode, IndexSelectsTheChainAndWhetherValuesAreScaled)
{
    SynthRig t;
    EXPECT_EQ (t.object().getSynthesiser(), t.synth);
    EXPECT_TRUE (t.node->isPolyphonic());
    EXPECT_TRUE (t.node->isModulationSource());
    EXPECT_EQ (t.object().getBlockLength(), 512.0);
    EXPECT_EQ (t.object().getReadSpeed(), 1.0);

    struct Case
    {
        double value;
        int modIndex;
        bool scaled;
    };

    // Halves round to even; values beyond the three keep the chain (but leave the pitch's
    // unscaled mode).
    const Case cases[] = { { 1.0, 2, true }, { 0.0, 1, false }, { 2.0, 3, true }, { 0.5, 1, false },
                           { 1.5, 3, true }, { 2.5, 3, true }, { 1.4, 2, true }, { 7.0, 2, true } };

    for (const auto& k : cases)
    {
        t.object().setIndex (k.value);
        EXPECT_EQ (t.object().getModIndex(), k.modIndex) << k.value;
        EXPECT_EQ (t.node->shouldScaleModulationValue(), k.scaled) << k.value;
    }

    for (const double bad : { std::nan (""), std::numeric_limits<double>::infinity() })
    {
        t.object().setIndex (bad);
        EXPECT_EQ (t.object().getModIndex(), 2) << "refused";
    }

    // Through the parameter, by its names, taken up by the renderer.
    t.setIndex (1.0);
    t.render ({ KindTree::noteOn (62, 2) });
    EXPECT_EQ (t.object().getModIndex(), 2) << "Extra 1";
    EXPECT_TRUE (t.node->shouldScaleModulationValue());
    t.setIndex (0.0);
    t.render ({ KindTree::noteOn (64, 3) });
    EXPECT_EQ (t.object().getModIndex(), 1) << "Pitch";
    EXPECT_FALSE (t.node->shouldScaleModulationValue());
    EXPECT_EQ (t.node->getParameter (0)->valueNames, juce::StringArray ({ "Pitch", "Extra 1", "Extra 2" }));

    vennet::core::ovra_mod fresh;
    EXPECT_EQ (fresh.getModIndex(), -1) << "no chain until Index is set";
}

TEST (OvraModNode, ANoteAtSample64ReadsSample64OfTheChainInItsFirstBlock)
{
    SynthRig t (true);
    t.setIndex (1.0);

    // A first voice plays until the chain has settled on its ramp (the chain glides into a new
    // modulator's values): it reads the start of every block, 0.
    t.render ({ KindTree::noteOn (48, 9) });

    for (int i = 0; i < 20; ++i)
        t.render();

    int first = -1;

    for (int v = 0; v < 256; ++v)
        if (t.object().getModValue (v).value != 1.0)
            first = v;

    ASSERT_GE (first, 0);
    ASSERT_NEAR (t.object().getModValue (first).value, 0.0, 1e-6);

    // The second voice starts at sample 64: its first block reads control-rate value 64 / 8 = 8.
    t.render ({ KindTree::noteOn (60, 1, 64) });
    int started = -1;

    for (int v = 0; v < 256; ++v)
        if (v != first && t.object().getModValue (v).value != 1.0)
        {
            EXPECT_EQ (started, -1) << "one voice only";
            started = v;
        }

    ASSERT_GE (started, 0);
    EXPECT_NEAR (t.object().getModValue (started).value, 0.08, 1e-6);
    EXPECT_NEAR (t.sink->getObject().received, 0.08, 1e-6);

    // From the next block on it reads the start of each block too.
    t.render();
    EXPECT_NEAR (t.object().getModValue (started).value, 0.0, 1e-6);
    EXPECT_EQ (t.object().getReadPosition (started), 0.0);
}

TEST (OvraModNode, AConstantChainIsSentOnceAndAResetOutsideAVoiceMarksEveryVoice)
{
    SynthRig t;
    t.setIndex (2.0); // "Extra 2" has no modulator: its constant 1.

    // Preparing reset every voice outside voice rendering.
    EXPECT_EQ (t.numMarked(), 256);

    t.render ({ KindTree::noteOn (60, 1) });
    const int afterFirst = t.sink->getObject().calls;
    EXPECT_GE (afterFirst, 1);
    EXPECT_NEAR (t.sink->getObject().received, 1.0, 1e-9);

    int allocations = -1;
    t.audio.call ([&]
                  {
                      ScopedAllocationCount counting;

                      for (int i = 0; i < 8; ++i)
                          t.tree.renderBlock();

                      allocations = allocationCount.load();
                  });

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (t.sink->getObject().calls, afterFirst) << "the same value is not sent again";

    // A reset from the message thread reaches every voice: value 1 and marked.
    t.node->reset();
    EXPECT_EQ (t.numMarked(), 256);

    for (int v = 0; v < 256; ++v)
        ASSERT_EQ (t.object().getModValue (v).value, 1.0) << v;
}

TEST (OvraModNode, InAnotherProcessorNothingIsReadOrSentAndTheReadPositionStaysZero)
{
    vennet::nodetest::Holder holder (true);
    auto& n = *holder.findOrCreateNetwork ("n");
    auto* node = dynamic_cast<ModNode*> (n.createNodesFromTree (true, nodeTree ("m", "core.ovra_mod"), true));
    ASSERT_NE (node, nullptr);
    rootChain (n).addNode (node);
    auto* sink = new SinkNode (&n, nodeTree ("sink", "test.sink"));
    rootChain (n).addNode (sink);
    node->addModulationTarget (sink->getParameter (0));
    n.prepareToPlay (44100.0, 512);
    sink->getObject().calls = 0;

    auto& o = node->getObject();
    EXPECT_EQ (o.getSynthesiser(), nullptr);
    EXPECT_EQ (o.getBlockLength(), 0.0);

    JobThread audio ("voices");
    audio.call ([&]
                {
                    juce::AudioSampleBuffer b (2, 64);
                    vennet::nodetest::Block block (b);
                    OvraEvent e (OvraEvent::Type::NoteOn, 60, 100, 1);
                    e.setTimestamp (64);

                    for (int i = 0; i < 4; ++i)
                    {
                        b.clear();
                        n.handleVoiceEvent (e, 3);
                        n.resetVoice (3);
                        n.renderVoice (block.d, 3);
                    }
                });

    EXPECT_EQ (sink->getObject().calls, 0);
    EXPECT_EQ (o.getReadPosition (3), 0.0);

    for (int v = 0; v < 256; ++v)
        ASSERT_FALSE (o.getModValue (v).changed) << v;

    // With a synthesiser but no block length yet (a prepare without a rate), the position of a
    // note that starts late stays 0 instead of a remainder by 0.
    SynthRig t;
    auto& m = t.object();
    m.prepare ({ 2, 512, 0.0, nullptr });
    EXPECT_EQ (m.getBlockLength(), 512.0) << "kept from the prepare that knew it";

    vennet::core::ovra_mod unprepared;
    unprepared.initialise (t.node);
    OvraEvent late (OvraEvent::Type::NoteOn, 60, 100, 1);
    late.setTimestamp (64);
    unprepared.handleEvent (late);
    juce::AudioSampleBuffer b (1, 64);
    b.clear();
    vennet::nodetest::Block block (b);
    unprepared.process (block.d);
    EXPECT_EQ (unprepared.getReadPosition (0), 0.0);
    EXPECT_EQ (unprepared.getBlockLength(), 0.0);
}
} // namespace OvraModNodeTest
