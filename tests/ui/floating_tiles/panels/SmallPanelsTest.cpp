// The popout button, the visibility toggle bar and the note: their JSON, their layout inside the
// tile, the popped-out tile in the root popup, and the bar's icons hiding and showing tiles.

#include "tests/support/MessageLoop.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/FloatingTilePopup.h"
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"
#include "ui/floating_tiles/panels/Note.h"
#include "ui/floating_tiles/panels/PopoutButtonPanel.h"
#include "ui/floating_tiles/panels/VisibilityToggleBar.h"

namespace SmallPanelsTest
{
using namespace ovra;
using namespace ovra::test;

using Panels = TileFixture;

template <class PanelClass>
PanelClass& panelOf (FloatingTile& tile)
{
    auto* p = dynamic_cast<PanelClass*> (tile.getCurrentFloatingPanel());
    EXPECT_NE (p, nullptr);
    return *p;
}

FloatingTile& build (FloatingTile& root, const juce::String& json, int w = 400, int h = 300)
{
    EXPECT_TRUE (root.setContent (juce::JSON::parse (json)).wasOk()) << json;
    root.setBounds (0, 0, w, h);
    return root;
}

// ------------------------------------------------------------------------------------ popout button

TEST_F (Panels, APopoutButtonOpensItsTileInTheRootPopupPointingAtTheButton)
{
    FloatingTile root (&mc, nullptr);
    root.setBounds (0, 0, 800, 600);

    // Before any JSON the button still carries its name.
    PopoutButtonPanel unread (&root);
    EXPECT_EQ (unread.toDynamicObject()["ButtonText"], juce::var ("Unused"));

    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [{"Type": "PopupButton"}]})")).wasOk());
    auto& tile = *root.getContainer()->getComponent (0);
    ASSERT_TRUE (tile.setContent (juce::JSON::parse ("{\"Type\": \"PopupButton\"}")).wasOk());
    auto& panel = panelOf<PopoutButtonPanel> (tile);
    EXPECT_EQ (panel.getButton().getButtonText(), "Popout Button");

    const auto written = panel.toDynamicObject();
    EXPECT_EQ (written["ButtonText"], juce::var ("Popout Button"));
    EXPECT_EQ (written["Width"], juce::var (300));
    EXPECT_EQ (written["Height"], juce::var (300));
    EXPECT_TRUE (written.getDynamicObject()->hasProperty ("PopoutData")) << "always written";

    // The whole tile here (no title bar: the panel wants none).
    EXPECT_FALSE (tile.showsTitleBar());
    EXPECT_EQ (panel.getButton().getBounds(), juce::Rectangle<int> (0, 0, tile.getWidth(), tile.getHeight()));

    panel.getButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return root.getCurrentPopup() != nullptr; }));
    auto* popup = root.getCurrentPopup();
    auto* shown = dynamic_cast<FloatingTile*> (popup->getContent());
    ASSERT_NE (shown, nullptr);
    EXPECT_TRUE (shown->isEmpty()) << "no PopoutData: an empty panel";
    EXPECT_EQ (shown->getBounds().getWidth(), 300);
    EXPECT_EQ (shown->getBounds().getHeight(), 300);
    EXPECT_EQ (shown->getName(), "anonymous");
    EXPECT_EQ (popup->getAttachedComponent(), &panel.getButton());

    // The arrow tip at the middle of the button's lower edge.
    const auto tip = root.getLocalPoint (&panel.getButton(), juce::Point<int> (panel.getButton().getWidth() / 2,
                                                                               panel.getButton().getHeight()));
    EXPECT_EQ (popup->getX() + popup->getArrowPosition(), tip.x);

    // A named tile of its own size and data, a second click replacing the first popup.
    ASSERT_TRUE (tile.setContent (juce::JSON::parse (R"({"Type": "PopupButton", "ButtonText": "Open", "Width": 120,
        "Height": 80, "PopoutData": {"Type": "Spacer", "LayoutData": {"ID": "Extra"}}})")).wasOk());
    auto& named = panelOf<PopoutButtonPanel> (tile);
    named.getButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return root.getCurrentPopup() != nullptr && root.getCurrentPopup()->getContent()->getName() == "Extra"; }));
    popup = root.getCurrentPopup();
    EXPECT_TRUE (popup->hasTitle());
    EXPECT_EQ (popup->getContent()->getWidth(), 120);
    EXPECT_EQ (popup->getContent()->getHeight(), 80);
    EXPECT_EQ (named.toDynamicObject()["PopoutData"]["Type"], juce::var ("Spacer"));
    EXPECT_EQ (named.getButton().getButtonText(), "Open");

    // Sizes from outside that are no sizes keep the old ones and say so.
    takeConsoleMessages();
    named.fromDynamicObject (juce::JSON::parse (R"({"Type": "PopupButton", "Width": -5, "Height": 1e30})"));
    EXPECT_EQ (named.toDynamicObject()["Width"], juce::var (120));
    EXPECT_EQ (named.toDynamicObject()["Height"], juce::var (80));
    EXPECT_EQ (takeConsoleMessages().size(), 2);

    root.showComponentInRootPopup (nullptr, nullptr, {});
}

