// The insertion popups of the markdown editor over a small documentation in a temporary folder,
// with a real code document and editor: the generated texts (tables, links, icons and copied
// images), the refusal of custom image names that leave the image folder, the insert steps with
// their undo, keys and focus, and the title row's pixels.
// Screenshots: screenshots/docs-editor-image-creator.png, -link-creator.png, -table-creator.png.
#include "docs/editor/MarkdownEditorPopupComponents.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "docs/viewer/MarkdownPreview.h"
#include "tests/docs/elements/PageFixtures.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "ui/buttons/PathFactory.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace MarkdownEditorPopupsGuiTest
{
using namespace ovra;
using Popups = MarkdownEditorPopupComponents;

/** Two icons, "search" and "home". */
struct TestIcons : PathFactory
{
    // createPath() draws only for ids found in getIdList(), so a further test icon needs its
    // registerId() call here before any popup can offer it.
    TestIcons()
    {
        registerId ("search");
        registerId ("home");
    }

    juce::String getId() const override { return "TestIcons"; }

    // Both icons share one filled 10 by 10 circle, which makes the centre of the preview area a
    // covered pixel that TitleRowPixelsAndScreenshots can sample. An unknown id gives an empty
    // path instead of a default shape.
    juce::Path createPath (const juce::String& id) override
    {
        juce::Path p;

        if (getIdList().contains (id))
            p.addEllipse (0.0f, 0.0f, 10.0f, 10.0f);

        return p;
    }
};

// Adds to the shared fixture a page with a keyword and the resolvers the popups depend on. Only
// the intro page is rewritten here; "/guide/advanced" keeps its fixture text, and the link test
// relies on it having no keyword to offer.
struct Docs : test::Documentation
{
    Docs()
    {
        // The keyword "Intro Page" differs from the heading "Intro" on purpose: a link named after
        // the heading would show up as a wrong name in the link test.
        root.getChildFile ("guide/intro.md").replaceWithText ("---\nkeywords: Intro Page\n---\n# Intro\n\nText.\n");
    }

    // Both resolvers matter to the fixture: the file resolver serves pages from the temporary
    // root, and SetUp() stops with a fatal failure when the preview's renderer has no global path
    // provider to put the test icons in.
    void installResolvers (MarkdownContentProcessor& p) override
    {
        p.addLinkResolver (new MarkdownParser::FileLinkResolver (root));
        p.addImageProvider (new MarkdownParser::GlobalPathProvider (nullptr));
    }
};

/** The editor the popups insert into. */
struct Target : MarkdownEditorTarget
{
    // The base gets no viewer here. A target stays without one until setPreview() is called, which
    // is the state WithoutViewerCreatorsStayEmptyAndInsertNothing examines.
    Target() : MarkdownEditorTarget (nullptr) { editor.setSize (400, 200); }
    juce::CodeEditorComponent& getCodeEditor() override { return editor; }

    // Declared before the editor, which keeps a reference to it: members are built in this order
    // and destroyed in reverse, so the document exists for the editor's whole life.
    juce::CodeDocument doc;
    juce::CodeEditorComponent editor { doc, nullptr };
};

/** Every file below a folder, as relative paths. */
juce::StringArray treeOf (const juce::File& folder)
{
    // Folders are listed along with files, so a comparison of two trees also notices an empty
    // folder that was created on the way. Directory iteration has no fixed order, hence the sort;
    // it ignores case, which puts "logo.dark.png" before "My Shot.PNG", while a case-sensitive
    // sort would turn them round.
    juce::StringArray paths;

    for (const auto& e : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.add (e.getFile().getRelativePathFrom (folder));

    paths.sort (true);
    return paths;
}

struct MarkdownEditorPopupsTest : ::testing::Test
{
    // The order counts: the renderer must exist before its path provider can be fetched, and the
    // icons are added before the target learns of the preview, so any popup built in a test finds
    // them.
    void SetUp() override
    {
        preview = std::make_unique<MarkdownPreview> (docs);
        preview->setSize (800, 600);
        auto* provider = preview->getRenderer().getGlobalPathProvider();
        ASSERT_NE (provider, nullptr);
        provider->addPathFactory (new TestIcons());
        target.setPreview (preview.get());
    }

    void TearDown() override
    {
        // The target lets go of the raw preview pointer first; the other way round it would hold a
        // deleted viewer for a moment.
        target.setPreview (nullptr);
        preview.reset();
    }

    /** An image file outside the documentation. */
    juce::File outsideImage (const juce::String& name)
    {
        // The file lies under the temporary folder but not under the image folder, so choosing it
        // calls for a copy. Its content is plain text: the copy tests compare characters and need
        // no decodable picture. A second call with the same name overwrites the first file.
        auto f = docs.temp.dir.getChildFile ("outside").getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithText ("not really a picture");
        return f;
    }

    // Picks an icon and a size the way a user would, through the two combo boxes. A name that
    // isn't in a box leaves that box as it was without a failure here, so callers have to check
    // the resulting text. The fatal assertion leaves only this helper, not the calling test.
    void chooseIcon (Popups::ImageCreator& c, const juce::String& icon, const juce::String& size)
    {
        // The factory comes first because the icon box is filled from it, and only after the
        // message loop has run; selecting an icon straight away would find no items.
        c.iconFactory = "TestIcons";
        test::runMessageLoopFor (20); // value listeners hear of the change on a later message
        auto& box = c.iconSelector->content.iconBox;
        ASSERT_GT (box.getNumItems(), 0);

        // The notification is synchronous, so whatever listens to the icon box has reacted before
        // the size is chosen below. The size is set silently and is expected to be read when the
        // text is generated.
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == icon)
                box.setSelectedItemIndex (i, juce::sendNotificationSync);

        auto& sizes = c.iconSelector->content.sizeBox;

        for (int i = 0; i < sizes.getNumItems(); ++i)
            if (sizes.getItemText (i) == size)
                sizes.setSelectedItemIndex (i, juce::dontSendNotification);
    }

    // Declared first and so destroyed last: the preview is built over this documentation and must
    // not outlive it.
    Docs docs;
    std::unique_ptr<MarkdownPreview> preview;
    Target target;
};

// Loading has to keep what follows a NUL, and refuse something that is no regular file without
// touching the text already in the editor.
TEST_F (MarkdownEditorPopupsTest, APageWithANulByteLoadsWholeAndAFifoIsRefused)
{
    // Saved after an edit, a page cut at its NUL would lose everything after it.
    const auto page = docs.root.getChildFile ("guide/nul.md");
    // The length is given because a plain C string would end at the NUL: 6 bytes for "Before", 1
    // for the NUL and 6 for "after" with its line break make 13.
    ASSERT_TRUE (page.replaceWithData ("Before\0after\n", 13));
    ASSERT_TRUE (target.loadFile (page));
    // The NUL arrives as U+FFFD, the bytes EF BF BD in UTF-8. The literal is split before "after"
    // because a hex escape takes every hex digit that follows, and the "a" would become part of
    // the last byte.
    EXPECT_EQ (target.editor.getDocument().getAllContent(), juce::String::fromUTF8 ("Before\xef\xbf\xbd" "after\n"));

    // A FIFO would block the message thread in the read.
    const auto fifo = docs.root.getChildFile ("guide/fifo.md");
    // With nobody writing to it, opening a FIFO for reading waits without end, so a missing
    // refusal would show as a hanging test and not as a failed expectation.
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (target.loadFile (fifo));
    EXPECT_EQ (target.editor.getDocument().getAllContent(), juce::String::fromUTF8 ("Before\xef\xbf\xbd" "after\n")) << "the old text stays";
}

TEST_F (MarkdownEditorPopupsTest, TableTextFollowsColumnsAndRows)
{
    struct Case
    {
        const char* columns;
        const char* rows;
        const char* expected;
    };

    // Columns are separated by any kind of line break and trimmed, and an empty line between two
    // names stays as an empty column: "  A ", "" and "B" give three. The row count has to be a
    // whole number to add rows; "ab", "-3" and even "2x" leave just the header and the dashes. No
    // columns at all give two lone bars, the short text that the insert and key tests use.
    const Case cases[] = {
        { "Name\nValue", "2", "| Name | Value |\n| --- | --- |\n| cell | cell |\n| cell | cell |\n" },
        { "", "", "|\n|\n" },
        { "A", "ab", "| A |\n| --- |\n" },
        { "A", "-3", "| A |\n| --- |\n" },
        { "A", "2x", "| A |\n| --- |\n" },
        { "  A \r\n\r\nB", "1", "| A |  | B |\n| --- | --- | --- |\n| cell | cell | cell |\n" },
        { "A\rB", "1", "| A | B |\n| --- | --- |\n| cell | cell |\n" },
    };

    for (const auto& c : cases)
    {
        // A new creator for each case, so no value of the case before can carry over.
        Popups::TableCreator table (&target);
        table.columns = c.columns;
        table.rows = c.rows;
        EXPECT_EQ (table.getTextToInsert(), juce::String (c.expected)) << c.columns << " / " << c.rows;
    }

    Popups::TableCreator table (&target);
    table.columns = "A";
    // A chosen icon table takes precedence over the columns: the text is empty although column "A"
    // would give a header line.
    table.iconTable = "TestIcons";
    EXPECT_EQ (table.getTextToInsert(), "");
}

// The limit belongs to the field's text editor, not to the value behind it, so the test has to
// type into the real field instead of setting the rows value.
TEST_F (MarkdownEditorPopupsTest, TableRowsFieldTakesTwoCharacters)
{
    Popups::TableCreator table (&target);
    ASSERT_EQ (table.panel.getTotalContentHeight() > 0, true);

    juce::TextPropertyComponent* rowsField = nullptr;

    // Property components sit at some depth inside the panel, so the search walks the whole
    // component tree. It is a std::function because a lambda has no name of its own to call itself
    // by.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        if (auto* t = dynamic_cast<juce::TextPropertyComponent*> (&c); t != nullptr && t->getName() == "Number of rows")
            rowsField = t;

        for (auto* child : c.getChildren())
            find (*child);
    };
    find (table);
    ASSERT_NE (rowsField, nullptr);

    juce::Label* label = nullptr;

    for (auto* child : rowsField->getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            label = l;

    ASSERT_NE (label, nullptr);
    // A component must be showing before it can take the keyboard focus, which the label's text
    // editor asks for when it opens.
    test::ScopedWindow window (table, table.getWidth(), table.getHeight());
    label->showEditor();
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    label->getCurrentTextEditor()->insertTextAtCaret ("123");
    // False means that the typed text is kept: the label takes over "12" and passes it on to the
    // rows value. With true the edit would be thrown away.
    label->hideEditor (false);
    EXPECT_EQ (table.rows.toString(), "12");
}

TEST_F (MarkdownEditorPopupsTest, LinkTakesClipboardOrPageAndSelectionOrKeyword)
{
    // The link creator proposes the page the viewer shows when it is built, so the page has to be
    // open, and the pending messages handled, before the popup is created.
    preview->getRenderer().openLink (docs.link ("/guide/intro"));
    test::runMessageLoopFor (20);

    // Clipboard text wins over the current page, so it is emptied first; otherwise the result
    // would depend on what was last copied on the machine.
    juce::SystemClipboard::copyTextToClipboard ("");
    {
        Popups::LinkCreator link (&target);
        EXPECT_EQ (link.url.toString(), "/guide/intro");
        EXPECT_EQ (link.name.toString(), "Intro Page");
        EXPECT_EQ (link.getTextToInsert(), "[Intro Page](/guide/intro)");
    }

    juce::SystemClipboard::copyTextToClipboard ("/elsewhere#there");
    target.doc.replaceAllContent ("pick these words");
    // Characters 5 up to, but not including, 10 of "pick these words" are "these". The selection
    // wins over the page's keyword as the link's name, just as the clipboard wins over the page as
    // its address.
    target.editor.selectRegion (juce::CodeDocument::Position (target.doc, 5), juce::CodeDocument::Position (target.doc, 10));
    {
        Popups::LinkCreator link (&target);
        EXPECT_EQ (link.getTextToInsert(), "[these](/elsewhere#there)");
    }

    // A page without a header: the name falls back to "Link".
    juce::SystemClipboard::copyTextToClipboard ("");
    // Moving the caret without selecting drops the selection, which would otherwise still name the
    // link "these".
    target.editor.moveCaretTo (juce::CodeDocument::Position (target.doc, 0), false);
    preview->getRenderer().openLink (docs.link ("/guide/advanced"));
    test::runMessageLoopFor (20);
    Popups::LinkCreator link (&target);
    EXPECT_EQ (link.getTextToInsert(), "[Link](/guide/advanced)");
}

// A target whose setPreview() was never called: each creator shows no properties, gives no text
// and ignores its insert button.
TEST_F (MarkdownEditorPopupsTest, WithoutViewerCreatorsStayEmptyAndInsertNothing)
{
    Target alone;
    Popups::ImageCreator image (&alone);
    Popups::LinkCreator link (&alone);
    Popups::TableCreator table (&alone);

    for (Popups::Base* p : std::initializer_list<Popups::Base*> { &image, &link, &table })
    {
        EXPECT_EQ (p->panel.getTotalContentHeight(), 0) << p->getTitle();
        EXPECT_EQ (p->getTextToInsert(), "") << p->getTitle();
        // triggerClick() only posts the click, so the three clicks are carried out while the
        // message loop runs below, and the document is checked after that.
        p->insertButton.triggerClick();
    }

    test::runMessageLoopFor (20);
    EXPECT_EQ (alone.doc.getAllContent(), "");
    // With an empty panel only the fixed 40 pixels for the title row and the button remain, the
    // same 40 that the screenshot test adds to the panel's height.
    EXPECT_EQ (image.getHeight(), 40);
    EXPECT_EQ (link.getWidth(), 500);
}

// A size is appended after a colon, "full" adds nothing, and icon links end without the space that
// follows the links to copied files.
TEST_F (MarkdownEditorPopupsTest, IconLinksCarryTheirSize)
{
    Popups::ImageCreator image (&target);
    chooseIcon (image, "search", "48px");
    EXPECT_EQ (image.getTextToInsert(), "![search](/images/icon_search:48px)");
    chooseIcon (image, "home", "full");
    EXPECT_EQ (image.getTextToInsert(), "![home](/images/icon_home)");

    // The icon wins over a chosen file, which is then not copied.
    image.fileDropper->setFile (outsideImage ("x.png"));
    EXPECT_EQ (image.getTextToInsert(), "![home](/images/icon_home)");
    // The folder itself must be missing as well: it may be created for a real copy only, not as a
    // side effect of asking for the text.
    EXPECT_FALSE (docs.root.getChildFile ("images").exists());
}

// getTextToInsert() doesn't only build the text here, it also makes the copy.
TEST_F (MarkdownEditorPopupsTest, ImageFilesAreCopiedIntoTheCustomFolder)
{
    struct Case
    {
        const char* sourceName;
        const char* customName;
        const char* expectedFile;
        const char* expectedText;
    };

    // Without a custom name the copy keeps its file name, while the address is cleaned up: "My
    // Shot.PNG" is linked as "my-shot.png". A custom name gets the source's extension even if it
    // contains a dot, so "logo.dark" becomes "logo.dark.png" and ".dark" isn't taken for an
    // extension.
    const Case cases[] = {
        { "My Shot.PNG", "", "images/custom/My Shot.PNG", "![My Shot](/images/custom/my-shot.png) " },
        { "x.png", "logo.dark", "images/custom/logo.dark.png", "![logo.dark](/images/custom/logo.dark.png) " },
    };

    for (const auto& c : cases)
    {
        Popups::ImageCreator image (&target);
        const auto source = outsideImage (c.sourceName);
        image.fileDropper->setFile (source);
        image.customFileName = c.customName;
        // This call must come before the file checks below, because the copy doesn't exist until
        // the text has been asked for.
        EXPECT_EQ (image.getTextToInsert(), juce::String (c.expectedText)) << c.sourceName;
        const auto copied = docs.root.getChildFile (c.expectedFile);
        EXPECT_TRUE (copied.existsAsFile()) << c.expectedFile;
        EXPECT_EQ (copied.loadFileAsString(), source.loadFileAsString());
    }

    // No temporary file is left beside the copies.
    EXPECT_EQ (treeOf (docs.root.getChildFile ("images/custom")), juce::StringArray ({ "logo.dark.png", "My Shot.PNG" }));
}

/** Answers the file chooser with a set file and records where it started. */
struct ChooserAnswer : ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String&, const juce::String&, int) override { return false; }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    // Returns at once with the prepared file, so no native dialog opens that would wait for a
    // user. The start folder and the wildcard are kept for the test to check.
    juce::File chooseFile (const juce::String&, const juce::File& initialFolder, const juce::String& wildcard, bool) override
    {
        startedIn = initialFolder;
        askedWildcard = wildcard;
        return answer;
    }

    juce::File answer, startedIn;
    juce::String askedWildcard;
};

