#include "ui/floating_tiles/FloatingTile.h"

#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/FloatingTileButtons.h"
#include "ui/floating_tiles/FloatingTileContainer.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "ui/floating_tiles/FloatingTileIterator.h"
#include "ui/floating_tiles/FloatingTileLayout.h"
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"
#include "ui/floating_tiles/SpacerPanel.h"
#include "ui/menus/PopupMenus.h"
#include "vq_core/fonts/EmbeddedFonts.h"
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

FloatingTile::PanelEditorCreator& panelEditorCreator()
{
    static FloatingTile::PanelEditorCreator creator;
    return creator;
}

/** Hears the presses inside its tile, its panel and everything nested in them; tiles nested in a
    container hear the same press, so only the innermost tile around it opens its menu. */
struct TileMenuOpener : public juce::MouseListener
{
    explicit TileMenuOpener (FloatingTile& t) : tile (t) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        auto* c = e.originalComponent;

        if (! e.mods.isPopupMenu() || c == nullptr)
            return;

        auto* nearest = dynamic_cast<FloatingTile*> (c);

        if (nearest == nullptr)
            nearest = c->findParentComponentOfClass<FloatingTile>();

        // Nor does a press inside a popup the tile shows: it belongs to what the popup holds.
        auto* popup = c->findParentComponentOfClass<FloatingTilePopup>();

        if (nearest != &tile || (popup != nullptr && tile.isParentOf (popup)))
            return;

        const auto p = e.getEventRelativeTo (&tile).getPosition();

        if (c == &tile || (tile.showsTitleBar() && p.y < FloatingTile::titleBarHeight))
            tile.showTileMenu (p);
    }

    FloatingTile& tile;
};
} // namespace

void FloatingTile::setPanelEditorCreator (PanelEditorCreator creator)
{
    panelEditorCreator() = std::move (creator);
}

void FloatingTile::showTileMenu (juce::Point<int> position)
{
    juce::PopupMenu m;
    m.setLookAndFeel (&popupLookAndFeel);
    m.addItem (editJsonItem, "Edit JSON", content != nullptr && panelEditorCreator() != nullptr);

    // The real menu answers later: the tile may be gone by then.
    juce::Component::SafePointer<FloatingTile> self (this);

    // At the click, not below the whole tile (which may put it outside the window).
    PopupMenus::showAt (m, *this, position, [self, position] (int chosen)
    {
        if (self != nullptr && chosen == editJsonItem)
            self->openJsonEditor (position);
    });
}

FloatingTilePopup* FloatingTile::openJsonEditor (juce::Point<int> position)
{
    auto& creator = panelEditorCreator();

    if (creator == nullptr || content == nullptr)
        return nullptr;

    auto* editor = creator (content.get());

    if (editor == nullptr)
        return nullptr;

    editor->setSize (jsonEditorWidth, jsonEditorHeight);
    return showComponentInRootPopup (editor, this, position);
}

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

    menuOpener = std::make_unique<TileMenuOpener> (*this);
    addMouseListener (menuOpener.get(), true);

    foldButton = std::make_unique<FoldButton>();
    closeButton = std::make_unique<CloseButton>();
    addAndMakeVisible (*foldButton);
    addAndMakeVisible (*closeButton);

    // A refused layout still leaves the new tile with a panel.
    if (setContent (json).failed() && content == nullptr)
        setContent ({});
}

FloatingTile::~FloatingTile()
{
    // The popup points into the tree: it goes first. Then the panel (a container with its whole
    // subtree) goes while the tile is still whole.
    currentPopup.reset();
    content.reset();
    foldButton.reset();
    closeButton.reset();
    removeMouseListener (menuOpener.get());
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

    applyFixedPanelSize();
    refreshFoldButton();

    if (owningContainer != nullptr)
    {
        owningContainer->notifySiblingChange();
        owningContainer->refreshLayout();
    }

    refreshButtons();
    refreshMouseClickTarget();
    resized();
    repaint();
    return juce::Result::ok();
}

