/*
 * Draws one node of the graph as a body with a header bar, and turns clicks, drags and drops on
 * that header into edits of the node's value tree, selection changes or a canvas drag. The
 * header's buttons write properties to the tree, and asynchronous listeners on the same tree carry
 * changes, including undone ones, back into the icons, colours and repaints. The view can outlive
 * its node, so it looks the node up and tests it before use, while its own reference keeps the
 * tree readable. A drag runs in a fixed order: mouseDrag starts it on the canvas and reports each
 * position, then mouseUp finishes it.
 */
#include "nodegraph/editor/NodeComponent.h"

#include "nodegraph/containers/NodeContainer.h"
#include "nodegraph/core/NodeHelpManager.h"
#include "nodegraph/editor/NodeGraphCanvas.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/processor/Processor.h"

#include <atomic>

namespace vennet
{
namespace
{
juce::Font titleFont()
{
    return ovra::EmbeddedFonts::getFont (ovra::EmbeddedFonts::Face::OxygenBold, 14.0f);
}

// Null is a usable result: a ValueTree edit given a null undo manager still takes place, it just
// leaves no undo step.
juce::UndoManager* undoManagerOf (NodeBase* n)
{
    return n != nullptr ? n->getUndoManager() : nullptr;
}
} // namespace

// ============================================================================================ node

NodeComponent::NodeComponent (NodeBase* n)
    : dataReference (n != nullptr ? n->getValueTree() : juce::ValueTree()), node (n), header (*this)
{
    // The header's constructor already reads dataReference and the node through its parent, so
    // both have to be initialised before the header is.
    addAndMakeVisible (header);

    if (n != nullptr)
    {
        // Paired with the removal in the destructor. Without that, the network would go on calling
        // a deleted view.
        if (auto* network = n->getRootNetwork())
            network->addSelectionListener (this);

        setName (n->readId());
    }

    // An opaque component must cover its whole area itself, because nothing behind it is painted
    // first. The fillAll at the top of paint does that, so it must stay and use a solid colour.
    setOpaque (true);

    // The callback captures this, so the listener has to be a member that dies with the view. It
    // only repaints: the title text is read from the tree at each paint and needs no copy here.
    dataListener.setCallback (dataReference, { PropertyIds::ID, PropertyIds::NumChannels }, ovra::valuetree::AsyncMode::Asynchronously,
                              [this] (const juce::Identifier& id, const juce::var&)
                              {
                                  repaint();

                                  if (id == PropertyIds::NumChannels)
                                      if (auto* p = getParentComponent())
                                          p->repaint();
                              });

    // Comes last because setSize calls resized, which lays out the header. A view without a node
    // gets a width of 108.
    setSize (n != nullptr ? n->getCanvasBounds ({}).getWidth() : 108, headerHeight + 4);
}

namespace
{
// Stays null until a test is registered, and until then no node counts as a code node.
std::atomic<NodeComponent::CodeNodeTest> codeNodeTest { nullptr };
} // namespace

void NodeComponent::setCodeNodeTest (CodeNodeTest test)
{
    codeNodeTest.store (test);
}

bool NodeComponent::isCodeNode (const NodeBase& n)
{
    // Loaded once into a local, so that the null check and the call use the same pointer even if
    // another one is stored in between.
    auto* test = codeNodeTest.load();
    return test != nullptr && test (n);
}

NodeComponent::~NodeComponent()
{
    // If the node has already gone, there is no way left to reach its network, so the removal is
    // skipped.
    if (auto* n = node.get())
        if (auto* network = n->getRootNetwork())
            network->removeSelectionListener (this);
}

// False when the node has gone or belongs to no network, so such a view is treated as an ordinary
// node.
bool NodeComponent::isRootNode() const
{
    auto* n = node.get();
    auto* network = n != nullptr ? n->getRootNetwork() : nullptr;
    return network != nullptr && network->getRootNode() == n;
}

juce::Colour NodeComponent::getOutlineColour() const
{
    // A true result implies a live node and a network, which is why the next line dereferences
    // both without a check. A root whose processor is null falls through to the ordinary colours.
    if (isRootNode())
        if (auto* p = node->getRootNetwork()->getThisAsProcessor())
            return p->getColour();

    return header.isDraggingNode() ? draggedOutlineColour : outlineColour;
}

NodeGraphCanvas* NodeComponent::findCanvas() const
{
    return findParentComponentOfClass<NodeGraphCanvas>();
}

void NodeComponent::resized()
{
    header.setBounds (0, 0, getWidth(), juce::jmin (getHeight(), headerHeight));
}

void NodeComponent::paint (juce::Graphics& g)
{
    g.fillAll (bodyColour);
    g.setColour (getOutlineColour());
    g.drawRect (getLocalBounds(), 1);

    auto* n = node.get();

    if (n == nullptr)
        return;

    // At most one mark is drawn, and a restorable node takes precedence over a code node. For
    // other nodes the path stays empty and paint ends early.
    juce::Path mark;

    if (n->asRestorableNode() != nullptr)
        mark = Factory::createCompiledMark();
    else if (isCodeNode (*n))
        mark = Factory::createJitMark();

    if (mark.isEmpty())
        return;

    // The mark sits in the bottom right corner with a 3 pixel margin. In a 200 x 100 view, square
    // is 22 and edge 16, so the area starts at (181, 81) and ends at (197, 97). A view narrower
    // than 22 shrinks the mark, down to an edge of 0.
    const int square = juce::jmin (22, getWidth());
    const int edge = juce::jmax (0, square - 6);
    const juce::Rectangle<float> area ((float) (getWidth() - square + 3), (float) (getHeight() - square + 3), (float) edge, (float) edge);
    mark.applyTransform (mark.getTransformToScaleToFit (area, true));
    // The cast picks the overload that takes alpha as 0 to 255; 0x33 is 51, or 20 percent.
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    g.fillPath (mark);
}

// Drawn after the children because the header fills its full width and would otherwise cover the
// top of the selection outline.
void NodeComponent::paintOverChildren (juce::Graphics& g)
{
    if (auto* n = node.get())
    {
        if (auto* network = n->getRootNetwork(); network != nullptr && network->isSelected (n))
        {
            g.setColour (accentColour);
            g.drawRect (getLocalBounds(), 1);
        }
    }

    // Only the view being dragged shows the copy icon, and only while the canvas reports that the
    // drag copies.
    if (auto* canvas = findCanvas(); canvas != nullptr && canvas->getCurrentlyDraggedComponent() == this && canvas->isCopyingDraggedNode())
    {
        Factory f;
        auto p = f.createPath ("newnode");
        p.applyTransform (p.getTransformToScaleToFit (getLocalBounds().toFloat().withSizeKeepingCentre (32.0f, 32.0f), true));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
        g.fillPath (p);
    }
}

void NodeComponent::selectionChanged (const juce::Array<juce::WeakReference<NodeBase>>& selection)
{
    auto* n = node.get();
    bool nowSelected = false;

    // The null test on n matters: an expired weak reference also gives null and would otherwise
    // match a view whose node has gone.
    for (const auto& s : selection)
        nowSelected = nowSelected || (n != nullptr && s.get() == n);

    if (nowSelected != selected)
    {
        selected = nowSelected;
        repaint();
    }
}

ovra::MarkdownLink NodeComponent::getLink() const
{
    if (auto* n = node.get())
    {
        // Each dot of the factory path becomes a folder, so "container.chain" gives
        // "vennet/list/container/chain/".
        const auto path = n->getValueTree().getProperty (PropertyIds::FactoryPath).toString();
        return ovra::MarkdownLink::createWithoutRoot ("vennet/list/" + path.replaceCharacter ('.', '/') + "/");
    }

    return {};
}

// ========================================================================================== header

std::pair<juce::String, juce::String> NodeComponent::Header::getPowerIconIds (const juce::String& factoryPath)
{
    // Returns the icon names for the active and the bypassed state. "core.gain" gives on/on,
    // "container.split" gives split/on, and "container.frame2_block" gives frame2_block/chain.
    if (! factoryPath.startsWith ("container."))
        return { "on", "on" };

    const auto kind = factoryPath.fromFirstOccurrenceOf ("container.", false, false);
    const bool chainWhenOff = kind.contains ("frame") || kind.contains ("oversample") || kind.contains ("midi") || kind.startsWith ("fix");
    return { kind, chainWhenOff ? "chain" : "on" };
}

namespace
{
// Reads the tree rather than the node, so it also works without a node: an invalid tree gives an
// empty path, which leads to the plain "on" icons.
juce::String factoryPathOf (NodeComponent& c)
{
    return c.getDataReference().getProperty (PropertyIds::FactoryPath).toString();
}
} // namespace

NodeComponent::Header::Header (NodeComponent& p)
    : parent (p),
      powerButton (getPowerIconIds (factoryPathOf (p)).first, this, factory, getPowerIconIds (factoryPathOf (p)).second),
      deleteButton ("delete", this, factory),
      parameterButton ("parameter", this, factory)
{
    // The power button's toggle state is the inverse of Bypassed: on means the node is processing.
    // The conversions here, in the listener and in buttonClicked must all keep that inversion.
    powerButton.setToggleModeWithColourChange();
    parameterButton.setToggleModeWithColourChange();

    addAndMakeVisible (powerButton);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (parameterButton);

    auto tree = parent.getDataReference();

    // The state as it is now, so that a header painted before the first delivery is right.
    powerButton.setToggleStateAndUpdateIcon (! (bool) tree.getProperty (PropertyIds::Bypassed, false));

    bypassListener.setCallback (tree, { PropertyIds::Bypassed, PropertyIds::DynamicBypass }, ovra::valuetree::AsyncMode::Asynchronously,
                                [this] (const juce::Identifier& id, const juce::var& v)
                                {
                                    if (id == PropertyIds::DynamicBypass)
                                    {
                                        // A bypass driven by a parameter is not switched by hand.
                                        powerButton.setVisible (v.toString().isEmpty() && ! isRootNode());
                                    }
                                    else if (id == PropertyIds::Bypassed)
                                    {
                                        powerButton.setToggleStateAndUpdateIcon (! (bool) v);
                                        repaint();
                                    }
                                });

    colourListener.setCallback (tree, { PropertyIds::NodeColour }, ovra::valuetree::AsyncMode::Asynchronously,
                                [this] (const juce::Identifier&, const juce::var& v)
                                {
                                    // The value is read as ARGB. An alpha of 0 means no colour is
                                    // set, and paint then leaves out the bars beside the title.
                                    colour = juce::Colour ((juce::uint32) NodeBase::HelpManager::colourFromVar (v));
                                    repaint();
                                });

    parameterButton.setToggleStateAndUpdateIcon ((bool) tree.getProperty (PropertyIds::ShowParameters, false));
    // Only containers get the parameter button.
    parameterButton.setVisible (dynamic_cast<NodeContainer*> (parent.getNode()) != nullptr);
}

NodeComponent::Header::~Header() = default;

bool NodeComponent::Header::isRootNode() const
{
    return parent.isRootNode();
}

void NodeComponent::Header::resized()
{
    const int h = getHeight();
    auto b = getLocalBounds();
    // Trims 3 pixels from each side, but never more than half the size, so a tiny header gives
    // empty buttons rather than negative ones. With a height of 24, each button is 18 x 18.
    const auto square = [] (juce::Rectangle<int> r)
    { return r.reduced (juce::jmin (3, r.getWidth() / 2), juce::jmin (3, r.getHeight() / 2)); };

    powerButton.setBounds (square (b.removeFromLeft (h)));
    // The slot of the power button is taken off even when that button is hidden, so the parameter
    // button keeps its position.
    parameterButton.setBounds (square (b.removeFromLeft (h)));
    deleteButton.setBounds (square (b.removeFromRight (h)));

    // Evaluated at each layout as well, since the listener only reacts to changes of
    // DynamicBypass. The root can be neither bypassed nor deleted from its header.
    const bool root = isRootNode();
    const bool driven = parent.getDataReference().getProperty (PropertyIds::DynamicBypass).toString().isNotEmpty();
    powerButton.setVisible (! root && ! driven);
    deleteButton.setVisible (! root);
}

juce::String NodeComponent::Header::getTitleText() const
{
    auto* n = parent.getNode();
    auto title = parent.getDataReference().getProperty (PropertyIds::ID).toString();

    if (n != nullptr && n->isPolyphonic())
        title << " [poly]";

    return title;
}

void NodeComponent::Header::paint (juce::Graphics& g)
{
    g.fillAll (parent.getOutlineColour());

    const auto title = getTitleText();
    const auto font = titleFont();
    const int h = getHeight();
    int start = 3;
    int freeWidth = juce::jmax (0, getWidth() - 6);

    // Finds the strip left between the visible buttons. With a width of 200 and three 18 pixel
    // buttons, start goes from 3 to 51 and freeWidth from 194 to 122 once the delete button is
    // taken off too.
    for (auto* b : { static_cast<juce::Component*> (&powerButton), static_cast<juce::Component*> (&parameterButton) })
    {
        if (b->isVisible())
        {
            const int w = juce::jmin (b->getWidth() + 6, freeWidth);
            freeWidth -= w;
            start += w;
        }
    }

    if (deleteButton.isVisible())
        freeWidth -= juce::jmin (deleteButton.getWidth() + 6, freeWidth);

    if (colour.getAlpha() != 0)
    {
        // The bars fill the strip on both sides of the centred title. Continuing with those
        // numbers, a 70 pixel title gives a = 80 and gx = 60, so the left bar runs from 51 to 60
        // and the right one from 140 to 173. A long title brings the widths to 0 instead of below
        // it.
        const float a = font.getStringWidthFloat (title) + 10.0f;
        const float gx = ((float) getWidth() - a) / 2.0f;
        const float y = 6.0f;
        const float barHeight = (float) juce::jmax (0, h - 12);
        const float s = (float) start;
        g.setColour (colour);
        g.fillRoundedRectangle (juce::jmin (gx, s), y, juce::jmax (0.0f, gx - s), barHeight, 2.0f);
        g.fillRoundedRectangle (gx + a, y, juce::jmax (0.0f, s + (float) freeWidth - (gx + a)), barHeight, 2.0f);
    }

    const bool bypassed = (bool) parent.getDataReference().getProperty (PropertyIds::Bypassed, false);
    g.setFont (font);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (bypassed ? 0x7f : 0xff)));
    g.drawText (title, getLocalBounds(), juce::Justification::centred, true);

    if (bypassDropHighlight)
    {
        g.setColour (accentColour);
        g.drawRect (powerButton.getBounds().expanded (3), 1);
    }
}

