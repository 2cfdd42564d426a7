/*
 * Builds and lays out the child views of a container node and handles hovering, dropping and the
 * shared parts of its painting. The Updater listens to the container's tree and, through a change
 * message, has rebuildNodeComponents replace all child views, so view pointers do not outlast a
 * structural change. The list of child views supplies the layout, the insert positions and the
 * comment boxes, and its order is expected to match the order of the child nodes. A drag first
 * swaps the view for a placeholder in removeDraggedNode, setDropTarget then tracks the position,
 * and insertDraggedNode changes the tree. For both addPosition and insertPosition, -1 means that
 * no mark is shown.
 */
#include "nodegraph/editor/ContainerComponent.h"

#include "nodegraph/editor/ContainerParameterComponent.h"
#include "nodegraph/editor/DeactivatedComponent.h"
#include "nodegraph/editor/NodeGraphCanvas.h"
#include "docs/renderer/MarkdownRenderer.h"

namespace vennet
{
// ========================================================================================= updater

ContainerComponent::Updater::Updater (ContainerComponent& p, const juce::ValueTree& containerTree)
    : ovra::SafeChangeBroadcaster ("container view"), parent (p), data (containerTree)
{
    if (auto* n = parent.getNode())
        if (auto* network = n->getRootNetwork())
            setHandler (network->getUIUpdater());

    // The updater listens to itself: the tree callbacks only send a message, and the rebuild
    // happens when that message arrives in changeListenerCallback.
    addChangeListener (this);
    data.addListener (this);
}

ContainerComponent::Updater::~Updater()
{
    data.removeListener (this);
    removeChangeListener (this);
}

void ContainerComponent::Updater::changeListenerCallback (ovra::SafeChangeBroadcaster*)
{
    parent.rebuildNodeComponents();
}

void ContainerComponent::Updater::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id)
{
    // A bypass changes only how lines and titles look, never which views there are.
    if (id == PropertyIds::Bypassed)
        parent.repaint();
    else if (id == PropertyIds::Folded || id == PropertyIds::ShowParameters)
        sendPooledChangeMessage();
}

void ContainerComponent::Updater::childrenChanged (const juce::ValueTree& parentTree)
{
    // Changes below a child (its own nodes, parameters, connections) belong to the child's view.
    if (parentTree == data || parentTree == data.getChildWithName (PropertyIds::Nodes))
        sendPooledChangeMessage();
}

void ContainerComponent::Updater::valueTreeChildAdded (juce::ValueTree& parentTree, juce::ValueTree&)
{
    childrenChanged (parentTree);
}

void ContainerComponent::Updater::valueTreeChildRemoved (juce::ValueTree& parentTree, juce::ValueTree&, int)
{
    childrenChanged (parentTree);
}

void ContainerComponent::Updater::valueTreeChildOrderChanged (juce::ValueTree& parentTree, int, int)
{
    childrenChanged (parentTree);
}

// ======================================================================================= container

ContainerComponent::ContainerComponent (NodeContainer* container) : NodeComponent (container != nullptr ? &container->asNode() : nullptr)
{
    updater = std::make_unique<Updater> (*this, getDataReference());
    // The parameter strip has to exist before setSize below, because resized() uses it without a
    // null check. With a null container setSize is skipped, and the first layout comes from
    // rebuildNodeComponents.
    parameters = std::make_unique<ParameterComponent> (*this);
    addAndMakeVisible (*parameters);
    setOpaque (true);

    if (container != nullptr)
    {
        const auto r = container->asNode().getCanvasBounds ({});
        setSize (r.getWidth(), r.getHeight());
    }

    // Virtual calls made while this constructor runs stop at this class, so an override of
    // resized() in a derived class is not reached from here.
    rebuildNodeComponents();
}

ContainerComponent::~ContainerComponent()
{
    // The nodes are reached through the child views, so the listeners must be removed while those
    // views still exist; a node left with this pointer would call a deleted view.
    unregisterHelpListeners();
    parameters.reset();
    updater.reset();
    childNodeComponents.clear();
}

void ContainerComponent::unregisterHelpListeners()
{
    for (auto* c : childNodeComponents)
        if (auto* n = c->getNode())
            n->getHelpManager().removeHelpListener (this);
}