/** A popout button that asks for a title bar (the real one never does, so its tile shows one only
    while folded). */
struct TitledPopoutButton : public PopoutButtonPanel
{
    using PopoutButtonPanel::PopoutButtonPanel;
    bool wantsTitleBar() const override { return true; }
};

TEST_F (Panels, APopoutButtonLeavesTheTitleStripFreeAndHasNoSizeWhileFolded)
{
    FloatingTile root (&mc, nullptr);
    build (root, R"({"Type": "HorizontalTile", "Content": [{"Type": "PopupButton", "LayoutData": {"Folded": 1}},
                      {"Type": "Spacer"}]})");
    auto& folded = *root.getContainer()->getComponent (0);
    EXPECT_TRUE (folded.showsTitleBar()) << "a folded tile of a horizontal tile shows its title bar";
    EXPECT_EQ (panelOf<PopoutButtonPanel> (folded).getButton().getBounds(), juce::Rectangle<int>());

    folded.toggleFold();
    folded.setSize (200, 100);
    EXPECT_FALSE (folded.showsTitleBar()) << "unfolded, the panel wants no title bar";
    EXPECT_EQ (panelOf<PopoutButtonPanel> (folded).getButton().getBounds(), juce::Rectangle<int> (0, 0, 200, 100));

    // Under a title bar the button leaves the 16-pixel strip free.
    const ScopedPanelType titled (PopoutButtonPanel::getPanelId(), creator<TitledPopoutButton>());
    build (root, R"({"Type": "HorizontalTile", "Content": [{"Type": "PopupButton"}, {"Type": "Spacer"}]})");
    auto& withTitle = *root.getContainer()->getComponent (0);
    ASSERT_TRUE (withTitle.showsTitleBar());
    withTitle.setSize (200, 100);
    EXPECT_EQ (panelOf<PopoutButtonPanel> (withTitle).getButton().getBounds(), juce::Rectangle<int> (0, 16, 200, 84));
}

// ------------------------------------------------------------------------------------ toggle bar

const char* barLayout = R"({"Type": "HorizontalTile", "Content": [
    {"Type": "VisibilityToggleBar", "IconIds": %IDS%},
    {"Type": "Note", "Title": "First", "LayoutData": {"ID": "a"}},
    {"Type": "Spacer", "LayoutData": {"ID": "s"}},
    {"Type": "Note", "Title": "Second", "LayoutData": {"ID": "b"}},
    {"Type": "Empty"},
    {"Type": "Note", "Title": "Third", "LayoutData": {"ID": "c"}}]})";

juce::String withIds (const char* ids)
{
    return juce::String (barLayout).replace ("%IDS%", ids);
}

