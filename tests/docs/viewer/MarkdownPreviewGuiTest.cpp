// The documentation browser under a display, over a small documentation in a temporary folder:
// its layout for several view options, the page's pixels (background, selection, search hit) in
// both night modes, the menus read from the popup menu, the mouse's history buttons, the resolver
// clones, the table of contents, the top bar's buttons and the edit mode through the modal seam.
// Screenshots: screenshots/docs-viewer-dark.png and screenshots/docs-viewer-light.png.
#include "docs/viewer/MarkdownPreview.h"

#include "docs/browser/DocUpdater.h"
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/export/DocumentationCache.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "tests/docs/elements/PageFixtures.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/RealKeyboard.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "tools/testhost/XInput.h"
#include "ui/windows/ModalBaseWindow.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <malloc.h>

namespace MarkdownPreviewGuiTest
{
using namespace ovra;

// Sections long enough that the view can scroll to each.
const juce::String filler = juce::String::repeatedString ("A line of text that fills the section.\n\n", 30);
// The phrase "paragraph of text" stands once in the opening and once in each of the two sections,
// and the filler does not contain it. The search test relies on this for its three page matches,
// so a new sentence with that phrase changes the count there.
const juce::String introPage = "# Intro\n\nSome words before the first section. A paragraph of text opens the page.\n\n" + filler
                               + "## Setup\n\nSetting things up takes a paragraph of text.\n\n" + filler
                               + "## Usage\n\nUsing it takes another paragraph of text.\n\n" + filler;

/** The fixture documentation with its pages read from the files under its root. */
struct Docs : test::Documentation
{
    // Replaces the text of these pages under the root that the base fixture provides. The tests
    // depend on the headings: "#setup" and "#usage" are anchors on the intro page, and "Intro" is
    // also the label of its formatted link.
    Docs()
    {
        root.getChildFile ("guide/intro.md").replaceWithText (introPage);
        root.getChildFile ("guide/advanced.md").replaceWithText ("# Advanced\n\nMore.\n");
    }

    /** Entries for the search: one found by a keyword, and 60 that share a keyword with weights
        0 .. 59 added in a shuffled order. */
    void addSearchEntries()
    {
        // The keyword is one lower-case word, while the search test types "Sample Map". The entry
        // is found only if the search disregards case and the space.
        auto maps = item ("Maps", "/guide/advanced#maps");
        maps.keywords = { "samplemap" };
        maps.description = "How samples are mapped.";
        getDatabase().rootItem.addChild (maps);

        for (int i = 0; i < 60; ++i)
        {
            // 37 and 60 share no factor, so i * 37 % 60 gives each weight from 0 to 59 once: 0,
            // 37, 14, 51 and so on. As the order of adding says nothing about the weight, a sorted
            // result must come from the search itself.
            const auto weight = (i * 37) % 60;
            auto e = item ("Heavy " + juce::String (weight), "/heavy/" + juce::String (weight));
            e.keywords = { "heavyweight" };
            e.description = "An entry of weight " + juce::String (weight) + ".";
            e.absoluteWeight = weight;
            getDatabase().rootItem.addChild (e);
        }
    }

    // Registers a link resolver that reads below the root, and no image provider. The resolver
    // test counts on that when it expects zero image providers.
    void installResolvers (MarkdownContentProcessor& p) override
    {
        p.addLinkResolver (new MarkdownParser::FileLinkResolver (root));
    }
};

/** The viewer with its menus answered: each shown menu is kept, and the answer is given. */
struct Preview : MarkdownPreview
{
    using MarkdownPreview::MarkdownPreview;

    // Stands in for the real popup, so no menu window opens and no test has to wait for one. The
    // texts and ids are replaced with each menu, while the count of menus keeps growing.
    int showPopupMenu (juce::PopupMenu& m) override
    {
        // Noted inside the call, because the tests ask about the moment the menu shows; looking
        // after mouseDown returns could not tell which came first.
        popupWasOpenWhenMenuShowed = currentSearchResults != nullptr;
        texts.clear();
        ids.clear();

        // The iterator is not asked to search recursively, so the lists hold the top level of the
        // menu and nothing from submenus.
        for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
        {
            texts.add (it.getItem().text);
            // A section header is recorded as -1, which keeps it apart from an entry that can be
            // chosen.
            ids.add (it.getItem().isSectionHeader ? -1 : it.getItem().itemID);
        }

        ++menusShown;
        return answer;
    }

    juce::StringArray texts;
    juce::Array<int> ids;
    int menusShown = 0;
    // The id handed back for each menu. 0 is what a JUCE popup menu returns when it is dismissed,
    // so by default a shown menu triggers no tool.
    int answer = 0;
    bool popupWasOpenWhenMenuShowed = false;
};

/** Answers every question and records it. */
struct Answers : ModalDialogs::Handler
{
    // The tests identify a message by its title; the message's text is not kept.
    void showMessage (const juce::String& title, const juce::String&, int) override { asked.add ("message:" + title); }
    bool askYesNo (const juce::String& title, const juce::String& text, int) override
    {
        asked.add ("yesno:" + title);
        // Holds the text of the latest yes/no question only, since one title can stand for
        // questions about different files.
        lastText = text;
        return yes;
    }
    // Returns an empty name and adds nothing to the list, so a request for a name would not show
    // up in the asked titles.
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }
    juce::File chooseFolder (const juce::String& title, const juce::File&, const juce::String&) override
    {
        asked.add ("folder:" + title);
        return folder;
    }

    // Titles in the order of asking, prefixed with "message:", "yesno:" or "folder:". The tests
    // compare whole lists, so an extra or a repeated question fails them too.
    juce::StringArray asked;
    juce::String lastText;
    bool yes = true;
    // A default-constructed file plays the part of a chooser that was cancelled.
    juce::File folder;
};

// The position is also passed as the mouse-down position, and the event says that nothing was
// dragged. A drag event built here therefore does not know where the drag began; the page has to
// remember that from the mouseDown it received before.
juce::MouseEvent mouseEvent (juce::Component& c, juce::ModifierKeys mods, juce::Point<float> pos = { 10.0f, 10.0f })
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), pos,
                             juce::Time::getCurrentTime(), 1, false);
}

// Taken at scale 1 from the component's own origin, so a pixel's position in the image is its
// position in the component, whatever the display's scale.
juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false, 1.0f);
}

struct MarkdownPreviewTest : ::testing::Test
{
    void SetUp() override
    {
        // The entries go into the database before the viewer exists, because the viewer's tree is
        // built from that database.
        docs.addSearchEntries();
        preview = std::make_unique<Preview> (docs);
        preview->setSize (1400, 700);
        // The tree is built on a later message.
        ASSERT_TRUE (test::pumpUntil ([this] { return preview->toc.rootItem != nullptr; }));
    }

    // The viewer is destroyed here and not left to the destructors. A derived fixture's members
    // die before this fixture's, and the edit mode fixture hands the viewer a callback that writes
    // to one of its own members.
    void TearDown() override { preview.reset(); }

    void open (const juce::String& url)
    {
        // Opens a page through the renderer, then runs the message loop briefly so that work
        // posted by the opening is done before a test looks.
        preview->getRenderer().openLink (docs.link (url));
        test::runMessageLoopFor (20);
    }

    // Declared before the viewer, which is built on a reference to it; members are destroyed in
    // reverse order, so the documentation outlives the viewer.
    Docs docs;
    std::unique_ptr<Preview> preview;
};

// --- Layout -----------------------------------------------------------------------------------------

TEST_F (MarkdownPreviewTest, LayoutForEachViewOption)
{
    // 0x80 shows the top bar, 46 high, and 0x40 the tree, 300 wide unless a fixed width is set.
    // The viewport takes the rest with margins of 32 on the left and 16 on the other sides. First
    // row: x = 300 + 32 = 332, y = 46 + 16 = 62, width = 1400 - 332 - 16 = 1052, height = 700 - 62
    // - 16 = 622.
    const struct
    {
        int flags;
        int fixedTreeWidth;
        juce::Rectangle<int> topbar; // empty: hidden
        juce::Rectangle<int> tree;   // empty: hidden
        juce::Rectangle<int> viewport;
    } cases[] = {
        { 255, -1, { 0, 0, 1400, 46 }, { 0, 46, 300, 654 }, { 332, 62, 1052, 622 } },
        { 0x80, -1, { 0, 0, 1400, 46 }, {}, { 32, 62, 1352, 622 } },
        { 0x40, 220, {}, { 0, 0, 220, 700 }, { 252, 16, 1132, 668 } },
        { 0, -1, {}, {}, { 32, 16, 1352, 668 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.flags));
        // Set before the view options, because it is the call to setViewOptions that lays the
        // viewer out with the new width.
        preview->toc.fixedWidth = c.fixedTreeWidth;
        preview->setViewOptions (c.flags);

        EXPECT_EQ (preview->topbar.isVisible(), ! c.topbar.isEmpty());
        // The bounds are compared only for a part that is shown; a hidden one may keep whatever
        // bounds it had.
        if (! c.topbar.isEmpty())
        {
            EXPECT_EQ (preview->topbar.getBounds(), c.topbar);
        }

        EXPECT_EQ (preview->toc.isVisible(), ! c.tree.isEmpty());
        if (! c.tree.isEmpty())
        {
            EXPECT_EQ (preview->toc.getBounds(), c.tree);
        }

        EXPECT_EQ (preview->viewport.getBounds(), c.viewport);
        // The page is at most 800 wide. The narrowest viewport in the table is 1052, so the limit
        // decides the width in every row.
        EXPECT_EQ (preview->internalComponent.getWidth(), 800); // all are wider than the page
    }

    // A narrow window: the page is what the viewport leaves beside its scroll bar; the margins
    // shrink to what is left.
    preview->setViewOptions (0);
    // 500 less the margins of 32 and 16 leaves a viewport of 452, which is below the page's limit
    // of 800, so the scroll bar's width now counts.
    preview->setSize (500, 300);
    EXPECT_EQ (preview->internalComponent.getWidth(), 452 - preview->viewport.getScrollBarThickness());
    // Both margins are larger than the window: the left one is cut from 32 to 20 and the top one
    // from 16 to 10. The viewport ends up empty at the corner, and its size must not turn
    // negative.
    preview->setSize (20, 10);
    EXPECT_EQ (preview->viewport.getBounds(), juce::Rectangle<int> (20, 10, 0, 0));
    EXPECT_EQ (preview->internalComponent.getWidth(), 0);
}

