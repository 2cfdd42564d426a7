// The containers that hold tiles: their "Content" and "Dynamic" keys, the order of their callbacks,
// the layout refresh of a nested tree, the tile iteration, the resizable containers' layout read
// from JSON, and the title-bar and button rules of the tiles inside them.

#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/FloatingTileButtons.h"
#include "ui/floating_tiles/FloatingTileIterator.h"
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"
#include "ui/floating_tiles/SpacerPanel.h"

#include <algorithm>
#include <vector>

namespace TileContainerTest
{
using namespace ovra;
using namespace ovra::test;

/** A vertical tile that records its own layouts and its removals, for the order tests. */
struct RecordingVerticalTile : public VerticalTile
{
    explicit RecordingVerticalTile (FloatingTile* parent) : VerticalTile (parent) {}

    // Logs the container before the base class lays it out, so the list holds the order in which
    // layouts begin. If the base call came first, a container whose layout led to another's would
    // be logged after it and the parents-first checks would no longer prove anything.
    void refreshOwnLayout() override
    {
        layouts.push_back (this);
        VerticalTile::refreshOwnLayout();
    }

    // Notes the tile before the base class handles the removal, so the address is on record
    // whatever happens to the tile afterwards.
    void componentRemoved (FloatingTile* tile) override
    {
        removed.push_back (tile);
        VerticalTile::componentRemoved (tile);
    }

