// The markdown preview panel's settings from its JSON: the seven keys written at their defaults,
// the viewer's option bits, the style from the panel's font and colours (the bold font only for a
// name), the table-of-contents width, the viewer's area in each fold state, the update address
// handed to a recording receiver each time the panel is shown, and the main controller's current
// documentation viewer; the viewer built once over a small documentation, with the settings of the
// first JSON, its start page, its area and its edit-mode hook on the tiles around it, and the page
// painted in the panel's text colour by pixels.
// Screenshots: screenshots/markdown-preview-panel.png, markdown-preview-panel-text-colour.png.
#include "docs/help/MarkdownHelpButton.h" // before the updater, whose header uses it complete
#include "docs/browser/DocUpdater.h"
#include "docs/browser/ProjectDocDatabaseHolder.h"
#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "docs/markdown/MarkdownParser.h"
#include "docs/viewer/MarkdownPreview.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"

#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/panels/MarkdownPreviewPanel.h"
#include "ui/floating_tiles/panels/PanelTypes.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <iterator>
#include <limits>

namespace MarkdownPreviewPanelTest
{
using namespace ovra;
using namespace ovra::test;
using Panel = MarkdownPreviewPanel;

/** Two pages in a temporary folder, read through a file resolver and listed from the folder. */
struct SmallDocs : public MarkdownDatabaseHolder
{
    // The folder member only holds an unused name at this point; creating the "guide" directory
    // also creates the folder above it, and only then can the pages be written.
    SmallDocs()
    {
        folder.getChildFile ("guide").createDirectory();
        folder.getChildFile ("guide/intro.md").replaceWithText ("# Intro\n\nA short page of **text** with a [link](/guide/next).\n");
        folder.getChildFile ("guide/next.md").replaceWithText ("# Next\n\nMore.\n");
    }

    ~SmallDocs() override { folder.deleteRecursively(); }

    void installResolvers (MarkdownContentProcessor& p) override { p.addLinkResolver (new MarkdownParser::FileLinkResolver (folder)); }
    void createItemGenerators (MarkdownDataBase& db) override
    {
        // Only "guide" is listed, while links resolve from the folder above it. That is why the
        // pages are addressed as "/guide/intro" and "/guide/next".
        db.addItemGenerator (new MarkdownDataBase::DirectoryItemGenerator (folder.getChildFile ("guide"), {}));
    }

    // Read from the pages, as there is no cache.
    bool shouldUseCachedData() const override { return false; }
    juce::File getCachedDocFolder() const override { return folder.getChildFile ("cache"); }
    juce::File getDatabaseRootDirectory() const override { return folder; }

    // createTempFile picks a name that does not exist yet and creates nothing, so the same call
    // can name a folder. Each fixture gets its own, which the destructor deletes.
    juce::File folder = juce::File::createTempFile ("md-panel");
};

// A root tile of 400 by 300 in which each test builds its panel from JSON, with the panel class's
// shared holder source pointed at the small documentation. Tests that need another source, or
// none, replace it after construction.
struct MarkdownPanel : public TileFixture
{
    MarkdownPanel()
    {
        root.setBounds (0, 0, 400, 300);
        // The source is static state of the panel class and captures this fixture, so it must be
        // cleared before the fixture goes. The check inside confirms that a panel asks on behalf
        // of the controller its tile was made with.
        Panel::setHolderSource ([this] (MainController* m) {
            EXPECT_EQ (m, &mc);
            return &docs;
        });
    }

    ~MarkdownPanel() override
    {
        // The content is dropped first, while the documentation and the source are still there for
        // the panel and its viewer. Only then is the source reset, so that no later test calls
        // into a destroyed fixture.
        root.setContent ({});
        Panel::setHolderSource ({});
    }

    // Builds into the same root tile each time, replacing what it held. The tests therefore stop
    // using a panel reference, and anything reached through it, once they have built again.
    Panel& build (const juce::String& json) { return buildPanel<Panel> (root, json); }