TEST_F (MarkdownPreviewTest, TopBarButtonsFollowTheFlagsAndHomeIsAlwaysHidden)
{
    auto& bar = preview->topbar;
    // 0x02 and 0x04 together bring the history buttons and the search field; 0x40 and 0x08
    // together bring the contents, rebuild and edit buttons. The night button shows in every row,
    // and so does the select button, which is why it has no column.
    const struct
    {
        int flags;
        bool toc, rebuild, back, night, edit, search;
    } cases[] = {
        { 255, true, true, true, true, true, true },
        { 0x80, false, false, false, true, false, false },
        { 0x80 | 0x02 | 0x04, false, false, true, true, false, true },
        { 0x80 | 0x40 | 0x08, true, true, false, true, true, false },
        { 0x10, false, false, false, true, false, false }, // a bar that is not shown still lays out
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString (c.flags));
        preview->setViewOptions (c.flags);
        // Gives the bar a size of its own, so that its layout code also runs in the row where the
        // viewer does not show it.
        bar.setSize (1000, 46);
        EXPECT_FALSE (bar.homeButton.isVisible());
        EXPECT_EQ (bar.tocButton.isVisible(), c.toc);
        EXPECT_EQ (bar.refreshButton.isVisible(), c.rebuild);
        EXPECT_EQ (bar.backButton.isVisible(), c.back);
        EXPECT_EQ (bar.forwardButton.isVisible(), c.back);
        EXPECT_EQ (bar.lightSchemeButton.isVisible(), c.night);
        EXPECT_TRUE (bar.selectButton.isVisible());
        EXPECT_EQ (bar.editButton.isVisible(), c.edit);
        EXPECT_EQ (bar.searchBar.isVisible(), c.search);
        // The search icon's path is emptied along with the field, so that no icon is painted where
        // there is no field.
        EXPECT_EQ (bar.searchPath.isEmpty(), ! c.search);
    }

    // 46-pixel squares with 12-pixel insets from the left, "Edit" at the right end, the field in
    // the rest less 5.
    preview->setViewOptions (255);
    // Sized again after the options, because the viewer gives the bar its own full width of 1400
    // while the numbers below are for a bar of 1000.
    bar.setSize (1000, 46);
    // A button at place n starts at n * 46 + 12 and is 46 - 2 * 12 = 22 wide. Rebuild, at place 1,
    // starts at 58.
    EXPECT_EQ (bar.tocButton.getBounds(), juce::Rectangle<int> (12, 12, 22, 22));
    EXPECT_EQ (bar.refreshButton.getBounds(), juce::Rectangle<int> (58, 12, 22, 22));
    EXPECT_EQ (bar.backButton.getBounds(), juce::Rectangle<int> (104, 12, 22, 22));
    EXPECT_EQ (bar.forwardButton.getBounds(), juce::Rectangle<int> (150, 12, 22, 22));
    EXPECT_EQ (bar.lightSchemeButton.getBounds(), juce::Rectangle<int> (196, 12, 22, 22));
    EXPECT_EQ (bar.selectButton.getBounds(), juce::Rectangle<int> (242, 12, 22, 22));
    // The last square covers 954 to 1000, and the inset of 12 puts the button at 966.
    EXPECT_EQ (bar.editButton.getBounds(), juce::Rectangle<int> (966, 12, 22, 22));
    // The field begins after seven squares, one more than there are visible buttons on the left: 7
    // * 46 + 5 = 327. It ends 5 before the Edit square, at 949, which gives the width of 622. Its
    // height is 46 - 2 * 5 = 36.
    EXPECT_EQ (bar.searchBar.getBounds(), juce::Rectangle<int> (327, 5, 622, 36));
}

TEST (TopbarPaths, TenNamedIconsInLinkFormAndNothingElse)
{
    MarkdownPreview::Topbar::TopbarPaths f;
    EXPECT_EQ (f.getId(), "Markdown Preview");

    // The names are written in mixed case on purpose: an icon is looked up by the link form of its
    // name, so "SEARCH" and "Sun" must be found as well.
    for (auto* name : { "back", "Forward", "SEARCH", "home", "Drag", "select", "Sun", "night", "book", "Rebuild" })
        EXPECT_FALSE (f.createPath (name).isEmpty()) << name;

    // An unknown name gives an empty path. "back2" shows that a name which merely begins like a
    // known one does not match.
    for (auto* name : { "TOC", "Edit", "Lock", "", "back2" })
        EXPECT_TRUE (f.createPath (name).isEmpty()) << name;

    EXPECT_EQ (f.getIdList().size(), 10);
}

// --- Pixels -------------------------------------------------------------------------------------------

TEST_F (MarkdownPreviewTest, PixelsOfBackgroundSelectionAndSearchHitInBothNightModes)
{
    // The viewer sits in a real window here, as the screenshots and the clicks on its button need
    // one.
    test::ScopedWindow window (*preview, 1400, 700);
    open ("/guide/intro");
    test::ScopedWindow::pump (100);

    auto& page = preview->internalComponent;
    // With an error message set, the page paints that message instead of its text, and the pixel
    // checks below would then fail for a reason that is hard to see.
    ASSERT_TRUE (page.errorMessage.isEmpty()) << page.errorMessage;
    ASSERT_GT (page.getHeight(), 50);

    // The margin left of the page shows the viewer's background: the dark page by default.
    EXPECT_EQ (snapshot (*preview).getPixelAt (320, 300), juce::Colour (0xff333333));
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("docs-viewer-dark")));

    // Selection: the headline colour at alpha 0x33 over the background, by a double-precision
    // blend; the search hit: a red outline two pixels wide, with the page inside it.
    page.selectionArea = { 600.0f, 10.0f, 100.0f, 20.0f };
    // The two rectangles do not overlap, so the selection's sample at (650, 20) is untouched by
    // the outline. The outline covers x = 300 to 301 and 398 to 399, and the tests read its
    // outermost columns.
    page.searchHighlight = { 300.0f, 5.0f, 100.0f, 30.0f };
    const auto expectBlend = [] (juce::Colour over, juce::Colour under, juce::Colour actual) {
        // 0x33 is 51, so the selection has a weight of 0.2. In the dark scheme the red channel is
        // 144 * 0.2 + 51 * 0.8 = 69.6, and the tolerance of 1.5 accepts 69, 70 and 71, whichever
        // way the painting rounds.
        const auto a = 0x33 / 255.0;
        for (auto [o, u, x] : { std::tuple { over.getRed(), under.getRed(), actual.getRed() },
                                std::tuple { over.getGreen(), under.getGreen(), actual.getGreen() },
                                std::tuple { over.getBlue(), under.getBlue(), actual.getBlue() } })
            EXPECT_NEAR ((double) x, o * a + u * (1.0 - a), 1.5);
    };

    auto image = snapshot (page);
    expectBlend (juce::Colour (0xff90ffb1), juce::Colour (0xff333333), image.getPixelAt (650, 20));
    EXPECT_EQ (image.getPixelAt (300, 20), juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (399, 20), juce::Colour (0xffff0000));

    // Night mode off: the light page; its five colours, the selection blended over the light
    // background, and back.
    preview->topbar.lightSchemeButton.triggerClick();
    // triggerClick only posts the click; the colours change while the message loop runs.
    test::ScopedWindow::pump (100);
    // A reference to the page's own style, so it shows the colours after the click. The renderer's
    // style is read separately below, because both have to follow the switch.
    const auto& light = page.styleData;
    EXPECT_EQ (light.textColour, juce::Colour (0xff333333));
    EXPECT_EQ (light.codeColour, juce::Colour (0xff333333));
    EXPECT_EQ (light.linkColour, juce::Colour (0xff000044));
    EXPECT_EQ (light.headlineColour, juce::Colour (0xff444444));
    EXPECT_EQ (preview->getRenderer().getStyleData().backgroundColour, juce::Colour (0xffeeeeee));
    // x = 320 lies in the left margin, between the tree's right edge at 300 and the viewport's
    // left edge at 332, so no text can cover the sample.
    EXPECT_EQ (snapshot (*preview).getPixelAt (320, 300), juce::Colour (0xffeeeeee));

    // Set afresh, so that the check does not depend on whether the selection survives a change of
    // scheme.
    page.selectionArea = { 600.0f, 10.0f, 100.0f, 20.0f };
    image = snapshot (page);
    // Here the red channel is 68 * 0.2 + 238 * 0.8 = 204.
    expectBlend (juce::Colour (0xff444444), juce::Colour (0xffeeeeee), image.getPixelAt (650, 20));
    // Both marks are removed so that the screenshot shows the plain page.
    page.selectionArea = {};
    page.searchHighlight = {};
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("docs-viewer-light")));

    preview->topbar.lightSchemeButton.triggerClick();
    test::ScopedWindow::pump (100);
    EXPECT_EQ (snapshot (*preview).getPixelAt (320, 300), juce::Colour (0xff333333));
    EXPECT_EQ (preview->getRenderer().getStyleData().textColour, juce::Colour (0xffffffff));
}