    // One list for all instances, because the tests compare the order across containers. It also
    // outlives each test, so a test has to clear it just before the step it measures. The pointers
    // serve for identity only and may outlive the containers they name, so never dereference them.
    static inline std::vector<const FloatingTileContainer*> layouts;
    // Kept per container, unlike the layouts, so that removals from another container cannot mix
    // in.
    std::vector<FloatingTile*> removed;
};

using Containers = TileFixture;

/** A panel that wants a title bar, under an id of the table. */
inline constexpr char noteId[] = "Note";
using NotePanel = NamedTestPanel<noteId>;

// Sets the content first and the size second, so the tiles end up laid out for the given size. It
// checks with EXPECT because GoogleTest's fatal ASSERT macros only work in functions that return
// void; a caller therefore goes on after a failed setContent.
FloatingTile& buildRoot (FloatingTile& root, const char* json, int width, int height)
{
    EXPECT_TRUE (root.setContent (juce::JSON::parse (json)).wasOk()) << json;
    root.setBounds (0, 0, width, height);
    return root;
}

// ------------------------------------------------------------------------------------ base

TEST_F (Containers, ContentAndDynamicAreReadAndWrittenAsTheLayoutSays)
{
    FloatingTile root (&mc, nullptr);

    // Only the type: the container's own first empty tile goes, "Content" is written empty.
    buildRoot (root, R"({"Type": "HorizontalTile"})", 200, 100);
    // Fetched only after the content is set, and fetched anew after later setContent calls in this
    // test, because new content brings a new container and the old pointer must not be used.
    auto* container = root.getContainer();
    ASSERT_NE (dynamic_cast<HorizontalTile*> (container), nullptr);
    EXPECT_EQ (container->getNumComponents(), 0);
    auto written = root.getCurrentFloatingPanel()->toDynamicObject();
    EXPECT_EQ (jsonText (written["Content"]), "[]");
    EXPECT_FALSE (written.getDynamicObject()->hasProperty ("Dynamic")) << "true is not written";

    // "Dynamic" false survives a round trip.
    buildRoot (root, R"({"Type": "VerticalTile", "Dynamic": false, "Content": [{"Type": "Spacer"}]})", 200, 100);
    written = root.getCurrentFloatingPanel()->toDynamicObject();
    EXPECT_EQ (written["Dynamic"], juce::var (false));
    FloatingTile again (&mc, nullptr);
    // Goes through text rather than handing the var over directly, so the round trip also covers
    // how the values are written as JSON and parsed again.
    ASSERT_TRUE (again.setContent (juce::JSON::parse (jsonText (written))).wasOk());
    EXPECT_FALSE (again.getContainer()->isDynamic());
    EXPECT_EQ (again.getContainer()->getNumComponents(), 1);

    // "Content" that is no array gives no tiles (and says so).
    buildRoot (root, R"({"Type": "VerticalTile", "Content": 5})", 200, 100);
    EXPECT_EQ (root.getContainer()->getNumComponents(), 0);
    expectConsoleLine ({ "\"Content\" is not an array" }, "Content 5");

    // A fresh container is never empty: it starts with one empty tile.
    root.setNewContent (VerticalTile::getPanelId());
    // Fatal, since the next line takes tile 0 and uses it without a null check.
    ASSERT_EQ (root.getContainer()->getNumComponents(), 1);
    EXPECT_TRUE (root.getContainer()->getComponent (0)->isEmpty());
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (Containers, ClearRemovesTheLastTileFirstAndForeignTilesAreLeftAlone)
{
    // Puts the recording class under the vertical tile's own id, so the plain "VerticalTile"
    // entries in the JSON below build recording containers. It has to stand before any content is
    // set; the cast further down confirms that it took effect.
    ScopedPanelType recording (VerticalTile::getPanelId(), creator<RecordingVerticalTile>());

    FloatingTile root (&mc, nullptr), other (&mc, nullptr);
    buildRoot (root, R"({"Type": "VerticalTile", "Content": [{"Type": "Spacer"}, {"Type": "Spacer"}, {"Type": "Empty"}]})",
               300, 100);
    buildRoot (other, R"({"Type": "VerticalTile", "Content": [{"Type": "Spacer"}]})", 300, 100);

    auto* container = dynamic_cast<RecordingVerticalTile*> (root.getContainer());
    ASSERT_NE (container, nullptr);
    ASSERT_EQ (container->getNumComponents(), 3);

    // Reading the layout can already have removed the container's own first empty tile, so the
    // record starts afresh here.
    container->removed.clear();
    // The tile belongs to the other root's container. Removing it here must neither call
    // componentRemoved on this container nor take the tile from its real owner, and the two checks
    // that follow cover one half each.
    container->removeFloatingTile (other.getContainer()->getComponent (0));
    EXPECT_TRUE (container->removed.empty());
    EXPECT_EQ (other.getContainer()->getNumComponents(), 1);

    // The addresses are collected before clear(), as the container no longer gives them out
    // afterwards. With three tiles the expected order is 2, 1, 0.
    const std::vector<FloatingTile*> expected { container->getComponent (2), container->getComponent (1),
                                                container->getComponent (0) };
    container->clear();
    // Compares addresses only; the tiles themselves must not be touched any more after clear().
    EXPECT_EQ (container->removed, expected);
    EXPECT_EQ (container->getNumComponents(), 0);
    EXPECT_EQ (container->getNumResizers(), 0);
}

/** A chain of depth vertical tiles, each holding the next, a spacer innermost. */
juce::var chain (int depth)
{
    // Builds from the inside out. A depth of 2 starts with the spacer, wraps it in one vertical
    // tile, then wraps that in a second, which is returned as the outermost. A depth of 0 returns
    // the bare spacer.
    auto inner = juce::JSON::parse (R"({"Type": "Spacer"})");

    for (int i = 0; i < depth; ++i)
    {
        auto outer = juce::JSON::parse (R"({"Type": "VerticalTile"})");
        // The child goes into an array of one, because "Content" that is not an array gives no
        // tiles. The object pointer cannot be null here, since the literal above parses to a JSON
        // object.
        outer.getDynamicObject()->setProperty ("Content", juce::Array<juce::var> { inner });
        inner = outer;
    }

    return inner;
}

// Compares whole lists of container addresses, so a wrong order, a container left out and a
// container laid out twice all fail the same check.
TEST_F (Containers, ARefreshLaysEveryNestedContainerOutOnceParentsFirst)
{
    ScopedPanelType recording (VerticalTile::getPanelId(), creator<RecordingVerticalTile>());

    // A chain 30 deep: each container laid out once per refresh, not 2^30 times.
    FloatingTile root (&mc, nullptr);
    ASSERT_TRUE (root.setContent (chain (30)).wasOk());
    root.setBounds (0, 0, 400, 300);

    std::vector<const FloatingTileContainer*> chainOrder;
    // Follows the first child down from the root and stops at the spacer, whose tile has no
    // container. Each container in the chain has exactly one tile, so tile 0 exists at every step.
    for (auto* t = &root; t->getContainer() != nullptr; t = t->getContainer()->getComponent (0))
        chainOrder.push_back (t->getContainer());
    ASSERT_EQ (chainOrder.size(), 30u);

    // Building the chain and setting its bounds have already logged layouts; without this clear
    // they would stand in front of the refresh being measured.
    RecordingVerticalTile::layouts.clear();
    root.getContainer()->refreshLayout();
    EXPECT_EQ (RecordingVerticalTile::layouts, chainOrder);

    // A tree: pre-order, each once; a refresh from inside reaches only the containers below.
    FloatingTile tree (&mc, nullptr);
    // The innermost vertical tile has no "Content" and so starts without tiles, yet it is still a
    // container and has to appear in the order. The spacers hold no container and never appear.
    buildRoot (tree, R"({"Type": "VerticalTile", "Content": [
        {"Type": "VerticalTile", "Content": [{"Type": "VerticalTile"}, {"Type": "Spacer"}]},
        {"Type": "Spacer"},
        {"Type": "VerticalTile", "Content": [{"Type": "Spacer"}]}]})", 400, 300);
    auto* top = tree.getContainer();
    auto* first = top->getComponent (0)->getContainer();
    auto* firstInner = first->getComponent (0)->getContainer();
    auto* third = top->getComponent (2)->getContainer();

    RecordingVerticalTile::layouts.clear();
    top->refreshLayout();
    EXPECT_EQ (RecordingVerticalTile::layouts, (std::vector<const FloatingTileContainer*> { top, first, firstInner, third }));

    RecordingVerticalTile::layouts.clear();
    // Started one level down: the parent above and the sibling container beside it must stay out
    // of the list.
    first->refreshLayout();
    EXPECT_EQ (RecordingVerticalTile::layouts, (std::vector<const FloatingTileContainer*> { first, firstInner }));

