#include "nodegraph/editor/ComponentLookups.h"

#include "nodegraph/editor/NodeComponent.h"
#include "scripting/processors/JavascriptProcessor.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/main/MainController.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/tree/ProcessorIterator.h"

namespace vennet
{
NodeComponent* findShowingNodeComponent (const DspNetworkGraph& graph, const NodeBase* node)
{
    return graph.findNodeComponent (node);
}

NodeComponent* asNodeComponent (const juce::Component::SafePointer<juce::Component>& component)
{
    return dynamic_cast<NodeComponent*> (component.getComponent());
}

void listScriptProcessorIds (const juce::Component& editorComponent, juce::StringArray& ids)
{
    auto* tile = dynamic_cast<const ovra::FloatingTile*> (&editorComponent);

    if (tile == nullptr)
        tile = editorComponent.findParentComponentOfClass<ovra::FloatingTile>();

    auto* mc = tile != nullptr ? tile->getMainController() : nullptr;

    if (mc == nullptr)
        return;

    // The lock is held for the whole walk, not only while the iterator takes its snapshot: a
    // processor deleted under the lock by another thread cannot go between a look-up and its ID.
    const ovra::LockHelpers::SafeLock sl (mc, ovra::LockHelpers::IteratorLock);
    ovra::Processor::Iterator<ovra::JavascriptProcessor> it (mc->getTreeRoot());

    while (auto* jp = it.getNextProcessor())
        if (auto* p = dynamic_cast<ovra::Processor*> (jp))
            ids.add (p->getId());
}
} // namespace vennet
