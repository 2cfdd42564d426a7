/*
 * Implements what all panel types share: reading and writing the common layout keys, the colour
 * set, and the lookup of title, font and style values. For a tile's JSON, createPanelFromJson
 * picks the panel class through the parent's factory, fromDynamicObject fills the panel, and
 * toDynamicObject is the way back. The layout sizes belong to the tile but travel in the panel's
 * JSON, so both directions reach through the parent tile. JSON counts as outside data: unusable
 * sizes and colours are held to a limit, replaced or ignored. The link to the tile can be null,
 * and its users here check for that.
 */
#include "ui/floating_tiles/FloatingTileContent.h"

#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/notification/text/BoundedJson.h"

#include <cmath>

namespace ovra
{
namespace
{
// Indexed by PanelColourId, so the order must match that enum; the texts are the keys inside
// "ColourData".
const juce::Identifier colourIds[FloatingTileContent::numPanelColourIds] = { "bgColour", "textColour", "itemColour1", "itemColour2",
                                                                              "itemColour3" };

// Indexed by PanelPropertyId, in the same order. Derived types number their own keys from
// numPanelProperties, so a key added here moves theirs as well.
const juce::Identifier panelIds[FloatingTileContent::numPanelProperties] = { "Type", "Title", "StyleData", "ColourData",
                                                                              "LayoutData", "Font", "FontSize" };

/** A value as short one-line JSON for a console line. */
juce::String describe (const juce::var& value)
{
    // The quotes keep the text "12" apart from the number 12 in a message.
    auto text = value.isString() ? value.toString().quoted() : BoundedJson::toString (value, true);

    // Only the JSON branch can end up here, since a quoted text holds at least its two quotes.
    if (text.isEmpty())
        text = "(a value that cannot be written)";

    // 61 characters and three dots make 64, the longest text that is shown uncut.
    return text.length() > 64 ? text.substring (0, 61) + "..." : text;
}

/** The sizes a layout may give a tile: containers turn them into whole pixels, so a size beyond
    what a component can be (or one that is not a number) would wrap when it is cast. Relative
    shares are negative; a share far below the others' adds nothing but a blank. */
constexpr double maxTileSize = 16384.0;
constexpr double minRelativeShare = -1000.0;

/** Holds "Size" and "MinSize" of a tile's layout to what the containers can lay out, in the
    layout object itself; returns what was held ("" when nothing). */
juce::String holdLayoutSizes (FloatingTile::LayoutData& layout)
{
    using L = FloatingTile::LayoutData;
    juce::String held;

    // A finite number inside the range stays, a finite one outside moves to the nearer limit, and
    // anything else takes the fallback. For "Size", 20000 becomes 16384, -5000 becomes -1000, and
    // a text gives the layout's default size.
    const auto hold = [&] (int index, double low, double high, double fallback)
    {
        const auto v = layout.getProperty (index);
        const bool isNumber = v.isInt() || v.isInt64() || v.isDouble();
        const double d = isNumber ? (double) v : 0.0;

        if (isNumber && std::isfinite (d) && d >= low && d <= high)
            return;

        const double kept = isNumber && std::isfinite (d) ? juce::jlimit (low, high, d) : fallback;
        // "MinSize" is stored as a whole number, while "Size" keeps its fraction. The old value
        // lives on in v for the message below.
        layout.setProperty (index, index == L::MinSize ? juce::var ((int) kept) : juce::var (kept));
        held << (held.isEmpty() ? "" : ", ") << "\"" << layout.getDefaultablePropertyId (index).toString() << "\" "
             << describe (v) << " is held to " << juce::String (kept);
    };

    hold (L::Size, minRelativeShare, maxTileSize, (double) layout.getDefaultProperty (L::Size));
    hold (L::MinSize, -1.0, maxTileSize, -1.0);
    return held;
}
} // namespace

// ==================================================================================== colours

FloatingTileContent::ColourHolder::ColourHolder()
{
    // Current colour and default start out equal, so an untouched panel has no colour to store.
    for (int i = 0; i < numPanelColourIds; ++i)
        colours[i] = defaultColours[i] = juce::Colour (i == itemColour3 ? 0x99FFFFFFu : 0xFFFFC0CBu);
}

juce::String FloatingTileContent::ColourHolder::toColourText (juce::Colour c)
{
    // The ARGB value is unsigned, so widening it to 64 bits brings in no sign digits and the text
    // has at most eight.
    auto text = juce::String::toHexString ((juce::int64) c.getARGB());

    // Text without a hex letter reads back as a decimal number (0x25000000 would come back as
    // 25,000,000), so such a colour carries the prefix that makes it hexadecimal again.
    if (text.length() > 1 && ! text.containsAnyOf ("abcdef"))
        text = "0x" + text;

    return text;
}

// The result is written only when true is returned, which lets callers pass the colour they want
// to keep.
bool FloatingTileContent::ColourHolder::readColour (const juce::var& value, juce::Colour& result)
{
    if (value.isInt() || value.isInt64())
    {
        // Going through 64 bits and keeping the low 32 makes negative integers work: -1 becomes
        // 0xFFFFFFFF, opaque white.
        result = juce::Colour ((juce::uint32) (juce::uint64) (juce::int64) value);
        return true;
    }

    if (! value.isString())
        return false;

    const auto text = value.toString();
    juce::uint64 number = 0; // unsigned, so that overlong text wraps instead of overflowing

    // One hex letter or a lower-case x anywhere decides the base for the whole text: "0x25000000"
    // is hexadecimal, "25000000" is decimal.
    if (text.containsAnyOf ("ABCDEFabcdefx"))
    {
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

            // Characters that are no hex digit give a negative value and are skipped, so the x of
            // a prefix drops out and the 0 before it adds nothing.
            if (digit >= 0)
                number = (number << 4) | (juce::uint64) digit;
        }
    }
    else
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        bool negative = false;

