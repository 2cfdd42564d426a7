// The preset browser's columns through JUCE's component API, over a temporary preset tree and a
// running product: what each column lists (folders, presets, the flat search and tag results,
// favourites), the buttons and their layout, touch-and-hold, selecting a file, the expansion
// column, the favourite heart and creating folders and presets from a typed name.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/presets/RecordingBrowser.h"

#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetHandler.h"
#include "vq_core/util/DeviceType.h"
#include "vq_core/util/ModalDialogs.h"

#include <gtest/gtest.h>

namespace presetBrowserColumnTest
{
using namespace ovra;
using ovra::test::RecordingBrowser;
using ovra::test::ScopedHome;
using ovra::test::ScopedTempDir;
using ovra::test::ScopedWindow;
using ovra::test::presetText;
using ovra::test::writeFile;
using Column = PresetBrowserColumn;

/** Answers every yes/no question with yes and records it. */
struct Answers : public ModalDialogs::Handler
{
    void showMessage (const juce::String& title, const juce::String& text, int) override { messages.add (title + "|" + text); }
    bool askYesNo (const juce::String& title, const juce::String&, int) override
    {
        questions.add (title);
        return true;
    }
    // Names are typed into the browser's modal window in these tests, so this answer stays empty.
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    // CreatingFromATypedName reads questions to show that saving under a free name asks nothing.
    juce::StringArray questions, messages;
};

/** A preset tree with presets that the lists must show and files that they never show, and the
    product running with file-based expansions (none installed, so a required one is missing). */
struct Fixture
{
    // The order matters: the files go to disk first, the expansions load next, and the tag data is
    // built last from what is there by then. A preset that a test wants found by tag has to be
    // written before buildDataBase().
    Fixture()
    {
        struct Entry
        {
            const char* path;
            const char* tags;
            const char* required;
        };
        // Each entry serves one rule of the listing. Sub/c needs the recursive search, needs.kvx
        // asks for an expansion that is not installed, .hidden and the capital extension of
        // Upper.KVX must be passed over although their tags match, and the lower-case bank2 shows
        // whether sorting ignores case.
        const Entry entries[] = {
            { "Bank1/Cat1/a.kvx", "Pad;Warm", "" },      { "Bank1/Cat1/B.kvx", "Pad", "" },
            { "Bank1/Cat1/Sub/c.kvx", "Warm", "" },      { "Bank1/Cat1/needs.kvx", "Pad;Warm", "Missing;" },
            { "Bank1/Cat1/.hidden.kvx", "Pad;Warm", "" }, { "Bank1/Cat1/Upper.KVX", "Pad;Warm", "" },
            { "Bank1/Cat2/d.kvx", "Lead", "" },          { "bank2/Cat1/e.kvx", "Pad;Warm", "" },
        };
        for (const auto& e : entries)
            writeFile (root.getChildFile (e.path), presetText (e.tags, {}, e.required));

        writeFile (root.getChildFile ("Bank1/Cat1/notes.txt"), "not a preset");
        // Hidden folders at both folder levels: if one were listed, it would shift the row numbers
        // of the visible folders.
        root.getChildFile (".cache").createDirectory();
        root.getChildFile ("Bank1/.trash").createDirectory();

        loadFileExpansions();
        auto& tags = p->getUserPresetHandler().getTagDataBase();
        tags.setRootDirectory (root);
        tags.buildDataBase();

        // Written after the tag data was built: the tag data does not know it.
        writeFile (root.getChildFile ("Bank1/Cat2/late.kvx"), presetText ("Pad;Warm"));
    }

    // The device type is global, so a test that sets it to touch would otherwise pass that on to
    // the next one, also when it ends early.
    ~Fixture() { currentDeviceType.store (0); }

    /** What the product does for the expansion type "FilesOnly": every expansion folder loads. */
    void loadFileExpansions()
    {
        auto& handler = p->getExpansionHandler();
        handler.setExpansionsEnabled (true);
        // The create function has to be in place before createNewExpansions(), which builds the
        // expansions through it. A test can call this method again after writing more expansion
        // folders.
        handler.setCreateFunction ([mc = p.get()] (const juce::File& folder) { return std::make_unique<Expansion> (mc, folder); });
        handler.createNewExpansions();
    }

