#include "ui/floating_tiles/FloatingTile.h"

#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/FloatingTileContainer.h"
#include "ui/floating_tiles/FloatingTileLayout.h"
#include "vq_core/main/MainController.h"

#include <cmath>

namespace ovra
{
namespace
{
const juce::Identifier layoutIds[FloatingTile::LayoutData::numLayoutProperties] = { "ID", "Size", "Folded", "Visible",
                                                                                     "ForceFoldButton", "MinSize" };

juce::Component* asComponent (FloatingTileContent* panel)
{
    return dynamic_cast<juce::Component*> (panel);
}
} // namespace

// ==================================================================================== layout data

void FloatingTile::LayoutData::fromDynamicObject (const juce::var& object)
{
    layoutObject = object.getDynamicObject() != nullptr ? object : juce::var (new juce::DynamicObject());
}

juce::var FloatingTile::LayoutData::getDefaultProperty (int index) const
{
    switch (index)
    {
        case ID: return "anonymous";
        case Size: return -0.5;
        case Folded: return 0;
        case Visible: return true;
        case ForceFoldButton: return 0;
        case MinSize: return -1;
        default: return {};
    }
}

juce::Identifier FloatingTile::LayoutData::getDefaultablePropertyId (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numLayoutProperties) ? layoutIds[index] : juce::Identifier();
}

void FloatingTile::LayoutData::resetToDefaults()
{
    layoutObject = juce::var (new juce::DynamicObject());

    for (int i = 0; i < numLayoutProperties; ++i)
        storePropertyInObject (layoutObject, i, getDefaultProperty (i));
}

juce::Identifier FloatingTile::LayoutData::getTileId() const
{
    const auto text = getProperty (ID).toString();
    return text.isEmpty() ? juce::Identifier ("anonymous") : juce::Identifier (text);
}

double FloatingTile::LayoutData::getSize() const
{
    const auto v = getProperty (Size);
    const bool isNumber = v.isInt() || v.isInt64() || v.isDouble();
    return isNumber && std::isfinite ((double) v) ? (double) v : (double) getDefaultProperty (Size);
}

void FloatingTile::LayoutData::setSize (double newSize)
{
    setProperty (Size, newSize);
}

void FloatingTile::LayoutData::setFoldState (int newState)
{
    setProperty (Folded, newState);
}

void FloatingTile::LayoutData::setVisibleInLayout (bool shouldBeVisible)
{
    setProperty (Visible, shouldBeVisible);
}

// ==================================================================================== tile

FloatingTile::FloatingTile (MainController* mc, FloatingTileContainer* owner, const juce::var& json)
    : juce::Component ("Empty"), mainController (mc), owningContainer (owner)
{
    layoutData.resetToDefaults();
    setOpaque (true);
    panelFactory.registerAllPanelTypes();

    // A refused layout still leaves the new tile with a panel.
    if (setContent (json).failed() && content == nullptr)
        setContent ({});
}

FloatingTile::~FloatingTile()
{
    // The panel (a container with its whole subtree) goes while the tile is still whole.
    content.reset();
}

void FloatingTile::writeToConsole (const juce::String& message) const
{
    if (mainController != nullptr)
        mainController->writeToConsole (message);
}

void FloatingTile::replaceContent (FloatingTileContent* newContent)
{
    jassert (newContent != nullptr && asComponent (newContent) != nullptr);
    std::unique_ptr<FloatingTileContent> old (std::move (content));

    if (old != nullptr)
        removeChildComponent (asComponent (old.get()));

    content.reset (newContent);
    old.reset();

    addAndMakeVisible (asComponent (newContent));
}

juce::Result FloatingTile::setContent (const juce::var& json)
{
    if (json.isUndefined() || json.isVoid())
    {
        replaceContent (new EmptyComponent (this));
    }
    else
    {
        if (const auto checked = checkLayoutHere (json); checked.failed())
        {
            writeToConsole (checked.getErrorMessage());
            return checked;
        }

        if (json.getDynamicObject() == nullptr)
            writeToConsole ("A layout must be a JSON object, so the tile shows an empty panel");

        // While the new panel is built, layout reads see the panel JSON itself; reading the JSON
        // then hands the panel's "LayoutData" to the tile.
        layoutData.fromDynamicObject (json);
        replaceContent (FloatingTileContent::createPanelFromJson (json, this));
        content->fromDynamicObject (json);
    }

    contentChanged();
    repaint();
    return juce::Result::ok();
}