TEST_F (MarkdownPreviewTest, AFailedParseShowsTheErrorTextInsteadOfThePage)
{
    auto& page = preview->internalComponent;
    // The parse result is handed straight to the page, which avoids having to find a text that the
    // parser rejects.
    page.markdownWasParsed (juce::Result::fail ("Broken page"));
    EXPECT_EQ (page.errorMessage, "Broken page");

    // White text on the background, centred: some white in the middle row, none at the edges.
    auto image = snapshot (page);
    // The left sample below is only meaningful at the page's full width, where the centred message
    // stays clear of the edge.
    ASSERT_EQ (image.getWidth(), 800);
    auto whites = 0;

    // The background 0x333333 has a brightness of 0.2, far below the limit of 0.8, so the count
    // takes in pixels of the white message and nothing else.
    for (int x = 0; x < image.getWidth(); ++x)
        whites += image.getPixelAt (x, image.getHeight() / 2).getBrightness() > 0.8f ? 1 : 0;

    EXPECT_GT (whites, 0);
    // A message that started at the left edge, or a page painted beneath it, would show up in this
    // pixel.
    EXPECT_EQ (image.getPixelAt (5, image.getHeight() / 2), juce::Colour (0xff333333));

    // A good parse clears it.
    page.markdownWasParsed (juce::Result::ok());
    EXPECT_TRUE (page.errorMessage.isEmpty());
}

// --- Menus ----------------------------------------------------------------------------------------