    SmallDocs docs;
    ScopedPanelType type { Panel::getPanelId(), creator<Panel>() };
    // Declared after the documentation and the type registration, so it is constructed last and
    // destroyed first, while both still exist.
    FloatingTile root { &mc, nullptr };
};

/** Records every address it is given. */
struct RecordingReceiver : public Panel::UpdateAddressReceiver
{
    // Keeps repeated addresses, so the size of the list is the number of calls. The panel is given
    // a plain pointer to the receiver, so a test takes it back before its local receiver goes out
    // of scope.
    void setServerUpdateURL (const juce::String& url) override { received.add (url); }
    juce::StringArray received;
};

// Builds the panel's JSON as an object instead of text, since a var can carry values that JSON
// text has no notation for, such as NaN and infinity. The returned var holds the reference that
// keeps the new object alive.
juce::var withKey (const char* key, const juce::var& value)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("Type", "MarkdownPanel");
    o->setProperty (key, value);
    return juce::var (o);
}

TEST_F (MarkdownPanel, WritesAllSevenKeysInTheirOrderAtTheirDefaults)
{
    auto& panel = build (R"({"Type": "MarkdownPanel"})");
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::bgColour).getARGB(), 0x00000000u);
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::textColour).getARGB(), 0xffffffffu);
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::itemColour1).getARGB(), 0xff90ffb1u);
    EXPECT_EQ (panel.getPanelColour (FloatingTileContent::itemColour2).getARGB(), 0xff708090u);
    EXPECT_EQ (panel.getTocBackgroundColour().getARGB(), 0xff222222u);

    const auto stored = panel.toDynamicObject();
    const auto& names = stored.getDynamicObject()->getProperties();
    const struct
    {
        const char* key;
        juce::var value;
    } expected[] = { { "ShowBack", true },  { "ShowSearch", true }, { "ShowToc", true },       { "BoldFontName", "" },
                     { "FixTocWidth", -1 }, { "StartURL", "/" },    { "ServerUpdateURL", "" } };
    // The panel's own keys are expected as the last seven properties, after whatever the base
    // content writes: with 12 properties in total, the first of them would be at index 5. The
    // ASSERT stops the test before a short list could give a negative index.
    const int first = names.size() - (int) std::size (expected);
    ASSERT_GE (first, 0);

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].key);
        EXPECT_EQ (names.getName (first + i).toString(), expected[i].key);
        EXPECT_EQ (names.getValueAt (first + i), expected[i].value);
    }

    // A second panel built from the written JSON has to write the very same text, which also
    // covers the keys that are not in the list above.
    auto& again = build (juce::JSON::toString (stored));
    EXPECT_EQ (juce::JSON::toString (again.toDynamicObject()), juce::JSON::toString (stored));
}

