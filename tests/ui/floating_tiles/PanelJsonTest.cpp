// The JSON vocabulary of settings objects and panels: defaults left out on writing and filled in
// on reading, the keys every panel writes, and the colour texts panels read.

#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/SpacerPanel.h"

namespace PanelJsonTest
{
using namespace ovra;
using namespace ovra::test;

/** Settings in the base's own storage: a number, a key without a default and a text. */
struct Settings : public ObjectWithDefaultProperties
{
    // Passing false registers no properties at all, so the same type also serves as the empty
    // case, where reading finds nothing to fill and writing gives "{}".
    explicit Settings (bool withProperties = true)
    {
        if (withProperties)
        {
            // The order of these calls fixes the indexes used below: 0 is "Number", 1 is "Always"
            // and 2 is "Text". Adding a property in between would shift them.
            addDefaultableProperty ("Number", 1);
            // A void default means there is nothing to compare with, so this key is written even
            // while its value is void, as null.
            addDefaultableProperty ("Always", juce::var());
            addDefaultableProperty ("Text", "x");
        }
    }

    juce::Value& value (int i) { return getDefaultableValue (i); }
};

TEST (ObjectWithDefaultProperties, WritesOnlyWhatDiffersAndReadsDefaultsForMissingKeys)
{
    EXPECT_EQ (jsonText (Settings (false).toDynamicObject()), "{}");
    // Only registered properties are taken from the JSON: "Number" is unknown to this object, so
    // the 5 leaves no trace.
    Settings none (false);
    none.fromDynamicObject (juce::JSON::parse (R"({"Number": 5})"));
    EXPECT_EQ (jsonText (none.toDynamicObject()), "{}");

    Settings s;
    EXPECT_EQ (jsonText (s.toDynamicObject()), R"({"Always": null})") << "a void default is always written";

    s.fromDynamicObject (juce::JSON::parse (R"({"Number": 7, "Always": 3, "Extra": true})"));
    EXPECT_EQ (jsonText (s.toDynamicObject()), R"({"Number": 7, "Always": 3})") << "the extra key is dropped";

    // The values 7 and 3 are still set from the step before, so this shows that reading resets a
    // missing key instead of skipping it.
    s.fromDynamicObject (juce::JSON::parse ("{}"));
    EXPECT_EQ ((int) s.value (0).getValue(), 1);
    EXPECT_EQ (jsonText (s.toDynamicObject()), R"({"Always": null})");

    s.fromDynamicObject (juce::var (12)); // no object: everything back to its default
    EXPECT_EQ (s.value (2).getValue().toString(), "x");

    // With three properties the valid indexes are 0 to 2, so -1 and 3 are the nearest ones on
    // either side. They give an invalid id and a void default.
    for (int outside : { -1, 3 })
    {
        EXPECT_FALSE (s.getDefaultablePropertyId (outside).isValid());
        EXPECT_TRUE (s.getDefaultProperty (outside).isVoid());
    }

    auto target = juce::JSON::parse (R"({"Number": 9})");
    // The arguments are the target, the property's index, the value and its default. Since 1
    // equals 1 nothing is stored, and the 9 already there is neither overwritten nor removed.
    s.storePropertyInObject (target, 0, 1, 1);
    EXPECT_EQ (jsonText (target), R"({"Number": 9})") << "a value equal to its default leaves the key there";
    s.storePropertyInObject (target, 0, 1);
    EXPECT_EQ (jsonText (target), R"({"Number": 1})") << "no default: always written";
}

struct PanelJson : public TileFixture
{
    /** A fresh tile with a spacer, which reads the JSON and writes itself again. */
    juce::var roundTrip (const juce::String& json)
    {
        // Each call replaces the tile, so no colour, font or title of an earlier case can leak
        // into the next. The new one stays in the member, which lets a test look at the panel
        // after the call.
        tile = std::make_unique<FloatingTile> (&mc, nullptr);
        tile->setNewContent (SpacerPanel::getPanelId());
        tile->getCurrentFloatingPanel()->fromDynamicObject (juce::JSON::parse (json));
        return tile->getCurrentFloatingPanel()->toDynamicObject();
    }