void ContainerComponent::rebuildNodeComponents()
{
    unregisterHelpListeners();
    childNodeComponents.clear();

    if (auto* container = getContainer())
    {
        for (int i = 0; i < container->getNumChildNodes(); ++i)
        {
            auto* child = container->getChildNode (i);

            if (child == nullptr)
                continue;

            // The new component is owned from the start. If it is a NodeComponent, ownership moves
            // to view; if it is of another kind, made deletes it at the end of the pass and a
            // plain NodeComponent takes its place. A null result ends in the same fallback.
            std::unique_ptr<juce::Component> made (child->createEditorComponent());
            std::unique_ptr<NodeComponent> view (dynamic_cast<NodeComponent*> (made.get()));

            if (view != nullptr)
                made.release();
            else
                view = std::make_unique<NodeComponent> (child);

            // Registering tells this view the comment's extent at once (helpChanged).
            child->getHelpManager().addHelpListener (this);
            // The view joins the list only after the listener was added, so the helpChanged call
            // made by registering lays out a list that does not hold this child yet. The resized()
            // after the loop covers the complete list.
            addAndMakeVisible (*view);
            childNodeComponents.add (view.release());
        }
    }

    resized();
    repaint();
}

bool ContainerComponent::isShowingParameters() const
{
    return (bool) getDataReference().getProperty (PropertyIds::ShowParameters, false);
}

int ContainerComponent::getChildrenTop() const
{
    return isShowingParameters() ? childrenTopWithParameters : childrenTop;
}

void ContainerComponent::resized()
{
    NodeComponent::resized();

    const int h = juce::jmax (getHeight(), 0);
    // The strip starts below the header and is clipped to the height left, so a view shorter than
    // header and strip together gets a smaller or empty strip, never a negative height.
    const int t = juce::jmin (h, headerHeight);
    parameters->setVisible (isShowingParameters());
    parameters->setBounds (10, t, juce::jmax (0, getWidth() - 20), juce::jmin (h - t, parameterStripHeight));

    // A folded container shows its header only: its child views leave the showing components,
    // so lookups, cables and clicks do not find nodes folded away.
    const bool folded = (bool) getDataReference().getProperty (PropertyIds::Folded, false);

    for (auto* c : childNodeComponents)
        c->setVisible (! folded);
}

float ContainerComponent::getHelpWidth (const NodeBase& n)
{
    // The 30 pixels are the 10-pixel gap beside the node and 10 pixels of padding on each side of
    // the text. drawHelp splits them up again, so both must change together.
    return n.getCommentHeight() > 0.0f ? n.getCommentWidth() + 30.0f : 0.0f;
}

float ContainerComponent::getHelpHeight (const NodeBase& n)
{
    // Without a comment this still returns 20, unlike the width, which is then 0. In
    // layoutVertically it thus acts as a minimum row height.
    return n.getCommentHeight() + 20.0f;
}

juce::Rectangle<int> ContainerComponent::getFoldedCanvasBounds (const NodeBase& child, juce::Point<int> position)
{
    auto r = child.getCanvasBounds (position);

    // Folding changes the height alone; the width stays that of the unfolded node.
    if ((bool) child.getValueTree().getProperty (PropertyIds::Folded, false))
        r.setHeight (headerHeight);

    return r;
}

void ContainerComponent::layoutVertically (bool displayed)
{
    juce::Point<int> position (10, getChildrenTop());

    for (auto* c : childNodeComponents)
    {
        auto* child = c->getNode();

        if (child == nullptr)
            continue;

        const int helpW = juce::roundToInt (getHelpWidth (*child));
        const int helpH = juce::roundToInt (getHelpHeight (*child));
        // Shown rectangles already hold the comment, which the centring then takes off once more.
        const auto r = displayed ? child->getDisplayBounds (child->getCanvasBounds (position)) : getFoldedCanvasBounds (*child, position);

        c->setBounds (r);
        // Node and comment are centred as one block: in a 500-pixel container a 200-pixel node
        // with 100 pixels of help starts at x = 100, and its comment room ends at 400.
        c->setTopLeftPosition ((getWidth() - r.getWidth() - helpW) / 2, r.getY());
        // The taller of node and comment decides the next row. A node at y = 50 with height 80 and
        // help height 120 puts the next one at 180.
        position = { 10, r.getY() + juce::jmax (r.getHeight(), helpH) + 10 };
    }
}

int ContainerComponent::findInsertPosition (juce::Point<int> p, bool horizontal) const
{
    for (int i = 0; i < childNodeComponents.size(); ++i)
    {
        const auto b = childNodeComponents[i]->getBounds();

        // The result is the first child whose centre lies beyond the point, or the child count
        // when there is none. With centres at y = 60 and y = 150, a point at 100 gives 1 and one
        // at 200 gives 2; a point exactly on a centre counts as past it.
        if (horizontal ? (b.getX() + b.getWidth() / 2 > p.x) : (b.getY() + b.getHeight() / 2 > p.y))
            return i;
    }

    return childNodeComponents.size();
}

juce::Rectangle<float> ContainerComponent::getHorizontalRuler (int position) const
{
    // The ruler sits in the 10-pixel gap above the child: for a child at y = 100 it covers 93 to
    // 98. A position without a child, such as the one after the last, uses the height less 24
    // instead.
    const int y = juce::isPositiveAndBelow (position, childNodeComponents.size()) ? childNodeComponents[position]->getY() : getHeight() - 24;
    return { 10.0f, (float) (y - 7), (float) (getWidth() - 20), 5.0f };
}

