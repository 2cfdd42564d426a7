// The markdown editor panel in a small layout beside a documentation viewer: its toolbar buttons
// open their popups in the root popup below the button, without a viewer the popups stay empty,
// an insertion through the root popup closes it and hands the focus back, and the viewer's
// "edit this page" and "debug current content" show their text in the layout's editor panel.
#include "tests/support/TestPaths.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"

#include "docs/editor/MarkdownEditorPopupComponents.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "docs/viewer/MarkdownPreview.h"
#include "ui/floating_tiles/FloatingTabComponent.h"
#include "ui/floating_tiles/FloatingTile.h"
#include "ui/floating_tiles/FloatingTileContainer.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "ui/floating_tiles/panels/MarkdownEditorPanel.h"
#include "ui/floating_tiles/panels/PanelTypes.h"

namespace MarkdownEditorPanelTest
{
using namespace ovra;
using namespace ovra::test;
using Popups = MarkdownEditorPopupComponents;

/** A documentation of one page in a temporary folder. */
struct Docs : MarkdownDatabaseHolder
{
    // The page is on disk once this constructor returns, so a viewer built on the holder can read
    // it at once. As a member, temp already exists when the body runs.
    Docs()
    {
        root = temp.dir.getChildFile ("docs");
        root.getChildFile ("guide").createDirectory();
        root.getChildFile ("guide/intro.md").replaceWithText ("# Intro\n\nThe page's own text.\n");
    }

    MarkdownLink link (const juce::String& text) const { return { root, text }; }
    void createItemGenerators (MarkdownDataBase&) override {}
    juce::File getCachedDocFolder() const override { return temp.dir.getChildFile ("cache"); }
    juce::File getDatabaseRootDirectory() const override { return root; }

    void installResolvers (MarkdownContentProcessor& p) override
    {
        p.addLinkResolver (new MarkdownParser::FileLinkResolver (root));
        p.addImageProvider (new MarkdownParser::GlobalPathProvider (nullptr));
    }

    ScopedTempDir temp;
    juce::File root;
};

// A horizontal layout with the editor in the first tile and a spacer in the second, where a test
// can place a viewer. The tests differ in how the editor learns of that viewer: through the
// controller, through setPreview, through the viewer's editCurrentPage, or not at all.
struct EditorPanel : public TileFixture
{
    void SetUp() override
    {
        root.setBounds (0, 0, 800, 600);
        // The "Note" id creates a MarkdownEditorPanel here because of the type member below. A
        // failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests use panel and
        // viewerTile without checking them again.
        ASSERT_TRUE (root.setContent (juce::JSON::parse (
                                          R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}, {"Type": "Spacer"}]})"))
                         .wasOk());
        auto* container = dynamic_cast<FloatingTileContainer*> (root.getCurrentFloatingPanel());
        ASSERT_NE (container, nullptr);
        juce::String types;

        for (int i = 0; i < container->getNumComponents(); ++i)
        {
            auto* content = container->getComponent (i)->getCurrentFloatingPanel();
            types << (content != nullptr ? content->getTypeId().toString() : juce::String ("none")) << " ";

            // Sorts the tiles by what they hold, not by index: the tile with the editor gives
            // panel, the other becomes viewerTile. The collected type ids go into the message if
            // either is not found.
            if (auto* p = dynamic_cast<MarkdownEditorPanel*> (content))
                panel = p;
            else
                viewerTile = container->getComponent (i);
        }

