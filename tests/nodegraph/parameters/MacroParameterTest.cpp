// Macro parameters and their connections, measured in the rendered audio of the tests' gain node
// and in the trees: operations, ranges, converters, expressions, bypass connections, target
// removal, inversion, rebuilds and the script methods of connections.
#include <gtest/gtest.h>

#include "tests/nodegraph/containers/ContainerTestHelpers.h"
#include "tests/support/AllocationCounter.h"

#include "nodegraph/parameters/MacroParameter.h"
#include "nodegraph/parameters/ParameterData.h"

#include <cmath>
#include <thread>

namespace MacroParameterTest
{
using namespace vennet;
using namespace vennet::test;
using Macro = NodeContainer::MacroParameter;
using Properties = std::initializer_list<std::pair<const char*, juce::var>>;

// Sets the properties in list order and without an undo manager, so a name listed twice ends with
// its last value. ValueTree is a reference-counted handle, so the returned tree and later copies
// share the same data.
juce::ValueTree treeOf (const char* type, Properties properties)
{
    juce::ValueTree t (type);

    for (const auto& p : properties)
        t.setProperty (p.first, p.second, nullptr);

    return t;
}

/** A gain node "g" (Gain 0.5) in the root of network "fx", and a macro "Macro" of the root. */
struct MacroRig : public NetworkRig
{
    // The ID and range are in the tree before it is appended, because the append itself creates
    // the macro: findParameter is asked for it right afterwards. The network is prepared last,
    // with both the node and the macro in place.
    explicit MacroRig (double macroMin = 0.0, double macroMax = 1.0)
    {
        gain = dynamic_cast<GainNode*> (add ("test.gain", "g"));
        macroTree = treeOf ("Parameter", { { "ID", "Macro" }, { "MinValue", macroMin }, { "MaxValue", macroMax }, { "Value", 0.0 } });
        root().getValueTree().getOrCreateChildWithName ("Parameters", nullptr).appendChild (macroTree, nullptr);
        macro = dynamic_cast<Macro*> (root().findParameter ("Macro"));
        network().prepareToPlay (44100.0, 512);
    }

    /** A "Connection" tree to g's "Gain" with these properties over the defaults. */
    juce::ValueTree connect (Properties properties, const char* parameterId = "Gain", const char* nodeId = "g")
    {
        // The defaults go in first and the caller's properties overwrite them, so a test names
        // just what it varies. "Inverted" has no default here.
        auto c = treeOf ("Connection", { { "NodeId", nodeId }, { "ParameterId", parameterId }, { "Converter", "Identity" }, { "OpType", "SetValue" },
                                         { "MinValue", 0.0 }, { "MaxValue", 1.0 }, { "StepSize", 0.01 }, { "SkewFactor", 1.0 }, { "Expression", "" } });

        for (const auto& p : properties)
            c.setProperty (p.first, p.second, nullptr);

        // The append comes last because it makes the macro rebuild its connections, which then
        // finds the properties complete.
        macro->getOrCreateConnectionTree().appendChild (c, nullptr);
        return c;
    }

    /** The largest difference between a rendered block and the test signal times g. */
    double renderedErrorAgainstGain (double g)
    {
        // The signal is 1024 samples long and goes through the network in two blocks of 512. A
        // failed render returns 1e9, which no tolerance in these tests accepts.
        auto b = testInput (2, 1024);

        if (! renderInBlocks (network(), b, 512))
            return 1e9;

        return maxError (b, [g] (int c, int i) { return testSignal (i, c) * g; });
    }

    /** Delivers the bypass states handed to the message thread. */
    void deliverPooledUpdates() { network().getUIUpdater()->timerCallback(); }

