// Every parameter of every node type the library registers, driven far outside its range the
// ways a hostile preset or script can: a modulation source through SetValue, Add and Multiply
// targets whose ranges reach +-1e30, a macro parameter through a Multiply connection of that
// range, a stored range widened to +-1e30 and the node editor's slider at +-1e30. In mono and
// polyphonic networks, at blocks of 1, 64 and 512 samples, every block renders (the network's
// rendered-block counter) within the time it lasts (its late-block counter, the rendering
// thread's CPU time), every block stays finite, and every voice's value handed to the object
// lies inside the span a fresh node of that type holds its parameter to.
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"
#include "tests/support/TimeBudget.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/DspNetwork.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "vq_modules/nodes/factories/NodeFactoryTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <thread>

namespace ParameterHandOverSweepTest
{
using namespace vennet;
using nodetest::Holder;

juce::StringArray registeredPaths()
{
    using K = NodeFactoryTables::Kind;
    juce::StringArray paths;

    for (auto kind : { K::core, K::math, K::routing, K::analyse, K::fx, K::dynamics, K::filters, K::stk })
    {
        const auto& table = NodeFactoryTables::get (kind);

        for (const auto& row : table)
            if (row.exists())
                paths.add (juce::String (table.factoryId) + "." + row.nodeId);
    }

    return paths;
}

enum class Way
{
    setValue,
    add,
    multiply,
    macro,
    storedRange,
    editor
};

const char* nameOf (Way w)
{
    switch (w)
    {
        case Way::setValue: return "SetValue target";
        case Way::add: return "Add target";
        case Way::multiply: return "Multiply target";
        case Way::macro: return "macro, Multiply connection";
        case Way::storedRange: return "stored range +-1e30";
        case Way::editor: return "editor slider +-1e30";
    }

    return "";
}

juce::ValueTree hugeRangeConnection (const juce::Identifier& type, const juce::String& nodeId, const juce::String& parameterId,
                                     const juce::Identifier& opType)
{
    juce::ValueTree t (type);
    t.setProperty (PropertyIds::NodeId, nodeId, nullptr);
    t.setProperty (PropertyIds::ParameterId, parameterId, nullptr);
    t.setProperty (PropertyIds::MinValue, -1e30, nullptr);
    t.setProperty (PropertyIds::MaxValue, 1e30, nullptr);
    t.setProperty (PropertyIds::OpType, opType.toString(), nullptr);
    t.setProperty (PropertyIds::Converter, PropertyIds::Identity.toString(), nullptr);
    t.setProperty (PropertyIds::Enabled, true, nullptr);
    t.setProperty (PropertyIds::Expression, "", nullptr);
    return t;
}

struct Span
{
    double lowest, highest;
};

/** The spans a node of the path holds its parameters to when its trees state no range: the spans
    its object declares. */
std::vector<Span> freshSpans (const juce::String& path)
{
    Holder h;
    auto& n = *h.findOrCreateNetwork ("fresh");
    std::vector<Span> spans;

    if (auto* node = dynamic_cast<NodeBase*> (n.create (path, "x").getObject()))
        for (int i = 0; i < node->getNumParameters(); ++i)
        {
            auto* p = node->getParameter (i);
            p->data.removeProperty (PropertyIds::MinValue, nullptr);
            p->data.removeProperty (PropertyIds::MaxValue, nullptr);
            spans.push_back ({ p->getLowest(), p->getHighest() });
        }

    return spans;
}

const char* const lateFault = " blocks took longer than they last";

/** The node types whose take-up of a value for all 256 voices took longer than a block of one
    sample lasts, with how often (of 24): the cost the host's whole block carries. */
juce::StringArray lateTakeUps;

/** Runs f on a thread that is not the message thread, as a device's callback runs, and waits. */
template <typename F>
void onDeviceThread (F&& f)
{
    std::thread device (std::forward<F> (f));
    device.join();
}

/** Builds the network for the way and renders it; the first fault found, or "". */
juce::String sweep (const juce::String& path, Way way, bool polyphonic)
{
    const auto spans = freshSpans (path);
    Holder h (polyphonic);
    auto& n = *h.findOrCreateNetwork ("n");
    auto* root = dynamic_cast<NodeContainer*> (n.getRootNode());
    auto* source = dynamic_cast<ModulationSourceNode*> (n.create ("core.peak", "src").getObject());
    auto* node = dynamic_cast<NodeBase*> (n.create (path, "x").getObject());

    if (root == nullptr || source == nullptr || node == nullptr)
        return "the network could not be built";

    root->asNode().getValueTree().getChildWithName (PropertyIds::Nodes).appendChild (source->getValueTree(), nullptr);
    root->asNode().getValueTree().getChildWithName (PropertyIds::Nodes).appendChild (node->getValueTree(), nullptr);

    if ((int) spans.size() != node->getNumParameters())
        return "a fresh node has another parameter count";

    const juce::Identifier ops[] = { PropertyIds::SetValue, PropertyIds::Add, PropertyIds::Multiply };
    NodeBase::Parameter* macro = nullptr;

    if (way == Way::macro)
    {
        auto parameters = root->asNode().getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, nullptr);
        juce::ValueTree m (PropertyIds::Parameter);
        m.setProperty (PropertyIds::ID, "M", nullptr);
        m.setProperty (PropertyIds::MinValue, 0.0, nullptr);
        m.setProperty (PropertyIds::MaxValue, 1.0, nullptr);
        m.setProperty (PropertyIds::Value, 0.9, nullptr);
        juce::ValueTree connections (PropertyIds::Connections);

        for (int i = 0; i < node->getNumParameters(); ++i)
            connections.appendChild (hugeRangeConnection (PropertyIds::Connection, "x", node->getParameter (i)->getId(), PropertyIds::Multiply), nullptr);

        m.appendChild (connections, nullptr);
        parameters.appendChild (m, nullptr);
        macro = root->asNode().findParameter ("M");

        if (macro == nullptr)
            return "no macro parameter";
    }

