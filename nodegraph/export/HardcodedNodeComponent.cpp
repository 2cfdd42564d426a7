/*
 * Builds the stacked display of a compiled network and records its size in the hardcoded_base that
 * made it. The constructor collects the inner displays and sums their heights, and resized places
 * them.
 */
#include "nodegraph/export/HardcodedNodeComponent.h"

#include "nodegraph/export/HardcodedBase.h"

namespace vennet
{
HardcodedNodeComponent::HardcodedNodeComponent (HardcodedNode& node, const juce::StringArray& displayIds, ovra::PooledUIUpdater* updater)
{
    int height = 0;

    for (const auto& id : displayIds)
    {
        auto* object = node.findRegisteredNode (id);

        if (object == nullptr)
            continue;

        auto* c = object->createDisplay (updater);

        if (c == nullptr)
            continue;

        // Only the width is forced; each inner display keeps the height it came with.
        c->setSize (displayWidth, c->getHeight());
        displays.add (c);
        addAndMakeVisible (c);
        height += c->getHeight();
    }

    // Triggers resized, so the displays have to be in the list by now. Heights of 40 and 60 give a
    // total of 100, with the second display at y = 40.
    setSize (displayWidth, height);
}

void HardcodedNodeComponent::resized()
{
    int y = 0;

    for (auto* c : displays)
    {
        c->setTopLeftPosition (0, y);
        y += c->getHeight();
    }
}

juce::Component* hardcoded_base::createDisplay (ovra::PooledUIUpdater* updater)
{
    // Reset first, so that a call that makes no display leaves both size getters at 0 instead of
    // the previous size.
    displayHeight = -1;
    displayWidth = -1;

    const auto ids = displayIds;

    if (ids.isEmpty())
        return nullptr;

    auto* c = new HardcodedNodeComponent (*this, ids, updater);
    displayHeight = c->getHeight();
    displayWidth = c->getWidth();
    return c;
}
} // namespace vennet
