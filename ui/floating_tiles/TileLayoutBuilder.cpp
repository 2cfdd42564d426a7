/*
 * Appends tiles to the root tile's container and records each by safe pointer. Entries are never
 * erased, so an index stays valid for its tile and reads as null once that tile is deleted. New
 * tiles go to entry 0's container, not to a nested one.
 */
#include "ui/floating_tiles/TileLayoutBuilder.h"

#include "ui/floating_tiles/FloatingTileContainer.h"

namespace ovra
{
TileLayoutBuilder::TileLayoutBuilder (FloatingTile* root)
{
    tiles.emplace_back (root);
}

int TileLayoutBuilder::addChild (const juce::Identifier& panelId)
{
    auto* root = getTile (0);

    if (root == nullptr)
        return -1;

    auto* container = dynamic_cast<FloatingTileContainer*> (root->getCurrentFloatingPanel());

    if (container == nullptr)
        return -1;

    // The container owns the tile from here on; the builder only watches it.
    auto* tile = new FloatingTile (root->getMainController(), container, juce::var());
    container->addFloatingTile (tile);
    tiles.emplace_back (tile);

    tile->setNewContent (panelId);
    // Must follow setNewContent, since it inspects the panel just created.
    clearNewContainer (tile);

    return (int) tiles.size() - 1;
}

FloatingTile* TileLayoutBuilder::getTile (int index) const
{
    if (index < 0 || index >= (int) tiles.size())
        return nullptr;

    return tiles[(size_t) index].getComponent();
}

FloatingTileContent* TileLayoutBuilder::getContent (int index) const
{
    auto* tile = getTile (index);
    return tile != nullptr ? tile->getCurrentFloatingPanel() : nullptr;
}

void TileLayoutBuilder::clearNewContainer (FloatingTile* tile)
{
    if (auto* c = dynamic_cast<FloatingTileContainer*> (tile->getCurrentFloatingPanel()))
        if (c->getNumComponents() > 0)
            c->removeFloatingTile (c->getComponent (0));
}
} // namespace ovra