TEST_F (MarkdownPreviewTest, MenusReadFromThePopupMenu)
{
    // 0 is what a dismissed menu answers; passing it with an empty link must be harmless.
    preview->performEditingTool (0, {});

    preview->mouseDown (mouseEvent (*preview, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (preview->texts, juce::StringArray ({ "Copy link" }));

    // Set directly, since going through setEditMode would start the updater and could ask about
    // the repository.
    preview->editingEnabled = true;
    preview->mouseDown (mouseEvent (*preview, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (preview->texts, juce::StringArray ({ "Copy link", "Editing Tools", "Edit this page in new editor tab",
                                                    "Create markdown formatted link", "Show file", "Debug current content" }));
    // The ids are the ones performEditingTool takes. -1 is the recorded mark of the "Editing
    // Tools" header, which cannot be chosen.
    EXPECT_EQ (preview->ids, juce::Array<int> ({ 1002, -1, 1000, 1001, 1003, 1004 }));

    // The page's own menu puts Back and Forward first.
    preview->internalComponent.mouseDown (mouseEvent (preview->internalComponent, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (preview->texts[0], "Back");
    EXPECT_EQ (preview->texts[1], "Forward");
    EXPECT_EQ (preview->texts[2], "Copy link");

    // A left click opens nothing.
    const auto shown = preview->menusShown;
    // The count tells whether a menu opened; the recorded texts would still be those of the
    // previous menu.
    preview->mouseDown (mouseEvent (*preview, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (preview->menusShown, shown);
}

TEST_F (MarkdownPreviewTest, CopyingLinksInTheirTwoForms)
{
    // 1002 copies the link as it stands, including the anchor or the extra string after a colon.
    // 1001 wraps it as a markdown link, labelled with the page's title "Intro" and not with the
    // anchor's name.
    const struct
    {
        int id;
        juce::String linkText, clipboard;
    } cases[] = {
        { 1002, "/guide/intro#setup", "/guide/intro#setup" },
        { 1002, "/guide/intro:", "/guide/intro" }, // an empty extra string adds no ":"
        { 1002, "/guide/intro:extra", "/guide/intro:extra" },
        { 1001, "/guide/intro#usage", "[Intro](/guide/intro#usage)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.linkText);
        // A known text goes in first, so that a tool which copies nothing cannot pass on what the
        // row before left in the clipboard.
        juce::SystemClipboard::copyTextToClipboard ("before");
        EXPECT_TRUE (preview->performEditingTool (c.id, docs.link (c.linkText)));
        EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), c.clipboard);
    }
}

TEST_F (MarkdownPreviewTest, ShowFileRevealsAFolderOrAPageAndNothingElse)
{
    juce::Array<juce::File> revealed;
    // Replaces the step that would show the file on the desktop, so the test can count the calls
    // and see the exact files.
    preview->revealFile = [&revealed] (const juce::File& f) { revealed.add (f); };

    EXPECT_TRUE (preview->performEditingTool (1003, docs.link ("/guide")));
    // A link carries no file extension: "/guide" stands for a folder, and "/guide/intro" for the
    // file "intro.md" in it.
    EXPECT_TRUE (preview->performEditingTool (1003, docs.link ("/guide/intro")));
    EXPECT_FALSE (preview->performEditingTool (1003, docs.link ("/guide/missing")));
    // A link that climbs above the root is refused, even if it leads to something that exists.
    EXPECT_FALSE (preview->performEditingTool (1003, docs.link ("/../../etc/passwd")));
    EXPECT_FALSE (preview->performEditingTool (1003, {}));
    // An unknown tool id returns false too, which tells the caller that nothing was handled.
    EXPECT_FALSE (preview->performEditingTool (999, docs.link ("/guide")));

    // The refused calls must not have reached the callback either, so the count is checked as well
    // as the return values.
    ASSERT_EQ (revealed.size(), 2);
    EXPECT_EQ (revealed[0], docs.root.getChildFile ("guide"));
    EXPECT_EQ (revealed[1], docs.root.getChildFile ("guide/intro.md"));
}

TEST_F (MarkdownPreviewTest, MouseHistoryButtonsNavigateAndOpenNoMenu)
{
    open ("/guide/intro");
    open ("/guide/advanced");
    auto& r = preview->getRenderer();
    ASSERT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/advanced");

    // Each pass goes one step back and one forward and so ends on the advanced page, which is
    // where the pass for the second component has to start.
    for (auto* target : { (juce::Component*) preview.get(), (juce::Component*) &preview->internalComponent })
    {
        // 0x80 goes back and 0x100 goes forward. The right button's flag is set as well, so the
        // history buttons must be tested for before the menu; in the other order these presses
        // would open it.
        target->mouseDown (mouseEvent (*target, juce::ModifierKeys (0x80 | juce::ModifierKeys::rightButtonModifier)));
        EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/intro");
        target->mouseDown (mouseEvent (*target, juce::ModifierKeys (0x100 | juce::ModifierKeys::rightButtonModifier)));
        EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/advanced");
    }

    EXPECT_EQ (preview->menusShown, 0);

    // The top bar's buttons walk the same history.
    preview->topbar.backButton.triggerClick();
    // The button's click arrives as a message, whereas the mouse presses above navigate before
    // mouseDown returns.
    test::runMessageLoopFor (20);
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/intro");
    preview->topbar.forwardButton.triggerClick();
    test::runMessageLoopFor (20);
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/advanced");
}

TEST_F (MarkdownPreviewTest, ARightClickClosesAnOpenSearchPopupBeforeTheMenu)
{
    for (auto* target : { (juce::Component*) preview.get(), (juce::Component*) &preview->internalComponent })
    {
        // Puts a popup in place directly, without typing in the search field, so that no search
        // timer or focus change plays a part.
        preview->currentSearchResults = std::make_unique<MarkdownPreview::Topbar::SearchResults> (preview->topbar);
        target->mouseDown (mouseEvent (*target, juce::ModifierKeys::rightButtonModifier));
        // This value comes from inside showPopupMenu; it is what shows that the popup was closed
        // first and not merely by the end of the click.
        EXPECT_FALSE (preview->popupWasOpenWhenMenuShowed);
        EXPECT_EQ (preview->currentSearchResults, nullptr);
    }
}

// --- Resolvers --------------------------------------------------------------------------------------

struct Tagged : MarkdownParser::LinkResolver
{
    // A resolver that can be told apart after cloning: the id decides what counts as a duplicate,
    // the priority decides the order, and the tag comes back as the content so that the test can
    // read which object survived.
    Tagged (juce::String idToUse, int priorityToUse, juce::String tagToUse) : id (idToUse), priority (priorityToUse), tag (tagToUse) {}
    juce::String getContent (const MarkdownLink&) override { return tag; }
    // Makes a new object with the same three values. The renderer works with clones, so the test
    // cannot compare pointers and reads the tags.
    LinkResolver* clone (MarkdownParser*) const override { return new Tagged (id, priority, tag); }
    juce::Identifier getId() const override { return id; }
    int getPriority() const override { return priority; }

    juce::String id;
    int priority;
    juce::String tag;
};

TEST_F (MarkdownPreviewTest, ResolversUpdatedSortsTheClonesAndDropsTheLaterOfTwoWithOneId)
{
    // Removes the resolvers that the documentation installed; otherwise they would appear among
    // the tags.
    preview->clearResolvers();
    preview->addLinkResolver (new Tagged ("a", 1, "a-first"));
    preview->addLinkResolver (new Tagged ("b", 5, "b"));
    // Has the highest priority of the four but repeats the id "a". It must lose to the one added
    // earlier, so the order of adding settles duplicates and the priority does not.
    preview->addLinkResolver (new Tagged ("a", 9, "a-later"));
    preview->addLinkResolver (new Tagged ("c", 3, "c"));
    preview->resolversUpdated();

    auto& r = preview->getRenderer();
    juce::StringArray tags;

    for (int i = 0; i < r.getNumLinkResolvers(); ++i)
        tags.add (r.getLinkResolver (i)->getContent ({}));

    // The highest priority comes first: 5, 3, 1.
    EXPECT_EQ (tags, juce::StringArray ({ "b", "c", "a-first" }));
    EXPECT_EQ (r.getNumImageProviders(), 0);
}

// --- Keys and wheel -------------------------------------------------------------------------------

TEST_F (MarkdownPreviewTest, CtrlWheelKeepsTheFontSizeBetween17And30)
{
    auto& page = preview->internalComponent;
    // The renderer and the page both hold the font size. The lambda sends a Ctrl+wheel event to
    // the page, and the checks below read both.
    const auto wheel = [&page] (float dy) {
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        page.mouseWheelMove (mouseEvent (page, juce::ModifierKeys::ctrlModifier), w);
    };

    page.styleData.fontSize = 18.0f;
    wheel (1.0f);
    EXPECT_EQ (page.styleData.fontSize, 19.0f);
    EXPECT_EQ (preview->getRenderer().getStyleData().fontSize, 19.0f);

    // Every event counts as one whole step, however small its delta: adding 0.5 twenty times would
    // stop at 29, while whole steps from 19 reach the limit of 30.
    for (int i = 0; i < 20; ++i)
        wheel (0.5f);
    EXPECT_EQ (page.styleData.fontSize, 30.0f);

    // From 30 down to 17 takes 13 steps, so the remaining events press against the lower limit.
    for (int i = 0; i < 20; ++i)
        wheel (-0.1f);
    EXPECT_EQ (page.styleData.fontSize, 17.0f);
    wheel (0.0f); // zero counts as down
    EXPECT_EQ (page.styleData.fontSize, 17.0f);

    // Without Ctrl the wheel scrolls and leaves the size.
    juce::MouseWheelDetails w {};
    w.deltaY = 1.0f;
    // A positive delta with Ctrl would give 18, so an unchanged 17 shows that the modifier was
    // looked at.
    page.mouseWheelMove (mouseEvent (page, {}), w);
    EXPECT_EQ (page.styleData.fontSize, 17.0f);
}

TEST_F (MarkdownPreviewTest, DraggingSelectsTextThatCtrlCCopiesAndCtrlFOpensTheSearch)
{
    test::ScopedWindow window (*preview, 1400, 700);
    open ("/guide/intro");
    auto& page = preview->internalComponent;

    // This event sets the drag's starting corner; the drag event that follows carries only its own
    // position.
    page.mouseDown (mouseEvent (page, juce::ModifierKeys::leftButtonModifier, { 0.0f, 0.0f }));
    page.mouseDrag (mouseEvent (page, juce::ModifierKeys::leftButtonModifier, { 700.0f, 120.0f }));
    EXPECT_EQ (page.selectionArea, juce::Rectangle<float> (0.0f, 0.0f, 700.0f, 120.0f));
    // The copy is compared with the selected text below, and two empty strings would match as
    // well, so the test first makes sure that something is selected.
    ASSERT_TRUE (preview->getRenderer().getSelectedText().contains ("Intro"));

    juce::SystemClipboard::copyTextToClipboard ("before");
    EXPECT_TRUE (preview->keyPressed (juce::KeyPress ('C', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), preview->getRenderer().getSelectedText());

    // In drag mode the mouse selects nothing.
    page.selectMode = false;
    page.mouseDrag (mouseEvent (page, juce::ModifierKeys::leftButtonModifier, { 10.0f, 10.0f }));
    // The earlier selection stays as it was: it is neither moved nor cleared.
    EXPECT_EQ (page.selectionArea, juce::Rectangle<float> (0.0f, 0.0f, 700.0f, 120.0f));

    EXPECT_EQ (preview->currentSearchResults, nullptr);
    EXPECT_TRUE (preview->keyPressed (juce::KeyPress ('F', juce::ModifierKeys::ctrlModifier, 0)));
    // Ctrl+F puts the search field into editing, and the results popup opens with it before
    // anything is typed.
    EXPECT_NE (preview->topbar.searchBar.getCurrentTextEditor(), nullptr);
    EXPECT_NE (preview->currentSearchResults, nullptr);
}

TEST_F (MarkdownPreviewTest, ALinkShowsItsUrlAsTooltipAndALeftClickOpensItAsAHistoryStep)
{
    test::ScopedWindow window (*preview, 1400, 700);
    // The text is given directly, so the page holds a single link and any hit in the scan below is
    // that link.
    preview->setNewText ("Go to [the advanced page](/guide/advanced) from here.\n", docs.root);
    test::ScopedWindow::pump (50);

    auto& page = preview->internalComponent;
    auto& r = preview->getRenderer();
    // A negative x marks "not found yet"; it also ends both loops once a hit is stored.
    juce::Point<int> onLink { -1, -1 };

    // Looks at every second pixel in both directions, which is fine enough for a line of text and
    // spares a fixed position that would depend on the font.
    for (int y = 0; y < page.getHeight() && onLink.x < 0; y += 2)
        for (int x = 0; x < page.getWidth() && onLink.x < 0; x += 2)
            if (r.getLinkAt ({ x, y }, page.getLocalBounds().toFloat()).valid)
                onLink = { x, y };

    ASSERT_GE (onLink.x, 0);
    const auto at = onLink.toFloat();

    // The tooltip and the cursor are set by moving the mouse over the page, so a move has to come
    // before reading them.
    page.mouseMove (mouseEvent (page, {}, at));
    EXPECT_EQ (page.getTooltip(), "/guide/advanced");
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    // The bottom left corner of the page lies off the link; moving there must clear the tooltip
    // again.
    page.mouseMove (mouseEvent (page, {}, { 1.0f, (float) page.getHeight() - 1.0f }));
    EXPECT_TRUE (page.getTooltip().isEmpty());

    page.mouseDown (mouseEvent (page, juce::ModifierKeys::leftButtonModifier, at));
    // Both halves of the click are sent at the same point, as a press alone is not a click.
    page.mouseUp (mouseEvent (page, juce::ModifierKeys::leftButtonModifier, at));
    test::runMessageLoopFor (20);
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/advanced");
    // The opening went through the undo manager, and this is what the back button relies on.
    EXPECT_TRUE (r.getUndoManager().canUndo());
}

TEST_F (MarkdownPreviewTest, CtrlCWithNothingSelectedLeavesTheClipboardAndOtherKeysAreNotTaken)
{
    juce::SystemClipboard::copyTextToClipboard ("kept");
    // The key counts as handled even though nothing is selected, but the clipboard must not be
    // overwritten with an empty text.
    EXPECT_TRUE (preview->keyPressed (juce::KeyPress ('c', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "kept");
    // Both the letter and the modifier matter: "c" alone and Ctrl+X are passed on for others to
    // handle.
    EXPECT_FALSE (preview->keyPressed (juce::KeyPress ('c', {}, 0)));
    EXPECT_FALSE (preview->keyPressed (juce::KeyPress ('x', juce::ModifierKeys::ctrlModifier, 0)));
}

// --- Top bar ------------------------------------------------------------------------------------------

TEST_F (MarkdownPreviewTest, SelectAndDragSwitchCursorAndDragToScroll)
{
    auto& page = preview->internalComponent;
    auto& select = preview->topbar.selectButton;
    EXPECT_TRUE (page.selectMode);
    // The cursor is chosen when the mouse enters the page, so the test sends a new enter event
    // after the switch.
    page.mouseEnter (mouseEvent (page, {}));
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::IBeamCursor));

    select.triggerClick();
    test::runMessageLoopFor (20);
    EXPECT_FALSE (page.selectMode);
    // In the mode "all" the viewport scrolls on a drag with the mouse too, not just with touch. It
    // must go back to "never" for selecting, or a drag would scroll and select at once.
    EXPECT_EQ (preview->viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);
    page.mouseEnter (mouseEvent (page, {}));
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    select.triggerClick();
    test::runMessageLoopFor (20);
    EXPECT_TRUE (page.selectMode);
    EXPECT_EQ (preview->viewport.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);
}

TEST_F (MarkdownPreviewTest, ASearchTextWithASlashOpensThatPageAndWithoutOneNothing)
{
    auto& r = preview->getRenderer();
    // Synchronous notification runs the field's change handler before setText returns, so no
    // message loop is needed. Without the leading slash the text counts as search words, not as an
    // address.
    preview->topbar.searchBar.setText ("guide/intro", juce::sendNotificationSync);
    EXPECT_NE (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/intro");
    preview->topbar.searchBar.setText ("/guide/intro", juce::sendNotificationSync);
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/intro");
}

// --- Table of contents ------------------------------------------------------------------------------

TEST (MarkdownPreview, ThePageHidesWhileTheCacheIsMissing)
{
    Docs docs;
    // Forces the documentation to be read from the cache; the rebuild then finds nothing there and
    // reports the cache as missing.
    docs.setCacheForced (true);
    docs.rebuildDatabase(); // no "content.dat" in the cache folder
    ASSERT_TRUE (docs.isCacheMissing());

    Preview preview (docs);
    preview.setSize (1000, 600);
    preview.internalComponent.setPageText ("# A page\n");
    EXPECT_FALSE (preview.viewport.isVisible());

    docs.setCacheForced (false); // rebuilds from the sources
    ASSERT_FALSE (docs.isCacheMissing());
    // The same text as before, so the only thing that differs between the two checks is the state
    // of the cache.
    preview.internalComponent.setPageText ("# A page\n");
    EXPECT_TRUE (preview.viewport.isVisible());
}

TEST (MarkdownPreview, TheStartPageShowsAfterTheFirstDownload)
{
    // A panel opened before its documentation was ever downloaded: the cache is missing, so the
    // start page stays blank. The first download installs the cache and rebuilds the database;
    // the start page must then show without anyone opening it again.
    Docs docs;
    docs.setCacheForced (true);
    docs.rebuildDatabase();
    ASSERT_TRUE (docs.isCacheMissing());

    Preview preview (docs);
    test::ScopedWindow window (preview, 1000, 600);
    // The viewer has to keep this link while it cannot show the page, because nothing in the test
    // opens it again.
    preview.getRenderer().openLink (docs.link ("/guide/intro"));
    test::ScopedWindow::pump (50);
    ASSERT_FALSE (preview.viewport.isVisible());

    // What a download installs: the table of contents as "content.dat".
    juce::ValueTree toc ("Item");
    juce::ValueTree page ("Item");
    page.setProperty ("TocString", "Intro", nullptr);
    page.setProperty ("URL", "/guide/intro", nullptr);
    toc.appendChild (page, nullptr);
    // The folder has to exist before the file can be written into it.
    docs.getCachedDocFolder().createDirectory();
    ASSERT_TRUE (DocumentationCache::writeTree (toc, docs.getCachedDocFolder().getChildFile ("content.dat")).wasOk());

    // Plays the part of the rebuild after a download. The message loop then runs so that the
    // viewer can react to it.
    docs.rebuildDatabase();
    ASSERT_FALSE (docs.isCacheMissing());
    test::ScopedWindow::pump (100);

    EXPECT_TRUE (preview.viewport.isVisible());
    // A visible viewport alone could still be blank, so the elements, the link and the height of
    // the page are checked as well.
    EXPECT_GT (preview.getRenderer().getNumElements(), 0);
    EXPECT_EQ (preview.getRenderer().getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/intro");
    EXPECT_GT (preview.internalComponent.getHeight(), 100) << "the page is laid out";
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("MarkdownPreviewAfterFirstDownload")));
}

TEST (MarkdownDatabaseTreeview, ThePostedRebuildDoesNothingOnceTheViewerIsGone)
{
    Docs docs;
    auto preview = std::make_unique<Preview> (docs);
    // Posts a second rebuild on top of the one posted when the viewer was built. Both are still
    // waiting when the viewer is destroyed in the next step.
    preview->toc.databaseWasRebuilt();
    preview.reset();
    test::runMessageLoopFor (50); // two posted rebuilds find no tree
    // There is nothing left to compare; the test passes if running the messages does not touch the
    // destroyed tree.
    SUCCEED();
}

TEST (MarkdownDatabaseTreeview, OneTopLevelEntryShowsOpenAndAPendingSlashIsNotApplied)
{
    Docs docs;
    auto& root = docs.getDatabase().rootItem;
    // Removes the first entry before the viewer is created. The tree is built on a later message
    // and would not be built with a single entry if this came after it.
    root.children.erase (root.children.begin()); // only "Guide" is left

    Preview preview (docs);
    preview.setSize (1000, 600);
    // Set while the tree does not exist yet, so that building the tree is what meets the pending
    // link.
    preview.toc.pendingLink = docs.link ("/");
    ASSERT_TRUE (test::pumpUntil ([&] { return preview.toc.rootItem != nullptr; }));

    auto* rootItem = preview.toc.rootItem.get();
    ASSERT_EQ (rootItem->getNumSubItems(), 1);
    auto* guide = rootItem->getSubItem (0);
    EXPECT_TRUE (guide->isOpen());
    EXPECT_EQ (guide->getNumSubItems(), 2);
    // A link to the root must not select an entry once the tree is built.
    EXPECT_EQ (preview.toc.tree.getNumSelectedItems(), 0);
    // A "/" that was pending is dropped only when applied; this one stays unapplied.
    EXPECT_EQ (preview.toc.pendingLink.toString (MarkdownLink::UrlAndAnchor), "/");
}

TEST_F (MarkdownPreviewTest, AlwaysOpenEntriesKeepTheirChildrenAndEmptyTitlesAreLeftOut)
{
    // Three children, one of them without a title. The nameless one gets no row in the tree, so
    // "Advanced" moves up to index 1.
    MarkdownDataBase::Item entry = docs.item ("Guide", "/guide");
    entry.isAlwaysOpen = true;
    entry.addChild (docs.item ("Intro", "/guide/intro"));
    entry.addChild (docs.item ("", "/guide/hidden"));
    entry.addChild (docs.item ("Advanced", "/guide/advanced"));

    auto item = std::make_unique<MarkdownPreview::MarkdownDatabaseTreeview::Item> (entry, *preview);
    item->setOpen (true);
    ASSERT_EQ (item->getNumSubItems(), 2);
    EXPECT_EQ (dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (item->getSubItem (1))->item.tocString, "Advanced");

    item->setOpen (false);
    // Closing does not throw away the children of an entry that is marked as always open.
    EXPECT_EQ (item->getNumSubItems(), 2);

    // The same entry without the mark: its children are made on opening and dropped on closing.
    // Pointers to the sub-items of an ordinary entry are therefore not valid after it closes.
    entry.isAlwaysOpen = false;
    auto plain = std::make_unique<MarkdownPreview::MarkdownDatabaseTreeview::Item> (entry, *preview);
    plain->setOpen (true);
    plain->setOpen (false);
    EXPECT_EQ (plain->getNumSubItems(), 0);
}

TEST_F (MarkdownPreviewTest, OpeningAPageSelectsItsEntryAndScrollingSelectsTheSectionInView)
{
    // A low window, so that the page is much taller than the view and its later sections can be
    // scrolled to the top.
    test::ScopedWindow window (*preview, 1400, 400);
    open ("/guide/intro");
    test::ScopedWindow::pump (50);

    // Returns the address with its anchor, so that a page and a section of it can be told apart.
    // With nothing selected the cast yields null, and the text "(none)" makes a failure easy to
    // read.
    const auto selected = [this] {
        auto* s = dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (preview->toc.tree.getSelectedItem (0));
        return s != nullptr ? s->item.url.toString (MarkdownLink::UrlAndAnchor) : juce::String ("(none)");
    };

    EXPECT_EQ (selected(), "/guide/intro");

    // Only the branch to the page stays open.
    auto* rootItem = preview->toc.rootItem.get();
    EXPECT_FALSE (rootItem->getSubItem (0)->isOpen()); // Engine
    EXPECT_TRUE (rootItem->getSubItem (1)->isOpen());  // Guide

    auto& r = preview->getRenderer();
    // Finds the first y on the page that belongs to the "Usage" section by asking the renderer
    // pixel by pixel; the result is -1 if there is no such section. A fixed position would break
    // with any change of font or margin.
    const auto usageY = [&r] {
        for (int y = 0; y < (int) r.getTotalHeight(); ++y)
            if (r.getAnchorForY (y) == "#usage")
                return y;
        return -1;
    }();
    ASSERT_GT (usageY, 0);

    // Scrolling updates the selection before the call returns, so the check needs no message loop.
    preview->viewport.setViewPosition (0, usageY);
    EXPECT_EQ (selected(), "/guide/intro#usage");
    preview->viewport.setViewPosition (0, 0); // above the first section: the page itself
    EXPECT_EQ (selected(), "/guide/intro");
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("docs-viewer-tree")));
}

TEST_F (MarkdownPreviewTest, ReturnInTheTreeOpensTheSelectedPageOnce)
{
    auto* guide = preview->toc.rootItem->getSubItem (1);
    // An ordinary entry has no sub-items until it is opened, so this must come before asking for
    // the child.
    guide->setOpen (true);
    auto* advanced = guide->getSubItem (1);
    // The second argument clears any other selection, which leaves one item that may answer to
    // Return.
    advanced->setSelected (true, true);

    int opened = 0;

    // The tree asks its key listeners in turn; exactly one consumes Return.
    auto& tree = preview->toc.tree;
    // Asks each item by hand and counts how many take the key. An item has to check that it is the
    // selected one; otherwise one press would open several pages.
    const auto consumed = [&] {
        for (auto* item : { preview->toc.rootItem->getSubItem (0), guide, guide->getSubItem (0), advanced })
            if (auto* i = dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (item))
                opened += i->keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &tree) ? 1 : 0;
        return opened;
    }();

    EXPECT_EQ (consumed, 1);
    test::runMessageLoopFor (20);
    EXPECT_EQ (preview->getRenderer().getCurrentLink().toString (MarkdownLink::UrlOnly), "/guide/advanced");

    auto* anyItem = dynamic_cast<MarkdownPreview::MarkdownDatabaseTreeview::Item*> (advanced);
    // Any other key is left alone, even by the selected item.
    EXPECT_FALSE (anyItem->keyPressed (juce::KeyPress ('a'), &tree));
}

// --- Edit mode ------------------------------------------------------------------------------------------

struct MarkdownPreviewEditMode : MarkdownPreviewTest
{
    void SetUp() override
    {
        // The base has to run first, as it creates the viewer that receives the callback.
        MarkdownPreviewTest::SetUp();
        // Replaces the start of the updater with a note of its two arguments, such as "edit
        // silent" for editing without a dialog. No real update can begin in these tests.
        preview->startUpdater = [this] (bool editing, bool silent) { started.add (juce::String (editing ? "edit" : "view") + (silent ? " silent" : " dialog")); };
    }

    Answers answers;
    // Installs the answers for as long as the fixture lives. It is declared after them because it
    // refers to them, and so it is also destroyed before them.
    ModalDialogs::ScopedHandler scope { answers };
    juce::StringArray started;
};

TEST (MarkdownPreviewUpdater, RebuildShowsTheUpdaterDialogOverTheWindowTheViewerSitsIn)
{
    // A component that is also a modal base window, which is what the viewer needs among its
    // parents to show a dialog.
    struct Window : juce::Component, ModalBaseWindow
    {
    };

    Docs docs;
    Window window;
    window.setSize (1400, 800);
    // The plain viewer without replaced callbacks, so the click takes the real path to the
    // updater.
    auto preview = std::make_unique<MarkdownPreview> (docs);
    preview->setSize (1400, 700);
    window.addAndMakeVisible (*preview);

    preview->topbar.refreshButton.triggerClick();
    test::runMessageLoopFor (20);

    auto* updater = dynamic_cast<DocUpdater*> (window.getModalComponent());
    ASSERT_NE (updater, nullptr);
    EXPECT_FALSE (updater->isSilent());
    // The dialog belongs to the window and not to the viewer, so it can cover more than the
    // viewer's area.
    EXPECT_EQ (updater->getParentComponent(), &window);

    updater->destroy();
    // The window is asked for its modal component only after the message loop has run, which
    // leaves time for the dialog to be removed.
    test::runMessageLoopFor (20);
    EXPECT_EQ (window.getModalComponent(), nullptr);
}

TEST (MarkdownPreviewHelp, ACodeHelpLinkOpensInTheControllersCurrentViewerOnly)
{
    struct Owner : ControlledObject
    {
        using ControlledObject::ControlledObject;
    };

    test::TestMainController mc;
    Owner owner (&mc);
    Docs docs;
    auto preview = std::make_unique<MarkdownPreview> (docs);
    preview->setSize (1400, 700);
    const auto page = docs.link ("/guide/advanced");

    // Without a current viewer the call must do nothing. The viewer exists already but is not
    // registered, so it must not be reached.
    MarkdownPreview::openInCurrentViewer (&owner, page); // no current viewer yet
    EXPECT_NE (preview->getRenderer().getCurrentLink(), page);

    mc.setCurrentDocumentationViewer (preview.get());
    // A viewer is registered by now, but without an object there is no controller to ask for it.
    MarkdownPreview::openInCurrentViewer (nullptr, page);
    EXPECT_NE (preview->getRenderer().getCurrentLink(), page);

    MarkdownPreview::openInCurrentViewer (&owner, page);
    test::runMessageLoopFor (20);
    EXPECT_EQ (preview->getRenderer().getCurrentLink(), page);

    // A viewer that is gone is not reached.
    preview.reset();
    MarkdownPreview::openInCurrentViewer (&owner, docs.link ("/guide/intro"));
    EXPECT_EQ (mc.getCurrentDocumentationViewer(), nullptr);
}

TEST_F (MarkdownPreviewEditMode, DecliningTheSetupResetsEditSilently)
{
    // Without the folder, switching the edit mode on has to begin with the question about the
    // setup.
    docs.root.deleteRecursively(); // no repository folder

    answers.yes = false;
    auto& edit = preview->topbar.editButton;
    // The click itself switches the button on, so refusing the setup has to switch it off again;
    // otherwise the button would disagree with the real state.
    edit.triggerClick();
    test::runMessageLoopFor (20);

    // One question and no message after it: declining is not treated as an error.
    EXPECT_EQ (answers.asked, juce::StringArray ({ "yesno:Setup documentation repository for editing" }));
    EXPECT_FALSE (edit.getToggleState());
    EXPECT_FALSE (preview->isEditingEnabled());
    EXPECT_TRUE (started.isEmpty());
}

TEST_F (MarkdownPreviewEditMode, AFolderWithoutModulesIsInvalidAndACancelledChooserGoesOn)
{
    docs.root.deleteRecursively();
    answers.folder = docs.temp.dir; // holds no "ovra-modules"

    preview->setEditMode (true);
    // The chosen folder is checked after the chooser returns, and the mode stays off when the
    // check fails. The list shows this order: question, chooser, message.
    EXPECT_EQ (answers.asked, juce::StringArray ({ "yesno:Setup documentation repository for editing",
                                                   "folder:Select ovra_documentation repository folder", "message:Invalid folder" }));
    EXPECT_FALSE (preview->isEditingEnabled());
    EXPECT_FALSE (preview->topbar.editButton.getToggleState());

    // A cancelled chooser goes on without a folder; the holder keeps no settings store, so no
    // "Success" is shown.
    answers.asked.clear();
    answers.folder = juce::File();
    preview->setEditMode (true);
    EXPECT_TRUE (preview->isEditingEnabled());
    // The question and the chooser, with no message after them.
    EXPECT_EQ (answers.asked.size(), 2);
    // A single start in the whole test: the attempt with the invalid folder did not reach the
    // updater.
    EXPECT_EQ (started, juce::StringArray ({ "edit silent" }));
}

TEST_F (MarkdownPreviewEditMode, SwitchingOffAsksAndStartsADialogOrASilentUpdater)
{
    preview->setEditMode (true); // the repository exists: nothing is asked
    EXPECT_TRUE (answers.asked.isEmpty());
    EXPECT_TRUE (preview->topbar.editButton.getToggleState());
    // If the repeated call were not ignored, a second "edit silent" would stand at the start of
    // the list below.
    preview->setEditMode (true); // the same state again does nothing

    preview->setEditMode (false);
    preview->setEditMode (true);
    // From here on the question about updating the cache is answered with no. Switching off still
    // goes ahead, but the updater starts silently and not with its dialog.
    answers.yes = false;
    preview->setEditMode (false);

    EXPECT_EQ (answers.asked, juce::StringArray ({ "yesno:Update local cached documentation", "yesno:Update local cached documentation" }));
    // The first switch-off was answered with yes and gives "view dialog"; the second was answered
    // with no and gives "view silent". Both switch-ons are silent.
    EXPECT_EQ (started, juce::StringArray ({ "edit silent", "view dialog", "edit silent", "view silent" }));
}

TEST_F (MarkdownPreviewEditMode, TheHostTileIsToldOfEachSwitchAndNotOfARefusedOne)
{
    juce::StringArray titles;
    // Records the title the host would show, which checks the callback's argument and the choice
    // of title together.
    preview->editModeChanged = [&titles] (bool editing) { titles.add (MarkdownPreview::getTileTitle (editing)); };

    preview->setEditMode (true);
    preview->setEditMode (true);
    preview->setEditMode (false);
    // Three calls but two titles, as the second one changes nothing.
    EXPECT_EQ (titles, juce::StringArray ({ "Preview", "OVRA Documentation" }));

    docs.root.deleteRecursively();
    answers.yes = false;
    preview->setEditMode (true);
    // The setup was declined, so the mode did not change and the host is not told.
    EXPECT_EQ (titles.size(), 2);
}

TEST_F (MarkdownPreviewEditMode, EditingAMissingPageOffersToCreateItAndAUrlLeavingTheRootCreatesNothing)
{
    const auto missing = docs.root.getChildFile ("guide/new-page.md");
    answers.yes = false;
    // The answer is no, so the test can see the question and its text without any file being
    // written.
    preview->editCurrentPage (docs.link ("/guide/new-page"), false);
    EXPECT_EQ (answers.asked, juce::StringArray ({ "yesno:No file found" }));
    EXPECT_EQ (answers.lastText, "Do you want to create the file " + missing.getFullPathName());
    EXPECT_FALSE (missing.exists());

    answers.yes = true;
    answers.asked.clear();
    preview->editCurrentPage (docs.link ("/guide/new-page"), false);
    ASSERT_TRUE (missing.existsAsFile());
    // The new file starts from a template with a prompt for the description, so it is not empty.
    EXPECT_TRUE (missing.loadFileAsString().contains ("Please enter a brief description."));
    EXPECT_EQ (answers.asked, juce::StringArray ({ "yesno:No file found" }));

    // An existing page asks nothing.
    answers.asked.clear();
    preview->editCurrentPage (docs.link ("/guide/intro"), false);
    EXPECT_TRUE (answers.asked.isEmpty());

    // Climbing out of the root: nothing is created, the link is reported.
    const auto outside = docs.temp.dir.getChildFile ("escaped.md");
    // The answer is still set to yes, so a question about creating the file would have been
    // accepted. The list holds just the message, which shows that the link was refused before any
    // question.
    preview->editCurrentPage (docs.link ("/../escaped"), false);
    EXPECT_FALSE (outside.exists());
    EXPECT_EQ (answers.asked, juce::StringArray ({ "message:File not found" }));
}
// --- Page search ------------------------------------------------------------------------------------

struct MarkdownPreviewSearch : MarkdownPreviewTest
{
    using Results = MarkdownPreview::Topbar::SearchResults;

    void SetUp() override
    {
        MarkdownPreviewTest::SetUp();
        // The search needs the viewer in a window, as it works through the field's editor, and an
        // open page whose text can be searched.
        window = std::make_unique<test::ScopedWindow> (*preview, 1400, 700);
        open ("/guide/intro");
        test::ScopedWindow::pump (50);
    }

    void TearDown() override
    {
        // The window goes first, because it was given a reference to the viewer that the base
        // destroys next.
        window.reset();
        MarkdownPreviewTest::TearDown();
    }

    /** Opens the field's editor (which opens the popup) and types the text, one change per
        character, without letting a message through in between. */
    Results& type (const juce::String& text)
    {
        auto& field = preview->topbar.searchBar;
        field.showEditor();
        auto* editor = field.getCurrentTextEditor();
        EXPECT_NE (editor, nullptr);
        // Counted after the editor has opened, since opening the popup already runs a search.
        // settle() waits for a count above this one.
        searchesBefore = preview->currentSearchResults->getNumSearches();
        typed = text;
        // Cleared first, so that typing the same text as before still counts as a change.
        editor->setText ({}, true);

        // Sends the growing beginnings of the text: "abc" arrives as "a", "ab", "abc". As no
        // message gets through in between, they all fall within the delay of one search.
        for (int i = 0; i < text.length(); ++i)
            editor->setText (text.substring (0, i + 1), true);

        return *preview->currentSearchResults;
    }

    /** Waits for the search of the typed text (the editor tells of its changes on later
        messages). */
    void settle (Results& r, int = 0)
    {
        // All three conditions are needed. The text can have arrived while the timer still runs,
        // the timer can be idle because no change has arrived yet, and only the higher count shows
        // that the search has really run.
        ASSERT_TRUE (test::pumpUntil ([&] { return r.searchString == typed && ! r.isTimerRunning() && r.getNumSearches() > searchesBefore; }))
            << r.searchString << " / " << typed << " searches " << r.getNumSearches() << " before " << searchesBefore
            << " editor " << (preview->topbar.searchBar.getCurrentTextEditor() != nullptr ? preview->topbar.searchBar.getCurrentTextEditor()->getText() : juce::String ("none"));
    }

    int searchesBefore = 0;
    juce::String typed;

    // The titles in the order in which the popup lists them.
    juce::StringArray listed (const Results& r) const
    {
        juce::StringArray titles;
        for (auto* c : r.displayedItems)
            titles.add (c->item.tocString);
        return titles;
    }

    std::unique_ptr<test::ScopedWindow> window;
};

TEST_F (MarkdownPreviewSearch, ChangesWithinTheDelayRunOneSearch)
{
    auto& r = type ("abc");
    EXPECT_EQ (r.getNumSearches(), 1); // opening the popup searches at once
    settle (r, 2);
    EXPECT_EQ (r.searchString, "abc");
    // Waits for two full delays, so a second search that was still due would have shown up in the
    // count.
    test::ScopedWindow::pump (2 * Results::searchDelayMs);
    EXPECT_EQ (r.getNumSearches(), 2);
    EXPECT_FALSE (r.isTimerRunning());
}

TEST_F (MarkdownPreviewSearch, SteppingThroughThreePageMatches)
{
    auto& r = type ("paragraph of text");
    settle (r, 2);
    // One match in the opening and one in each of the two sections. The steps below use the
    // indices 0 to 2.
    ASSERT_EQ (r.textMatches.size(), 3);
    // The counter shows the index plus one, and the index is -1 before the first step, so it
    // begins at 0.
    EXPECT_EQ (r.textSearchResults.getText(), "Search in current page:0/3");
    EXPECT_TRUE (r.nextButton.isVisible());

    auto& page = preview->internalComponent;
    // The fourth step wraps round from the last match to the first.
    const int expected[] = { 0, 1, 2, 0 };

    for (auto index : expected)
    {
        const auto first = r.currentIndex == -1;
        r.buttonClicked (&r.nextButton);
        EXPECT_EQ (r.currentIndex, index);
        EXPECT_EQ (page.searchHighlight, r.textMatches[index]);
        // While stepping, the popup shrinks to the row with the counter, so that it does not cover
        // the match it has just scrolled to.
        EXPECT_EQ (r.getHeight(), Results::counterRowHeight);

        if (first)
        {
            EXPECT_EQ (r.textSearchResults.getText(), "Search in current page:1/3");
        }
    }

    // The match is scrolled to 32 pixels below the top (never above 0) and outlined in red.
    const auto viewTop = preview->viewport.getViewPositionY();
    EXPECT_EQ (viewTop, juce::jmax (0, (int) (r.textMatches[0].getY() - 32.0f)));
    const auto hit = r.textMatches[0];
    auto image = snapshot (page);
    // Reads the outline at the left edge, halfway down. The limits are loose, because the match
    // lies at fractional coordinates and the edge may be blended with the background.
    const auto edge = image.getPixelAt ((int) hit.getX(), (int) hit.getCentreY());
    EXPECT_GT (edge.getRed(), 200);
    EXPECT_LT (edge.getGreen(), 60);
    EXPECT_LT (edge.getBlue(), 60);
    EXPECT_TRUE (window->saveScreenshot (test::screenshotFile ("docs-viewer-search-dark")));

    // The previous button first goes to the last match; Tab in the field steps forward.
    auto& again = type ("paragraph of text");
    settle (again, 2);
    again.buttonClicked (&again.prevButton);
    EXPECT_EQ (again.currentIndex, 2);
    // From match 2, the last one, a step forward wraps to match 0.
    EXPECT_TRUE (preview->topbar.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), nullptr));
    EXPECT_EQ (again.currentIndex, 0);
}

TEST_F (MarkdownPreviewSearch, NoMatchShowsNoMatchesWithoutArrows)
{
    auto& r = type ("nowhere-to-be-found");
    settle (r, 2);
    EXPECT_TRUE (r.textMatches.isEmpty());
    EXPECT_EQ (r.textSearchResults.getText(), "No matches");
    EXPECT_FALSE (r.nextButton.isVisible());
    EXPECT_FALSE (r.prevButton.isVisible());
    EXPECT_LE (r.getHeight(), Results::maxListHeight);

    // A text that lists many entries still keeps the popup at 350 at most (no page match).
    auto& many = type ("heavyweight");
    settle (many, 2);
    EXPECT_TRUE (many.textMatches.isEmpty());
    // The content is taller than the popup, so the list scrolls and is not cut off.
    EXPECT_GT (many.content.getHeight(), Results::maxListHeight);
    EXPECT_EQ (many.getHeight(), Results::maxListHeight);
}

TEST_F (MarkdownPreviewSearch, TheEntryListFindsKeywordsKeepsTheHeaviestFiftyAndAddresses)
{
    auto& r = type ("Sample Map");
    settle (r, 2);
    EXPECT_EQ (listed (r), juce::StringArray ({ "Maps" }));

    auto& heavy = type ("heavyweight");
    settle (heavy, 2);
    ASSERT_EQ (heavy.displayedItems.size(), Results::maxEntries);
    // Starts above every weight in the fixture, so the first entry replaces it.
    auto lightest = 1000;

    for (auto* c : heavy.displayedItems)
        lightest = juce::jmin (lightest, c->item.getWeight());

    // 60 entries match and 50 are kept. If the list were cut before sorting, some of the light
    // ones would still be in it.
    EXPECT_EQ (lightest, 10); // weights 0 .. 9 are dropped
    // The heaviest entry is also listed first.
    EXPECT_EQ (heavy.displayedItems[0]->item.getWeight(), 59);

    const struct
    {
        const char* text;
        // A text that begins with a slash is taken as an address: it lists the entry it names, or
        // none. The root's address lists nothing.
        int entries;
    } addresses[] = { { "/guide/intro", 1 }, { "/guide/missing", 0 }, { "/", 0 } };

    for (const auto& a : addresses)
    {
        auto& byAddress = type (a.text);
        settle (byAddress, 2);
        EXPECT_EQ (byAddress.displayedItems.size(), a.entries) << a.text;
    }
}

TEST_F (MarkdownPreviewSearch, UpAndDownWrapAndReturnOpensTheSelectedEntry)
{
    auto& r = type ("heavy 5"); // Heavy 5 and Heavy 50 .. 59: eleven entries
    settle (r, 2);
    // Taken from the list and not written as a number, so the wrapping checks hold for any number
    // of entries above two.
    const auto n = r.displayedItems.size();
    ASSERT_GT (n, 2);

    auto& bar = preview->topbar;
    const auto press = [&bar] (int key) { return bar.keyPressed (juce::KeyPress (key), nullptr); };

    // With nothing selected, Down begins at the first entry.
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (r.currentSelection.get(), r.displayedItems[0]);
    EXPECT_TRUE (r.displayedItems[0]->isOver);
    // Up from the first entry wraps to the last, and the highlight has to leave the old entry.
    EXPECT_TRUE (press (juce::KeyPress::upKey));
    EXPECT_EQ (r.currentSelection.get(), r.displayedItems[n - 1]);
    EXPECT_FALSE (r.displayedItems[0]->isOver);
    // The last entry is scrolled into view.
    EXPECT_TRUE (r.viewport.getViewArea().contains (r.displayedItems[n - 1]->getPosition()));
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_EQ (r.currentSelection.get(), r.displayedItems[0]);

    // Read before Return is pressed, because the popup closes afterwards and its entries are
    // destroyed with it.
    const auto url = r.displayedItems[0]->item.url.toString (MarkdownLink::UrlOnly);
    EXPECT_TRUE (press (juce::KeyPress::returnKey));
    EXPECT_EQ (preview->getRenderer().getCurrentLink().toString (MarkdownLink::UrlOnly), url);
    // The popup is closed on a later message, as the key is still being handled while it is open.
    // The reference to it must not be used after this.
    ASSERT_TRUE (test::pumpUntil ([this] { return preview->currentSearchResults == nullptr; }));
    EXPECT_TRUE (preview->topbar.searchBar.getText().isEmpty());

    // Without a popup the keys are taken all the same.
    EXPECT_TRUE (press (juce::KeyPress::downKey));
    EXPECT_FALSE (press ('q'));
}

TEST_F (MarkdownPreviewSearch, ThePopupInBothNightModes)
{
    auto& r = type ("heavy 5");
    settle (r, 2);
    // The field ends 5 pixels above the bar's lower edge, so with this overlap the popup begins
    // right at the field's bottom.
    EXPECT_EQ (r.getY(), preview->topbar.getBottom() - 5);
    EXPECT_EQ (r.getWidth(), preview->topbar.searchBar.getWidth());
    EXPECT_TRUE (window->saveScreenshot (test::screenshotFile ("docs-viewer-popup-dark")));

    preview->topbar.setNightMode (true);
    test::ScopedWindow::pump (50);
    // Setting the mode from code has to move the button as well, so that the next click switches
    // from the right state.
    EXPECT_TRUE (preview->topbar.lightSchemeButton.getToggleState());
    EXPECT_TRUE (window->saveScreenshot (test::screenshotFile ("docs-viewer-popup-light")));

    // Escape in the field closes the popup.
    preview->topbar.textEditorEscapeKeyPressed (*preview->topbar.searchBar.getCurrentTextEditor());
    EXPECT_EQ (preview->currentSearchResults, nullptr);
}
TEST_F (MarkdownPreviewTest, ARealClickOnAnInPageAnchorScrollsToItAndBackReturns)
{
    // The click goes through the X server, so the test cannot run without one that accepts
    // generated input.
    ASSERT_TRUE (testhost::XInput::isAvailable());
    // The page is written before it is opened. The filler between the link and its target pushes
    // "Usage" out of view, so following the link has to scroll.
    docs.root.getChildFile ("guide/anchors.md").replaceWithText ("# Anchors\n\nRead [Usage](#usage) below.\n\n" + filler
                                                                   + "## Usage\n\nUsing it.\n\n" + filler);
    test::ScopedWindow window (*preview, 1400, 500);
    open ("/guide/anchors");
    test::ScopedWindow::pump (100);

    auto& page = preview->internalComponent;
    auto& r = preview->getRenderer();
    juce::Point<int> onLink { -1, -1 };

    // Searches the top 400 pixels only. The viewport is 500 - 46 - 32 = 422 high, so a link found
    // there is on the screen and can be clicked.
    for (int y = 0; y < juce::jmin (400, page.getHeight()) && onLink.x < 0; y += 2)
        for (int x = 0; x < page.getWidth() && onLink.x < 0; x += 2)
            if (r.getLinkAt ({ x, y }, page.getLocalBounds().toFloat()).valid)
                onLink = { x + 2, y + 2 };

    ASSERT_GE (onLink.x, 0);
    // At scroll position 0 the top of the page is in view, so the point found above can be clicked
    // without scrolling first.
    ASSERT_EQ (preview->viewport.getViewPositionY(), 0);

    test::clickOnScreen (page, onLink);
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlAndAnchor), "/guide/anchors#usage");
    // An anchor on the same page must not be looked up as a file of its own; the renderer would
    // then show this error text as the page.
    EXPECT_FALSE (r.getCurrentText().startsWith ("Can't resolve link")) << r.getCurrentText();
    // One pixel further down, so that the question is about the section that begins here and not
    // about the end of the one before.
    EXPECT_EQ (r.getAnchorForY (preview->viewport.getViewPositionY() + 1), "#usage") << "scrolled to the section";
    EXPECT_GT (preview->viewport.getViewPositionY(), 0);
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("docs-viewer-anchor-followed")));

    // One step back: the page at its top again, and nothing further back.
    test::clickOnScreen (preview->topbar.backButton, preview->topbar.backButton.getLocalBounds().getCentre());
    test::ScopedWindow::pump (100);
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlAndAnchor), "/guide/anchors");
    // Going back has to restore the scroll position as well as the link, because both history
    // steps show the same page.
    EXPECT_EQ (preview->viewport.getViewPositionY(), 0);
    EXPECT_TRUE (r.getCurrentText().startsWith ("# Anchors"));
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("docs-viewer-anchor-back")));
}