    // Adding a tile deep down refreshes from the root, still once each.
    RecordingVerticalTile::layouts.clear();
    // The new tile is told its parent container and then handed over; the test does not delete it,
    // so the container has to take ownership.
    firstInner->addFloatingTile (new FloatingTile (&mc, firstInner));
    // The innermost container stands here three times: twice for its own refreshes while the tile
    // is made and added, and once in its place in the walk from the top. The other three
    // containers appear once each.
    const std::vector<const FloatingTileContainer*> afterAdd { firstInner, firstInner, top, first, firstInner, third };
    EXPECT_EQ (RecordingVerticalTile::layouts, afterAdd) << "the new tile's own container (its panel and componentAdded), then the tree";
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (Containers, AWideContainerIsLaidOutOnceWhenItIsReadAndNotAtAllWhenItGoes)
{
    ScopedPanelType recording (VerticalTile::getPanelId(), creator<RecordingVerticalTile>());
    // Counts how often one container was laid out. Only vertical tiles record here, so the outer
    // horizontal tile never shows up in the list.
    const auto countOf = [] (const FloatingTileContainer* c) {
        return std::count (RecordingVerticalTile::layouts.begin(), RecordingVerticalTile::layouts.end(), c);
    };

    juce::Array<juce::var> spacers;
    for (int i = 0; i < 1000; ++i)
        spacers.add (juce::JSON::parse (R"({"Type": "Spacer"})"));

    auto layout = juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [{"Type": "VerticalTile"}]})");
    // A var holding an object shares it by reference count, so setting the property through this
    // lookup changes the tree inside the layout and not a copy of it.
    layout["Content"][0].getDynamicObject()->setProperty ("Content", spacers);

    // Held by pointer so that the test can destroy the whole tree at a chosen moment and look at
    // the record afterwards.
    auto root = std::make_unique<FloatingTile> (&mc, nullptr);
    // The size is set before the content, unlike in buildRoot, so layouts made while the content
    // is being read already have real space to divide. The 1000 tiles and 999 gaps need 16000 +
    // 3996 = 19996 pixels, which just fits into 20000.
    root->setBounds (0, 0, 20000, 100);
    RecordingVerticalTile::layouts.clear();
    ASSERT_TRUE (root->setContent (layout).wasOk());
    auto* wide = root->getContainer()->getComponent (0)->getContainer();
    ASSERT_EQ (wide->getNumComponents(), 1000);

    // Built with its first empty tile (the tile's own refresh, componentAdded, the tree from the
    // root), then once after all 1000 tiles are read, then by the tile and the outer container.
    EXPECT_LE (countOf (wide), 6);
    // One bar between each pair of neighbours, so always one fewer than the tiles.
    EXPECT_EQ (dynamic_cast<ResizableFloatingTileContainer*> (wide)->getNumResizers(), 999);
    // The spacers carry no size of their own and share evenly: 20000 less 999 gaps of 4 leaves
    // 16004, which is 16.004 for each of 1000 tiles and is cut to 16. The last right edge shows
    // that the layout reached the end and did not stop part of the way.
    EXPECT_EQ (wide->getComponent (999)->getRight(), 1000 * 16 + 999 * 4) << "laid out to the end: 16 pixels each";

    // Clears the layouts made while building, so that anything in the list after the reset comes
    // from the destruction. The container pointer above dangles from then on.
    RecordingVerticalTile::layouts.clear();
    root.reset();
    EXPECT_TRUE (RecordingVerticalTile::layouts.empty()) << "nothing laid out while the tree goes";
}

// ------------------------------------------------------------------------------------ iteration

TEST_F (Containers, TheIteratorGivesThePanelsBelowInPreOrder)
{
    FloatingTile root (&mc, nullptr);
    buildRoot (root, R"({"Type": "HorizontalTile", "LayoutData": {"ID": "Wanted"}, "Content": [
        {"Type": "Spacer", "LayoutData": {"ID": "One"}},
        {"Type": "VerticalTile", "LayoutData": {"ID": "Two"}, "Content": [
            {"Type": "Empty", "LayoutData": {"ID": "TwoA"}}, {"Type": "Spacer", "LayoutData": {"ID": ""}}]},
        {"Type": "Spacer", "LayoutData": {"ID": "Three"}}]})", 300, 200);

    auto* top = root.getContainer();
    auto* two = top->getComponent (1);
    auto* twoContainer = two->getContainer();
    // Pre-order means that a container's panel comes before the panels inside it, and its next
    // sibling only after them: One, Two, TwoA, the panel with the empty ID, Three.
    const std::vector<FloatingTileContent*> expected { top->getComponent (0)->getCurrentFloatingPanel(),
                                                       two->getCurrentFloatingPanel(),
                                                       twoContainer->getComponent (0)->getCurrentFloatingPanel(),
                                                       twoContainer->getComponent (1)->getCurrentFloatingPanel(),
                                                       top->getComponent (2)->getCurrentFloatingPanel() };

    FloatingTile::Iterator<FloatingTileContent> all (&root);
    std::vector<FloatingTileContent*> order;
    // Each call moves on by one panel and null ends the loop, so an iterator serves for one pass.
    // The later checks make new ones.
    while (auto* p = all.getNextPanel())
        order.push_back (p);
    EXPECT_EQ (order, expected);
    EXPECT_EQ (all.getNextPanel(), nullptr) << "null after the last";

    // The template type filters the same walk: One, the panel with the empty ID and Three are
    // spacers, while the empty panel and the container are passed over.
    FloatingTile::Iterator<SpacerPanel> spacers (&root);
    EXPECT_EQ (spacers.getNumPanels(), 3);
    FloatingTile::Iterator<FloatingTileContainer> containers (&root);
    ASSERT_EQ (containers.getNumPanels(), 1) << "the start tile's own container is not listed";
    EXPECT_EQ (containers.getNextPanel(), twoContainer);

    // A tile without a container has nothing below it, so the iterator is empty instead of listing
    // the tile's own panel.
    FloatingTile leaf (&mc, nullptr);
    EXPECT_EQ (FloatingTile::Iterator<FloatingTileContent> (&leaf).getNumPanels(), 0);

    EXPECT_EQ (FloatingTile::findTileWithId (&root, "Three"), expected[4]);
    EXPECT_EQ (FloatingTile::findTileWithId (&root, "TwoA"), expected[2]);
    // The other panels below the root all have an ID, so exactly one can match and the result does
    // not depend on the order of the search.
    EXPECT_EQ (FloatingTile::findTileWithId (&root, "anonymous"), expected[3]) << "the empty ID";
    EXPECT_EQ (FloatingTile::findTileWithId (&root, "Wanted"), nullptr) << "never the start tile's panel";
    // The same rule one level down: the search starts at the tile that holds "Two", so that panel
    // is not among those searched.
    EXPECT_EQ (FloatingTile::findTileWithId (two, "Two"), nullptr);
    EXPECT_EQ (FloatingTile::findTileWithId (&root, "Nowhere"), nullptr);
}