    for (int i = 0; i < node->getNumParameters(); ++i)
    {
        auto* p = node->getParameter (i);

        if (way == Way::storedRange)
        {
            p->data.setProperty (PropertyIds::MinValue, -1e30, nullptr);
            p->data.setProperty (PropertyIds::MaxValue, 1e30, nullptr);
            p->data.setProperty (PropertyIds::Value, i % 2 == 0 ? 1e30 : -1e30, nullptr);
        }
        else if (way != Way::macro && way != Way::editor)
        {
            p->data.setProperty (PropertyIds::ModulationTarget, true, nullptr);
            source->getOrCreateModulationTargetTree().appendChild (
                hugeRangeConnection (PropertyIds::ModulationTarget, "x", p->getId(), ops[(int) way]), nullptr);
        }
    }

    n.setCountsLateBlocks (true);

    // One block first: a fresh network's first block touches the memory its prepare made for the
    // first time, which the system charges to the rendering thread.
    n.prepareToPlay (44100.0, 512.0);
    onDeviceThread ([&]
                    {
                        juce::AudioSampleBuffer first (2, 512);
                        first.clear();
                        n.process (first, nullptr);
                    });

    for (const int blockSize : { 1, 64, 512 })
    {
        n.prepareToPlay (44100.0, 512.0);

        // What a parameter slider of the node editor hands over as it is dragged: the message
        // thread's writes, for every voice, which the blocks take up.
        if (way == Way::editor)
            for (int i = 0; i < node->getNumParameters(); ++i)
                node->getParameter (i)->setValueAndStoreAsync ((i + blockSize) % 2 == 0 ? 1e30 : -1e30);

        juce::int64 before = 0, lateBefore = 0, lateTakeUpsBefore = 0;
        juce::AudioSampleBuffer buffer (2, blockSize);
        constexpr int numBlocks = 24;
        int sample = 0;
        juce::String fault;

        const auto renderOnce = [&] (juce::AudioSampleBuffer& b)
        {
            if (polyphonic)
            {
                nodetest::Block block (b);
                n.renderVoice (block.d, 3);
            }
            else
            {
                n.process (b, nullptr);
            }
        };

        const auto renderBlock = [&] (int b) -> juce::String
        {
            // The peak follows the level, so the source sweeps its whole 0 ... 1.
            const double level = (double) (b % 8) / 7.0;

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, (float) (level * std::sin (0.031 * (sample + i) + c)));

            sample += blockSize;

            if (macro != nullptr)
                macro->storeVoiceValue (b % 2 == 0 ? 0.9 : 0.1);

            renderOnce (buffer);

            const auto where = "blocks of " + juce::String (blockSize) + ", block " + juce::String (b) + ": ";

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        return where + "sample " + juce::String (buffer.getSample (c, i));

            for (int i = 0; i < node->getNumParameters(); ++i)
            {
                auto* p = node->getParameter (i);

                for (int v = 0; v < (polyphonic ? 256 : 1); ++v)
                {
                    const double handed = p->getRecord (v).get (p->getRecord (v).modValue);

                    if (! (handed >= spans[(size_t) i].lowest && handed <= spans[(size_t) i].highest))
                        return where + p->getId() + " of voice " + juce::String (v) + " received " + juce::String (handed) + " outside "
                               + juce::String (spans[(size_t) i].lowest) + " to " + juce::String (spans[(size_t) i].highest);
                }
            }

            return {};
        };

