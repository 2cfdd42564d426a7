/*
 * Shows a container's tiles as tabs, with a button that adds a tile, a cross on each tab of a
 * dynamic container and a menu to rename, export or replace a tab's panel. componentAdded and
 * componentRemoved keep the tab bar in step with the tiles, and tab i stands for tile i. resized
 * brings names, crosses and the add button up to date; while a stored layout is read, the work for
 * the single tabs is left to it. The nested look and feel draws the tabs in the container's panel
 * colours.
 */
#include "ui/floating_tiles/FloatingTabComponent.h"

#include "ui/floating_tiles/FloatingTileButtons.h"
#include "ui/floating_tiles/FloatingTileLayout.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/notification/text/BoundedJson.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/ModalDialogs.h"

#include <cmath>

namespace ovra
{
namespace
{
/** The flags JUCE 7 sets for the extra mouse buttons (it names no constants for them). */
constexpr int backButtonFlag = 128;
constexpr int forwardButtonFlag = 256;

// The two bars overlap in the middle; the path's default non-zero winding keeps that square
// filled.
juce::Path createPlusShape()
{
    juce::Path p;
    p.addRectangle (4.0f, 0.0f, 2.0f, 10.0f);
    p.addRectangle (0.0f, 4.0f, 10.0f, 2.0f);
    return p;
}

// Serves both the measuring and the drawing of tab texts, so the widths fit what is drawn.
juce::Font tabFont()
{
    return EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f);
}
} // namespace

// ==================================================================================== close button

FloatingTabComponent::CloseButton::CloseButton()
    : juce::ShapeButton ("Close", juce::Colour (0x33FFFFFFu), juce::Colour (0xCCFFFFFFu), juce::Colours::white)
{
    // The tile's own cross, kept in proportion, with the button's drop shadow.
    setShape (FloatingTile::CloseButton::createShape(), false, true, true);
    addListener (this);
}

FloatingTabComponent::CloseButton::~CloseButton()
{
    removeListener (this);
}

void FloatingTabComponent::CloseButton::buttonClicked (juce::Button*)
{
    // The cross is a child of its tab button, so the parent tells which tab was clicked. The index
    // is looked up at the click because it shifts when earlier tabs are removed.
    auto* tabButton = dynamic_cast<juce::TabBarButton*> (getParentComponent());
    auto* tabs = findParentComponentOfClass<FloatingTabComponent>();

    if (tabButton == nullptr || tabs == nullptr)
        return;

    auto& bar = tabs->getTabbedButtonBar();

    for (int i = bar.getNumTabs(); --i >= 0;)
    {
        if (bar.getTabButton (i) == tabButton)
        {
            // The tab (and this button with it) may go: nothing of this after the call.
            tabs->closeTab (i);
            return;
        }
    }
}

// ==================================================================================== look and feel

juce::Path FloatingTabComponent::LookAndFeel::createTabShape (juce::Rectangle<float> r)
{
    // The two top corners are cut off by 3 across and 3 down, and the top edge lies 1 below the
    // rectangle's.
    juce::Path p;
    p.startNewSubPath (r.getX(), r.getY() + 4.0f);
    p.lineTo (r.getX() + 3.0f, r.getY() + 1.0f);
    p.lineTo (r.getRight() - 3.0f, r.getY() + 1.0f);
    p.lineTo (r.getRight(), r.getY() + 4.0f);
    p.lineTo (r.getRight(), r.getBottom());
    p.lineTo (r.getX(), r.getBottom());
    p.closeSubPath();
    return p;
}

int FloatingTabComponent::LookAndFeel::getTabButtonBestWidth (juce::TabBarButton& button, int)
{
    // The extra 48 leaves room for the margins and the cross. A text 60 wide gives a button of
    // 108: the text runs from 5 to 65 and the cross from 90 to 106.
    return (int) (tabFont().getStringWidthFloat (button.getButtonText()) + 48.0f);
}

namespace
{
/** Measuring a text with the tab font is what a layout of many tabs spends its time on. */
class TabButtonWithKnownLength : public juce::TabBarButton
{
public:
    using juce::TabBarButton::TabBarButton;

