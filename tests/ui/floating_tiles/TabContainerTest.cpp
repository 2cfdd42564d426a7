// The tab container: "CurrentTab" read and written, the tab texts, the add and close buttons,
// closing tabs through the modal seam, the extra mouse buttons and renaming from the tab menu.
// (The clipboard items of the menu need a display: TabsAndPopupsGuiTest.)

#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/support/MessageLoop.h"
#include "ui/floating_tiles/FloatingTabComponent.h"
#include "vq_core/fonts/EmbeddedFonts.h"

namespace TabContainerTest
{
using namespace ovra;
using namespace ovra::test;

using Tabs = TileFixture;

FloatingTabComponent& tabsOf (FloatingTile& root)
{
    auto* tabs = dynamic_cast<FloatingTabComponent*> (root.getContainer());
    EXPECT_NE (tabs, nullptr);
    return *tabs;
}

FloatingTabComponent& build (FloatingTile& root, const juce::String& json)
{
    EXPECT_TRUE (root.setContent (juce::JSON::parse (json)).wasOk()) << json;
    root.setBounds (0, 0, 400, 300);
    return tabsOf (root);
}

const char* threeTabs (const char* current)
{
    static juce::String text;
    text = juce::String (R"({"Type": "Tabs", "Content": [{"Type": "Spacer"}, {"Type": "HorizontalTile"}, {"Type": "Empty"}])")
           + current + "}";
    return text.toRawUTF8();
}

/** A press with the given raw modifier flags on a component. */
juce::MouseEvent pressWith (int flags, juce::Component& c)
{
    const juce::Point<float> at (5.0f, 5.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (flags), 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

TEST_F (Tabs, CurrentTabIsReadAndWrittenAndAMissingOrOutOfRangeOneLeavesNoTabCurrent)
{
    FloatingTile root (&mc, nullptr);
    auto& tabs = build (root, threeTabs (R"(, "CurrentTab": 1)"));

    ASSERT_EQ (tabs.getNumTabs(), 3);
    ASSERT_EQ (tabs.getNumComponents(), 3);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);
    EXPECT_EQ (tabs.getCurrentContentComponent(), tabs.getComponent (1));
    EXPECT_TRUE (tabs.getComponent (1)->isVisible());
    EXPECT_EQ (tabs.getComponent (1)->getParentComponent(), &tabs) << "only the current tile is shown";
    EXPECT_EQ (tabs.getComponent (0)->getParentComponent(), nullptr);
    EXPECT_EQ (tabs.getComponent (1)->getBounds(), juce::Rectangle<int> (0, 24, 400, 276)) << "below the 24-pixel bar";
    EXPECT_EQ (tabs.getContainerBounds(), juce::Rectangle<int> (0, 24, 400, 276));
    EXPECT_EQ (tabs.getComponent (0)->getParentType(), FloatingTile::InTabs);

    const auto written = tabs.toDynamicObject();
    EXPECT_EQ (written["CurrentTab"], juce::var (1));
    EXPECT_EQ (written["Content"].size(), 3);

    // Read back, the same tab is current.
    FloatingTile again (&mc, nullptr);
    EXPECT_EQ (build (again, jsonText (written)).getCurrentTabIndex(), 1);

    for (const char* bad : { "", R"(, "CurrentTab": 5)", R"(, "CurrentTab": -3)", R"(, "CurrentTab": "one")",
                             R"(, "CurrentTab": 1e30)" })
    {
        auto& t = build (root, threeTabs (bad));
        EXPECT_EQ (t.getNumTabs(), 3) << bad;
        EXPECT_EQ (t.getCurrentTabIndex(), -1) << bad;
        EXPECT_EQ (t.getCurrentContentComponent(), nullptr) << bad;

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (t.getComponent (i)->getParentComponent(), nullptr) << bad << ": no tile shows";

        EXPECT_EQ (t.toDynamicObject()["CurrentTab"], juce::var (-1)) << "always written";
    }
}

TEST_F (Tabs, TabTextsFollowTheDisplayTitlesAndTheAddButtonFollowsTheLastTab)
{
    FloatingTile root (&mc, nullptr);
    auto& tabs = build (root, R"({"Type": "Tabs", "LayoutData": {"Folded": -1}, "Content": [{"Type": "Empty"},
                                  {"Type": "HorizontalTile"}, {"Type": "Spacer", "Title": "Mine"}], "CurrentTab": 0})");

