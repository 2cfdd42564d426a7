// The expansion bar under Xvfb: its layout and pixels, its selector following the expansion
// handler over a temporary library, "New" answered through the modal seam, and its two popups in
// the root tile's popup (where the handler's news let go of them, also after they were deleted),
// with a PNG of the bar and each popup for a person to look at.

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"

#include "ui/floating_tiles/FloatingTileIterator.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "ui/floating_tiles/panels/ExpansionEditBar.h"
#include "ui/floating_tiles/panels/ExpansionPopups.h"
#include "ui/floating_tiles/panels/PanelTypes.h"

namespace ExpansionEditBarGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** Handles every message posted so far and those their handling posts, a few rounds deep: each
    round posts a marker and runs the loop until the marker ran (the queue keeps its order), so no
    wall-clock wait decides what has arrived. */
void drainMessages (int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        ASSERT_TRUE (runMessageLoopUntil ([done] { return *done; }));
    }
}

/** The modal seam's answers, with a folder for the folder chooser. */
struct FolderAnswers : public RecordedAnswers
{
    juce::File chooseFolder (const juce::String& title, const juce::File& initial, const juce::String& wildcard) override
    {
        asked.add ("folder:" + title + "|" + initial.getFullPathName() + "|" + wildcard);
        return folder;
    }

    juce::File folder;
};

/** A main controller whose handler makes expansions of the folders of its temporary library. */
struct ExpansionBar : public TileFixture
{
    ExpansionBar()
    {
        registerPanelTypes();
        handler().setCreateFunction ([this] (const juce::File& f) { return std::make_unique<Expansion> (&mc, f); });
    }

    ExpansionHandler& handler() { return mc.getExpansionHandler(); }
    juce::File library() { return handler().getExpansionFolder(); }

    juce::File addFolder (const juce::String& name, const juce::String& info = {})
    {
        const auto folder = library().getChildFile (name);
        folder.createDirectory();
        folder.getChildFile ("expansion_info.xml").replaceWithText (info);
        return folder;
    }

    /** A root tile showing the bar alone, at its size. */
    ExpansionEditBar& barIn (FloatingTile& root, int width, int height)
    {
        root.setNewContent (ExpansionEditBar::getPanelId());
        root.setBounds (0, 0, width, height);
        auto* bar = dynamic_cast<ExpansionEditBar*> (root.getCurrentFloatingPanel());
        EXPECT_NE (bar, nullptr);
        return *bar;
    }

    static juce::StringArray itemsOf (juce::ComboBox& c)
    {
        juce::StringArray items;

        for (int i = 0; i < c.getNumItems(); ++i)
            items.add (c.getItemText (i) + "=" + juce::String (c.getItemId (i)));

        return items;
    }
};

/** A root tile with the bar over an empty panel, big enough for the popups. */
struct Board
{
    explicit Board (ExpansionBar& f) : root (&f.mc, nullptr)
    {
        root.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Dynamic": false,
                                                "Content": [{"Type": "ExpansionEditBar"}, {"Type": "Empty"}]})"));
        root.setBounds (0, 0, 600, 780);
        window = std::make_unique<ScopedWindow> (root, 600, 780);
        ScopedWindow::pump (30);
    }

    ~Board()
    {
        root.showComponentInRootPopup (nullptr, nullptr, {});
        window.reset();
    }

    ExpansionEditBar& bar()
    {
        FloatingTile::Iterator<ExpansionEditBar> it (&root);
        auto* b = it.getNextPanel();
        EXPECT_NE (b, nullptr);
        return *b;
    }

    ExpansionPopupBase* shownPopup()
    {
        auto* popup = root.getCurrentPopup();
        return popup != nullptr ? dynamic_cast<ExpansionPopupBase*> (popup->getContent()) : nullptr;
    }

    FloatingTile root;
    std::unique_ptr<ScopedWindow> window;
};

// ------------------------------------------------------------------------------------ layout

