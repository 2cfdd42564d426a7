/*
 * Follows the selection of a network and stacks one property editor per selected node in a
 * viewport, starting from an empty list each time.
 */
#include "nodegraph/editor/NodePropertyContent.h"

namespace vennet
{
NodePropertyContent::NodePropertyContent (DspNetwork* n) : network (n)
{
    // The false keeps ownership here: content is a member, which the viewport must not delete.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    if (n != nullptr)
        n->addSelectionListener (this);
}

NodePropertyContent::~NodePropertyContent()
{
    if (auto* n = network.get())
        n->removeSelectionListener (this);

    viewport.setViewedComponent (nullptr, false);
    editors.clear();
}

void NodePropertyContent::resized()
{
    viewport.setBounds (getLocalBounds());
    content.setBounds (content.getX(), content.getY(), viewport.getWidth() - viewport.getScrollBarThickness(), content.getHeight());
}

void NodePropertyContent::selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& selection)
{
    editors.clear();
    int y = 0;

    for (const auto& s : selection)
    {
        auto* node = s.get();

        if (node == nullptr)
            continue;

        auto* e = editors.add (new PropertyEditor (node, false, node->getValueTree()));
        // y is the running total: editors 100 and 60 high sit at 0 and 100, and content ends up
        // 160 high.
        e->setBounds (0, y, content.getWidth(), e->getHeight());
        content.addAndMakeVisible (e);
        y += e->getHeight();
    }

    content.setSize (content.getWidth(), y);
}
} // namespace vennet
