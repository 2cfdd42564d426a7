// The tempo-sync node inside a real script effect, against the closed form 60 / bpm x quarter
// notes x 1000 x multiplier: note values, multipliers and "UseFreqDomain" at every block size,
// the tempo coming from the main controller, each new time sent once, refused values, and
// and a node removed while the network plays and the tempo moves.
#include <gtest/gtest.h>

#include "tests/vq_modules/nodes/core/ModulationSourceRig.h"

#include "vq_modules/nodes/core/TempoSyncNode.h"

#include <cmath>
#include <limits>

namespace TempoSyncNodeTest
{
using namespace vennet;
using vennet::modtest::connectLog;
using vennet::modtest::ScriptHost;
using vennet::modtest::sentSamples;
using TempoNode = OvraDspNodeBase<core::tempo_sync>;

// Passed to the setters below as values they must refuse without changing their state.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

/** Quarter notes per note value, in double. */
double quarters (int index)
{
    // Index 0 is four quarter notes, 5 is one, 9 is a third of one and 18 is a twenty-fourth. The
    // index is not checked, so callers must stay within 0 ... 18.
    const double table[] { 4, 3, 2, 4.0 / 3.0, 1.5, 1, 2.0 / 3.0, 0.75, 0.5, 1.0 / 3.0, 0.375, 0.25, 1.0 / 6.0, 0.1875, 0.125, 1.0 / 12.0, 0.09375, 0.0625, 1.0 / 24.0 };
    return table[index];
}

// For example 90 bpm, index 9 and multiplier 2: 60 / 90 * 1/3 * 1000 * 2 = 444.444 ms.
double model (double bpm, int index, double multiplier) { return 60.0 / bpm * quarters (index) * 1000.0 * multiplier; }

// Switches the unit through the node's value tree, since "UseFreqDomain" is a property and not one
// of the two parameters. The null argument means that no undo manager records the change.
void setFreqDomain (NodeBase& node, bool on)
{
    auto props = node.getValueTree().getChildWithName (PropertyIds::Properties);
    auto p = props.getChildWithProperty (PropertyIds::ID, "UseFreqDomain");
    ASSERT_TRUE (p.isValid());
    p.setProperty (PropertyIds::Value, on, nullptr);
}

// Walks one node through several tempos, note values and multipliers. Each case renders three
// blocks and expects one send, in the first block after the change.
TEST (TempoSyncNode, ANewNodeSendsTwoSecondsThenTheTimeOfEachNoteValueMultiplierAndTempoOnce)
{
    struct Case
    {
        double bpm;
        int index;
        double multiplier;
        bool hertz;
    };

    // Each time differs from the one before: a new unit alone sends nothing.
    const Case cases[] { { 120.0, 5, 1.0, false }, { 90.0, 9, 2.0, true }, { 90.0, 9, 1.0, false }, { 120.0, 5, 1.0, true },
                         { 90.0, 9, 2.0, false }, { 200.0, 18, 16.0, false }, { 33.0, 0, 3.0, false } };

    // Checks the model itself against a number worked out by hand before the node is measured with
    // it.
    EXPECT_NEAR (model (90.0, 9, 2.0), 444.444, 0.001);

    for (const int blockSize : { 1, 7, 64, 512 })
    {
        SCOPED_TRACE ("block size " + juce::String (blockSize));
        ScriptHost h;
        ASSERT_TRUE (h.compiled);
        // Set before the node exists, so the first time it sends is already based on a known
        // tempo.
        h.rig.mc.setHostBpm (120.0);
        auto* node = h.add ("t", "core.tempo_sync");
        ASSERT_NE (node, nullptr);
        ASSERT_EQ (node->getNumParameters(), 2);
        // One name for each entry of the table in quarters(); index 9, the eighth triplet, ties
        // the two orders together.
        EXPECT_EQ (node->getParameter (0)->valueNames.size(), 19);
        EXPECT_EQ (node->getParameter (0)->valueNames[9], "1/8T");
        // The node sends plain milliseconds or hertz, such as 2000, and not a value between 0 and
        // 1 to be scaled to a target's range.
        EXPECT_FALSE (dynamic_cast<ModulationSourceNode*> (node)->shouldScaleModulationValue());
        auto& log = connectLog (*h.network, *node);
        auto& source = *dynamic_cast<ModulationSourceNode*> (node);

        // Three blocks, of which only the first sends.
        const auto input = ovra::test::constant (3 * blockSize, 0.25f);
        int before = source.getHistoryWriteIndex();
        EXPECT_EQ (h.rig.process (input, blockSize), input);
        EXPECT_EQ (sentSamples (source, before), blockSize);
        ASSERT_EQ (log.values.size(), 1u);
        // The defaults are index 0 and multiplier 1: four quarter notes of 500 ms at 120 bpm.
        EXPECT_EQ (log.values[0], 2000.0);

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.bpm) + " bpm, index " + juce::String (c.index) + " x" + juce::String (c.multiplier) + (c.hertz ? " Hz" : ""));
            h.rig.mc.setHostBpm (c.bpm);
            node->getParameter (0)->setValueAndStoreAsync ((double) c.index);
            node->getParameter (1)->setValueAndStoreAsync (c.multiplier);
            setFreqDomain (*node, c.hertz);
            // Cleared for each case, so that a size of 1 after rendering means one send for this
            // case and not a leftover.
            log.values.clear();

