// Tiles built from layout JSON: their defaults, the layout object they share with the caller's
// JSON, the content factory's table, and hostile layouts that must leave a tile as it was.

#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/FloatingTileLayout.h"
#include "ui/floating_tiles/SpacerPanel.h"

#include <cmath>

namespace FloatingTileTest
{
using namespace ovra;
using namespace ovra::test;
using Factory = FloatingTileContent::Factory;

/** A container layout nested depth containers deep, a spacer innermost. */
juce::var nestedLayout (int depth)
{
    auto inner = juce::JSON::parse (R"({"Type": "Spacer"})");

    // Built from the inside out, each pass wrapping the tree so far in one more container. A depth
    // of 2 gives container, container, spacer, which is three tiles; a depth of 0 gives the bare
    // spacer.
    for (int i = 0; i < depth; ++i)
    {
        juce::var outer (new juce::DynamicObject());
        outer.getDynamicObject()->setProperty ("Type", "HorizontalTile");
        outer.getDynamicObject()->setProperty ("Content", juce::Array<juce::var> { inner });
        inner = outer;
    }

    return inner;
}

/** One container holding n spacers (n + 1 tiles). */
juce::var wideLayout (int n)
{
    juce::Array<juce::var> children;

    // Each spacer is parsed anew, so the children are n separate objects and not n references to a
    // single one.
    for (int i = 0; i < n; ++i)
        children.add (juce::JSON::parse (R"({"Type": "Spacer"})"));

    auto layout = juce::JSON::parse (R"({"Type": "HorizontalTile"})");
    layout.getDynamicObject()->setProperty ("Content", children);
    return layout;
}

using Tiles = TileFixture;

TEST_F (Tiles, ATileWithoutJsonHoldsAnEmptyPanelAndTheSixLayoutDefaults)
{
    // The null parent makes this a root tile, as the parent type and root checks below confirm.
    FloatingTile tile (&mc, nullptr);

    EXPECT_TRUE (tile.isEmpty());
    EXPECT_EQ (tile.getName(), "Empty");
    EXPECT_TRUE (tile.isOpaque());
    EXPECT_EQ (tile.getParentType(), FloatingTile::Root);
    EXPECT_EQ (tile.getRootFloatingTile(), &tile);
    EXPECT_TRUE (tile.isLayoutModeEnabled());
    EXPECT_EQ (tile.getPanelFactory().getNumEntries(), Factory::numPanelTypes);
    // The whole text is compared, so the set of keys, their order and their values all count, and
    // an added layout property has to be added here too.
    EXPECT_EQ (jsonText (tile.getLayoutData().toDynamicObject()),
               R"({"ID": "anonymous", "Size": -0.5, "Folded": 0, "Visible": true, "ForceFoldButton": 0, "MinSize": -1})");

    auto& layout = tile.getLayoutData();
    layout.setProperty (FloatingTile::LayoutData::ID, "");
    EXPECT_EQ (layout.getTileId().toString(), "anonymous");
    // Text and the two non-finite numbers can all be stored in the property; it is the reading
    // side that has to turn them into -0.5.
    for (const auto& bad : { juce::var ("wide"), juce::var (std::nan ("")), juce::var (INFINITY) })
    {
        layout.setProperty (FloatingTile::LayoutData::Size, bad);
        EXPECT_EQ (layout.getSize(), -0.5) << "a size that is not a finite number reads as the default";
    }

    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (Tiles, SetContentSharesTheLayoutObjectWithTheCallersJson)
{
    FloatingTile tile (&mc, nullptr);
    // The size 72.0 must read as absolute, in contrast to the negative default of -0.5 that a tile
    // starts with.
    auto json = juce::JSON::parse (R"({"Type": "Spacer", "LayoutData": {"ID": "Side", "Size": 72.0}})");
    ASSERT_TRUE (tile.setContent (json).wasOk());

    EXPECT_EQ (tile.getCurrentFloatingPanel()->getTypeId().toString(), "Spacer");
    EXPECT_EQ (tile.getLayoutData().getTileId().toString(), "Side");
    EXPECT_TRUE (tile.getLayoutData().isAbsoluteSize());

    tile.getLayoutData().setFoldState (1);
    // Read through the caller's own var, which was not touched after setContent: the 1 can only be
    // there because the tile writes into the same object.
    EXPECT_EQ ((int) json["LayoutData"]["Folded"], 1) << "the later layout write shows in the caller's object";
    // Compares the addresses of the two objects, not their contents, so an equal copy would fail.
    EXPECT_EQ (tile.getCurrentFloatingPanel()->toDynamicObject()["LayoutData"].getDynamicObject(), json["LayoutData"].getDynamicObject());

    // Without a "LayoutData" object, every layout property reads its default and writes add keys.
    tile.setContent (juce::JSON::parse (R"({"Type": "Spacer"})"));
    // The object stays empty although its properties can be read: defaults are supplied on reading
    // and not stored, unlike the six keys of a tile made without JSON.
    EXPECT_EQ (jsonText (tile.getLayoutData().toDynamicObject()), "{}");
    EXPECT_FALSE (tile.getLayoutData().isFolded());
    // Only the key that was written appears; the other properties still come from their defaults.
    tile.getLayoutData().setVisibleInLayout (false);
    EXPECT_EQ (jsonText (tile.getLayoutData().toDynamicObject()), R"({"Visible": false})");

    // A void layout is not an error: it puts the tile back to the empty panel without a console
    // line.
    tile.setContent ({});
    EXPECT_TRUE (tile.isEmpty());
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (Tiles, SetNewContentKeepsTheLayoutButAContainerCannotFold)
{
    // Stands before the tile so that the creator is registered when the tile is built, and is
    // taken out only after the tile is destroyed, since locals go in reverse order.
    ScopedPanelType container (horizontalTileId, creator<HorizontalTestContainer>());

    FloatingTile tile (&mc, nullptr);
    // Both values differ from their defaults of 0 and -0.5, so the checks below can tell a kept
    // layout from a fresh one.
    tile.getLayoutData().setFoldState (1);
    tile.getLayoutData().setSize (40.0);

    tile.setNewContent (SpacerPanel::getPanelId());
    EXPECT_EQ (tile.getLayoutData().getFoldState(), 1);
    EXPECT_EQ (tile.getLayoutData().getSize(), 40.0);

    tile.setNewContent (horizontalTileId);
    ASSERT_NE (tile.getContainer(), nullptr);
    // The fold state of 1 that the spacer kept becomes -1 once a container moves in, while the
    // size of 40 from the same layout object survives.
    EXPECT_EQ (tile.getLayoutData().getFoldState(), -1);
    EXPECT_EQ (tile.getLayoutData().getSize(), 40.0);
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (Tiles, ANestedTreeKnowsItsRootAndItsParentTypes)
{
    ScopedPanelType horizontal (horizontalTileId, creator<HorizontalTestContainer>());
    ScopedPanelType tabs (tabsId, creator<TabsTestContainer>());

    FloatingTile root (&mc, nullptr);
    // Two levels with different container types, so each tile's parent type can be told apart. The
    // 5 in the tabs is there on purpose: it must still take up a place, or the positions of later
    // tiles would shift.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [
        {"Type": "Spacer", "LayoutData": {"ID": "Top"}},
        {"Type": "Tabs", "Dynamic": false, "Content": [{"Type": "Empty"}, 5]}]})")).wasOk());

    auto* container = root.getContainer();
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 2);
    auto* top = container->getComponent (0);
    auto* tabTile = container->getComponent (1);
    EXPECT_EQ (top->getParentType(), FloatingTile::InHorizontalTile);
    EXPECT_EQ (top->getLayoutData().getTileId().toString(), "Top");

