#pragma once

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/editor/NodeComponent.h"

namespace vennet
{
/** The editor's view of a container node (a null container shows nothing). The serial, parallel
    and modulation-chain views below lay out their children as the containers' canvas bounds say;
    for now they share the node view. Message thread only. */
class ContainerComponent : public NodeComponent
{
public:
    explicit ContainerComponent (NodeContainer* container);

    /** The shown container, null once its node is gone. */
    NodeContainer* getContainer() const { return dynamic_cast<NodeContainer*> (getNode()); }
};

/** The view of a serial container. */
class SerialNodeComponent : public ContainerComponent
{
public:
    using ContainerComponent::ContainerComponent;
};

/** The view of a split or multi. */
class ParallelNodeComponent : public ContainerComponent
{
public:
    using ContainerComponent::ContainerComponent;
};

/** The view of a modulation chain. */
class ModChainNodeComponent : public ContainerComponent
{
public:
    using ContainerComponent::ContainerComponent;
};
} // namespace vennet