        ASSERT_NE (panel, nullptr) << types;
        ASSERT_NE (viewerTile, nullptr) << types;
    }

    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the popup closes while the button it
        // is attached to still exists, and the controller lets go of the viewer before it is
        // deleted.
        root.showComponentInRootPopup (nullptr, nullptr, {});
        mc.setCurrentDocumentationViewer (nullptr);
    }

    /** A viewer placed inside the layout (in the second tile). */
    MarkdownPreview& placeViewer()
    {
        viewer = std::make_unique<MarkdownPreview> (docs);
        // The tile becomes the viewer's parent but not its owner; the unique_ptr keeps that role.
        // Being inside the layout is what lets the viewer find the editor, as the parentless
        // viewer in the editing test shows.
        viewerTile->addAndMakeVisible (*viewer);
        viewer->setBounds (viewerTile->getLocalBounds());
        return *viewer;
    }

    // The fixture's layout places the editor under a listed id, which keeps its tiles apart from
    // the id lookup checked below.
    ScopedPanelType type { "Note", creator<MarkdownEditorPanel>() };
    // Members are destroyed from the last to the first, so the viewer goes before the
    // documentation it reads and the tile it sits in, and the root tile goes before the type
    // registration that created its content.
    FloatingTile root { &mc, nullptr };
    Docs docs;
    std::unique_ptr<MarkdownPreview> viewer;
    MarkdownEditorPanel* panel = nullptr;
    FloatingTile* viewerTile = nullptr;
};

TEST_F (EditorPanel, RegistersUnderItsOwnId)
{
    registerPanelTypes();
    EXPECT_EQ (MarkdownEditorPanel::getPanelId().toString(), "MarkdownEditorPanel");
    EXPECT_NE (FloatingTileContent::Factory::getCreateFunction (MarkdownEditorPanel::getPanelId()), nullptr);

    // A stored layout names it by that id, though the numbered table of panel types has no row.
    FloatingTile tile (&mc, nullptr);
    ASSERT_TRUE (tile.setContent (juce::JSON::parse (R"({"Type": "MarkdownEditorPanel"})")).wasOk());
    EXPECT_NE (dynamic_cast<MarkdownEditorPanel*> (tile.getCurrentFloatingPanel()), nullptr);
    EXPECT_EQ (tile.getPanelFactory().getNumEntries(), FloatingTileContent::Factory::numPanelTypes);
}

TEST_F (EditorPanel, EachButtonOpensItsCreatorInTheRootPopupBelowItsCentre)
{
    auto& v = placeViewer();
    // Only the controller is told of the viewer. The check of getPreview at the end shows that the
    // panel took it from there.
    mc.setCurrentDocumentationViewer (&v);

    struct Case
    {
        juce::Button* button;
        const char* title;
    };

    const Case cases[] = { { &panel->imageButton, "Create Image" }, { &panel->linkButton, "Link creator" }, { &panel->tableButton, "Create table" } };

    for (const auto& c : cases)
    {
        // triggerClick only posts a message, so the popup appears once the loop has run. The
        // previous button's popup is still open, and the click has to replace it.
        c.button->triggerClick();
        runMessageLoopFor (20);

        auto* popup = root.getCurrentPopup();
        ASSERT_NE (popup, nullptr) << c.title;
        auto* creator = dynamic_cast<Popups::Base*> (popup->getContent());
        ASSERT_NE (creator, nullptr) << c.title;
        EXPECT_EQ (creator->getTitle(), c.title);
        EXPECT_EQ (popup->getAttachedComponent(), c.button) << c.title;
        EXPECT_GT (creator->panel.getTotalContentHeight(), 0) << c.title;
    }

    // The popup point lies 15 pixels below the centre in the button's own coordinates: a button of
    // 30 by 20 has its centre at (15, 10), which gives (15, 25).
    EXPECT_EQ (MarkdownEditorPanel::popupPointFor (panel->linkButton),
               panel->linkButton.getLocalBounds().getCentre() + juce::Point<int> (0, 15));
    // The lookup kept the controller's viewer.
    EXPECT_EQ (panel->getPreview(), &v);
}

TEST_F (EditorPanel, WithoutViewerTheCreatorsStayEmptyAndInsertNothing)
{
    for (auto* b : { &panel->imageButton, &panel->linkButton, &panel->tableButton })
    {
        b->triggerClick();
        runMessageLoopFor (20);
        auto* creator = dynamic_cast<Popups::Base*> (root.getCurrentPopup()->getContent());
        ASSERT_NE (creator, nullptr);
        EXPECT_EQ (creator->panel.getTotalContentHeight(), 0) << creator->getTitle();
        // There is nothing to insert, yet the click still closes the popup, which is why the last
        // check finds none while the document stays empty.
        creator->insertButton.triggerClick();
        runMessageLoopFor (30);
    }

    EXPECT_EQ (panel->document.getAllContent(), "");
    EXPECT_EQ (root.getCurrentPopup(), nullptr);
}