    auto* inner = tabTile->getContainer();
    ASSERT_NE (inner, nullptr);
    EXPECT_FALSE (inner->isDynamic());
    ASSERT_EQ (inner->getNumComponents(), 2);
    EXPECT_TRUE (inner->getComponent (1)->isEmpty()) << "an element that is no object gives an empty panel";
    EXPECT_EQ (inner->getComponent (0)->getParentType(), FloatingTile::InTabs);
    // Two containers down, the root is still the outermost tile and not the tile holding the tabs.
    EXPECT_EQ (inner->getComponent (0)->getRootFloatingTile(), &root);

    // Written back as one nested tree.
    const auto written = root.getCurrentFloatingPanel()->toDynamicObject();
    // "Dynamic" was not given for the outer container and is not written for it, while the false
    // given for the tabs is written, so a default does not find its way into saved layouts.
    EXPECT_FALSE (written.getDynamicObject()->hasProperty ("Dynamic"));
    EXPECT_EQ (written["Content"].size(), 2);
    EXPECT_EQ (written["Content"][1]["Dynamic"], juce::var (false));
    EXPECT_EQ (written["Content"][1]["Content"][0]["Type"].toString(), "Empty");

    // These are the type numbers of the factory's table, "Tabs:7" and "Spacer:2" in the next test,
    // and not positions in it.
    EXPECT_EQ (root.getPanelFactory().getPanelTypeNumber (tabTile), 7);
    EXPECT_EQ (root.getPanelFactory().getPanelTypeNumber (top), 2);
    // The element that was no object did not make setContent fail, so this console line is the
    // only report of it.
    expectConsoleLine ({ "must be a JSON object" }, "the element 5");
}

