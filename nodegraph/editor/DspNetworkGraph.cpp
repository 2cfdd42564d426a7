/*
 * Shows a node network as a canvas of nested views and turns keys and drags into edits of the
 * network and its value tree. The views follow later: tree listeners lead to rebuildNodes(), which
 * asks the root node for a fresh view, or to resizeNodes(), which fits the canvas to the layout.
 * Cables are not components; paintOverChildren() derives them from the visible views at each
 * paint. A drag runs through startDrag(), dragOver() and finishDrag() in that order, sharing the
 * dragged view and the drop target. Freezing posts its tree swap and the selection after it as
 * messages.
 */
#include "nodegraph/editor/DspNetworkGraph.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/NodeGraphIds.h"
#include "nodegraph/editor/CanvasScroller.h"
#include "nodegraph/editor/ContainerComponent.h"
#include "nodegraph/editor/GraphListenerSteps.h"
#include "nodegraph/editor/ModulationSourceComponents.h"
#include "nodegraph/editor/NodeComponent.h"
#include "nodegraph/editor/ParameterSlider.h"
#include "nodegraph/export/RestorableNode.h"
#include "nodegraph/nodes/ModulationSourceNode.h"
#include "nodegraph/parameters/MacroParameter.h"
#include "vq_core/notification/text/BoundedTreeReader.h"

#include <functional>
#include <unordered_map>