    GainNode* gain = nullptr;
    // Shares its data with the tree in the network, so a property written here reaches the live
    // macro.
    juce::ValueTree macroTree;
    // Not owned, and null if the lookup in the constructor finds no macro.
    Macro* macro = nullptr;
};

TEST (MacroParameter, ConnectionsDriveTheRenderedLevelByOperationRangeConverterAndExpression)
{
    struct Case
    {
        const char* what;
        double macroMin, macroMax, macroSkew;
        // An initializer_list does not own its elements. The lists written inside the table below
        // live as long as the table, because it is initialised in place; a Case that outlived this
        // scope would refer to elements that are gone.
        Properties connection;
        double macroValue, expectedGain;
    };

    // Computes x to the power 1 / skew through the logarithm, so x must be above zero. For 0.7 and
    // a skew of 0.4 it gives about 0.41, which the range -1..3 turns into -1 + 4 * 0.41 = 0.64.
    const auto skewed = [] (double x, double skew) { return std::exp (std::log (x) / skew); };

    // Multiply and Add start from the node's Gain of 0.5. Where a row says that the range is
    // skipped or the value passed, MaxValue is 10 so that a range applied by mistake shows: 0.3
    // would arrive as 3.0. Decibel2Gain reads 0.5 as decibels, 10^(0.5 / 20) = 10^0.025.
    const Case cases[] = {
        { "macro 0..127 normalises 63.5 to 0.5", 0.0, 127.0, 1.0, {}, 63.5, 0.5 },
        { "macro 0..1 holds 1.5 at its maximum", 0.0, 1.0, 1.0, {}, 1.5, 1.0 },
        { "macro 0..127 clamps", 0.0, 127.0, 1.0, {}, 300.0, 1.0 },
        { "SetValue through the range 0..2", 0.0, 1.0, 1.0, { { "MaxValue", 2.0 } }, 0.3, 0.6 },
        { "skewed range", 0.0, 1.0, 1.0, { { "MinValue", -1.0 }, { "MaxValue", 3.0 }, { "SkewFactor", 0.4 } }, 0.7, -1.0 + 4.0 * skewed (0.7, 0.4) },
        { "skewed macro", 0.0, 1.0, 0.4, {}, std::pow (0.7, 1.0 / 0.4), 0.7 },
        { "Multiply", 0.0, 1.0, 1.0, { { "OpType", "Multiply" } }, 0.5, 0.5 * 0.5 },
        { "Add", 0.0, 1.0, 1.0, { { "OpType", "Add" } }, 0.25, 0.5 + 0.25 },
        { "Decibel2Gain skips the range", 0.0, 1.0, 1.0, { { "Converter", "Decibel2Gain" }, { "MaxValue", 10.0 } }, 0.5, std::pow (10.0, 0.025) },
        { "SubtractFromOne then the range", 0.0, 1.0, 1.0, { { "Converter", "SubtractFromOne" }, { "MaxValue", 2.0 } }, 0.25, 1.5 },
        { "inverted", 0.0, 1.0, 1.0, { { "MinValue", 2.0 }, { "MaxValue", 0.0 }, { "Inverted", true } }, 0.25, 2.0 * (1.0 - 0.25) },
        { "a doubling expression ignores the range", 0.0, 1.0, 1.0, { { "Expression", "input * 2.0" }, { "MaxValue", 10.0 } }, 0.3, 0.6 },
        { "an expression that does not compile passes the value", 0.0, 1.0, 1.0, { { "Expression", "input *" }, { "MaxValue", 10.0 } }, 0.3, 0.3 },
        { "an unknown converter passes the value", 0.0, 1.0, 1.0, { { "Converter", "Louder" }, { "MaxValue", 10.0 } }, 0.3, 0.3 },
    };

    for (const auto& c : cases)
    {
        MacroRig t (c.macroMin, c.macroMax);
        // Has to come before connect: the macro's own range is read when the connections are
        // rebuilt, so a skew written after the connection arrived would not count yet.
        t.macroTree.setProperty ("SkewFactor", c.macroSkew, nullptr);
        t.connect (c.connection);
        ASSERT_EQ (t.macro->getNumConnections(), 1) << c.what;
        t.macro->storeVoiceValue (c.macroValue);

        // The expected gain is checked at three stages: the parameter's modulated value, the value
        // the node received, and the audio it renders.
        EXPECT_NEAR (t.gain->getParameter (0)->getModValue(), c.expectedGain, 1e-12) << c.what;
        EXPECT_NEAR (t.gain->parameterValue(), c.expectedGain, 1e-12) << c.what;
        EXPECT_LT (t.renderedErrorAgainstGain (c.expectedGain), 1e-6) << c.what;
    }
}

TEST (MacroParameter, HostValuesReachTheRootMacroThroughTheNetworksParameterHandler)
{
    MacroRig t (0.0, 127.0);
    t.connect ({ { "MaxValue", 2.0 } });
    auto& handler = t.network().getParameterHandler();

    EXPECT_EQ (handler.getNumParameters(), 1);
    EXPECT_EQ (handler.getParameterId (0).toString(), "Macro");
    // 31.75 is a quarter of 127 and exact as a float, so the handler's float interface costs no
    // precision and the 1e-12 tolerance below can hold. Through the range 0..2 the quarter becomes
    // 0.5.
    handler.setParameter (0, 31.75f);
    EXPECT_FLOAT_EQ (handler.getParameter (0), 31.75f);
    EXPECT_NEAR (t.gain->parameterValue(), 2.0 * 31.75 / 127.0, 1e-12);
    EXPECT_LT (t.renderedErrorAgainstGain (2.0 * 31.75 / 127.0), 1e-6);
}

// A bypass connection activates the node while the scaled macro value lies in 0.5..1.1 and
// bypasses it outside; swapping the limits reverses the decision. The value is normalised first
// and then multiplied by the macro's maximum, so the limits are compared in the macro's own units.
TEST (MacroParameter, BypassConnectionsSwitchTheNodeByTheRangeAndTheMacroScale)
{
    struct Case
    {
        const char* what;
        double macroMax;
        bool swapped;
        double macroValue;
        bool bypassed;
    };

    // The rows at 0.5 and 1.1 pin the edges: the lower limit belongs to the range, the upper one
    // does not. The 0..127 rows depend on the scaling: 63.5 normalises to 0.5, which would
    // activate the node, but is compared as 63.5 and bypasses it.
    const Case cases[] = {
        { "0.4 bypasses", 1.0, false, 0.4, true },
        { "0.5 activates", 1.0, false, 0.5, false },
        { "1.0 activates", 1.0, false, 1.0, false },
        { "1.1 bypasses", 2.0, false, 1.1, true },
        { "swapped: 0.4 activates", 1.0, true, 0.4, false },
        { "swapped: 0.5 bypasses", 1.0, true, 0.5, true },
        { "swapped: 1.0 bypasses", 1.0, true, 1.0, true },
        { "0..127: 63.5 is 63.5 after scaling", 127.0, false, 63.5, true },
        { "0..127: 0.8 activates", 127.0, false, 0.8, false },
        { "0..127: 0.4 bypasses", 127.0, false, 0.4, true },
    };

    for (const auto& c : cases)
    {
        MacroRig t (0.0, c.macroMax);
        auto tree = t.gain->getValueTree();
        // Starts from the opposite state, so that each row has to cause a change and the check
        // before delivery can tell the old state from the new.
        tree.setProperty ("Bypassed", ! c.bypassed, nullptr);

        t.gain->connectToBypass ("fx.Macro");
        EXPECT_EQ (tree["DynamicBypass"].toString(), "fx.Macro") << c.what;
        ASSERT_EQ (t.macro->getNumConnections(), 1) << c.what;
        auto connection = t.macro->getOrCreateConnectionTree().getChild (0);
        EXPECT_EQ (connection["ParameterId"].toString(), "Bypassed");
        EXPECT_DOUBLE_EQ (t.macro->getConnection (0)->getBypassScale(), c.macroMax) << c.what;

        if (c.swapped)
        {
            // After this first write both limits are 1.1, which is no inversion yet. The second
            // write puts the minimum above the maximum, and that sets "Inverted".
            connection.setProperty ("MinValue", 1.1, nullptr);
            connection.setProperty ("MaxValue", 0.5, nullptr);
            EXPECT_TRUE ((bool) connection["Inverted"]) << c.what;
        }

        // Makes the decision but leaves the tree alone; the tree follows when the pooled updates
        // are delivered below.
        t.macro->storeVoiceValue (c.macroValue);
        EXPECT_EQ ((bool) tree["Bypassed"], ! c.bypassed) << c.what << ": the tree changes on the message thread";
        t.deliverPooledUpdates();
        EXPECT_EQ ((bool) tree["Bypassed"], c.bypassed) << c.what;
        // A bypassed node passes its input unchanged, hence a gain of 1.0; an active one applies
        // its Gain of 0.5.
        EXPECT_LT (t.renderedErrorAgainstGain (c.bypassed ? 1.0 : 0.5), 1e-6) << c.what;

        // Removing the connection tree also has to clear the node's "DynamicBypass", or the node
        // would go on naming a macro that no longer drives it.
        t.macro->getOrCreateConnectionTree().removeChild (connection, nullptr);
        EXPECT_FALSE (tree.hasProperty ("DynamicBypass")) << c.what;
        EXPECT_EQ (t.macro->getNumConnections(), 0);
    }
}

TEST (MacroParameter, ConnectingToBypassNeedsAnExistingMacro)
{
    MacroRig t;
    auto tree = t.gain->getValueTree();

    // A name that resolves to no macro must leave both sides untouched: no "DynamicBypass" on the
    // node and no tree under the macro. "g.Gain" does exist, but it is a plain parameter.
    for (const auto* missing : { "fx.Nothing", "nowhere.Macro", "g.Gain", "" })
    {
        t.gain->connectToBypass (missing);
        EXPECT_FALSE (tree.hasProperty ("DynamicBypass")) << missing;
        EXPECT_EQ (t.macro->getOrCreateConnectionTree().getNumChildren(), 0) << missing;
    }

    // The drag description is accepted as well as the dotted path "fx.Macro".
    t.gain->connectToBypass (createConnectionDragDescription ("fx", "Macro", false));
    const auto c = t.macro->getOrCreateConnectionTree().getChild (0);
    // The order of the properties is part of the check. A bypass connection has these 11 and,
    // unlike a connection to a parameter, no "Expression".
    const char* order[] = { "NodeId", "ParameterId", "Converter", "OpType", "Inverted", "MinValue", "MaxValue", "LowerLimit", "UpperLimit", "StepSize", "SkewFactor" };
    ASSERT_EQ (c.getNumProperties(), 11);

    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (c.getPropertyName (i).toString(), order[i]);

    EXPECT_DOUBLE_EQ ((double) c["MinValue"], 0.5);
    EXPECT_DOUBLE_EQ ((double) c["MaxValue"], 1.1);
    EXPECT_DOUBLE_EQ ((double) c["StepSize"], 0.5);
}

TEST (MacroParameter, DeletingTheTargetNodeRemovesItsConnectionTreeButDeletingItsContainerDoesNot)
{
    MacroRig t;
    auto& split = addContainer<SplitNode> (t, "container.split", "s");
    auto* inner = addTo<GainNode> (t, split, "test.gain", "inner");
    ASSERT_NE (inner, nullptr);

    auto toG = t.connect ({});
    auto toInner = t.connect ({}, "Gain", "inner");
    ASSERT_EQ (t.macro->getNumConnections(), 2);

    // The container goes: the connection into it stays.
    auto splitTree = split.asNode().getValueTree();
    // splitTree still holds the container after the removal, so the same tree can be put back
    // further down.
    t.root().getNodesTree().removeChild (splitTree, nullptr);
    EXPECT_TRUE (toInner.getParent().isValid());

    // The target itself goes: its connection is removed in the same deletion, and the macro
    // rebuilds without it.
    t.root().getNodesTree().removeChild (t.gain->getValueTree(), nullptr);
    EXPECT_FALSE (toG.getParent().isValid());
    // The one left is the connection to "inner", even though its node is outside the root's tree
    // at this point.
    EXPECT_EQ (t.macro->getOrCreateConnectionTree().getNumChildren(), 1);
    EXPECT_EQ (t.macro->getNumConnections(), 1);

    // A move is no deletion.
    t.root().getNodesTree().appendChild (splitTree, nullptr);
    t.connect ({}, "Gain", "inner");
    // Counted here because connect appends without looking for an existing connection, so "inner"
    // may by now be the target of more than one tree.
    const int before = t.macro->getOrCreateConnectionTree().getNumChildren();
    // The script moves "inner" out of the split into the root. Its tree leaves one parent and
    // joins another, and its connections must survive that. An empty error text means the script
    // ran through.
    EXPECT_EQ (t.errorOf ("n.get(\"inner\").setParent(n, -1);"), "");
    EXPECT_EQ (t.macro->getOrCreateConnectionTree().getNumChildren(), before);
}

TEST (MacroParameter, AMinimumAboveTheMaximumInvertsAndRebuilds)
{
    MacroRig t;
    auto c = t.connect ({ { "MaxValue", 2.0 } });
    t.macro->storeVoiceValue (0.25);
    EXPECT_NEAR (t.gain->parameterValue(), 0.5, 1e-12);

    // A new value reaches the rebuilt connections (a prepared macro calls them on changes).
    c.setProperty ("MinValue", 3.0, nullptr);
    EXPECT_TRUE ((bool) c["Inverted"]);
    t.macro->storeVoiceValue (0.3);
    // The limits 3 and 2 act as the range 2..3 with the input reversed: 0.3 becomes 0.7, and the
    // gain 2.7.
    EXPECT_NEAR (t.gain->parameterValue(), 2.0 + (3.0 - 2.0) * (1.0 - 0.3), 1e-12);

    // The inversion did not exchange the stored limits. MaxValue is still 2, so this write gives
    // the plain range 1..2, and 0.25 arrives as 1.25.
    c.setProperty ("MinValue", 1.0, nullptr);
    EXPECT_FALSE ((bool) c["Inverted"]);
    t.macro->storeVoiceValue (0.25);
    EXPECT_NEAR (t.gain->parameterValue(), 1.0 + 1.0 * 0.25, 1e-12);

    // The macro's own range is read at the next rebuild only.
    t.macroTree.setProperty ("MaxValue", 127.0, nullptr);
    // The macro still normalises by its old range 0..1, so 0.5 gives 1.5; with 0..127 it would be
    // close to 1.0.
    t.macro->storeVoiceValue (0.5);
    EXPECT_NEAR (t.gain->parameterValue(), 1.5, 1e-12);
    // Written for the rebuild it starts, which picks up the range 0..127. Then 31.75 normalises to
    // 0.25 and arrives as 1.25.
    c.setProperty ("StepSize", 0.1, nullptr);
    t.macro->storeVoiceValue (31.75);
    EXPECT_NEAR (t.gain->parameterValue(), 1.25, 1e-12);
}

TEST (MacroParameter, ConnectingATargetTwiceAddsOneTreeAndScriptsGetAndSetItsProperties)
{
    MacroRig t;
    // The same target is addressed once by name and once by index. The second call must find the
    // existing connection and return that object, which the script comparison below confirms.
    ASSERT_EQ (t.errorOf ("const var c = n.get(\"g\").getParameterReference(\"Gain\").addConnectionFrom(\"fx.Macro\");\n"
                          "const var again = n.get(\"g\").getParameterReference(0).addConnectionFrom(\"fx.Macro\");"),
               "");
    EXPECT_EQ (t.macro->getOrCreateConnectionTree().getNumChildren(), 1);
    EXPECT_TRUE ((bool) t.eval ("c == again"));

    const auto c = t.macro->getOrCreateConnectionTree().getChild (0);
    const char* order[] = { "NodeId", "ParameterId", "Converter", "OpType", "Inverted", "MinValue", "MaxValue", "LowerLimit", "UpperLimit", "StepSize", "SkewFactor", "Expression" };
    ASSERT_EQ (c.getNumProperties(), 12);

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (c.getPropertyName (i).toString(), order[i]);

    EXPECT_EQ (t.eval ("c.get(\"NodeId\")").toString(), "g");
    EXPECT_TRUE (t.eval ("c.get(\"Nothing\")").isVoid());
    EXPECT_DOUBLE_EQ ((double) t.eval ("c.getLastValue()"), 0.0);
    // The script object offers property names as constants, so c.MaxValue below stands for the
    // text "MaxValue".
    EXPECT_EQ (t.eval ("c.MinValue").toString(), "MinValue");

    // "set" of MinValue rebuilds: the new range drives the gain.
    EXPECT_EQ (t.errorOf ("c.set(c.MaxValue, 4.0);"), "");
    t.macro->storeVoiceValue (0.5);
    EXPECT_NEAR (t.gain->parameterValue(), 2.0, 1e-12);

    // Kept to compare identity further down: a repeated request must return this very object.
    auto* macroConnection = t.macro->getConnection (0);
    ASSERT_NE (macroConnection, nullptr);
    EXPECT_TRUE (macroConnection->objectExists());
    EXPECT_EQ (t.gain->getParameter (0)->getConnectedMacroParameters(), (juce::Array<Macro*> { t.macro }));

    // Void for itself, for a plain parameter and for a node that is no modulation source.
    auto* other = dynamic_cast<GainNode*> (t.add ("test.gain", "h"));
    ASSERT_NE (other, nullptr);
    // Taken after "h" was added, so a difference at the end can come just from the connection
    // attempts below.
    const auto before = t.network().getValueTree().createXml()->toString();

    for (const auto* source : { "g.Gain", "h.Gain", "h", "nothing.Gain", "fx.Nothing", "" })
        EXPECT_TRUE (t.gain->getParameter (0)->addConnectionFrom (source).isVoid()) << source;

    // A description flagged as a modulation source that names a container is no source: it
    // reaches the macro, which gives the connection it already has.
    EXPECT_EQ (t.gain->getParameter (0)->addConnectionFrom (createConnectionDragDescription ("fx", "Macro", true)).getObject(), macroConnection);
    EXPECT_EQ (t.network().getValueTree().createXml()->toString(), before) << "nothing created";
}

TEST (MacroParameter, AnUnresolvableTreeIsRemovedAndTheTreesAfterItAreConnectedAtConstructionToo)
{
    for (bool atConstruction : { true, false })
    {
        MacroRig t;
        auto other = dynamic_cast<GainNode*> (t.add ("test.gain", "h"));
        auto missing = treeOf ("Connection", { { "NodeId", "nowhere" }, { "ParameterId", "Gain" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } });
        auto missingParameter = treeOf ("Connection", { { "NodeId", "g" }, { "ParameterId", "Nope" } });
        // Gives nothing but the target and the range. The results below, 0.25 * 2 and 0.25 * 4,
        // show that missing properties behave like the Identity converter and SetValue.
        auto toG = treeOf ("Connection", { { "NodeId", "g" }, { "ParameterId", "Gain" }, { "MinValue", 0.0 }, { "MaxValue", 2.0 } });
        auto toH = treeOf ("Connection", { { "NodeId", "h" }, { "ParameterId", "Gain" }, { "MinValue", 0.0 }, { "MaxValue", 4.0 } });
        Macro* macro = nullptr;

        if (atConstruction)
        {
            auto p = treeOf ("Parameter", { { "ID", "Stored" } });
            auto cs = p.getOrCreateChildWithName ("Connections", nullptr);

            // The unresolvable trees stand before and between the good ones. Removing a tree
            // shifts the following ones down by one index, so a pass that stepped on regardless
            // would miss the tree behind each gap.
            for (auto c : { missing, toG, missingParameter, toH })
                cs.appendChild (c, nullptr);

            t.root().getValueTree().getChildWithName ("Parameters").appendChild (p, nullptr);
            macro = dynamic_cast<Macro*> (t.root().findParameter ("Stored"));
        }
        else
        {
            macro = t.macro;
            auto cs = macro->getOrCreateConnectionTree();

            // Added in one go behind the listener's back, then one rebuild.
            for (auto c : { missing, toG, missingParameter, toH })
                cs.appendChild (c, nullptr);
        }

        ASSERT_NE (macro, nullptr);
        auto cs = macro->getOrCreateConnectionTree();
        EXPECT_EQ (cs.getNumChildren(), 2) << atConstruction;
        EXPECT_EQ (cs.getChild (0), toG);
        EXPECT_EQ (cs.getChild (1), toH);
        ASSERT_EQ (macro->getNumConnections(), 2) << atConstruction;

        macro->storeVoiceValue (0.25);
        EXPECT_NEAR (t.gain->parameterValue(), 0.5, 1e-12) << atConstruction;
        EXPECT_NEAR (other->parameterValue(), 1.0, 1e-12) << atConstruction;
        // Dropping unresolvable trees must leave no step for the user to undo. The check also
        // holds when the network has no undo manager.
        EXPECT_FALSE (t.network().getUndoManager() != nullptr && t.network().getUndoManager()->canUndo());
    }
}

// Covers both ways the trees can arrive: together, in a parameter that is added once it is full,
// or one after another at a live macro. If each removal started a nested rebuild, the first way
// could nest 10000 calls deep.
TEST (MacroParameter, TenThousandUnresolvableTreesAreRemovedWithoutDeepRebuilds)
{
    for (bool atConstruction : { true, false })
    {
        MacroRig t;
        auto p = treeOf ("Parameter", { { "ID", "Many" } });
        auto cs = p.getOrCreateChildWithName ("Connections", nullptr);

        // For the live case the parameter joins the network while still empty, so the macro exists
        // before the first connection tree arrives.
        if (! atConstruction)
            t.root().getValueTree().getChildWithName ("Parameters").appendChild (p, nullptr);

        for (int i = 0; i < 10000; ++i)
            cs.appendChild (treeOf ("Connection", { { "NodeId", "gone" + juce::String (i) }, { "ParameterId", "Gain" } }), nullptr);

        auto toG = treeOf ("Connection", { { "NodeId", "g" }, { "ParameterId", "Gain" } });

        if (atConstruction)
        {
            cs.appendChild (toG, nullptr);
            t.root().getValueTree().getChildWithName ("Parameters").appendChild (p, nullptr);
        }
        else
        {
            // Each tree above was removed by the rebuild its arrival started.
            cs.appendChild (toG, nullptr);
        }

        auto* macro = dynamic_cast<Macro*> (t.root().findParameter ("Many"));
        ASSERT_NE (macro, nullptr);
        EXPECT_EQ (cs.getNumChildren(), 1) << atConstruction;
        EXPECT_EQ (cs.getChild (0), toG);
        EXPECT_EQ (macro->getNumConnections(), 1);
    }
}

TEST (MacroParameter, ChangingTheOperationResetsTheModulationOfEveryVoiceRecord)
{
    // A voice index of the test's own: the rig's network has one voice, and its parameters keep
    // one record.
    std::atomic<int> voice { -1 };
    // Constructed after voice and therefore destroyed before it, so the parameter that is given
    // the pointer below does not outlive the atomic.
    MacroRig t;
    auto c = t.connect ({ { "OpType", "Multiply" } });
    auto* target = t.gain->getParameter (0);
    EXPECT_FALSE (target->hasVoiceIndex());

    PrepareSpecs specs;
    specs.numChannels = 2;
    specs.blockSize = 512;
    specs.sampleRate = 44100.0;
    specs.voiceIndex = &voice;
    // Gives this one parameter a voice index, and with it 256 records, without preparing the whole
    // network again.
    target->prepare (specs);
    ASSERT_TRUE (target->hasVoiceIndex());

    // With the voice index at -1 the value goes to the records of all voices, not to a single one;
    // the first, a middle and the last record are sampled below.
    t.macro->storeVoiceValue (0.4);
    target->setOffset (0.1);

    for (int v : { 0, 128, 255 })
        EXPECT_DOUBLE_EQ (target->getRecord (v).multiplier.load(), 0.4) << v;

    // The new operation writes the base value and no longer touches the multiplier. Without the
    // reset, the old 0.4 would keep scaling: a later 0.3 would arrive as 0.12 at best.
    c.setProperty ("OpType", "SetValue", nullptr);

    for (int v = 0; v < 256; ++v)
    {
        // ASSERT rather than EXPECT, so that a failure stops at the first wrong record instead of
        // reporting up to 256.
        ASSERT_DOUBLE_EQ (target->getRecord (v).multiplier.load(), 1.0) << v;
        ASSERT_DOUBLE_EQ (target->getRecord (v).offset.load(), 0.0) << v;
    }

    t.macro->storeVoiceValue (0.3);
    EXPECT_NEAR (t.gain->parameterValue(), 0.3, 1e-12) << "now through the base value";

    // The rebuilt connection keeps the new operation; an unknown text keeps it too.
    c.setProperty ("OpType", "Divide", nullptr);
    EXPECT_EQ (t.macro->getConnection (0)->getOpType(), ConnectionBase::SetValue);
}

TEST (MacroParameter, AStoredMultiplyConnectionDrivesTheMultiplierOnceTheNetworkIsLoaded)
{
    MacroRig t;
    auto p = treeOf ("Parameter", { { "ID", "Loaded" }, { "Value", 0.5 } });
    p.getOrCreateChildWithName ("Connections", nullptr)
        .appendChild (treeOf ("Connection", { { "NodeId", "g" }, { "ParameterId", "Gain" }, { "OpType", "Multiply" }, { "MinValue", 0.0 }, { "MaxValue", 1.0 } }), nullptr);
    // The tree arrives with its value and its connection already inside. No value is sent
    // afterwards, so the modulation checked below comes from the stored 0.5 alone.
    t.root().getValueTree().getChildWithName ("Parameters").appendChild (p, nullptr);

    EXPECT_NEAR (t.gain->getParameter (0)->getModValue(), 0.5 * 0.5, 1e-12);
    EXPECT_LT (t.renderedErrorAgainstGain (0.25), 1e-6);
}

TEST (MacroParameter, AMacroWithoutConnectionsIgnoresValuesAndGetsItsConnectionsTree)
{
    MacroRig t;
    EXPECT_TRUE (t.macroTree.getChildWithName ("Connections").isValid());
    // Building the rig may already have called the setter, so the count starts again here.
    t.gain->setterCalls = 0;
    t.macro->storeVoiceValue (0.9);
    EXPECT_EQ (t.gain->setterCalls.load(), 0);
    // The macro keeps the value even though there is no target to pass it to.
    EXPECT_DOUBLE_EQ (t.macro->getValue(), 0.9);
}

TEST (MacroParameter, TheMacroValuePathAllocatesNothingOnARenderingThread)
{
    MacroRig t (0.0, 127.0);
    // Together the connections take the different value paths: a range, Multiply, an expression, a
    // converter and a bypass decision.
    auto* h = dynamic_cast<GainNode*> (t.add ("test.gain", "h"));
    t.connect ({ { "MaxValue", 2.0 } });
    t.connect ({ { "OpType", "Multiply" } }, "Gain", "h");
    t.connect ({ { "Expression", "input * 2.0" } }, "Gain", "h");
    t.connect ({ { "Converter", "Decibel2Gain" } }, "Gain", "h");
    t.gain->connectToBypass ("fx.Macro");
    ASSERT_EQ (t.macro->getNumConnections(), 5);

    // Starts at -1, so that a thread body that did not finish cannot pass for zero allocations.
    int allocations = -1;
    auto& handler = t.network().getParameterHandler();
    std::thread audio ([&]
                       {
                           // Opened inside the thread, so that the work of starting the thread
                           // stays out of the count.
                           ovra::test::ScopedAllocationCount counting;

                           // Runs through 0..127 and then again from 0 to 71. Neighbouring values
                           // differ, which matters because a prepared macro calls its connections
                           // on changes.
                           for (int i = 0; i < 200; ++i)
                               handler.setParameter (0, (float) (i % 128));

                           allocations = ovra::test::allocationCount.load();
                       });
    // The join also makes it valid to read the plain int that the other thread wrote.
    audio.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (h->setterCalls.load(), 0);
}
} // namespace MacroParameterTest