// ------------------------------------------------------------------------------------ factory

TEST_F (Tiles, TheFactoryHoldsTheTableAndMakesSpacersForWhatItCannotMake)
{
    // Id and number are joined so that one comparison checks both, and the index checks the order.
    // Position and number are unrelated: "AudioFilePool" stands at position 10 and has the number
    // 42.
    const char* expected[] = { "Spacer:2", "VisibilityToggleBar:3", "HorizontalTile:5", "VerticalTile:6", "Tabs:7", "Note:8",
                               "RLottieDevPanel:31", "ExpansionEditBar:37", "ImagePool:41", "MidiFilePool:45",
                               "AudioFilePool:42", "SampleMapPool:44", "Empty:1", "PresetBrowser:15", "AboutPagePanel:55",
                               "Keyboard:12", "PerformanceLabel:47", "MidiOverlayPanel:13", "ActivityLed:48",
                               "CustomSettings:51", "MidiSources:53", "MidiChannelList:54", "TooltipPanel:52",
                               "MidiLearnPanel:11", "FrontendMacroPanel:14", "AudioAnalyser:28", "Waveform:57",
                               "FilterDisplay:62", "DraggableFilterPanel:63", "MPEPanel:64", "AHDSRGraph:58",
                               "MarkdownPanel:61", "PopupButton:46", "InterfacePanel:24", "SampleMapBrowser:56",
                               "GlobalConnectorStreamingSampler:16", "TableEditor:25", "SliderPackEditor:26", "Plotter:27" };

    Factory all;
    all.registerAllPanelTypes();
    // Has to stop the test on a mismatch, because the loop below uses the same index for the
    // expected array, which has 39 elements.
    ASSERT_EQ (all.getNumEntries(), 39);

    for (int i = 0; i < all.getNumEntries(); ++i)
        EXPECT_EQ (all.getIdList()[i].toString() + ":" + juce::String (all.getTypeNumber (i)), expected[i]) << "position " << i;

    Factory frontend;
    frontend.registerFrontendPanelTypes();
    ASSERT_EQ (frontend.getNumEntries(), 20);
    // The frontend list is one unbroken run of the full table, positions 12 to 31, from "Empty:1"
    // to "MarkdownPanel:61". An entry moved within the full table can therefore break this part as
    // well.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (frontend.getIdList()[i].toString() + ":" + juce::String (frontend.getTypeNumber (i)), expected[12 + i]);

    Factory layout;
    layout.registerLayoutPanelTypes();
    EXPECT_EQ (layout.getNumEntries(), 5);

    // Keyboard: the test panel while its creator is registered, a spacer with a console line
    // without one.
    FloatingTile tile (&mc, nullptr);
    {
        ScopedPanelType keyboard (keyboardId, creator<KeyboardTestPanel>());
        FloatingTile withKeyboard (&mc, nullptr);
        // createFromId hands over a new panel that the caller owns. The panel is declared after
        // its tile, so it is deleted while the tile still exists.
        std::unique_ptr<FloatingTileContent> panel (withKeyboard.getPanelFactory().createFromId ("Keyboard", &withKeyboard));
        EXPECT_NE (dynamic_cast<KeyboardTestPanel*> (panel.get()), nullptr);

        withKeyboard.setNewContent ("Keyboard");
        EXPECT_EQ (withKeyboard.getPanelFactory().getPanelTypeNumber (&withKeyboard), 12);
        EXPECT_TRUE (takeConsoleMessages().isEmpty());
    }

    {
        // The keyboard panel's own class is registered at start-up; taken out, its id stays in
        // the table of a tile filled meanwhile, without a class.
        ScopedPanelType withoutKeyboard (keyboardId, nullptr);
        FloatingTile withoutClass (&mc, nullptr);

        // One id that the table knows but has no class for, and one it has never held: both must
        // end in the same spacer and the same message.
        for (const char* id : { "Keyboard", "NoSuchPanel" })
        {
            std::unique_ptr<FloatingTileContent> panel (withoutClass.getPanelFactory().createFromId (id, &withoutClass));
            EXPECT_NE (dynamic_cast<SpacerPanel*> (panel.get()), nullptr) << id;
            expectConsoleLine ({ "Panel type ", id, " is not available" }, id);
        }
    }

    EXPECT_EQ (tile.getPanelFactory().getPanelTypeNumber (&tile), 1) << "the empty panel";
    EXPECT_EQ (frontend.getPanelTypeNumber (&tile), 1);
    tile.setNewContent ("Spacer");
    // The spacer stands at position 0 of the full table, outside the frontend run, so its number
    // is 0 here, while the tile's own factory would answer 2.
    EXPECT_EQ (frontend.getPanelTypeNumber (&tile), 0) << "an id the factory does not hold";
    // A null tile is answered like a tile with an empty panel, with 1.
    EXPECT_EQ (frontend.getPanelTypeNumber (nullptr), 1);

    // A duplicate is found at its first position; an id not held takes the first entry's type.
    Factory custom;
    // The order of these three calls is what is tested: the keyboard comes first and so serves as
    // the fallback, and the spacer is held under 2 and 99, of which the earlier one counts.
    custom.registerType<KeyboardTestPanel> (12);
    custom.registerType<SpacerPanel> (2);
    custom.registerType<SpacerPanel> (99);
    tile.setNewContent ("Spacer");
    EXPECT_EQ (custom.getPanelTypeNumber (&tile), 2);
    std::unique_ptr<FloatingTileContent> fallback (custom.createFromId ("Unknown", &tile));
    EXPECT_NE (dynamic_cast<KeyboardTestPanel*> (fallback.get()), nullptr);
    // Empties the console without a check, as only the class of the panel matters for this
    // factory.
    takeConsoleMessages();

    Factory nothing;
    std::unique_ptr<FloatingTileContent> fromNothing (nothing.createFromId ("Empty", &tile));
    EXPECT_NE (dynamic_cast<SpacerPanel*> (fromNothing.get()), nullptr) << "a factory without entries still gives a spacer";
    takeConsoleMessages();
}