        // The blocks render on a thread of their own, as a device renders them: a voice rendered
        // on the message thread would write every voice. Its first block, a silent one, is not
        // timed: it finds the thread's stack untouched and its caches holding the prepare.
        onDeviceThread ([&]
                        {
                            juce::AudioSampleBuffer silence (2, blockSize);
                            silence.clear();
                            renderOnce (silence);
                            before = n.getNumRenderedBlocks();
                            lateBefore = n.getNumLateBlocks();
                            lateTakeUpsBefore = n.getNumLateTakeUps();

                            for (int b = 0; b < numBlocks && fault.isEmpty(); ++b)
                                fault = renderBlock (b);
                        });

        if (fault.isNotEmpty())
            return fault;

        if (n.getNumRenderedBlocks() - before != numBlocks)
            return "blocks of " + juce::String (blockSize) + ": " + juce::String (n.getNumRenderedBlocks() - before) + " of "
                   + juce::String (numBlocks) + " blocks rendered";

        // Every block within the time it lasts, 23 microseconds for one sample; also when a value
        // for every voice (the macro's, set outside voice rendering) reaches 256 voices' strings
        // or filter designs.
        if (const auto late = n.getNumLateBlocks() - lateBefore;
            late != 0 && ! ovra::test::withinTimeBudget ((double) late, 0.0, path + ", blocks of " + juce::String (blockSize) + ", late blocks"))
            return "blocks of " + juce::String (blockSize) + ": " + juce::String (late) + lateFault;

        if (const auto late = n.getNumLateTakeUps() - lateTakeUpsBefore; late != 0)
            lateTakeUps.add (path + (polyphonic ? " poly" : " mono") + " at " + juce::String (blockSize) + ": " + juce::String (late));
    }

    return {};
}

TEST (ParameterHandOverSweep, EveryParameterOfEveryNodeTypeReceivesOnlyValuesInsideItsOwnSpan)
{
    const auto paths = registeredPaths();
    ASSERT_GT (paths.size(), 50);
    lateTakeUps.clear();

    for (const bool polyphonic : { false, true })
        for (const auto way : { Way::setValue, Way::add, Way::multiply, Way::macro, Way::storedRange, Way::editor })
            for (const auto& path : paths)
            {
                auto fault = sweep (path, way, polyphonic);

                // A one-sample block lasts 23 microseconds: an interrupt served on the rendering
                // thread's core can push one over now and then. A slow update comes back in every
                // run; the run is made once more before a late block counts.
                if (fault.contains (lateFault))
                    fault = sweep (path, way, polyphonic);

                EXPECT_TRUE (fault.isEmpty()) << path << ", " << nameOf (way) << (polyphonic ? ", poly: " : ", mono: ") << fault;
            }

    // Only the macro's values come for every voice, and only 256 voices' updates can outlast a
    // block (of one sample, 23 microseconds): shown, since that cost is the host block's.
    std::printf ("take-ups of a value for every voice longer than the block (of 24): %s\n", lateTakeUps.joinIntoString ("; ").toRawUTF8());

}

TEST (ParameterHandOverSweep, AStoredRangeNarrowsTheObjectsSpanButNeverWidensIt)
{
    Holder h;
    auto& n = *h.findOrCreateNetwork ("n");
    auto* chorus = dynamic_cast<NodeBase*> (n.create ("stk.chorus", "ch").getObject());
    ASSERT_NE (chorus, nullptr);
    auto* frequency = chorus->findParameter ("Frequency");
    ASSERT_NE (frequency, nullptr);
    const double lowest = frequency->getLowest(), highest = frequency->getHighest();
    ASSERT_TRUE (std::isfinite (lowest) && std::isfinite (highest));

    struct Case
    {
        double min, max;
        double expectedLowest, expectedHighest;
    };

    const double mid = 0.5 * (lowest + highest);
    const Case cases[] = {
        { -1e30, 1e30, lowest, highest },          // wider on both sides: the object's own span
        { mid, 1e30, mid, highest },               // narrower below, wider above
        { 1e30, mid, mid, highest },               // the same in the other order
        { lowest - 100.0, lowest - 50.0, lowest, lowest }, // wholly outside: held to the nearer end
    };

    for (const auto& c : cases)
    {
        frequency->data.setProperty (PropertyIds::MinValue, c.min, nullptr);
        frequency->data.setProperty (PropertyIds::MaxValue, c.max, nullptr);
        EXPECT_EQ (frequency->getLowest(), c.expectedLowest) << c.min << " to " << c.max;
        EXPECT_EQ (frequency->getHighest(), c.expectedHighest) << c.min << " to " << c.max;

        frequency->storeVoiceValue (1e30);
        EXPECT_EQ (frequency->getModValue(), c.expectedHighest);
    }
}
} // namespace ParameterHandOverSweepTest
