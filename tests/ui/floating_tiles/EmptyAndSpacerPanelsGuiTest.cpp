// The two smallest panels painted into images: the empty panel's faint tint and the spacer's fill,
// which follows its tile's title bar and fold state.

#include "tests/support/GuiTestSupport.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/SpacerPanel.h"

namespace EmptyAndSpacerPanelsGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** A spacer kind that asks for a title bar, so that a tile draws one over it (registered for an id
    of the table, as only those reach a tile's factory). */
struct TitledSpacer : public SpacerPanel
{
    using SpacerPanel::SpacerPanel;
    static juce::Identifier getPanelId() { return "Note"; }
    juce::Identifier getTypeId() const override { return getPanelId(); }
    bool wantsTitleBar() const override { return true; }
};

juce::Image paintPanel (FloatingTile& tile)
{
    juce::Image image (juce::Image::ARGB, tile.getWidth(), tile.getHeight(), true);
    juce::Graphics g (image);
    dynamic_cast<juce::Component*> (tile.getCurrentFloatingPanel())->paintEntireComponent (g, true);
    return image;
}

using Panels = TileFixture;

TEST_F (Panels, EmptyPanelsGetTheirOwnFaintTintAndLeaveClicksToTheTile)
{
    FloatingTile a (&mc, nullptr), b (&mc, nullptr);
    a.setBounds (0, 0, 40, 30);
    b.setBounds (0, 0, 40, 30);

    auto* first = dynamic_cast<EmptyComponent*> (a.getCurrentFloatingPanel());
    auto* second = dynamic_cast<EmptyComponent*> (b.getCurrentFloatingPanel());
    ASSERT_TRUE (first != nullptr && second != nullptr);

    EXPECT_EQ (first->getFillColour().getAlpha(), 0x19);
    EXPECT_EQ (second->getFillColour().getAlpha(), 0x19);
    EXPECT_NE (first->getFillColour(), second->getFillColour()) << "two tints alike: one in 2^24";
    EXPECT_EQ (first->getTooltip(), "Right click to create a Panel");
    EXPECT_TRUE (first->wantsTitleBar());

    bool takesClicks = true, childrenTakeClicks = false;
    first->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks);
    EXPECT_TRUE (childrenTakeClicks);

    const auto image = paintPanel (a);
    EXPECT_EQ (image.getPixelAt (20, 15).getAlpha(), 0x19);
    EXPECT_EQ (image.getPixelAt (0, 0), image.getPixelAt (39, 29)) << "one fill over the whole panel";
}

TEST_F (Panels, TheSpacerFillsBelowATitleBarAndNothingWhileFolded)
{
    ScopedPanelType container (horizontalTileId, creator<HorizontalTestContainer>());
    ScopedPanelType titled (TitledSpacer::getPanelId(), creator<TitledSpacer>());
    const juce::Colour fill (0xFF2080C0u);

    // A root tile draws no title bar for a spacer: the whole tile is filled.
    FloatingTile root (&mc, nullptr);
    root.setBounds (0, 0, 60, 40);
    root.setNewContent ("Spacer");
    root.getCurrentFloatingPanel()->setPanelColour (FloatingTileContent::bgColour, fill);
    ASSERT_FALSE (root.showsTitleBar());
    auto whole = paintPanel (root);
    EXPECT_EQ (whole.getPixelAt (30, 2), fill);
    EXPECT_EQ (whole.getPixelAt (59, 39), fill);

    bool takesClicks = true, childrenTakeClicks = true;
    dynamic_cast<juce::Component*> (root.getCurrentFloatingPanel())->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks || childrenTakeClicks);

    // Inside a stacking container, a panel that wants a title bar gets one: the 16-pixel strip
    // stays unpainted.
    FloatingTile stack (&mc, nullptr);
    stack.setBounds (0, 0, 60, 80);
    ASSERT_TRUE (stack.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [
        {"Type": "Note", "ColourData": {"bgColour": "ff2080c0"}},
        {"Type": "Spacer", "ColourData": {"bgColour": "ff2080c0"}}]})")).wasOk());
    dynamic_cast<juce::Component*> (stack.getCurrentFloatingPanel())->setBounds (stack.getLocalBounds());

    auto* titledTile = stack.getContainer()->getComponent (0);
    auto* plainTile = stack.getContainer()->getComponent (1);
    ASSERT_EQ (titledTile->getHeight(), 40);
    ASSERT_TRUE (titledTile->showsTitleBar());
    ASSERT_FALSE (plainTile->showsTitleBar()) << "the spacer itself wants no title bar";

    auto strip = paintPanel (*titledTile);
    for (int y : { 0, 8, 15 })
        EXPECT_EQ (strip.getPixelAt (30, y).getAlpha(), 0) << "y " << y;
    EXPECT_EQ (strip.getPixelAt (30, 16), fill);
    EXPECT_EQ (strip.getPixelAt (59, 39), fill);
    EXPECT_EQ (paintPanel (*plainTile).getPixelAt (30, 0), fill);

    // Folded, the spacer paints nothing at all.
    titledTile->getLayoutData().setFoldState (1);
    auto folded = paintPanel (*titledTile);
    for (int y : { 0, 20, 39 })
        EXPECT_EQ (folded.getPixelAt (30, y).getAlpha(), 0) << "y " << y;
    titledTile->getLayoutData().setFoldState (0);

    // For a person to look at: the stack with its strip, an empty panel and the whole spacer.
    FloatingTile empty (&mc, nullptr);
    empty.setBounds (0, 0, 60, 40);
    juce::Image sheet (juce::Image::ARGB, 190, 80, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colours::black);
        g.drawImageAt (paintPanel (*titledTile), 0, 0);
        g.drawImageAt (paintPanel (*plainTile), 0, 40);
        g.drawImageAt (whole, 65, 0);
        g.drawImageAt (paintPanel (empty), 130, 0);
    }
    const auto png = screenshotFile ("floating_tiles_empty_and_spacer");
    png.getParentDirectory().createDirectory();
    png.deleteFile();
    juce::FileOutputStream out (png);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));

    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}
} // namespace EmptyAndSpacerPanelsGuiTest