TEST_F (MarkdownPanel, AConstructedPanelHoldsItsDefaultsAndNoViewerUntilItReadsJson)
{
    // setNewContent creates the panel from its id without handing it JSON. The viewer is only
    // built when JSON is read, hence the null viewer below.
    root.setNewContent (Panel::getPanelId());
    auto* panel = dynamic_cast<Panel*> (root.getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);

    EXPECT_TRUE (panel->isShowingSearch());
    EXPECT_TRUE (panel->isShowingBack());
    EXPECT_TRUE (panel->isShowingToc());
    EXPECT_EQ (panel->getFixedTocWidth(), -1);
    EXPECT_TRUE (panel->getBoldFontName().isEmpty());
    EXPECT_TRUE (panel->getStartURL().isEmpty()) << "the member is empty; only the property's default is \"/\"";
    EXPECT_EQ (panel->getDefaultProperty (Panel::StartURL), juce::var ("/"));
    EXPECT_TRUE (panel->getServerUpdateURL().isEmpty());
    EXPECT_TRUE (panel->getFurtherText().isEmpty());
    EXPECT_EQ (panel->getViewer(), nullptr);

    // The style still equals a default-constructed StyleData: the panel's font and colours do not
    // reach it on construction, only when JSON is read.
    const MarkdownLayout::StyleData defaults;
    EXPECT_FLOAT_EQ (panel->getStyleData().fontSize, defaults.fontSize);
    EXPECT_EQ (panel->getStyleData().textColour, defaults.textColour);
    EXPECT_EQ (panel->getStyleData().backgroundColour, defaults.backgroundColour);
    EXPECT_EQ (panel->getStyleData().useSpecialBoldFont, defaults.useSpecialBoldFont);

    // One entry for each colour id, in id order. The loops run up to numPanelColourIds, so a new
    // id needs a new entry here.
    const juce::uint32 colours[] = { 0x00000000u, 0xffffffffu, 0xff90ffb1u, 0xff708090u, 0xff222222u };
    auto& holder = panel->getColourHolder();

    for (int id = 0; id < FloatingTileContent::numPanelColourIds; ++id)
    {
        EXPECT_EQ (holder.getColour (id).getARGB(), colours[id]) << id;
        EXPECT_EQ (holder.getDefaultColour (id).getARGB(), colours[id]) << id;
    }

    // Written and read back, the settings and colours stay, and the further text is not written.
    const auto stored = panel->toDynamicObject();
    EXPECT_FALSE (juce::JSON::toString (stored).containsIgnoreCase ("further"));
    auto& again = build (juce::JSON::toString (stored));
    EXPECT_EQ (juce::JSON::toString (again.toDynamicObject()), juce::JSON::toString (stored));

    for (int id = 0; id < FloatingTileContent::numPanelColourIds; ++id)
        EXPECT_EQ (again.getColourHolder().getColour (id).getARGB(), colours[id]) << id;
}

TEST_F (MarkdownPanel, TheTopBarComesOnlyWithSearchOrBackWhateverTheTableOfContentsSays)
{
    // The rows show how the bits add up: 0x08 is in every row, 0x04 follows search, 0x02 follows
    // back, 0x40 follows the table of contents, and 0x80 comes with search or back. Back and
    // contents without search, the last row, give 0x08 + 0x80 + 0x02 + 0x40 = 0xca.
    const struct
    {
        bool search, back, toc;
        int bits;
    } cases[] = {
        { true, true, true, 0x08 | 0x80 | 0x04 | 0x02 | 0x40 },
        { false, false, true, 0x08 | 0x40 },
        { false, false, false, 0x08 },
        { true, false, false, 0x08 | 0x80 | 0x04 },
        { true, true, false, 0x08 | 0x80 | 0x04 | 0x02 },
        { false, true, true, 0x08 | 0x80 | 0x02 | 0x40 },
    };

    for (const auto& c : cases)
    {
        const auto json = juce::String (R"({"Type": "MarkdownPanel", "ShowSearch": )") + (c.search ? "true" : "false")
                          + ", \"ShowBack\": " + (c.back ? "true" : "false") + ", \"ShowToc\": " + (c.toc ? "true" : "false") + "}";
        SCOPED_TRACE (json);
        auto& panel = build (json);
        EXPECT_EQ (panel.getViewOptions(), c.bits);
        // Checks the top bar by its named bit as well, apart from the sums in the table. In the
        // second row the table of contents is on and the bit still has to be clear.
        EXPECT_EQ ((panel.getViewOptions() & Panel::TopBar) != 0, c.search || c.back);
    }
}