        if (*p == '-' || *p == '+')
            negative = p.getAndAdvance() == '-';

        // Stops at the first non-digit or at the end of the text; with no digit at all the number
        // stays 0, which is transparent black.
        while (juce::CharacterFunctions::isDigit (*p))
            number = number * 10 + (juce::uint64) (p.getAndAdvance() - '0');

        // Two's complement by hand on the unsigned value: "-1" gives all bits set, so its low 32
        // bits match what the integer -1 reads as.
        if (negative)
            number = ~number + 1;
    }

    result = juce::Colour ((juce::uint32) number);
    return true;
}

juce::var FloatingTileContent::ColourHolder::toDynamicObject() const
{
    juce::var object (new juce::DynamicObject());

    // Current colour and default are compared in the same text form, so equal colours give equal
    // texts and are left out.
    for (int i = 0; i < numPanelColourIds; ++i)
        storePropertyInObject (object, i, toColourText (colours[i]), getDefaultProperty (i));

    return object;
}

void FloatingTileContent::ColourHolder::fromDynamicObject (const juce::var& object)
{
    // A missing key yields the default's text and so resets that colour, while an unreadable value
    // makes readColour return false and the current colour stays.
    for (int i = 0; i < numPanelColourIds; ++i)
        readColour (getPropertyWithDefault (object, i), colours[i]);
}

// The defaults belong to this instance, because a panel can change them through setDefaultColour;
// an index out of range gives a void value.
juce::var FloatingTileContent::ColourHolder::getDefaultProperty (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numPanelColourIds) ? juce::var (toColourText (defaultColours[index])) : juce::var();
}

juce::Identifier FloatingTileContent::ColourHolder::getDefaultablePropertyId (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numPanelColourIds) ? colourIds[index] : juce::Identifier();
}

juce::Colour FloatingTileContent::ColourHolder::getColour (int id) const
{
    return juce::isPositiveAndBelow (id, (int) numPanelColourIds) ? colours[id] : juce::Colour();
}