    std::unique_ptr<Column> makeColumn (int index)
    {
        // The caller owns the column, while the browser only gets a raw pointer to it. Tests
        // declare the column after the fixture, so it is destroyed first and takes itself out of
        // its parent component.
        auto c = std::make_unique<Column> (p.get(), &browser, index, root, &browser);
        // Only the preset column looks into subfolders; this is how Cat1/Sub/c appears under Cat1.
        if (index == 2)
            c->getModel().allowRecursiveSearch = true;
        browser.columns.set (index, c.get());
        browser.addAndMakeVisible (*c);
        return c;
    }

    // The member order is a rule: home is set up before the processor is created and outlives it,
    // seam refers to answers and so follows it, and the browser, declared last, is destroyed
    // before everything it works on.
    ScopedHome home;
    std::unique_ptr<FrontendProcessor> p { createFrontendProcessorFromEmbeddedData() };
    Answers answers;
    ModalDialogs::ScopedHandler seam { answers };
    ScopedTempDir temp;
    // The first word of this folder name is itself a search term in the listing table, so renaming
    // the folder changes an expected result there.
    juce::File root = temp.dir.getChildFile ("Quenthal Presets");
    RecordingBrowser browser;
};

// Returns the column's rows as names without extension, joined by commas, so that one comparison
// covers content, number and order. Some tests change the model's filters directly and call no
// refresh, so the two model calls made here have to deliver the new list.
juce::String listed (Column& c)
{
    const int n = c.getModel().getNumRows();
    juce::StringArray names;
    for (const auto& f : c.getModel().getEntries())
        names.add (f.getFileNameWithoutExtension());
    EXPECT_EQ (n, names.size());
    return names.joinIntoString (",");
}

/** A left press at x, y on a component of the given size (a list row), as JUCE delivers it. */
juce::MouseEvent pressOn (juce::Component& c, juce::Point<float> p, bool dragged = false)
{
    // Position and time are used for both the event and its mouse-down, so a drag is told only by
    // the flag, not by any distance. Tests hand the event straight to a handler.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, dragged);
}

// Runs one table of roots and filters over three shared columns. With no filter a column lists
// what lies below its own root; a search text, tags or the favourites flag switch the preset
// column to a flat search of the whole tree. That is why a root of Bank1/Cat1 can still yield d,
// late and e from other folders.
TEST (PresetBrowserColumn, ListingTable)
{
    Fixture f;
    std::unique_ptr<Column> columns[] = { f.makeColumn (0), f.makeColumn (1), f.makeColumn (2) };

    struct Case
    {
        const char* name;
        // The index into columns: 0 banks, 1 categories, 2 presets.
        int column;
        const char* root; // below the preset root; null: no root
        const char* wildcard;
        juce::StringArray tags;
        bool favoritesOnly;
        const char* expected;
    };

    // Results are sorted by whole path, ignoring case, not by file name. In the flat search
    // Cat1/needs therefore comes before Cat1/Sub/c, which gives "a,B,needs,c", followed by Cat2's
    // d and late and then bank2's e.
    const Case cases[] = {
        { "banks: the root's folders, hidden ones left out", 0, "", "", {}, false, "Bank1,bank2" },
        { "categories: the bank's folders", 1, "Bank1", "", {}, false, "Cat1,Cat2" },
        { "presets below the category, by path ignoring case; hidden, capitals, other files and a missing expansion left out",
          2, "Bank1/Cat1", "", {}, false, "a,B,c" },
        { "no existing root lists nothing", 2, "Bank1/Nowhere", "", {}, false, "" },
        { "no root at all", 1, nullptr, "", {}, false, "" },
        { "flat mode lists a preset whose expansion is missing", 2, "Bank1/Cat1", "needs", {}, false, "needs" },
        { "a word of the root folder's own name matches every preset", 2, "Bank1/Cat1", "quenthal", {}, false,
          "a,B,needs,c,d,late,e" },
        { "the search text is literal", 2, "Bank1/Cat1", "*", {}, false, "" },
        { "one tag; a preset the tag data does not know never matches", 2, "", "", { "Pad" }, false, "a,B,needs,e" },
        { "tags combine as a conjunction", 2, "", "", { "Pad", "Warm" }, false, "a,needs,e" },
        { "text and tags combine", 2, "", "Cat1", { "Warm" }, false, "a,needs,c,e" },
        { "favourites only: every favourite of the whole tree", 2, "Bank1/Cat2", "", {}, true, "a,e" },
        { "favourites only within a search", 2, "Bank1/Cat2", "Bank1", {}, true, "a" },
    };

    PresetMetadata::setFavorite (f.browser.database, f.root.getChildFile ("Bank1/Cat1/a.kvx"), true);
    PresetMetadata::setFavorite (f.browser.database, f.root.getChildFile ("bank2/Cat1/e.kvx"), true);
    // A stored false must count the same as no entry: B may not turn up in the two favourites
    // cases, which expect "a,e" and "a".
    PresetMetadata::setFavorite (f.browser.database, f.root.getChildFile ("Bank1/Cat1/B.kvx"), false);

    for (const auto& c : cases)
    {
        auto& column = *columns[c.column];
        auto& model = column.getModel();
        // An empty string and null differ here: "" resolves to the preset root itself, null gives
        // an invalid File, which stands for a column that has no root.
        column.setNewRootDirectory (c.root != nullptr ? f.root.getChildFile (c.root) : juce::File());
        model.wildcard = c.wildcard;
        model.setSelectedTags (c.tags);
        model.showFavoritesOnly = c.favoritesOnly;

        EXPECT_EQ (listed (column), c.expected) << c.name;

        // The empty flag is compared only where the root is an existing folder; for the other
        // cases the table makes no statement about it.
        if (c.root != nullptr && f.root.getChildFile (c.root).isDirectory())
        {
            EXPECT_EQ (model.empty, juce::String (c.expected).isEmpty()) << c.name;
        }

        // The columns are shared by the cases, so a filter left behind would narrow the next case
        // that uses the same column.
        model.wildcard = {};
        model.setSelectedTags ({});
        model.showFavoritesOnly = false;
    }

    // The category rows and getChildDirectory name the same folders (the browser renames by it).
    columns[1]->setNewRootDirectory (f.root.getChildFile ("Bank1"));
    // Called for its effect on the model, which now holds Bank1's folders; the returned text is
    // not needed.
    listed (*columns[1]);
    // Bank1 has two visible folders, so row 2 lies one past the end and both sides must agree
    // there too. If only one of them counted .trash, the rows would no longer match.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ (Column::getChildDirectory (f.root.getChildFile ("Bank1"), 1, row), columns[1]->getModel().getFileForIndex (row)) << row;
    EXPECT_EQ (Column::getChildDirectory (f.root.getChildFile ("Bank1/Cat1/a.kvx"), 1, 0), juce::File()) << "not a folder";
    EXPECT_EQ (Column::getChildDirectory (f.root, 0, -1), juce::File());
}

// Plain fields such as isResultBar and showButtonsAtBottom take effect only through the call that
// follows them, updateButtonVisibility() or resized(), so each change here is paired with one. The
// device type is switched to touch and back within the test.
TEST (PresetBrowserColumn, ButtonsLayoutAndTouchAndHold)
{
    Fixture f;
    auto column = f.makeColumn (1);
    f.browser.setSize (161, 300);
    column->setBounds (0, 0, 161, 300);
    ScopedWindow window (f.browser, 161, 300);

    // Without a root: nothing to create in.
    EXPECT_FALSE (column->getAddButton().isVisible());
    EXPECT_EQ (column->getBackgroundText(), "Select a Bank");

    column->setNewRootDirectory (f.root.getChildFile ("Bank1"));
    EXPECT_TRUE (column->getAddButton().isVisible());
    EXPECT_FALSE (column->getDeleteButton().isVisible()) << "no row selected";
    EXPECT_FALSE (column->getEditButton().isVisible());
    EXPECT_FALSE (column->getRenameButton().isVisible());

    // The strip: the list area's bottom 28 pixels reduced by 2, split in thirds of w = 155.
    EXPECT_EQ (column->getAddButton().getBounds(), juce::Rectangle<int> (3, 273, 51, 24));
    // 155 / 3 is cut to 51, so the thirds start at 3, 54 and 105. Vertically the strip covers 271
    // to 299, and reducing it by 2 leaves y 273 and height 24.
    EXPECT_EQ (column->getDeleteButton().getBounds(), juce::Rectangle<int> (105, 273, 51, 24));
    // The list box is the list area reduced by 3 on every side: 1 + 3 = 4, 159 - 6 = 153 and 260 -
    // 6 = 254.
    EXPECT_EQ (column->getListBox().getBounds(), juce::Rectangle<int> (4, 4, 153, 254));
    EXPECT_EQ (column->getListArea(), juce::Rectangle<int> (1, 1, 159, 260));
    const juce::Rectangle<int> middleThird (54, 273, 51, 24);
    for (auto* child : column->getChildren())
    {
        if (child->isVisible() && child != &column->getListBox())
        {
            EXPECT_FALSE (child->getBounds().intersects (middleThird)) << "the middle third stays empty";
        }
    }

    column->setSelectedFile (f.root.getChildFile ("Bank1/Cat2"), juce::dontSendNotification);
    column->updateButtonVisibility();
    EXPECT_TRUE (column->getDeleteButton().isVisible());
    EXPECT_EQ (f.browser.takeLog(), "") << "no notification";

    column->isResultBar = true;
    column->updateButtonVisibility();
    EXPECT_FALSE (column->getAddButton().isVisible()) << "the result bar creates nothing";
    EXPECT_FALSE (column->getDeleteButton().isVisible());
    column->isResultBar = false;

    // A touch-and-hold does nothing while the buttons show, even on a touch device.
    currentDeviceType.store (1);
    auto& list = column->getListBox();
    column->mouseDown (pressOn (list, { 10.0f, 10.0f }));
    EXPECT_TRUE (column->isTouchTimerRunning());
    // The hold's action is called directly, so the test does not wait for the timer that the press
    // started.
    column->touchAndHold ({ 10, 10 });
    EXPECT_FALSE (column->getModel().deleteOnClick);
    column->mouseUp (pressOn (list, { 10.0f, 10.0f }));
    EXPECT_FALSE (column->isTouchTimerRunning());

    // Without them, no button shows and it toggles the rows' delete marks.
    column->showButtonsAtBottom = false;
    column->resized();
    for (auto* b : { &column->getAddButton(), &column->getDeleteButton(), &column->getEditButton(), &column->getRenameButton() })
        EXPECT_FALSE (b->isVisible()) << b->getButtonText();
    // With no strip to leave room for, the area is 298 high and the list box, reduced by 3 at top
    // and bottom, gets 292.
    EXPECT_EQ (column->getListBox().getBounds(), juce::Rectangle<int> (4, 4, 153, 292));
    column->mouseDown (pressOn (list, { 10.0f, 10.0f }));
    column->touchAndHold ({ 10, 10 });
    EXPECT_TRUE (column->getModel().deleteOnClick);
    column->touchAndHold ({ 10, 10 });
    EXPECT_FALSE (column->getModel().deleteOnClick);

    // On the desktop the hold never starts.
    column->mouseUp (pressOn (list, { 10.0f, 10.0f }));
    currentDeviceType.store (0);
    column->mouseDown (pressOn (list, { 10.0f, 10.0f }));
    EXPECT_FALSE (column->isTouchTimerRunning());

    // Row height follows the font.
    struct Height
    {
        float font;
        int row;
    };
    // The font height is cut to a whole number before it is doubled, and the result is at least 1:
    // 20.9 becomes 20 and then 40, not 41, while 0.5 becomes 0 and is raised to 1.
    for (const auto& h : { Height { 14.0f, 28 }, Height { 0.5f, 1 }, Height { 20.9f, 40 } })
    {
        f.browser.laf.font = juce::Font (h.font);
        column->update();
        EXPECT_EQ (column->getListBox().getRowHeight(), h.row) << h.font;
    }
    f.browser.laf.highlightColour = juce::Colour (0xff00ff00);
    column->update();
    // The scroll bar's thumb takes the highlight's colour with alpha 0x19, which is 25 of 255 or
    // about a tenth.
    EXPECT_EQ (column->getListBox().getViewport()->getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId).getARGB(), 0x1900ff00u);
}