TEST_F (MarkdownPanel, TheStyleTakesThePanelsFontAndColoursAndTheBoldFontOnlyForAName)
{
    auto& panel = build (R"({"Type": "MarkdownPanel", "Font": "Source Code Pro", "FontSize": 20, "BoldFontName": "Oxygen Bold",
        "ColourData": {"bgColour": "ff102030", "textColour": "ffa0b0c0", "itemColour1": "ff405060",
                       "itemColour2": "ff708090", "itemColour3": "ff0a0b0c"}})");

    const auto& s = panel.getStyleData();
    // The family name in the JSON has to lead to the embedded typeface, so the comparison is with
    // the embedded font and not with the string.
    EXPECT_EQ (s.font.getTypefaceName(), EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular).getTypefaceName());
    EXPECT_FLOAT_EQ (s.fontSize, 20.0f);
    EXPECT_EQ (s.backgroundColour.getARGB(), 0xff102030u);
    EXPECT_EQ (s.textColour.getARGB(), 0xffa0b0c0u);
    EXPECT_EQ (s.headlineColour.getARGB(), 0xff405060u);
    EXPECT_EQ (s.linkColour.getARGB(), 0xff708090u);
    EXPECT_EQ (panel.getTocBackgroundColour().getARGB(), 0xff0a0b0cu);

    // The expected bold font comes from the controller under the same name and at the panel's own
    // size of 20. Name, style and height are compared separately, since a fallback font could
    // match in height alone.
    const auto oxygenBold = mc.getFontFromString ("Oxygen Bold", 20.0f);
    EXPECT_TRUE (s.useSpecialBoldFont);
    EXPECT_EQ (s.boldFont.getTypefaceName(), oxygenBold.getTypefaceName());
    EXPECT_EQ (s.boldFont.getTypefaceStyle(), oxygenBold.getTypefaceStyle());
    EXPECT_FLOAT_EQ (s.boldFont.getHeight(), 20.0f);

    // Later JSON without a bold name changes the rest and leaves the bold font and its flag.
    panel.fromDynamicObject (juce::JSON::parse (R"({"Type": "MarkdownPanel", "FontSize": 12, "BoldFontName": ""})"));
    EXPECT_FLOAT_EQ (panel.getStyleData().fontSize, 12.0f);
    EXPECT_TRUE (panel.getStyleData().useSpecialBoldFont);
    EXPECT_FLOAT_EQ (panel.getStyleData().boldFont.getHeight(), 20.0f);
    EXPECT_EQ (panel.getStyleData().boldFont.getTypefaceName(), oxygenBold.getTypefaceName());

    // A panel that never had a name keeps the style's own bold rule.
    auto& plain = build (R"({"Type": "MarkdownPanel"})");
    EXPECT_FALSE (plain.getStyleData().useSpecialBoldFont);
}

