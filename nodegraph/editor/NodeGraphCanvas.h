#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vennet
{
class NodeComponent;
class ContainerComponent;

/** What the parts inside a network's canvas need of the canvas: the node drag that a header
    starts, moves and drops, and a repaint when cables change. The canvas (the network graph
    component) implements it; the node headers and knobs find it among their parents, so that
    they work, minus drags and cables, without one. Message thread only. */
class NodeGraphCanvas
{
public:
    virtual ~NodeGraphCanvas() = default;

    /** The canvas itself. */
    virtual juce::Component& asComponent() = 0;

    /** Asks the canvas to take the node component as its dragged component; false refuses the
        drag (the header then does not move it). */
    virtual bool startDrag (NodeComponent& dragged) = 0;

    /** The dragged component is over that point (canvas coordinates); copyNode: Alt is held. */
    virtual void dragOver (juce::Point<int> canvasPosition, bool copyNode) = 0;

    /** The mouse went up after a drag: the canvas drops the node where it is, or nowhere. */
    virtual void finishDrag() = 0;

    /** The component being dragged (null while none is). */
    virtual NodeComponent* getCurrentlyDraggedComponent() const = 0;

    /** Whether the drag in progress copies the node (Alt) instead of moving it. */
    virtual bool isCopyingDraggedNode() const = 0;

    /** A shown node's size changed (a comment grew, a child folded): the canvas sizes its
        components again. */
    virtual void resizeNodes() {}

    /** A click on a container's free area: the canvas offers the nodes that can be created there,
        at the container's add position. */
    virtual void showCreatePopup (ContainerComponent& container) { juce::ignoreUnused (container); }
};
} // namespace vennet