TEST_F (ExpansionBar, LaysItsChildrenOutAndFillsTheRest)
{
    FloatingTile root (&mc, nullptr);
    auto& bar = barIn (root, 400, 28);
    ScopedWindow window (root, 400, 28);
    ScopedWindow::pump (30);

    EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> (0, 0, 400, 28));
    EXPECT_EQ (bar.getFixedPanelHeight(), 28);
    EXPECT_EQ (bar.getFixedPanelWidth(), 0);
    EXPECT_EQ (bar.getButton ("New")->getBounds(), juce::Rectangle<int> (3, 3, 28, 22));
    EXPECT_EQ (bar.getButton ("Edit")->getBounds(), juce::Rectangle<int> (369, 3, 28, 22));
    EXPECT_EQ (bar.getButton ("Rebuild")->getBounds(), juce::Rectangle<int> (341, 3, 28, 22));
    EXPECT_EQ (bar.getSelector().getBounds(), juce::Rectangle<int> (45, 2, 282, 24));
    EXPECT_EQ (bar.getSelector().getName(), "Expansion Selector");

    EXPECT_EQ (bar.getButton ("New")->getTooltip(), "Create a new expansion pack folder");
    EXPECT_EQ (bar.getButton ("Edit")->getTooltip(), "Edit the current expansion");
    EXPECT_EQ (bar.getButton ("Rebuild")->getTooltip(), "Refresh the expansion pack data");
    EXPECT_FALSE (bar.getButton ("New")->getOnShape().isEmpty());
    EXPECT_FALSE (bar.getButton ("Rebuild")->getOnShape().isEmpty());
    EXPECT_FALSE (bar.getButton ("Edit")->getOffShape().isEmpty()) << "shows the open icon";

    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("expansion_bar")));

    // The bar's own colour wherever no child lies: the margins and both gaps.
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    const juce::Point<int> background[] = { { 1, 1 }, { 1, 26 }, { 38, 14 }, { 334, 14 }, { 398, 1 }, { 398, 26 }, { 200, 1 } };

    for (const auto& p : background)
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), 0xFF333333u) << p.toString();

    // The icons are drawn inside their buttons.
    const auto differs = [&] (juce::Rectangle<int> r) {
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                if (image.getPixelAt (x, y).getARGB() != 0xFF333333u)
                    return true;
        return false;
    };

    EXPECT_TRUE (differs ({ 3, 3, 28, 22 }));
    EXPECT_TRUE (differs ({ 341, 3, 28, 22 }));
    EXPECT_TRUE (differs ({ 369, 3, 28, 22 }));
    EXPECT_TRUE (image.getPixelAt (200, 14) != juce::Colour (0xFF333333u)) << "the selector is drawn";

    // Narrower than its buttons: sizes shrink to what is left and never go below 0.
    const struct { int width, height; } narrow[] = { { 40, 28 }, { 10, 28 }, { 0, 0 }, { 4, 2 } };

    for (const auto& n : narrow)
    {
        bar.setSize (n.width, n.height);

        for (auto* c : bar.getChildren())
            EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0) << n.width << "x" << n.height << " " << c->getName();

        EXPECT_GE (bar.getSelector().getWidth(), 2) << n.width;
        EXPECT_LE (bar.getButton ("New")->getRight(), juce::jmax (3, n.width - 3)) << n.width;
    }

    bar.setSize (10, 28);
    EXPECT_EQ (bar.getSelector().getWidth(), 2);
    EXPECT_EQ (bar.getButton ("New")->getWidth(), 4);
    EXPECT_EQ (bar.getButton ("Edit")->getWidth(), 0);
}

// ------------------------------------------------------------------------------------ selector