TEST_F (MarkdownEditorPopupsTest, BrowseAsksThroughTheModalSeamFromTheRoot)
{
    // Declared before the scoped handler, which refers to it: the handler is removed first when
    // the test ends.
    ChooserAnswer chooser;
    chooser.answer = outsideImage ("chosen.png");
    ModalDialogs::ScopedHandler scoped (chooser);

    Popups::ImageCreator image (&target);
    juce::Button* browse = nullptr;

    for (auto* child : image.fileDropper->fileComponent.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child))
            browse = b;

    ASSERT_NE (browse, nullptr);
    // The click arrives on a later message, so the answer is in the file component only after the
    // loop below has run.
    browse->triggerClick();
    test::runMessageLoopFor (20);

    EXPECT_EQ (chooser.startedIn, docs.root);
    EXPECT_TRUE (chooser.askedWildcard.contains ("*.svg"));
    EXPECT_EQ (image.fileDropper->getFile(), chooser.answer);
    // A file picked in the dialog goes the same way as one set directly: it is copied into the
    // custom folder and linked there.
    EXPECT_EQ (image.getTextToInsert(), "![chosen](/images/custom/chosen.png) ");
}

// A file already below the custom folder needs no copy, and its subfolder stays in the address.
TEST_F (MarkdownEditorPopupsTest, ImageInsideTheCustomFolderIsLinkedInPlace)
{
    const auto inside = docs.root.getChildFile ("images/custom/sub/pic.png");
    inside.getParentDirectory().createDirectory();
    inside.replaceWithText ("picture");
    const auto before = treeOf (docs.root);

    Popups::ImageCreator image (&target);
    image.fileDropper->setFile (inside);
    // A custom name only applies to a copy, and none is made here; neither the text nor the file
    // may change because of it.
    image.customFileName = "ignored";
    EXPECT_EQ (image.getTextToInsert(), "![pic](/images/custom/sub/pic.png) ");
    EXPECT_EQ (treeOf (docs.root), before);
}