namespace MacroParameterTest
{
TEST (MacroParameter, StoredMacrosAndConnectionsDriveTheirTargetsAfterTheNetworkIsRead)
{
    // Declared outside the block so that it outlives the first rig, which is destroyed before the
    // second one reads the state.
    juce::ValueTree state ("State");
    {
        MacroRig t (0.0, 127.0);
        auto& split = addContainer<SplitNode> (t, "container.split", "s");
        addTo<GainNode> (t, split, "test.gain", "inner");
        t.connect ({ { "OpType", "Multiply" } });
        t.connect ({ { "MaxValue", 2.0 } }, "Gain", "inner");
        t.macro->setValueAndStoreAsync (63.5);
        // The value reaches the tree asynchronously. Without running the message loop until it is
        // there, the state could be written with the old 0.0.
        ASSERT_TRUE (ovra::test::pumpUntil ([&] { return (double) t.macroTree["Value"] == 63.5; }));
        t.p->writeNetworks (state);
    }

    MacroRig t;
    t.p->readNetworks (state);
    // Fetched after reading, because the network under test is the one that was read, not the one
    // the rig built for itself with a macro of range 0..1.
    auto& n = *t.p->getActiveNetwork();
    auto* macro = dynamic_cast<Macro*> (n.getRootNode()->findParameter ("Macro"));
    ASSERT_NE (macro, nullptr);
    EXPECT_EQ (macro->getNumConnections(), 2);
    EXPECT_DOUBLE_EQ (macro->getValue(), 63.5);

    // The stored value reached both targets when the macro was added to the read root.
    EXPECT_NEAR (n.findNode ("g")->getParameter (0)->getModValue(), 0.5 * 0.5, 1e-12);
    // 63.5 of 127 is 0.5, and the range 0..2 makes that 1.0. The target sits inside the split, so
    // the stored connection also finds nodes below the root level.
    EXPECT_NEAR (n.findNode ("inner")->getParameter (0)->getModValue(), 1.0, 1e-12);
}
} // namespace MacroParameterTest
