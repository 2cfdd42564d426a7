// The root popup: where it is placed by its point (a table of cases), its size and the place of
// its content with and without a title, the colours a tile brings, and the ways it ends (close
// button, the attached component deleted, detaching, a second popup, the closing call posted by
// a component inside it).

#include "tests/support/MessageLoop.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/FloatingTilePopup.h"

namespace FloatingTilePopupTest
{
using namespace ovra;
using namespace ovra::test;

using Popups = TileFixture;

/** A root tile of a given size with an anchor covering it, the attached component. */
struct Root
{
    Root (MainController* mc, int w, int h) : tile (mc, nullptr)
    {
        tile.setBounds (0, 0, w, h);
        tile.addAndMakeVisible (anchor);
        anchor.setBounds (tile.getLocalBounds());
    }

    ~Root() { tile.showComponentInRootPopup (nullptr, nullptr, {}); }

    FloatingTilePopup* show (juce::Component* content, juce::Point<int> p)
    {
        return tile.showComponentInRootPopup (content, &anchor, p);
    }

    FloatingTile tile;
    juce::Component anchor;
};

juce::Component* box (int w, int h, const juce::String& name = {})
{
    auto* c = new juce::Component (name);
    c->setSize (w, h);
    return c;
}

TEST_F (Popups, APopupIsPlacedByItsPointAsTheCaseTableSays)
{
    // A content of 100 x 50 without a title makes a popup of 124 x 86.
    struct Case
    {
        const char* name;
        int tileHeight;
        juce::Point<int> point;
        juce::Rectangle<int> bounds;
        int arrow;
        bool arrowAtBottom;
    };

    const Case cases[] = {
        { "near the right edge: pushed left, the arrow moves right", 300, { 390, 50 }, { 276, 50, 124, 86 }, 114, false },
        { "near the left edge: at x 0, the arrow at the point", 300, { 20, 50 }, { 0, 50, 124, 86 }, 20, false },
        { "at x 0: no arrow", 300, { 0, 50 }, { 0, 50, 124, 86 }, 0, false },
        { "in the middle", 300, { 200, 100 }, { 138, 100, 124, 86 }, 62, false },
        { "no room below: above, 30 over the point", 300, { 200, 250 }, { 138, 134, 124, 86 }, 62, true },
        { "no room above either: at y 0 without an arrow", 150, { 200, 100 }, { 138, 0, 124, 86 }, -1, true },
    };

    for (const auto& c : cases)
    {
        Root root (&mc, 400, c.tileHeight);
        auto* popup = root.show (box (100, 50), c.point);
        ASSERT_NE (popup, nullptr) << c.name;
        EXPECT_EQ (root.tile.getCurrentPopup(), popup);
        EXPECT_EQ (popup->getParentComponent(), &root.tile) << "popups live in the root";
        EXPECT_EQ (popup->getBounds(), c.bounds) << c.name;
        EXPECT_EQ (popup->getArrowPosition(), c.arrow) << c.name;
        EXPECT_EQ (popup->isArrowAtBottom(), c.arrowAtBottom) << c.name;
    }

    // The point is in the attached component's coordinates, and the popup follows it.
    Root root (&mc, 400, 300);
    root.anchor.setBounds (100, 20, 50, 50);
    auto* popup = root.show (box (100, 50), { 10, 10 });
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (48, 30, 124, 86));
    root.anchor.setTopLeftPosition (200, 20);
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (148, 30, 124, 86));
}

TEST_F (Popups, TheContentSitsBelowTheTitleAndAResizedContentResizesThePopup)
{
    Root root (&mc, 600, 400);

    auto* plain = box (100, 50);
    auto* popup = root.show (plain, { 300, 10 });
    EXPECT_FALSE (popup->hasTitle());
    EXPECT_EQ (popup->getContent(), plain);
    EXPECT_EQ (plain->getPosition(), juce::Point<int> (6, 18));
    EXPECT_EQ (popup->getHeight(), 50 + 36);
    EXPECT_EQ (popup->getWidth(), 100 + 24);
    EXPECT_EQ (popup->getCloseButton().getBounds(), juce::Rectangle<int> (100, 0, 24, 24));

    plain->setSize (120, 80);
    EXPECT_EQ (popup->getHeight(), 80 + 56) << "56 once the content resizes itself, title or not";
    EXPECT_EQ (popup->getWidth(), 120 + 24);
    EXPECT_EQ (popup->getX(), 300 - 144 / 2) << "placed again";

    // Blanks and control characters make no title.
    for (const char* name : { " \t\n\r", "" })
        EXPECT_FALSE (root.show (box (10, 10, name), { 0, 0 })->hasTitle()) << "[" << name << "]";

    auto* named = box (100, 50, "Settings");
    popup = root.show (named, { 300, 10 });
    EXPECT_TRUE (popup->hasTitle());
    EXPECT_EQ (named->getPosition(), juce::Point<int> (6, 38));
    EXPECT_EQ (popup->getHeight(), 50 + 56);

    // The default colours, and those a tile brings.
    EXPECT_EQ (popup->findColour (FloatingTilePopup::fillColourId), juce::Colour (0xF5000000u));
    EXPECT_EQ (popup->findColour (FloatingTilePopup::outlineColourId), juce::Colour (0x99FFFFFFu));

    auto* tile = new FloatingTile (&mc, nullptr, juce::JSON::parse (
        R"({"Type": "Spacer", "ColourData": {"bgColour": "ff112233", "itemColour3": "ff445566"}})"));
    tile->setSize (50, 50);
    popup = root.show (tile, { 300, 10 });
    EXPECT_EQ (popup->findColour (FloatingTilePopup::fillColourId), juce::Colour (0xFF112233u));
    EXPECT_EQ (popup->findColour (FloatingTilePopup::outlineColourId), juce::Colour (0xFF445566u));
    EXPECT_NE (dynamic_cast<FloatingTile::PanelColourBackground*> (popup), nullptr)
        << "a tile in the popup fills itself with its panel colour";
}