TEST (FactoryIcons, OnlyTheTwelveNumbersOfTheTableHaveAnIcon)
{
    const juce::Array<int> withIcon { 2, 3, 5, 6, 7, 8, 15, 16, 25, 26, 27, 61 };

    // Runs past both ends of the table, whose numbers go from 1 to 64, so numbers that belong to
    // no panel are checked for an empty path as well.
    for (int number = -1; number <= 70; ++number)
        EXPECT_EQ (Factory::getPath (number).isEmpty(), ! withIcon.contains (number)) << number;

    const auto horizontal = Factory::getPath (Factory::HorizontalTile).getBounds();
    const auto vertical = Factory::getPath (Factory::VerticalTile).getBounds();
    EXPECT_EQ (horizontal, vertical.transformedBy (juce::AffineTransform())) << "both fill the same square";
    // Equal bounds cannot tell the two icons apart, so a single point is probed: it falls between
    // the bars of one icon and inside a bar of the other.
    EXPECT_FALSE (Factory::getPath (Factory::HorizontalTile).contains (6.0f, 3.75f)) << "a gap between the stacked bars";
    EXPECT_TRUE (Factory::getPath (Factory::VerticalTile).contains (6.0f, 3.75f));
}

// ------------------------------------------------------------------------------------ hostile

