#pragma once

#include "ui/floating_tiles/ObjectWithDefaultProperties.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ovra
{
class FloatingTile;
class MainController;

/** The base of every panel a floating tile shows: its type id, title, font, five colours, free
    style data and the link to its tile, with the part of the layout JSON every panel shares
    ("Type", "Title", "StyleData", "Font", "FontSize", "LayoutData", "ColourData"). Panel types add
    their own keys from index 7 up and pass the first seven to this class.

    Not a component itself: each panel class derives from this and from juce::Component. The tile
    owns its panel. Message thread only. */
class FloatingTileContent : public ObjectWithDefaultProperties
{
public:
    class Factory; // ui/floating_tiles/FloatingTileContentFactory.h

    /** The five panel colours, by the index a panel uses for them. */
    enum PanelColourId
    {
        bgColour = 0,
        textColour,
        itemColour1,
        itemColour2,
        itemColour3,
        numPanelColourIds
    };

    /** The panel's colour set: the current colours and their defaults. Only colours that differ
        from their default are written, as lower-case hexadecimal ARGB text. */
    class ColourHolder : public ObjectWithDefaultProperties
    {
    public:
        ColourHolder();

        juce::var toDynamicObject() const override;

        /** Reads each colour from its key (or its default's text): hexadecimal text, decimal text
            or an integer give the colour; any other value leaves the colour as it is. */
        void fromDynamicObject (const juce::var& object) override;

        juce::var getDefaultProperty (int index) const override;
        int getNumDefaultableProperties() const override { return numPanelColourIds; }
        juce::Identifier getDefaultablePropertyId (int index) const override;

        juce::Colour getColour (int id) const;
        void setColour (int id, juce::Colour c);

        /** Sets both the current colour and its default (what a panel's constructor does). */
        void setDefaultColour (int id, juce::Colour c);
        juce::Colour getDefaultColour (int id) const;

        /** The colour as stored: ARGB in lower-case hexadecimal digits, no prefix, no leading
            zeros ("ffffc0cb", "0"). */
        static juce::String toColourText (juce::Colour c);

        /** A stored colour value: true and the colour for hexadecimal text (any text holding one
            of "ABCDEFabcdefx"; every other character is skipped), decimal text (sign allowed,
            stopping at the first non-digit) and integers, each by its low 32 bits; false for any
            other value. */
        static bool readColour (const juce::var& value, juce::Colour& result);

    private:
        juce::Colour colours[numPanelColourIds];
        juce::Colour defaultColours[numPanelColourIds];
    };

    explicit FloatingTileContent (FloatingTile* parent);
    ~FloatingTileContent() override;

    // ---------------------------------------------------------------------------- JSON

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;
    juce::var getDefaultProperty (int index) const override;
    int getNumDefaultableProperties() const override { return numPanelProperties; }
    juce::Identifier getDefaultablePropertyId (int index) const override;

    /** The indices of the keys every panel writes; panel types continue at numPanelProperties. */
    enum PanelPropertyId
    {
        Type = 0,
        Title,
        StyleData,
        ColourData,
        LayoutData,
        Font,
        FontSize,
        numPanelProperties
    };

    // ---------------------------------------------------------------------------- panel operations

    /** The title used when neither a runtime nor a custom title is set: the type id's text. */
    virtual juce::String getDefaultTitle() const { return getTypeId().toString(); }

    /** The id the content factory knows this panel type by. */
    virtual juce::Identifier getTypeId() const = 0;

    /** Whether a tile holding the panel draws a title bar for it. */
    virtual bool wantsTitleBar() const { return true; }

    /** Called by the parent container whenever a tile is added to it or removed from it. */
    virtual void siblingAmountChanged() {}

    /** A width the panel needs side by side with others (inside a vertical tile), 0 for none. */
    virtual int getFixedPanelWidth() const { return 0; }

    /** A height the panel needs stacked with others (inside a horizontal tile), 0 for none. */
    virtual int getFixedPanelHeight() const { return 0; }

    // ---------------------------------------------------------------------------- access

    /** The tile that holds the panel; null once it has gone. */
    FloatingTile* getParentShell() const;

    /** The main controller of the parent tile (null without one). */
    MainController* getMainController() const;

    void setCustomTitle (const juce::String& newTitle) { customTitle = newTitle; }
    const juce::String& getCustomTitle() const noexcept { return customTitle; }

    /** A title the panel sets while it runs (never stored); repaints the tile's title bar. */
    void setRuntimeTitle (const juce::String& newTitle);

    /** The runtime title, else the custom title, else the default title. */
    juce::String getDisplayTitle() const;

    /** The panel's font: the main controller's font of that name and size, or the embedded Oxygen
        Bold at 14 when no name is set. */
    juce::Font getFont() const;
    const juce::String& getFontName() const noexcept { return fontName; }
    float getFontSize() const noexcept { return fontSize; }

    /** The style object's property, or the given default (style data holding no object reads as
        an empty object). */
    juce::var getStyleProperty (const juce::Identifier& id, const juce::var& defaultValue) const;
    const juce::var& getStyleData() const noexcept { return styleData; }

    /** The fixed width inside a vertical tile, the fixed height inside a horizontal tile,
        otherwise 0. */
    int getFixedSizeInParentDirection() const;

    juce::Colour getPanelColour (int id) const { return colourHolder.getColour (id); }
    void setPanelColour (int id, juce::Colour c) { colourHolder.setColour (id, c); }

    /** Sets the current colour and its default (panel constructors do this). */
    void setDefaultPanelColour (int id, juce::Colour c) { colourHolder.setDefaultColour (id, c); }
    ColourHolder& getColourHolder() noexcept { return colourHolder; }
    const ColourHolder& getColourHolder() const noexcept { return colourHolder; }

    /** Creates the panel a tile's JSON describes through the parent's content factory ("Type";
        none gives "Empty", an unknown one a spacer with a console line). The panel has not read
        the JSON yet; the caller owns it. */
    static FloatingTileContent* createPanelFromJson (const juce::var& json, FloatingTile* parent);

    /** The largest font size read from JSON; larger, non-finite or non-positive sizes keep the old
        one. */
    static constexpr double maxFontSize = 1000.0;

protected:
    /** Writes a line to the console of the parent tile's main controller. */
    void reportToConsole (const juce::String& message) const;

    /** A value as short one-line JSON (texts quoted) for a console line. */
    static juce::String describeValue (const juce::var& value);

private:
    ColourHolder colourHolder;
    juce::String fontName;
    float fontSize = 14.0f;
    juce::var styleData { new juce::DynamicObject() };
    juce::Component::SafePointer<FloatingTile> parentTile;
    juce::String customTitle;
    juce::String runtimeTitle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatingTileContent)
};
} // namespace ovra
