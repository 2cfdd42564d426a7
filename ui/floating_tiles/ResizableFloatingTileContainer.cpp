/*
 * Places tiles one after another along one axis, with a draggable bar in each gap. The tiles'
 * layout data is the shared state: performLayout reads sizes, fold and visibility from it, and a
 * dragged bar writes new relative sizes back. A refresh rebuilds the bars and ends in resized(),
 * which runs performLayout. A drag calls resized() directly, so the bars survive it. Bar i always
 * belongs to the gap between tiles i and i + 1, an index rule that both the rebuild and the layout
 * depend on.
 */
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"

#include "vq_core/util/DeviceType.h"

#include <cmath>

namespace ovra
{
namespace
{
using Layout = FloatingTile::LayoutData;

/** A size along the axis as the layout counts it: truncated toward zero. */
int pixels (double size)
{
    // Dropping the fraction means shares may not fill the area: three equal shares of 100 pixels
    // give 33 each and leave one pixel over.
    return (int) size;
}

/** The part of a rectangle along the axis. */
int startOf (juce::Rectangle<int> r, bool vertical) { return vertical ? r.getY() : r.getX(); }
int extentOf (juce::Rectangle<int> r, bool vertical) { return vertical ? r.getHeight() : r.getWidth(); }
} // namespace

// ==================================================================================== container

ResizableFloatingTileContainer::ResizableFloatingTileContainer (FloatingTile* parent, bool stacksVertically_)
    : FloatingTileContainer (parent),
      vertical (stacksVertically_),
      addButton ("Add Column", juce::Colour (0xB3FFFFFFu), juce::Colours::white, juce::Colours::white)
{
    setDefaultPanelColour (bgColour, juce::Colour (0xFF373737u));

    // The bars are only drawn on the desktop and tablet types; phones leave them transparent.
    const int device = getCurrentDeviceType();
    setDefaultPanelColour (itemColour1, device == 0 || device == 1 ? juce::Colour (0xFF666666u) : juce::Colour());

    // Stretched to the button, with the button's drop shadow (black at alpha 0x7F, radius 3).
    addButton.setShape (createAddIcon (vertical), false, false, true);
    addAndMakeVisible (addButton);
    addButton.addListener (this);

    // With a parent the container starts with one tile, otherwise empty. It has no parent
    // component yet, so any layout triggered from here returns early in resized().
    if (parent != nullptr)
        addFloatingTile (new FloatingTile (parent->getMainController(), this));

    // Clicks on the container's own area pass through it, while tiles, bars and the add button
    // still get theirs.
    setInterceptsMouseClicks (false, true);
}

ResizableFloatingTileContainer::~ResizableFloatingTileContainer()
{
    // Every tile still sees componentRemoved while the container is whole; nothing is laid out
    // again on the way.
    const ScopedTileChange change (*this);
    // This has to happen in this destructor's body: once it ends, virtual calls no longer reach
    // componentRemoved of this class, and the bars and button are gone.
    clear();
    resizers.clear();
    addButton.removeListener (this);
}

juce::Path ResizableFloatingTileContainer::createAddIcon (bool stacksVertically)
{
    juce::Path p;

    // The plus on the left.
    p.addRectangle (0.0f, 4.5f, 10.0f, 3.0f);
    // The two arms overlap in the middle; the path's default non-zero winding fills that overlap
    // instead of leaving a hole.
    p.addRectangle (3.5f, 1.0f, 3.0f, 10.0f);

    // Three bars as the tiles lie: stacked across for a horizontal tile, upright for a vertical one.
    for (int i = 0; i < 3; ++i)
    {
        const float at = 4.0f * (float) i;

        if (stacksVertically)
            p.addRectangle (14.0f, at, 16.0f, 3.0f);
        else
            p.addRectangle (14.0f + 6.0f * (float) i, 0.0f, 3.0f, 11.0f);
    }

    return p;
}

juce::Rectangle<int> ResizableFloatingTileContainer::getContainerBounds() const
{
    auto* tile = getParentShell();

    // A 300 x 200 container under a title bar yields (0, 20, 300, 180). One lower than the strip
    // yields height 0, not a negative height.
    if (tile != nullptr && tile->showsTitleBar())
        return { 0, titleStripHeight, getWidth(), juce::jmax (0, getHeight() - titleStripHeight) };

    return getLocalBounds();
}

void ResizableFloatingTileContainer::refreshOwnLayout()
{
    rebuildResizers();
    // Reset only after the rebuild, whose closing resized() reads the flag. One refresh slides;
    // later window resizes and drags place the tiles at once.
    animateNextLayout = false;
}

void ResizableFloatingTileContainer::componentAdded (FloatingTile* tile, int)
{
    addAndMakeVisible (tile);

    // Starting bounds only, replaced when the layout places the tile. If that layout is animated,
    // the slide starts from here.
    if (vertical)
        tile->setBounds (0, 0, 0, getHeight());
    else
        tile->setBounds (0, 0, getWidth(), 0);

    notifySiblingChange();
    refreshLayout();
}

void ResizableFloatingTileContainer::componentRemoved (FloatingTile* tile)
{
    // Detaches the tile without deleting it.
    removeChildComponent (tile);
    notifySiblingChange();
    refreshLayout();
}

void ResizableFloatingTileContainer::rebuildResizers()
{
    // Deletes every bar, including one being dragged, so this must not be called from a bar's own
    // mouse handlers.
    resizers.clear();

    // n tiles give n - 1 bars. A bar that cannot resize is still created, only hidden, so that
    // resizers[i - 1] stays the bar before tile i.
    for (int i = 1; i < getNumComponents(); ++i)
    {
        auto* bar = resizers.add (new InternalResizer (this, i - 1));
        addAndMakeVisible (bar);
        bar->setVisible (bar->canResize());
    }

    // Called by hand because new bars need bounds even though the container's size has not
    // changed.
    resized();
}

void ResizableFloatingTileContainer::paint (juce::Graphics& g)
{
    g.setColour (getPanelColour (bgColour));
    g.fillRect (getContainerBounds());
}

void ResizableFloatingTileContainer::resized()
{
    auto* tile = getParentShell();

    // Without a parent component, a tile, or a panel set in that tile, there is nothing to lay out
    // against.
    if (getParentComponent() == nullptr || tile == nullptr || tile->getCurrentFloatingPanel() == nullptr)
        return;

    addButton.setVisible (tile->showsTitleBar() && isDynamic());
    addButton.setBounds (tile->showsFoldButton() ? 18 : 1, 1, 30, 15);
    // Tiles added later lie above the button in the child order, so it is raised again on each
    // layout.
    addButton.toFront (false);

    performLayout (getContainerBounds());
}

// Works in two passes: the first finds the space left for relative tiles, the second assigns
// positions. With extent 408 and sizes 100, -0.5 and -0.5, two bars take 8 and the absolute tile
// 100, leaving 300. The tiles then lie at 0 to 100, 104 to 254 and 258 to 408. Bars are only ever
// hidden here; showing one again takes rebuildResizers.
void ResizableFloatingTileContainer::performLayout (juce::Rectangle<int> area)
{
    const int n = getNumComponents();
    const int start = startOf (area, vertical);
    constexpr int barSize = InternalResizer::getResizerSize();

    int numVisible = 0;

    for (int i = 0; i < n; ++i)
        if (getComponent (i)->getLayoutData().isVisibleInLayout())
            ++numVisible;

    // A lone visible tile needs no bars. A relative one fills the container whatever its share,
    // and an absolute one keeps its pixel size, at least foldedSize. The fold state plays no part
    // in this branch.
    if (numVisible == 1)
    {
        for (auto* bar : resizers)
            bar->setVisible (false);

        for (int i = 0; i < n; ++i)
        {
            auto* child = getComponent (i);
            const auto& layout = child->getLayoutData();
            child->setVisible (layout.isVisibleInLayout());

            if (layout.getSize() > 0.0)
                setBoundsOfChild (child, start, pixels (juce::jmax ((double) foldedSize, layout.getSize())), area);
            else
                child->setBounds (getContainerBounds());
        }

        return;
    }

    // First pass: what is left for the relative tiles, and their sum.
    int available = extentOf (area, vertical);
    double relativeSum = 0.0;

    for (int i = 0; i < n; ++i)
    {
        auto* child = getComponent (i);
        const auto& layout = child->getLayoutData();
        child->setVisible (layout.isVisibleInLayout());

        if (! layout.isVisibleInLayout())
            continue;

        if (i < n - 1)
            available -= barSize;

        // Fold is tested first, so a folded tile costs foldedSize whatever size it has stored, and
        // its relative weight goes to the others. Relative sizes are stored negative and negated
        // here to give a positive sum.
        if (layout.isFolded())
            available -= foldedSize;
        else if (layout.getSize() > 0.0)
            available -= pixels (layout.getSize());
        else
            relativeSum += -layout.getSize();
    }

    // Second pass: the places. An invisible tile keeps its old bounds and takes no space.
    int position = start;

    for (int i = 0; i < n; ++i)
    {
        auto* child = getComponent (i);
        const auto& layout = child->getLayoutData();
        const bool visible = layout.isVisibleInLayout();

        if (i > 0)
        {
            // OwnedArray returns null for an index out of range, so a layout that runs before the
            // bars are rebuilt skips the missing ones.
            if (auto* bar = resizers[i - 1])
            {
                if (visible)
                    setBoundsOfChild (bar, position, barSize, area);
                else
                    bar->setVisible (false);
            }

            if (visible)
                position += barSize;
        }

        if (! visible)
            continue;

        if (layout.isFolded())
        {
            setBoundsOfChild (child, position, foldedSize, area);
            position += foldedSize;
        }
        else if (layout.getSize() > 0.0)
        {
            const int size = pixels (juce::jmax ((double) foldedSize, layout.getSize()));
            // Visibility is set before the bounds because setBoundsOfChild animates visible tiles
            // only. A tile hidden by its minimum size still takes up its space.
            child->setVisible (size > layout.getMinSize());
            setBoundsOfChild (child, position, size, area);
            position += pixels (layout.getSize());
        }
        else
        {
            // A share of nothing (a "Size" of 0, or no relative sum) still gets the least size.
            const double share = relativeSum > 0.0 ? -layout.getSize() / relativeSum : 0.0;
            // With 250 available and sizes -0.5 and -0.25 the shares are 2/3 and 1/3, giving 166
            // and 83 pixels. If fixed tiles already exceed the area, available is negative and
            // foldedSize takes over.
            const int size = juce::jmax (foldedSize, pixels (share * (double) available));
            child->setVisible (size > layout.getMinSize());
            setBoundsOfChild (child, position, size, area);
            position += size;
        }
    }
}

void ResizableFloatingTileContainer::setBoundsOfChild (juce::Component* child, int position, int size,
                                                       juce::Rectangle<int> area)
{
    const auto bounds = vertical ? juce::Rectangle<int> (area.getX(), position, area.getWidth(), size)
                                 : juce::Rectangle<int> (position, area.getY(), size, area.getHeight());

    const bool isTile = dynamic_cast<FloatingTile*> (child) != nullptr;

    // Only visible tiles slide; bars and hidden tiles jump to their place. No proxy is used, so
    // the tile itself is resized at each step, and the end speed of 0 makes it slow to a stop.
    if (isTile && animateNextLayout && child->isVisible())
        juce::Desktop::getInstance().getAnimator().animateComponent (child, bounds, 1.0f, foldAnimationMilliseconds,
                                                                      false, 1.3, 0.0);
    else
        child->setBounds (bounds);
}

void ResizableFloatingTileContainer::mouseDown (const juce::MouseEvent& e)
{
    if (auto* tile = getParentShell())
        tile->mouseDown (e.getEventRelativeTo (tile));
}

void ResizableFloatingTileContainer::buttonClicked (juce::Button* b)
{
    if (b != &addButton)
        return;

    if (auto* tile = getParentShell())
        addFloatingTile (new FloatingTile (tile->getMainController(), this));
}

// ==================================================================================== bar

ResizableFloatingTileContainer::InternalResizer::InternalResizer (ResizableFloatingTileContainer* parentContainer,
                                                                  int barIndex)
    : container (parentContainer), index (barIndex)
{
    // Splits the tiles into those up to index and those after it: with four relative tiles, bar 1
    // gets 0 and 1 before it, 2 and 3 after. The split is fixed here, so a tile that is folded or
    // changes between relative and absolute needs a rebuild.
    for (int i = 0; i < container->getNumComponents(); ++i)
    {
        auto* tile = container->getComponent (i);
        const auto& layout = tile->getLayoutData();

        if (layout.isFolded() || layout.getSize() > 0.0)
            continue;

        (i <= index ? prevTiles : nextTiles).add (tile);
    }

    // Repainting is left to the mouse handlers, which call repaint() themselves.
    setRepaintsOnMouseActivity (false);
    setMouseCursor (container->stacksVertically() ? juce::MouseCursor::UpDownResizeCursor
                                                   : juce::MouseCursor::LeftRightResizeCursor);
}

void ResizableFloatingTileContainer::InternalResizer::paint (juce::Graphics& g)
{
    g.fillAll (container->getPanelColour (itemColour1));

    // The drag colour is opaque and wins over hover, whose low alpha only tints the bar colour
    // beneath.
    if (dragging)
        g.fillAll (juce::Colour (0xFF90FFB1u).withBrightness (0.8f));
    else if (isMouseOver (true))
        g.fillAll (juce::Colour (0x3390FFB1u));
}

void ResizableFloatingTileContainer::InternalResizer::mouseDown (const juce::MouseEvent& e)
{
    // Taken in container coordinates because the bar itself moves during the drag.
    const auto inContainer = e.getEventRelativeTo (container).position;
    downOffset = juce::roundToInt (container->stacksVertically() ? inContainer.y : inContainer.x);
    dragging = true;

    prevSizes.clearQuick();
    nextSizes.clearQuick();
    prevTotal = nextTotal = 0.0;

    for (auto& tile : prevTiles)
    {
        // A deleted tile is recorded as 0 rather than skipped, so that index i means the same tile
        // in both arrays.
        const double size = tile != nullptr ? tile->getLayoutData().getSize() : 0.0;
        prevSizes.add (size);
        prevTotal += size;
    }

    for (auto& tile : nextTiles)
    {
        const double size = tile != nullptr ? tile->getLayoutData().getSize() : 0.0;
        nextSizes.add (size);
        nextTotal += size;
    }

    repaint();
}

void ResizableFloatingTileContainer::InternalResizer::applySizes (
    const juce::Array<juce::Component::SafePointer<FloatingTile>>& side, const juce::Array<double>& recorded,
    double factor)
{
    for (int i = 0; i < side.size(); ++i)
        if (auto* tile = side[i].getComponent())
            tile->getLayoutData().setSize (juce::jlimit (-1.0, -0.001, recorded[i] * factor));
}

void ResizableFloatingTileContainer::InternalResizer::mouseDrag (const juce::MouseEvent& e)
{
    const bool vertical = container->stacksVertically();
    const auto area = container->getContainerBounds();
    const int start = startOf (area, vertical);
    const int extent = extentOf (area, vertical);

    // Nothing to share in a container without extent.
    if (extent <= 0)
        return;

    const int moved = juce::roundToInt (vertical ? e.getDistanceFromDragStartY() : e.getDistanceFromDragStartX());
    const int p = juce::jlimit (start, start + extent, downOffset + moved);
    // The drag as a fraction of the extent, moved from one side to the other. With extent 400, a
    // drag of 40 gives f = 0.1; totals of -0.5 each get factors 1.2 and 0.8 and become -0.6 and
    // -0.4. The sum stays the same until a size meets its limit, and tiles on one side keep their
    // proportions.
    const double f = (double) (p - downOffset) / (double) extent;

    // Always from the sizes recorded at mouse-down, so no rounding builds up; a side whose sizes
    // sum to nothing keeps them (its shares would be 0 / 0).
    if (prevTotal != 0.0)
        applySizes (prevTiles, prevSizes, (prevTotal - f) / prevTotal);

    if (nextTotal != 0.0)
        applySizes (nextTiles, nextSizes, (nextTotal + f) / nextTotal);

    // Lays out with the existing bars; a rebuild would delete this one in the middle of its drag.
    container->resized();
}

void ResizableFloatingTileContainer::InternalResizer::mouseUp (const juce::MouseEvent&)
{
    // The sizes were already stored during the drag, so only the highlight has to go.
    dragging = false;
    repaint();
}
} // namespace ovra