TEST_F (Tiles, HostileLayoutsAreRefusedAndTheTileKeepsItsPanel)
{
    ScopedPanelType container (horizontalTileId, creator<HorizontalTestContainer>());

    FloatingTile tile (&mc, nullptr);
    tile.setNewContent ("Spacer");
    auto* before = tile.getCurrentFloatingPanel();
    // The var holds a reference to the layout object, so its address cannot be given to a new
    // object and the pointer comparison in the loop is reliable.
    const auto layoutBefore = tile.getLayoutData().toDynamicObject();

    auto cyclic = juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": []})");
    // Copies of a var share one array, so this puts the object into its own content. The object
    // and its array then keep each other alive by reference count, which is why the array is
    // cleared after the loop.
    cyclic["Content"].getArray()->add (cyclic);

    struct Case
    {
        const char* name;
        juce::var layout;
        // Part of the expected text, looked for both in the returned result and in the console
        // line.
        const char* limit;
    };

    // The first two cases are one step over their limits: 33 containers against 32, and 1024
    // spacers plus their container, 1025 tiles, against 1024.
    const Case cases[] = {
        { "33 nested containers", nestedLayout (33), "32 containers" },
        { "1025 tiles", wideLayout (1024), "1024 tiles" },
        { "a layout inside itself", cyclic, "contains itself" },
    };

    for (const auto& c : cases)
    {
        const auto r = tile.setContent (c.layout);
        EXPECT_TRUE (r.failed()) << c.name;
        EXPECT_TRUE (r.getErrorMessage().contains (c.limit)) << c.name << ": " << r.getErrorMessage();
        // The same panel object must still be there, not a new one of the same type: a refusal has
        // to come before anything of the tile is replaced.
        EXPECT_EQ (tile.getCurrentFloatingPanel(), before) << c.name;
        EXPECT_EQ (tile.getLayoutData().toDynamicObject().getDynamicObject(), layoutBefore.getDynamicObject()) << c.name;
        expectConsoleLine ({ c.limit }, c.name);
    }

    cyclic["Content"].getArray()->clear(); // frees the cycle

    // The limits themselves are fine, and build.
    ASSERT_TRUE (tile.setContent (nestedLayout (32)).wasOk());
    int depth = 0;
    // Follows the first child down and counts the containers; the spacer at the bottom has none
    // and ends the walk, so 32 layers give 32.
    for (auto* t = &tile; t->getContainer() != nullptr; t = t->getContainer()->getComponent (0))
        ++depth;
    EXPECT_EQ (depth, 32);

    // 1023 spacers and their container are exactly 1024 tiles.
    ASSERT_TRUE (tile.setContent (wideLayout (1023)).wasOk());
    EXPECT_EQ (tile.getContainer()->getNumComponents(), 1023);
    EXPECT_TRUE (takeConsoleMessages().isEmpty());

    // A constructor given a refused layout still makes a tile with a panel.
    FloatingTile refused (&mc, nullptr, nestedLayout (40));
    // A constructor has no result to return, so a refusal shows only in the empty panel and the
    // console line.
    EXPECT_TRUE (refused.isEmpty());
    expectConsoleLine ({ "32 containers" }, "constructor");
}

