// The table node inside a real script effect with tables, against a double-precision model of
// the look-up (the peak held at 0 ... 1, times 512, between the two nearest entries of the
// chosen table): the value in every sample, what is sent and when, the index range and the
// index past the tables, and a host without tables.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/ModulationSourceRig.h"
#include "tests/vq_modules/nodes/core/SourceNodeRig.h"

#include "vq_modules/nodes/core/TableNode.h"

#include <cmath>
#include <limits>

namespace TableNodeTest
{
using namespace vennet;
using vennet::modtest::connectLog;
using vennet::modtest::ScriptHost;
using vennet::modtest::sentSamples;
using TableNodeType = OvraDspNodeBase<TableNode>;

/** The value the table gives a peak, in double from its entries. */
double model (const ovra::Table& t, double peak)
{
    // The clamp lets callers pass peaks above 1: 1.7 becomes position 512, the same as a peak of
    // exactly 1.0.
    const double x = juce::jlimit (0.0, 1.0, peak) * 512.0;

    // From position 511 on there is no right-hand neighbour. Without this early return a peak of
    // 1.0 would read entries 512 and 513 below.
    if (x >= 511.0)
        return t.getTableValue (511);

    // The fraction f weighs the entry to the right: a peak of 0.6 gives position 307.2, so 0.8 of
    // entry 307 and 0.2 of entry 308.
    const int i = (int) std::floor (x);
    const double f = x - i;
    return (1.0 - f) * t.getTableValue (i) + f * t.getTableValue (i + 1);
}

// Builds a stereo block whose largest magnitude is a single negative sample in the second channel.
// A look-up that read just the first channel, or ignored the sign, would use 0.2 * peak or less
// and miss the model's value.
ovra::test::StereoSignal blockWithPeak (int n, float peak)
{
    auto x = ovra::test::constant (n, 0.2f * peak);

    // An empty block has no middle sample to overwrite. For a single sample the index is 0, so the
    // second channel is then nothing but the peak.
    if (n > 0)
        x[1][(size_t) (n / 2)] = -peak;

    return x;
}

// Runs one node through a row of table and peak pairs and compares each block with model(). The
// steps share the node, so whether a step sends depends on the value the step before it left
// behind.
TEST (TableNode, TheLookedUpPeakFillsEveryChannelAndIsSentOnlyWhenItChanges)
{
    for (const int blockSize : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        ScriptHost h (3);
        ASSERT_TRUE (h.compiled);

        // Table 1 bends, so a wrong table or a wrong position shows.
        auto* bent = h.fx->getTable (1);
        ASSERT_NE (bent, nullptr);
        bent->addTablePoint (0.5f, 0.9f);

        auto* node = h.add ("t", "core.table");
        ASSERT_NE (node, nullptr);
        ASSERT_EQ (node->getNumParameters(), 1);
        EXPECT_EQ (node->getParameter (0)->getId(), "TableIndex");
        auto& log = connectLog (*h.network, *node);
        auto& source = *dynamic_cast<ModulationSourceNode*> (node);
        auto& object = dynamic_cast<TableNodeType*> (node)->getObject();
        EXPECT_EQ (object.getTable(), h.fx->getTable (0));

        // One block to render: the table to select, the peak to feed, and whether the resulting
        // value differs from the last one sent. Peaks 1.7 and 1.0 both read the last entry, so the
        // second of them sends nothing.
        struct Step
        {
            int table;
            float peak;
            bool sends;
        };

        // The first block sends even the 0 the node starts with when the table gives 0.
        const Step steps[] { { 0, 0.5f, true }, { 0, 0.5f, false }, { 0, 1.7f, true }, { 0, 1.0f, false },
                             { 1, 0.5f, true }, { 1, 0.25f, true }, { 2, 0.0f, true },  { 2, 0.0f, false } };

        for (const auto& s : steps)
        {
            SCOPED_TRACE ("table " + juce::String (s.table) + ", peak " + juce::String (s.peak));
            node->getParameter (0)->setValueAndStoreAsync ((double) s.table);
            // Read before rendering, so that sentSamples() counts what this block alone adds to
            // the source's history.
            const int before = source.getHistoryWriteIndex();
            const auto y = h.rig.process (blockWithPeak (blockSize, s.peak), blockSize);
            const double expected = model (*h.fx->getTable (s.table), (double) s.peak);

            // The table is compared after the block, when the parameter change has to have reached
            // the object.
            EXPECT_EQ (object.getTable(), h.fx->getTable (s.table));
            EXPECT_NEAR (object.getCurrentValue(), expected, 1.0e-6);

            for (const auto& c : y)
            {
                for (float v : c)
                {
                    // Exact equality is possible here because the samples are compared with the
                    // node's own value cast to float, not with the model. It also shows that the
                    // input is overwritten in both channels.
                    ASSERT_EQ (v, (float) object.getCurrentValue());
                }
            }

            // A send covers the whole block in the history; an unchanged value adds no samples at
            // all.
            ASSERT_EQ (sentSamples (source, before), s.sends ? blockSize : 0);
            // Holds for silent steps too, since the last value sent is still the current one. The
            // first step must send, or the log would be empty here.
            EXPECT_EQ (log.values.back(), object.getCurrentValue());
        }

        // The default curve is the straight line: 0.5 reads 0.5, above 1 the last entry.
        EXPECT_NEAR (model (*h.fx->getTable (0), 0.5), 0.5, 1.0 / 511.0);
        EXPECT_EQ (model (*h.fx->getTable (0), 1.7), (double) h.fx->getTable (0)->getTableValue (511));
    }
}

// Checks the stored parameter range and then indices that select no table. With none selected the
// audio has to come out sample for sample as it went in.
TEST (TableNode, TheIndexRunsToTheTableCountWhichSelectsNoneAndLeavesTheAudio)
{
    for (const int numTables : { 0, 1, 3 })
    {
        SCOPED_TRACE (juce::String (numTables) + " tables");
        ScriptHost h (numTables);
        ASSERT_TRUE (h.compiled);
        auto* node = h.add ("t", "core.table");
        ASSERT_NE (node, nullptr);
        ASSERT_EQ (node->getNumParameters(), 1);
        const auto range = node->getValueTree().getChildWithName (PropertyIds::Parameters).getChildWithProperty (PropertyIds::ID, "TableIndex");
        ASSERT_TRUE (range.isValid());
        EXPECT_EQ ((double) range.getProperty (PropertyIds::MinValue), 0.0);
        // The maximum equals the table count, one past the last valid index. With 0 tables it is
        // held at 1, so the range never collapses to 0 ... 0.
        EXPECT_EQ ((double) range.getProperty (PropertyIds::MaxValue), (double) juce::jmax (numTables, 1));
        auto& log = connectLog (*h.network, *node);
        auto& source = *dynamic_cast<ModulationSourceNode*> (node);
        auto& object = dynamic_cast<TableNodeType*> (node)->getObject();
        int sent = 0;

        const double nan = std::numeric_limits<double>::quiet_NaN();
        const auto x = blockWithPeak (64, 0.8f);

        // The order matters: NaN comes last because it leaves the selection as it is, and by then
        // the earlier indices have already cleared the table.
        for (const double index : { (double) numTables, 1.0e30, -1.0, nan })
        {
            SCOPED_TRACE (index);
            object.setTableIndex (index);
            EXPECT_EQ (object.getTable(), nullptr);
            const int before = source.getHistoryWriteIndex();
            EXPECT_EQ (h.rig.process (x, 64), x);
            // Summed over all four blocks, so the 64 expected below means exactly one block was
            // sent and the other three added nothing.
            sent += sentSamples (source, before);
        }

        // Without a table only the 0 marked at construction goes out, after the first block.
        EXPECT_EQ (log.values, std::vector<double> { 0.0 });
        EXPECT_EQ (sent, 64);

        // NaN is ignored in both states: a valid index is still accepted after it, and a selected
        // table stays selected.
        if (numTables > 0)
        {
            object.setTableIndex (nan);
            object.setTableIndex (0.0);
            EXPECT_EQ (object.getTable(), h.fx->getTable (0));
            object.setTableIndex (nan);
            EXPECT_EQ (object.getTable(), h.fx->getTable (0));
        }
    }
}

// An event sends a pending value without waiting for a block, and sends it once: the second
// identical event finds nothing new.
TEST (TableNode, AnEventOrAResetBeforeAnyBlockSendsZero)
{
    ScriptHost h (1);
    ASSERT_TRUE (h.compiled);
    auto* node = h.add ("t", "core.table");
    ASSERT_NE (node, nullptr);
    auto& log = connectLog (*h.network, *node);
    auto& object = dynamic_cast<TableNodeType*> (node)->getObject();

    ovra::OvraEvent e (ovra::OvraEvent::Type::NoteOn, 60, 100, 1);
    node->handleEvent (e);
    ASSERT_EQ (log.values, std::vector<double> { 0.0 });
    node->handleEvent (e);
    EXPECT_EQ (log.values.size(), 1u);

    // A block moves the value, a reset marks 0 again, and the next event sends it.
    h.rig.process (blockWithPeak (64, 0.75f), 64);
    ASSERT_EQ (log.values.size(), 2u);
    // The log is checked only after the event, so the third entry shows that the reset and the
    // event together send once, not twice.
    object.reset();
    node->handleEvent (e);
    ASSERT_EQ (log.values.size(), 3u);
    EXPECT_EQ (log.values[2], 0.0);
}

// Uses the plain Rig instead of ScriptHost, so the node finds no table processor. It must still be
// created as a modulation source and leave the audio alone, in a chain and frame by frame.
TEST (TableNode, AHostWithoutTablesGivesANodeWithoutParametersThatPassesAudio)
{
    using namespace vennet::sourcetest;

    for (const bool frames : { false, true })
    {
        Rig rig;
        auto* container = dynamic_cast<NodeContainer*> (rig.add (nodeTree ("c", frames ? "container.framex_block" : "container.chain")));
        auto* node = rig.add (nodeTree ("t", "core.table"), container);
        ASSERT_NE (node, nullptr);
        EXPECT_EQ (node->getNumParameters(), 0);
        EXPECT_EQ (dynamic_cast<TableNodeType*> (node)->getObject().getTableProcessor(), nullptr);
        EXPECT_TRUE (dynamic_cast<ModulationSourceNode*> (node)->isModulationSource());
        rig.network.prepareToPlay (44100.0, 64);

        // 200 samples are three blocks of 64 with 8 left over, so a short last block is covered as
        // well.
        auto x = zeros (2, 200);

        for (int i = 0; i < 200; ++i)
            x[0][(size_t) i] = x[1][(size_t) i] = (float) std::sin (0.1 * i);

        EXPECT_EQ (rig.render (x, 64), x);
    }
}

// Calls processFrame directly, with no block around it: one frame gives one look-up and one sent
// value.
TEST (TableNode, FramesLookUpTheirOwnPeak)
{
    ScriptHost h (1);
    ASSERT_TRUE (h.compiled);
    auto* node = h.add ("t", "core.table");
    ASSERT_NE (node, nullptr);
    auto& log = connectLog (*h.network, *node);
    auto& table = *h.fx->getTable (0);
    // The extra point bends the curve, so that returning the peak itself would not pass for a
    // look-up.
    table.addTablePoint (0.3f, 0.8f);

    // The larger magnitude is the negative second value, so the look-up must use 0.6 and not 0.2.
    // The frame is overwritten in place, and both channels end up with the same result.
    std::array<float, 2> frame { 0.2f, -0.6f };
    node->processFrame (frame.data(), 2);
    const auto expected = (float) model (table, 0.6f);
    EXPECT_NEAR (frame[0], expected, 1.0e-6f);
    EXPECT_EQ (frame[0], frame[1]);
    ASSERT_EQ (log.values.size(), 1u);
    EXPECT_EQ ((float) log.values[0], frame[0]);
}
} // namespace TableNodeTest
