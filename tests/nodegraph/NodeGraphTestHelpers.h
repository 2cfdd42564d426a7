#pragma once

// The script MIDI processor of the API tests as the holder of networks, with the tests' own node
// library (support/TestNodes.h) registered while it lives.

#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/MessageLoop.h"

#include "tests/nodegraph/support/TestNodes.h"

#include "nodegraph/containers/ChainNode.h"

namespace vennet::test
{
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
