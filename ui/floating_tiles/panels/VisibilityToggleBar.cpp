/*
 * Builds a strip of buttons that flip the layout visibility of neighbouring tiles. Ids read from
 * JSON wait in pendingIconIds until siblingAmountChanged can turn them into tile pointers;
 * rebuildIcons then makes fresh icons from those pointers or, when there are none, from the
 * container's own tiles. A click reaches the Icon, which changes the tile's layout data, has the
 * tile's container lay out again and then recolours itself. Tiles and container are held through
 * safe pointers, so either may be deleted before the bar.
 */
#include "ui/floating_tiles/panels/VisibilityToggleBar.h"

#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"
#include "ui/floating_tiles/SpacerPanel.h"

#include <cmath>

namespace ovra
{
namespace
{
// The container is stored as a juce::Component so that a SafePointer can watch it; this casts it
// back, and gives null once it is deleted.
FloatingTileContainer* asContainer (juce::Component* c)
{
    return dynamic_cast<FloatingTileContainer*> (c);
}
} // namespace

// ==================================================================================== icon

VisibilityToggleBar::Icon::Icon (FloatingTile* controlledTile)
    : button ("button", juce::Colour (hiddenColours[0]), juce::Colour (hiddenColours[1]), juce::Colour (hiddenColours[2])),
      tile (controlledTile)
{
    addAndMakeVisible (button);

    if (tile != nullptr)
    {
        active = tile->getLayoutData().isVisibleInLayout();
        button.setShape (tile->getIcon(), false, true, true);
    }

    updateState();
    button.addListener (this);
}

VisibilityToggleBar::Icon::~Icon()
{
    button.removeListener (this);
}

// Works from the cached active flag and does not read the layout again, so the flag has to be set
// first.
void VisibilityToggleBar::Icon::updateState()
{
    if (tile == nullptr)
        return;

    const auto* panel = tile->getCurrentFloatingPanel();
    button.setTooltip ((active ? "Hide " : "Show ") + (panel != nullptr ? panel->getDisplayTitle() : juce::String()));

    const auto* colours = active ? visibleColours : hiddenColours;
    button.setColours (juce::Colour (colours[0]), juce::Colour (colours[1]), juce::Colour (colours[2]));
    button.repaint();
}

void VisibilityToggleBar::Icon::resized()
{
    // The margin is 3 pixels but at most half of either side: a 26 pixel icon gets a 20 pixel
    // button, a 4 pixel one a margin of 2.
    button.setBounds (getLocalBounds().reduced (juce::jmin (3, getWidth() / 2, getHeight() / 2)));
}

void VisibilityToggleBar::Icon::buttonClicked (juce::Button*)
{
    // A tile deleted since the last rebuild: the icon does nothing until it goes.
    if (tile == nullptr)
        return;

    // The new state is derived from the layout, not from the cached flag, so a tile hidden
    // elsewhere is shown by the first click.
    auto& layout = tile->getLayoutData();
    active = ! layout.isVisibleInLayout();
    layout.setVisibleInLayout (active);

    // This icon is used again after the refresh, so nothing reached from refreshLayout may rebuild
    // the icons, which would delete it.
    if (auto* owner = tile->getOwningContainer())
        owner->refreshLayout();

    updateState();
}

// ==================================================================================== bar

VisibilityToggleBar::VisibilityToggleBar (FloatingTile* parent) : FloatingTileContent (parent)
{
    setDefaultPanelColour (bgColour, juce::Colour (0xFF515151u));

    if (parent != nullptr)
        container = dynamic_cast<juce::Component*> (parent->getOwningContainer());

    rebuildIcons();
}

VisibilityToggleBar::~VisibilityToggleBar() = default;

juce::var VisibilityToggleBar::getDefaultProperty (int index) const
{
    switch (index)
    {
        case Alignment: return centred;
        case IconIds: return juce::Array<juce::var>();
        default: return FloatingTileContent::getDefaultProperty (index);
    }
}

juce::Identifier VisibilityToggleBar::getDefaultablePropertyId (int index) const
{
    switch (index)
    {
        case Alignment: return "Alignment";
        case IconIds: return "IconIds";
        default: return FloatingTileContent::getDefaultablePropertyId (index);
    }
}

juce::var VisibilityToggleBar::toDynamicObject() const
{
    auto object = FloatingTileContent::toDynamicObject();
    juce::Array<juce::var> ids;

    for (const auto& t : controlledTiles)
        if (t != nullptr)
            ids.add (t->getLayoutData().getTileId().toString());

    storePropertyInObject (object, IconIds, ids);
    storePropertyInObject (object, Alignment, alignment);
    return object;
}

void VisibilityToggleBar::fromDynamicObject (const juce::var& object)
{
    FloatingTileContent::fromDynamicObject (object);

    const auto a = getPropertyWithDefault (object, Alignment);
    // NaN and infinity fail here, and the 1.0e9 bound keeps the cast to int in range: 36.0 becomes
    // 36, while text or 5.0e9 gives the default.
    const bool isNumber = a.isInt() || a.isInt64() || a.isBool() || (a.isDouble() && std::isfinite ((double) a));
    alignment = isNumber && std::abs ((double) a) < 1.0e9 ? (int) a : (int) getDefaultProperty (Alignment);

    // The var holds the array while the loop reads it (a default comes as a temporary).
    const auto idList = getPropertyWithDefault (object, IconIds);

    if (auto* ids = idList.getArray())
    {
        for (const auto& id : *ids)
        {
            // The count includes ids still pending from an earlier call, so repeated loads share
            // one limit.
            if (pendingIconIds.size() >= maxIconIds)
            {
                reportToConsole ("Panel VisibilityToggleBar: more than " + juce::String (maxIconIds)
                                 + " \"IconIds\", so the rest are left out");
                break;
            }

            pendingIconIds.add (id.toString());
        }
    }
}

void VisibilityToggleBar::siblingAmountChanged()
{
    auto* owner = asContainer (container.getComponent());

    if (! pendingIconIds.isEmpty() && owner != nullptr)
    {
        controlledTiles.clear();
        auto* ownerTile = owner->getParentShell();

        for (const auto& id : pendingIconIds)
        {
            // The search starts at the container's own tile. An empty id counts as not found,
            // because juce::Identifier must not be built from empty text, and so holds back the
            // whole set.
            auto* panel = ownerTile != nullptr && id.isNotEmpty() ? FloatingTile::findTileWithId (ownerTile, juce::Identifier (id))
                                                                  : nullptr;

            if (panel == nullptr)
            {
                // All or none: the ids wait for the next change of the container.
                controlledTiles.clear();
                rebuildIcons();
                return;
            }

            controlledTiles.add (panel->getParentShell());
        }

        pendingIconIds.clear();
    }

    rebuildIcons();
}

void VisibilityToggleBar::rebuildIcons()
{
    icons.clear();

    if (controlledTiles.isEmpty())
    {
        if (auto* owner = asContainer (container.getComponent()))
            for (int i = 0; i < owner->getNumComponents(); ++i)
                addIcon (owner->getComponent (i));
    }
    else
    {
        // The index moves on past living tiles only, since removing a dead entry brings the next
        // one to the same index.
        for (int i = 0; i < controlledTiles.size();)
        {
            if (auto* t = controlledTiles.getReference (i).getComponent())
            {
                addIcon (t);
                ++i;
            }
            else
            {
                controlledTiles.remove (i);
            }
        }
    }

    // Fresh icons have no bounds, and JUCE calls this by itself only when the bar's size changes.
    resized();
}

void VisibilityToggleBar::addIcon (FloatingTile* tile)
{
    if (tile == nullptr || tile == getParentShell())
        return;

    auto* panel = tile->getCurrentFloatingPanel();

    if (dynamic_cast<EmptyComponent*> (panel) != nullptr || dynamic_cast<SpacerPanel*> (panel) != nullptr)
        return;

    auto* icon = icons.add (new Icon (tile));
    addAndMakeVisible (icon);
}

void VisibilityToggleBar::paint (juce::Graphics& g)
{
    g.fillAll (getPanelColour (bgColour));
}

void VisibilityToggleBar::resized()
{
    auto* tile = getParentShell();
    auto* owner = tile != nullptr ? tile->getOwningContainer() : nullptr;

    if (owner == nullptr)
        return;

    // Tiles stacked vertically leave the bar wide and low, so its icons run in a row; a container
    // that is not resizable is treated the same way.
    auto* resizable = dynamic_cast<ResizableFloatingTileContainer*> (owner);
    const bool row = resizable == nullptr || resizable->stacksVertically();
    // Icons fill the short side up to 40 pixels: a bar 26 high gets 26 pixel icons, which from
    // offset 0 start at 0, 31 and 62.
    const int size = juce::jmin (row ? getHeight() : getWidth(), maxIconSize);
    const int length = row ? getWidth() : getHeight();
    int offset = alignment == centred ? (length - size * icons.size()) / 2 : 0;

    for (auto* icon : icons)
    {
        if (row)
            icon->setBounds (offset, 0, size, size);
        else
            icon->setBounds (0, offset, size, size);

        offset += size + iconGap;
    }
}
} // namespace ovra
