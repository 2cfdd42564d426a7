#pragma once

#include "ui/floating_tiles/FloatingTileContainer.h"

namespace ovra
{
/** A row (or column) of icon buttons that show and hide other tiles of the same container
    ("VisibilityToggleBar"). "IconIds" names the tiles it controls by their layout "ID"; ids are
    kept pending until every one names a tile of the container's tree, and meanwhile (or without
    ids) the bar shows an icon for every eligible tile of its container. Icons are rebuilt from
    scratch whenever the container adds or removes a tile. Owned by its tile. Message thread only. */
class VisibilityToggleBar : public FloatingTileContent,
                            public juce::Component
{
public:
    /** One tile's button: its icon, bright while the tile is visible, faint while hidden. */
    class Icon : private juce::Button::Listener,
                 public juce::Component
    {
    public:
        explicit Icon (FloatingTile* controlledTile);
        ~Icon() override;

        /** The tooltip ("Hide " or "Show " and the tile's title) and the colours of the state. */
        void updateState();

        bool isActive() const noexcept { return active; }
        FloatingTile* getControlledTile() const noexcept { return tile.getComponent(); }
        juce::ShapeButton& getButton() noexcept { return button; }

        /** The button's colours, hidden state then visible state (normal, over, down). */
        static constexpr juce::uint32 hiddenColours[3] = { 0x66FFFFFFu, 0x7FFFFFFFu, 0x99FFFFFFu };
        static constexpr juce::uint32 visibleColours[3] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };

        void resized() override;

    private:
        void buttonClicked (juce::Button*) override;

        bool active = true;
        juce::ShapeButton button;
        juce::Component::SafePointer<FloatingTile> tile;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Icon)
    };

    enum BarPropertyId
    {
        Alignment = numPanelProperties,
        IconIds,
        numBarProperties
    };

    /** The alignment that centres the icons; any other starts them at the edge. */
    static constexpr int centred = 36;

    explicit VisibilityToggleBar (FloatingTile* parent);
    ~VisibilityToggleBar() override;

    static juce::Identifier getPanelId() { return "VisibilityToggleBar"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return false; }
    int getFixedPanelWidth() const override { return 32; }
    int getFixedPanelHeight() const override { return 26; }

    /** Resolves pending ids (all or none) and rebuilds the icons. */
    void siblingAmountChanged() override;

    /** The panel keys, then "IconIds" (the ids of the controlled tiles that still exist, empty
        while the bar shows the whole container) and "Alignment", both always. */
    juce::var toDynamicObject() const override;

    /** The panel keys, "Alignment", and every id of "IconIds" appended to the pending ids. */
    void fromDynamicObject (const juce::var& object) override;

    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numBarProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    /** Deletes the icons and makes one per controlled tile, or per tile of the container when no
        tile is controlled. */
    void rebuildIcons();

    /** An icon for the tile, unless it is the bar's own tile, an empty panel or a spacer. */
    void addIcon (FloatingTile* tile);

    int getNumIcons() const noexcept { return icons.size(); }
    Icon* getIcon (int index) const { return icons[index]; }
    const juce::StringArray& getPendingIconIds() const noexcept { return pendingIconIds; }
    int getNumControlledTiles() const noexcept { return controlledTiles.size(); }

    /** The largest icon, and the gap between icons. */
    static constexpr int maxIconSize = 40;
    static constexpr int iconGap = 5;

    /** The ids one bar reads at most (more is outside data gone wrong; the rest is dropped). */
    static constexpr int maxIconIds = 1024;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::StringArray pendingIconIds;
    int alignment = centred;
    juce::Component::SafePointer<juce::Component> container;
    juce::Array<juce::Component::SafePointer<FloatingTile>> controlledTiles;
    juce::OwnedArray<Icon> icons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisibilityToggleBar)
};
} // namespace ovra