TEST_F (MarkdownEditorPopupsTest, CustomNamesThatLeaveTheFolderAreRefused)
{
    const auto source = outsideImage ("x.png");
    // The snapshot covers the temporary folder above the root, since a copy that leaves the image
    // folder would land outside "images/custom": "../../x" leads from there to the documentation
    // root.
    const auto before = treeOf (docs.temp.dir);

    // Both kinds of slash are refused, although a backslash is an ordinary character in a Linux
    // file name, and so is ".." without any slash.
    for (auto* name : { "../../x", "a/b", "..", "a\\b" })
    {
        Popups::ImageCreator image (&target);
        image.fileDropper->setFile (source);
        image.customFileName = name;
        EXPECT_EQ (image.getTextToInsert(), "") << name;
        EXPECT_TRUE (image.getLastError().contains ("plain file name")) << name;

        // The button is tried too, since it takes its own way to the document: a refusal must
        // insert nothing there either.
        image.insertButton.triggerClick();
        test::runMessageLoopFor (20);
    }

    EXPECT_EQ (treeOf (docs.temp.dir), before);
    EXPECT_EQ (target.doc.getAllContent(), "");
}

TEST_F (MarkdownEditorPopupsTest, InsertGoesToCaretOrReplacesSelectionAsOneUndo)
{
    struct Case
    {
        // A negative selStart means that there is no selection and the caret is simply placed.
        int selStart, selEnd, caret;
        const char* expected;
        int expectedCaret;
    };

    // The table text "|\n|\n" is four characters long.
    const Case cases[] = {
        { -1, -1, 3, "abc|\n|\ndef", 7 },
        { 2, 5, 5, "ab|\n|\nf", 9 },
    };

    for (const auto& c : cases)
    {
        target.doc.replaceAllContent ("abcdef");
        // Without this, the undo history would still hold the step that put "abcdef" there, and
        // the single undo at the end could reach past the insertion.
        target.doc.clearUndoHistory();

        // Without a selection the four characters go in at 3 and the caret ends at 3 + 4 = 7. With
        // 2 to 5 selected, "cde" is replaced and the caret would go from 5 to 9, but only 7
        // characters remain, so 7 is expected.
        if (c.selStart >= 0)
            target.editor.selectRegion (juce::CodeDocument::Position (target.doc, c.selStart),
                                        juce::CodeDocument::Position (target.doc, c.selEnd));
        else
            target.editor.moveCaretTo (juce::CodeDocument::Position (target.doc, c.caret), false);

        // Selecting a region leaves the caret at its end, and the expected caret positions are
        // counted from there.
        ASSERT_EQ (target.editor.getCaretPos().getPosition(), c.caret);

        Popups::TableCreator table (&target);
        table.insertButton.triggerClick();
        test::runMessageLoopFor (20);

        EXPECT_EQ (target.doc.getAllContent(), juce::String (c.expected));
        // The caret moves on from where it was by the text's length (kept inside the document).
        EXPECT_EQ (target.editor.getCaretPos().getPosition(),
                   std::min (c.expectedCaret, target.doc.getNumCharacters()));

        // Replacing a selection removes text and inserts text. One undo has to take back both, or
        // "cde" would still be missing.
        target.doc.undo();
        EXPECT_EQ (target.doc.getAllContent(), "abcdef");
    }
}