    int getBestTabLength (int depth) override
    {
        auto* lookAndFeel = &getLookAndFeel();

        // The kept length is valid for one look and feel, depth and text. Anything else that comes
        // to influence the width, such as a font that varies at run time, has to join this test.
        if (lookAndFeel != measuredWith || depth != measuredDepth || getButtonText() != measuredText)
        {
            measuredLength = juce::TabBarButton::getBestTabLength (depth);
            measuredWith = lookAndFeel;
            measuredDepth = depth;
            measuredText = getButtonText();
        }

        return measuredLength;
    }

private:
    // Null equals no look and feel in use, so the first call always measures.
    const juce::LookAndFeel* measuredWith = nullptr;
    int measuredDepth = -1, measuredLength = 0;
    juce::String measuredText;
};
} // namespace

juce::TabBarButton* FloatingTabComponent::createTabButton (const juce::String& tabName, int)
{
    // The tab bar takes ownership of the new button.
    return new TabButtonWithKnownLength (tabName, getTabbedButtonBar());
}

juce::Rectangle<int> FloatingTabComponent::LookAndFeel::getTabButtonExtraComponentBounds (const juce::TabBarButton& button,
                                                                                       juce::Rectangle<int>&,
                                                                                       juce::Component&)
{
    return { button.getWidth() - 18, 2, 16, 16 };
}

void FloatingTabComponent::LookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    if (isMouseOver)
    {
        g.setColour (juce::Colour (0x13FFFFFFu));
        // The highlight is 20 high, the same height at which paint starts its stripe.
        g.fillPath (createTabShape ({ 0.0f, 0.0f, (float) button.getWidth(), 20.0f }));
    }

    auto* tabs = button.findParentComponentOfClass<FloatingTabComponent>();
    g.setColour (tabs != nullptr ? tabs->getPanelColour (textColour) : juce::Colours::white);
    g.setFont (tabFont());
    g.drawText (button.getButtonText(), 5, 2, button.getWidth() - 10, button.getHeight() - 4,
                juce::Justification::centredLeft, true);
}

void FloatingTabComponent::LookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int, int)
{
    // With no current tab the index is -1 and there is no front button, so nothing is drawn.
    auto* front = bar.getTabButton (bar.getCurrentTabIndex());
    auto* tabs = bar.findParentComponentOfClass<FloatingTabComponent>();

    if (front == nullptr || tabs == nullptr)
        return;

    g.setColour (tabs->getPanelColour (itemColour1));
    g.fillPath (createTabShape (front->getBounds().toFloat()));
}

// ==================================================================================== container

FloatingTabComponent::FloatingTabComponent (FloatingTile* parent)
    : FloatingTileContainer (parent),
      juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      addButton ("Add Column", juce::Colour (0xB3FFFFFFu), juce::Colours::white, juce::Colours::white)
{
    const int device = getCurrentDeviceType();
    // Device types 0 and 1 have their own greys; for other types the background and the tab colour
    // are transparent black.
    setDefaultPanelColour (bgColour, device == 0 ? juce::Colour (0xFF515151u)
                                                 : device == 1 ? juce::Colour (0xFF898989u) : juce::Colour());
    setDefaultPanelColour (itemColour1, device == 0 || device == 1 ? juce::Colour (0xFF666666u) : juce::Colour());
    setDefaultPanelColour (textColour, juce::Colours::white);

    // Stretched to the button, with a drop shadow (black at alpha 0x7F, radius 3).
    addButton.setShape (createPlusShape(), false, false, true);
    addAndMakeVisible (addButton);
    addButton.addListener (this);

    setOutline (0);
    setTabBarDepth (tabBarDepth);
    getTabbedButtonBar().setLookAndFeel (&tabLookAndFeel);
    setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);

    // With a parent the container starts out with one tile in one tab; without one it stays empty,
    // as there is no main controller to hand on.
    if (parent != nullptr)
        addFloatingTile (new FloatingTile (parent->getMainController(), this));
}