// The text depends on why a column has no rows: no root chosen yet, a root without entries, or a
// search without matches. A column that has rows shows none.
TEST (PresetBrowserColumn, BackgroundTexts)
{
    Fixture f;
    auto banks = f.makeColumn (0);
    auto categories = f.makeColumn (1);
    auto presets = f.makeColumn (2);

    EXPECT_EQ (categories->getBackgroundText(), "Select a Bank");
    EXPECT_EQ (presets->getBackgroundText(), "Select a Category");

    // This folder holds a preset but no subfolder, so for a column that lists folders it is empty.
    const auto emptyBank = f.root.getChildFile ("bank2/Cat1");
    banks->setNewRootDirectory (emptyBank);
    EXPECT_EQ (banks->getBackgroundText(), "Create a Bank");
    categories->setNewRootDirectory (f.root.getChildFile ("Bank1"));
    EXPECT_EQ (categories->getBackgroundText(), "");

    // The preset column still has no root. The search text alone moves it away from "Select a
    // Category", and isResultBar then decides between the two wordings; the second is read without
    // another refresh.
    presets->getModel().wildcard = "nothing matches this";
    presets->isResultBar = true;
    presets->refreshList();
    EXPECT_EQ (presets->getBackgroundText(), "Empty") << "a search without a root";
    presets->isResultBar = false;
    EXPECT_EQ (presets->getBackgroundText(), "Create a Preset");
}