namespace vennet
{
namespace
{
// One maker shared by all canvases of the process. Being a function-local static it is built at
// first use, and it stays empty until setCreatePopupMaker() fills it.
DspNetworkGraph::CreatePopupMaker& createPopupMaker()
{
    static DspNetworkGraph::CreatePopupMaker maker;
    return maker;
}

/** The nodes of the selection that still exist, in selection order. */
juce::Array<NodeBase*> selectedNodes (DspNetwork* network)
{
    juce::Array<NodeBase*> list;

    if (network != nullptr)
        for (const auto& n : network->getSelection().getItemArray())
            if (auto* node = n.get())
                list.add (node);

    return list;
}

NodeBase* firstSelected (DspNetwork* network)
{
    // juce::Array's index operator gives a default value when out of range, so an empty selection
    // yields null here.
    return selectedNodes (network)[0];
}

bool isShown (const NodeBase* n)
{
    return n != nullptr && n->isVisibleInGraph();
}

/** The canvas's width and height for the root node: its layout with a 10-pixel margin, held to
    the largest canvas (a layout from outside data may be any size). */
juce::Point<int> canvasSizeOf (NodeBase& rootNode)
{
    const auto b = rootNode.getCanvasBounds ({ 10, 10 });
    // The 20 is the margin on both sides: a layout 300 wide gives a canvas of 320. The lower limit
    // of 20 means that taking the margin off again never gives a negative size.
    const auto side = [] (int s) { return juce::jlimit (20, DspNetworkGraph::maxCanvasSize, s + 20); };
    return { side (b.getWidth()), side (b.getHeight()) };
}

NodeBase* nodeOf (const juce::Component* c)
{
    if (auto* nc = dynamic_cast<const NodeComponent*> (c))
        return nc->getNode();

    return nullptr;
}
} // namespace

/** The rebuild trigger hears the children of every tree below the network's, not only its own. */
struct DspNetworkGraph::DescendantChildListener : public ovra::valuetree::ChildListener
{
    DescendantChildListener() { includeDescendants = true; }
};

DspNetworkGraph::DspNetworkGraph (DspNetwork* n)
    : dataReference (n != nullptr ? n->getValueTree() : juce::ValueTree()),
      rebuildListener (std::make_unique<DescendantChildListener>()),
      network (n)
{
    editor::installDynamicBypassRepaint (bypassListener, dataReference, *this);
    editor::installRebuildTrigger (*rebuildListener, dataReference, *this);

    // The callbacks below arrive asynchronously, possibly after the canvas has been deleted. The
    // SafePointer then reads as null and the call does nothing.
    juce::Component::SafePointer<DspNetworkGraph> self (this);

    // These two properties lead to a resize and not to a rebuild from this listener, so the
    // existing views are kept and just laid out again.
    resizeListener.setCallback (dataReference, { PropertyIds::Folded, PropertyIds::ShowParameters }, ovra::valuetree::AsyncMode::Asynchronously,
                                [self] (juce::ValueTree, const juce::Identifier&)
                                {
                                    if (auto* g = self.getComponent())
                                        g->resizeNodes();
                                });

    macroListener.setTypeToWatch (PropertyIds::Parameters);
    macroListener.setCallback (dataReference, ovra::valuetree::AsyncMode::Asynchronously,
                               [self] (juce::ValueTree, bool)
                               {
                                   if (auto* g = self.getComponent())
                                       g->rebuildNodes();
                               });

    // Paired with the removal in the destructor, which must come before this object goes.
    if (n != nullptr)
        n->addSelectionListener (this);

    rebuildNodes();
    setWantsKeyboardFocus (true);
    setOpaque (true);
}

DspNetworkGraph::~DspNetworkGraph()
{
    // An update asked for by finishDrag() may still be waiting and must not reach a canvas that is
    // being taken down.
    cancelPendingUpdate();

    // The network may have gone before its canvas, in which case there is nothing left to
    // unregister from.
    if (auto* n = network.get())
        n->removeSelectionListener (this);

    // The views are deleted while the canvas is still whole, because a JUCE component takes itself
    // out of its parent when it is destroyed.
    currentlyDraggedComponent.reset();
    droppedComponent.reset();
    root.reset();
}

// ------------------------------------------------------------------------------------------ layout

void DspNetworkGraph::rebuildNodes()
{
    auto* n = network.get();
    auto* rootNode = n != nullptr ? n->getRootNode() : nullptr;

    // The view kept alive by finishDrag() ends here. The rebuild after a drop arrives
    // asynchronously, so the mouse handler of that view has returned by then.
    droppedComponent.reset();
    ++numRebuilds;

    if (rootNode == nullptr)
        return;

    std::unique_ptr<juce::Component> newRoot (rootNode->createEditorComponent());

    if (newRoot != nullptr && newRoot.get() != root.get())
    {
        // Views taken off the canvas before they go, and laid out before they come: a view
        // that is on screen asks the windowing system whether it shows at each removal and each
        // change of bounds, a detached one does not.
        if (root != nullptr)
            removeChildComponent (root.get());

        root.reset();
        const auto b = canvasSizeOf (*rootNode);
        // These are the bounds resized() will work out again: a 300 by 200 layout makes a 320 by
        // 220 canvas with the root view at (10, 10), sized 300 by 200. With the size already
        // right, the attached view does not have to be laid out a second time.
        newRoot->setBounds (10, 10, b.x - 20, b.y - 20);
        root = std::move (newRoot);
        addAndMakeVisible (root.get());
    }

    resizeNodes();
}

void DspNetworkGraph::resizeNodes()
{
    auto* n = network.get();
    auto* rootNode = n != nullptr ? n->getRootNode() : nullptr;

    if (rootNode != nullptr)
    {
        const auto b = canvasSizeOf (*rootNode);
        setSize (b.x, b.y);
    }

    // setSize() calls resized() by itself just when the size changes. This call also covers an
    // unchanged size, where a new root view may still need its place and the scroller its
    // centring.
    resized();
}

void DspNetworkGraph::resized()
{
    // The canvas may be smaller than its two margins, so the root view's size is held at zero or
    // above.
    if (root != nullptr)
        root->setBounds (10, 10, juce::jmax (0, getWidth() - 20), juce::jmax (0, getHeight() - 20));

    if (auto* scroller = findParentComponentOfClass<ScrollableParent>())
        scroller->centerCanvas();
}

// Searches the views collected from this canvas, so the cost grows with their number. A node
// without a collected view gives null, as does a null node, and callers must expect that.
NodeComponent* DspNetworkGraph::findNodeComponent (const NodeBase* node) const
{
    juce::Array<NodeComponent*> list;
    collectShowingChildren (list, *this);

    for (auto* c : list)
        if (node != nullptr && c->getNode() == node)
            return c;

    return nullptr;
}

void DspNetworkGraph::selectAndScrollTo (juce::WeakReference<NodeBase> node)
{
    auto* n = network.get();
    auto* target = node.get();

    if (n == nullptr || target == nullptr)
        return;

    // The selection is made before any view is looked for, so it takes effect even when there is
    // no view or viewport to scroll.
    n->updateSelection (target, 0);

    auto* c = findNodeComponent (target);
    auto* viewport = findParentComponentOfClass<juce::Viewport>();

    if (c == nullptr || viewport == nullptr || viewport->getViewedComponent() == nullptr)
        return;

    auto* canvas = viewport->getViewedComponent();
    // A component's bounds are relative to its parent, so the conversion starts from the parent's
    // space and not from the view's own.
    const auto b = canvas->getLocalArea (c->getParentComponent(), c->getBounds());
    const auto view = viewport->getViewArea();

    if (view.contains (b))
        return;

    // Gives the shift for one axis. With the view showing 100 to 500, a node from 450 to 650 gives
    // 650 - 500 = 150, and a node starting at 40 gives -60. The low edge is tested first, so the
    // start of a node wins over its end. A node at least as large as the view that starts inside
    // it or beyond it gives 0, since its far edge could not be shown together with its start.
    auto delta = [] (int low, int high, int size, int viewLow, int viewSize)
    {
        if (low < viewLow)
            return low - viewLow;

        if (high > viewLow + viewSize && size < viewSize)
            return high - (viewLow + viewSize);

        return 0;
    };

    const int dx = delta (b.getX(), b.getRight(), b.getWidth(), view.getX(), view.getWidth());
    const int dy = delta (b.getY(), b.getBottom(), b.getHeight(), view.getY(), view.getHeight());
    viewport->setViewPosition (view.getX() + dx, view.getY() + dy);
}

// ---------------------------------------------------------------------------------------- painting

void DspNetworkGraph::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // Grid lines lie at 15, 25, 35 and so on; those at 105, 205 and each further 100 leave no
    // remainder and are drawn stronger.
    const auto lineColour = [] (int position)
    { return juce::Colours::white.withAlpha ((juce::uint8) ((position - 5) % 100 == 0 ? 0x1e : 0x0c)); };