FloatingTabComponent::~FloatingTabComponent()
{
    {
        // The tiles are cleared in the destructor's body because virtual calls reach this class's
        // overrides only until it has finished.
        const ScopedTileChange change (*this);
        clear();
    }

    addButton.removeListener (this);
    // The bar belongs to the base class and outlives tabLookAndFeel, a member of this class, so it
    // has to let go of it here.
    getTabbedButtonBar().setLookAndFeel (nullptr);
}

juce::var FloatingTabComponent::toDynamicObject() const
{
    auto object = FloatingTileContainer::toDynamicObject();
    storePropertyInObject (object, CurrentTab, getCurrentTabIndex());
    return object;
}

void FloatingTabComponent::fromDynamicObject (const juce::var& object)
{
    // A layout the bounds refuse leaves the tabs as they are (the base says why).
    if (auto* shell = getParentShell(); shell != nullptr && shell->checkLayoutHere (object).failed())
    {
        FloatingTileContainer::fromDynamicObject (object);
        return;
    }

    {
        // The old tiles and tabs go before the base reads the new ones; leftover tabs would break
        // the match between tab index and tile index.
        const ScopedTileChange change (*this);
        clear();
        clearTabs();
    }

    FloatingTileContainer::fromDynamicObject (object);

    const auto current = getPropertyWithDefault (object, CurrentTab);
    const bool isNumber = current.isInt() || current.isInt64() || (current.isDouble() && std::isfinite ((double) current));
    // Read after the base has made the tabs, since the index is checked against their number.
    // Text, infinite and very large values become -1, the last because they would not fit an int.
    // A stored 5 with three tabs also ends as -1, which selects none.
    const int index = isNumber && std::abs ((double) current) < 1.0e9 ? (int) current : -1;
    setCurrentTabIndex (juce::isPositiveAndBelow (index, getNumTabs()) ? index : -1);
}

juce::var FloatingTabComponent::getDefaultProperty (int index) const
{
    return index == CurrentTab ? juce::var (-1) : FloatingTileContainer::getDefaultProperty (index);
}

juce::Identifier FloatingTabComponent::getDefaultablePropertyId (int index) const
{
    return index == CurrentTab ? juce::Identifier ("CurrentTab") : FloatingTileContainer::getDefaultablePropertyId (index);
}

juce::Rectangle<int> FloatingTabComponent::getContainerBounds() const
{
    // The tiles get the area below the bar; a component lower than the bar gives a height of 0
    // instead of a negative one.
    return { 0, tabBarDepth, getWidth(), juce::jmax (0, getHeight() - tabBarDepth) };
}

void FloatingTabComponent::refreshOwnLayout()
{
    // Called directly because setting unchanged bounds does not trigger a tile's resized, and its
    // inside may still need a new layout.
    if (auto* current = dynamic_cast<FloatingTile*> (getCurrentContentComponent()))
        current->resized();

    resized();
}

int FloatingTabComponent::indexOfTab (const FloatingTile* tile)
{
    for (int i = 0; i < getNumTabs(); ++i)
        if (getTabContentComponent (i) == tile)
            return i;

    // componentRemoved takes -1 to mean that the tile has no tab to remove.
    return -1;
}

void FloatingTabComponent::componentAdded (FloatingTile* tile, int)
{
    // Added under the name it shows: a rename lays the whole bar out again.
    auto* panel = tile->getCurrentFloatingPanel();
    const auto shown = panel != nullptr ? panel->getDisplayTitle() : juce::String();
    // The last argument leaves the tile's ownership alone: removing the tab does not delete the
    // tile.
    addTab (shown.isNotEmpty() ? shown : juce::String ("Untitled"), juce::Colours::transparentBlack, tile, false);
    const int index = getNumTabs() - 1;
    auto& bar = getTabbedButtonBar();

    // The tab button owns the cross from here on and deletes it along with itself.
    if (auto* button = bar.getTabButton (index))
        button->setExtraComponent (new CloseButton(), juce::TabBarButton::afterText);

    // Clicks anywhere inside the tab's tile reach mouseDown too (the extra mouse buttons).
    tile->addMouseListener (this, true);

    // While a layout is read, the names and the bar are laid out once when every tab is there
    // (resized, from the container's refresh), and the read sets the current tab: doing it per
    // tab made reading n tabs cost n layouts of n tabs.
    if (isChangingTiles())
        return;

    auto title = tile->getCurrentFloatingPanel() != nullptr ? tile->getCurrentFloatingPanel()->getCustomTitle() : juce::String();

    if (title.isEmpty())
        title = "Untitled";

    // The one button's text, not getTabNames(), which copies every tab's name.
    if (auto* button = bar.getTabButton (index); button != nullptr && button->getButtonText() != title)
        setTabName (index, title);

    setCurrentTabIndex (getNumTabs() - 1);
    notifySiblingChange();
    resized();
    repaint();
}