TEST_F (MarkdownPanel, TheTocWidthPassesWholeValuesAndRefusesOnesThatAreNoNumber)
{
    auto& panel = build (R"({"Type": "MarkdownPanel"})");
    EXPECT_EQ (panel.getFixedTocWidth(), -1);
    // Empties the console, so that the first row counts only its own messages. The call at the end
    // of each row does the same for the next one.
    takeConsoleMessages();

    // The rows run in order on one panel. Values an int cannot hold are refused with one console
    // line: NaN, infinity and 1.0e30, which is far above the largest int. A double with a whole
    // value, 180.0, passes as 180. The refused rows end at -1, which is both the default and the
    // width held just before them.
    const struct
    {
        juce::var value;
        int held;
        bool refused;
    } cases[] = {
        { 240, 240, false },
        { -1, -1, false },
        { std::numeric_limits<double>::quiet_NaN(), -1, true },
        { 1.0e30, -1, true },
        { std::numeric_limits<double>::infinity(), -1, true },
        { 180.0, 180, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        panel.fromDynamicObject (withKey ("FixTocWidth", c.value));
        EXPECT_EQ (panel.getFixedTocWidth(), c.held);
        const auto console = takeConsoleMessages();
        EXPECT_EQ (console.size(), c.refused ? 1 : 0) << console.joinIntoString ("\n");
    }
}

TEST_F (MarkdownPanel, TheViewerTakesTheTileTheTileBelowItsTitleBarOrNothing)
{
    // Fold -1 gives the whole tile, 0 leaves 16 pixels for the title bar (300 - 16 = 284), and
    // positive states give an empty area. Sizes never go negative: a tile 10 high keeps the top at
    // 16 with a height of 0, and -5 by -5 becomes 0 by 0.
    const struct
    {
        int w, h, fold;
        juce::Rectangle<int> area;
    } cases[] = {
        { 400, 300, -1, { 0, 0, 400, 300 } },
        { 400, 300, 0, { 0, 16, 400, 284 } },
        { 400, 300, 1, {} },
        { 400, 300, 7, {} },
        { 400, 10, 0, { 0, 16, 400, 0 } },
        { -5, -5, -1, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + ", fold " + juce::String (c.fold));
        EXPECT_EQ (Panel::getViewerArea (c.w, c.h, c.fold), c.area);
    }

    // The same through a real tile's fold state.
    auto& panel = build (R"({"Type": "MarkdownPanel"})");
    for (int fold : { -1, 0, 1 })
    {
        // Only the layout data changes here, with no resize in between, so the panel has to read
        // the fold state at the time of the call. The size of 400 by 300 is the one the fixture
        // gave the root.
        root.getLayoutData().setFoldState (fold);
        EXPECT_EQ (panel.getViewerArea(), Panel::getViewerArea (400, 300, fold)) << fold;
    }
}

TEST_F (MarkdownPanel, TheUpdateAddressIsHandedOnEachTimeThePanelIsShownWhenItIsAWebAddress)
{
    // Each row shows the panel twice, so a valid address is expected twice and an empty or
    // malformed one not at all. The scheme need not be http: the ftp address is handed on as well.
    const struct
    {
        const char* url;
        int calls;
    } cases[] = {
        { "", 0 },
        { "not a url", 0 },
        { "https://example.org/docs", 2 },
        { "ftp://example.org/docs", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        auto& panel = build (juce::JSON::toString (withKey ("ServerUpdateURL", c.url)));
        RecordingReceiver receiver;
        // Set after the panel is built, so whatever building does with the address is not counted.
        panel.setUpdateAddressReceiver (&receiver);

        for (int i = 0; i < 2; ++i)
        {
            // JUCE reports a change of visibility only when the value really changes. Hiding first
            // makes every setVisible (true) count as showing the panel.
            panel.setVisible (false);
            panel.setVisible (true);
        }

        EXPECT_EQ (receiver.received.size(), c.calls);
        for (const auto& r : receiver.received)
            EXPECT_EQ (r, c.url);

        // The receiver is local to this pass of the loop while the panel lives on in the root
        // tile, so the pointer must be taken back here.
        panel.setUpdateAddressReceiver (nullptr);
    }
}

TEST_F (MarkdownPanel, TheViewerIsBuiltOnceWithTheFirstJsonsSettingsAndOpensTheStartPage)
{
    auto& panel = build (R"({"Type": "MarkdownPanel", "ShowSearch": false, "ShowBack": false, "ShowToc": true,
        "FixTocWidth": 180, "StartURL": "/guide/intro", "FontSize": 19,
        "ColourData": {"bgColour": "ff101820", "textColour": "ffe0e0e0", "itemColour3": "ff334455"}})");
    // From here on two sets of values are compared: the panel's members, which follow every JSON,
    // and the viewer's, which are fixed when it is built. Each value in the first JSON is chosen
    // to differ from its default, apart from ShowToc.
    auto* viewer = panel.getViewer();
    ASSERT_NE (viewer, nullptr);
    EXPECT_EQ (viewer->getParentComponent(), &panel);
    EXPECT_EQ (viewer->getViewOptions(), 0x08 | 0x40);
    EXPECT_EQ (viewer->toc.fixedWidth, 180);
    EXPECT_EQ (viewer->toc.bgColour.getARGB(), 0xff334455u);
    EXPECT_EQ (viewer->toc.tree.findColour (juce::TreeView::backgroundColourId).getARGB(), 0xff334455u);
    EXPECT_FLOAT_EQ (viewer->getRenderer().getStyleData().fontSize, 19.0f);
    EXPECT_EQ (viewer->getRenderer().getStyleData().textColour.getARGB(), 0xffe0e0e0u);
    EXPECT_EQ (viewer->internalComponent.styleData.backgroundColour.getARGB(), 0xff101820u);

    // The start page is one step of the history: one undo, and nothing before it.
    auto& history = viewer->getRenderer().getUndoManager();
    EXPECT_EQ (viewer->getRenderer().getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/intro");
    EXPECT_TRUE (history.canUndo());
    // Undoing the single step leaves nothing before it. The redo brings the start page back, which
    // the check of the current link after the second JSON relies on.
    EXPECT_TRUE (history.undo());
    EXPECT_FALSE (history.canUndo());
    EXPECT_TRUE (history.redo());

    // The root tile can fold and is unfolded: the viewer leaves its title bar free.
    ASSERT_EQ (root.getLayoutData().getFoldState(), 0);
    EXPECT_EQ (viewer->getBounds(), juce::Rectangle<int> (0, 16, 400, 284));

    // Later JSON changes the members, not the viewer.
    panel.fromDynamicObject (juce::JSON::parse (R"({"Type": "MarkdownPanel", "ShowSearch": true, "FixTocWidth": -1,
        "StartURL": "/guide/next", "ColourData": {"textColour": "ff00ff00", "itemColour3": "ff000000"}})"));
    EXPECT_EQ (panel.getViewer(), viewer);
    EXPECT_EQ (panel.getViewOptions(), 0x08 | 0x80 | 0x04 | 0x02 | 0x40);
    EXPECT_EQ (panel.getFixedTocWidth(), -1);
    EXPECT_EQ (panel.getStartURL(), "/guide/next");
    EXPECT_EQ (viewer->getViewOptions(), 0x08 | 0x40);
    EXPECT_EQ (viewer->toc.fixedWidth, 180);
    EXPECT_EQ (viewer->toc.bgColour.getARGB(), 0xff334455u);
    EXPECT_EQ (panel.getStyleData().textColour.getARGB(), 0xff00ff00u);
    // The panel's style turns green while the viewer's renderer keeps the first colour, so the
    // viewer works on its own copy of the style.
    EXPECT_EQ (viewer->getRenderer().getStyleData().textColour.getARGB(), 0xffe0e0e0u);
    EXPECT_EQ (viewer->getRenderer().getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/intro");

    // A width of -1 at the first JSON reaches the viewer as -1.
    auto& own = build (R"({"Type": "MarkdownPanel", "FixTocWidth": -1})");
    ASSERT_NE (own.getViewer(), nullptr);
    EXPECT_EQ (own.getViewer()->toc.fixedWidth, -1);
}

TEST_F (MarkdownPanel, WithoutAHolderNoViewerIsBuiltAndTheConsoleSaysSo)
{
    // A source that returns null differs from having no source: here the panel gets no holder and
    // builds no viewer, while an empty source, used in the next test, leads to the project's
    // documentation.
    Panel::setHolderSource ([] (MainController*) -> MarkdownDatabaseHolder* { return nullptr; });
    takeConsoleMessages();
    auto& panel = build (R"({"Type": "MarkdownPanel", "ServerUpdateURL": "https://example.org/docs"})");
    EXPECT_EQ (panel.getViewer(), nullptr);
    expectConsoleLine ({ "MarkdownPanel", "no documentation" }, "no holder");

    // Nothing to hand the address to without a viewer.
    RecordingReceiver receiver;
    panel.setUpdateAddressReceiver (&receiver);
    panel.setVisible (false);
    panel.setVisible (true);
    EXPECT_TRUE (receiver.received.isEmpty());
    panel.setUpdateAddressReceiver (nullptr);
}

TEST_F (MarkdownPanel, WithoutASourceTheProjectsDocumentationIsShownAndTakesTheUpdateAddress)
{
    ScopedHome home;
    // Removes the source the fixture installed, so the panel turns to the holder of the
    // controller's project. With no receiver set either, that holder also gets the update address.
    Panel::setHolderSource ({});

    // Loopback's discard port: the update that starts fails at once and reaches no other host.
    const juce::String url ("http://127.0.0.1:9/docs");
    auto& panel = build (juce::JSON::toString (withKey ("ServerUpdateURL", url)));
    auto* project = mc.getProjectDocHolder();
    ASSERT_NE (panel.getViewer(), nullptr);
    EXPECT_EQ (&panel.getViewer()->getHolder(), project);
    EXPECT_EQ (project->getBaseURL().toString (false), url);

    // Showing the panel again with the same address starts no second update.
    auto* update = project->getRunningUpdate();
    EXPECT_NE (update, nullptr) << "a new address starts an update";
    panel.setVisible (false);
    panel.setVisible (true);
    // The pointer has to be the one from before: hiding and showing hands the same address on
    // again, and a restart would give a different update or none.
    EXPECT_EQ (project->getRunningUpdate(), update);
    // The fixture's destructor would drop the panel too, but only after home has gone out of scope
    // at the end of this body.
    root.setContent ({});
}

TEST_F (MarkdownPanel, TheViewerFollowsTheFoldStateWhenTheTileIsResized)
{
    auto& panel = build (R"({"Type": "MarkdownPanel"})");
    ASSERT_NE (panel.getViewer(), nullptr);

    for (int fold : { 0, 1, -1 })
    {
        root.getLayoutData().setFoldState (fold);
        panel.setBounds (0, 0, 400, 300);
        // JUCE calls resized by itself only when the size changes, and the bounds are the same in
        // each pass. The direct call makes the viewer take up the new fold state.
        panel.resized();
        EXPECT_EQ (panel.getViewer()->getBounds(), Panel::getViewerArea (400, 300, fold)) << fold;
    }
}

TEST_F (MarkdownPanel, EditingRetitlesTheTileAndShowsTheFirstTwoTilesOfItsContainer)
{
    // The first two tiles start hidden, so showing them is a real change. The panel sits third
    // because the hook works on the tiles at index 0 and 1 of its container.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Dynamic": false, "Content": [
        {"Type": "Empty", "LayoutData": {"Visible": false}},
        {"Type": "Empty", "LayoutData": {"Visible": false}},
        {"Type": "MarkdownPanel", "StartURL": "/guide/intro"}]})")).wasOk());
    auto* container = dynamic_cast<FloatingTileContainer*> (root.getCurrentFloatingPanel());
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 3);
    auto* panel = dynamic_cast<Panel*> (container->getComponent (2)->getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->getViewer(), nullptr);
    ASSERT_TRUE (panel->getViewer()->editModeChanged != nullptr);

    for (bool editing : { true, false })
    {
        SCOPED_TRACE (editing ? "editing" : "not editing");
        // The hook is called directly, so the test needs no real editing in the viewer. Running
        // true and then false shows that the title and both tiles also go back.
        panel->getViewer()->editModeChanged (editing);
        EXPECT_EQ (panel->getDisplayTitle(), editing ? "Preview" : "OVRA Documentation");

        for (int i = 0; i < 2; ++i)
        {
            // The stored layout state and the component's own visibility are separate, and the
            // hook has to change both. The panel's own tile must stay visible in either mode.
            EXPECT_EQ (container->getComponent (i)->getLayoutData().isVisibleInLayout(), editing) << i;
            EXPECT_EQ (container->getComponent (i)->isVisible(), editing) << i;
        }

        EXPECT_TRUE (container->getComponent (2)->getLayoutData().isVisibleInLayout());
    }
}

