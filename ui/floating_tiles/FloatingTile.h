#pragma once

#include "ui/floating_tiles/FloatingTileContentFactory.h"
#include "ui/look_and_feel/PopupLookAndFeel.h"

#include <functional>

namespace ovra
{
class FloatingTileContainer;
class FloatingTilePopup;

/** The component the editor's surface is built from: it holds exactly one panel and the layout
    data its owning container places it by. A panel may be a container holding further tiles, so a
    layout is a tree of tiles stored as one nested JSON object (the tile writes nothing of its
    own; its layout travels as its panel's "LayoutData"). The tile without an owning container is
    the root.

    Layout JSON comes from scripts, presets and the clipboard: every layout passes one bounded
    check (FloatingTileLayout::check) before anything of it is built, and a refused layout leaves
    the tile with the panel it had.

    The tile draws the visible frame of its panel: the 16-pixel title bar with the panel's title,
    the fold button (a tile inside a resizable container collapses to 16 pixels), the close button
    (empties the tile, or removes an empty one from a container the user may edit) and the red
    tint while the close button is hovered.

    Owned by whoever made it (the editor, a container, the scripted floating-tile component).
    Message thread only. */
class FloatingTile : public juce::Component
{
public:
    /** Where a tile sits. */
    enum ParentType
    {
        Root = 0,
        InVerticalTile,   ///< children side by side
        InHorizontalTile, ///< children stacked from top to bottom
        InTabs,
        InOtherContainer
    };

    class FoldButton;  // ui/floating_tiles/FloatingTileButtons.h
    class CloseButton; // ui/floating_tiles/FloatingTileButtons.h

    /** The panels of one class below a tile, in pre-order (ui/floating_tiles/FloatingTileIterator.h). */
    template <class ContentType>
    class Iterator;