TEST_F (ExpansionBar, TheSelectorFollowsTheHandler)
{
    FloatingTile root (&mc, nullptr);
    auto& empty = barIn (root, 400, 28);
    EXPECT_EQ (itemsOf (empty.getSelector()), juce::StringArray ("No expansion=4096"));
    EXPECT_EQ (empty.getSelector().getText(), "");
    EXPECT_EQ (empty.getSelector().getTextWhenNothingSelected(), "Select Expansion");
    EXPECT_EQ (empty.getSelector().getTextWhenNoChoicesAvailable(), "No Expansions available");

    // Sorted by name, the unnamed one first: it leaves its gap in the ids.
    addFolder ("Nameless", "<ExpansionInfo Name=\"\"/>");
    addFolder ("Alpha");
    addFolder ("Beta");
    ASSERT_TRUE (handler().createNewExpansions());
    ASSERT_TRUE (handler().setCurrentExpansion ("Beta"));
    drainMessages();

    FloatingTile other (&mc, nullptr);
    auto& bar = barIn (other, 400, 28);
    EXPECT_EQ (itemsOf (bar.getSelector()), juce::StringArray ({ "No expansion=4096", "Alpha=2", "Beta=3" }));

    // Whatever is current, nothing is shown until the handler says so.
    EXPECT_EQ (bar.getSelector().getSelectedId(), 0);
    EXPECT_EQ (bar.getSelector().getText(), "");

    ASSERT_TRUE (handler().setCurrentExpansion ("Beta"));
    EXPECT_EQ (bar.getSelector().getSelectedId(), 0) << "the news comes later";
    drainMessages();
    EXPECT_EQ (bar.getSelector().getText(), "Beta");
    EXPECT_EQ (bar.getSelector().getSelectedId(), 3);

    // The user's choice goes to the handler; the selector shows it when the news arrives.
    bar.getSelector().setSelectedId (2, juce::sendNotificationSync);
    ASSERT_NE (handler().getCurrentExpansion(), nullptr);
    EXPECT_EQ (handler().getCurrentExpansion()->getName(), "Alpha");
    drainMessages();
    EXPECT_EQ (bar.getSelector().getSelectedId(), 2);

    bar.getSelector().setSelectedId (ExpansionEditBar::noExpansionId, juce::sendNotificationSync);
    EXPECT_EQ (handler().getCurrentExpansion(), nullptr);
    drainMessages();
    EXPECT_EQ (bar.getSelector().getText(), "No expansion");
    EXPECT_EQ (bar.getSelector().getSelectedId(), ExpansionEditBar::noExpansionId);

    // A new expansion found by a scan refills the list.
    addFolder ("Gamma");
    ASSERT_TRUE (handler().createNewExpansions());
    drainMessages();
    EXPECT_EQ (itemsOf (bar.getSelector()), juce::StringArray ({ "No expansion=4096", "Alpha=2", "Beta=3", "Gamma=4" }));
}

TEST_F (ExpansionBar, AHundredThousandCharacterNameIsShortInTheMenuAndStillChosen)
{
    const auto longName = juce::String::repeatedString ("Long", 25000);
    juce::XmlElement info ("ExpansionInfo");
    info.setAttribute ("Name", longName);
    addFolder ("Long", info.toString());
    addFolder ("Short");
    ASSERT_TRUE (handler().createNewExpansions());
    drainMessages();

    FloatingTile root (&mc, nullptr);
    auto& bar = barIn (root, 400, 28);
    auto& selector = bar.getSelector();
    ASSERT_EQ (selector.getNumItems(), 3);

    // The menu is as wide as its widest item: that is one line of a few dozen characters.
    int widest = 0;
    for (int i = 0; i < selector.getNumItems(); ++i)
    {
        const auto text = selector.getItemText (i);
        EXPECT_LE (text.length(), ExpansionPopupBase::maxShownTextLength + 1) << text.substring (0, 80);
        widest = juce::jmax (widest, (int) juce::Font (15.0f).getStringWidthFloat (text));
    }
    EXPECT_LT (widest, 1000);

    const auto longId = selector.getItemId (selector.getItemText (1).startsWith ("Long") ? 1 : 2);
    selector.setSelectedId (longId, juce::sendNotificationSync);
    ASSERT_NE (handler().getCurrentExpansion(), nullptr);
    EXPECT_EQ (handler().getCurrentExpansion()->getName(), longName) << "the item's id names the whole name";
    drainMessages();
    EXPECT_EQ (selector.getSelectedId(), longId) << "the news selects the shortened item";
}