    // Only the lines of the painted area: a large network's canvas is many screens high.
    const auto clip = g.getClipBounds().getIntersection (getLocalBounds());
    // Rounds up to the next grid line at or after low: 37 gives 15 + (31 / 10) * 10 = 45, while 35
    // is a line already and gives 15 + (29 / 10) * 10 = 35. Integer division does the rounding,
    // and the 9 keeps exact hits in place.
    const auto firstLine = [] (int low) { return low <= 15 ? 15 : 15 + ((low - 15 + 9) / 10) * 10; };

    for (int x = firstLine (clip.getX()); x < clip.getRight(); x += 10)
    {
        g.setColour (lineColour (x));
        g.fillRect (x, clip.getY(), 1, clip.getHeight());
    }

    for (int y = firstLine (clip.getY()); y < clip.getBottom(); y += 10)
    {
        g.setColour (lineColour (y));
        g.fillRect (clip.getX(), y, clip.getWidth(), 1);
    }
}

juce::Rectangle<float> DspNetworkGraph::getCircle (juce::Component* c, bool fixedTop)
{
    auto* canvas = c != nullptr ? c->findParentComponentOfClass<DspNetworkGraph>() : nullptr;

    if (canvas == nullptr)
        return {};

    // A 6 by 6 pin centred across the width: 100 pixels wide puts it at x 47. With fixedTop it
    // stays 66 pixels below the component's top whatever the height is; otherwise it sits directly
    // under the bottom edge.
    const juce::Rectangle<int> pin (juce::roundToInt ((float) c->getWidth() * 0.5f - 3.0f), fixedTop ? 66 : c->getHeight(), 6, 6);
    // Pins are compared and joined across different parents, so they are returned in canvas
    // coordinates. A component outside any canvas has already given an empty rectangle.
    return canvas->getLocalArea (c, pin).toFloat();
}