TEST_F (Popups, CloseButtonDeletedAttachedComponentAndDetachingAllCloseThePopup)
{
    Root root (&mc, 400, 300);

    // A second popup replaces the first, which is deleted with its content.
    juce::Component::SafePointer<juce::Component> first (box (10, 10));
    root.show (first.getComponent(), { 10, 10 });
    auto* second = root.show (box (10, 10), { 10, 10 });
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (root.tile.getCurrentPopup(), second);
    EXPECT_EQ (root.tile.getNumChildComponents(), 5) << "fold, close, panel, anchor and one popup";

    // Detaching from code.
    juce::Component::SafePointer<juce::Component> content (second->getContent());
    second->detachFromComponent();
    EXPECT_EQ (root.tile.getCurrentPopup(), nullptr);
    EXPECT_EQ (content.getComponent(), nullptr);

    // The close button.
    auto* popup = root.show (box (10, 10), { 10, 10 });
    popup->getCloseButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return root.tile.getCurrentPopup() == nullptr; }));

    // The attached component deleted.
    auto anchor = std::make_unique<juce::Component>();
    root.tile.addAndMakeVisible (*anchor);
    anchor->setBounds (0, 0, 50, 50);
    root.tile.showComponentInRootPopup (box (10, 10), anchor.get(), { 5, 5 });
    ASSERT_NE (root.tile.getCurrentPopup(), nullptr);
    anchor.reset();
    EXPECT_EQ (root.tile.getCurrentPopup(), nullptr);

    // Without an attached component a popup closes at once; null closes and answers null.
    EXPECT_EQ (root.tile.showComponentInRootPopup (box (10, 10), nullptr, {}), nullptr);
    root.show (box (10, 10), { 10, 10 });
    EXPECT_EQ (root.tile.showComponentInRootPopup (nullptr, nullptr, {}), nullptr);
    EXPECT_EQ (root.tile.getCurrentPopup(), nullptr);

    // Tiles below the root show their popups in the root.
    ASSERT_TRUE (root.tile.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [{"Type": "Spacer"}]})")).wasOk());
    auto* child = root.tile.getContainer()->getComponent (0);
    auto* fromChild = child->showComponentInRootPopup (box (10, 10), &root.anchor, { 1, 1 });
    EXPECT_NE (fromChild, nullptr);
    EXPECT_EQ (fromChild, root.tile.getCurrentPopup());
    EXPECT_EQ (child->getCurrentPopup(), nullptr);
}

TEST_F (Popups, TheClosingCallPostedFromInsideClosesOnlyAPopupThatIsStillThere)
{
    Root root (&mc, 400, 300);

    // The popup owns its content but not the content's children: the test keeps the inner one.
    auto* holder = box (100, 100);
    std::unique_ptr<juce::Component> inner (box (10, 10));
    holder->addAndMakeVisible (inner.get());
    root.show (holder, { 10, 10 });

    FloatingTilePopup::closePopupAroundLater (inner.get());
    EXPECT_NE (root.tile.getCurrentPopup(), nullptr) << "never inside the call itself";
    ASSERT_TRUE (pumpUntil ([&] { return root.tile.getCurrentPopup() == nullptr; }));

    // Deleted before the call runs, or in no popup: nothing closes.
    auto* other = box (100, 100);
    auto* doomed = box (10, 10);
    other->addAndMakeVisible (doomed);
    root.show (other, { 10, 10 });
    FloatingTilePopup::closePopupAroundLater (doomed);
    delete doomed;

    juce::Component outside;
    FloatingTilePopup::closePopupAroundLater (&outside);

    bool ran = false;
    juce::MessageManager::callAsync ([&ran] { ran = true; });
    ASSERT_TRUE (pumpUntil ([&] { return ran; }));
    EXPECT_NE (root.tile.getCurrentPopup(), nullptr);
}
} // namespace FloatingTilePopupTest