// ------------------------------------------------------------------------------------ layout

/** One row of the layout table: a container of the given extent along its axis, its children,
    what each child gets ("start+size"; "!" placed but hidden by its "MinSize"; "off" no space)
    and which bars show ("v" shown, "." hidden). */
struct LayoutCase
{
    const char* name;
    const char* type;
    // Measured along the direction in which the container places its tiles. The other side of the
    // root is fixed at 50 pixels in the test.
    int extent;
    // Shorthand, not complete JSON: each pair of braces is one tile's "LayoutData". The test
    // replaces the braces, so {"Size": 200} becomes {"Type": "Spacer", "LayoutData": {"Size":
    // 200}}. Every brace is replaced, so an entry must stay flat and must not hold a brace inside
    // a value.
    const char* children;
    // One entry per child, separated by single spaces, since the test splits the text there and
    // stops if the counts differ.
    const char* expected;
    // One character per gap between neighbours, so a container with a single child has an empty
    // text here.
    const char* bars;
};

// Positive sizes are pixels, negative ones shares of what is left after 4 pixels per bar. In the
// worked example 800 - 8 - 200 = 592, so each half gets 296. Shares count against their sum and
// are cut to whole pixels: 0.3 of 0.4 over 400 gives 299, and the lost pixel goes to no one. A
// folded tile takes 16, leaving 404 - 4 - 16 = 384. A tile exactly at its "MinSize" is hidden, and
// one pixel more shows it. An invisible tile costs neither space nor a bar.
const LayoutCase layoutCases[] = {
    { "worked example", "VerticalTile", 800, R"({"Size": 200}, {"Size": -0.5}, {"Size": -0.5})", "0+200 204+296 504+296", ".v" },
    { "same stacked", "HorizontalTile", 800, R"({"Size": 200}, {"Size": -0.5}, {"Size": -0.5})", "0+200 204+296 504+296", ".v" },
    { "three to one", "VerticalTile", 404, R"({"Size": -0.75}, {"Size": -0.25})", "0+300 304+100", "v" },
    { "truncated shares", "VerticalTile", 404, R"({"Size": -0.3}, {"Size": -0.1})", "0+299 303+100", "v" },
    { "folded takes 16", "HorizontalTile", 404, R"({"Size": 200, "Folded": 1}, {"Size": -0.5})", "0+16 20+384", "." },
    { "folded relative", "VerticalTile", 404, R"({"Size": -0.5}, {"Size": -0.5, "Folded": 1})", "0+384 388+16", "." },
    { "at MinSize hidden", "VerticalTile", 404, R"({"Size": -0.75}, {"Size": -0.25, "MinSize": 100})", "0+300 304+100!", "v" },
    { "above MinSize shown", "VerticalTile", 408, R"({"Size": -0.75}, {"Size": -0.25, "MinSize": 100})", "0+303 307+101", "v" },
    { "invisible takes none", "VerticalTile", 404, R"({"Size": -0.5}, {"Size": -0.5, "Visible": false}, {"Size": -0.5})",
      "0+200 off 204+200", ".v" },
    { "no share gets 16", "VerticalTile", 404, R"({"Size": 0}, {"Size": 0})", "0+16 20+16", "v" },
    { "one relative fills", "VerticalTile", 300, R"({"Size": -0.2})", "0+300", "" },
    { "one small absolute", "HorizontalTile", 300, R"({"Size": 10})", "0+16", "" },
    { "one absolute", "VerticalTile", 300, R"({"Size": 120})", "0+120", "" },
    { "one of three visible", "VerticalTile", 300, R"({"Visible": false}, {"Size": -0.1}, {"Visible": false})",
      "off 0+300 off", ".." },
};

