// The compiled network base as the generated parameter code uses it: parameter copies with their
// ranges, defaults, property trees through the undo manager, and shared combined parameters.
#include <gtest/gtest.h>

#include "tests/nodegraph/support/CompiledTestNetwork.h"

#include <cmath>

namespace HardcodedNodeTest
{
using namespace vennet;
using namespace vennet::test;

using Range = juce::NormalisableRange<double>;

Range range (double start, double end, double interval, double skew) { return Range (start, end, interval, skew); }

TEST (HardcodedNode, GetParameterCopiesTheFirstEntryWithTheRangeAndFlagsNonIdentityRanges)
{
    TestCompiledNetwork c;
    c.registerNode (&c.a, "hp");
    c.registerNode (&c.b, "hp");

    ASSERT_EQ (c.internalParameterList.size(), 2);
    EXPECT_EQ (c.internalParameterList.getReference (0).id, "hp.Frequency");
    EXPECT_EQ (c.findRegisteredNode ("hp"), &c.a);
    EXPECT_EQ (c.getRegisteredNodeId (&c.b), "hp");
    EXPECT_EQ (c.findRegisteredNode ("lp"), nullptr);
    EXPECT_EQ (c.getRegisteredNodeId (nullptr), "");

    struct Case
    {
        Range r;
        bool converts;
    };

    const Case cases[] = {
        { range (20.0, 20000.0, 0.0, 1.0), true },
        { range (0.0, 1.0, 0.0, 0.5), true },
        { range (0.0, 1.0, 0.01, 1.0), false },
        { range (-1.0, 1.0, 0.0, 1.0), true },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (juce::String (k.r.start) + " " + juce::String (k.r.end) + " " + juce::String (k.r.skew));
        auto p = c.getParameter ("hp.Frequency", k.r);
        EXPECT_EQ (p.range.start, k.r.start);
        EXPECT_EQ (p.range.end, k.r.end);
        EXPECT_EQ (p.range.interval, k.r.interval);
        EXPECT_EQ (p.convertsNormalisedInput, k.converts);

        // The copy calls the first inner object's own setter, with the value held to the object's
        // own 20 to 20000; the list entry keeps its range.
        p (0.5);
        EXPECT_DOUBLE_EQ (c.a.last, juce::jlimit (20.0, 20000.0, k.converts ? k.r.convertFrom0to1 (0.5) : 0.5));
        EXPECT_EQ (c.internalParameterList.getReference (0).range.end, 20000.0);
    }

    EXPECT_EQ (c.b.calls, 0);

    const auto missing = c.getParameter ("lp.Q");
    EXPECT_EQ (missing.id, "undefined");
    EXPECT_FALSE ((bool) missing.callback);
    EXPECT_TRUE (missing.convertsNormalisedInput);
    c.getParameter ("lp.Q", range (0.0, 10.0, 0.0, 1.0)) (0.3); // no callback: nothing happens
}

TEST (HardcodedNode, SetParameterDefaultCallsTheFirstEntryOnceAndSkipsWhatItCannotReach)
{
    TestCompiledNetwork c;
    c.registerNode (&c.a, "lp");
    c.registerNode (&c.b, "lp");

    c.setParameterDefault ("lp.Frequency", 440.0);
    EXPECT_EQ (c.a.calls, 1);
    EXPECT_EQ (c.a.last, 440.0); // own units: the range is not applied
    EXPECT_EQ (c.internalParameterList.getReference (0).defaultValue, 440.0);
    EXPECT_EQ (c.b.calls, 0);
    EXPECT_EQ (c.internalParameterList.getReference (1).defaultValue, 1000.0);

    // A default for a nested container's parameter before its definition exists does nothing; an
    // entry defined without a setter takes the default without a call.
    c.setParameterDefault ("inner.Frequency", 5.0);
    c.internalParameterList.add (ParameterData ("inner.Frequency", { 0.0, 1.0 }));
    c.setParameterDefault ("inner.Frequency", 0.25);
    EXPECT_EQ (c.internalParameterList.getReference (c.internalParameterList.size() - 1).defaultValue, 0.25);
    EXPECT_EQ (c.a.calls, 1);
}

TEST (HardcodedNode, SetNodePropertyWritesValueAndPublicUndoablyAndIgnoresMissingTrees)
{
    TestCompiledNetwork c;
    juce::UndoManager um;
    juce::ValueTree nodeTree (PropertyIds::Node);

    // Without "Properties" nothing is found and nothing is made.
    c.setNodeData (nodeTree, &um);
    c.setNodeProperty ("oscillator.UseMidi", false, true);
    EXPECT_FALSE (nodeTree.getChildWithName (PropertyIds::Properties).isValid());

    juce::ValueTree p (PropertyIds::Property);
    p.setProperty (PropertyIds::ID, "oscillator.UseMidi", nullptr).setProperty (PropertyIds::Value, true, nullptr).setProperty (PropertyIds::Public, false, nullptr);
    juce::ValueTree props (PropertyIds::Properties);
    props.appendChild (p, nullptr);
    nodeTree.appendChild (props, nullptr);

    EXPECT_EQ (c.findPropertyTree ("oscillator.UseMidi"), p);
    EXPECT_FALSE (c.findPropertyTree ("oscillator").isValid());

    um.beginNewTransaction();
    c.setNodeProperty ("oscillator.UseMidi", false, true);
    EXPECT_FALSE ((bool) p[PropertyIds::Value]);
    EXPECT_TRUE ((bool) p[PropertyIds::Public]);

    ASSERT_TRUE (um.undo());
    EXPECT_TRUE ((bool) p[PropertyIds::Value]);
    EXPECT_FALSE ((bool) p[PropertyIds::Public]);

    c.setNodeProperty ("nothing.UseMidi", 3, true);
    EXPECT_EQ (props.getNumChildren(), 1);
}

TEST (HardcodedNode, CombinedParametersAreSharedPerTargetWithOneRangePerOp)
{
    TestCompiledNetwork c;
    c.registerNode (&c.a, "lp");

    auto* set = c.getCombinedParameter ("lp.Frequency", range (20.0, 20000.0, 0.0, 1.0), "SetValue");
    auto* mul = c.getCombinedParameter ("lp.Frequency", range (0.0, 1.0, 0.0, 1.0), "Multiply");
    ASSERT_EQ (set, mul);
    EXPECT_EQ (c.combinedParameters.size(), 1);
    EXPECT_TRUE (set->isRanged ("SetValue"));
    EXPECT_EQ (set->getRange ("SetValue").end, 20000.0);
    EXPECT_FALSE (set->isRanged ("Multiply"));
    EXPECT_FALSE (set->isRanged ("Add"));

    // Inputs combine as the graph's records do, (value + offset) * multiplier, each through its own
    // range: the offset is scaled too.
    c.a.calls = 0;
    set->SetValue (0.5);
    EXPECT_DOUBLE_EQ (c.a.last, range (20.0, 20000.0, 0.0, 1.0).convertFrom0to1 (0.5));
    set->Multiply (0.5);
    set->Add (3.0);
    EXPECT_DOUBLE_EQ (c.a.last, (range (20.0, 20000.0, 0.0, 1.0).convertFrom0to1 (0.5) + 3.0) * 0.5);
    EXPECT_EQ (c.a.calls, 3);

    // A converter on the Add input.
    set->addConversion ("SubtractFromOne", "Add");
    set->Add (0.25);
    EXPECT_DOUBLE_EQ (c.a.last, (range (20.0, 20000.0, 0.0, 1.0).convertFrom0to1 (0.5) + 0.75) * 0.5);

    // An unknown op type leaves a new combined parameter with identity ranges.
    auto* other = c.getCombinedParameter ("lp.Frequency2", range (20.0, 20000.0, 0.0, 1.0), "Divide");
    EXPECT_NE (other, set);
    for (auto op : { "SetValue", "Multiply", "Add" })
    {
        EXPECT_FALSE (other->isRanged (op));
        EXPECT_EQ (other->getRange (op).end, 1.0);
    }

    // Unknown targets share the "undefined" parameter, which has no callback: inputs go nowhere.
    auto* u1 = c.getCombinedParameter ("x.A", range (0.0, 10.0, 0.0, 1.0), "SetValue");
    auto* u2 = c.getCombinedParameter ("y.B", range (0.0, 1.0, 0.0, 1.0), "Add");
    EXPECT_EQ (u1, u2);
    EXPECT_EQ (u1->id, "undefined");
    u1->SetValue (1.0);
    u1->Add (1e30);
    EXPECT_DOUBLE_EQ (u1->getCombinedValue(), 10.0 + 1e30);
}

TEST (HardcodedNode, ACompiledNetworkAnswersAsHardcodedNodeAndBindsItsNodeOnInitialise)
{
    TestCompiledNetwork c;
    OvraDspBase& asObject = c;
    EXPECT_EQ (asObject.asHardcodedNode(), static_cast<HardcodedNode*> (&c));
    EXPECT_EQ (c.getSnippetText(), "");

    asObject.initialise (nullptr);
    EXPECT_FALSE (c.nodeData.isValid());
}
} // namespace HardcodedNodeTest