TEST_F (Tiles, ALayoutPlacedInsideATreeCountsTheWholeTree)
{
    ScopedPanelType container (horizontalTileId, creator<HorizontalTestContainer>());

    // Nesting: a tile below 31 containers takes one more container, not two.
    FloatingTile deep (&mc, nullptr);
    ASSERT_TRUE (deep.setContent (nestedLayout (31)).wasOk());
    auto* innermost = &deep;
    // Goes down to the spacer below the 31 containers, the tile whose content is replaced from
    // here on.
    while (innermost->getContainer() != nullptr)
        innermost = innermost->getContainer()->getComponent (0);

    auto* spacer = innermost->getCurrentFloatingPanel();
    // 31 containers above and 2 in the new layout make 33, although the new layout on its own is
    // far below the limit. With nestedLayout (1) the sum is 32 and passes.
    EXPECT_TRUE (innermost->setContent (nestedLayout (2)).failed());
    EXPECT_EQ (innermost->getCurrentFloatingPanel(), spacer);
    expectConsoleLine ({ "32 containers" }, "two more containers");
    EXPECT_TRUE (innermost->setContent (nestedLayout (1)).wasOk());

    // Tiles: the rest of the tree counts, the replaced subtree does not.
    FloatingTile wide (&mc, nullptr);
    ASSERT_TRUE (wide.setContent (wideLayout (1000)).wasOk()); // 1001 tiles
    // Replacing this one spacer leaves 1000 other tiles, the number that each sum below starts
    // from.
    auto* child = wide.getContainer()->getComponent (0);
    EXPECT_TRUE (child->setContent (wideLayout (30)).failed()) << "1000 + 31 tiles";
    expectConsoleLine ({ "1024 tiles" }, "30 more tiles");
    ASSERT_TRUE (child->setContent (wideLayout (23)).wasOk()) << "1000 + 24 tiles";
    // The same layout once more: without the old subtree the sum is again 1000 + 24 = 1024, but
    // counting it would give 1048 and a refusal.
    EXPECT_TRUE (child->setContent (wideLayout (23)).wasOk()) << "the 24 it replaces do not count";

    // Read directly, a container's JSON passes the same bounds and a refusal keeps its tiles.
    auto* inner = child->getContainer();
    ASSERT_NE (inner, nullptr);
    // This call takes a path around setContent and gives no result to test, so the refusal, 1000 +
    // 31 tiles, is seen in the 23 children that stay and in the console line.
    inner->fromDynamicObject (wideLayout (30));
    EXPECT_EQ (inner->getNumComponents(), 23);
    expectConsoleLine ({ "1024 tiles" }, "read directly");
}

TEST_F (Tiles, HostileJsonTextIsRefusedBeforeItIsParsed)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* reason;
    };

    // The first two texts are far deeper than a recursive parser's stack could be expected to
    // take, so the depth has to be found by looking at the text. The next two are well-formed
    // layouts one step over a limit.
    const Case cases[] = {
        { "100,000 brackets", juce::String::repeatedString ("[", 100000), "32 containers" },
        { "100,000 brackets in objects", juce::String::repeatedString ("{\"Content\": [", 100000), "32 containers" },
        { "33 nested containers", juce::JSON::toString (nestedLayout (33), true), "32 containers" },
        { "1025 tiles", juce::JSON::toString (wideLayout (1024), true), "1024 tiles" },
        { "not JSON", "{\"Type\": ", "" },
    };

    for (const auto& c : cases)
    {
        // Starts with a value that is not void, so the last check proves that a failed parse
        // clears the caller's variable and does not merely leave it alone.
        juce::var layout (42);
        const auto r = FloatingTileLayout::parseText (c.text, layout);
        EXPECT_TRUE (r.failed()) << c.name;
        EXPECT_TRUE (r.getErrorMessage().contains (c.reason)) << c.name << ": " << r.getErrorMessage();
        EXPECT_TRUE (layout.isVoid()) << c.name;
    }

    juce::var layout;
    ASSERT_TRUE (FloatingTileLayout::parseText (juce::JSON::toString (nestedLayout (32), true), layout).wasOk());
    // The text check and the check of the parsed tree must agree on the limit: 32 containers pass
    // both.
    EXPECT_TRUE (FloatingTileLayout::check (layout).wasOk());
    ASSERT_TRUE (FloatingTileLayout::parseText ("", layout).wasOk());
    EXPECT_TRUE (layout.isVoid());
}