TEST_F (Containers, ResizableContainersLayTheirTilesOutAsTheTableSays)
{
    for (const auto& c : layoutCases)
    {
        // No title bar: a root tile shows none for a container the user may not edit.
        const juce::String json = juce::String (R"({"Type": ")") + c.type + R"(", "Dynamic": false, "Content": [)"
                                  + juce::String (c.children).replace ("{", R"({"Type": "Spacer", "LayoutData": {)")
                                                              .replace ("}", "}}")
                                  + "]}";
        FloatingTile root (&mc, nullptr);
        ASSERT_TRUE (root.setContent (juce::JSON::parse (json)).wasOk()) << c.name;
        auto* container = dynamic_cast<ResizableFloatingTileContainer*> (root.getContainer());
        ASSERT_NE (container, nullptr) << c.name;
        // Asks the container for its direction instead of going by the type name, because a
        // HorizontalTile stacks its tiles from top to bottom while a VerticalTile places them side
        // by side.
        const bool vertical = container->stacksVertically();
        root.setBounds (0, 0, vertical ? 50 : c.extent, vertical ? c.extent : 50);
        ASSERT_FALSE (root.showsTitleBar()) << c.name;

        const auto expected = juce::StringArray::fromTokens (c.expected, " ", "");
        ASSERT_EQ (expected.size(), container->getNumComponents()) << c.name;

        for (int i = 0; i < expected.size(); ++i)
        {
            auto* child = container->getComponent (i);
            const auto& e = expected[i];
            const juce::String where = juce::String (c.name) + ", child " + juce::String (i);

            // Only the visibility is checked for such a child; the table says nothing about the
            // bounds it is left with.
            if (e == "off")
            {
                EXPECT_FALSE (child->isVisible()) << where;
                continue;
            }

            const int start = vertical ? child->getY() : child->getX();
            const int size = vertical ? child->getHeight() : child->getWidth();
            // Builds the same notation as the table, for instance "304+100!" for a hidden child
            // with its place reserved, so that a failure prints both sides in a readable form.
            EXPECT_EQ (juce::String (start) + "+" + juce::String (size) + (child->isVisible() ? "" : "!"), e) << where;
            EXPECT_EQ (vertical ? child->getWidth() : child->getHeight(), 50) << where << ": across the whole area";
        }

        juce::String bars;
        for (int i = 0; i < container->getNumResizers(); ++i)
            bars << (container->getResizer (i)->isVisible() ? "v" : ".");
        EXPECT_EQ (bars, c.bars) << c.name;
    }

    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

// A size is held to the range from -1000 to 16384, and a value that is no number falls back to
// -0.5. "MinSize" has the same upper limit and reads as -1 where the layout gives none. Each
// correction must leave a console line, while the last row, with ordinary values, must leave none.
TEST_F (Containers, SizesNoContainerCanLayOutAreHeldWhenTheLayoutIsRead)
{
    // Sizes a stored layout can carry; a pixel count far beyond any screen was cast to int.
    const struct { const char* layout; double size; int minSize; const char* console; } cases[] = {
        { R"({"Size": 1e10})", 16384.0, -1, "\"Size\" 1.0e10 is held to 16384" },
        { R"({"Size": -1e30})", -1000.0, -1, "\"Size\" -1.0e30 is held to -1000" },
        { R"({"Size": "wide"})", -0.5, -1, "\"Size\" \"wide\" is held to -0.5" },
        { R"({"Size": -0.5, "MinSize": 1e12})", -0.5, 16384, "\"MinSize\" 1.0e12 is held to 16384" },
        { R"({"Size": 120, "MinSize": 10})", 120.0, 10, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto json = juce::String (R"({"Type": "VerticalTile", "Dynamic": false, "Content": [{"Type": "Spacer", "LayoutData": )")
                          + c.layout + R"(}, {"Type": "Spacer"}]})";
        FloatingTile root (&mc, nullptr);
        ASSERT_TRUE (root.setContent (juce::JSON::parse (json)).wasOk()) << c.layout;
        root.setBounds (0, 0, 50, 404);
        auto* container = root.getContainer();
        ASSERT_NE (container, nullptr);

        const auto& layout = container->getComponent (0)->getLayoutData();
        EXPECT_EQ (layout.getSize(), c.size) << c.layout;
        EXPECT_EQ (layout.getMinSize(), c.minSize) << c.layout;

        for (int i = 0; i < container->getNumComponents(); ++i)
        {
            const auto b = container->getComponent (i)->getBounds();
            EXPECT_TRUE (b.getY() >= 0 && b.getHeight() >= 0 && b.getHeight() <= 16384) << c.layout << ": " << b.toString();
        }

        // Taken once per case, so a line left by one layout cannot satisfy or spoil the check of
        // the next. A null text in the table means that nothing may have been written.
        const auto console = takeConsoleMessages().joinIntoString ("\n");
        if (c.console != nullptr)
            EXPECT_TRUE (console.contains (c.console)) << c.layout << ": " << console;
        else
            EXPECT_TRUE (console.isEmpty()) << console;
    }
}

TEST_F (Containers, TheWorkedExamplesBarsSitInTheGapsAndATitleStripIsLeftFree)
{
    FloatingTile root (&mc, nullptr);
    buildRoot (root, R"({"Type": "VerticalTile", "Dynamic": false, "Content": [
        {"Type": "Spacer", "LayoutData": {"Size": 200}}, {"Type": "Spacer"}, {"Type": "Spacer"}]})", 800, 100);
    auto* container = dynamic_cast<ResizableFloatingTileContainer*> (root.getContainer());
    // The first tile ends at 200, so its bar covers 200 to 204. The second tile starts there and
    // is 296 wide, which puts the next bar at 500.
    EXPECT_EQ (container->getResizer (0)->getBounds(), juce::Rectangle<int> (200, 0, 4, 100));
    EXPECT_EQ (container->getResizer (1)->getBounds(), juce::Rectangle<int> (500, 0, 4, 100));
    EXPECT_FALSE (container->getAddButton().isVisible()) << "no title bar, no add button";

    // Dynamic at the root: a title bar, so the tiles start below a 20-pixel strip with the add
    // button in it.
    buildRoot (root, R"({"Type": "HorizontalTile", "Content": [{"Type": "Spacer"}, {"Type": "Spacer"}]})", 300, 224);
    auto* stack = dynamic_cast<ResizableFloatingTileContainer*> (root.getContainer());
    ASSERT_TRUE (root.showsTitleBar());
    EXPECT_EQ (stack->getContainerBounds(), juce::Rectangle<int> (0, 20, 300, 204));
    // Below the strip 224 - 20 = 204 pixels remain. One bar of 4 leaves 200, so both tiles are 100
    // high and the second starts at 20 + 100 + 4 = 124.
    EXPECT_EQ (stack->getComponent (0)->getBounds(), juce::Rectangle<int> (0, 20, 300, 100));
    EXPECT_EQ (stack->getComponent (1)->getBounds(), juce::Rectangle<int> (0, 124, 300, 100));
    EXPECT_TRUE (stack->getAddButton().isVisible());
    EXPECT_EQ (stack->getAddButton().getBounds(), juce::Rectangle<int> (18, 1, 30, 15)) << "right of the root tile's fold button";
    EXPECT_EQ (stack->getAddButton().getName(), "Add Column");

    // Clicking it appends an empty tile.
    stack->getAddButton().triggerClick();
    // triggerClick only posts the click to the message queue, so the loop has to run before its
    // effect can be seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (stack->getNumComponents(), 3);
    EXPECT_TRUE (stack->getComponent (2)->isEmpty());
    EXPECT_EQ (stack->getNumResizers(), 2);

    // Lower than the 20-pixel title strip, so a plain subtraction would give a height of -10.
    root.setBounds (0, 0, 300, 10);
    EXPECT_EQ (stack->getContainerBounds().getHeight(), 0) << "never below 0";
    EXPECT_EQ (stack->getPanelColour (FloatingTileContent::bgColour), juce::Colour (0xFF373737u));
    EXPECT_EQ (stack->getPanelColour (FloatingTileContent::itemColour1), juce::Colour (0xFF666666u));
}

// ------------------------------------------------------------------------------------ title bar

TEST_F (Containers, TheTitleBarAndButtonsFollowWhereTheTileSits)
{
    // The panel types must be registered before the loop below builds its layouts, and these two
    // objects keep them so for the whole test.
    ScopedPanelType tabs (tabsId, creator<TabsTestContainer>());
    ScopedPanelType note (noteId, creator<NotePanel>());

    struct Case
    {
        const char* name;
        const char* json;
        std::vector<int> path; ///< child indices from the root to the tile
        bool titleBar, foldButton, closeButton;
    };

    // Read the rows in pairs, since most differ in one condition. A spacer shows no title bar
    // until it is folded in a stack. Folded in a row, a tile keeps only its fold button, as it is
    // just 16 pixels wide there. "ForceFoldButton" shows the fold button even with a fold state of
    // -1, and drops the title bar while the tile is not folded. No container here has a close
    // button, and neither has an empty tile that is the last one in its container.
    const Case cases[] = {
        { "root leaf", R"({"Type": "Note"})", {}, false, false, false },
        { "root, dynamic container", R"({"Type": "VerticalTile"})", {}, true, true, false },
        { "root, fixed container", R"({"Type": "VerticalTile", "Dynamic": false})", {}, false, false, false },
        { "root, fixed container with title", R"({"Type": "VerticalTile", "Title": "Side", "Dynamic": false})", {}, false, false, false },
        { "in tabs", R"({"Type": "Tabs", "Content": [{"Type": "Note"}]})", { 0 }, false, false, false },
        { "in a stack", R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}, {"Type": "Spacer"}]})", { 0 }, true, true, true },
        { "spacer in a stack", R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}, {"Type": "Spacer"}]})", { 1 }, false, false, true },
        { "in a row", R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {"Type": "Spacer"}]})", { 0 }, true, true, true },
        { "spacer in a row", R"({"Type": "VerticalTile", "Content": [{"Type": "Note"}, {"Type": "Spacer"}]})", { 1 }, false, true, true },
        { "fixed row", R"({"Type": "VerticalTile", "Dynamic": false, "Content": [{"Type": "Note"}, {"Type": "Note"}]})", { 0 }, true, true, false },
        { "ForceFoldButton", R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {"ForceFoldButton": 1, "Folded": -1}}, {"Type": "Note"}]})", { 0 }, false, true, true },
        { "ForceFoldButton folded in a stack", R"({"Type": "HorizontalTile", "Content": [{"Type": "Note", "LayoutData": {"ForceFoldButton": 1, "Folded": 1}}, {"Type": "Note"}]})", { 0 }, true, true, true },
        { "folded in a stack", R"({"Type": "HorizontalTile", "Content": [{"Type": "Spacer", "LayoutData": {"Folded": 1}}, {"Type": "Note"}]})", { 0 }, true, true, true },
        { "folded in a row", R"({"Type": "VerticalTile", "Content": [{"Type": "Note", "LayoutData": {"Folded": 1}}, {"Type": "Note"}]})", { 0 }, false, true, false },
        { "unfoldable in a stack", R"({"Type": "HorizontalTile", "Content": [{"Type": "Note", "LayoutData": {"Folded": -1}}, {"Type": "Note"}]})", { 0 }, true, false, true },
        { "container with a custom title", R"({"Type": "HorizontalTile", "Content": [{"Type": "VerticalTile", "Title": "Inner", "LayoutData": {"Folded": -1}}, {"Type": "Note"}]})", { 0 }, true, false, false },
        { "container without title, cannot fold", R"({"Type": "HorizontalTile", "Content": [{"Type": "VerticalTile", "LayoutData": {"Folded": -1}}, {"Type": "Note"}]})", { 0 }, false, false, false },
        { "container without title, can fold", R"({"Type": "HorizontalTile", "Content": [{"Type": "VerticalTile"}, {"Type": "Note"}]})", { 0 }, true, true, false },
        { "last empty tile", R"({"Type": "HorizontalTile", "Content": [{"Type": "Empty"}]})", { 0 }, true, true, false },
        { "last tile, not empty", R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}]})", { 0 }, true, true, true },
        { "one of two empty tiles", R"({"Type": "HorizontalTile", "Content": [{"Type": "Empty"}, {"Type": "Empty"}]})", { 1 }, true, true, true },
    };

    for (const auto& c : cases)
    {
        FloatingTile root (&mc, nullptr);
        buildRoot (root, c.json, 300, 300);
        FloatingTile* tile = &root;

        // An empty path leaves the tile at the root, which is how the root cases are checked by
        // the same code.
        for (int index : c.path)
            tile = tile->getContainer()->getComponent (index);

        EXPECT_EQ (tile->showsTitleBar(), c.titleBar) << c.name;
        EXPECT_EQ (tile->showsFoldButton(), c.foldButton) << c.name;
        EXPECT_EQ (tile->showsCloseButton(), c.closeButton) << c.name;
        EXPECT_EQ (tile->getFoldButton()->isVisible(), c.foldButton) << c.name;
        // showsCloseButton answers whether the tile may be closed; whether the button is visible
        // also depends on the width. The two can differ, so both are checked.
        EXPECT_EQ (tile->getCloseButton()->isVisible(), c.closeButton && tile->getWidth() > 34) << c.name;

        if (c.foldButton)
        {
            EXPECT_EQ (tile->getFoldButton()->getBounds(), juce::Rectangle<int> (1, 1, 14, 14)) << c.name;
        }

        // The space left for the title follows the rules, not the visible buttons: for a tile 300
        // wide with both buttons it runs from 16 to 282.
        EXPECT_EQ (tile->getTitleAreaLeft(), c.foldButton ? 16 : 0) << c.name;
        EXPECT_EQ (tile->getTitleAreaRight(), tile->getWidth() - (c.closeButton ? 18 : 0)) << c.name;
    }

    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (Containers, TheCloseButtonSitsAtTheRightAndHidesWhenTheTileIsTooNarrow)
{
    FloatingTile root (&mc, nullptr);
    buildRoot (root, R"({"Type": "HorizontalTile", "Content": [{"Type": "Spacer"}, {"Type": "Spacer"}]})", 200, 300);
    auto* tile = root.getContainer()->getComponent (1);
    ASSERT_TRUE (tile->showsCloseButton());

    EXPECT_EQ (tile->getCloseButton()->getBounds(), juce::Rectangle<int> (200 - 18, 0, 16, 16));
    EXPECT_TRUE (tile->getCloseButton()->isVisible());
    EXPECT_EQ (tile->getCloseButton()->getName(), "Close");
    EXPECT_EQ (tile->getFoldButton()->getName(), "Fold");
    EXPECT_EQ (tile->getCloseButton()->getTooltip(), "Delete Spacer");

    // The two widths lie on either side of the limit: 35 is the narrowest tile that still shows
    // the button. The position follows the width even while the button is hidden, so it is right
    // as soon as the tile grows again.
    for (const auto& [width, shown] : { std::pair<int, bool> { 35, true }, { 34, false } })
    {
        root.setBounds (0, 0, width, 300);
        EXPECT_EQ (tile->getCloseButton()->getX(), width - 18) << width;
        EXPECT_EQ (tile->getCloseButton()->isVisible(), shown) << width;
    }

    // Fold tooltips and the arrow: down while unfolded in a stack, right once folded.
    auto* first = root.getContainer()->getComponent (0);
    EXPECT_EQ (first->getFoldButton()->getTooltip(), "Fold Spacer");
    // Taken by value before the fold, because the button's shape changes in place and there would
    // be nothing left to compare with.
    const auto downBounds = first->getFoldButton()->getShapePath().getBounds();
    first->toggleFold();
    EXPECT_EQ ((int) first->getLayoutData().getProperty (FloatingTile::LayoutData::Folded), 1);
    EXPECT_EQ (first->getFoldButton()->getTooltip(), "Expand Spacer");
    EXPECT_NE (first->getFoldButton()->getShapePath().getBounds(), downBounds) << "turned a quarter";
    first->toggleFold();
    EXPECT_EQ ((int) first->getLayoutData().getProperty (FloatingTile::LayoutData::Folded), 0);

    // A tile that cannot fold ignores the fold button.
    first->getLayoutData().setFoldState (-1);
    first->toggleFold();
    EXPECT_EQ (first->getLayoutData().getFoldState(), -1);
}