TEST_F (Panels, AToggleBarPlacesItsIconsAndHidesAndShowsItsTiles)
{
    FloatingTile root (&mc, nullptr);
    build (root, withIds ("[]"), 300, 600);
    auto* container = root.getContainer();
    auto& barTile = *container->getComponent (0);
    auto& bar = panelOf<VisibilityToggleBar> (barTile);

    // Its fixed height in a horizontal tile; the bar itself, spacers and empty panels get no icon.
    EXPECT_EQ (barTile.getLayoutData().getSize(), 26.0);
    ASSERT_EQ (barTile.getBounds().getHeight(), 26);
    ASSERT_EQ (barTile.getWidth(), 300);
    ASSERT_EQ (bar.getNumIcons(), 3);

    const int xs[] = { 111, 142, 173 };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (bar.getIcon (i)->getBounds(), juce::Rectangle<int> (xs[i], 0, 26, 26)) << i;
    EXPECT_EQ (bar.getIcon (0)->getButton().getBounds(), juce::Rectangle<int> (3, 3, 20, 20));

    auto* first = container->getComponent (1);
    auto& icon = *bar.getIcon (0);
    EXPECT_EQ (icon.getControlledTile(), first);
    EXPECT_TRUE (icon.isActive());
    EXPECT_EQ (icon.getButton().getTooltip(), "Hide First");
    const int heightBefore = first->getHeight();
    ASSERT_GT (heightBefore, 0);

    icon.getButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! icon.isActive(); }));
    EXPECT_FALSE (first->getLayoutData().isVisibleInLayout());
    EXPECT_FALSE (first->isVisible() && first->getHeight() > 0) << "the container laid its tiles out again";
    EXPECT_EQ (icon.getButton().getTooltip(), "Show First");

    // The colours of the hidden state: a faint icon (the button's normal colour, once the flash of
    // the click is over).
    icon.getButton().setState (juce::Button::buttonNormal);
    juce::Image faint (juce::Image::ARGB, 26, 26, true);
    {
        juce::Graphics g (faint);
        icon.paintEntireComponent (g, true);
    }

    icon.getButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return icon.isActive(); }));
    EXPECT_EQ (first->getHeight(), heightBefore);
    EXPECT_EQ (icon.getButton().getTooltip(), "Hide First");

    icon.getButton().setState (juce::Button::buttonNormal);
    juce::Image bright (juce::Image::ARGB, 26, 26, true);
    {
        juce::Graphics g (bright);
        icon.paintEntireComponent (g, true);
    }

    // The white part (alpha times brightness; the black drop shadow counts nothing).
    const auto whiteOf = [] (juce::Colour c) { return (int) c.getAlpha() * (int) c.getRed() / 255; };
    int brightest = 0, faintest = 0;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 26; ++x)
        {
            brightest = juce::jmax (brightest, whiteOf (bright.getPixelAt (x, y)));
            faintest = juce::jmax (faintest, whiteOf (faint.getPixelAt (x, y)));
        }
    EXPECT_GE (brightest, 250);
    EXPECT_LE (faintest, 0x67) << "hidden: white at alpha 0x66";
    EXPECT_GE (faintest, 0x50);

    // Left-aligned with any other alignment; a column in a vertical tile.
    build (root, R"({"Type": "HorizontalTile", "Content": [{"Type": "VisibilityToggleBar", "Alignment": 1},
                      {"Type": "Note"}, {"Type": "Note"}]})", 300, 600);
    auto& left = panelOf<VisibilityToggleBar> (*root.getContainer()->getComponent (0));
    ASSERT_EQ (left.getNumIcons(), 2);
    EXPECT_EQ (left.getIcon (1)->getBounds(), juce::Rectangle<int> (31, 0, 26, 26));

    build (root, R"({"Type": "VerticalTile", "Content": [{"Type": "VisibilityToggleBar"}, {"Type": "Note"}, {"Type": "Note"}]})",
           600, 300);
    auto& column = panelOf<VisibilityToggleBar> (*root.getContainer()->getComponent (0));
    ASSERT_EQ (column.getNumIcons(), 2);
    EXPECT_EQ (root.getContainer()->getComponent (0)->getWidth(), 32);
    EXPECT_EQ (column.getIcon (1)->getBounds(), juce::Rectangle<int> (0, (column.getHeight() - 64) / 2 + 37, 32, 32));
}

