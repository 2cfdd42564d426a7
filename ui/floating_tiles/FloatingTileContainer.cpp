#include "ui/floating_tiles/FloatingTileContainer.h"

#include "ui/floating_tiles/FloatingTileIterator.h"

namespace ovra
{
FloatingTileContainer::~FloatingTileContainer()
{
    // Concrete containers have cleared already; what is left goes without callbacks.
    tiles.clear();
}

juce::var FloatingTileContainer::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();

    storePropertyInObject (object, Dynamic, dynamic, getDefaultProperty (Dynamic));

    juce::Array<juce::var> children;

    for (auto* tile : tiles)
        if (auto* panel = tile->getCurrentFloatingPanel())
            children.add (panel->toDynamicObject());

    storePropertyInObject (object, Content, children);
    return object;
}

void FloatingTileContainer::fromDynamicObject (const juce::var& object)
{
    // Read directly (a tab replaced from the clipboard), the layout passes the same bounds as
    // through its tile; refused, the container keeps what it has.
    if (auto* shell = getParentShell())
    {
        if (const auto checked = shell->checkLayoutHere (object); checked.failed())
        {
            reportToConsole (checked.getErrorMessage());
            return;
        }
    }

    FloatingTileContent::fromDynamicObject (object);
    dynamic = (bool) getPropertyWithDefault (object, Dynamic);

    auto* tile = getParentShell();
    const auto children = getPropertyWithDefault (object, Content);
    auto* list = children.getArray();

    {
        // The tiles are laid out once they are all here.
        const ScopedTileChange change (*this);
        clear();

        if (list == nullptr)
            reportToConsole ("Panel " + getTypeId().toString() + ": \"Content\" is not an array of panels, so the container holds no tiles");

        if (list != nullptr && tile != nullptr)
            for (const auto& child : *list)
                addFloatingTile (new FloatingTile (tile->getMainController(), this, child));
    }

    // The new tiles change nothing outside this container's tree.
    refreshLayout();
}

bool FloatingTileContainer::isChangingTiles() const
{
    // Walks up through the containers above (a tile being built already knows its container).
    for (const FloatingTileContainer* c = this; c != nullptr;)
    {
        if (c->tileChanges > 0)
            return true;

        auto* tile = c->getParentShell();
        c = tile != nullptr ? tile->getOwningContainer() : nullptr;
    }

    return false;
}

juce::var FloatingTileContainer::getDefaultProperty (int index) const
{
    switch (index)
    {
        case Dynamic: return true;
        case Content: return juce::Array<juce::var>();
        default: return FloatingTileContent::getDefaultProperty (index);
    }
}

juce::Identifier FloatingTileContainer::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case Dynamic: return "Dynamic";
        case Content: return "Content";
        default: return FloatingTileContent::getDefaultablePropertyId (index);
    }
}

void FloatingTileContainer::refreshLayout()
{
    if (isChangingTiles())
        return;

    // Every container is laid out once, after the ones above it: asking each container below to
    // refresh the containers below itself again would lay a chain of d nested containers out
    // 2^d times. The walk starts at the children, not at the parent tile, because a tile that is
    // building a new container still holds its old panel.
    refreshOwnLayout();

    for (auto* tile : tiles)
    {
        if (auto* container = tile->getContainer())
            container->refreshOwnLayout();

        FloatingTile::Iterator<FloatingTileContainer> below (tile);

        while (auto* container = below.getNextPanel())
            container->refreshOwnLayout();
    }
}

void FloatingTileContainer::addFloatingTile (FloatingTile* tile)
{
    jassert (tile != nullptr && tile->getOwningContainer() == this);
    tiles.add (tile);
    componentAdded (tile, tiles.size() - 1);

    if (! isChangingTiles())
        tile->refreshRootLayout();
}

void FloatingTileContainer::removeFloatingTile (FloatingTile* tile)
{
    if (! tiles.contains (tile))
        return;

    tiles.removeObject (tile, false);
    componentRemoved (tile);

    if (! isChangingTiles())
        tile->refreshRootLayout();

    delete tile;
}

void FloatingTileContainer::clear()
{
    for (int i = tiles.size(); --i >= 0;)
        removeFloatingTile (tiles.getLast());
}

void FloatingTileContainer::notifySiblingChange()
{
    for (auto* tile : tiles)
        if (auto* panel = tile->getCurrentFloatingPanel())
            panel->siblingAmountChanged();
}
} // namespace ovra
