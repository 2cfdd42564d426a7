/*
 * Builds nodes whose parameters and children are kept twice, in a ValueTree and in arrays that
 * rendering reads. A chain forwards each call to its children in the order they were added. They
 * share one block or event, so a later child sees what an earlier one changed.
 */
#include "nodegraph/NodeBase.h"

#include "nodegraph/DspNetwork.h"

namespace vennet
{
NodeBase::NodeBase (DspNetwork& n, const juce::ValueTree& d) : network (n), data (d)
{
}

NodeBase::~NodeBase()
{
    // Weak references become null here, while the parameters and tree still exist.
    masterReference.clear();
}

NodeBase::Parameter& NodeBase::addParameter (const juce::String& id, double initialValue)
{
    auto parameterTree = juce::ValueTree (data).getOrCreateChildWithName ("Parameters", nullptr);
    juce::ValueTree p ("Parameter");
    p.setProperty ("ID", id, nullptr);
    p.setProperty ("Value", initialValue, nullptr);
    parameterTree.appendChild (p, nullptr);
    // The array owns the parameter, so the returned reference lasts as long as the node; its index
    // follows call order.
    return *parameters.add (new Parameter (p, initialValue));
}

double NodeBase::getParameterValue (int index) const noexcept
{
    // An index out of range yields nullptr; a negative voice index reads slot 0.
    if (auto* p = parameters[index])
        return p->value.get (network.getVoiceIndex());

    return 0.0;
}

ChainNode::ChainNode (DspNetwork& n, const juce::ValueTree& d) : NodeBase (n, d)
{
}

void ChainNode::addNode (NodeBase::Ptr node)
{
    // Held until return, so tree and array change under one lock.
    const juce::ScopedLock sl (getRootNetwork().getNetworkLock());
    auto tree = getValueTree();
    tree.getOrCreateChildWithName ("Nodes", nullptr).appendChild (node->getValueTree(), nullptr);
    nodes.add (node);
}

void ChainNode::prepare (double sampleRate, int blockSize, int numChannels)
{
    for (auto* n : nodes)
        n->prepare (sampleRate, blockSize, numChannels);
}

void ChainNode::process (ProcessBlockData& d)
{
    for (auto* n : nodes)
        n->process (d);
}

void ChainNode::handleEvent (ovra::OvraEvent& e)
{
    for (auto* n : nodes)
        n->handleEvent (e);
}

void ChainNode::reset()
{
    for (auto* n : nodes)
        n->reset();
}
} // namespace vennet