void DspNetworkGraph::paintCable (juce::Graphics& g, juce::Rectangle<float> start, juce::Rectangle<float> end, juce::Colour colour)
{
    for (auto pin : { start, end })
    {
        g.setColour (juce::Colours::black);
        g.fillEllipse (pin);
        g.setColour (pinOutlineColour);
        g.drawEllipse (pin, 2.0f);
    }

    juce::Path p;
    p.startNewSubPath (start.getCentre());
    // The control point lies halfway between the pins and 100 pixels below the end pin's top,
    // which makes the cable sag. The culling in paintOverChildren() computes the same point; the
    // two must change together, or visible cables would be left out.
    p.quadraticTo (start.getX() + (end.getX() - start.getX()) / 2.0f, end.getY() + 100.0f, end.getCentreX(), end.getCentreY());

    g.setColour (juce::Colours::black);
    // The black stroke is one pixel wider than the coloured one over it, leaving a dark edge of
    // half a pixel on both sides.
    g.strokePath (p, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setColour (colour);
    g.strokePath (p, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void DspNetworkGraph::paintOverChildren (juce::Graphics& g)
{
    // Painted on the renderer's thread under the message-manager lock: what is on screen comes
    // from the views' own visibility and bounds, never from the windowing system (asking it for
    // each view made a paint of a large network take longer than a frame). One walk finds all
    // three kinds.
    juce::Array<ModulationSourceBaseComponent*> sources;
    juce::Array<ParameterSlider*> sliders;
    juce::Array<NodeComponent::Header*> headers;

    // A knob, a strip and a header hold none of the three, so the walk does not go into them
    // (the type tests are most of a paint's cost in a large network).
    std::function<void (const juce::Component&)> walk = [&] (const juce::Component& parent)
    {
        for (auto* c : parent.getChildren())
        {
            // A hidden component hides whatever lies below it, so its whole subtree is passed over
            // and cables to knobs inside it are not drawn.
            if (! c->isVisible())
                continue;

            if (auto* s = dynamic_cast<ModulationSourceBaseComponent*> (c))
                sources.add (s);
            else if (auto* k = dynamic_cast<ParameterSlider*> (c))
                sliders.add (k);
            else if (auto* h = dynamic_cast<NodeComponent::Header*> (c))
                headers.add (h);
            else
                walk (*c);
        }
    };

    walk (*this);

    // Knobs by parameter and by "node.parameter": each cable finds its end in one look-up, so a
    // paint grows with the number of views and cables, not with their product.
    std::unordered_map<const NodeBase::Parameter*, ParameterSlider*> byParameter;
    std::unordered_map<juce::String, ParameterSlider*> byName;

    for (auto* s : sliders)
    {
        auto* n = s->getNode();

        if (! isShown (n))
            continue;

        // emplace() keeps an entry that is already there: if two knobs show the same parameter,
        // the one met first in the walk gets the cables.
        if (auto* p = s->getParameter())
            byParameter.emplace (p, s);

        // A knob "Gain" on node "filter1" is stored as "filter1.Gain". The modulation targets and
        // the DynamicBypass text below are looked up in exactly this form, so a change of the
        // separator has to be made in all of them.
        byName.emplace (n->readId() + "." + s->getParameterTree().getProperty (PropertyIds::ID).toString(), s);
    }

    const auto clip = g.getClipBounds().toFloat();

    // A cable lies inside the hull of its pins and its control point; one outside the painted
    // area is left out.
    const auto cable = [&] (juce::Rectangle<float> start, juce::Rectangle<float> end, juce::Colour colour)
    {
        const juce::Point<float> control (start.getX() + (end.getX() - start.getX()) / 2.0f, end.getY() + 100.0f);
        // The extra 3 pixels make room for the thickness of the line and the outline of the pins,
        // which reach past the plain geometry. Without them a cable touching the edge of the
        // painted area could lose a sliver.
        const auto hull = start.getUnion (end).getUnion (juce::Rectangle<float> (control, control)).expanded (3.0f);

        if (hull.intersects (clip))
            paintCable (g, start, end, colour);
    };

    // 1. The pins of the modulation sources.
    for (auto* s : sources)
    {
        if (! isShown (s->getSourceNode()))
            continue;

        const auto pin = getCircle (s, false);

        // The outline is drawn 2 pixels thick around the pin's edge, so it reaches outside the pin
        // and has to count in the test.
        if (! pin.expanded (2.0f).intersects (clip))
            continue;

        g.setColour (juce::Colours::black);
        g.fillEllipse (pin);
        g.setColour (pinOutlineColour);
        g.drawEllipse (pin, 2.0f);
    }

    // 2. The macro cables.
    for (auto* macroSlider : sliders)
    {
        // The cast gives null for a knob without a parameter as well as for one with an ordinary
        // parameter, so both are skipped by the same test.
        auto* macro = dynamic_cast<NodeContainer::MacroParameter*> (macroSlider->getParameter());

        if (macro == nullptr)
            continue;

        for (int i = 0; i < macro->getNumConnections(); ++i)
        {
            auto* connection = macro->getConnection (i);
            auto* target = connection != nullptr ? connection->getTargetParameter() : nullptr;

            if (target == nullptr)
                continue;

            // A target without an indexed knob, such as one in a hidden view, has no place to end
            // in and gets no cable.
            if (auto it = byParameter.find (target); it != byParameter.end())
                cable (getCircle (macroSlider, true), getCircle (it->second, true), macroCableColour);
        }
    }

    // 3. The modulation cables.
    for (auto* source : sources)
    {
        auto* sourceNode = source->getSourceNode();

        if (! isShown (sourceNode))
            continue;

        for (const auto& target : sourceNode->getOrCreateModulationTargetTree())
        {
            const auto key = target.getProperty (PropertyIds::NodeId).toString() + "." + target.getProperty (PropertyIds::ParameterId).toString();

            if (auto it = byName.find (key); it != byName.end())
                cable (getCircle (source, false), getCircle (it->second, true), modulationCableColour);
        }
    }

    // 4. The cables of bypass states driven by a parameter.
    for (auto* header : headers)
    {
        // A header does not lead to its node itself; the node view is its parent.
        auto* bypassedNode = nodeOf (header->getParentComponent());

        if (! isShown (bypassedNode))
            continue;

        const auto text = bypassedNode->getValueTree().getProperty (PropertyIds::DynamicBypass).toString();

        if (text.isEmpty())
            continue;

        if (auto it = byName.find (text); it != byName.end())
        {
            // The colour follows the bypass state at the time of painting, so a change of state
            // needs a repaint to show.
            const auto colour = bypassedNode->isBypassed() ? bypassedCableColour : dynamicBypassCableColour;
            // The fixed pin position of 66 is moved up by 60, which ends the cable 6 pixels below
            // the header's top.
            cable (getCircle (it->second, true), getCircle (header, true).translated (0.0f, -60.0f), colour);
        }
    }
}

// ---------------------------------------------------------------------------------------- dragging

bool DspNetworkGraph::startDrag (NodeComponent& c)
{
    // Just a view sitting directly in a container can be dragged. The root view's parent is the
    // canvas, so it is refused here before anything has changed.
    auto* container = dynamic_cast<ContainerComponent*> (c.getParentComponent());

    if (container == nullptr)
        return false;

    // Measured before the view leaves the container, because its bounds are relative to that
    // container. Set again after the view joins the canvas, they keep it at the same spot on
    // screen.
    const auto bounds = getLocalArea (container, c.getBounds());
    c.setBufferedToImage (true);
    container->removeDraggedNode (c);

    droppedComponent.reset();

    // Here the canvas becomes the owner of the view. The test matters because reset() with the
    // pointer already held would delete the view that is being dragged.
    if (currentlyDraggedComponent.get() != &c)
        currentlyDraggedComponent.reset (&c);

    addAndMakeVisible (c);
    c.setBounds (bounds);
    return true;
}

void DspNetworkGraph::dragOver (juce::Point<int> p, bool copy)
{
    // Stored at each move, so the value from the last move before the drop decides between copying
    // and moving.
    copyDraggedNode = copy;

    auto* rootContainer = dynamic_cast<ContainerComponent*> (root.get());

    if (rootContainer == nullptr)
        return;

    // The old mark goes before the hit test; the target found, or the former one, is marked afresh
    // at the end.
    rootContainer->clearDropTarget();

    // The hit test starts at the root view. The dragged view is now a child of the canvas and not
    // of the root, so it cannot cover the containers below the pointer.
    auto* c = rootContainer->getComponentAt (rootContainer->getLocalPoint (this, p));
    ContainerComponent* target = nullptr;

    // The hit may be a knob or a header, so the loop climbs to the innermost container around it
    // and goes no further than the root view.
    for (; c != nullptr && target == nullptr; c = c->getParentComponent())
    {
        target = dynamic_cast<ContainerComponent*> (c);

        if (c == rootContainer)
            break;
    }

    // Outside the root view nothing is hit and the last target stays, so a pointer that leaves the
    // graph does not lose the drop place.
    if (target != nullptr)
        currentDropTarget = target;

    if (auto* t = getCurrentDropTarget())
        t->setDropTarget (t->getLocalPoint (this, p));
}

ContainerComponent* DspNetworkGraph::getCurrentDropTarget() const
{
    return dynamic_cast<ContainerComponent*> (currentDropTarget.getComponent());
}

void DspNetworkGraph::finishDrag()
{
    auto* target = getCurrentDropTarget();

    if (target == nullptr || currentlyDraggedComponent == nullptr)
        return;

    target->insertDraggedNode (*currentlyDraggedComponent, copyDraggedNode);
    // Cleared so that the next drag does not begin with the target of this one.
    currentDropTarget = nullptr;

    // The header that called in belongs to the dragged view and is still inside its mouse
    // handler: the view goes with the rebuild that follows, not here.
    droppedComponent = std::move (currentlyDraggedComponent);
    // The view leaves the canvas at once but stays alive in droppedComponent, until the next
    // rebuild or the next drag lets it go.
    removeChildComponent (droppedComponent.get());

    // A drop that changed no tree (no insert position) would leave the node's view out until the
    // next change: the views are made again in any case.
    triggerAsyncUpdate();
}

// ---------------------------------------------------------------------------------------- keyboard

bool DspNetworkGraph::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCtrlDown() || mods.isCommandDown();
    const bool none = ! mods.isShiftDown() && ! ctrl && ! mods.isAltDown();
    // Accepts a letter in either case, since the key code may come as 'D' or 'd'.
    const auto is = [code] (char letter) { return code == letter || code == juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) letter); };

    // With a modifier held, Escape returns false and the key is passed on unhandled.
    if (code == juce::KeyPress::escapeKey)
        return none && deselectAll();

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        return none && deleteSelection();

    // Compared as juce::KeyPress matches them: on Linux Ctrl+Y comes as a small 'y' and
    // Ctrl+Shift+Z as a capital 'Z' with Shift, so the letter's case says nothing.
    const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoKeys[] = { { 'y', juce::ModifierKeys::commandModifier, 0 },
                                        { 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0 } };

    if (key == undoKey)
        return undo();

    for (const auto& k : redoKeys)
        if (key == k)
            return redo();

    // The exact undo and redo combinations have been dealt with above. Z or Y with other
    // modifiers, or with none, is turned down.
    if (is ('Z') || is ('Y'))
        return false;

    if (is ('D'))
        return ctrl && duplicateSelection();

    // N, F, U, P and Q act whatever modifiers are held, while D and C need Ctrl or Command.
    if (is ('N'))
        return showCreatePopup();

    if (is ('F'))
        return toggleFolding();

    if (is ('U'))
        return toggleFreeze();

    if (is ('P'))
        return editProperties();

    if (is ('Q'))
        return toggleBypass();

    if (is ('C'))
        return ctrl && copyAsSnippet();

    // Returns false when there is nowhere to go, so the arrow key stays free for a parent such as
    // a scrolling view.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        return none && selectUpOrDown (code == juce::KeyPress::upKey);

    return false;
}

