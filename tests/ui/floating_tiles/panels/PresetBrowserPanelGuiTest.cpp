// The preset browser panel in a tile over a small preset tree in a temporary home: the eight keys
// written at their defaults, the width ratios kept or replaced, the column count handed on for
// the browser to clamp, the panel's colours and font on the browser's drawing, and a script
// look-and-feel that reaches the browser only when it exists as the panel is made (pixels).
// Writes build/screenshots/preset-browser-panel.png and preset-browser-panel-scripted.png.
#include "tests/scripting/api/ScriptApiTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "tests/ui/presets/RecordingBrowser.h"

#include "frontend/presets/UserPresetHandler.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "ui/floating_tiles/panels/PresetBrowserPanel.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <functional>
#include <limits>

namespace PresetBrowserPanelGuiTest
{
using namespace ovra;
using namespace ovra::test;

// Opaque green as ARGB, the same value the script below hands to fillAll, so a pixel equal to it
// was painted by the script's function.
constexpr juce::uint32 green = 0xff00ff00;

// Making the look-and-feel and registering the function are two steps of one script. The fill has
// no area given, so it covers all that the function may paint, and a pixel near a corner is enough
// to recognise it.
const juce::String greenBackground = "const var laf = Engine.createGlobalScriptLookAndFeel();\n"
                                     "laf.registerFunction(\"drawPresetBrowserBackground\", function(g, obj) { g.fillAll(0xFF00FF00); });\n";

/** A script tree, a few presets in its home, and a root tile of the browser's size. */
struct PanelTree : public ApiScriptTree
{
    explicit PanelTree (const juce::String& script = {})
    {
        // Layouts name their panel by the "Type" string, so the panel types are registered before
        // the first build.
        registerPanelTypes();
        const auto root = MainController::UserPresetHandler::getUserPresetRoot();
        // Starts from an empty preset root, since the last test counts the presets found and
        // expects just the four written here.
        root.deleteRecursively();
        // Two folders and a file make three levels below the root, as many as the default column
        // count. The first argument is one of the tags set below, and Clav.kvx goes without one.
        writeFile (root.getChildFile ("Keys/Soft/Felt Piano.kvx"), presetText ("Pad", "A quiet upright."));
        writeFile (root.getChildFile ("Keys/Soft/Glass Bells.kvx"), presetText ("Lead", "Bright and short."));
        writeFile (root.getChildFile ("Keys/Hard/Clav.kvx"), presetText ({}, "Funk."));
        writeFile (root.getChildFile ("Pads/Warm/Evening.kvx"), presetText ("Pad", "Slow attack."));
        mc.getUserPresetHandler().setTagList ({ "Pad", "Lead" });

        const auto outcome = compile (script);
        // An EXPECT and not an ASSERT, because gtest's fatal macros return from the function with
        // a void expression, which a constructor may not do. A script that fails is reported and
        // the test body still runs.
        EXPECT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
        // Sized before a panel goes in. The pixel checks at (4, 4) and (805, 495) count on the
        // panel reaching that far.
        tile.setBounds (0, 0, PresetBrowserPanel::initialWidth, PresetBrowserPanel::initialHeight);
    }

    // The default JSON names just the type, so the options are all at their defaults. The calls
    // share one tile, so a test is done with one panel's reference before it builds the next.
    PresetBrowserPanel& build (const juce::String& json = R"({"Type": "PresetBrowser"})")
    {
        return buildPanel<PresetBrowserPanel> (tile, json);
    }

    // Base classes are constructed before members, so the controller exists when its address is
    // taken here. At destruction the tile goes first, while the controller is still there.
    FloatingTile tile { &mc, nullptr };
};

juce::var withKey (const char* key, const juce::var& value)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("Type", "PresetBrowser");
    o->setProperty (key, value);
    // The var holds a reference count on the object, so the bare new above is freed with the last
    // var that refers to it.
    return juce::var (o);
}