void NodeComponent::Header::mouseDown (const juce::MouseEvent& e)
{
    // 5 is NodeActions::editProperties, so a right click opens the property popup directly instead
    // of a menu. The two numbers must stay in step.
    if (e.mods.isRightButtonDown())
        parent.handleContextMenuResult (5);
}

void NodeComponent::Header::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (! isDragging)
    {
        // Movement below the threshold still counts as a click, which lets mouseUp select the
        // node.
        if (isRootNode() || e.getDistanceFromDragStart() < dragThreshold)
            return;

        // Set even when the canvas refuses the drag. That way startDrag is tried once per gesture,
        // and mouseUp does not take the gesture for a selection click.
        isDragging = true;

        if (auto* canvas = parent.findCanvas(); canvas != nullptr && canvas->startDrag (parent))
            dragger.startDraggingComponent (&parent, e.getEventRelativeTo (&parent));

        return;
    }

    auto* canvas = parent.findCanvas();

    if (canvas == nullptr || canvas->getCurrentlyDraggedComponent() != &parent)
        return;

    // The event is converted to the parent's coordinates because the whole view moves, not the
    // header that receives the mouse. No constrainer is passed, so the position is not limited.
    dragger.dragComponent (&parent, e.getEventRelativeTo (&parent), nullptr);

    if (auto* p = parent.getParentComponent())
        p->repaint();

    // Compared before dragOver passes the current Alt state to the canvas; afterwards a change
    // could no longer be seen here.
    if (e.mods.isAltDown() != canvas->isCopyingDraggedNode())
        repaint();

    const auto position = canvas->asComponent().getLocalPoint (this, e.getPosition());
    canvas->dragOver (position, e.mods.isAltDown());
}

