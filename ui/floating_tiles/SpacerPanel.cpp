/*
 * Fills the tile's area with the background colour, leaving out the title bar and painting nothing
 * when folded, and lets mouse clicks through to whatever lies behind it.
 */
#include "ui/floating_tiles/SpacerPanel.h"

#include "ui/floating_tiles/FloatingTile.h"

namespace ovra
{
SpacerPanel::SpacerPanel (FloatingTile* parent) : FloatingTileContent (parent)
{
    setInterceptsMouseClicks (false, false);
}

void SpacerPanel::paint (juce::Graphics& g)
{
    auto* tile = getParentShell();

    if (tile == nullptr || tile->getLayoutData().isFolded())
        return;

    const int top = tile->showsTitleBar() ? FloatingTile::titleBarHeight : 0;
    g.setColour (getPanelColour (bgColour));
    g.fillRect (0, top, tile->getWidth(), tile->getHeight() - top);
}
} // namespace ovra