void FloatingTileContent::ColourHolder::setColour (int id, juce::Colour c)
{
    if (juce::isPositiveAndBelow (id, (int) numPanelColourIds))
        colours[id] = c;
}

void FloatingTileContent::ColourHolder::setDefaultColour (int id, juce::Colour c)
{
    if (juce::isPositiveAndBelow (id, (int) numPanelColourIds))
        colours[id] = defaultColours[id] = c;
}

juce::Colour FloatingTileContent::ColourHolder::getDefaultColour (int id) const
{
    return juce::isPositiveAndBelow (id, (int) numPanelColourIds) ? defaultColours[id] : juce::Colour();
}

// ==================================================================================== panel

FloatingTileContent::FloatingTileContent (FloatingTile* parent) : parentTile (parent)
{
}

FloatingTileContent::~FloatingTileContent() = default;

FloatingTile* FloatingTileContent::getParentShell() const
{
    // The safe pointer turns null when the tile is deleted, so the result must be tested before
    // each use.
    return parentTile.getComponent();
}

MainController* FloatingTileContent::getMainController() const
{
    auto* tile = getParentShell();
    return tile != nullptr ? tile->getMainController() : nullptr;
}

juce::String FloatingTileContent::describeValue (const juce::var& value)
{
    return describe (value);
}

void FloatingTileContent::reportToConsole (const juce::String& message) const
{
    if (auto* tile = getParentShell())
        tile->writeToConsole (message);
}

juce::var FloatingTileContent::toDynamicObject() const
{
    juce::var object (new juce::DynamicObject());

    storePropertyInObject (object, Type, getTypeId().toString());

    // The runtime title is deliberately absent here; only the custom title is stored.
    if (customTitle.isNotEmpty())
        storePropertyInObject (object, Title, customTitle);

    storePropertyInObject (object, StyleData, styleData);
    storePropertyInObject (object, Font, fontName);
    storePropertyInObject (object, FontSize, (double) fontSize);

    // A panel without a tile writes no "LayoutData", since the sizes are held by the tile.
    if (auto* tile = getParentShell())
        storePropertyInObject (object, LayoutData, tile->getLayoutData().toDynamicObject());

    storePropertyInObject (object, ColourData, colourHolder.toDynamicObject());
    return object;
}

// Each common key is read again, so a missing one falls back to getDefaultProperty and does not
// simply keep the old value. Reports need the parent tile and are dropped without one.
void FloatingTileContent::fromDynamicObject (const juce::var& object)
{
    const auto panel = getTypeId().toString();
    auto* o = object.getDynamicObject();
    const auto has = [o] (int index) { return o != nullptr && o->hasProperty (panelIds[index]); };

    customTitle = getPropertyWithDefault (object, Title).toString();
    styleData = getPropertyWithDefault (object, StyleData);
    fontName = getPropertyWithDefault (object, Font).toString();

    // Outside data: a size that is not a usable number keeps the one the panel has.
    const auto size = getPropertyWithDefault (object, FontSize);
    const bool isNumber = size.isInt() || size.isInt64() || size.isDouble();

    // The finite test and both bounds come before the cast to float. A size of 1200 or the text
    // "14" is reported and the old size stays.
    if (isNumber && std::isfinite ((double) size) && (double) size > 0.0 && (double) size <= maxFontSize)
        fontSize = (float) (double) size;
    else
        reportToConsole ("Panel " + panel + ": \"FontSize\" " + describe (size) + " is not a size from above 0 to "
                         + juce::String (maxFontSize) + ", so it stays " + juce::String (fontSize));

    // If "ColourData" is missing, its default is the holder's own current state, so the colours
    // stay as they are. If it is present but lacks a colour, that colour returns to its default.
    colourHolder.fromDynamicObject (getPropertyWithDefault (object, ColourData));

    const auto layout = getPropertyWithDefault (object, LayoutData);

    // Only a key that is present but holds no object is reported; a missing "LayoutData" is normal
    // and takes the default layout silently.
    if (has (LayoutData) && layout.getDynamicObject() == nullptr)
        reportToConsole ("Panel " + panel + ": \"LayoutData\" " + describe (layout) + " is not an object, so the tile takes the default layout");

    if (auto* tile = getParentShell())
    {
        tile->getLayoutData().fromDynamicObject (layout);

        // Must follow the read above, as it corrects the sizes inside the tile's layout object
        // before a container lays them out.
        if (const auto held = holdLayoutSizes (tile->getLayoutData()); held.isNotEmpty())
            reportToConsole ("Panel " + panel + ": " + held);
    }
}