TEST (PresetBrowserColumn, SelectingAFileAndTheExpansionColumn)
{
    Fixture f;
    auto presets = f.makeColumn (2);
    presets->setNewRootDirectory (f.root.getChildFile ("Bank1/Cat1"));

    const auto b = f.root.getChildFile ("Bank1/Cat1/B.kvx");
    presets->setSelectedFile (b, juce::sendNotification);
    // A log entry reads: select, column index, row, file name. Taking the log also clears it, so
    // each check sees only what happened since the one before.
    EXPECT_EQ (f.browser.takeLog(), "select 2 1 B.kvx");
    EXPECT_EQ (presets->getListBox().getSelectedRow(), 1);

    // A file without a row is still reported, as row -1 with an empty file, which leaves the blank
    // at the end of the text. needs.kvx is among them because only the flat search lists it.
    for (const auto& notListed : { f.root.getChildFile ("Bank1/Cat1/needs.kvx"), f.root.getChildFile ("Bank1/Cat1/.hidden.kvx"), juce::File() })
    {
        presets->setSelectedFile (notListed, juce::sendNotification);
        EXPECT_EQ (f.browser.takeLog(), "select 2 -1 ") << notListed.getFullPathName();
    }
    EXPECT_EQ (presets->getListBox().getSelectedRow(), 1) << "an unlisted file selects nothing";

    // A row click reports it; a dragged press does not.
    juce::Component row;
    // A bare component stands for the list row. Its size matters, because the delete square is
    // measured from the right end of the component the event carries.
    row.setSize (150, 28);
    presets->getModel().listBoxItemClicked (0, pressOn (row, { 20.0f, 5.0f }));
    presets->getModel().listBoxItemClicked (2, pressOn (row, { 20.0f, 5.0f }, true));
    // Row 7 is past the last entry: it is passed on with its number and an empty file.
    presets->getModel().returnKeyPressed (7);
    EXPECT_EQ (f.browser.takeLog(), "select 2 0 a.kvx, select 2 7 ");

    // In delete mode the square at the row's right end asks to delete instead.
    presets->getModel().deleteOnClick = true;
    presets->getModel().listBoxItemClicked (1, pressOn (row, { 140.0f, 5.0f }));
    EXPECT_EQ (f.browser.takeLog(), "");
    EXPECT_EQ (f.browser.modal->getCurrentAction().action, PresetBrowser::ModalWindow::Delete);
    EXPECT_EQ (f.browser.modal->getCurrentAction().oldFile, b);
    // The square is as wide as the row is high, so it begins at 150 - 28 = 122. A click at x 122
    // itself still selects, while one at 140 asks to delete.
    presets->getModel().listBoxItemClicked (1, pressOn (row, { 122.0f, 5.0f }));
    EXPECT_EQ (f.browser.takeLog(), "select 2 1 B.kvx") << "left of the square";

    // The expansion column: the loaded expansions by name, in the handler's order.
    auto& handler = f.p->getExpansionHandler();
    // The folder names differ from the names in the XML, so the checks can tell them apart: the
    // rows show "Brass Pack", the log reports the folder "Brass". Strings is written first but
    // expected second, so the order of writing does not decide the rows.
    for (const auto* name : { "Strings", "Brass" })
        writeFile (handler.getExpansionFolder().getChildFile (name).getChildFile ("expansion_info.xml"),
                   juce::String ("<ExpansionInfo Name=\"") + name + " Pack\"/>");
    f.loadFileExpansions();
    ASSERT_EQ (handler.getNumExpansions(), 2);

    // The index -1 marks the expansion column in the log. It gets its own model in place of the
    // folder list, and that has to happen before the cast to ExpansionColumnModel below.
    auto expansions = std::make_unique<Column> (f.p.get(), &f.browser, -1, juce::File(), &f.browser);
    expansions->setModel (new Column::ExpansionColumnModel (f.p.get(), &f.browser, &f.browser), handler.getExpansionFolder());
    f.browser.addAndMakeVisible (*expansions);
    expansions->setBounds (0, 0, 150, 300);
    expansions->update();

    juce::StringArray rows;
    ASSERT_EQ (expansions->getModel().getNumRows(), 2);
    for (int i = 0; i < 2; ++i)
    {
        rows.add (handler.getExpansion (i)->getName());
        EXPECT_EQ (expansions->getModel().getFileForIndex (i), handler.getExpansion (i)->getRootFolder());
    }
    EXPECT_EQ (rows.joinIntoString (","), "Brass Pack,Strings Pack");

    auto& model = dynamic_cast<Column::ExpansionColumnModel&> (expansions->getModel());
    model.listBoxItemClicked (1, pressOn (row, { 20.0f, 5.0f }));
    EXPECT_EQ (f.browser.takeLog(), "select -1 1 Strings");
    model.listBoxItemClicked (1, pressOn (row, { 20.0f, 5.0f }));
    EXPECT_EQ (f.browser.takeLog(), "select -1 -1 ") << "a second click deselects";
    EXPECT_EQ (model.selectedIndex, -1);

    // The delete mark does not apply: a click on it still chooses the expansion.
    model.deleteOnClick = true;
    model.listBoxItemClicked (0, pressOn (row, { 140.0f, 5.0f }));
    EXPECT_EQ (f.browser.takeLog(), "select -1 0 Brass");

    expansions->setSelectedFile (handler.getExpansion (1)->getRootFolder(), juce::dontSendNotification);
    EXPECT_EQ (model.selectedIndex, 1);

    EXPECT_EQ (expansions->getBackgroundText(), "");
    expansions->resized();
    for (auto* btn : { &expansions->getAddButton(), &expansions->getDeleteButton(), &expansions->getEditButton(), &expansions->getRenameButton() })
        EXPECT_FALSE (btn->isVisible()) << btn->getButtonText();
}