bool DspNetworkGraph::undo()
{
    auto* n = network.get();
    auto* um = n != nullptr ? n->getUndoManager() : nullptr;
    // undo() also gives false when there is nothing to take back, and the key then counts as
    // unhandled. redo() below works the same way.
    return um != nullptr && um->undo();
}

bool DspNetworkGraph::redo()
{
    auto* n = network.get();
    auto* um = n != nullptr ? n->getUndoManager() : nullptr;
    return um != nullptr && um->redo();
}

bool DspNetworkGraph::deselectAll()
{
    if (auto* n = network.get())
        n->getSelection().deselectAll();

    return true;
}

bool DspNetworkGraph::deleteSelection()
{
    auto* n = network.get();

    if (n == nullptr)
        return true;

    // One undo step takes back the whole command.
    auto* um = n->getUndoManager();

    if (um != nullptr)
        um->beginNewTransaction();

    // The loop runs over a separate list, so a selection that changes while nodes are removed does
    // not disturb it.
    for (auto* node : selectedNodes (n))
    {
        // The root's tree is the network's own first child: taking it out would leave a network
        // without root.
        if (node == n->getRootNode())
            continue;

        auto tree = node->getValueTree();
        auto parent = tree.getParent();

        // A tree without a parent is attached nowhere and has nothing to be removed from.
        if (parent.isValid())
            parent.removeChild (tree, um);
    }

    n->getSelection().deselectAll();
    return true;
}