float ContainerComponent::getChannelOffset (int channel) const
{
    const int n = getNode() != nullptr ? getNode()->readNumChannels() : 0;
    const int w = getWidth();
    // Channels are spaced 24 pixels apart around the middle, so two channels give -12 and 12. The
    // halving in whole pixels matters for odd widths: at 501 the offsets are -12.5 and 11.5, which
    // land on whole pixels once half the width is added back.
    return (float) (w / 2 + 24 * channel - 12 * n + 12) - (float) w * 0.5f;
}

// ------------------------------------------------------------------------------------------ mouse

void ContainerComponent::mouseMove (const juce::MouseEvent& e)
{
    addPosition = getInsertPosition (e.getPosition());
    repaint();
}

void ContainerComponent::mouseEnter (const juce::MouseEvent& e)
{
    addPosition = getInsertPosition (e.getPosition());
    repaint();
}

void ContainerComponent::mouseExit (const juce::MouseEvent&)
{
    addPosition = -1;
    repaint();
}

void ContainerComponent::mouseDown (const juce::MouseEvent&)
{
    if (auto* canvas = findCanvas())
        canvas->showCreatePopup (*this);
}

// ------------------------------------------------------------------------------------------ drops

void ContainerComponent::clearDropTarget()
{
    if (insertPosition != -1)
    {
        insertPosition = -1;
        repaint();
    }

    // Nested containers are cleared even when this one had no mark, since the mark may be on any
    // level below.
    for (auto* c : childNodeComponents)
        if (auto* container = dynamic_cast<ContainerComponent*> (c))
            container->clearDropTarget();
}

void ContainerComponent::setDropTarget (juce::Point<int> position)
{
    // The origin serves as the signal for no target, and it clears the nested containers as well.
    if (position.isOrigin())
    {
        clearDropTarget();
        return;
    }

    const int newPosition = getInsertPosition (position);

    if (newPosition != insertPosition)
    {
        insertPosition = newPosition;
        repaint();
    }
}

void ContainerComponent::removeDraggedNode (NodeComponent& dragged)
{
    const int index = childNodeComponents.indexOf (&dragged);
    removeChildComponent (&dragged);

    auto* placeholder = new DeactivatedComponent (dragged.getNode());
    addAndMakeVisible (placeholder);

    // The placeholder takes over the same index, so insert positions keep matching the node order
    // during the drag. Passing false keeps the list from deleting the dragged view, which the
    // caller has to own from here on.
    if (index >= 0)
        childNodeComponents.set (index, placeholder, false);
    else
        childNodeComponents.add (placeholder);

    resized();
    repaint();
}

void ContainerComponent::insertDraggedNode (NodeComponent& dragged, bool copy)
{
    for (int i = 0; i < childNodeComponents.size(); ++i)
    {
        if (dynamic_cast<DeactivatedComponent*> (childNodeComponents[i]) != nullptr)
        {
            // The placeholder stands for the moved node, which leaves its slot before it is
            // inserted again: a later position moves up by one.
            if (! copy && i < insertPosition)
                --insertPosition;

            childNodeComponents.remove (i, true);
            break;
        }
    }

    // The position is kept in a local and the mark reset first, so the drop highlight goes away on
    // the early returns too.
    const int position = insertPosition;
    insertPosition = -1;
    repaint();

    auto* container = getContainer();
    auto* node = dragged.getNode();
    auto* network = node != nullptr ? node->getRootNetwork() : nullptr;

    if (position == -1 || container == nullptr || network == nullptr)
        return;

    auto* um = network->getUndoManager();

    // A new transaction makes the drop an undo step of its own, apart from whatever was changed
    // before.
    if (um != nullptr)
        um->beginNewTransaction();

    if (copy)
    {
        auto copied = network->copyTreeWithFreshIds (node->getValueTree());

        // The nodes are created from the copied tree before it is attached, so a failure leaves
        // the container's tree unchanged.
        if (network->createNodesFromTree (container->isPolyphonicContainer(), copied, false) != nullptr)
            container->getNodesTree().addChild (copied, position, um);

        return;
    }

    try
    {
        // A node is never moved into itself or below itself: the move refuses before it changes
        // anything, and the drop is then simply lost.
        node->setParent (juce::var (&container->asNode()), position);
    }
    catch (...)
    {
    }
}

// ------------------------------------------------------------------------------------------- help

void ContainerComponent::helpChanged (float, float)
{
    // A comment's room moves the children beside and below it, whether or not this view's own
    // size changes with it.
    resized();

    if (auto* canvas = findCanvas())
        canvas->resizeNodes();

    repaint();
}

