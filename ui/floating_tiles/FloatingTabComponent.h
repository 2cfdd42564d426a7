#pragma once

#include "ui/floating_tiles/FloatingTileContainer.h"

namespace ovra
{
/** The container that shows its tiles as tabs ("Tabs"): one tab per child tile in list order,
    only the current tab's tile visible below a 24-pixel tab bar. Each tab carries a close button,
    an add button follows the last tab (both only while the container is dynamic), a right click
    on a tab opens the tab menu (rename, export as JSON, replace from the clipboard), and the
    forward and back mouse buttons step through the tabs. Adds "CurrentTab" to the container keys.

    The container keeps ownership of its tiles; the tabbed component never deletes them. Owned by
    its tile. Message thread only. */
class FloatingTabComponent : public FloatingTileContainer,
                             public juce::TabbedComponent,
                             private juce::Button::Listener
{
public:
    /** The button on a tab that closes it: at once for an empty panel, after a question through
        the modal seam ("Delete tab") for any other. Owned by the tab's button. */
    class CloseButton : public juce::ShapeButton,
                        private juce::Button::Listener
    {
    public:
        CloseButton();
        ~CloseButton() override;

    private:
        void buttonClicked (juce::Button*) override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButton)
    };

    /** The tab bar's drawing: cut-corner tabs with bold texts in the container's colours. */
    class LookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        int getTabButtonBestWidth (juce::TabBarButton& button, int tabDepth) override;
        juce::Rectangle<int> getTabButtonExtraComponentBounds (const juce::TabBarButton& button,
                                                               juce::Rectangle<int>& textArea,
                                                               juce::Component& extraComponent) override;
        void drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown) override;
        void drawTabAreaBehindFrontButton (juce::TabbedButtonBar& bar, juce::Graphics& g, int w, int h) override;

        /** The outline of a tab: the rectangle with its two upper corners cut off by 3 pixels. */
        static juce::Path createTabShape (juce::Rectangle<float> r);
    };

    /** The ids of the tab menu's items. */
    enum TabMenuItem
    {
        RenameTab = 1,
        ExportTabAsJson,
        ReplaceTabWithClipboard
    };

    enum TabPropertyId
    {
        CurrentTab = numContainerProperties,
        numTabProperties
    };

    explicit FloatingTabComponent (FloatingTile* parent);
    ~FloatingTabComponent() override;

    static juce::Identifier getPanelId() { return "Tabs"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    juce::String getDefaultTitle() const override { return {}; }

    FloatingTile::ParentType getParentTypeOfTiles() const override { return FloatingTile::InTabs; }

    juce::var toDynamicObject() const override;

    /** The old tiles and tabs go, the container keys are read, and tab "CurrentTab" becomes
        current (missing or out of range: no tab is current and no tile shows). */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numTabProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    /** The area below the tab bar. */
    juce::Rectangle<int> getContainerBounds() const override;

    /** The current tab's tile and the tab bar are laid out again. */
    void refreshOwnLayout() override;

    void componentAdded (FloatingTile* tile, int index) override;
    void componentRemoved (FloatingTile* tile) override;

    /** The items of the tab menu. */
    static juce::PopupMenu createTabMenu();

    /** What a chosen item of the tab menu does to the tile of that tab (0: nothing). The real
        menu is shown asynchronously and ends here; tests call it directly. */
    void performTabMenuAction (int tabIndex, int itemId);

    /** The close button of a tab, which asks for that tab's tile to go. */
    void closeTab (int tabIndex);

    juce::ShapeButton& getAddButton() noexcept { return addButton; }

    /** The height of the tab bar. */
    static constexpr int tabBarDepth = 24;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A tab button that keeps its best length while its text and look-and-feel stay: the bar
        asks every button for it on each layout, and each added tab lays the bar out again. */
    juce::TabBarButton* createTabButton (const juce::String& tabName, int tabIndex) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void popupMenuClickOnTab (int tabIndex, const juce::String& tabName) override;

private:
    void buttonClicked (juce::Button*) override;

    /** The tab whose content is the tile, or -1. */
    int indexOfTab (const FloatingTile* tile);

    juce::ShapeButton addButton;
    PopupLookAndFeel popupLookAndFeel;
    LookAndFeel tabLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTabComponent)
};
} // namespace ovra