void FloatingTile::setNewContent (const juce::Identifier& panelTypeId)
{
    replaceContent (panelFactory.createFromId (panelTypeId, this));
    applyFixedPanelSize();

    if (getContainer() != nullptr)
    {
        layoutData.setFoldState (-1);
        resized();
    }

    if (owningContainer != nullptr)
    {
        owningContainer->notifySiblingChange();
        owningContainer->refreshLayout();
    }

    refreshRootLayout();
    refreshButtons();
    refreshMouseClickTarget();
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

void FloatingTile::fadeOutPopup()
{
    if (currentPopup == nullptr)
        return;

    if (currentPopup->isShowing())
        juce::Desktop::getInstance().getAnimator().animateComponent (currentPopup.get(), currentPopup->getBounds(), 0.0f,
                                                                     popupFadeMilliseconds, true, 1.0, 1.0);

    currentPopup->setVisible (false);
}

FloatingTilePopup* FloatingTile::showComponentInRootPopup (juce::Component* component, juce::Component* attachedComponent,
                                                           juce::Point<int> point)
{
    auto* root = getRootFloatingTile();

    if (root == nullptr)
    {
        // No tree to show it in: the component is still the popup's to delete.
        std::unique_ptr<juce::Component> orphan (component);
        return nullptr;
    }

    // The old popup may be the caller (its close button, its attached component going): it is
    // deleted here, and the caller touches nothing of it afterwards.
    root->fadeOutPopup();
    std::unique_ptr<FloatingTilePopup> old (std::move (root->currentPopup));

    if (component != nullptr)
    {
        root->currentPopup = std::make_unique<FloatingTilePopup> (component, attachedComponent, point);
        auto* popup = root->currentPopup.get();
        root->addAndMakeVisible (popup);
        popup->updatePosition(); // may close it at once (no attached component)

        if (root->currentPopup.get() == popup)
        {
            popup->setVisible (false);
            juce::Desktop::getInstance().getAnimator().fadeIn (popup, popupFadeMilliseconds);
        }
    }

    old.reset();
    return root->currentPopup.get();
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

bool FloatingTile::showsFoldButton() const
{
    if (layoutData.mustShowFoldButton())
        return true;

    const auto parentType = getParentType();
    return layoutData.canBeFolded() && parentType != InTabs && (parentType == InVerticalTile || showsTitleBar());
}

bool FloatingTile::showsCloseButton() const
{
    if (getContainer() != nullptr)
        return false;

    if (owningContainer == nullptr || ! owningContainer->isDynamic())
        return false;

    // The last tile of a container stays.
    if (isEmpty() && owningContainer->getNumComponents() == 1)
        return false;

    switch (getParentType())
    {
        case InVerticalTile: return ! layoutData.isFolded();
        case InHorizontalTile: return true;
        default: return false;
    }
}

bool FloatingTile::isEditable() const
{
    return owningContainer != nullptr && owningContainer->isDynamic();
}

void FloatingTile::refreshFoldButton()
{
    const auto parentType = getParentType();
    const bool folded = layoutData.isFolded();
    auto shape = FoldButton::createShape();

    // Down while unfolded in a stack, or while folded in a row; right otherwise.
    if ((parentType == InHorizontalTile && ! folded) || (parentType != InHorizontalTile && folded))
        shape.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi));

    const auto title = content != nullptr ? content->getDisplayTitle() : juce::String();
    foldButton->setTooltip ((folded ? "Expand " : "Fold ") + title);
    foldButton->setShape (shape);
}

void FloatingTile::refreshButtons()
{
    const auto title = content != nullptr ? content->getDisplayTitle() : juce::String();
    closeButton->setTooltip ("Delete " + title);
    foldButton->setTooltip ((layoutData.isFolded() ? "Expand " : "Fold ") + title);

    foldButton->toFront (false);
    closeButton->toFront (false);
}

void FloatingTile::refreshMouseClickTarget()
{
    if (content == nullptr || getContainer() != nullptr)
        return;

    if (isEmpty())
    {
        setInterceptsMouseClicks (true, false);
        return;
    }

    setInterceptsMouseClicks (false, true);

    // A spacer keeps taking no clicks at all, so that clicks on it reach what lies behind.
    if (dynamic_cast<SpacerPanel*> (content.get()) == nullptr)
        asComponent (content.get())->setInterceptsMouseClicks (true, true);
}

juce::Path FloatingTile::getIcon() const
{
    if (auto* container = getContainer(); container != nullptr && container->getNumComponents() > 0)
        return container->getComponent (0)->getIcon();

    return FloatingTileContent::Factory::getPath (panelFactory.getPanelTypeNumber (this));
}

FloatingTileContent* FloatingTile::findTileWithId (FloatingTile* start, const juce::Identifier& id)
{
    Iterator<FloatingTileContent> panels (start);

    while (auto* panel = panels.getNextPanel())
    {
        auto* tile = panel->getParentShell();

        if (tile == nullptr)
            continue;

        const auto text = tile->getLayoutData().getProperty (LayoutData::ID).toString();

        if ((text.isEmpty() ? juce::Identifier ("anonymous") : juce::Identifier (text)) == id)
            return panel;
    }

    return nullptr;
}

void FloatingTile::setCloseHighlight (bool shouldHighlight)
{
    closeHighlight = shouldHighlight;
    repaint();
}