void FloatingTile::setNewContent (const juce::Identifier& panelTypeId)
{
    replaceContent (panelFactory.createFromId (panelTypeId, this));

    if (getContainer() != nullptr)
        layoutData.setFoldState (-1);

    contentChanged();
    refreshRootLayout();
}

void FloatingTile::contentChanged()
{
    applyFixedPanelSize();

    if (owningContainer != nullptr)
    {
        owningContainer->notifySiblingChange();
        owningContainer->refreshLayout();
    }

    resized();
}

int FloatingTile::getNumTilesInSubtree() const
{
    int n = 1;

    if (auto* container = getContainer())
        for (int i = 0; i < container->getNumComponents(); ++i)
            n += container->getComponent (i)->getNumTilesInSubtree();

    return n;
}

juce::Result FloatingTile::checkLayoutHere (const juce::var& layout) const
{
    int containersAbove = 0;
    const FloatingTile* root = this;
    bool inTree = true;

    for (const FloatingTile* t = this; t->owningContainer != nullptr;)
    {
        ++containersAbove;
        auto* container = t->owningContainer;
        bool listed = false;

        for (int i = 0; i < container->getNumComponents() && ! listed; ++i)
            listed = container->getComponent (i) == t;

        inTree = inTree && listed; // a tile still being built is not in its container's list yet

        if (auto* above = container->getParentShell())
            root = t = above;
        else
            break;
    }

    const int tilesElsewhere = root->getNumTilesInSubtree() - (inTree ? getNumTilesInSubtree() : 0);
    return FloatingTileLayout::check (layout, containersAbove, tilesElsewhere);
}

FloatingTileContainer* FloatingTile::getContainer() const
{
    return dynamic_cast<FloatingTileContainer*> (content.get());
}

bool FloatingTile::isEmpty() const
{
    return dynamic_cast<EmptyComponent*> (content.get()) != nullptr;
}

FloatingTile::ParentType FloatingTile::getParentType() const
{
    return owningContainer != nullptr ? owningContainer->getParentTypeOfTiles() : Root;
}

FloatingTile* FloatingTile::getRootFloatingTile()
{
    auto* tile = this;

    while (tile != nullptr && tile->getParentType() != Root)
        tile = tile->owningContainer->getParentShell();

    return tile;
}

void FloatingTile::refreshRootLayout()
{
    if (auto* root = getRootFloatingTile())
        if (auto* container = root->getContainer())
            container->refreshLayout();
}

FloatingTilePopup* FloatingTile::showComponentInRootPopup (juce::Component*, juce::Component*, juce::Point<int>)
{
    return nullptr;
}

void FloatingTile::applyFixedPanelSize()
{
    if (content == nullptr)
        return;

    if (const int size = content->getFixedSizeInParentDirection(); size != 0)
        layoutData.setSize ((double) size);
}

bool FloatingTile::isLayoutModeEnabled() const
{
    auto* root = const_cast<FloatingTile*> (this)->getRootFloatingTile();
    return root != nullptr ? root->layoutModeEnabled : layoutModeEnabled;
}

bool FloatingTile::showsTitleBar() const
{
    const auto parentType = getParentType();
    auto* container = getContainer();

    if (parentType == Root && (container == nullptr || ! container->isDynamic()))
        return false;

    if (parentType == InTabs)
        return false;

    if (layoutData.mustShowFoldButton() && ! layoutData.isFolded())
        return false;

    if (layoutData.isFolded())
        return parentType == InHorizontalTile;

    if (container != nullptr)
        return container->getCustomTitle().isNotEmpty() || layoutData.canBeFolded();

    return content != nullptr && content->wantsTitleBar();
}

void FloatingTile::resized()
{
    auto* panel = asComponent (content.get());

    if (panel == nullptr)
        return;

    // The panel covers the whole tile after its own transform; panels under a title bar keep its
    // strip free themselves.
    const auto t = panel->getTransform();
    const float scale = panel->isTransformed() ? (std::abs (t.mat00) + std::abs (t.mat11)) * 0.5f : 1.0f;
    const float s = scale > 0.0f ? scale : 1.0f;

    panel->setBounds (0, 0, (int) ((float) getWidth() / s), (int) ((float) getHeight() / s));
    panel->setVisible (! layoutData.isFolded());
}
} // namespace ovra
