#include "nodegraph/editor/ContainerComponent.h"

namespace vennet
{
ContainerComponent::ContainerComponent (NodeContainer* container)
    : NodeComponent (container != nullptr ? &container->asNode() : nullptr)
{
    if (container != nullptr)
        setSize (container->asNode().getCanvasBounds ({}).getWidth(), container->asNode().getCanvasBounds ({}).getHeight());
}
} // namespace vennet
