#pragma once

// Networks for the source-export tests: a holder that is mono or polyphonic, and stand-ins of the
// node library's "core" nodes (an oscillator with "Frequency", a gain with "Gain", each with a
// polyphonic variant, and a code node that gives its class text), beside the tests' own node
// library (for "test.modsource").

#include "tests/nodegraph/support/TestNodes.h"

#include "nodegraph/containers/ChainNode.h"
#include "nodegraph/containers/ParallelNode.h"
#include "nodegraph/export/CodeNodeClassSource.h"
#include "nodegraph/export/SourceEmitter.h"
#include "nodegraph/parameters/MacroParameter.h"
#include "scripting/engine/ScriptingObject.h"

namespace vennet::test
{
/** A "core" node with one parameter, in its mono or polyphonic class. */
template <class Kind, bool Poly>
class StandInNode : public ParameterTestNode
{
public:
    StandInNode (DspNetwork* n, const juce::ValueTree& d) : ParameterTestNode (n, d, Kind::parameter, Kind::defaultValue) {}
    static juce::Identifier getStaticId() { return Kind::id; }
    void prepare (PrepareSpecs) override {}
    void reset() override {}
    void process (ProcessBlockData&) override {}
    bool isPolyphonic() const override { return Poly; }
};

struct OscillatorKind
{
    static constexpr const char* id = "oscillator";
    static constexpr const char* parameter = "Frequency";
    static constexpr double defaultValue = 440.0;
};

struct GainKind
{
    static constexpr const char* id = "gain";
    static constexpr const char* parameter = "Gain";
    static constexpr double defaultValue = 0.5;
};

/** A code node: its class text names the voice count it was asked for. */
class StandInCodeNode : public NodeBase,
                        public CodeNodeClassSource
{
public:
    StandInCodeNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d) {}
    static juce::Identifier getStaticId() { return "code"; }
    void prepare (PrepareSpecs) override {}
    void reset() override {}
    void process (ProcessBlockData&) override {}
    juce::String getCppClass (bool) override { return readId(); }

    juce::String createCppClass (int numVoices, bool addRegistration) override
    {
        const auto id = readId();
        juce::String body;
        SourceEmitter::appendMacroCall (body, "SET_OVRA_NODE_ID", id, true);
        auto s = SourceEmitter::jitInstanceStruct (body);

        if (addRegistration)
            s << SourceEmitter::registrationLine (numVoices > 1, true);

        return SourceEmitter::wrapInNamespace (id + "_impl", s) + "using " + id + " = hardcoded_jit<" + id + "_impl::instance, "
               + (numVoices == 1 ? "1" : "NUM_POLYPHONIC_VOICES") + ">;\n";
    }
};

class StandInCoreFactory : public NodeFactory
{
public:
    explicit StandInCoreFactory (DspNetwork* n) : NodeFactory (n)
    {
        addRegistration (polyNodes, makeRegistration<StandInNode<OscillatorKind, true>>());
        addRegistration (monoNodes, makeRegistration<StandInNode<OscillatorKind, false>>());
        addRegistration (polyNodes, makeRegistration<StandInNode<GainKind, true>>());
        addRegistration (monoNodes, makeRegistration<StandInNode<GainKind, false>>());
        addRegistration (monoNodes, makeRegistration<StandInCodeNode>());
    }

    juce::Identifier getId() const override { return "core"; }
    static NodeFactory* create (DspNetwork* n) { return new StandInCoreFactory (n); }
};

/** While it lives, networks made meanwhile have no "core" factory of the node library: the
    stand-ins serve the "core" paths, whatever the library has built. The registered factories
    come back in their order. */
struct LibraryCoreHidden
{
    LibraryCoreHidden() : saved (NodeFactoryRegistry::getLibraryFactories())
    {
        for (auto creator : saved)
        {
            const std::unique_ptr<NodeFactory> f (creator (nullptr));

            if (f != nullptr && f->getId() == juce::Identifier ("core"))
                NodeFactoryRegistry::unregisterLibraryFactory (creator);
        }
    }

