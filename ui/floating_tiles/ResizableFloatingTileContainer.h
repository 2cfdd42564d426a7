#pragma once

#include "ui/floating_tiles/FloatingTileContainer.h"

namespace ovra
{
/** A container that lays its tiles out one after another along one axis, with a draggable bar
    between neighbours. Each tile's share comes from its layout data: an absolute "Size" in pixels
    (above 0), a relative share (0 or below, weighed against the other relative tiles), "Folded"
    (16 pixels), "Visible" (no space at all) and "MinSize" (hidden at or below it). Dragging a bar
    redistributes the relative sizes on either side; absolute sizes never change.

    Along the axis: y for a horizontal tile (strips stacked top to bottom), x for a vertical tile
    (strips side by side). A dynamic container in a tile with a title bar shows the "Add Column"
    button in that strip. Owned by its tile. Message thread only. */
class ResizableFloatingTileContainer : public FloatingTileContainer,
                                       public juce::Component,
                                       private juce::Button::Listener
{
public:
    /** The bar between tile index and index + 1. Only relative, unfolded tiles take part in a
        drag, all of them on either side, not only the two neighbours; a bar with none on one side
        is hidden. Owned by its container, rebuilt by every layout refresh. */
    class InternalResizer : public juce::Component
    {
    public:
        InternalResizer (ResizableFloatingTileContainer* parentContainer, int barIndex);

        /** The bar's thickness along the axis. */
        static constexpr int getResizerSize() noexcept { return 4; }

        /** Whether both sides hold a tile the bar can resize. */
        bool canResize() const noexcept { return ! prevTiles.isEmpty() && ! nextTiles.isEmpty(); }

        int getIndex() const noexcept { return index; }
        bool isDragging() const noexcept { return dragging; }

        void paint (juce::Graphics& g) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        /** Scales one side's recorded sizes by factor, each kept between -1 and -0.001. */
        static void applySizes (const juce::Array<juce::Component::SafePointer<FloatingTile>>& side,
                                const juce::Array<double>& recorded, double factor);

        int downOffset = 0;
        juce::Array<juce::Component::SafePointer<FloatingTile>> prevTiles, nextTiles;
        double prevTotal = 0.0, nextTotal = 0.0;
        juce::Array<double> prevSizes, nextSizes;
        bool dragging = false;
        ResizableFloatingTileContainer* container;
        int index;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalResizer)
    };

    ResizableFloatingTileContainer (FloatingTile* parent, bool stacksVertically);
    ~ResizableFloatingTileContainer() override;

    /** Whether the tiles are stacked top to bottom (a horizontal tile) rather than side by side. */
    virtual bool stacksVertically() const { return vertical; }

    FloatingTile::ParentType getParentTypeOfTiles() const override
    {
        return vertical ? FloatingTile::InHorizontalTile : FloatingTile::InVerticalTile;
    }

    /** A container shows its custom title only; without one, no title text. */
    juce::String getDefaultTitle() const override { return getCustomTitle(); }

    /** The local bounds, less a 20-pixel strip at the top while the parent tile shows a title bar. */
    juce::Rectangle<int> getContainerBounds() const override;

    /** Rebuilds the bars from the tiles' current sizes and fold states and lays the tiles out. */
    void refreshOwnLayout() override;

    void componentAdded (FloatingTile* tile, int index) override;
    void componentRemoved (FloatingTile* tile) override;

    /** The next layout slides visible tiles into place over 150 ms (set by a tile's fold button). */
    void setAnimateNextLayout (bool shouldAnimate) noexcept { animateNextLayout = shouldAnimate; }
    bool willAnimateNextLayout() const noexcept { return animateNextLayout; }

    /** Lays the tiles and bars out in the area. */
    void performLayout (juce::Rectangle<int> area);

    /** Places a tile or bar at position with size along the axis, across the whole area. */
    void setBoundsOfChild (juce::Component* child, int position, int size, juce::Rectangle<int> area);

    /** Deletes the bars and makes one for each gap, shown only where it can resize; then resized. */
    void rebuildResizers();

    int getNumResizers() const noexcept { return resizers.size(); }
    InternalResizer* getResizer (int barIndex) const { return resizers[barIndex]; }
    juce::ShapeButton& getAddButton() noexcept { return addButton; }

    /** The width and height of a folded tile, and the least any shown tile gets. */
    static constexpr int foldedSize = 16;

    /** The strip a title bar takes from the container. */
    static constexpr int titleStripHeight = 20;

    /** The slide of a fold. */
    static constexpr int foldAnimationMilliseconds = 150;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    void buttonClicked (juce::Button* b) override;

    /** The icon of the add button: a plus beside three bars across the axis. */
    static juce::Path createAddIcon (bool stacksVertically);

    const bool vertical;
    bool animateNextLayout = false;
    juce::OwnedArray<InternalResizer> resizers;
    juce::ShapeButton addButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ResizableFloatingTileContainer)
};

/** Tiles stacked from top to bottom, each across the whole width ("HorizontalTile"). */
class HorizontalTile : public ResizableFloatingTileContainer
{
public:
    explicit HorizontalTile (FloatingTile* parent) : ResizableFloatingTileContainer (parent, true) {}

    static juce::Identifier getPanelId() { return "HorizontalTile"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
};

/** Tiles side by side from left to right, each across the whole height ("VerticalTile"). */
class VerticalTile : public ResizableFloatingTileContainer
{
public:
    explicit VerticalTile (FloatingTile* parent) : ResizableFloatingTileContainer (parent, false) {}

    static juce::Identifier getPanelId() { return "VerticalTile"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
};
} // namespace ovra