TEST_F (ExpansionBar, TheReportPopupWithHostileNames)
{
    // A picture for a person: names with table bars, a heading after a line break and 100,000
    // characters, in the report popup over its bar.
    for (const auto& name : { juce::String ("a|b|c"), juce::String ("x\n### Injected\n| y"), juce::String ("**bold** [link](x) `code`"),
                              juce::String::repeatedString ("Long", 25000) })
    {
        juce::XmlElement info ("ExpansionInfo");
        info.setAttribute ("Name", name);
        addFolder ("F" + juce::String (name.length()) + juce::String (name.hashCode() & 0xffff), info.toString());
    }

    ASSERT_TRUE (handler().createNewExpansions());
    drainMessages();
    Board board (*this);
    auto* rebuild = board.bar().getButton ("Rebuild");
    ASSERT_NE (rebuild, nullptr);
    rebuild->triggerClick();
    ScopedWindow::pump (100);
    auto* popup = board.shownPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_LT (popup->getHeight(), 780);
    EXPECT_FALSE (popup->getMarkdownText().contains ("\n### Injected"));
    EXPECT_TRUE (board.window->saveScreenshot (screenshotFile ("expansion-report-hostile-names")));
}

TEST_F (ExpansionBar, NewMakesAnExpansionOnlyDirectlyInTheLibrary)
{
    addFolder ("Alpha");
    ASSERT_TRUE (handler().createNewExpansions());
    FloatingTile root (&mc, nullptr);
    auto& bar = barIn (root, 400, 28);

    FolderAnswers answers;
    ModalDialogs::ScopedHandler seam (answers);
    const auto click = [&] (const juce::File& folder) {
        answers.folder = folder;
        answers.asked.clear();
        bar.getButton ("New")->triggerClick();
        drainMessages();
    };

    struct Case
    {
        const char* what;
        juce::File folder;
        int expansions;
        const char* message;
    };

    const auto deep = library().getChildFile ("Deep/Down");
    const Case cases[] = {
        { "cancel", juce::File(), 1, nullptr },
        { "an existing expansion", library().getChildFile ("Alpha"), 1, nullptr },
        { "two levels down", deep, 1, "message:Invalid location|Must be Under KVXLibrary|3" },
        { "directly in the library", library().getChildFile ("Fresh"), 2, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto infoBefore = Expansion::getInfoFile (library().getChildFile ("Alpha")).loadFileAsString();
        click (c.folder);

        ASSERT_GE (answers.asked.size(), 1) << c.what;
        EXPECT_EQ (answers.asked[0], "folder:Create new Expansion|" + library().getFullPathName() + "|*") << c.what;
        EXPECT_EQ (handler().getNumExpansions(), c.expansions) << c.what;
        EXPECT_EQ (answers.asked.size(), c.message != nullptr ? 2 : 1) << c.what << ": " << answers.asked.joinIntoString (" / ");

        if (c.message != nullptr)
        {
            EXPECT_EQ (answers.asked[1], c.message) << c.what;
        }

        EXPECT_EQ (Expansion::getInfoFile (library().getChildFile ("Alpha")).loadFileAsString(), infoBefore) << c.what;
    }

    EXPECT_FALSE (Expansion::getInfoFile (deep).exists());
    EXPECT_TRUE (Expansion::getInfoFile (library().getChildFile ("Fresh")).existsAsFile());
    EXPECT_TRUE (itemsOf (bar.getSelector()).contains ("Fresh=2"));
}

// ------------------------------------------------------------------------------------ popups

TEST_F (ExpansionBar, ThePopupsOpenBelowTheirButtonsAndLetGoOnTheHandlersNews)
{
    addFolder ("Alpha");
    addFolder ("Beta");
    ASSERT_TRUE (handler().createNewExpansions());
    ASSERT_TRUE (handler().setCurrentExpansion ("Beta"));
    drainMessages();

    Board board (*this);
    auto& bar = board.bar();
    ASSERT_EQ (bar.getHeight(), 28);

    bar.getButton ("Edit")->triggerClick();
    drainMessages();
    auto* edit = dynamic_cast<ExpansionEditPopup*> (board.shownPopup());
    ASSERT_NE (edit, nullptr);
    EXPECT_EQ (edit->getName(), "Edit Beta");
    EXPECT_EQ (edit->getWidth(), 350);

    // Anchored below the middle of the button, in the bar's coordinates.
    auto* popup = board.root.getCurrentPopup();
    EXPECT_EQ (popup->getAttachedComponent(), &bar);
    const auto b = bar.getButton ("Edit")->getBounds();
    const auto tip = board.root.getLocalPoint (&bar, juce::Point<int> (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2 + 20));
    EXPECT_EQ (popup->getX() + popup->getArrowPosition(), tip.x);
    EXPECT_EQ (popup->getY(), tip.y);

    ScopedWindow::pump (200);
    EXPECT_TRUE (board.window->saveScreenshot (screenshotFile ("expansion_bar_edit_popup")));

    // A posted change lets go of it, on a later message.
    ASSERT_TRUE (handler().setCurrentExpansion ("Alpha"));
    EXPECT_NE (board.root.getCurrentPopup(), nullptr);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return board.root.getCurrentPopup() == nullptr; }));

    bar.getButton ("Rebuild")->triggerClick();
    drainMessages();
    auto* report = dynamic_cast<ExpansionHandlerPopup*> (board.shownPopup());
    ASSERT_NE (report, nullptr);
    EXPECT_EQ (report->getName(), "Edit expansion");
    EXPECT_TRUE (report->getMarkdownText().contains ("| **Alpha** | File-Based |"));
    ScopedWindow::pump (200);
    EXPECT_TRUE (board.window->saveScreenshot (screenshotFile ("expansion_bar_handler_popup")));

    // The popup's own refresh leaves it open; a list change from elsewhere lets go of it.
    addFolder ("Gamma");
    report->getRefreshButton().triggerClick();
    drainMessages();
    ASSERT_EQ (board.shownPopup(), report);
    EXPECT_TRUE (report->getMarkdownText().contains ("| Gamma | File-Based |"));

    addFolder ("Delta");
    ASSERT_TRUE (handler().createNewExpansions());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return board.root.getCurrentPopup() == nullptr; }));
}