    // The tile is given a pointer to the fixture's main controller. As a member of the derived
    // class it is destroyed before that controller, which belongs to the base.
    std::unique_ptr<FloatingTile> tile;
};

TEST_F (PanelJson, RoundTripsKeepThePanelKeysInOrderAndDropTheRest)
{
    FloatingTile t (&mc, nullptr);
    t.setNewContent (SpacerPanel::getPanelId());
    const auto written = t.getCurrentFloatingPanel()->toDynamicObject();

    juce::StringArray keys;
    for (const auto& p : written.getDynamicObject()->getProperties())
        keys.add (p.name.toString());

    EXPECT_EQ (keys.joinIntoString (","), "Type,StyleData,Font,FontSize,LayoutData,ColourData") << "no Title";
    EXPECT_EQ (written["Type"].toString(), "Spacer");
    EXPECT_EQ (jsonText (written["StyleData"]), "{}");
    // A panel that has read nothing writes an empty font name, while one that has read "{}" writes
    // "Oxygen Bold", as the first case below shows: the default name comes in through reading.
    EXPECT_TRUE (written["Font"].isString() && written["Font"].toString().isEmpty());
    EXPECT_TRUE (written["FontSize"].isDouble());
    EXPECT_EQ ((double) written["FontSize"], 14.0);
    // This compares pointers, not contents: the panel must hand out the very object that the
    // tile's layout data returns.
    EXPECT_EQ (written["LayoutData"].getDynamicObject(), t.getLayoutData().toDynamicObject().getDynamicObject());
    EXPECT_EQ (jsonText (written["ColourData"]), "{}");

    struct Case
    {
        const char* json;
        const char* key;
        const char* expected; ///< the written value as JSON, or null when the key must be missing
    };

    // Both spellings of ffffc0cb give the default colour and vanish, while "ff000000" and "0"
    // differ from it and stay. The integer size 18 comes back as the double 18.0.
    const Case cases[] = {
        { "{}", "Font", R"("Oxygen Bold")" },
        { "{}", "FontSize", "14.0" },
        { "{}", "Title", nullptr },
        { R"({"Title": ""})", "Title", nullptr },
        { R"({"Title": "Mixer"})", "Title", R"("Mixer")" },
        { R"({"Font": "Source Code Pro", "FontSize": 18})", "Font", R"("Source Code Pro")" },
        { R"({"Font": "Source Code Pro", "FontSize": 18})", "FontSize", "18.0" },
        { R"({"StyleData": {"a": [1, 2]}})", "StyleData", R"({"a": [1, 2]})" },
        { R"({"ColourData": {"bgColour": "ffffc0cb"}})", "ColourData", "{}" },
        { R"({"ColourData": {"bgColour": "0xFFFFC0CB"}})", "ColourData", "{}" },
        { R"({"ColourData": {"bgColour": "ff000000", "itemColour3": "0"}})", "ColourData", R"({"bgColour": "ff000000", "itemColour3": "0"})" },
        { R"({"Extra": 1, "Content": [1]})", "Extra", nullptr },
        { R"({"Extra": 1, "Content": [1]})", "Content", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto out = roundTrip (c.json);
        const auto context = juce::String (c.json) + " -> " + c.key;

        // Looking up a missing key gives a void value, just as a stored null would, so absence has
        // to be checked with hasProperty.
        if (c.expected == nullptr)
            EXPECT_FALSE (out.getDynamicObject()->hasProperty (c.key)) << context;
        else
            EXPECT_EQ (jsonText (out[c.key]), c.expected) << context;
    }

    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (PanelJson, ColourTextsAndNumbersGiveTheirLowThirtyTwoBits)
{
    struct Case
    {
        const char* value; ///< the JSON of "bgColour"
        juce::uint32 expected;
    };

    const juce::uint32 unchanged = 0xFFFFC0CB; // the spacer's colour before reading
    // A hex letter or an x selects hexadecimal, otherwise the text is decimal: "123" is 123, or
    // 0x7B, and "-1" wraps to 0xFFFFFFFF. JSON integers are taken as they are, but doubles,
    // booleans, arrays and null leave the colour alone.
    const Case cases[] = {
        { R"("FF000000")", 0xFF000000 },
        { R"("0xFFFFFFFF")", 0xFFFFFFFF },
        { R"("#ffffffff")", 0xFFFFFFFF },
        { R"("ffffffff")", 0xFFFFFFFF },
        { R"("123")", 0x0000007B },
        { R"("255")", 0x000000FF },
        { R"("-1")", 0xFFFFFFFF },
        { R"("  +16 pt")", 0x00000010 },
        { R"("16 px")", 0x00000016 },   // the x makes it hexadecimal
        { R"("#000000")", 0x00000000 },  // no hex letter: decimal, stopping at "#"
        { R"("")", 0x00000000 },
        { R"("0x1FFFFFFFF00")", 0xFFFFFF00 }, // more than 32 bits: the low ones
        { "4278190080", 0xFF000000 },     // the integer 0xFF000000
        { "-16777216", 0xFF000000 },
        { "255.0", unchanged },
        { "true", unchanged },
        { "[1]", unchanged },
        { "null", unchanged },
    };

    for (const auto& c : cases)
    {
        // The value is spliced in as raw JSON, which is why the texts in the table carry their own
        // quotes and the numbers do not.
        roundTrip (juce::String (R"({"ColourData": {"bgColour": )") + c.value + "}}");
        const auto colour = tile->getCurrentFloatingPanel()->getPanelColour (FloatingTileContent::bgColour);
        EXPECT_EQ (colour.getARGB(), c.expected) << c.value;
    }

    EXPECT_EQ (FloatingTileContent::ColourHolder::toColourText (juce::Colour (0x0000007Bu)), "7b");
    EXPECT_EQ (FloatingTileContent::ColourHolder::toColourText (juce::Colour (0x99FFFFFFu)), "99ffffff");
}

TEST_F (PanelJson, EveryColourTextReadsBackAsTheColourItWasWrittenFrom)
{
    // Colours whose hexadecimal digits hold no letter are the ones a decimal reading would change.
    const juce::uint32 colours[] = { 0x25000000u, 0x11223344u, 0x00000010u, 0x00000009u, 0x00000000u,
                                     0xFFFFC0CBu, 0x99FFFFFFu, 0x80000000u, 0x12345678u };

    // Take 0x00000010: written as plain "10" it would be read as decimal ten and return as
    // 0x0000000A, so the written text has to make its base clear.
    for (auto argb : colours)
    {
        const auto text = FloatingTileContent::ColourHolder::toColourText (juce::Colour (argb));
        roundTrip (juce::String (R"({"ColourData": {"bgColour": ")") + text + "\"}}");
        EXPECT_EQ (tile->getCurrentFloatingPanel()->getPanelColour (FloatingTileContent::bgColour).getARGB(), argb) << text;

        // A default that is not written must come back as itself when the key is missing.
        FloatingTile t (&mc, nullptr);
        auto* panel = t.getCurrentFloatingPanel();
        panel->setDefaultPanelColour (FloatingTileContent::bgColour, juce::Colour (argb));
        // The current colour is moved to one that is not in the list. Without this step the check
        // would pass even if reading ignored the missing key.
        panel->setPanelColour (FloatingTileContent::bgColour, juce::Colour (0xFF010203u));
        panel->fromDynamicObject (juce::JSON::parse (R"({"ColourData": {}})"));
        EXPECT_EQ (panel->getPanelColour (FloatingTileContent::bgColour).getARGB(), argb) << text;
    }
}

TEST_F (PanelJson, AColourAtItsDefaultDisappearsAndADefaultSetByThePanelCounts)
{
    FloatingTile t (&mc, nullptr);
    auto* panel = t.getCurrentFloatingPanel();

    panel->setPanelColour (FloatingTileContent::textColour, juce::Colour (0xFF102030u));
    EXPECT_EQ (jsonText (panel->toDynamicObject()["ColourData"]), R"({"textColour": "ff102030"})");

    // 0xFFFFC0CB is the default of this colour too, so setting it explicitly counts as unset and
    // the key goes away again.
    panel->setPanelColour (FloatingTileContent::textColour, juce::Colour (0xFFFFC0CBu));
    EXPECT_EQ (jsonText (panel->toDynamicObject()["ColourData"]), "{}");

    // Changing the default moves the colour along with it as long as none was set, so the two
    // still match and nothing is written.
    panel->setDefaultPanelColour (FloatingTileContent::itemColour2, juce::Colour (0xFF00FF00u));
    EXPECT_EQ (jsonText (panel->toDynamicObject()["ColourData"]), "{}") << "a panel's own default is not written";
}

TEST_F (PanelJson, FontsTitlesAndStylePropertiesAnswerFromWhatWasRead)
{
    FloatingTile t (&mc, nullptr);
    auto* panel = t.getCurrentFloatingPanel();

    EXPECT_EQ (panel->getDisplayTitle(), "Empty");
    EXPECT_EQ (panel->getFont().getTypefaceName(), "Oxygen");
    EXPECT_EQ (panel->getFont().getHeight(), 14.0f);

    // "Font" is left out on purpose: reading fills in "Oxygen Bold", which is why the font is bold
    // further down although the JSON names none.
    panel->fromDynamicObject (juce::JSON::parse (R"({"Title": "Mix", "FontSize": 20, "StyleData": {"Rows": 3}})"));
    EXPECT_EQ (panel->getDisplayTitle(), "Mix");
    // A runtime title takes precedence over the title read from JSON, so "Sine" hides "Mix".
    panel->setRuntimeTitle ("Sine");
    EXPECT_EQ (panel->getDisplayTitle(), "Sine");
    EXPECT_EQ (panel->getFontName(), "Oxygen Bold");
    EXPECT_EQ (panel->getFont().getHeight(), 20.0f);
    EXPECT_TRUE (panel->getFont().isBold());
    EXPECT_EQ ((int) panel->getStyleProperty ("Rows", 1), 3);
    // "Columns" is not in the style data, so the fallback passed as the second argument is
    // returned.
    EXPECT_EQ ((int) panel->getStyleProperty ("Columns", 1), 1);

    // The earlier "Rows" of 3 must not survive this read; getting the fallback 1 shows that the
    // old style data was replaced.
    panel->fromDynamicObject (juce::JSON::parse (R"({"StyleData": "flat"})"));
    EXPECT_EQ ((int) panel->getStyleProperty ("Rows", 1), 1) << "style data without an object reads as empty";
}
} // namespace PanelJsonTest