TEST_F (EditorPanel, InsertingClosesTheRootPopupAndFocusesTheEditor)
{
    // JUCE gives keyboard focus only to a component that is showing on screen, so the focus check
    // needs a real window.
    ScopedWindow window (root, 800, 600);
    auto& v = placeViewer();
    panel->setPreview (&v);

    panel->tableButton.triggerClick();
    runMessageLoopFor (20);
    auto* table = dynamic_cast<Popups::TableCreator*> (root.getCurrentPopup()->getContent());
    ASSERT_NE (table, nullptr);
    // Columns are named one per line and rows is a count: two names and "1" give a header of two
    // cells, the separator line and one body row filled with the word "cell".
    table->columns = "Name\nValue";
    table->rows = "1";
    // The focus goes into the popup first, so the last check can only pass if the insertion hands
    // it on to the editor.
    table->grabKeyboardFocus();
    table->insertButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return root.getCurrentPopup() == nullptr; }));
    runMessageLoopFor (20);

    EXPECT_EQ (panel->document.getAllContent(), "| Name | Value |\n| --- | --- |\n| cell | cell |\n");
    EXPECT_TRUE (panel->editor.hasKeyboardFocus (true));
}

TEST_F (EditorPanel, EditingThePageLoadsItsFileIntoTheLayoutsEditor)
{
    auto& v = placeViewer();
    // With false the file behind the link is loaded and becomes the current file. With true,
    // below, the viewer's shown text is taken, so the link may be empty and the current file is
    // cleared.
    v.editCurrentPage (docs.link ("/guide/intro"), false);

    EXPECT_EQ (panel->document.getAllContent(), docs.root.getChildFile ("guide/intro.md").loadFileAsString());
    EXPECT_TRUE (panel->document.getAllContent().startsWith ("# Intro"));
    EXPECT_EQ (panel->getCurrentFile(), docs.root.getChildFile ("guide/intro.md"));
    EXPECT_EQ (panel->getCustomTitle(), "Editor");
    EXPECT_EQ (panel->getPreview(), &v);

    // "Debug current content" hands over the viewer's text instead of a file.
    v.setNewText ("Shown text only.\n", docs.root);
    v.editCurrentPage ({}, true);
    EXPECT_EQ (panel->document.getAllContent(), "Shown text only.\n");
    EXPECT_EQ (panel->getCurrentFile(), juce::File());

    // A viewer outside any layout has no editor to hand the page to.
    MarkdownPreview alone (docs);
    EXPECT_EQ (alone.findEditorInLayout(), nullptr);
    alone.editCurrentPage (docs.link ("/guide/intro"), false);
    EXPECT_EQ (panel->document.getAllContent(), "Shown text only.\n");
}
TEST_F (EditorPanel, ALoadedPageBringsTheEditorsTabToTheFront)
{
    FloatingTile tabbed (&mc, nullptr);
    tabbed.setBounds (0, 0, 800, 600);
    // CurrentTab 1 puts the spacer in front of the editor at index 0, so loadText has to cause a
    // visible change of tab. The ASSERT on the index makes sure of that starting point.
    ASSERT_TRUE (tabbed.setContent (juce::JSON::parse (
                                        R"({"Type": "Tabs", "CurrentTab": 1, "Content": [{"Type": "Note"}, {"Type": "Spacer"}]})"))
                     .wasOk());
    auto* tabs = dynamic_cast<FloatingTabComponent*> (tabbed.getCurrentFloatingPanel());
    ASSERT_NE (tabs, nullptr);
    auto* editorPanel = dynamic_cast<MarkdownEditorPanel*> (tabs->getComponent (0)->getCurrentFloatingPanel());
    ASSERT_NE (editorPanel, nullptr);
    ASSERT_EQ (tabs->getCurrentTabIndex(), 1);

    editorPanel->loadText ("text");
    EXPECT_EQ (tabs->getCurrentTabIndex(), 0);
    EXPECT_EQ (editorPanel->getCustomTitle(), "Editor");
}
} // namespace MarkdownEditorPanelTest