void FloatingTabComponent::componentRemoved (FloatingTile* tile)
{
    const int index = indexOfTab (tile);

    if (index >= 0)
        removeTab (index);

    tile->removeMouseListener (this);
    // The last remaining tab comes to the front; with none left the index is -1, which means no
    // current tab.
    setCurrentTabIndex (getNumTabs() - 1);
    notifySiblingChange();
    resized();
    repaint();
}

void FloatingTabComponent::resized()
{
    auto* shell = getParentShell();

    // Layout calls can come before the component has a place or its tile has a panel, and the code
    // below relies on the shell.
    if (getParentComponent() == nullptr || shell == nullptr || shell->getCurrentFloatingPanel() == nullptr)
        return;

    juce::TabbedComponent::resized();
    auto& bar = getTabbedButtonBar();

    // While tiles are being added or removed the two counts can differ for a moment. Only when
    // they agree can tab i be named after tile i.
    if (getNumTabs() == getNumComponents() && getNumTabs() != 0)
    {
        // Read once: getTabNames() copies every name, and asking it per tab made each layout
        // quadratic (and reading a container of n tabs cubic).
        const auto names = bar.getTabNames();

        for (int i = 0; i < getNumTabs(); ++i)
        {
            auto* panel = getComponent (i)->getCurrentFloatingPanel();
            auto name = panel != nullptr ? panel->getDisplayTitle() : juce::String();

            if (name.isEmpty())
                name = "Untitled";

            // Setting a name lays out the bar again, so unchanged names are passed over.
            if (names[i] != name)
                setTabName (i, name);

            // A container that is not dynamic offers no closing: passing null makes the tab button
            // delete its cross.
            if (! isDynamic())
                if (auto* button = bar.getTabButton (i); button != nullptr && button->getExtraComponent() != nullptr)
                    button->setExtraComponent (nullptr, juce::TabBarButton::afterText);
        }
    }

    // Nothing here shows it again once the container was read as not dynamic.
    if (! isDynamic())
        addButton.setVisible (false);

    const bool foldButton = shell->showsFoldButton();
    const int offset = foldButton ? 16 : 0;

    // Has to follow the base's resized, which places the bar itself and would undo the shift.
    if (foldButton)
        bar.setTopLeftPosition (16, bar.getY());

    int x = foldButton ? 18 : 2;

    // Tab bounds are relative to the bar, so the bar's shift is added. A last tab that ends at 100
    // puts the button at 104, or at 16 + 100 + 4 = 120 beside a fold button. Without tabs it sits
    // at 2 or 18.
    if (auto* last = bar.getTabButton (getNumTabs() - 1))
        x = offset + last->getRight() + 4;

    addButton.setBounds (x, 2, 16, 16);
}

void FloatingTabComponent::paint (juce::Graphics& g)
{
    g.setColour (getPanelColour (bgColour));
    g.fillRect (0, 0, getWidth(), tabBarDepth);
    g.setColour (getPanelColour (itemColour1));
    // The stripe has the same colour as the front tab, so the two read as one shape.
    g.fillRect (0, 20, getWidth(), 4);
}