TEST_F (Containers, ClicksGoToThePanelOrToTheTileOfAnEmptyPanel)
{
    ScopedPanelType note (noteId, creator<NotePanel>());
    FloatingTile root (&mc, nullptr);
    buildRoot (root, R"({"Type": "HorizontalTile", "Content": [{"Type": "Empty"}, {"Type": "Note"}, {"Type": "Spacer"}]})", 200, 300);

    // Filled in by each getInterceptsMouseClicks call below, the first for the component itself
    // and the second for its children. Both are overwritten every time, so the starting values do
    // not matter.
    bool tileClicks = false, childClicks = false;
    auto* empty = root.getContainer()->getComponent (0);
    empty->getInterceptsMouseClicks (tileClicks, childClicks);
    EXPECT_TRUE (tileClicks);
    EXPECT_FALSE (childClicks);

    // The reverse of the empty tile: the tile itself steps aside and its children take the clicks,
    // so the panel has to accept them, as the next three checks confirm.
    auto* other = root.getContainer()->getComponent (1);
    other->getInterceptsMouseClicks (tileClicks, childClicks);
    EXPECT_FALSE (tileClicks);
    EXPECT_TRUE (childClicks);
    dynamic_cast<juce::Component*> (other->getCurrentFloatingPanel())->getInterceptsMouseClicks (tileClicks, childClicks);
    EXPECT_TRUE (tileClicks);
    EXPECT_TRUE (childClicks);

    // A spacer keeps taking none, so that clicks reach what lies behind it.
    auto* spacer = root.getContainer()->getComponent (2);
    dynamic_cast<juce::Component*> (spacer->getCurrentFloatingPanel())->getInterceptsMouseClicks (tileClicks, childClicks);
    EXPECT_FALSE (tileClicks || childClicks);

    // The icon: a container's is its first tile's.
    EXPECT_EQ (root.getIcon().getBounds(), FloatingTileContent::Factory::getPath (FloatingTileContent::Factory::Empty).getBounds());
    // The root's icon has to change although only a tile inside it got new content, so it cannot
    // be fixed at the time the container is built.
    root.getContainer()->getComponent (0)->setNewContent ("Spacer");
    EXPECT_EQ (root.getIcon().toString(), FloatingTileContent::Factory::getPath (FloatingTileContent::Factory::Spacer).toString());
    // With no first tile to ask, the container falls back to the icon of its own type.
    root.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Content": []})"));
    EXPECT_EQ (root.getIcon().toString(), FloatingTileContent::Factory::getPath (FloatingTileContent::Factory::VerticalTile).toString());
    // Empties the console record without checking what it holds.
    takeConsoleMessages();
}