bool DspNetworkGraph::duplicateSelection()
{
    auto* n = network.get();

    if (n == nullptr)
        return true;

    // The root is never copied: its copy would become a second child of the network's tree.
    juce::Array<NodeBase*> nodes;

    for (auto* node : selectedNodes (n))
        if (node != n->getRootNode())
            nodes.add (node);

    int insertIndex = 0;

    // Takes the highest index any of the nodes has in its own parent. For a single node at index 2
    // the copy goes in at 2 and the original moves on to 3.
    for (auto* node : nodes)
        insertIndex = juce::jmax (insertIndex, node->getValueTree().getParent().indexOf (node->getValueTree()));

    auto* um = n->getUndoManager();

    if (um != nullptr)
        um->beginNewTransaction();

    for (auto* node : nodes)
    {
        auto parent = node->getValueTree().getParent();

        if (! parent.isValid())
            continue;

        // Fresh ids keep the copy from clashing with its original. The nodes are made before the
        // tree is attached, so the undoable change is just the adding of a prepared tree.
        auto copy = n->copyTreeWithFreshIds (node->getValueTree());
        n->createNodesFromTree (n->isPolyphonic(), copy, false);
        // The index may come from another parent: 5 is past the end of a parent with 3 children,
        // and -1 then appends.
        parent.addChild (copy, insertIndex > parent.getNumChildren() ? -1 : insertIndex, um);
        // Read back because after an append the real position differs from the index asked for.
        insertIndex = parent.indexOf (copy);
    }

    return true;
}

// Chooses where a new node goes. A selected container other than the root takes it inside, with
// index -1 leaving the position to the container's view. For another node with a parent it goes
// right behind, so index 2 gives 3. For a selected root no container is named, and
// showCreatePopup() then looks for a view with an add position.
DspNetworkGraph::CreateTarget DspNetworkGraph::getCreateTargetFromSelection() const
{
    CreateTarget t;
    auto* first = firstSelected (network.get());

    if (first == nullptr)
        return t;

    auto* parent = first->findParentNode();

    if (dynamic_cast<NodeContainer*> (first) != nullptr && parent != nullptr)
    {
        t.container = first;
        t.index = -1;
    }
    else if (parent != nullptr)
    {
        t.container = parent;
        t.index = first->getIndexInParent() + 1;
    }
    else
    {
        t.index = 0;
    }

    return t;
}

bool DspNetworkGraph::showCreatePopup()
{
    auto target = getCreateTargetFromSelection();

    juce::Array<ContainerComponent*> containers;
    collectShowingChildren (containers, *this);

    // A container view reporting an add position while the mouse is over the canvas takes
    // precedence, and the target from the selection is dropped.
    if (isMouseOver (true))
    {
        for (auto* c : containers)
        {
            if (c->getAddPosition() != -1)
            {
                target = {};
                break;
            }
        }
    }

    for (auto* c : containers)
    {
        auto* shown = c->getNode();
        // With a named container its view must match; without one, the first view that has an add
        // position is taken.
        const bool matches = target.container != nullptr ? shown == target.container : c->getAddPosition() != -1;

        if (shown == nullptr || ! matches)
            continue;

        openCreatePopup (*c, target.index == -1 ? c->getAddPosition() : target.index);
        break;
    }

    return true;
}

void DspNetworkGraph::setCreatePopupMaker (CreatePopupMaker maker)
{
    createPopupMaker() = std::move (maker);
}

bool DspNetworkGraph::hasCreatePopupMaker()
{
    return static_cast<bool> (createPopupMaker());
}

void DspNetworkGraph::openCreatePopup (ContainerComponent& container, int index)
{
    auto* scroller = findParentComponentOfClass<ScrollableParent>();
    auto* node = container.getNode();
    auto& maker = createPopupMaker();

    // Checked before the maker is called, so no popup is built that could not be shown.
    if (scroller == nullptr || node == nullptr || ! maker)
        return;

    auto popup = maker (*this, *node, index);

    if (popup == nullptr)
        return;

    const auto ruler = container.getInsertRuler (index).getSmallestIntegerContainer();
    // release() hands the popup to the scroller, so this function must not touch it afterwards.
    // The area is given in the scroller's own coordinates.
    scroller->setCurrentModalWindow (popup.release(), scroller->getLocalArea (&container, ruler));
}