// Draws the component and its children into an image without a window, so the result does not
// depend on the desktop.
juce::Image paintPanel (juce::Component& c)
{
    // The last argument clears the image: a pixel that nothing paints stays transparent black and
    // can't pass for green.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

TEST (PresetBrowserPanel, WritesAllEightKeysAtTheirDefaultsAndShowsNoTitleBar)
{
    PanelTree t;
    auto& panel = t.build();
    EXPECT_FALSE (panel.wantsTitleBar());
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::bgColour).getARGB(), 0xf8000000u);
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::textColour).getARGB(), 0xffffffffu);
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::itemColour1).getARGB(), 0xff90ffb1u);
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::itemColour2).getARGB(), 0xffffc0cbu);
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::itemColour3).getARGB(), 0x99ffffffu);

    const auto stored = panel.toDynamicObject();
    // A bare pointer into the object that `stored` keeps alive. Taken from a temporary var it
    // would dangle on the next line.
    auto* o = stored.getDynamicObject();
    ASSERT_NE (o, nullptr);

    // Seven of the eight keys hold a single value and fit one table. The ratio list is an array
    // and is checked apart from them.
    const struct
    {
        const char* key;
        juce::var value;
    } expected[] = { { "ShowSaveButton", true }, { "ShowExpansionsAsColumn", false }, { "ShowFolderButton", true },
                     { "ShowNotes", true },      { "ShowEditButtons", true },          { "ShowFavoriteIcon", true },
                     { "NumColumns", 3 } };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.key);
        // Asserted first so that a missing key is reported as missing, because getProperty answers
        // a void var for it.
        ASSERT_TRUE (o->hasProperty (e.key));
        EXPECT_EQ (o->getProperty (e.key), e.value);
    }

    const auto* ratios = o->getProperty ("ColumnWidthRatio").getArray();
    ASSERT_NE (ratios, nullptr);
    ASSERT_EQ (ratios->size(), 3);
    for (const auto& r : *ratios)
    {
        // The type is checked as well as the value, since a var holding text would also convert to
        // a double.
        EXPECT_TRUE (r.isDouble());
        EXPECT_DOUBLE_EQ ((double) r, 1.0 / 3.0);
    }

    // The stored keys come after the panel's own, in the order a saved layout has them.
    const auto& names = o->getProperties();
    const juce::StringArray order { "ShowSaveButton", "ShowExpansionsAsColumn", "ShowFolderButton", "ShowNotes",
                                    "ShowEditButtons", "ShowFavoriteIcon", "NumColumns", "ColumnWidthRatio" };
    ASSERT_GE (names.size(), order.size());
    // Counts from the end: with 20 properties the eight keys are looked for at 12 to 19. The
    // assertion above keeps the index from going below zero.
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ (names.getName (names.size() - order.size() + i).toString(), order[i]);

    // What was written reads back to the same options.
    auto& again = t.build (juce::JSON::toString (stored));
    // Two vars holding objects are equal only when they hold the same object, so the JSON text is
    // compared, which covers the order of the keys too.
    EXPECT_EQ (juce::JSON::toString (again.toDynamicObject()), juce::JSON::toString (stored));
}