TEST_F (ExpansionBar, APopupDeletedBeforeItsPostedCallIsLeftAlone)
{
    addFolder ("Alpha");
    ASSERT_TRUE (handler().createNewExpansions());
    drainMessages();

    Board board (*this);
    auto& bar = board.bar();
    bar.getButton ("Rebuild")->triggerClick();
    drainMessages();
    ASSERT_NE (board.shownPopup(), nullptr);

    // Deleted before the handler's posted news: the news finds no listener there.
    ASSERT_TRUE (handler().setCurrentExpansion ("Alpha"));
    board.root.showComponentInRootPopup (nullptr, nullptr, {});
    drainMessages();
    EXPECT_EQ (bar.getSelector().getText(), "Alpha") << "the bar still hears it";

    bar.getButton ("Rebuild")->triggerClick();
    drainMessages();
    ASSERT_NE (board.shownPopup(), nullptr);

    // The news reaches the popup at once; its call to let go is posted. The popup goes first,
    // and another takes its place.
    handler().setCurrentExpansion (nullptr, juce::sendNotificationSync);
    ASSERT_EQ (bar.getSelector().getText(), "No expansion") << "the listeners were told at once";
    board.root.showComponentInRootPopup (nullptr, nullptr, {});
    ASSERT_EQ (board.root.getCurrentPopup(), nullptr);

    auto* other = new juce::Component ("Other");
    other->setSize (100, 40);
    board.root.showComponentInRootPopup (other, &bar, { 10, 10 });
    drainMessages();

    // The stale call found no popup: the new one stays.
    ASSERT_NE (board.root.getCurrentPopup(), nullptr);
    EXPECT_EQ (board.root.getCurrentPopup()->getContent(), other);
}

TEST_F (ExpansionBar, EditWithoutACurrentExpansionShowsAnEmptyPopup)
{
    Board board (*this);
    board.bar().getButton ("Edit")->triggerClick();
    drainMessages();

    auto* edit = dynamic_cast<ExpansionEditPopup*> (board.shownPopup());
    ASSERT_NE (edit, nullptr);
    EXPECT_EQ (edit->getName(), "Edit expansion");
    EXPECT_EQ (edit->getMarkdownText(), "");
}
} // namespace ExpansionEditBarGuiTest