TEST_F (MarkdownPanel, TheCurrentViewerIsTheLastPanelsAndNullOnceThatPanelHasGone)
{
    // Made through the registered panel types, as a saved layout would be.
    FloatingTileContent::Factory::setCreateFunction (Panel::getPanelId(), nullptr);
    registerPanelTypes();

    FloatingTile other { &mc, nullptr };
    auto& first = build (R"({"Type": "MarkdownPanel"})");
    EXPECT_EQ (mc.getCurrentDocumentationViewer(), first.getViewer());

    auto& second = buildPanel<Panel> (other, R"({"Type": "MarkdownPanel"})");
    ASSERT_NE (second.getViewer(), nullptr);
    EXPECT_EQ (mc.getCurrentDocumentationViewer(), second.getViewer());

    // Only the second panel goes; the first one and its viewer still exist. The controller
    // nevertheless reports null, as it does not fall back to an earlier viewer.
    other.setContent ({});
    EXPECT_EQ (mc.getCurrentDocumentationViewer(), nullptr);
}

TEST_F (MarkdownPanel, AShortDocumentIsDrawnInTheTile)
{
    auto& panel = build (R"({"Type": "MarkdownPanel", "StartURL": "/guide/intro", "FontSize": 18,
        "ColourData": {"bgColour": "ff202428"}})");
    ASSERT_NE (panel.getViewer(), nullptr);
    // The tile grows after the panel was built at 400 by 300, so the screenshot also depends on
    // the viewer following the new size.
    root.setBounds (0, 0, 800, 450);
    ScopedWindow window (root, 800, 450);
    ScopedWindow::pump (200);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("markdown-preview-panel")));
}