    // An empty panel shows its default title, a container without a title "Untitled".
    EXPECT_EQ (tabs.getTabNames().joinIntoString ("|"), "Empty|Untitled|Mine");
    EXPECT_EQ (tabs.getPanelColour (FloatingTileContent::bgColour), juce::Colour (0xFF515151u));
    EXPECT_EQ (tabs.getPanelColour (FloatingTileContent::itemColour1), juce::Colour (0xFF666666u));

    auto& bar = tabs.getTabbedButtonBar();
    auto* last = bar.getTabButton (2);
    ASSERT_NE (last, nullptr);
    EXPECT_FALSE (root.showsFoldButton());
    EXPECT_EQ (tabs.getAddButton().getBounds(), juce::Rectangle<int> (last->getRight() + 4, 2, 16, 16));
    EXPECT_TRUE (tabs.getAddButton().isVisible());

    for (int i = 0; i < 3; ++i)
    {
        auto* close = dynamic_cast<FloatingTabComponent::CloseButton*> (bar.getTabButton (i)->getExtraComponent());
        ASSERT_NE (close, nullptr) << i;
        EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (bar.getTabButton (i)->getWidth() - 18, 2, 16, 16));
    }

    // A tab as wide as its text in bold 14 and 48 more.
    FloatingTabComponent::LookAndFeel lf;
    const int mine = (int) (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold, 14.0f).getStringWidthFloat ("Mine") + 48.0f);
    EXPECT_EQ (lf.getTabButtonBestWidth (*last, 24), mine);

    // The add button makes a new empty tab, the last and current one.
    tabs.getAddButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return tabs.getNumTabs() == 4; }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 3);
    EXPECT_TRUE (tabs.getComponent (3)->isEmpty());
    EXPECT_EQ (tabs.getTabNames()[3], "Empty");

    // Without tabs the add button sits at the start of the bar.
    build (root, R"({"Type": "Tabs", "LayoutData": {"Folded": -1}, "Content": []})");
    EXPECT_EQ (tabsOf (root).getAddButton().getBounds(), juce::Rectangle<int> (2, 2, 16, 16));

    // Beside a fold button (a foldable root), the bar moves 16 to the right and the button with it.
    auto& folding = build (root, R"({"Type": "Tabs", "Content": [{"Type": "Spacer"}]})");
    ASSERT_TRUE (root.showsFoldButton());
    auto* only = folding.getTabbedButtonBar().getTabButton (0);
    EXPECT_EQ (folding.getTabbedButtonBar().getX(), 16);
    EXPECT_EQ (folding.getAddButton().getX(), 16 + only->getRight() + 4);
    build (root, R"({"Type": "Tabs", "Content": []})");
    EXPECT_EQ (tabsOf (root).getAddButton().getBounds(), juce::Rectangle<int> (18, 2, 16, 16));

    // Not dynamic: no close buttons, no add button.
    auto& fixed = build (root, R"({"Type": "Tabs", "Dynamic": false, "Content": [{"Type": "Spacer"}, {"Type": "Spacer"}]})");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (fixed.getTabbedButtonBar().getTabButton (i)->getExtraComponent(), nullptr) << i;
    EXPECT_FALSE (fixed.getAddButton().isVisible());
}