void FloatingTile::toggleFold()
{
    if (! layoutData.canBeFolded())
        return;

    layoutData.setFoldState (layoutData.isFolded() ? 0 : 1);
    refreshFoldButton();

    if (auto* resizable = dynamic_cast<ResizableFloatingTileContainer*> (owningContainer))
    {
        resizable->setAnimateNextLayout (true);
        resizable->refreshLayout();
    }
}

void FloatingTile::closePanel()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.fadeOut (asComponent (content.get()), closeFadeMilliseconds);

    if (isEmpty())
    {
        // The tile goes with its container's removal; nothing of it after this.
        if (auto* container = findParentComponentOfClass<FloatingTileContainer>())
            container->removeFloatingTile (this);

        return;
    }

    if (auto* container = getContainer())
        container->clear();

    replaceContent (new EmptyComponent (this));
    animator.fadeIn (asComponent (content.get()), closeFadeMilliseconds);

    layoutData.resetToDefaults();

    // The new panel came in above the buttons; they go back on top.
    refreshButtons();
    refreshFoldButton();
    refreshMouseClickTarget();
    refreshRootLayout();

    if (owningContainer != nullptr)
    {
        owningContainer->notifySiblingChange();
        owningContainer->refreshLayout();
    }

    resized();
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

    const auto oldSize = panel->getBounds().getBottomRight();
    panel->setBounds (0, 0, (int) ((float) getWidth() / s), (int) ((float) getHeight() / s));
    panel->setVisible (! layoutData.isFolded());

    // A new size has laid the panel out already.
    if (panel->getBounds().getBottomRight() == oldSize)
        panel->resized();

    if (showsFoldButton())
    {
        titleAreaLeft = titleBarHeight;
        foldButton->setBounds (1, 1, 14, 14);
        foldButton->setVisible (true);
    }
    else
    {
        foldButton->setVisible (false);
        titleAreaLeft = 0;
    }

    titleAreaRight = getWidth();

    if (showsCloseButton())
    {
        titleAreaRight -= 18;
        closeButton->setBounds (titleAreaRight, 0, 16, 16);
        closeButton->setVisible (titleAreaRight > 16);
    }
    else
    {
        closeButton->setVisible (false);
    }
}

void FloatingTile::paint (juce::Graphics& g)
{
    if (isOpaque())
    {
        if (content != nullptr && findParentComponentOfClass<PanelColourBackground>() != nullptr)
            g.fillAll (content->getPanelColour (FloatingTileContent::bgColour));
        else
            g.fillAll (juce::Colour (getParentType() == Root ? 0xFF666666u : 0xFF414141u));
    }

    // A thin folded column shows what it holds.
    if (layoutData.isFolded() && getParentType() == InVerticalTile)
    {
        const auto icon = getIcon();

        if (! icon.isEmpty())
        {
            g.setColour (juce::Colour (0x33FFFFFFu));
            g.fillPath (icon, icon.getTransformToScaleToFit ({ 1.0f, 17.0f, 14.0f, 14.0f }, true, juce::Justification::centred));
        }
    }

    if (! showsTitleBar())
        return;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF222222u), 0.0f, 0.0f, juce::Colour (0xFF151515u), 0.0f,
                                             (float) titleBarHeight, false));
    g.fillRect (0, 0, getWidth(), titleBarHeight);

    if (titleAreaRight - titleAreaLeft > 40 && content != nullptr)
    {
        g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f));
        g.setColour (juce::Colour (0xCCFFFFFFu));
        g.drawText (content->getDisplayTitle(), titleAreaLeft, 0, titleAreaRight - titleAreaLeft, titleBarHeight,
                    juce::Justification::centred, true);
    }
}

void FloatingTile::paintOverChildren (juce::Graphics& g)
{
    if (! closeHighlight)
        return;

    g.fillAll (juce::Colour (0x19FF0000u));
    g.setColour (juce::Colour (0x4CFF0000u));
    g.drawRect (getLocalBounds(), 1);
}

// ==================================================================================== popup menus

void FloatingTile::TilePopupLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                   const juce::String& sectionName)
{
    g.setColour (juce::Colour (0x1AFFFFFFu));
    g.fillAll();

    g.setFont (getPopupMenuFont());
    g.setColour (juce::Colours::white);
    g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16, (int) ((float) area.getHeight() * 0.8f),
                      juce::Justification::bottomLeft, 1, 0.0f);
}

void FloatingTile::TilePopupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                                    int standardMenuItemHeight, int& idealWidth,
                                                                    int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight (juce::jlimit (0.1f, 10000.0f, (float) standardMenuItemHeight / 1.3f));

    idealHeight = 26;
    idealWidth = font.getStringWidth (text) + 52;
}
} // namespace ovra
