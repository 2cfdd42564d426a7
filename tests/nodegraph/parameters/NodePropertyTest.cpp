// Node properties bound to real nodes of a network: the stored "Property" tree, the typed values
// through the var conversions, the change callback, and binding inside a compiled network.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/nodegraph/support/CompiledTestNetwork.h"

#include <limits>

namespace NodePropertyTest
{
using namespace vennet;
using namespace vennet::test;

/** Any node's tree with its "Properties" child removed. */
NodeBase* bareNode (NetworkRig& t, const juce::String& id)
{
    auto* n = t.add ("test.params", id);
    auto props = n->getValueTree().getChildWithName (PropertyIds::Properties);
    n->getValueTree().removeChild (props, nullptr);
    return n;
}

TEST (NodeProperty, ANewPropertyWritesIdValuePublicInOrderAndAStoredValueWins)
{
    NetworkRig t;
    auto* n = bareNode (t, "n1");

    NodePropertyT<float> gain ("ResetValue", 0.5f);
    NodePropertyT<juce::String> code ("Code", "x");
    EXPECT_TRUE (gain.initialise (n, nullptr));
    EXPECT_TRUE (code.initialise (n, nullptr));

    const auto props = n->getValueTree().getChildWithName (PropertyIds::Properties);
    ASSERT_EQ (props.getNumChildren(), 2);
    const auto p = props.getChild (0);
    EXPECT_EQ (p.getType(), PropertyIds::Property);
    ASSERT_EQ (p.getNumProperties(), 3);
    EXPECT_EQ (p.getPropertyName (0), PropertyIds::ID);
    EXPECT_EQ (p.getPropertyName (1), PropertyIds::Value);
    EXPECT_EQ (p.getPropertyName (2), PropertyIds::Public);
    EXPECT_EQ (p[PropertyIds::ID].toString(), "ResetValue");
    EXPECT_TRUE (p[PropertyIds::Value].isDouble());
    EXPECT_DOUBLE_EQ ((double) p[PropertyIds::Value], 0.5);
    EXPECT_FALSE ((bool) p[PropertyIds::Public]);
    EXPECT_EQ (gain.getValue(), 0.5f);
    EXPECT_EQ (gain.getId(), "ResetValue");

    // A second node whose tree already holds the property with another value: the stored value
    // wins, the tree stays as it was, and a callback set before binding sees it once.
    auto* m = t.add ("test.params", "n2");
    juce::ValueTree stored (PropertyIds::Property);
    stored.setProperty (PropertyIds::ID, "UseMidi", nullptr).setProperty (PropertyIds::Value, 1, nullptr).setProperty (PropertyIds::Public, true, nullptr);
    m->getValueTree().getOrCreateChildWithName (PropertyIds::Properties, nullptr).appendChild (stored, nullptr);
    const auto before = m->getValueTree().createXml()->toString();

    NodePropertyT<bool> useMidi ("UseMidi", false);
    NodePropertyT<float> asFloat ("UseMidi", 7.0f);
    juce::Array<juce::var> seen;
    useMidi.changeCallback = [&] (juce::Identifier id, juce::var v)
    {
        EXPECT_EQ (id, PropertyIds::Value);
        seen.add (v);
    };

    EXPECT_TRUE (useMidi.initialise (m, nullptr));
    EXPECT_TRUE (asFloat.initialise (m, nullptr));
    EXPECT_TRUE (useMidi.getValue());
    EXPECT_EQ (asFloat.getValue(), 1.0f);
    ASSERT_EQ (seen.size(), 1);
    EXPECT_EQ ((int) seen[0], 1);
    EXPECT_EQ (m->getValueTree().createXml()->toString(), before);
    EXPECT_EQ (useMidi.getPropertyTree(), stored);

    // Every later change reaches the typed value and the callback; the float copy has none.
    stored.setProperty (PropertyIds::Value, 0, nullptr);
    EXPECT_FALSE (useMidi.getValue());
    EXPECT_EQ (asFloat.getValue(), 0.0f);
    EXPECT_EQ (seen.size(), 2);
}

TEST (NodeProperty, StoredValuesOfAnyTypeFollowTheVarConversions)
{
    NetworkRig t;
    auto* n = t.add ("test.params", "n");

    NodePropertyT<int> i ("I", 5);
    NodePropertyT<bool> b ("B", true);
    NodePropertyT<float> f ("F", 1.0f);
    NodePropertyT<juce::String> s ("S", "default");

    for (NodeProperty* p : { (NodeProperty*) &i, (NodeProperty*) &b, (NodeProperty*) &f, (NodeProperty*) &s })
        ASSERT_TRUE (p->initialise (n, nullptr));

    struct Case
    {
        juce::var stored;
        int asInt;
        bool asBool;
        float asFloat;
        juce::String asString;
    };

    const Case cases[] = {
        { 2.7, 2, true, 2.7f, "2.7" },
        { "12", 12, true, 12.0f, "12" },
        { "abc", 0, false, 0.0f, "abc" },
        { 3, 3, true, 3.0f, "3" },
        { -2.7, -2, true, -2.7f, "-2.7" },
        { 0, 0, false, 0.0f, "0" },
        { true, 1, true, 1.0f, "1" },
        { juce::var(), 0, false, 0.0f, "" },
        { 1e30, (int) juce::var (1e30), true, 1e30f, juce::var (1e30).toString() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());

        for (NodeProperty* p : { (NodeProperty*) &i, (NodeProperty*) &b, (NodeProperty*) &f, (NodeProperty*) &s })
            p->getPropertyTree().setProperty (PropertyIds::Value, c.stored, nullptr);

        EXPECT_EQ (i.getValue(), c.asInt);
        EXPECT_EQ (b.getValue(), c.asBool);
        EXPECT_FLOAT_EQ (f.getValue(), c.asFloat);
        EXPECT_EQ (s.getValue(), c.asString);
    }

    // Non-finite numbers pass through the float copy as the var's double gives them.
    f.getPropertyTree().setProperty (PropertyIds::Value, std::numeric_limits<double>::infinity(), nullptr);
    EXPECT_TRUE (std::isinf (f.getValue()));
}

TEST (NodeProperty, WithoutAnyNodeNothingIsBoundAndNothingChanges)
{
    NodePropertyT<int> p ("SampleIndex", -1);
    EXPECT_FALSE (p.initialise (nullptr, nullptr));
    EXPECT_FALSE (p.getPropertyTree().isValid());
    EXPECT_TRUE (p.getId().isEmpty());
    EXPECT_EQ (p.getValue(), -1);

    // Bound once, a retry without node (the end of addParameters) does nothing either: a
    // successful binding remembers no node.
    NetworkRig t;
    auto* n = t.add ("test.params", "n");
    ASSERT_TRUE (p.initialise (n, nullptr));
    EXPECT_FALSE (p.initialise (nullptr, nullptr));
    EXPECT_EQ (n->getValueTree().getChildWithName (PropertyIds::Properties).getNumChildren(), 1);
}

TEST (NodeProperty, InnerObjectsOfACompiledNetworkWaitForRegistrationAndGetPrefixedTrees)
{
    NetworkRig t;
    TestCompiledNetwork compiled;
    CompiledHostNode host (&t.network(), makeNodeTree ("compiled"), &compiled);
    compiled.initialise (&host);

    // Not registered yet: deferred, nothing written.
    EXPECT_FALSE (compiled.a.useMidi.initialise (&host, &compiled.a));
    EXPECT_TRUE (compiled.a.useMidi.isDeferred());
    EXPECT_EQ (host.getValueTree().getChildWithName (PropertyIds::Properties).getNumChildren(), 0);

    compiled.registerNode (&compiled.a, "inner");
    compiled.registerNode (&compiled.b, "inner2");

    // The retry of addParameters binds the remembered node and object.
    EXPECT_TRUE (compiled.a.useMidi.initialise (nullptr, nullptr));
    EXPECT_FALSE (compiled.a.useMidi.isDeferred());
    EXPECT_TRUE (compiled.b.useMidi.initialise (&host, &compiled.b));

    EXPECT_EQ (compiled.a.useMidi.getId(), "inner.UseMidi");
    EXPECT_EQ (compiled.b.useMidi.getId(), "inner2.UseMidi");
    EXPECT_NE (compiled.a.useMidi.getPropertyTree(), compiled.b.useMidi.getPropertyTree());
    EXPECT_EQ (host.getValueTree().getChildWithName (PropertyIds::Properties).getNumChildren(), 2);

    // The compiled network's setNodeProperty reaches exactly one inner object.
    compiled.setNodeProperty ("inner2.UseMidi", false, true);
    EXPECT_TRUE (compiled.a.useMidi.getValue());
    EXPECT_FALSE (compiled.b.useMidi.getValue());

    // An object that is registered under an empty ID stays deferred.
    InnerObject stray;
    compiled.registerNode (&stray, "");
    EXPECT_FALSE (stray.useMidi.initialise (&host, &stray));
}
} // namespace NodePropertyTest