// A plain TEST, since the look and feel is measured alone and needs neither a tile nor the
// fixture's controller.
TEST (TilePopupLookAndFeel, ItemsAre26HighAndTheirTextPlus52Wide)
{
    FloatingTile::TilePopupLookAndFeel laf;
    int w = 0, h = 0;

    // The flag marks a separator. Its width is fixed at 50; its height is 10 without a standard
    // height and half of the standard height otherwise, so 24 gives 12.
    laf.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (w, 50);
    EXPECT_EQ (h, 10);
    laf.getIdealPopupMenuItemSize ({}, true, 24, w, h);
    EXPECT_EQ (h, 12);

    const juce::String text ("Some menu entry");
    laf.getIdealPopupMenuItemSize (text, false, 0, w, h);
    EXPECT_EQ (h, 26);
    EXPECT_EQ (w, laf.getPopupMenuFont().getStringWidth (text) + 52);

    // A standard height scales the font down to at most that height / 1.3.
    laf.getIdealPopupMenuItemSize (text, false, 13, w, h);
    EXPECT_EQ (h, 26);
    EXPECT_EQ (w, laf.getPopupMenuFont().withHeight (10.0f).getStringWidth (text) + 52);
    laf.getIdealPopupMenuItemSize (text, false, 1000000, w, h);
    EXPECT_EQ (w, laf.getPopupMenuFont().getStringWidth (text) + 52) << "a large height leaves the font";

    // The section header: a faint white over the whole item, white text.
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    {
        // Lives in a scope of its own so that the drawing is finished before the pixels are read.
        juce::Graphics g (image);
        laf.drawPopupMenuSectionHeader (g, { 0, 0, 200, 30 }, "HEADER");
    }
    // Read in the far corner, away from the text, so it shows the fill alone; it also proves that
    // the fill reaches the right edge.
    EXPECT_EQ (image.getPixelAt (199, 0).getAlpha(), 0x1A);
    EXPECT_GT (image.getPixelAt (199, 0).getBrightness(), 0.9f);
    // Looks for one pixel that is clearly more opaque than the faint fill: above 0x80 against
    // 0x1A. Both loops stop at the first hit, and the exact shape of the letters is left open, as
    // it depends on the font rendering.
    bool anyText = false;
    for (int x = 12; x < 120 && ! anyText; ++x)
        for (int y = 0; y < 24 && ! anyText; ++y)
            anyText = image.getPixelAt (x, y).getAlpha() > 0x80;
    EXPECT_TRUE (anyText);
}
} // namespace TileContainerTest
