#pragma once

#include "ui/floating_tiles/FloatingTile.h"

#include <vector>

namespace ovra
{
class FloatingTileContainer;

/** Builds a tile layout from code instead of layout JSON: given a tile whose panel is a container,
    it appends child tiles with the panels of given ids and hands the new tiles and their panels
    back by index. Entry 0 is the tile it was made for.

    It owns nothing (the tiles belong to their containers) and holds every tile by safe pointer,
    so an entry whose tile was deleted reads as none. Message thread only. */
class TileLayoutBuilder
{
public:
    explicit TileLayoutBuilder (FloatingTile* root);

    /** Appends a new tile with a panel of that id to the root's container. Returns the index of
        the new entry, or -1 when the root is gone or its panel is no container. A new panel that
        is itself a container starts without the first tile it made for itself. */
    int addChild (const juce::Identifier& panelId);

    /** The tile of an entry; null when the index is out of range or the tile has gone. */
    FloatingTile* getTile (int index) const;

    /** The panel of an entry's tile; null when there is no tile or no panel. */
    FloatingTileContent* getContent (int index) const;

    int getNumEntries() const noexcept { return (int) tiles.size(); }

private:
    /** A container panel that fills itself with a tile on creation loses that tile again. */
    static void clearNewContainer (FloatingTile* tile);

    std::vector<juce::Component::SafePointer<FloatingTile>> tiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TileLayoutBuilder)
};
} // namespace ovra
