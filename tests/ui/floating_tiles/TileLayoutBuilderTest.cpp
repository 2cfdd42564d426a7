// Building a tile layout from code: tiles appended to the root's container in order, a root that
// holds no container, tiles deleted behind the builder's back, and new containers that come with a
// first tile of their own.

#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"
#include "ui/floating_tiles/SpacerPanel.h"
#include "ui/floating_tiles/TileLayoutBuilder.h"

namespace TileLayoutBuilderTest
{
using namespace ovra;
using namespace ovra::test;

using LayoutBuilder = TileFixture;

TEST_F (LayoutBuilder, ARootWithoutAContainerTakesNoChildren)
{
    FloatingTile root (&mc, nullptr);
    root.setNewContent ("Spacer");

    TileLayoutBuilder builder (&root);
    EXPECT_EQ (builder.addChild ("Spacer"), -1);
    EXPECT_EQ (builder.getNumEntries(), 1);
    EXPECT_EQ (builder.getTile (0), &root);
    EXPECT_EQ (builder.getTile (1), nullptr);
    EXPECT_EQ (builder.getTile (-1), nullptr);
    EXPECT_EQ (builder.getContent (5), nullptr);

    TileLayoutBuilder none (nullptr);
    EXPECT_EQ (none.addChild ("Spacer"), -1);
    EXPECT_EQ (none.getContent (0), nullptr);
}

TEST_F (LayoutBuilder, ChildrenAreAppendedInOrderAndGoneTilesReadAsNone)
{
    FloatingTile root (&mc, nullptr);
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "VerticalTile"})")).wasOk());
    root.setBounds (0, 0, 300, 200);
    auto* container = root.getContainer();
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 0);

    TileLayoutBuilder builder (&root);
    EXPECT_EQ (builder.addChild ("Spacer"), 1);
    EXPECT_EQ (builder.addChild ("Empty"), 2);

    ASSERT_EQ (container->getNumComponents(), 2);
    EXPECT_EQ (container->getComponent (0), builder.getTile (1));
    EXPECT_EQ (container->getComponent (1), builder.getTile (2));
    EXPECT_NE (dynamic_cast<SpacerPanel*> (builder.getContent (1)), nullptr);
    EXPECT_EQ (builder.getContent (2)->getTypeId().toString(), "Empty");
    EXPECT_EQ (builder.getTile (1)->getOwningContainer(), container);
    EXPECT_EQ (builder.getTile (1)->getMainController(), &mc);

    // The container deletes its tile; the builder's entry follows.
    container->removeFloatingTile (builder.getTile (1));
    EXPECT_EQ (builder.getTile (1), nullptr);
    EXPECT_EQ (builder.getContent (1), nullptr);
    EXPECT_NE (builder.getTile (2), nullptr);
    EXPECT_EQ (builder.getNumEntries(), 3);
}

TEST_F (LayoutBuilder, ANewContainerLosesTheFirstTileItMadeForItself)
{
    // A container made by id starts with one empty tile of its own.
    FloatingTile probe (&mc, nullptr);
    probe.setNewContent ("HorizontalTile");
    ASSERT_EQ (probe.getContainer()->getNumComponents(), 1);

    FloatingTile root (&mc, nullptr);
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "VerticalTile"})")).wasOk());
    root.setBounds (0, 0, 300, 200);

    TileLayoutBuilder builder (&root);
    const int index = builder.addChild ("HorizontalTile");
    ASSERT_EQ (index, 1);
    auto* inner = dynamic_cast<HorizontalTile*> (builder.getContent (index));
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getNumComponents(), 0);

    // The builder still builds on its own root, not on the new container.
    EXPECT_EQ (builder.addChild ("Spacer"), 2);
    EXPECT_EQ (root.getContainer()->getNumComponents(), 2);
    EXPECT_EQ (inner->getNumComponents(), 0);
}
} // namespace TileLayoutBuilderTest