TEST_F (Tabs, ClosingATabAsksUnlessItIsEmptyAndTheLastTabBecomesCurrent)
{
    RecordedAnswers answers;
    const ModalDialogs::ScopedHandler seam (answers);

    FloatingTile root (&mc, nullptr);
    auto& tabs = build (root, R"({"Type": "Tabs", "Content": [{"Type": "Spacer"}, {"Type": "Empty"},
                                  {"Type": "Spacer"}, {"Type": "Spacer"}], "CurrentTab": 0})");

    // The empty one goes without a question; the last tab is current afterwards, not a neighbour.
    tabs.closeTab (1);
    EXPECT_TRUE (answers.asked.isEmpty());
    ASSERT_EQ (tabs.getNumComponents(), 3);
    EXPECT_EQ (tabs.getNumTabs(), 3);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 2);

    // Any other asks, and no keeps it.
    answers.yes = false;
    tabs.closeTab (0);
    EXPECT_EQ (answers.asked.joinIntoString (" / "), "Delete tab|Do you want to delete the tab Spacer|2");
    EXPECT_EQ (tabs.getNumComponents(), 3);

    answers.yes = true;
    tabs.setCurrentTabIndex (0);
    tabs.closeTab (0);
    EXPECT_EQ (tabs.getNumComponents(), 2);
    EXPECT_EQ (tabs.getNumTabs(), 2);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 1);

    // The close button of a tab closes that tab (found from the last tab backwards).
    auto* close = dynamic_cast<juce::Button*> (tabs.getTabbedButtonBar().getTabButton (1)->getExtraComponent());
    ASSERT_NE (close, nullptr);
    auto* kept = tabs.getComponent (0);
    close->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return tabs.getNumComponents() == 1; }));
    EXPECT_EQ (tabs.getComponent (0), kept);
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);

    tabs.closeTab (7); // no such tab
    EXPECT_EQ (tabs.getNumComponents(), 1);
}

TEST_F (Tabs, ForwardAndBackMouseButtonsStepThroughTheTabsAndStopAtTheEnds)
{
    FloatingTile root (&mc, nullptr);
    auto& tabs = build (root, threeTabs (R"(, "CurrentTab": 0)"));

    struct Step
    {
        int flags;
        int expected;
    };

    const Step steps[] = { { 128, 0 }, { 256, 1 }, { 256, 2 }, { 256, 2 }, { 128, 1 }, { 16, 1 }, { 128 | 256, 2 }, { 128, 1 },
                           { 128, 0 }, { 128, 0 } };

    for (const auto& s : steps)
    {
        tabs.mouseDown (pressWith (s.flags, tabs));
        EXPECT_EQ (tabs.getCurrentTabIndex(), s.expected) << "flags " << s.flags;
    }

    auto& one = build (root, R"({"Type": "Tabs", "Content": [{"Type": "Spacer"}], "CurrentTab": 0})");
    one.mouseDown (pressWith (256, one));
    one.mouseDown (pressWith (128, one));
    EXPECT_EQ (one.getCurrentTabIndex(), 0) << "a single tab changes nothing";
}

TEST_F (Tabs, RenameTabSetsTheCustomTitleThroughTheSeamAndACancelledPromptClearsIt)
{
    RecordedAnswers answers;
    const ModalDialogs::ScopedHandler seam (answers);

    FloatingTile root (&mc, nullptr);
    auto& tabs = build (root, threeTabs (R"(, "CurrentTab": 0)"));

    const auto menu = FloatingTabComponent::createTabMenu();
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? "-" : juce::String (it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ (items.joinIntoString ("|"), "1 Rename Tab|-|2 Export Tab as JSON|3 Replace Tab with JSON in clipboard");

    answers.name = "Sounds";
    tabs.performTabMenuAction (0, FloatingTabComponent::RenameTab);
    EXPECT_EQ (answers.asked.joinIntoString (" / "), "name:Enter Tab|Enter the tab name");
    EXPECT_EQ (tabs.getComponent (0)->getCurrentFloatingPanel()->getCustomTitle(), "Sounds");
    tabs.resized();
    EXPECT_EQ (tabs.getTabNames()[0], "Sounds");

    answers.name = {};
    tabs.performTabMenuAction (0, FloatingTabComponent::RenameTab);
    EXPECT_EQ (tabs.getComponent (0)->getCurrentFloatingPanel()->getCustomTitle(), "");
    tabs.resized();
    EXPECT_EQ (tabs.getTabNames()[0], "Spacer");

    // A dismissed menu, or a tab that is not there, does nothing.
    tabs.performTabMenuAction (0, 0);
    tabs.performTabMenuAction (9, FloatingTabComponent::RenameTab);
    EXPECT_EQ (answers.asked.size(), 2);
}
} // namespace TabContainerTest