TEST_F (Panels, UnknownIconIdsStayPendingWhileTheBarShowsEveryEligibleTile)
{
    FloatingTile root (&mc, nullptr);

    // All ids found: the bar controls those tiles, in its order, and writes them.
    build (root, withIds (R"(["c", "a"])"), 300, 600);
    auto& bar = panelOf<VisibilityToggleBar> (*root.getContainer()->getComponent (0));
    EXPECT_TRUE (bar.getPendingIconIds().isEmpty());
    ASSERT_EQ (bar.getNumIcons(), 2);
    EXPECT_EQ (bar.getIcon (0)->getButton().getTooltip(), "Hide Third");
    EXPECT_EQ (jsonText (bar.toDynamicObject()["IconIds"]), R"(["c", "a"])");

    // One id unknown: all stay pending, every eligible tile gets an icon, nothing is written.
    build (root, withIds (R"(["a", "nowhere"])"), 300, 600);
    auto& waiting = panelOf<VisibilityToggleBar> (*root.getContainer()->getComponent (0));
    EXPECT_EQ (waiting.getPendingIconIds().joinIntoString (","), "a,nowhere");
    EXPECT_EQ (waiting.getNumIcons(), 3);
    EXPECT_EQ (jsonText (waiting.toDynamicObject()["IconIds"]), "[]");

    // The tile turns up: resolved at the next change of the container.
    auto* container = root.getContainer();
    container->addFloatingTile (new FloatingTile (&mc, container, juce::JSON::parse (
        R"({"Type": "Note", "Title": "Late", "LayoutData": {"ID": "nowhere"}})")));
    EXPECT_TRUE (waiting.getPendingIconIds().isEmpty());
    ASSERT_EQ (waiting.getNumIcons(), 2);
    EXPECT_EQ (waiting.getIcon (1)->getButton().getTooltip(), "Hide Late");

    // Reading the same JSON twice doubles the ids; resolved, each counts once per occurrence.
    const auto json = juce::JSON::parse (R"({"Type": "VisibilityToggleBar", "IconIds": ["b"]})");
    waiting.fromDynamicObject (json);
    waiting.fromDynamicObject (json);
    EXPECT_EQ (waiting.getPendingIconIds().size(), 2);
    waiting.siblingAmountChanged();
    EXPECT_EQ (waiting.getNumControlledTiles(), 2);
    EXPECT_EQ (waiting.getNumIcons(), 2);

    // A controlled tile that goes: its icons do nothing until the next rebuild drops them.
    container->removeFloatingTile (container->getComponent (3)); // "b"
    ASSERT_EQ (waiting.getNumIcons(), 2);
    EXPECT_EQ (waiting.getIcon (0)->getControlledTile(), nullptr);
    waiting.rebuildIcons();
    EXPECT_EQ (waiting.getNumIcons(), 0);
    EXPECT_EQ (waiting.getNumControlledTiles(), 0);

    // A hostile list: ids that are no texts, and far too many.
    juce::Array<juce::var> many;
    for (int i = 0; i < 5000; ++i)
        many.add (i % 2 == 0 ? juce::var (i) : juce::var (juce::Array<juce::var>()));
    auto* o = new juce::DynamicObject();
    o->setProperty ("Type", "VisibilityToggleBar");
    o->setProperty ("IconIds", many);
    o->setProperty ("Alignment", std::nan (""));
    takeConsoleMessages();
    waiting.fromDynamicObject (juce::var (o));
    EXPECT_EQ (waiting.getPendingIconIds().size(), VisibilityToggleBar::maxIconIds);
    EXPECT_EQ (waiting.toDynamicObject()["Alignment"], juce::var (36));
    EXPECT_EQ (takeConsoleMessages().size(), 1);
    waiting.siblingAmountChanged(); // unresolved: icons for the whole container ("a", "c", "Late")
    EXPECT_EQ (waiting.getNumIcons(), 3);
}

// ------------------------------------------------------------------------------------ note

TEST_F (Panels, ANoteKeepsItsTextWithLineBreaksAndLeavesTheTitleStripFree)
{
    FloatingTile root (&mc, nullptr);
    build (root, R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}, {"Type": "Spacer"}]})", 300, 600);
    auto& tile = *root.getContainer()->getComponent (0);
    auto& note = panelOf<Note> (tile);

    EXPECT_EQ (note.getEditor().getText(), "");
    EXPECT_FALSE (note.toDynamicObject().getDynamicObject()->hasProperty ("Text")) << "an empty text is not written";
    EXPECT_EQ (tile.getHeight(), 150) << "its fixed height in a horizontal tile";
    EXPECT_EQ (note.getEditor().getBounds(), juce::Rectangle<int> (0, 16, 300, 134));
    EXPECT_TRUE (note.getEditor().isMultiLine());
    EXPECT_TRUE (note.getEditor().getReturnKeyStartsNewLine());

    const juce::String text = "first line\nsecond line\r\n\nafter a blank line \xe2\x80\x94 and \"quotes\"";
    auto* o = new juce::DynamicObject();
    o->setProperty ("Type", "Note");
    o->setProperty ("Text", juce::String::fromUTF8 (text.toRawUTF8()));
    ASSERT_TRUE (tile.setContent (juce::var (o)).wasOk());
    auto& read = panelOf<Note> (tile);
    const auto written = read.toDynamicObject();
    EXPECT_EQ (written["Text"].toString(), read.getEditor().getText());

    FloatingTile again (&mc, nullptr);
    ASSERT_TRUE (again.setContent (juce::JSON::parse (jsonText (written))).wasOk());
    EXPECT_EQ (panelOf<Note> (again).getEditor().getText(), read.getEditor().getText());
    EXPECT_TRUE (read.getEditor().getText().contains ("second line")
                 && read.getEditor().getText().contains ("\n\nafter")) << read.getEditor().getText();

    // 16 pixels or less: no editor area.
    read.setSize (100, 16);
    EXPECT_EQ (read.getEditor().getHeight(), 0);
    read.setSize (100, 5);
    EXPECT_EQ (read.getEditor().getHeight(), 0);
}
} // namespace SmallPanelsTest