void FloatingTabComponent::mouseDown (const juce::MouseEvent& e)
{
    if (getNumTabs() <= 1)
        return;

    const int current = getCurrentTabIndex();

    // The extra mouse buttons stop at the ends and do not wrap: with three tabs, forward from
    // index 2 stays at 2. With no current tab, index -1, both directions lead to tab 0.
    if (e.mods.testFlags (forwardButtonFlag))
        setCurrentTabIndex (juce::jmin (current + 1, getNumTabs() - 1));
    else if (e.mods.testFlags (backButtonFlag))
        setCurrentTabIndex (juce::jmax (current - 1, 0));
}

void FloatingTabComponent::buttonClicked (juce::Button*)
{
    if (auto* shell = getParentShell())
        addFloatingTile (new FloatingTile (shell->getMainController(), this));
}

void FloatingTabComponent::closeTab (int tabIndex)
{
    auto* tile = getComponent (tabIndex);

    if (tile == nullptr)
        return;

    // An empty tile has nothing to lose, so it goes without a question.
    if (tile->isEmpty())
    {
        removeFloatingTile (tile);
        return;
    }

    const auto title = tile->getCurrentFloatingPanel() != nullptr ? tile->getCurrentFloatingPanel()->getDefaultTitle()
                                                                   : juce::String();
    // The container can be deleted while the question is open, so the pointer is tested after the
    // answer and before any member is used.
    juce::Component::SafePointer<juce::Component> safe (this);

    if (showYesNoWindow ("Delete tab", "Do you want to delete the tab " + title, 2) && safe != nullptr)
        removeFloatingTile (tile);
}

juce::PopupMenu FloatingTabComponent::createTabMenu()
{
    juce::PopupMenu m;
    // The ids are the cases of performTabMenuAction; an item added here without a case there does
    // nothing when chosen.
    m.addItem (RenameTab, "Rename Tab");
    m.addSeparator();
    m.addItem (ExportTabAsJson, "Export Tab as JSON");
    m.addItem (ReplaceTabWithClipboard, "Replace Tab with JSON in clipboard");
    return m;
}

void FloatingTabComponent::popupMenuClickOnTab (int tabIndex, const juce::String&)
{
    auto menu = createTabMenu();
    menu.setLookAndFeel (&popupLookAndFeel);

    // The menu is shown asynchronously and its result arrives after this method has returned, by
    // which time the container may be gone. A menu closed without a choice reports 0, which is no
    // item's id.
    juce::Component::SafePointer<FloatingTabComponent> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options(), [safe, tabIndex] (int result) {
        if (safe != nullptr)
            safe->performTabMenuAction (tabIndex, result);
    });
}

void FloatingTabComponent::performTabMenuAction (int tabIndex, int itemId)
{
    auto* tile = getComponent (tabIndex);
    auto* panel = tile != nullptr ? tile->getCurrentFloatingPanel() : nullptr;

    if (panel == nullptr)
        return;

    switch (itemId)
    {
        case RenameTab:
            // A cancelled prompt answers an empty name, which clears the custom title.
            panel->setCustomTitle (getCustomName ("Tab", "Enter the tab name"));
            getTabbedButtonBar().repaint();
            break;

        case ExportTabAsJson:
            // Writes the panel's layout object as text, the kind of object that the replace
            // command reads back from the clipboard.
            juce::SystemClipboard::copyTextToClipboard (BoundedJson::toString (panel->toDynamicObject(), false, 8));
            break;

        case ReplaceTabWithClipboard:
        {
            // Text from the clipboard is outside data: bounded reading and the layout limits
            // first; a refused text leaves the tab as it is and the console says why.
            juce::var layout;
            auto parsed = FloatingTileLayout::parseText (juce::SystemClipboard::getTextFromClipboard(), layout);

            // An empty clipboard reads as nothing, which would empty the tab.
            if (parsed.wasOk() && layout.getDynamicObject() == nullptr)
                parsed = juce::Result::fail ("the clipboard holds no layout object");

            if (parsed.failed())
                tile->writeToConsole ("The tab was not replaced: " + parsed.getErrorMessage());
            else
                tile->setContent (layout); // checks the limits of the tree around the tab, says why
            break;
        }

        default: break;
    }
}
} // namespace ovra