    /** The look of popup menus that panels open from inside a tile: a tinted section header and
        roomier items than the base's. */
    class TilePopupLookAndFeel : public PopupLookAndFeel
    {
    public:
        TilePopupLookAndFeel() = default;

        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                         const juce::String& sectionName) override;
        void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                        int& idealWidth, int& idealHeight) override;
    };

    /** A component that shows tiles on a background of its own (the scripted interface, the root
        popup): a tile inside one fills itself with its panel's "bgColour" instead of the frame's
        grey. */
    struct PanelColourBackground
    {
        virtual ~PanelColourBackground() = default;
    };

    /** The tile's layout ("ID", "Size", "Folded", "Visible", "ForceFoldButton", "MinSize"): one
        JSON object, read and written in place and shared with the JSON it was read from. */
    class LayoutData : public ObjectWithDefaultProperties
    {
    public:
        enum Property
        {
            ID = 0,
            Size,
            Folded,
            Visible,
            ForceFoldButton,
            MinSize,
            numLayoutProperties
        };

        LayoutData() { resetToDefaults(); }

        /** The layout object itself, shared, not a copy. */
        juce::var toDynamicObject() const override { return layoutObject; }

        /** The layout object becomes the one the argument holds (shared); without an object, a new
            empty one (every property then reads its default). */
        void fromDynamicObject (const juce::var& object) override;

        juce::var getDefaultProperty (int index) const override;
        int getNumDefaultableProperties() const override { return numLayoutProperties; }
        juce::Identifier getDefaultablePropertyId (int index) const override;

        /** A new layout object holding all six keys at their defaults. */
        void resetToDefaults();

        /** "ID"; "anonymous" when empty. */
        juce::Identifier getTileId() const;

        /** "Size": above 0 absolute pixels, 0 or below a relative share; a value that is not a
            finite number reads as the default, -0.5. */
        double getSize() const;
        void setSize (double newSize);
        bool isAbsoluteSize() const { return getSize() > 0.0; }

        /** "Folded": -1 cannot fold, 0 unfolded, above 0 folded. */
        bool isFolded() const { return getFoldState() > 0; }
        bool canBeFolded() const { return getFoldState() >= 0; }
        int getFoldState() const { return (int) getProperty (Folded); }
        void setFoldState (int newState);

        bool isVisibleInLayout() const { return (bool) getProperty (Visible); }
        void setVisibleInLayout (bool shouldBeVisible);

        bool mustShowFoldButton() const { return (bool) getProperty (ForceFoldButton); }

        /** "MinSize": the size under which the owning container hides the tile, -1 for none. */
        int getMinSize() const { return (int) getProperty (MinSize); }

        juce::var getProperty (int index) const { return getPropertyWithDefault (layoutObject, index); }
        void setProperty (int index, const juce::var& value) { storePropertyInObject (layoutObject, index, value); }

    private:
        juce::var layoutObject;
    };

    /** A tile of main controller mc inside owner (null for the root), built from the JSON (void:
        an empty panel). */
    FloatingTile (MainController* mc, FloatingTileContainer* owner, const juce::var& json = juce::var());
    ~FloatingTile() override;

    /** Replaces the panel by the one the JSON describes, which then reads the JSON (void gives an
        empty panel). A layout the bounded check refuses changes nothing; the reason is written to
        the console and returned. */
    juce::Result setContent (const juce::var& json);

    /** Replaces the panel by a new one of that type with its constructor's settings; the layout
        stays, except that a tile holding a container cannot fold. */
    void setNewContent (const juce::Identifier& panelTypeId);

    FloatingTileContent* getCurrentFloatingPanel() const noexcept { return content.get(); }
    LayoutData& getLayoutData() noexcept { return layoutData; }
    const LayoutData& getLayoutData() const noexcept { return layoutData; }
    FloatingTileContainer* getOwningContainer() const noexcept { return owningContainer; }
    MainController* getMainController() const noexcept { return mainController; }
    FloatingTileContent::Factory& getPanelFactory() noexcept { return panelFactory; }
    const FloatingTileContent::Factory& getPanelFactory() const noexcept { return panelFactory; }

    ParentType getParentType() const;

    /** The root of the tree; null when a container on the way has no tile. */
    FloatingTile* getRootFloatingTile();

    /** Makes the root's container, if the root holds one, lay its whole tree out again. */
    void refreshRootLayout();

    /** Shows a component in the root's popup (the popup takes ownership of it), pointing at the
        point of the attached component (in its coordinates): the popup shown fades out over
        150 ms and is deleted at once, and the new one fades in. Null closes the popup. Returns the
        popup now shown (null after closing). Popups of every tile of a tree live in its root. */
    FloatingTilePopup* showComponentInRootPopup (juce::Component* component, juce::Component* attachedComponent,
                                                 juce::Point<int> point);

    /** What makes the editor of a panel's JSON (the panel folder registers it with its panel
        types, as the editor is one of its classes); without one the tile menu offers no editor. */
    using PanelEditorCreator = std::function<juce::Component* (FloatingTileContent*)>;
    static void setPanelEditorCreator (PanelEditorCreator creator);

    /** The tile's own menu, opened by a right-click on its title bar, or on the tile where its
        panel leaves the clicks to it (an empty panel, a container's free area); the innermost
        tile around the click answers. Its one item opens the JSON editor of the panel. */
    void showTileMenu (juce::Point<int> position);

    /** The JSON editor of the panel (300 x 400) in the root popup, pointing at the position of
        this tile; null without an editor creator. */
    FloatingTilePopup* openJsonEditor (juce::Point<int> position);

    /** The ids of the tile menu. */
    enum TileMenuItem
    {
        editJsonItem = 1
    };

    static constexpr int jsonEditorWidth = 300, jsonEditorHeight = 400;

    /** The popup this tile shows (only a root tile shows one), or null. */
    FloatingTilePopup* getCurrentPopup() const noexcept { return currentPopup.get(); }

    /** The fades of the root popup. */
    static constexpr int popupFadeMilliseconds = 150;

    /** Turns the panel's fixed size in its parent's direction into an absolute layout size. */
    void applyFixedPanelSize();

    /** The root's settings flag (always true). */
    bool isLayoutModeEnabled() const;

    /** Whether the tile draws its 16-pixel title bar (which panels leave free). */
    bool showsTitleBar() const;

    /** Whether the fold button is shown: forced by "ForceFoldButton", or a foldable tile outside
        tabs that sits in a vertical tile or shows a title bar. */
    bool showsFoldButton() const;

    /** Whether the close button is shown (never for containers, the root, tiles of a container the
        user may not edit, or the last empty tile of a container). */
    bool showsCloseButton() const;

    /** The tile has an owning container and that container is dynamic. */
    bool isEditable() const;

    /** The fold button's shape (pointing right, or down when unfolded in a horizontal tile or
        folded elsewhere) and its tooltip. */
    void refreshFoldButton();

    /** The buttons' tooltips, and both buttons brought in front of the panel. */
    void refreshButtons();

    /** Who takes clicks: an empty panel leaves them to the tile, any other panel (but a container,
        and a spacer, which takes none) takes them itself. */
    void refreshMouseClickTarget();

    /** The icon of the panel's type; for a container with tiles, its first tile's icon. */
    juce::Path getIcon() const;

    /** The panel below start whose tile carries that "ID" (the start tile's own panel never
        counts), or null. */
    static FloatingTileContent* findTileWithId (FloatingTile* start, const juce::Identifier& id);

    /** The title area between the buttons, as resized last computed it. */
    int getTitleAreaLeft() const noexcept { return titleAreaLeft; }
    int getTitleAreaRight() const noexcept { return titleAreaRight; }

    /** Whether the red close highlight is drawn over the panel. */
    bool isCloseHighlighted() const noexcept { return closeHighlight; }
    void setCloseHighlight (bool shouldHighlight);

    FoldButton* getFoldButton() const noexcept { return foldButton.get(); }
    CloseButton* getCloseButton() const noexcept { return closeButton.get(); }
    TilePopupLookAndFeel& getTilePopupLookAndFeel() noexcept { return popupLookAndFeel; }

    /** Folds or unfolds the tile (a tile that cannot fold stays); a resizable owner slides its
        tiles to their new places. */
    void toggleFold();

    /** What the close button does: an empty panel's tile leaves its container; any other panel
        fades out and an empty one with the six layout defaults takes its place. */
    void closePanel();

    /** The panel is an empty panel ("Empty"). */
    bool isEmpty() const;

    /** The panel as a container, or null. */
    FloatingTileContainer* getContainer() const;

    /** The bounded check for a layout that would replace this tile's panel: the containers above
        the tile and the tiles of the rest of its tree count toward the limits. */
    juce::Result checkLayoutHere (const juce::var& layout) const;

    /** The tiles of this tile's subtree, itself included. */
    int getNumTilesInSubtree() const;

    /** Writes a line to the main controller's console (nothing without one). */
    void writeToConsole (const juce::String& message) const;

    /** The height of the title bar. */
    static constexpr int titleBarHeight = 16;

    /** The fade of a closed panel. */
    static constexpr int closeFadeMilliseconds = 300;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    /** Clicks that containers pass on, and clicks on an empty panel, land here; nothing happens. */
    void mouseDown (const juce::MouseEvent&) override {}

private:
    /** The new panel replaces the old one (which is deleted) and becomes a visible child. */
    void replaceContent (FloatingTileContent* newContent);

    /** Fades the current popup out on a proxy image and hides it (it is deleted by the caller). */
    void fadeOutPopup();

    MainController* mainController;
    LayoutData layoutData;
    TilePopupLookAndFeel popupLookAndFeel;
    bool closeHighlight = false;
    bool layoutModeEnabled = true;
    int titleAreaLeft = 0, titleAreaRight = 0;
    std::unique_ptr<FoldButton> foldButton;
    std::unique_ptr<CloseButton> closeButton;
    std::unique_ptr<FloatingTileContent> content;
    FloatingTileContainer* owningContainer;
    FloatingTileContent::Factory panelFactory;
    std::unique_ptr<FloatingTilePopup> currentPopup;
    std::unique_ptr<juce::MouseListener> menuOpener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTile)
};
} // namespace ovra