// Follows a heart from its look to the database and back. A click is only posted to the message
// queue, so messages are pumped before any result is read, and a relist can replace the row
// components, so the heart is fetched again after it.
TEST (PresetBrowserColumn, TheHeartStoresTheFavouriteAndFollowsTheColours)
{
    Fixture f;
    auto presets = f.makeColumn (2);
    f.browser.setSize (200, 300);
    presets->setBounds (0, 0, 200, 300);
    f.browser.laf.font = juce::Font (14.0f);
    f.browser.laf.favoriteColour = juce::Colour (0xff20c040);
    presets->update();
    ScopedWindow window (f.browser, 200, 300);
    presets->setNewRootDirectory (f.root.getChildFile ("Bank1/Cat1"));
    ScopedWindow::pump (30);

    // Gives null both when a row has no component and when it has one of another type; either way
    // the row has no heart.
    auto overlayOf = [&] (int row) { return dynamic_cast<Column::ColumnListModel::FavoriteOverlay*> (presets->getListBox().getComponentForRowNumber (row)); };
    ASSERT_NE (overlayOf (0), nullptr);
    EXPECT_EQ (overlayOf (3), nullptr) << "only listed presets carry a heart";

    auto* heart = overlayOf (1);
    EXPECT_EQ (heart->getButton().getName(), "Love");
    EXPECT_EQ (heart->getButton().getBounds(), juce::Rectangle<int> (4, 4, 20, 20)) << "side h - 8 for 28-pixel rows";
    EXPECT_FALSE (heart->getButton().getToggleState());

    /** The heart's fill at its centre, painted alone. */
    auto fillOf = [] (juce::ShapeButton& button)
    {
        EXPECT_NE (button.getComponentEffect(), nullptr) << "the drop shadow";
        // The shadow would blend into the pixel that is read, and a hover or pressed state could
        // change the fill, so both are ruled out first. The button is left without its effect
        // afterwards.
        button.setComponentEffect (nullptr);
        button.setState (juce::Button::buttonNormal);
        juce::Image img (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        {
            // The inner block ends the Graphics context before the pixel is read from the image.
            juce::Graphics g (img);
            button.paintEntireComponent (g, false);
        }
        return img.getPixelAt (button.getWidth() / 2, button.getHeight() / 2);
    };
    // Half-transparent pixels are stored premultiplied, so a colour read back can be off by a few
    // steps. Blue is not compared.
    auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= 2 && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= 3
               && std::abs ((int) a.getRed() - (int) b.getRed()) <= 3;
    };
    const auto off = fillOf (heart->getButton());
    EXPECT_TRUE (near (off, juce::Colour (0x7f20c040))) << off.toDisplayString (true);

    heart->getButton().triggerClick();
    ScopedWindow::pump (50);
    const auto b = f.root.getChildFile ("Bank1/Cat1/B.kvx");
    EXPECT_TRUE (PresetMetadata::isFavorite (f.browser.database, b)) << "stored in the shared database";

    heart = overlayOf (1);
    ASSERT_NE (heart, nullptr);
    EXPECT_TRUE (heart->getButton().getToggleState()) << "relisted with the new flag";
    // fillOf() expects a shadow again although its first call removed it, so the relisted row has
    // to come with a new one. The fill's alpha rises from 0x7f, half, to 0xcc, four fifths.
    const auto on = fillOf (heart->getButton());
    EXPECT_TRUE (near (on, juce::Colour (0xcc20c040))) << on.toDisplayString (true);

    heart->getButton().triggerClick();
    ScopedWindow::pump (50);
    EXPECT_FALSE (PresetMetadata::isFavorite (f.browser.database, b));

    // In the favourites view the row of a preset that stops being a favourite goes away.
    PresetMetadata::setFavorite (f.browser.database, b, true);
    // The flag was written to the database directly, past the heart, so the list must be refreshed
    // by hand. B is then the only favourite in the whole tree.
    presets->getModel().showFavoritesOnly = true;
    presets->refreshList();
    ScopedWindow::pump (30);
    ASSERT_EQ (presets->getModel().getEntries().size(), 1);
    ASSERT_NE (overlayOf (0), nullptr);
    overlayOf (0)->getButton().triggerClick();
    ScopedWindow::pump (50);
    EXPECT_EQ (presets->getModel().getEntries().size(), 0);

    // Without the favourites button no row carries a heart; other columns never do.
    presets->getModel().showFavoritesOnly = false;
    f.browser.showFavorites = false;
    presets->refreshList();
    ScopedWindow::pump (30);
    EXPECT_EQ (overlayOf (0), nullptr);

    // Sizes: never negative.
    Column::ColumnListModel::FavoriteOverlay tiny (presets->getModel(), 0);
    // A height of 3 would give a side of 3 - 8 = -5, which is held at 0.
    tiny.setSize (30, 3);
    EXPECT_EQ (tiny.getButton().getBounds(), juce::Rectangle<int> (4, 4, 0, 0));
}

