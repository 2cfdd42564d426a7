#pragma once

#include "ui/floating_tiles/FloatingTile.h"

namespace ovra
{
/** The panel base of panels that hold further tiles instead of content of their own: an owned,
    ordered list of child tiles (the layout order and the order of "Content" in JSON), adding and
    removing them, the keys "Dynamic" and "Content", the siblings' notification and the layout
    refresh of the tree below. How the children are arranged is the concrete container's business.

    Not a component itself; concrete containers derive from this and a juce::Component class, and
    call clear in their destructors so that every child still sees componentRemoved while the
    container is whole. Message thread only. */
class FloatingTileContainer : public FloatingTileContent
{
public:
    explicit FloatingTileContainer (FloatingTile* parent) : FloatingTileContent (parent) {}
    ~FloatingTileContainer() override;

    enum ContainerPropertyId
    {
        Dynamic = numPanelProperties,
        Content,
        numContainerProperties
    };

    juce::var toDynamicObject() const override;

    /** The panel keys, "Dynamic", then the children: the old ones go, and each element of a
        "Content" array becomes a new tile (anything but an array gives none). */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numContainerProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    bool wantsTitleBar() const override { return false; }

    /** The part of the container's bounds its children are laid out in. */
    virtual juce::Rectangle<int> getContainerBounds() const = 0;

    /** Lays this container and every container below it out again, each once, every one after
        the containers above it (pre-order: a container before the ones in its tiles, tiles in
        their order). Each container's own part is its refreshOwnLayout. */
    void refreshLayout();

    /** The container's own part of refreshLayout: arrange its tiles again (the bars of a
        resizable container are rebuilt here). Nothing by default. */
    virtual void refreshOwnLayout() {}

    /** A tile was appended at that index: make it a child component and lay it out. */
    virtual void componentAdded (FloatingTile* tile, int index) = 0;

    /** A tile was taken out of the list; it is deleted after this returns. */
    virtual void componentRemoved (FloatingTile* tile) = 0;

    /** Where the children sit, as their getParentType answers it. */
    virtual FloatingTile::ParentType getParentTypeOfTiles() const { return FloatingTile::InOtherContainer; }

    int getNumComponents() const noexcept { return tiles.size(); }
    FloatingTile* getComponent (int index) const { return tiles[index]; }
    bool isDynamic() const noexcept { return dynamic; }
    void setDynamic (bool shouldBeDynamic) noexcept { dynamic = shouldBeDynamic; }

    /** Takes ownership of a tile created with this container as its owner. */
    void addFloatingTile (FloatingTile* tile);

    /** Takes a child tile out and deletes it; a tile of another container is left alone. */
    void removeFloatingTile (FloatingTile* tile);

    /** Removes every child, the last first. */
    void clear();

    /** siblingAmountChanged on every child's panel, in order. */
    void notifySiblingChange();

    /** While this container or one above it reads its tiles or deletes them all: layout
        refreshes wait, and the container lays its tree out once at the end (a container of n
        tiles would otherwise be laid out n times while it is built or deleted). */
    bool isChangingTiles() const;

    /** Marks a change of many tiles for as long as it lives. */
    struct ScopedTileChange
    {
        explicit ScopedTileChange (FloatingTileContainer& c) : container (c) { ++container.tileChanges; }
        ~ScopedTileChange() { --container.tileChanges; }

        FloatingTileContainer& container;
        JUCE_DECLARE_NON_COPYABLE (ScopedTileChange)
    };

private:
    int tileChanges = 0;
    bool dynamic = true;
    juce::OwnedArray<FloatingTile> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTileContainer)
};
} // namespace ovra
