// Under Xvfb: the tab menu's clipboard items (export, and replace with valid, invalid, too deep
// and too large layouts), and the pixels of painted popups (arrow up, arrow down, no arrow, with
// a title) and of a tab bar, written as a PNG for a person to look at.

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/FloatingTabComponent.h"
#include "ui/floating_tiles/FloatingTileLayout.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "vq_core/notification/text/BoundedJson.h"

namespace TabsAndPopupsGuiTest
{
using namespace ovra;
using namespace ovra::test;

using TabsAndPopups = TileFixture;

FloatingTabComponent& tabsOf (FloatingTile& root)
{
    auto* tabs = dynamic_cast<FloatingTabComponent*> (root.getContainer());
    EXPECT_NE (tabs, nullptr);
    return *tabs;
}

/** Four root tiles side by side on black, and a tab container below them. */
struct Board : public juce::Component
{
    explicit Board (MainController* mc)
    {
        for (int i = 0; i < 4; ++i)
            addAndMakeVisible (roots.add (new FloatingTile (mc, nullptr)));

        tabsRoot = std::make_unique<FloatingTile> (mc, nullptr);
        addAndMakeVisible (*tabsRoot);
        setSize (4 * 220, 260 + 120);
    }

    ~Board() override
    {
        for (auto* r : roots)
            r->showComponentInRootPopup (nullptr, nullptr, {});
    }

    void resized() override
    {
        for (int i = 0; i < roots.size(); ++i)
            roots[i]->setBounds (i * 220, 0, 216, 260);

        tabsRoot->setBounds (0, 264, getWidth(), 116);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    juce::OwnedArray<FloatingTile> roots;
    std::unique_ptr<FloatingTile> tabsRoot;
};

juce::Component* box (int w, int h, const juce::String& name = {})
{
    auto* c = new juce::Component (name);
    c->setSize (w, h);
    return c;
}

bool isDark (juce::Colour c)
{
    return c.getBrightness() < 0.1f;
}

TEST_F (TabsAndPopups, PaintedPopupsAndATabBar)
{
    Board board (&mc);
    ScopedWindow window (board, board.getWidth(), board.getHeight());

    // Arrow up, arrow down, no arrow (point at x 0), and a title, each 124 x 86 (106 with title).
    struct Shown
    {
        juce::Point<int> point;
        const char* title;
    };

    const Shown shown[] = { { { 100, 20 }, "" }, { { 100, 240 }, "" }, { { 0, 20 }, "" }, { { 100, 20 }, "Settings" } };
    juce::Array<FloatingTilePopup*> popups;

    for (int i = 0; i < 4; ++i)
        popups.add (board.roots[i]->showComponentInRootPopup (box (100, 50, shown[i].title), board.roots[i], shown[i].point));

    ASSERT_TRUE (board.tabsRoot->setContent (juce::JSON::parse (
        R"({"Type": "Tabs", "Content": [{"Type": "Spacer", "Title": "Oscillators"}, {"Type": "Empty"},
            {"Type": "Spacer", "Title": "Effects"}], "CurrentTab": 1})")).wasOk());

    // The fades end (the animator runs on the message loop).
    ASSERT_TRUE (pumpUntil ([&] {
        for (auto* p : popups)
            if (p->getAlpha() < 1.0f)
                return false;
        return true;
    }));
    ScopedWindow::pump (50);

    const auto image = board.createComponentSnapshot (board.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("floating_tile_popups_and_tabs")));

    const auto pixel = [&] (int root, FloatingTilePopup* p, int x, int y) {
        return image.getPixelAt (root * 220 + p->getX() + x, p->getY() + y);
    };

    // Arrow up: the tip's triangle is filled above the box, beside it the tile shows through.
    auto* up = popups[0];
    ASSERT_FALSE (up->isArrowAtBottom());
    ASSERT_GT (up->getArrowPosition(), 0);
    EXPECT_TRUE (isDark (pixel (0, up, up->getArrowPosition(), 8))) << pixel (0, up, up->getArrowPosition(), 8).toString();
    EXPECT_FALSE (isDark (pixel (0, up, up->getArrowPosition() + 20, 6)));
    EXPECT_TRUE (isDark (pixel (0, up, up->getWidth() / 2, up->getHeight() / 2)));
    EXPECT_FALSE (isDark (pixel (0, up, up->getArrowPosition(), up->getHeight() - 4))) << "no arrow at the bottom";