/** The listings the page holds as components, and among them the one showing the code. */
struct Listings
{
    int count = 0;
    // Stays null when no listing on the page shows the code; the pointer belongs to the page and
    // goes stale once the listing is scrolled far away.
    MarkdownCodeComponentBase* withCode = nullptr;
};

Listings listingsOn (juce::Component& page, const juce::String& code)
{
    Listings found;

    // Looks at the page's direct children, which is where it keeps its listings.
    for (auto* child : page.getChildren())
    {
        if (auto* listing = dynamic_cast<MarkdownCodeComponentBase*> (child))
        {
            ++found.count;

            // The whole content has to be equal; a listing that merely contains the code is
            // counted but not returned.
            if (listing->getDocument().getAllContent() == code)
                found.withCode = listing;
        }
    }

    return found;
}

TEST_F (MarkdownPreviewTest, APageOfAHundredThousandListingsHoldsComponentsNearTheViewOnlyAndTheShownOneCopies)
{
    ASSERT_TRUE (testhost::XInput::isAvailable());

    // 1 MB of fences, one of them in the middle with words of its own.
    juce::MemoryOutputStream text;
    // A plain fence has 10 bytes and the one with the words has 25, so the page has 99999 * 10 +
    // 25 = 1000015 bytes, just below the limit checked next.
    for (int i = 0; i < 100000; ++i)
        text << (i == 50000 ? "```\ncopy these words\n```\n" : "```\na\n```\n");
    ASSERT_LE (text.getDataSize(), 1000100u);
    docs.root.getChildFile ("guide/fences.md").replaceWithText (text.toString());

    test::ScopedWindow window (*preview, 1400, 700);
    // Memory in use on the heap plus the blocks that malloc maps separately; a large allocation
    // appears in the second number only. Read before the page is opened, so the difference covers
    // the loaded page.
    const auto heapBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
    open ("/guide/fences");
    test::ScopedWindow::pump (50);

    auto& page = preview->internalComponent;
    auto& r = preview->getRenderer();
    // One element for each fence. The loop below relies on it when it takes element 50000 as the
    // block with the words.
    ASSERT_EQ (r.getNumElements(), 100000);
    ASSERT_GT (page.getHeight(), 1000000);

    // Where the block with the words lies on the page.
    float y = 0.0f;
    // Adds the top margin and the cached height of each element before the block. This works
    // although most of these listings have no component at that moment.
    for (int i = 0; i < 50000; ++i)
        y += (float) r.getElement (i)->getTopMargin() + r.getElement (i)->cachedHeight;
    // The block's own margin comes on top, as the component begins below it.
    const auto wordsTop = (int) y + r.getElement (50000)->getTopMargin();

    const auto screen = preview->viewport.getViewHeight();
    int mostListings = 0;

    // Goes through the page in large jumps and back to places seen before, so components have to
    // be made, dropped and made again. The last stop must be the block with the words, because the
    // drag below needs it in view.
    for (const auto top : { 0, page.getHeight() / 4, wordsTop - 100, page.getHeight() - screen, 0, wordsTop - 100 })
    {
        preview->viewport.setViewPosition (0, top);
        // Gives the page time to make and drop components after the jump, before they are counted.
        test::ScopedWindow::pump (30);
        const auto listings = listingsOn (page, "copy these words");
        // The highest number at any stop, so a page that keeps old components while scrolling
        // would show up here.
        mostListings = juce::jmax (mostListings, listings.count);
        EXPECT_GT (listings.count, 0) << "the listings in view are shown, at " << top;

        // Every listing the page holds lies within a screen of the view.
        for (auto* child : page.getChildren())
        {
            if (dynamic_cast<MarkdownCodeComponentBase*> (child) != nullptr)
            {
                // The view extended by its own height above and below: listings just outside it
                // may already exist, those further away may not.
                EXPECT_TRUE (child->getBounds().intersects (preview->viewport.getViewArea().expanded (0, screen)))
                    << child->getY() << " is far from the view at " << top;
            }
        }
    }

    EXPECT_LE (mostListings, 100) << "a listing far from the view has no component";
    const auto held = (mallinfo2().uordblks + mallinfo2().hblkhd) - heapBefore;
    EXPECT_LT (held, (size_t) 200 * 1024 * 1024) << held / (1024 * 1024) << " MB held for the page";

    // The listing in view takes a real drag over its line, and a real Ctrl+C copies the words.
    auto* listing = listingsOn (page, "copy these words").withCode;
    ASSERT_NE (listing, nullptr);
    ASSERT_NE (listing->getEditor(), nullptr);
    auto* editor = listing->getEditor();
    // The component has to sit where the heights say, even though it was created late; otherwise
    // the page would shift as listings come and go.
    EXPECT_EQ (listing->getY(), wordsTop);

    const auto lineMiddle = editor->getLineHeight() / 2;
    // One pixel inside the first character and halfway down the line, so the drag begins before
    // the first letter.
    const auto from = editor->getCharacterBounds ({ listing->getDocument(), 0 }).getPosition() + juce::Point<int> (1, lineMiddle);
    // Far to the right of the short text; the selection then stops at the end of the line.
    const auto to = juce::Point<int> (editor->getWidth() - 40, lineMiddle);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto origin = testhost::XInput::screenOrigin ((juce::uint64) (juce::pointer_sized_int) peer->getNativeHandle());
    // Converts a point in the editor to the native window's component and adds the window's
    // position on the screen, which is the form the X server wants.
    const auto onScreen = [&] (juce::Point<int> p) { return origin + peer->getComponent().getLocalPoint (editor, p); };

    // The pointer moves in stages, with the message loop running after each one, so that the
    // editor sees the press, a drag through the middle and the release as separate events.
    testhost::XInput::moveTo (onScreen (from));
    test::ScopedWindow::pump (60);
    testhost::XInput::setButtonDown (true);
    test::ScopedWindow::pump (60);
    testhost::XInput::moveTo (onScreen ((from + to) / 2));
    test::ScopedWindow::pump (60);
    testhost::XInput::moveTo (onScreen (to));
    test::ScopedWindow::pump (60);
    testhost::XInput::setButtonDown (false);
    test::ScopedWindow::pump (100);
    // All 16 characters are selected, and the line break after them is not.
    EXPECT_EQ (editor->getHighlightedRegion().getLength(), juce::String ("copy these words").length());

    // Overwrites the clipboard, so the words found in it afterwards can only come from the key
    // press.
    juce::SystemClipboard::copyTextToClipboard ("before");
    test::RealKeyboard keyboard;
    ASSERT_TRUE (keyboard.isAvailable());
    // "arrived" reports that the key press reached the editor; if it did not, this check fails and
    // not just the clipboard comparison.
    EXPECT_TRUE (keyboard.press (*editor, "c", juce::ModifierKeys::ctrlModifier).arrived);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "copy these words");
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("docs-viewer-listing-copied")));
}
} // namespace MarkdownPreviewGuiTest