TEST_F (MarkdownPanel, ThePageIsParsedAndPaintedInThePanelsTextColour)
{
    // Red text, then green text, on dark grey; headlines blue and links grey, so that strongly red
    // or strongly green pixels can only come from the body text.
    const struct
    {
        const char* colour;
        bool red;
    } cases[] = { { "ffff3030", true }, { "ff30ff30", false } };

    root.setBounds (0, 0, 500, 300);
    ScopedWindow window (root, 500, 300);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.colour);
        auto& panel = build (juce::String (R"({"Type": "MarkdownPanel", "StartURL": "/guide/intro", "FontSize": 18, "ShowToc": false,
            "ColourData": {"bgColour": "ff202020", "textColour": ")") + c.colour + R"(", "itemColour1": "ff3030ff", "itemColour2": "ff808080"}})");
        ASSERT_NE (panel.getViewer(), nullptr);
        const auto& renderer = panel.getViewer()->getRenderer();
        // Colour::toString gives the ARGB value in lower-case hex, so the strings in the table are
        // written in that form and can be compared directly.
        EXPECT_EQ (renderer.getStyleData().textColour.toString(), c.colour);
        EXPECT_TRUE (renderer.getCurrentText().contains ("short page")) << renderer.getCurrentText();
        ScopedWindow::pump (200);

        const auto shot = root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);

        if (c.red)
        {
            const auto f = screenshotFile ("markdown-preview-panel-text-colour");
            f.getParentDirectory().createDirectory();
            // A juce::FileOutputStream writes at the end of an existing file, so an older
            // screenshot has to go first or the new image would be appended to it.
            f.deleteFile();
            juce::FileOutputStream out (f);
            EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (shot, out));
        }

        int red = 0, green = 0;

        for (int y = 0; y < shot.getHeight(); ++y)
        {
            for (int x = 0; x < shot.getWidth(); ++x)
            {
                const auto p = shot.getPixelAt (x, y);
                // Text of ffff3030 has the channels 255, 48 and 48 and counts as red. The blue
                // headline, the grey links at 128 and the background at 32 match neither test. A
                // glyph edge halfway between text and background has a red of about 143 and is
                // left out too.
                red += p.getRed() > 160 && p.getGreen() < 90 && p.getBlue() < 90 ? 1 : 0;
                green += p.getGreen() > 160 && p.getRed() < 90 && p.getBlue() < 90 ? 1 : 0;
            }
        }

        // More than 50 pixels of the right colour show that text was drawn, and none of the other
        // colour shows that nothing of the previous panel is left in the picture.
        EXPECT_GT (c.red ? red : green, 50) << red << " red, " << green << " green";
        EXPECT_EQ (c.red ? green : red, 0) << red << " red, " << green << " green";
    }
}

TEST_F (MarkdownPanel, TheCurrentDocumentationViewerIsTheLastOneSetAndNullOnceItHasGone)
{
    EXPECT_EQ (mc.getCurrentDocumentationViewer(), nullptr);

    juce::Component first;
    auto second = std::make_unique<juce::Component>();
    mc.setCurrentDocumentationViewer (&first);
    mc.setCurrentDocumentationViewer (second.get());
    EXPECT_EQ (mc.getCurrentDocumentationViewer(), second.get());

    // Deleting the component is enough to clear the controller's entry; no call to
    // setCurrentDocumentationViewer is needed. The first component is still alive, so null also
    // shows that earlier viewers are not remembered.
    second.reset();
    EXPECT_EQ (mc.getCurrentDocumentationViewer(), nullptr);
}
} // namespace MarkdownPreviewPanelTest