TEST (PresetBrowserColumn, CreatingFromATypedName)
{
    Fixture f;
    auto banks = f.makeColumn (0);
    auto presets = f.makeColumn (2);
    banks->setNewRootDirectory (f.root);
    const auto category = f.root.getChildFile ("Bank1/Cat2");
    presets->setNewRootDirectory (category);

    // A sorted list of every path below the temporary folder, not just the preset root, so a name
    // like "../x" typed for a bank would be noticed beside the root as well. It compares names,
    // not contents.
    auto allFiles = [&]
    {
        juce::StringArray paths;
        for (const auto& file : f.temp.dir.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            paths.add (file.getRelativePathFrom (f.temp.dir));
        paths.sort (false);
        return paths.joinIntoString ("\n");
    };

    auto& modal = *f.browser.modal;
    // Types into the modal window as a user would. The pump lets the posted click arrive before
    // the caller looks at the outcome.
    auto type = [&] (const juce::String& name)
    {
        modal.getInputLabel().setText (name, juce::dontSendNotification);
        modal.getOkButton().triggerClick();
        ScopedWindow::pump (30);
    };

    // "CREATE" asks for the name; the answer saves the running state there.
    presets->getAddButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_EQ (f.browser.takeLog(), "open 2 Crete Preset  2 -1");
    EXPECT_EQ (modal.getTitleText(), "Add new Quenthal Preset");
    EXPECT_EQ (modal.getInputLabel().getText(), "Crete Preset");
    type ("Lead");
    EXPECT_EQ (f.browser.takeLog(), "add 2 [Lead], rebuild, show");
    const auto lead = category.getChildFile ("Lead.kvx");
    ASSERT_TRUE (lead.existsAsFile());
    EXPECT_TRUE (lead.loadFileAsString().contains ("<Preset"));
    // Sorted ignoring case the folder reads d, late, Lead. A case-sensitive sort would put the
    // capital first, at index 0.
    EXPECT_EQ (presets->getModel().getEntries().indexOf (lead), 2) << "listed again, after late";
    EXPECT_TRUE (f.answers.questions.isEmpty());

    // An existing name saves beside it into the temporary file and leaves the choice to Replace.
    const auto d = category.getChildFile ("d.kvx");
    const auto dBefore = d.loadFileAsString();
    presets->getAddButton().triggerClick();
    ScopedWindow::pump (30);
    f.browser.takeLog();
    type ("d");
    // No rebuild and no show follow here, unlike for "Lead", because the choice between the two
    // files is still open.
    EXPECT_EQ (f.browser.takeLog(), "add 2 [d]");
    // A copy of the path, taken while the question is open, so that the file can still be checked
    // after Cancel has closed it.
    const auto temp = modal.getCurrentAction().oldFile;
    EXPECT_TRUE (PresetBrowser::ModalWindow::isTemporaryFile (temp)) << temp.getFullPathName();
    EXPECT_EQ (temp.getParentDirectory(), category);
    EXPECT_TRUE (temp.existsAsFile());
    EXPECT_EQ (d.loadFileAsString(), dBefore);
    EXPECT_EQ (modal.getCurrentAction().action, PresetBrowser::ModalWindow::Replace);
    EXPECT_EQ (modal.getCurrentAction().oldFile, temp);
    EXPECT_EQ (modal.getCurrentAction().newFile, d);
    modal.getCancelButton().triggerClick();
    ScopedWindow::pump (30);
    EXPECT_FALSE (temp.exists());
    EXPECT_EQ (d.loadFileAsString(), dBefore);

    // Names that are empty or not a single path component make nothing, in any column.
    const auto before = allFiles();
    for (const auto* bad : { "", "../x", "a/b", "..", "." })
    {
        // Both kinds of column are tried, since one would make a file and the other a folder from
        // the name.
        for (auto* column : { presets.get(), banks.get() })
        {
            column->getAddButton().triggerClick();
            ScopedWindow::pump (30);
            type (bad);
        }
        EXPECT_EQ (allFiles(), before) << bad;
    }
    // Drops the entries of the rejected names, so the last check of this test covers only the two
    // addEntry() calls below.
    f.browser.takeLog();

    // A folder name makes a bank and lists it.
    banks->addEntry ("Bank3");
    EXPECT_TRUE (f.root.getChildFile ("Bank3").isDirectory());
    EXPECT_EQ (listed (*banks), "Bank1,bank2,Bank3");

    // Without an existing root, nothing.
    presets->setNewRootDirectory (f.root.getChildFile ("Gone"));
    presets->addEntry ("Lost");
    // The missing root folder must not be created along the way either.
    EXPECT_FALSE (f.root.getChildFile ("Gone").exists());
    EXPECT_EQ (f.browser.takeLog(), "");
}
} // namespace presetBrowserColumnTest