    ~LibraryCoreHidden()
    {
        for (auto creator : NodeFactoryRegistry::getLibraryFactories())
            NodeFactoryRegistry::unregisterLibraryFactory (creator);

        for (auto creator : saved)
            NodeFactoryRegistry::registerLibraryFactory (creator);
    }

    const juce::Array<NodeFactoryRegistry::Creator> saved;
};

/** A holder of networks (mono or polyphonic) with the stand-ins and the tests' node library. */
struct ExportRig : public ovra::ScriptObjectOwner,
                   public DspNetwork::Holder
{
    explicit ExportRig (bool polyphonic = false) : poly (polyphonic)
    {
        NodeFactoryRegistry::registerLibraryFactory (&StandInCoreFactory::create);
    }

    ~ExportRig() override { NodeFactoryRegistry::unregisterLibraryFactory (&StandInCoreFactory::create); }

    // Before the networks, which the holder's base owns, are made.
    LibraryCoreHidden hidden;

    bool isPolyphonic() const override { return poly; }

    /** A chain of that ID in the root of a network of its own (made on first use). */
    ChainNode& root (const juce::String& id = "dsp")
    {
        auto* network = findOrCreateNetwork ("net_" + id);

        if (auto* existing = dynamic_cast<ChainNode*> (network->findNode (id)))
            return *existing;

        auto* top = dynamic_cast<ChainNode*> (network->getRootNode());
        auto* chain = add<ChainNode> (*top, "container.chain", id);
        jassert (chain != nullptr && chain->readId() == id);
        return *chain;
    }

    /** A node of the path and ID appended to the container. */
    template <class NodeType = NodeBase>
    NodeType* add (NodeContainer& c, const juce::String& path, const juce::String& id)
    {
        auto* network = c.asNode().getRootNetwork();
        auto* node = dynamic_cast<NodeBase*> (network->create (path, id).getObject());

        if (node == nullptr)
            return nullptr;

        c.addNode (node);
        return dynamic_cast<NodeType*> (node);
    }

    /** A macro parameter of the container with its range and value. */
    NodeContainer::MacroParameter& addMacro (NodeContainer& c, const juce::String& id, double start, double end, double step, double skew,
                                            double value)
    {
        juce::ValueTree p (PropertyIds::Parameter);
        p.setProperty (PropertyIds::ID, id, nullptr);
        p.setProperty (PropertyIds::MinValue, start, nullptr);
        p.setProperty (PropertyIds::MaxValue, end, nullptr);
        p.setProperty (PropertyIds::StepSize, step, nullptr);
        p.setProperty (PropertyIds::SkewFactor, skew, nullptr);
        p.setProperty (PropertyIds::Value, value, nullptr);
        c.asNode().getValueTree().getOrCreateChildWithName (PropertyIds::Parameters, nullptr).appendChild (p, nullptr);
        return *dynamic_cast<NodeContainer::MacroParameter*> (c.asNode().getParameter (c.asNode().getNumParameters() - 1));
    }

    /** A connection tree: the properties given, on top of the usual "SetValue" / "Identity" and
        the target's 0..1 range with step 0.01. */
    static juce::ValueTree connect (NodeContainer::MacroParameter& m, const juce::String& nodeId, const juce::String& parameterId,
                                    const juce::NamedValueSet& extra = {})
    {
        juce::ValueTree c (PropertyIds::Connection);
        c.setProperty (PropertyIds::NodeId, nodeId, nullptr);
        c.setProperty (PropertyIds::ParameterId, parameterId, nullptr);
        c.setProperty (PropertyIds::Converter, "Identity", nullptr);
        c.setProperty (PropertyIds::OpType, "SetValue", nullptr);
        c.setProperty (PropertyIds::Inverted, false, nullptr);
        c.setProperty (PropertyIds::MinValue, 0.0, nullptr);
        c.setProperty (PropertyIds::MaxValue, 1.0, nullptr);
        c.setProperty (PropertyIds::StepSize, 0.01, nullptr);
        c.setProperty (PropertyIds::SkewFactor, 1.0, nullptr);

        for (const auto& v : extra)
            c.setProperty (v.name, v.value, nullptr);

        m.getOrCreateConnectionTree().appendChild (c, nullptr);
        return c;
    }

    bool poly;
    TestNodeLibrary library;
};
} // namespace vennet::test
