#pragma once

// A compiled network of the tests: two inner objects that share the property base id "UseMidi"
// and the parameter name "Frequency", carried by a bare node that answers asHardcodedNode with it.

#include "nodegraph/core/NodeBase.h"
#include "nodegraph/export/HardcodedBase.h"
#include "nodegraph/parameters/NodeProperty.h"

namespace vennet::test
{
/** An inner object: "Frequency" on 20 to 20000 counting its calls, and the property "UseMidi". */
class InnerObject : public OvraDspBase
{
public:
    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Frequency", { 20.0, 20000.0 });
        p.setDefaultValue (1000.0);
        p.setCallback ([this] (double v)
                       {
                           last = v;
                           ++calls;
                       });
        data.add (p);
    }

    NodePropertyT<bool> useMidi { "UseMidi", true };
    double last = 0.0;
    int calls = 0;
};

/** The compiled network; registering is left to each test. */
class TestCompiledNetwork : public hardcoded_base
{
public:
    void addParameters (ParameterDataArray&) override {}

    InnerObject a, b;
};

/** The node that wraps a compiled network (its asHardcodedNode), doing nothing else. */
class CompiledHostNode : public NodeBase
{
public:
    CompiledHostNode (DspNetwork* n, const juce::ValueTree& d, HardcodedNode* h) : NodeBase (n, d), compiled (h) {}

    void process (ProcessBlockData&) override {}
    void prepare (PrepareSpecs) override {}
    void reset() override {}
    HardcodedNode* asHardcodedNode() override { return compiled; }

    HardcodedNode* compiled;
};

inline juce::ValueTree makeNodeTree (const juce::String& id)
{
    juce::ValueTree t (PropertyIds::Node);
    t.setProperty (PropertyIds::ID, id, nullptr);
    return t;
}
} // namespace vennet::test
