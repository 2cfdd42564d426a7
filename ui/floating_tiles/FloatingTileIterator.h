#pragma once

#include "ui/floating_tiles/FloatingTileContainer.h"

namespace ovra
{
/** Collects, once, every panel of class ContentType in the tile tree below a start tile (the start
    tile's own panel never counts, the tiles below it are searched), depth-first and pre-order: a
    tile's panel before its children's, children in their container's order. Then hands them out
    one by one.

    Holds plain pointers: it lives on the stack for one operation on the message thread, while the
    layout does not change. */
template <class ContentType>
class FloatingTile::Iterator
{
public:
    explicit Iterator (FloatingTile* start) : startTile (start) { addRecursive (start); }

    /** The next collected panel, or null after the last one. */
    ContentType* getNextPanel() { return panels[position++]; }

    int getNumPanels() const noexcept { return panels.size(); }
    const juce::Array<ContentType*>& getPanels() const noexcept { return panels; }

private:
    void addRecursive (FloatingTile* tile)
    {
        if (tile == nullptr)
            return;

        auto* panel = tile->getCurrentFloatingPanel();

        if (auto* typed = dynamic_cast<ContentType*> (panel); typed != nullptr && tile != startTile)
            panels.add (typed);

        // Containers nest at most FloatingTileLayout::Limits::maxContainerDepth deep.
        if (auto* container = dynamic_cast<FloatingTileContainer*> (panel))
            for (int i = 0; i < container->getNumComponents(); ++i)
                addRecursive (container->getComponent (i));
    }

    FloatingTile* startTile;
    juce::Array<ContentType*> panels;
    int position = 0;
};
} // namespace ovra
