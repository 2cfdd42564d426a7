#include "nodegraph/containers/ChainNode.h"

#include "nodegraph/core/DspNetwork.h"

namespace vennet
{
ChainNode::ChainNode (DspNetwork* n, const juce::ValueTree& d) : NodeBase (n, d)
{
    setPropertyIfMissing (PropertyIds::BypassRampTimeMs, 20.0);
    data.getOrCreateChildWithName (PropertyIds::Parameters, getUndoManager());
    nodeTree = data.getOrCreateChildWithName (PropertyIds::Nodes, getUndoManager());
    rebuildChildList();
    nodeTree.addListener (&nodesListener);
}

ChainNode::~ChainNode()
{
    nodeTree.removeListener (&nodesListener);
}

void ChainNode::rebuildChildList()
{
    NodeBase::List newList;

    if (auto* n = getRootNetwork())
    {
        for (const auto& child : nodeTree)
        {
            if (auto* node = n->getNodeForValueTree (child))
            {
                newList.add (node);
                node->setParentNode (this);
            }
        }

        const juce::ScopedLock sl (n->getNetworkLock());
        nodes.swapWith (newList);
    }
}

void ChainNode::NodesListener::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent == owner.nodeTree)
        owner.rebuildChildList();
}

void ChainNode::NodesListener::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    if (parent != owner.nodeTree)
        return;

    if (auto* n = owner.getRootNetwork())
        if (auto* node = n->getNodeForValueTree (child); node != nullptr && node->findParentNode() == &owner)
            node->setParentNode (nullptr);

    owner.rebuildChildList();
}

void ChainNode::NodesListener::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    if (parent == owner.nodeTree)
        owner.rebuildChildList();
}

void ChainNode::addNode (NodeBase::Ptr node)
{
    if (node == nullptr)
        return;

    if (auto* n = getRootNetwork())
        n->addNodeObject (node.get());

    auto tree = node->getValueTree();

    if (tree.getParent().isValid())
        tree.getParent().removeChild (tree, getUndoManager());

    nodeTree.appendChild (tree, getUndoManager());
}

void ChainNode::prepare (PrepareSpecs specs)
{
    for (auto* n : nodes)
    {
        n->prepare (specs);
        n->prepareParameters (specs);
        n->reset();
    }
}

void ChainNode::process (ProcessBlockData& d)
{
    if (isBypassedForRendering())
        return;

    for (auto* n : nodes)
        if (! n->isBypassedForRendering())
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

NodeContainerFactory::NodeContainerFactory (DspNetwork* network) : NodeFactory (network)
{
    addRegistration (monoNodes, makeRegistration<ChainNode>());
}
} // namespace vennet