// Goes on with one living panel, because what is kept or replaced is the list it already holds:
// values that are no array leave it, arrays replace it, a missing key resets it, and unusable
// lists end in equal parts with a console message.
TEST (PresetBrowserPanel, ARatioListReplacesTheHeldOneOnlyWhenItIsAnArray)
{
    PanelTree t;
    auto& panel = t.build (R"({"Type": "PresetBrowser", "ColumnWidthRatio": [0.5, 0.25, 0.25]})");

    // Reads the panel's current options at each call. Four decimals give 1/3 the text 0.3333, so
    // no exact comparison of doubles is needed.
    const auto ratiosOf = [&panel]
    {
        juce::StringArray s;
        for (const auto& r : panel.getOptions().columnWidthRatios)
            s.add (juce::String ((double) r, 4));
        return s.joinIntoString (",");
    };
    EXPECT_EQ (ratiosOf(), "0.5000,0.2500,0.2500");

    // The rows build on each other. The first three leave the list from the layout above, the
    // fourth puts two ratios in place of three, and the last shows that an empty array counts as
    // an array and empties the list.
    const struct
    {
        juce::var value;
        const char* after;
    } cases[] = {
        { juce::var ("0.2, 0.4, 0.4"), "0.5000,0.2500,0.2500" },
        { juce::var (7), "0.5000,0.2500,0.2500" },
        { juce::var (new juce::DynamicObject()), "0.5000,0.2500,0.2500" },
        { juce::var (juce::Array<juce::var> { 0.6, 0.4 }), "0.6000,0.4000" },
        { juce::var (juce::Array<juce::var>()), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::JSON::toString (c.value, true));
        auto* o = new juce::DynamicObject();
        o->setProperty ("Type", "PresetBrowser");
        o->setProperty ("ColumnWidthRatio", c.value);
        // Applied to the same panel and not through build(), as a new panel would have no earlier
        // list to keep.
        panel.fromDynamicObject (juce::var (o));
        EXPECT_EQ (ratiosOf(), c.after);
    }

    // A layout without the key is a layout at its default: three equal parts.
    panel.fromDynamicObject (juce::JSON::parse (R"({"Type": "PresetBrowser"})"));
    EXPECT_EQ (ratiosOf(), "0.3333,0.3333,0.3333");

    // Lists that would lay out no column: the console says so, and the columns are equal.
    t.takeConsoleMessages();
    // NaN compares false with any number, so a plain test for negative ratios would let it
    // through.
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    // The second list adds up to 1.0 although one part is negative, and the fourth holds text that
    // would convert to usable numbers, so neither the sum nor a conversion is enough to accept a
    // list.
    for (const auto& bad : { juce::Array<juce::var> { 0, 0, 0 }, juce::Array<juce::var> { -0.5, 1.0, 0.5 },
                             juce::Array<juce::var> { "a", "b", "c" }, juce::Array<juce::var> { "0.5", "0.25", "0.25" },
                             juce::Array<juce::var> { 0.5, nan, 0.5 } })
    {
        SCOPED_TRACE (juce::var (bad).toString());
        // Puts uneven ratios back first, so the equal parts found afterwards come from the bad
        // list and not from the round before. This call must log nothing, since the one message
        // expected below covers both calls.
        panel.fromDynamicObject (juce::JSON::parse (R"({"Type": "PresetBrowser", "ColumnWidthRatio": [0.5, 0.25, 0.25]})"));
        auto* o = new juce::DynamicObject();
        o->setProperty ("Type", "PresetBrowser");
        o->setProperty ("ColumnWidthRatio", bad);
        panel.fromDynamicObject (juce::var (o));
        EXPECT_EQ (ratiosOf(), "0.3333,0.3333,0.3333");

        const auto console = t.takeConsoleMessages();
        ASSERT_EQ (console.size(), 1) << console.joinIntoString ("\n");
        EXPECT_TRUE (console[0].contains ("ColumnWidthRatio")) << console[0];

        // Every column of the browser gets a width.
        panel.setSize (900, 500);
        // JUCE calls resized() by itself only when the size changes, and from the second round on
        // it is 900 by 500 already, so the layout is asked for directly.
        panel.resized();
        // An equal third of 900 is 300, so the limit of 100 is loose but still fails for a column
        // left without a width.
        EXPECT_GT (panel.getBrowser().getPresetColumn().getWidth(), 100);
    }
}

