#pragma once

#include "nodegraph/core/NodeBase.h"

namespace vennet
{
/** What a node that holds other nodes offers the graph: the tree of its children ("Nodes"), in
    processing order, that moving a node into it edits. */
class NodeContainer
{
public:
    virtual ~NodeContainer() = default;

    virtual NodeBase& asNode() = 0;

    /** The "Nodes" child of the container's tree (made when missing). */
    juce::ValueTree getNodeTree() { return asNode().getValueTree().getOrCreateChildWithName (PropertyIds::Nodes, asNode().getUndoManager()); }
};
} // namespace vennet