// Only the plain keys insert. The result of keyPressed() matters as well: a key that isn't used
// must be reported as such so that other components can have it.
TEST_F (MarkdownEditorPopupsTest, ReturnAndF5InsertAndFocusGoesBackToTheEditor)
{
    juce::Component host;
    host.setSize (800, 300);
    // The editor and the popup share one window, as the focus can only move between components
    // that are showing.
    host.addAndMakeVisible (target.editor);
    test::ScopedWindow window (host, 800, 300);

    struct Case
    {
        juce::KeyPress key;
        bool inserts;
    };

    // The same return key with shift or ctrl held down is a different key press and must be left
    // alone.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::F5Key), true },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0), false },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { juce::KeyPress ('a'), false },
    };

    for (const auto& c : cases)
    {
        target.doc.replaceAllContent ("");
        auto table = std::make_unique<Popups::TableCreator> (&target);
        host.addAndMakeVisible (*table);
        // The popup takes the focus first, so an editor that has it afterwards can only have got
        // it back through the insertion. In the refused cases the popup keeps it.
        table->grabKeyboardFocus();
        EXPECT_EQ (table->keyPressed (c.key), c.inserts) << c.key.getTextDescription();
        test::runMessageLoopFor (30);
        EXPECT_EQ (target.doc.getAllContent(), c.inserts ? "|\n|\n" : "") << c.key.getTextDescription();
        EXPECT_EQ (target.editor.hasKeyboardFocus (true), c.inserts) << c.key.getTextDescription();
    }

    // The editor belongs to the target and not to the host, so it is only detached here, not
    // deleted.
    host.removeAllChildren();
}