bool DspNetworkGraph::toggleFolding()
{
    const auto nodes = selectedNodes (network.get());

    if (nodes.isEmpty())
        return false;

    // The first selected node decides for the whole selection: with one open and one folded node,
    // in that order, both end up folded.
    const bool folded = ! (bool) nodes.getFirst()->getValueTree().getProperty (PropertyIds::Folded, false);

    for (auto* n : nodes)
        n->getValueTree().setProperty (PropertyIds::Folded, folded, n->getUndoManager());

    return true;
}

bool DspNetworkGraph::editProperties()
{
    auto* first = firstSelected (network.get());

    if (first == nullptr)
        return false;

    // Runs through the context menu's handler, so key and menu share one path. That handler
    // belongs to the view, so a node without one is left alone although the key still counts as
    // handled.
    if (auto* c = findNodeComponent (first))
        c->handleContextMenuResult (5);

    return true;
}

bool DspNetworkGraph::copyAsSnippet()
{
    auto* first = firstSelected (network.get());

    if (first == nullptr)
        return false;

    if (auto* c = findNodeComponent (first))
        c->handleContextMenuResult (3);

    return true;
}

bool DspNetworkGraph::toggleBypass()
{
    const auto nodes = selectedNodes (network.get());

    if (nodes.isEmpty())
        return false;

    // Read once before the loop, so a mixed selection ends in one common state instead of having
    // each node flipped.
    const bool target = ! nodes.getFirst()->isBypassed();

    for (auto* n : nodes)
        n->setBypassed (target);

    return true;
}

bool DspNetworkGraph::selectUpOrDown (bool up)
{
    const auto nodes = selectedNodes (network.get());

    // Both counts are needed: selectedNodes() leaves out entries whose node is gone, while
    // getNumSelected() counts them. A non-empty list also proves that the network exists, so it is
    // used here without a test.
    if (nodes.size() != 1 || network->getSelection().getNumSelected() != 1)
        return false;

    auto* s = nodes.getFirst();
    auto* parentNode = s->findParentNode();
    auto* parent = dynamic_cast<NodeContainer*> (parentNode);
    const int i = s->getIndexInParent();
    NodeBase* chosen = nullptr;

    if (up)
    {
        if (parent == nullptr)
            return false;

        // Moving up goes to the previous sibling or, if that is a container with children, to its
        // last child. The first child goes to its parent. With A holding a1 and a2 and followed by
        // B, up from B gives a2 and up from a1 gives A.
        if (i > 0)
        {
            chosen = parent->getChildNode (i - 1);

            if (auto* prev = dynamic_cast<NodeContainer*> (chosen); prev != nullptr && prev->getNumChildNodes() > 0)
                chosen = prev->getChildNode (prev->getNumChildNodes() - 1);
        }
        else
        {
            chosen = parentNode;
        }
    }
    else
    {
        auto* self = dynamic_cast<NodeContainer*> (s);

        // Moving down tries the node's own first child, then the next sibling, then the parent's
        // next sibling. In the same example A gives a1, a1 gives a2 and a2 gives B. The climb
        // stops after one level, so at the end of deeper nesting nothing is chosen.
        if (self != nullptr && s->isVisibleInGraph() && self->getNumChildNodes() > 0)
            chosen = self->getChildNode (0);
        else if (parent != nullptr && i + 1 < parent->getNumChildNodes())
            chosen = parent->getChildNode (i + 1);
        else if (parent != nullptr)
        {
            auto* grandParent = dynamic_cast<NodeContainer*> (parentNode->findParentNode());
            const int pi = parentNode->getIndexInParent();

            if (grandParent != nullptr && pi + 1 < grandParent->getNumChildNodes())
                chosen = grandParent->getChildNode (pi + 1);
        }
    }

    if (chosen == nullptr)
        return false;

    selectAndScrollTo (chosen);
    return true;
}

// ------------------------------------------------------------------------------------------ freezing

bool DspNetworkGraph::toggleFreeze()
{
    auto* first = firstSelected (network.get());

    if (first == nullptr)
        return false;

    // The kind of the first selected node decides the direction: one that can be restored is
    // turned back, another is frozen.
    if (first->asRestorableNode() != nullptr)
        return unfreezeNode (first);

    return freezeNode (first);
}

bool DspNetworkGraph::freezeNode (NodeBase* node)
{
    auto* n = network.get();

    if (n == nullptr || node == nullptr)
        return false;

    const auto tree = node->getValueTree();
    const auto freezedId = tree.getProperty (PropertyIds::FreezedId).toString();

    // A recorded id means a frozen counterpart was in use before, so that node is swapped back in
    // instead of making another. If it cannot be found, nothing is swapped and the path below is
    // not tried.
    if (freezedId.isNotEmpty())
    {
        if (auto* found = n->findNode (freezedId))
        {
            n->deselect (found);
            postSwapAndSelect (tree, found->getValueTree());
        }

        return true;
    }

    const auto path = tree.getProperty (PropertyIds::FreezedPath).toString();

    // Without a path there is nothing to freeze to, and the key is reported as unhandled.
    if (path.isEmpty())
        return false;

    // The new node asks for the old id with a suffix, so "filter1" becomes "filter1_freezed".
    if (auto* frozen = dynamic_cast<NodeBase*> (n->create (path, node->readId() + "_freezed").getObject()))
        postSwapAndSelect (tree, frozen->getValueTree());

    return true;
}

