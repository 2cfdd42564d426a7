#pragma once

// What the peak, tempo-sync and table node tests share: a target that keeps every value a
// modulation source sends it, and a script effect in a real effect chain whose network the test
// fills (optionally after the effect made tables).

#include "tests/scripting/processors/ScriptAudioKindsTestHelpers.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "tests/vq_modules/nodes/NodeTemplateTestObjects.h"

#include "scripting/processors/ScriptEffects.h"

#include <vector>

namespace vennet::modtest
{
using namespace vennet::nodetest;

/** "Value" (a wide range, so no value is clamped on the way; it starts at -12345, which a
    prepare sends again and the log leaves out, so that a first 0 is a change): the values that reach it. A value sent outside voice rendering reaches
    each voice record of the parameter whose value it changes, so one sent value may arrive
    several times and an unchanged one not at all: the log keeps each new value once. What was
    sent, and for how many samples, the source's history shows (sentSamples, lastSent). */
struct Log : public OvraDspBase
{
    static juce::Identifier getStaticId() { return "log"; }

    void addParameters (ParameterDataArray& data) override
    {
        ParameterData p ("Value", { -100000.0, 100000.0 });
        p.setDefaultValue (initialValue);
        p.setCallback ([this] (double v)
                       {
                           if (v != initialValue && (values.empty() || values.back() != v))
                               values.push_back (v);
                       });
        data.add (p);
    }

    void process (ProcessBlockData&) noexcept {}
    void processFrame (float*, int) noexcept {}
    void reset() noexcept {}

    static constexpr double initialValue = -12345.0;
    std::vector<double> values;
};

using LogNode = OvraDspNodeBase<Log>;

/** Makes a log node in the network and makes it the source's target, with the values the source
    sends (range 0 to 1); the values it logged while being bound are dropped. */
inline Log& connectLog (DspNetwork& n, NodeBase& source)
{
    auto* log = addNode<LogNode> (n, nodeTree ("log", "test.log"));
    auto* s = dynamic_cast<ModulationSourceNode*> (&source);
    jassert (s != nullptr && s->isModulationSource());
    connectAsSent (*s, *log->getParameter (0));
    log->getObject().values.clear();
    return log->getObject();
}

/** The samples the source recorded into its history since its write position was `before`
    (with a sample rate of ModulationSourceNode::historyValuesPerSecond, one per sample). */
inline int sentSamples (const ModulationSourceNode& s, int before)
{
    return (s.getHistoryWriteIndex() - before + ModulationSourceNode::historySize) % ModulationSourceNode::historySize;
}

/** The last n values of the source's history, oldest first. */
inline std::vector<float> lastSent (const ModulationSourceNode& s, int n)
{
    std::vector<float> v;
    const ModulationSourceNode::ScopedHistoryRead r (s);

    if (r.isValid())
        for (int k = 0; k < n; ++k)
            v.push_back (r->data[(size_t) ((r->writeIndex - n + k + 2 * ModulationSourceNode::historySize) % ModulationSourceNode::historySize)]);

    return v;
}

/** A script effect in a real effect chain whose script made the network "net" (after the effect
    made its tables); the test adds the nodes. */
struct ScriptHost
{
    explicit ScriptHost (int numTables = 0, double sampleRate = ModulationSourceNode::historyValuesPerSecond, int blockSize = 512) : rig (sampleRate, blockSize)
    {
        fx = new ovra::JavascriptMasterEffect (&rig.mc, "fx");
        rig.chain().getHandler()->add (fx, nullptr);

        for (int i = 0; i < numTables; ++i)
            fx->getOrCreateTableData (i);

        const juce::String onInit = "const var n = Engine.createDspNetwork(\"net\");\n";
        compiled = ovra::test::compileSnippets (*fx, { { ovra::JavascriptMasterEffect::onInit, onInit } }).result.wasOk();
        network = fx->getActiveNetwork();
    }

    /** The node of that path, appended to the root. */
    NodeBase* add (const juce::String& id, const juce::String& path)
    {
        auto* node = network->createNodesFromTree (true, nodeTree (id, path), true);

        if (node != nullptr)
            dynamic_cast<NodeContainer*> (network->getRootNode())->addNode (node);

        // The tests read what a source records, as its display would.
        if (auto* source = dynamic_cast<ModulationSourceNode*> (node))
            source->requestHistory();

        return node;
    }

    /** Takes the node out of the tree and deletes it. */
    bool remove (const juce::String& id)
    {
        auto nodes = network->getRootNode()->getValueTree().getChildWithName (PropertyIds::Nodes);
        nodes.removeChild (nodes.getChildWithProperty (PropertyIds::ID, id), nullptr);
        return network->deleteIfUnused (id);
    }

    ovra::test::EffectRig rig;
    ovra::JavascriptMasterEffect* fx = nullptr;
    bool compiled = false;
    DspNetwork* network = nullptr;
};

} // namespace vennet::modtest