// Checks the effect in the browser and not just the stored option, so a key that is read but not
// handed on fails here.
TEST (PresetBrowserPanel, EachShowKeyReachesTheBrowser)
{
    PanelTree t;
    const struct
    {
        const char* key;
        // The opposite of the key's default. A default panel must therefore show `! value`:
        // ShowNotes has false here, so its label is visible at first and hidden once the key is
        // given.
        bool value;
        std::function<bool (PresetBrowser&)> shown;
    } cases[] = {
        { "ShowSaveButton", false, [] (PresetBrowser& b) { return b.getSaveButton().isVisible(); } },
        { "ShowFolderButton", false, [] (PresetBrowser& b) { return b.getManageButton().isVisible(); } },
        { "ShowNotes", false, [] (PresetBrowser& b) { return b.getNoteLabel().isVisible(); } },
        { "ShowFavoriteIcon", false, [] (PresetBrowser& b) { return b.isShowingFavoritesButton(); } },
        { "ShowExpansionsAsColumn", true, [] (PresetBrowser& b) { return b.getExpansionColumn() != nullptr; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        auto& plain = t.build();
        EXPECT_EQ (c.shown (plain.getBrowser()), ! c.value);
        // Goes through JSON text, as a saved layout does, so parsing the boolean is part of the
        // check.
        auto& changed = t.build (juce::JSON::toString (withKey (c.key, c.value)));
        EXPECT_EQ (c.shown (changed.getBrowser()), c.value);
        EXPECT_EQ (changed.toDynamicObject()[c.key], juce::var (c.value));
    }
}

// Two numbers are kept apart: the panel holds and writes back what the layout said, while the
// browser shows between one and three columns. With 7 the panel holds 7 and the browser shows 3;
// with -4 it shows 1.
TEST (PresetBrowserPanel, TheColumnCountGoesOnAsGivenAndTheBrowserClampsIt)
{
    PanelTree t;
    auto& panel = t.build();
    // Drops what building the panel may have logged, so the count for the first row starts at
    // none.
    t.takeConsoleMessages();

    const struct
    {
        juce::var value;
        int held, shown;
        bool refused;
    } cases[] = {
        { 7, 7, 3, false },
        { 0, 0, 1, false },
        { -4, -4, 1, false },
        { 2, 2, 2, false },
        { 1.0e30, 2, 2, true },
        { std::numeric_limits<double>::quiet_NaN(), 2, 2, true },
        { -std::numeric_limits<double>::infinity(), 2, 2, true },
        { 1, 1, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        auto* o = new juce::DynamicObject();
        o->setProperty ("Type", "PresetBrowser");
        o->setProperty ("NumColumns", c.value);
        panel.fromDynamicObject (juce::var (o));
        EXPECT_EQ (panel.getOptions().numColumns, c.held);
        EXPECT_EQ (panel.getBrowser().getNumColumns(), c.shown);
        EXPECT_EQ (panel.toDynamicObject()["NumColumns"], juce::var (c.held));

        const auto console = t.takeConsoleMessages();
        // Clamping is silent, and only a refused number is reported, with one message.
        EXPECT_EQ (console.size(), c.refused ? 1 : 0) << console.joinIntoString ("\n");
        if (c.refused)
        {
            EXPECT_TRUE (console[0].contains ("NumColumns")) << console[0];
        }
    }
}

// Five different colours go in, so two that were swapped on the way to the drawing state would
// show.
TEST (PresetBrowserPanel, ThePanelsColoursAndFontReachTheBrowsersDrawing)
{
    PanelTree t;
    auto& panel = t.build (R"({"Type": "PresetBrowser", "Font": "Source Code Pro", "FontSize": 19,
        "ColourData": {"bgColour": "ff102030", "textColour": "ffa0b0c0", "itemColour1": "ff405060",
                       "itemColour2": "ff708090", "itemColour3": "ff0a0b0c"}})");

    auto& drawing = panel.getBrowser().getPresetBrowserLookAndFeel();
    // The cast brings both sides to the same base class before the addresses are compared. Equal
    // addresses mean that the browser draws with its own look-and-feel when no script has set one.
    EXPECT_EQ (&drawing, static_cast<PresetBrowserLookAndFeelMethods*> (&panel.getBrowser().getDefaultPresetBrowserLookAndFeel()));
    EXPECT_EQ (drawing.backgroundColour.getARGB(), 0xff102030u);
    EXPECT_EQ (drawing.textColour.getARGB(), 0xffa0b0c0u);
    EXPECT_EQ (drawing.highlightColour.getARGB(), 0xff405060u);
    EXPECT_EQ (drawing.favoriteColour.getARGB(), 0xff708090u);
    EXPECT_EQ (drawing.columnColour.getARGB(), 0xff0a0b0cu);
    EXPECT_FLOAT_EQ (drawing.font.getHeight(), 19.0f);
    // Compared with the embedded face itself, so another font that merely has the right height
    // fails.
    EXPECT_EQ (drawing.font.getTypefaceName(), EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular).getTypefaceName());
    EXPECT_TRUE (panel.getBrowser().isOpaque());

    // The browser takes the whole panel whatever size the tile gets.
    t.tile.setBounds (0, 0, 640, 380);
    // The new bounds are passed down at once, without the message loop. The full 640 by 380 shows
    // that no strip is taken off for a title bar.
    EXPECT_EQ (panel.getBrowser().getBounds(), juce::Rectangle<int> (0, 0, 640, 380));
}

// The choice of look-and-feel is made when the panel is created, so the order is the point of this
// test: build, then compile the script, then build again.
TEST (PresetBrowserPanel, AScriptLookAndFeelPresentAtCreationDrawsTheBrowserOneMadeLaterDoesNot)
{
    // Without the script's look-and-feel: the browser's own drawing (a gradient of near black).
    PanelTree t;
    auto& before = t.build();
    ASSERT_FALSE (t.mc.isGlobalLookAndFeelScripted());
    EXPECT_EQ (before.getScriptLookAndFeel(), nullptr);

    {
        // The block ends the window's life before the script is compiled and the tile is painted
        // off screen.
        ScopedWindow window (t.tile, PresetBrowserPanel::initialWidth, PresetBrowserPanel::initialHeight);
        ScopedWindow::pump (30);
        EXPECT_TRUE (window.saveScreenshot (screenshotFile ("preset-browser-panel")));
    }

    // The script makes its look-and-feel after the panel: the panel keeps drawing as before.
    const auto outcome = t.compile (greenBackground);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    // Waits with the message loop running instead of reading the flag right after compiling.
    // Without the wait, the second panel might be built before the script's look-and-feel is in
    // place.
    ASSERT_TRUE (pumpUntil ([&] { return t.mc.isGlobalLookAndFeelScripted(); }));
    EXPECT_EQ (before.getScriptLookAndFeel(), nullptr);
    const auto plain = paintPanel (before);
    EXPECT_NE (plain.getPixelAt (4, 4).getARGB(), green);
    // Two opposite corners are looked at, so a fill that covers just part of the panel is noticed
    // as well.
    EXPECT_NE (plain.getPixelAt (805, 495).getARGB(), green);

    // A panel made now draws its background through the script's function.
    auto& after = t.build();
    ASSERT_NE (after.getScriptLookAndFeel(), nullptr);
    // The same object, not one like it: the browser component is given the look-and-feel that the
    // panel holds.
    EXPECT_EQ (&after.getBrowser().getLookAndFeel(), after.getScriptLookAndFeel());
    const auto scripted = paintPanel (after);
    EXPECT_EQ (scripted.getPixelAt (4, 4).getARGB(), green);
    EXPECT_EQ (scripted.getPixelAt (805, 495).getARGB(), green);

    // The panel's colours reach the script look-and-feel's drawing state too.
    EXPECT_EQ (after.getBrowser().getPresetBrowserLookAndFeel().backgroundColour.getARGB(), 0xf8000000u);

    ScopedWindow window (t.tile, PresetBrowserPanel::initialWidth, PresetBrowserPanel::initialHeight);
    ScopedWindow::pump (30);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("preset-browser-panel-scripted")));
}

TEST (PresetBrowserPanel, IsMadeByTheFactoryUnderItsId)
{
    PanelTree t;
    auto& panel = t.build();
    EXPECT_EQ (panel.getTypeId().toString(), "PresetBrowser");
    // The four files that PanelTree writes, counted across all folders.
    EXPECT_EQ (panel.getBrowser().getAllPresets().size(), 4);
}
} // namespace PresetBrowserPanelGuiTest