void ContainerComponent::repaintHelp()
{
    repaint();
}

// --------------------------------------------------------------------------------------- painting

void ContainerComponent::fillBackground (juce::Graphics& g, juce::Colour colour, float outlineCorner)
{
    const auto b = getLocalBounds().toFloat();
    g.setColour (colour);
    g.fillRoundedRectangle (b, 5.0f);

    // A rounded outline is stroked centred on its path, so the inset of half the 3-pixel line
    // keeps it within the bounds.
    const auto outline = juce::Rectangle<float> (b.getX() + 1.5f, b.getY() + 1.5f, juce::jmax (0.0f, b.getWidth() - 3.0f),
                                                 juce::jmax (0.0f, b.getHeight() - 3.0f));
    g.setColour (getOutlineColour());

    if (outlineCorner > 0.0f)
        g.drawRoundedRectangle (outline, outlineCorner, 3.0f);
    else
        g.drawRect (outline, 3.0f);
}

void ContainerComponent::drawHorizontalStripes (juce::Graphics& g)
{
    int y = 0;

    if (auto* canvas = findCanvas())
    {
        const int top = canvas->asComponent().getLocalPoint (this, juce::Point<int>()).y;
        // The remainder is taken twice because % keeps the sign of a negative number. A top of 23
        // gives 8; a top of -18 gives -3 first and then 7, so the start stays between 0 and 9.
        y = ((top + 15) % 10 + 10) % 10;
    }

    if (getWidth() - 3 <= 3)
        return;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 7));

    // Only the stripes of the painted area: the root of a large network is many screens high.
    const auto clip = g.getClipBounds();

    if (clip.getY() > y)
        y += ((clip.getY() - y) / 10) * 10;

    for (; y < juce::jmin (getHeight(), clip.getBottom()); y += 10)
        g.fillRect (3, y, getWidth() - 6, 1);
}

void ContainerComponent::drawVerticalStripes (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 7));

    const auto clip = g.getClipBounds();

    for (int x = juce::jmax (0, (clip.getX() / 10) * 10); x < juce::jmin (getWidth(), clip.getRight()); x += 10)
        g.fillRect (x, clip.getY(), 1, juce::jmin (getHeight(), clip.getBottom()) - clip.getY());
}

void ContainerComponent::drawHelp (juce::Graphics& g)
{
    for (auto* c : childNodeComponents)
    {
        auto* n = c->getNode();

        if (n == nullptr || n->getCommentHeight() <= 0.0f)
            continue;

        auto* renderer = n->getHelpManager().getRenderer();

        if (renderer == nullptr)
            continue;

        const float helpW = getHelpWidth (*n);
        const float helpH = getHelpHeight (*n);
        const float d = juce::jmin (helpW, 10.0f);
        // The box is drawn by the container because it lies outside the child's own bounds. A 200
        // x 80 comment has a help size of 230 x 100; less the gap, the box is 220 x 100, and the
        // padding leaves exactly 200 x 80 for the text.
        const juce::Rectangle<float> box ((float) c->getRight() + d, (float) c->getY(), helpW - d, helpH);

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x19));
        g.fillRoundedRectangle (box, 2.0f);
        renderer->draw (g, { box.getX() + 10.0f, box.getY() + 10.0f, juce::jmax (0.0f, box.getWidth() - 20.0f),
                             juce::jmax (0.0f, box.getHeight() - 20.0f) });
    }
}

void ContainerComponent::drawPositionMarks (juce::Graphics& g, juce::Colour dropRulerColour)
{
    if (addPosition != -1)
    {
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 2));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        g.fillRoundedRectangle (getInsertRuler (addPosition), 2.5f);
    }

    // The drop mark is painted after the hover mark, so it covers it when both are set.
    if (insertPosition != -1)
    {
        g.setColour (dropFillColour);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
        g.setColour (dropRulerColour);
        g.fillRoundedRectangle (getInsertRuler (insertPosition), 2.5f);
    }
}

void ContainerComponent::addRing (juce::Path& p, float x, float y)
{
    // The ring is a full pie segment around (x, y) with an outer radius of 5 and, from the
    // proportion 0.5, a hole of radius 2.5.
    p.addPieSegment (x - 5.0f, y - 5.0f, 10.0f, 10.0f, 0.0f, juce::MathConstants<float>::twoPi, 0.5f);
}

void ContainerComponent::addLine (juce::Path& p, float x1, float y1, float x2, float y2)
{
    // The line is added as a 2-pixel-wide outline rather than a bare stroke, so it can share one
    // path with the rings and be filled in a single call.
    p.addLineSegment ({ x1, y1, x2, y2 }, 2.0f);
}
} // namespace vennet