TEST_F (MarkdownEditorPopupsTest, TitleRowPixelsAndScreenshots)
{
    // Opened before the link creator is built, so that its screenshot shows a proposed address and
    // name.
    preview->getRenderer().openLink (docs.link ("/guide/intro"));
    test::runMessageLoopFor (20);

    Popups::ImageCreator image (&target);
    chooseIcon (image, "search", "48px");
    Popups::LinkCreator link (&target);
    Popups::TableCreator table (&target);

    const std::pair<Popups::Base*, const char*> shown[] = {
        { &image, "docs-editor-image-creator" }, { &link, "docs-editor-link-creator" }, { &table, "docs-editor-table-creator" }
    };

    for (const auto& [popup, name] : shown)
    {
        ASSERT_GT (popup->panel.getTotalContentHeight(), 0) << name;
        // The height follows the panel: 40 pixels are added for the title row at the top and the
        // 20 pixel insert button at the bottom.
        EXPECT_EQ (popup->getHeight(), popup->panel.getTotalContentHeight() + 40) << name;

        test::ScopedWindow window (*popup, popup->getWidth(), popup->getHeight());
        test::ScopedWindow::pump (50);
        EXPECT_TRUE (window.saveScreenshot (test::screenshotFile (name))) << name;

        // Taken at scale 1, so that a pixel in the image has the same coordinates as the point in
        // the popup, whatever the display's scale is.
        const auto img = popup->createComponentSnapshot (popup->getLocalBounds(), false, 1.0f);

        if (popup == &image)
        {
            // The chosen icon fills the preview area in white, centred.
            auto& content = image.iconSelector->content;
            // The preview area is given in the coordinates of the icon selector's content, which
            // is nested in the popup, and has to be translated before the pixel is read.
            const auto inPopup = popup->getLocalPoint (&content, content.previewArea.getCentre().toInt());
            EXPECT_EQ (img.getPixelAt (inPopup.x, inPopup.y).getARGB(), 0xffffffffu);
        }
        // Two points near the left and right ends of the title row, well away from the centred
        // title, show the plain background.
        EXPECT_EQ (img.getPixelAt (2, 2).getARGB(), Popups::Base::backgroundColour) << name;
        EXPECT_EQ (img.getPixelAt (img.getWidth() - 3, 17).getARGB(), Popups::Base::backgroundColour) << name;

        // The title is white, centred in the top row: its brightest pixel there is (nearly) white.
        int brightest = 0;

        for (int y = 0; y < Popups::Base::titleHeight; ++y)
            for (int x = img.getWidth() / 2 - 40; x < img.getWidth() / 2 + 40; ++x)
                brightest = std::max (brightest, (int) img.getPixelAt (x, y).getBrightness() * 255);

        EXPECT_GE (brightest, 240) << name;
        EXPECT_EQ (popup->insertButton.getBounds(), juce::Rectangle<int> (0, popup->getHeight() - 20, popup->getWidth(), 20));
    }
}
} // namespace MarkdownEditorPopupsGuiTest
