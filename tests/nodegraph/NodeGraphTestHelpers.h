#pragma once

// A node library of the tests' own ("test": a gain with its parameter, a probe that counts what
// reaches it, and a type registered for both voice counts), registered with the networks while a
// TestNodeLibrary lives, and the script MIDI processor of the API tests as the network holder.

#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/containers/ChainNode.h"
#include "nodegraph/core/DspNetwork.h"

#include <atomic>

namespace vennet::test
{
/** A "Node" tree of that ID and factory path. */
inline juce::ValueTree nodeTree (const juce::String& id, const juce::String& path)
{
    juce::ValueTree v ("Node");
    v.setProperty ("ID", id, nullptr);
    v.setProperty ("FactoryPath", path, nullptr);
    return v;
}

/** Multiplies every channel by its parameter "Gain" (0.5 when the tree has none). */
class GainNode : public NodeBase
{
public:
    GainNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d)
    {
        auto parameters = data.getOrCreateChildWithName (PropertyIds::Parameters, nullptr);
        auto p = parameters.getChildWithProperty (PropertyIds::ID, "Gain");

        if (! p.isValid())
        {
            p = juce::ValueTree (PropertyIds::Parameter);
            p.setProperty (PropertyIds::ID, "Gain", nullptr);
            p.setProperty (PropertyIds::Value, 0.5, nullptr);
            parameters.appendChild (p, nullptr);
        }

        addParameter (new Parameter (this, p));
    }

    static juce::Identifier getStaticId() { return "gain"; }

    void prepare (PrepareSpecs specs) override { prepared = specs; }
    void reset() override {}

    void process (ProcessBlockData& d) override
    {
        const auto g = (float) getParameter (0)->getValue();

        for (int c = 0; c < d.numChannels; ++c)
            juce::FloatVectorOperations::multiply (d.data[c], g, d.numSamples);
    }

    PrepareSpecs prepared;
};

/** What the probes saw, shared by every probe (the tests run one network at a time). */
struct ProbeLog
{
    std::atomic<int> processCalls { 0 }, lastChannels { -1 }, lastSamples { -1 };
    std::atomic<int> events { 0 }, resets { 0 }, outOfOrder { 0 }, lastEventId { 0 };

    void clear()
    {
        processCalls = 0;
        lastChannels = -1;
        lastSamples = -1;
        events = 0;
        resets = 0;
        outOfOrder = 0;
        lastEventId = 0;
    }
};

inline ProbeLog& probeLog()
{
    static ProbeLog log;
    return log;
}

/** Counts calls; events must arrive with rising event ids. */
class ProbeNode : public NodeBase
{
public:
    ProbeNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d) {}
    static juce::Identifier getStaticId() { return "probe"; }

    void prepare (PrepareSpecs) override {}
    void reset() override { ++probeLog().resets; }

    void process (ProcessBlockData& d) override
    {
        ++probeLog().processCalls;
        probeLog().lastChannels = d.numChannels;
        probeLog().lastSamples = d.numSamples;
    }

    void handleEvent (ovra::OvraEvent& e) override
    {
        auto& log = probeLog();

        if ((int) e.getEventId() <= log.lastEventId.load())
            ++log.outOfOrder;

        log.lastEventId = (int) e.getEventId();
        ++log.events;
    }
};

/** The one type with a voice variant: the polyphonic class answers isPolyphonic. */
template <bool Poly>
class VoicesNode : public NodeBase
{
public:
    VoicesNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d) {}
    static juce::Identifier getStaticId() { return "voices"; }

    void prepare (PrepareSpecs) override {}
    void reset() override {}
    void process (ProcessBlockData&) override {}
    bool isPolyphonic() const override { return Poly; }
};

class TestFactory : public NodeFactory
{
public:
    explicit TestFactory (DspNetwork* n) : NodeFactory (n)
    {
        addRegistration (monoNodes, makeRegistration<GainNode>());
        addRegistration (monoNodes, makeRegistration<ProbeNode>());
        addRegistration (polyNodes, makeRegistration<VoicesNode<true>>());
        addRegistration (monoNodes, makeRegistration<VoicesNode<false>>());
    }

    juce::Identifier getId() const override { return "test"; }

    static NodeFactory* create (DspNetwork* n) { return new TestFactory (n); }
};

/** The tests' node library, registered as the node library registers its own at start. */
struct TestNodeLibrary
{
    TestNodeLibrary() { NodeFactoryRegistry::registerLibraryFactory (&TestFactory::create); }
    ~TestNodeLibrary() { NodeFactoryRegistry::unregisterLibraryFactory (&TestFactory::create); }
};

/** A script processor holding networks, with the tests' node library. */
struct NetworkRig : public ovra::test::ApiScriptTree
{
    /** The script holds the network "fx" as n. */
    NetworkRig() { EXPECT_TRUE (compile ("const var n = Engine.createDspNetwork(\"fx\");").result.wasOk()); }

    DspNetwork& network (const juce::String& id = "fx") { return *p->findOrCreateNetwork (id); }
    ChainNode& root (const juce::String& id = "fx") { return *dynamic_cast<ChainNode*> (network (id).getRootNode()); }

    /** Makes a node of the path and ID and appends it to the network's root. */
    NodeBase* add (const juce::String& path, const juce::String& id, const juce::String& networkId = "fx")
    {
        auto* node = dynamic_cast<NodeBase*> (network (networkId).create (path, id).getObject());

        if (node != nullptr)
            root (networkId).addNode (node);

        return node;
    }

    /** The error a script statement raised, without its location ("" when it ran). */
    juce::String errorOf (const juce::String& code)
    {
        const auto r = run (code);

        if (! r.failed())
            return {};

        const auto m = r.getErrorMessage();
        return (m.startsWith ("Line ") ? m.fromFirstOccurrenceOf (": ", false, false) : m).trim();
    }

    /** True when one waiting console message contains every text. */
    bool consoleHas (std::initializer_list<juce::String> texts)
    {
        for (const auto& m : takeConsoleMessages())
        {
            bool all = true;

            for (const auto& t : texts)
                all = all && m.contains (t);

            if (all)
                return true;
        }

        return false;
    }

    TestNodeLibrary library;
};
} // namespace vennet::test
