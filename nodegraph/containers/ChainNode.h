#pragma once

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/NodeFactory.h"

namespace vennet
{
/** "container.chain": its children process the same block one after the other, and every event
    and reset reaches each of them in order. The child list follows the "Nodes" tree: a child tree
    added (by a script's setParent, a paste or addNode) brings in the network's node for it, a
    removed one takes it out, both under the network lock. A bypassed chain, or child, passes the
    block unchanged. */
class ChainNode : public NodeBase,
                  public NodeContainer
{
public:
    ChainNode (DspNetwork* network, const juce::ValueTree& data);
    ~ChainNode() override;

    static juce::Identifier getStaticId() { return "chain"; }

    NodeBase& asNode() override { return *this; }

    /** Lists the node with the network and appends its tree to "Nodes" (message or script thread). */
    void addNode (NodeBase::Ptr node);
    int getNumNodes() const noexcept { return nodes.size(); }
    NodeBase* getNode (int index) const noexcept { return nodes[index].get(); }

    void prepare (PrepareSpecs specs) override;
    void process (ProcessBlockData& d) override;
    void handleEvent (ovra::OvraEvent& e) override;
    void reset() override;

private:
    struct NodesListener : public juce::ValueTree::Listener
    {
        explicit NodesListener (ChainNode& c) : owner (c) {}
        void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
        void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
        void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
        ChainNode& owner;
    };

    void rebuildChildList();

    juce::ValueTree nodeTree;
    NodesListener nodesListener { *this };
    NodeBase::List nodes;
};

/** The "container" factory. Until the container types land it serves the chain alone. */
class NodeContainerFactory : public NodeFactory
{
public:
    explicit NodeContainerFactory (DspNetwork* network);
    juce::Identifier getId() const override { return "container"; }
};
} // namespace vennet