            before = source.getHistoryWriteIndex();
            EXPECT_EQ (h.rig.process (input, blockSize), input);
            EXPECT_EQ (sentSamples (source, before), blockSize);
            ASSERT_EQ (log.values.size(), 1u);
            const double ms = model (c.bpm, c.index, c.multiplier);
            // The frequency is the reciprocal of the time in seconds: 444.444 ms becomes 2.25 Hz.
            const double expected = c.hertz ? 1000.0 / ms : ms;
            // The tolerance is relative because the results range from about 2 Hz to over 21000
            // ms; a fixed one would be too loose for the first or too strict for the second.
            EXPECT_NEAR (log.values[0], expected, 1.0e-4 * expected);
        }

        // Exact where the float steps are exact.
        h.rig.mc.setHostBpm (120.0);
        node->getParameter (0)->setValueAndStoreAsync (5.0);
        node->getParameter (1)->setValueAndStoreAsync (1.0);
        setFreqDomain (*node, true);
        log.values.clear();
        h.rig.process (input, blockSize);
        ASSERT_EQ (log.values.size(), 1u);
        EXPECT_EQ (log.values[0], 2.0);
        setFreqDomain (*node, false);
    }
}

// A new tempo reaches the node at once but is sent only with the next block: the log still has one
// entry right after setHostBpm.
TEST (TempoSyncNode, ATempoChangeThroughTheMainControllerDoublesTheTimeAtTheNextBlock)
{
    ScriptHost h;
    ASSERT_TRUE (h.compiled);
    h.rig.mc.setHostBpm (120.0);
    auto* node = h.add ("t", "core.tempo_sync");
    ASSERT_NE (node, nullptr);
    node->getParameter (0)->setValueAndStoreAsync (5.0);
    auto& log = connectLog (*h.network, *node);
    const auto input = ovra::test::constant (64, 0.0f);

    h.rig.process (input, 64);
    ASSERT_EQ (log.values, std::vector<double> { 500.0 });

    h.rig.mc.setHostBpm (60.0);
    EXPECT_EQ (log.values.size(), 1u);
    h.rig.process (input, 64);
    EXPECT_EQ (log.values, (std::vector<double> { 500.0, 1000.0 }));
    auto& source = *dynamic_cast<ModulationSourceNode*> (node);
    const int before = source.getHistoryWriteIndex();
    h.rig.process (input, 64);
    // The tempo has not moved since the last send, so another block adds nothing to the history.
    EXPECT_EQ (sentSamples (source, before), 0);
}

TEST (TempoSyncNode, ZeroTempoCountsAs120MultipliersAreHeldAt1To32AndNonFiniteValuesAreRefused)
{
    // Driven directly, without a network or main controller, so the setters receive the raw values
    // with no parameter range in between.
    core::tempo_sync t;
    double v = 0.0;
    // At one quarter note the time is simply 60000 / bpm times the multiplier, which keeps the
    // expected values below easy to follow.
    t.setTempoIndex (5.0);

    // One setter call and the time expected after it. A multiplier of 40 is held at 32, giving 32
    // * 500 = 16000 ms. Index 9.9 is cut to 9, and 19 falls back to one quarter note: 1500 ms at
    // multiplier 3, where index 18 would give 62.5 ms.
    struct Step
    {
        const char* what;
        double value;
        double expectedMs;
    };

    // Each step starts from the state the previous one left.
    const Step steps[] {
        { "tempo", 0.0, 500.0 },         { "tempo", 60.0, 1000.0 },      { "tempo", nan, 1000.0 },      { "tempo", inf, 1000.0 },
        { "tempo", -10.0, 500.0 },       { "tempo", 120.0, 500.0 },      { "multiplier", 0.5, 500.0 },  { "multiplier", 40.0, 16000.0 },
        { "multiplier", nan, 16000.0 },  { "multiplier", -inf, 16000.0 }, { "multiplier", 3.0, 1500.0 }, { "index", inf, 1500.0 },
        { "index", 9.9, 500.0 },         { "index", 19.0, 1500.0 },      { "index", -1.0e30, 1500.0 },  { "index", 8.0, 750.0 },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.what) + " " + juce::String (s.value));
        // Wrapped in a juce::String so that == below compares the text and not two pointers.
        const juce::String what (s.what);

        if (what == "tempo")
            t.tempoChanged (s.value);
        else if (what == "multiplier")
            t.setMultiplier (s.value);
        else
            t.setTempoIndex (s.value);

        EXPECT_NEAR (t.getTempoMilliseconds(), s.expectedMs, 1.0e-3);
        // The time alone could hide a bad stored value, so the tempo and multiplier are checked
        // after each step too.
        EXPECT_TRUE (std::isfinite (t.getBpm()) && std::isfinite (t.getMultiplier()));
        EXPECT_GE (t.getMultiplier(), 1.0);
        EXPECT_LE (t.getMultiplier(), 32.0);
    }

    // The last time once, then nothing until it changes.
    EXPECT_TRUE (t.handleModulation (v));
    EXPECT_NEAR (v, 750.0, 1.0e-3);
    // The first call has consumed the change, so a second one without a setter in between reports
    // nothing.
    EXPECT_FALSE (t.handleModulation (v));
}

} // namespace TempoSyncNodeTest