TEST_F (Tiles, BadPanelValuesFallBackToDefaultsWithAConsoleLine)
{
    ScopedPanelType container (horizontalTileId, creator<HorizontalTestContainer>());

    // Sets one key on an otherwise plain spacer. The value is set directly because some of them,
    // such as NaN, cannot be written as JSON text; for "Type" it replaces the one already there.
    auto withValue = [] (const char* key, const juce::var& value) {
        auto json = juce::JSON::parse (R"({"Type": "Spacer"})");
        json.getDynamicObject()->setProperty (key, value);
        return json;
    };

    struct Case
    {
        const char* name;
        juce::var layout;
        const char* panelId; ///< what the tile holds afterwards
        // An initializer_list does not own its elements, so a Case has to be built in place from
        // braces, as in the table below, for the texts to live as long as it does.
        std::initializer_list<const char*> message;
    };

    // An unusable type ends in a spacer, but a layout that is no object at all ends in the empty
    // panel. A font size can be refused for being finite too: 1e30, 0 and -3 all leave it at 14.
    // The very long type must appear shortened in its message, ending in "...".
    const Case cases[] = {
        { "Type 5", juce::JSON::parse (R"({"Type": 5})"), "Spacer", { "Panel type 5 is not available" } },
        { "an unknown Type", juce::JSON::parse (R"({"Type": "Bogus"})"), "Spacer", { "Panel type Bogus is not available" } },
        { "Type an object", juce::JSON::parse (R"({"Type": {"a": 1}})"), "Spacer", { "Panel type {\"a\": 1} is not available" } },
        { "Content 5", juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": 5})"), "HorizontalTile", { "\"Content\"", "no tiles" } },
        { "LayoutData x", withValue ("LayoutData", "x"), "Spacer", { "\"LayoutData\" \"x\"", "default layout" } },
        { "FontSize big", withValue ("FontSize", "big"), "Spacer", { "\"FontSize\" \"big\"", "stays 14" } },
        { "FontSize NaN", withValue ("FontSize", std::nan ("")), "Spacer", { "\"FontSize\"", "stays 14" } },
        { "FontSize 1e30", withValue ("FontSize", 1e30), "Spacer", { "\"FontSize\"", "stays 14" } },
        { "FontSize 0", withValue ("FontSize", 0), "Spacer", { "\"FontSize\" 0", "stays 14" } },
        { "FontSize -3", withValue ("FontSize", -3.0), "Spacer", { "\"FontSize\"", "stays 14" } },
        { "a number", juce::var (5), "Empty", { "must be a JSON object" } },
        { "a Type of 100,000 characters", withValue ("Type", juce::String::repeatedString ("Q", 100000)), "Spacer",
          { "Panel type QQQQQQQQQQQQQQQQQQQQ", "... is not available" } },
    };

    for (const auto& c : cases)
    {
        FloatingTile tile (&mc, nullptr);
        // Unlike a layout over a limit, a bad value is no failure: the content is replaced, the
        // value falls back and the console tells of it.
        EXPECT_TRUE (tile.setContent (c.layout).wasOk()) << c.name;

        auto* panel = tile.getCurrentFloatingPanel();
        EXPECT_EQ (panel->getTypeId().toString(), c.panelId) << c.name;
        // Checked for each case, so a bad value under one key must not disturb the font size or
        // the layout size either.
        EXPECT_EQ (panel->getFontSize(), 14.0f) << c.name;
        EXPECT_EQ (tile.getLayoutData().getSize(), -0.5) << c.name;
        expectConsoleLine (c.message, c.name);

        // Only the case "Content 5" leaves a container in the tile, and it must be one without
        // children.
        if (auto* container = tile.getContainer())
        {
            EXPECT_EQ (container->getNumComponents(), 0) << c.name;
        }
    }
}
} // namespace FloatingTileTest