juce::var FloatingTileContent::getDefaultProperty (int index) const
{
    switch (index)
    {
        case Title: return juce::String();
        // A new object per call, so that panels never share one mutable style object.
        case StyleData: return juce::var (new juce::DynamicObject());
        case ColourData: return colourHolder.toDynamicObject();
        // This default applies when JSON is read. A panel that has not read any has an empty font
        // name, and getFont then uses the embedded font.
        case Font: return "Oxygen Bold";
        case FontSize: return 14.0;
        default: return {};
    }
}

juce::Identifier FloatingTileContent::getDefaultablePropertyId (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numPanelProperties) ? panelIds[index] : juce::Identifier();
}

void FloatingTileContent::setRuntimeTitle (const juce::String& newTitle)
{
    runtimeTitle = newTitle;

    if (auto* tile = getParentShell())
        tile->repaint();
}

juce::String FloatingTileContent::getDisplayTitle() const
{
    if (runtimeTitle.isNotEmpty())
        return runtimeTitle;

    if (customTitle.isNotEmpty())
        return customTitle;

    return getDefaultTitle();
}

juce::Font FloatingTileContent::getFont() const
{
    // Both a name and a main controller are needed; without either, the embedded font is used at
    // 14, whatever fontSize holds.
    if (fontName.isNotEmpty())
        if (auto* mc = getMainController())
            return mc->getFontFromString (fontName, fontSize);

    return EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f);
}

juce::var FloatingTileContent::getStyleProperty (const juce::Identifier& id, const juce::var& defaultValue) const
{
    // A property that exists counts even if its value is void; the default is only for a missing
    // one.
    if (auto* o = styleData.getDynamicObject(); o != nullptr && o->hasProperty (id))
        return o->getProperty (id);

    return defaultValue;
}

int FloatingTileContent::getFixedSizeInParentDirection() const
{
    if (auto* tile = getParentShell())
    {
        // Only the two tile directions have a fixed size; under any other parent type, such as a
        // root or a tab, the answer is 0.
        switch (tile->getParentType())
        {
            case FloatingTile::InVerticalTile: return getFixedPanelWidth();
            case FloatingTile::InHorizontalTile: return getFixedPanelHeight();
            default: break;
        }
    }

    return 0;
}

FloatingTileContent* FloatingTileContent::createPanelFromJson (const juce::var& json, FloatingTile* parent)
{
    jassert (parent != nullptr);
    auto* o = json.getDynamicObject();

    // Without a JSON object there is no type to look up, so the empty panel is made directly, past
    // the factory.
    if (o == nullptr)
        return new EmptyComponent (parent);

    const auto type = o->getProperty (panelIds[Type]);

    // No type, or an empty one, means an intentionally empty tile and must not reach the text
    // lookup, which would report it as unavailable.
    if (type.isVoid() || type.isUndefined() || (type.isString() && type.toString().isEmpty()))
        return parent->getPanelFactory().createFromId (EmptyComponent::getPanelId(), parent);

    // A type that is no text is named by its JSON in the factory's console line.
    return parent->getPanelFactory().createFromTypeText (type.isString() ? type.toString() : describe (type), parent);
}
} // namespace ovra