    // Arrow down: the other way round.
    auto* down = popups[1];
    ASSERT_TRUE (down->isArrowAtBottom());
    EXPECT_EQ (down->getY(), 240 - 86 - 30);
    EXPECT_TRUE (isDark (pixel (1, down, down->getArrowPosition(), down->getHeight() - 6)));
    EXPECT_FALSE (isDark (pixel (1, down, down->getArrowPosition() + 20, down->getHeight() - 4)));
    EXPECT_FALSE (isDark (pixel (1, down, down->getArrowPosition(), 4))) << "no arrow on top";

    // No arrow: a plain rounded box from y 12, with the light outline.
    auto* plain = popups[2];
    EXPECT_LE (plain->getArrowPosition(), 0);
    EXPECT_FALSE (isDark (pixel (2, plain, plain->getWidth() / 2 - 20, 6)));
    EXPECT_TRUE (isDark (pixel (2, plain, plain->getWidth() / 2, plain->getHeight() / 2)));
    EXPECT_GT (pixel (2, plain, 1, plain->getHeight() / 2).getBrightness(), 0.3f) << "the outline";

    // The title: white text in its line, none below it where the content sits.
    auto* titled = popups[3];
    int whiteInTitle = 0;
    for (int y = 15; y < 35; ++y)
        for (int x = 20; x < titled->getWidth() - 30; ++x)
            whiteInTitle += pixel (3, titled, x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (whiteInTitle, 20);

    // The tab bar: its background right of the tabs, the line under them, white tab texts.
    auto& tabs = tabsOf (*board.tabsRoot);
    EXPECT_EQ (tabs.getTabNames().joinIntoString ("|"), "Oscillators|Empty|Effects");
    const auto barAt = [&] (int x, int y) { return image.getPixelAt (x, 264 + y); };
    const auto tabAt = [&] (juce::Component* tab, int x, int y) {
        const auto p = board.getLocalPoint (tab, juce::Point<int> (x, y));
        return image.getPixelAt (p.x, p.y);
    };
    EXPECT_EQ (barAt (board.getWidth() - 10, 10), juce::Colour (0xFF515151u));
    EXPECT_EQ (barAt (board.getWidth() - 10, 22), juce::Colour (0xFF666666u));
    auto* first = tabs.getTabbedButtonBar().getTabButton (0);
    int whiteInTab = 0;
    for (int y = 4; y < 18; ++y)
        for (int x = 5; x < first->getWidth() - 20; ++x)
            whiteInTab += tabAt (first, x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT (whiteInTab, 20);

    // The front tab is filled with the line's colour; a back tab is not.
    auto* front = tabs.getTabbedButtonBar().getTabButton (1);
    EXPECT_EQ (tabAt (front, 2, 12), juce::Colour (0xFF666666u));
    EXPECT_EQ (tabAt (first, 2, 12), juce::Colour (0xFF515151u));
}

TEST_F (TabsAndPopups, TheClipboardItemsExportAndReplaceATabWithinTheLayoutLimits)
{
    FloatingTile root (&mc, nullptr);
    ASSERT_TRUE (root.setContent (juce::JSON::parse (
        R"({"Type": "Tabs", "Content": [{"Type": "Spacer", "Title": "Kept", "ColourData": {"bgColour": "ff123456"}},
            {"Type": "HorizontalTile", "Content": [{"Type": "Spacer"}, {"Type": "Spacer"}]}], "CurrentTab": 0})")).wasOk());
    root.setBounds (0, 0, 400, 300);
    auto& tabs = tabsOf (root);

    // Export: the tile's JSON over several lines; a container with its subtree.
    juce::SystemClipboard::copyTextToClipboard ("");
    tabs.performTabMenuAction (1, FloatingTabComponent::ExportTabAsJson);
    const auto exported = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (exported.containsChar ('\n'));
    const auto parsed = BoundedJson::parse (exported);
    EXPECT_EQ (parsed["Type"], juce::var ("HorizontalTile"));
    EXPECT_EQ (parsed["Content"].size(), 2);

    // Replace with valid JSON rebuilds the tab's tile.
    juce::SystemClipboard::copyTextToClipboard (R"({"Type": "Note", "Title": "From the clipboard"})");
    tabs.performTabMenuAction (0, FloatingTabComponent::ReplaceTabWithClipboard);
    EXPECT_EQ (tabs.getComponent (0)->getCurrentFloatingPanel()->getTypeId().toString(), "Note");
    EXPECT_EQ (tabs.getComponent (0)->getCurrentFloatingPanel()->getCustomTitle(), "From the clipboard");
    EXPECT_EQ (tabs.getTabNames()[0], "From the clipboard");
    takeConsoleMessages();

    // Refused texts change nothing and say why.
    const auto deepText = juce::String::repeatedString ("[", 100000);

    juce::String nested = R"({"Type": "Spacer"})";
    for (int i = 0; i < FloatingTileLayout::Limits::maxContainerDepth + 1; ++i)
        nested = R"({"Type": "HorizontalTile", "Content": [)" + nested + "]}";

    juce::String wide = R"({"Type": "HorizontalTile", "Content": [)";
    for (int i = 0; i < 1100; ++i)
        wide << (i > 0 ? ", " : "") << R"({"Type": "Spacer"})";
    wide << "]}";

    struct Refused
    {
        const char* name;
        juce::String text;
        const char* says;
    };

    const Refused refused[] = { { "not JSON", "{\"Type\": ", "" },
                                { "empty", "", "no layout object" },
                                { "an array", "[1, 2]", "no layout object" },
                                { "100,000 brackets", deepText, "nested" },
                                { "33 nested containers", nested, "containers" },
                                { "1,100 tiles", wide, "tiles" } };

    for (const auto& r : refused)
    {
        auto* before = tabs.getComponent (0)->getCurrentFloatingPanel();
        const auto beforeText = BoundedJson::toString (before->toDynamicObject(), true);
        juce::SystemClipboard::copyTextToClipboard (r.text);
        tabs.performTabMenuAction (0, FloatingTabComponent::ReplaceTabWithClipboard);

        EXPECT_EQ (tabs.getComponent (0)->getCurrentFloatingPanel(), before) << r.name << ": the same panel";
        EXPECT_EQ (BoundedJson::toString (before->toDynamicObject(), true), beforeText) << r.name;
        EXPECT_EQ (tabs.getNumComponents(), 2) << r.name;
        const auto lines = takeConsoleMessages();
        ASSERT_EQ (lines.size(), 1) << r.name << ": " << lines.joinIntoString (" | ");
        EXPECT_TRUE (lines[0].contains ("The tab was not replaced")) << lines[0];
        EXPECT_TRUE (lines[0].contains (r.says)) << r.name << ": " << lines[0];
    }
}
} // namespace TabsAndPopupsGuiTest

namespace TabsAndPopupsGuiTest
{
TEST_F (TabsAndPopups, TheTileMenuOpensAtTheClickInsideItsWindow)
{
    // The real menu (no seam), read as the desktop window it opens in.
    FloatingTile root (&mc, nullptr);
    root.setBounds (0, 0, 500, 500);
    ScopedWindow window (root, 500, 500);
    const juce::Point<int> click (120, 40);
    const auto before = juce::Desktop::getInstance().getNumComponents();
    root.showTileMenu (click);

    juce::Component* menu = nullptr;
    ASSERT_TRUE (pumpUntil ([&] {
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &root && c->isShowing())
                menu = c;
        return juce::Desktop::getInstance().getNumComponents() > before && menu != nullptr;
    }));

    const auto at = root.localPointToGlobal (click);
    const auto bounds = menu->getScreenBounds();
    EXPECT_LE (std::abs (bounds.getY() - at.y), 30) << bounds.toString() << " for a click at " << at.toString();
    EXPECT_TRUE (root.getScreenBounds().contains (bounds.getTopLeft())) << bounds.toString();

    juce::PopupMenu::dismissAllActiveMenus();
    ScopedWindow::pump (50);
}
} // namespace TabsAndPopupsGuiTest
