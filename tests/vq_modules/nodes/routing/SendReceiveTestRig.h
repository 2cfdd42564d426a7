#pragma once

// Trees and accessors of the send and receive node tests: node trees with "Connection",
// "Feedback" and "AddToSignal" set, the DSP objects inside the nodes, and an input whose values
// are multiples of 1/128, so that the products with the gains used and their sums are exact.

#include "tests/vq_modules/nodes/containers/ContainerTemplateTestRig.h"

#include "vq_modules/nodes/routing/SendNode.h"

#include <optional>

namespace vennet::routingtest
{
using namespace vennet::containertest;

using SendNodeType = OvraDspNodeBase<routing::SendNode>;
using ReceiveNodeType = OvraDspNodeBase<routing::ReceiveNode>;

/** The tree with a "Property" of that ID and value under its "Properties". */
inline juce::ValueTree withProperty (juce::ValueTree tree, const juce::String& id, const juce::var& value)
{
    auto properties = tree.getOrCreateChildWithName (PropertyIds::Properties, nullptr);
    juce::ValueTree p (PropertyIds::Property);
    p.setProperty (PropertyIds::ID, id, nullptr);
    p.setProperty (PropertyIds::Value, value, nullptr);
    p.setProperty (PropertyIds::Public, false, nullptr);
    properties.appendChild (p, nullptr);
    return tree;
}

inline juce::ValueTree sendTree (const juce::String& id, const juce::String& connection)
{
    return withProperty (nodeTree (id, "routing.send"), "Connection", connection);
}

/** A receive node's tree; without a feedback value the tree has no parameter trees. */
inline juce::ValueTree receiveTree (const juce::String& id, std::optional<double> feedback, bool addToSignal = true)
{
    auto tree = withProperty (nodeTree (id, "routing.receive"), "AddToSignal", addToSignal);

    if (feedback)
    {
        juce::ValueTree p (PropertyIds::Parameters);
        p.appendChild (parameterTree ("Feedback", *feedback, 0.0, 1.0), nullptr);
        tree.appendChild (p, nullptr);
    }

    return tree;
}

inline routing::SendNode* sendObject (NodeBase* node)
{
    auto* n = dynamic_cast<SendNodeType*> (node);
    return n != nullptr ? &n->getObject() : nullptr;
}

inline routing::ReceiveNode* receiveObject (NodeBase* node)
{
    auto* n = dynamic_cast<ReceiveNodeType*> (node);
    return n != nullptr ? &n->getObject() : nullptr;
}

/** The "Value" tree of the node's "Connection". */
inline juce::ValueTree connectionTree (NodeBase* node)
{
    return node->getValueTree().getChildWithName (PropertyIds::Properties).getChildWithProperty (PropertyIds::ID, "Connection");
}

/** Distinct values in [-1, 1), multiples of 1/128, different on each channel. */
inline Signal exactSignal (int numChannels, int numSamples, int seed = 0)
{
    Signal x ((size_t) numChannels, std::vector<float> ((size_t) numSamples));

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            x[(size_t) c][(size_t) i] = (float) (((i * 37 + c * 101 + seed * 53) % 256) - 128) / 128.0f;

    return x;
}
} // namespace vennet::routingtest