bool DspNetworkGraph::unfreezeNode (NodeBase* compiledNode)
{
    auto* n = network.get();

    if (n == nullptr || compiledNode == nullptr)
        return true;

    const auto id = compiledNode->readId();

    // A detached node that names this one in its FreezedId is the preferred source: it is swapped
    // in as it is, and no snippet has to be read.
    for (const auto& detached : n->getUnusedNodes())
    {
        if (auto* d = detached.get(); d != nullptr && d->getValueTree().getProperty (PropertyIds::FreezedId).toString() == id)
        {
            postSwapAndSelect (compiledNode->getValueTree(), d->getValueTree());
            return true;
        }
    }

    auto* restorable = compiledNode->asRestorableNode();
    const auto snippet = restorable != nullptr ? restorable->getSnippetText() : juce::String();

    if (snippet.isEmpty())
        return true;

    // Through the bounded reader: its stated byte count, the inflated size and the tree are all
    // checked before anything is allocated for them.
    auto read = juce::Result::ok();
    const auto restored = ovra::BoundedTreeReader::readCompressedText (snippet, read);

    // Text that reads well may still hold another kind of tree, so the type is tested before nodes
    // are made from it.
    if (read.failed() || ! restored.isValid() || ! restored.hasType (PropertyIds::Node))
        return true;

    auto copy = n->copyTreeWithFreshIds (restored);
    // These two properties are the way back: freezeNode() finds the frozen node by the id and
    // holds the path for creating one. No undo manager is passed because the copy is not part of
    // the network yet.
    copy.setProperty (PropertyIds::FreezedPath, compiledNode->getValueTree().getProperty (PropertyIds::FactoryPath), nullptr);
    copy.setProperty (PropertyIds::FreezedId, id, nullptr);

    if (n->createNodesFromTree (n->isPolyphonic(), copy, false) != nullptr)
        postSwapAndSelect (compiledNode->getValueTree(), copy);

    return true;
}

void DspNetworkGraph::postSwapAndSelect (const juce::ValueTree& oldTree, const juce::ValueTree& newTree)
{
    if (auto* n = network.get())
    {
        // The order matters: messages run in the order posted, so the new tree is in place when
        // the selection step looks up its node.
        editor::postTreeSwap (*n, oldTree, newTree);
        editor::postSelectNodeOfTree (*n, newTree);
    }
}

// ------------------------------------------------------------------------------------ posted steps

namespace editor
{
void postTreeSwap (DspNetwork& network, const juce::ValueTree& oldTree, const juce::ValueTree& newTree)
{
    juce::WeakReference<DspNetwork> weak (&network);
    auto* um = network.getUndoManager();

    // The lambda keeps its own ValueTree handles, which hold the shared data alive until it runs.
    // The network is held weakly and may be gone by then.
    juce::MessageManager::callAsync ([weak, oldTree, newTree, um]() mutable
                                     {
                                         auto* n = weak.get();
                                         auto parent = oldTree.getParent();

                                         // The old tree may have been deleted since the swap was
                                         // asked for: the new one then goes nowhere.
                                         if (n == nullptr || ! parent.isValid() || newTree == oldTree)
                                             return;

                                         // The undo manager belongs to the network, which still
                                         // lives; it is left out when undo went off meanwhile.
                                         auto* current = n->getUndoManager();
                                         auto* manager = current == um ? um : nullptr;

                                         // Opens a new transaction so that the removal and
                                         // insertion below are undone together and apart from
                                         // earlier edits.
                                         if (manager != nullptr)
                                             manager->beginNewTransaction();

                                         // The position has to be read while the old tree is still
                                         // attached.
                                         const int index = parent.indexOf (oldTree);
                                         parent.removeChild (index, manager);
                                         // A ValueTree can have one parent at a time, so the new
                                         // tree leaves its present one first. If it has none, this
                                         // does nothing.
                                         newTree.getParent().removeChild (newTree, manager);
                                         // If the new tree was a sibling, taking it out shortens
                                         // the list: with the old tree at 3 among 4 children, two
                                         // remain and the index becomes 2.
                                         parent.addChild (newTree, juce::jmin (index, parent.getNumChildren()), manager);
                                     });
}

void postSelectNodeOfTree (DspNetwork& network, const juce::ValueTree& tree)
{
    juce::WeakReference<DspNetwork> weak (&network);

    juce::MessageManager::callAsync ([weak, tree]
                                     {
                                         if (auto* n = weak.get())
                                         {
                                             // The node is looked up when the message runs, not
                                             // when it is posted. If there is none for the tree,
                                             // the present selection is left untouched.
                                             if (auto* node = n->getNodeForValueTree (tree))
                                             {
                                                 n->getSelection().deselectAll();
                                                 n->updateSelection (node, 0);
                                             }
                                         }
                                     });
}
} // namespace editor
} // namespace vennet
