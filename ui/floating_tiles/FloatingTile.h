#pragma once

#include "ui/floating_tiles/FloatingTileContentFactory.h"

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

    /** Shows a component in the root's popup. The root popup is still to come: for now nothing is
        shown or closed and the answer is null. */
    FloatingTilePopup* showComponentInRootPopup (juce::Component* component, juce::Component* attachedComponent,
                                                 juce::Point<int> point);

    /** Turns the panel's fixed size in its parent's direction into an absolute layout size. */
    void applyFixedPanelSize();

    /** The root's settings flag (always true). */
    bool isLayoutModeEnabled() const;

    /** Whether the tile draws its 16-pixel title bar (which panels leave free). */
    bool showsTitleBar() const;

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

    void resized() override;

    /** Clicks that containers pass on, and clicks on an empty panel, land here; nothing happens. */
    void mouseDown (const juce::MouseEvent&) override {}

private:
    /** The new panel replaces the old one (which is deleted) and becomes a visible child. */
    void replaceContent (FloatingTileContent* newContent);

    /** After a new panel: its fixed size, the siblings and the owning container's layout. */
    void contentChanged();

    MainController* mainController;
    LayoutData layoutData;
    bool layoutModeEnabled = true;
    std::unique_ptr<FloatingTileContent> content;
    FloatingTileContainer* owningContainer;
    FloatingTileContent::Factory panelFactory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTile)
};
} // namespace ovra