void NodeComponent::Header::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    if (isDragging)
    {
        isDragging = false;

        // The canvas may delete the dragged component (and this header with it) while it drops.
        if (auto* canvas = parent.findCanvas(); canvas != nullptr && canvas->getCurrentlyDraggedComponent() == &parent)
            canvas->finishDrag();

        return;
    }

    // Reached only by a plain click. The raw flags also hold the mouse button bits, so they are
    // masked down to the modifier keys before the selection sees them.
    if (auto* n = parent.getNode())
        if (auto* network = n->getRootNetwork())
            network->updateSelection (n, e.mods.getRawFlags() & (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier
                                                                 | juce::ModifierKeys::commandModifier | juce::ModifierKeys::altModifier));
}

void NodeComponent::Header::mouseDoubleClick (const juce::MouseEvent&)
{
    auto tree = parent.getDataReference();

    if (! tree.isValid())
        return;

    // Folding is a view setting, never an undo step.
    tree.setProperty (PropertyIds::Folded, ! (bool) tree.getProperty (PropertyIds::Folded, false), nullptr);

    if (auto* p = parent.getParentComponent())
        p->repaint();
}

void NodeComponent::Header::buttonClicked (juce::Button* b)
{
    auto* n = parent.getNode();
    auto tree = parent.getDataReference();

    if (n == nullptr || ! tree.isValid())
        return;

    if (b == &powerButton)
    {
        // Written through the undo manager, unlike the view settings. Undoing it changes the
        // property, and the bypass listener then sets the button back.
        tree.setProperty (PropertyIds::Bypassed, ! powerButton.getToggleState(), undoManagerOf (n));
    }
    else if (b == &deleteButton)
    {
        // Deselected while the node is still in the tree, so the selection does not keep a node
        // that is about to be removed.
        if (auto* network = n->getRootNetwork())
            network->deselect (n);

        // The view may go with the tree (its container rebuilds), so nothing is touched after.
        auto parentTree = tree.getParent();

        // An already detached tree has no parent, and the click then removes nothing.
        if (parentTree.isValid())
            parentTree.removeChild (tree, undoManagerOf (n));
    }
    else if (b == &parameterButton)
    {
        // Like folding, showing the parameters is a view setting and leaves no undo step.
        tree.setProperty (PropertyIds::ShowParameters, parameterButton.getToggleState(), nullptr);
    }
}

void NodeComponent::Header::updateBypassHighlight (juce::Point<int> position)
{
    bypassDropHighlight = juce::Rectangle<int> (0, 0, powerButton.getWidth(), powerButton.getHeight()).contains (position);
    repaint();
}

void NodeComponent::Header::itemDragEnter (const SourceDetails& details)
{
    updateBypassHighlight (details.localPosition);
}

void NodeComponent::Header::itemDragMove (const SourceDetails& details)
{
    updateBypassHighlight (details.localPosition);
}

void NodeComponent::Header::itemDragExit (const SourceDetails&)
{
    bypassDropHighlight = false;
    repaint();
}

void NodeComponent::Header::itemDropped (const SourceDetails& details)
{
    // The highlight from the last enter or move decides: a drop while it is off connects nothing.
    // It is cleared either way, so no outline remains after the drop.
    if (bypassDropHighlight)
        if (auto* n = parent.getNode())
            n->connectToBypass (details.description);

    bypassDropHighlight = false;
    repaint();
}
} // namespace vennet
