// Tiles and resizable containers in a real window under Xvfb, driven by mouse events through the
// window's peer (as the system would send them): dragging bars, folding and closing tiles, the
// close highlight, the pixels of the title bar and of a folded column, and a picture of a nested
// layout for a person to look at.

#include "tests/support/GuiTestSupport.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "ui/floating_tiles/EmptyComponent.h"
#include "ui/floating_tiles/FloatingTileButtons.h"
#include "ui/floating_tiles/ResizableFloatingTileContainer.h"

#include <cmath>

namespace TileContainersGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** A panel that wants a title bar and paints nothing, under an id of the table. */
inline constexpr char noteId[] = "Note";
using NotePanel = NamedTestPanel<noteId>;

/** The window's content: a root tile on black. */
struct Holder : public juce::Component
{
    explicit Holder (MainController* mc) : tile (mc, nullptr) { addAndMakeVisible (tile); }

    void resized() override { tile.setBounds (getLocalBounds()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    FloatingTile tile;
};

/** Mouse events handed to the window's peer, as the windowing system hands them over. */
struct Mouse
{
    explicit Mouse (juce::Component& windowContent) : window (windowContent) {}

    void move (juce::Point<int> p) { send (p, false); }
    void press (juce::Point<int> p) { send (p, true); }
    void drag (juce::Point<int> p) { send (p, true); }
    void release (juce::Point<int> p) { send (p, false); }

    void click (juce::Point<int> p)
    {
        move (p);
        press (p);
        release (p);
        ScopedWindow::pump (10);
    }

    /** A point of a component, in the window's coordinates. */
    juce::Point<int> at (juce::Component& c, juce::Point<int> local) const { return window.getLocalPoint (&c, local); }
    juce::Point<int> centreOf (juce::Component& c) const { return at (c, c.getLocalBounds().getCentre()); }

    void send (juce::Point<int> p, bool buttonDown)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        time += 300; // far enough apart that no two clicks make a double click
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p.toFloat(),
                                buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

using Windows = TileFixture;

ResizableFloatingTileContainer& containerOf (FloatingTile& tile)
{
    auto* c = dynamic_cast<ResizableFloatingTileContainer*> (tile.getContainer());
    EXPECT_NE (c, nullptr);
    return *c;
}

double sizeOf (FloatingTile& root, int child)
{
    return (double) root.getCurrentFloatingPanel()->toDynamicObject()["Content"][child]["LayoutData"]["Size"];
}

/** Waits until no tile slides any more (bounded: the slides take 150 ms). */
void finishAnimations (ResizableFloatingTileContainer& container)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();

    for (int i = 0; i < 500; ++i)
    {
        bool moving = false;
        for (int t = 0; t < container.getNumComponents(); ++t)
            moving = moving || animator.isAnimating (container.getComponent (t));

        if (! moving)
            return;

        ScopedWindow::pump (10);
    }

    ADD_FAILURE() << "the slides never ended";
}

// ------------------------------------------------------------------------------------ bars

TEST_F (Windows, DraggingABarRedistributesTheRelativeSizesOnly)
{
    Holder holder (&mc);
    ASSERT_TRUE (holder.tile.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Dynamic": false, "Content": [
        {"Type": "Spacer", "LayoutData": {"Size": 200}}, {"Type": "Spacer"}, {"Type": "Spacer"}]})")).wasOk());
    ScopedWindow window (holder, 800, 100);
    Mouse mouse (holder);
    auto& container = containerOf (holder.tile);
    auto* bar = container.getResizer (1);
    ASSERT_EQ (bar->getX(), 500);
    ASSERT_FALSE (container.getResizer (0)->isVisible()) << "no relative tile before bar 0";

    // 40 pixels to the right: -0.55 and -0.45, and the bar moves 29 pixels (the shares divide
    // what the absolute tile and the bars leave).
    const auto grab = mouse.centreOf (*bar);
    mouse.move (grab);
    mouse.press (grab);
    EXPECT_TRUE (bar->isDragging());
    mouse.drag (grab + juce::Point<int> (40, 0));
    EXPECT_NEAR (sizeOf (holder.tile, 1), -0.55, 1e-12);
    EXPECT_NEAR (sizeOf (holder.tile, 2), -0.45, 1e-12);
    EXPECT_EQ (sizeOf (holder.tile, 0), 200.0) << "absolute sizes never change";
    EXPECT_EQ (bar->getX(), 529);
    EXPECT_EQ (container.getComponent (1)->getWidth(), 325);
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (container.getComponent (1))) << "a drag jumps";

    // Back to where it started: the sizes come from the mouse-down values, nothing builds up.
    mouse.drag (grab + juce::Point<int> (13, 0));
    mouse.drag (grab);
    EXPECT_NEAR (sizeOf (holder.tile, 1), -0.5, 1e-12);
    mouse.release (grab);
    EXPECT_FALSE (bar->isDragging());
    EXPECT_EQ (sizeOf (holder.tile, 0), 200.0);
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (Windows, ADragStopsAtTheEdgesAndKeepsSizesBetweenMinusOneAndAThousandth)
{
    Holder holder (&mc);
    ASSERT_TRUE (holder.tile.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Dynamic": false, "Content": [
        {"Type": "Spacer"}, {"Type": "Spacer"}]})")).wasOk());
    ScopedWindow window (holder, 200, 404);
    Mouse mouse (holder);
    auto& container = containerOf (holder.tile);
    ASSERT_TRUE (container.getResizer (0)->isVisible());
    ASSERT_EQ (container.getResizer (0)->getY(), 200);

    struct Case
    {
        int to;
        double first, second;
    };

    for (const auto& c : { Case { 5000, -1.0, -0.001 }, Case { -5000, -0.001, -1.0 } })
    {
        // A layout refresh makes the bars anew (they follow which tiles are relative), so each
        // case takes the bar that is there now.
        auto* bar = container.getResizer (0);
        const auto grab = mouse.centreOf (*bar);
        mouse.move (grab);
        mouse.press (grab);
        mouse.drag ({ grab.x, c.to });

        for (int i = 0; i < 2; ++i)
        {
            const double size = sizeOf (holder.tile, i);
            EXPECT_TRUE (std::isfinite (size)) << c.to;
            EXPECT_GE (size, -1.0) << c.to;
            EXPECT_LE (size, -0.001) << c.to;
        }

        EXPECT_DOUBLE_EQ (sizeOf (holder.tile, 0), c.first) << c.to;
        EXPECT_DOUBLE_EQ (sizeOf (holder.tile, 1), c.second) << c.to;
        EXPECT_GE (bar->getY(), 0) << c.to;
        EXPECT_LE (bar->getBottom(), 404) << c.to;
        mouse.release ({ grab.x, c.to });

        // Back to even shares for the other direction.
        for (int i = 0; i < 2; ++i)
            container.getComponent (i)->getLayoutData().setSize (-0.5);
        container.refreshLayout();
    }
}

TEST_F (Windows, ADragWithNothingToShareChangesNothingAndWritesNoNaN)
{
    Holder holder (&mc);
    ASSERT_TRUE (holder.tile.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Dynamic": false, "Content": [
        {"Type": "Spacer", "LayoutData": {"Size": 0}}, {"Type": "Spacer", "LayoutData": {"Size": -0.5}}]})")).wasOk());
    ScopedWindow window (holder, 400, 100);
    Mouse mouse (holder);
    auto& container = containerOf (holder.tile);
    auto* bar = container.getResizer (0);
    ASSERT_TRUE (bar->isVisible()) << "a tile of size 0 is relative and takes part";

    const auto layoutText = [&holder] { return jsonText (holder.tile.getCurrentFloatingPanel()->toDynamicObject()); };

    // The side before the bar sums to 0: it keeps its size; the other side moves.
    auto grab = mouse.centreOf (*bar);
    mouse.move (grab);
    mouse.press (grab);
    mouse.drag (grab + juce::Point<int> (40, 0));
    mouse.release (grab + juce::Point<int> (40, 0));
    EXPECT_EQ (sizeOf (holder.tile, 0), 0.0);
    EXPECT_NEAR (sizeOf (holder.tile, 1), -0.4, 1e-12);
    // (The JSON writer turns a size that is not finite into null.)
    EXPECT_FALSE (layoutText().contains ("null")) << layoutText();

    // The container loses its width while the bar is held: the drag changes nothing.
    container.getComponent (1)->getLayoutData().setSize (-0.5);
    container.getComponent (0)->getLayoutData().setSize (-0.5);
    container.refreshLayout();
    bar = container.getResizer (0);
    grab = mouse.centreOf (*bar);
    mouse.move (grab);
    mouse.press (grab);
    holder.tile.setBounds (0, 0, 0, 100);
    ASSERT_EQ (container.getContainerBounds().getWidth(), 0);
    mouse.drag (grab + juce::Point<int> (60, 0));
    mouse.drag (grab - juce::Point<int> (60, 0));
    mouse.release (grab);
    EXPECT_EQ (sizeOf (holder.tile, 0), -0.5);
    EXPECT_EQ (sizeOf (holder.tile, 1), -0.5);
    EXPECT_FALSE (layoutText().contains ("null")) << layoutText();
}

// ------------------------------------------------------------------------------------ buttons

TEST_F (Windows, TheFoldButtonFoldsAndSlidesTheSiblingsIntoPlace)
{
    ScopedPanelType note (noteId, creator<NotePanel>());
    Holder holder (&mc);
    ASSERT_TRUE (holder.tile.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [
        {"Type": "Note"}, {"Type": "Note"}, {"Type": "Note"}]})")).wasOk());
    ScopedWindow window (holder, 300, 328);
    Mouse mouse (holder);
    auto& container = containerOf (holder.tile);
    auto* first = container.getComponent (0);
    auto* second = container.getComponent (1);
    ASSERT_EQ (second->getY(), 20 + 100 + 4) << "below the 20-pixel strip, 308 less two bars for three";

    // No pumping between the click and the look at the animator: on a loaded machine the pump
    // alone can outlast the slide.
    const auto fold = mouse.centreOf (*first->getFoldButton());
    mouse.move (fold);
    mouse.press (fold);
    mouse.release (fold);
    EXPECT_EQ (jsonText (holder.tile.getCurrentFloatingPanel()->toDynamicObject()["Content"][0]["LayoutData"]["Folded"]), "1");
    EXPECT_FALSE (container.willAnimateNextLayout()) << "the flag serves one layout";
    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE (animator.isAnimating (first) || animator.isAnimating (second)) << "the tiles slide";
    finishAnimations (container);
    EXPECT_EQ (first->getHeight(), 16);
    EXPECT_EQ (second->getY(), 20 + 16 + 4);
    EXPECT_EQ (second->getHeight(), (308 - 8 - 16) / 2);
    EXPECT_FALSE (dynamic_cast<juce::Component*> (first->getCurrentFloatingPanel())->isVisible()) << "a folded panel is hidden";

    mouse.click (mouse.centreOf (*first->getFoldButton()));
    EXPECT_EQ (jsonText (holder.tile.getCurrentFloatingPanel()->toDynamicObject()["Content"][0]["LayoutData"]["Folded"]), "0");
    finishAnimations (container);
    EXPECT_EQ (second->getY(), 20 + 100 + 4);
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

TEST_F (Windows, TheCloseButtonTintsTheTileEmptiesItsPanelThenRemovesTheTile)
{
    Holder holder (&mc);
    ASSERT_TRUE (holder.tile.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [
        {"Type": "Spacer", "ColourData": {"bgColour": "ff2080c0"}, "LayoutData": {"ID": "Blue", "Size": 120, "MinSize": 3}},
        {"Type": "Spacer"}]})")).wasOk());
    ScopedWindow window (holder, 300, 324);
    Mouse mouse (holder);
    auto& container = containerOf (holder.tile);
    auto* tile = container.getComponent (0);
    ASSERT_TRUE (tile->getCloseButton()->isVisible());

    // Hovering the close button tints the whole tile red; leaving it takes the tint away.
    const auto plain = tile->createComponentSnapshot (tile->getLocalBounds());
    mouse.move (mouse.centreOf (*tile->getCloseButton()));
    ScopedWindow::pump (20);
    ASSERT_TRUE (tile->isCloseHighlighted());
    const auto tinted = tile->createComponentSnapshot (tile->getLocalBounds());
    const auto expectedInside = juce::Colour (0xFF2080C0u).overlaidWith (juce::Colour (0x19FF0000u));
    const auto inside = tinted.getPixelAt (150, 60);
    EXPECT_EQ (plain.getPixelAt (150, 60), juce::Colour (0xFF2080C0u));
    EXPECT_NEAR (inside.getRed(), expectedInside.getRed(), 2);
    EXPECT_NEAR (inside.getGreen(), expectedInside.getGreen(), 2);
    EXPECT_NEAR (inside.getBlue(), expectedInside.getBlue(), 2);
    const auto edge = tinted.getPixelAt (0, 60);
    const auto expectedEdge = expectedInside.overlaidWith (juce::Colour (0x4CFF0000u));
    EXPECT_NEAR (edge.getRed(), expectedEdge.getRed(), 2) << "the one-pixel outline";

    mouse.move (mouse.at (*tile, { 150, 60 }));
    ScopedWindow::pump (20);
    EXPECT_FALSE (tile->isCloseHighlighted());

    // A click empties the panel; the tile keeps its place with the six layout defaults.
    mouse.click (mouse.centreOf (*tile->getCloseButton()));
    ASSERT_EQ (container.getNumComponents(), 2);
    ASSERT_EQ (container.getComponent (0), tile);
    EXPECT_TRUE (tile->isEmpty());
    EXPECT_EQ (jsonText (tile->getLayoutData().toDynamicObject()),
               R"({"ID": "anonymous", "Size": -0.5, "Folded": 0, "Visible": true, "ForceFoldButton": 0, "MinSize": -1})");
    EXPECT_EQ (tile->getHeight(), 150) << "relative again: half of the 304 pixels less the bar";
    const int panelIndex = tile->getIndexOfChildComponent (dynamic_cast<juce::Component*> (tile->getCurrentFloatingPanel()));
    EXPECT_GT (tile->getIndexOfChildComponent (tile->getCloseButton()), panelIndex) << "the buttons stay above the new panel";
    EXPECT_GT (tile->getIndexOfChildComponent (tile->getFoldButton()), panelIndex);
    ScopedWindow::pump (50);

    // On an empty panel the click removes the tile.
    ASSERT_TRUE (tile->getCloseButton()->isVisible());
    mouse.click (mouse.centreOf (*tile->getCloseButton()));
    ASSERT_EQ (container.getNumComponents(), 1);
    EXPECT_EQ (container.getNumResizers(), 0);
    EXPECT_EQ (container.getComponent (0)->getBounds(), container.getContainerBounds()) << "the last tile fills the area";

    // The last tile of the container, once empty, has no close button.
    auto* last = container.getComponent (0);
    mouse.click (mouse.centreOf (*last->getCloseButton()));
    ASSERT_EQ (container.getNumComponents(), 1);
    EXPECT_TRUE (container.getComponent (0)->isEmpty());
    EXPECT_FALSE (container.getComponent (0)->getCloseButton()->isVisible());
    ScopedWindow::pump (350);
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}

// ------------------------------------------------------------------------------------ pixels

/** The tile's own painting, without its panel and buttons. */
juce::Image paintTileOnly (FloatingTile& tile)
{
    juce::Image image (juce::Image::ARGB, tile.getWidth(), tile.getHeight(), true);
    juce::Graphics g (image);
    tile.paint (g);
    return image;
}

/** Whether any pixel of the area is brighter than the title bar's gradient (text is). */
bool hasBrightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.4f)
                return true;

    return false;
}

TEST_F (Windows, APaintedTileShowsItsGradientTitleBarItsTitleAndItsFoldedIcon)
{
    ScopedPanelType note (noteId, creator<NotePanel>());
    FloatingTile root (&mc, nullptr);
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "HorizontalTile", "Content": [{"Type": "Note"}, {"Type": "Note"}]})")).wasOk());

    for (const auto& [width, withText] : { std::pair<int, bool> { 75, true }, { 74, false } })
    {
        root.setBounds (0, 0, width, 300);
        auto* tile = root.getContainer()->getComponent (0);
        ASSERT_TRUE (tile->showsTitleBar());
        ASSERT_EQ (tile->getTitleAreaRight() - tile->getTitleAreaLeft(), width - 34);

        const auto image = paintTileOnly (*tile);
        EXPECT_NEAR (image.getPixelAt (2, 0).getRed(), 0x22, 1) << width;
        EXPECT_NEAR (image.getPixelAt (2, 15).getRed(), 0x16, 1) << width;
        EXPECT_LT (image.getPixelAt (2, 8).getRed(), 0x22) << width << ": darker downwards";
        EXPECT_EQ (image.getPixelAt (2, 16), juce::Colour (0xFF414141u)) << width << ": the frame below";
        EXPECT_EQ (hasBrightPixels (image, { 16, 0, width - 34, 16 }), withText) << width;
    }

    // A folded column shows its icon in faint white inside (1, 17, 14, 14), nothing else.
    ASSERT_TRUE (root.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Content": [
        {"Type": "Spacer", "LayoutData": {"Folded": 1}}, {"Type": "Note"}]})")).wasOk());
    root.setBounds (0, 0, 300, 200);
    auto* folded = root.getContainer()->getComponent (0);
    ASSERT_EQ (folded->getWidth(), 16);
    ASSERT_FALSE (folded->showsTitleBar());
    const auto image = paintTileOnly (*folded);
    const juce::Rectangle<int> iconArea (1, 17, 14, 14);
    const int brightest = 0x41 + (0xFF - 0x41) * 0x33 / 0xFF;
    int maxInside = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const int red = image.getPixelAt (x, y).getRed();

            if (iconArea.contains (x, y))
                maxInside = juce::jmax (maxInside, red);
            else
                ASSERT_EQ (red, 0x41) << x << ", " << y;
        }
    }

    EXPECT_NEAR (maxInside, brightest, 2);

    // The frame: a root tile's grey, or the panel's own background inside the scripted interface
    // or the root popup.
    struct ScriptedInterface : public juce::Component, public FloatingTile::PanelColourBackground
    {
    };
    ScriptedInterface host;
    FloatingTile hosted (&mc, nullptr), alone (&mc, nullptr);
    host.addAndMakeVisible (hosted);
    for (auto* t : { &hosted, &alone })
    {
        t->setBounds (0, 0, 40, 40);
        t->setNewContent ("Spacer");
        t->getCurrentFloatingPanel()->setPanelColour (FloatingTileContent::bgColour, juce::Colour (0xFF2080C0u));
    }
    EXPECT_EQ (paintTileOnly (hosted).getPixelAt (20, 20), juce::Colour (0xFF2080C0u));
    EXPECT_EQ (paintTileOnly (alone).getPixelAt (20, 20), juce::Colour (0xFF666666u));
    takeConsoleMessages();
}

TEST_F (Windows, ANestedLayoutForAPersonToLookAt)
{
    Holder holder (&mc);
    ASSERT_TRUE (holder.tile.setContent (juce::JSON::parse (R"({"Type": "VerticalTile", "Content": [
        {"Type": "Spacer", "ColourData": {"bgColour": "ffc04040"}, "LayoutData": {"Size": 150}},
        {"Type": "HorizontalTile", "Title": "Stack", "Content": [
            {"Type": "Spacer", "ColourData": {"bgColour": "ff40c060"}},
            {"Type": "Spacer", "ColourData": {"bgColour": "ff4060c0"}, "LayoutData": {"Folded": 1}},
            {"Type": "Spacer", "ColourData": {"bgColour": "ffd0c040"}, "LayoutData": {"Size": -0.25}}]},
        {"Type": "Spacer", "ColourData": {"bgColour": "ff9040b0"}}]})")).wasOk());
    ScopedWindow window (holder, 640, 400);
    auto& outer = containerOf (holder.tile);
    auto& stack = containerOf (*outer.getComponent (1));
    ASSERT_EQ (stack.getNumComponents(), 3);

    const auto png = screenshotFile ("floating_tiles_nested_layout");
    ASSERT_TRUE (window.saveScreenshot (png));
    EXPECT_TRUE (png.existsAsFile());

    // What the picture shows: the red column, the stack's folded strip, the purple column.
    const auto shot = holder.createComponentSnapshot (holder.getLocalBounds());
    const auto inWindow = [&holder] (juce::Component& c, int x, int y) { return holder.getLocalPoint (&c, juce::Point<int> (x, y)); };
    auto p = inWindow (*outer.getComponent (0), 75, 200);
    EXPECT_EQ (shot.getPixelAt (p.x, p.y), juce::Colour (0xFFC04040u));
    p = inWindow (*stack.getComponent (0), 20, stack.getComponent (0)->getHeight() - 4);
    EXPECT_EQ (shot.getPixelAt (p.x, p.y), juce::Colour (0xFF40C060u));
    EXPECT_EQ (stack.getComponent (1)->getHeight(), 16);
    p = inWindow (*stack.getComponent (2), 20, stack.getComponent (2)->getHeight() - 4);
    EXPECT_EQ (shot.getPixelAt (p.x, p.y), juce::Colour (0xFFD0C040u));
    p = inWindow (*outer.getComponent (2), 20, 200);
    EXPECT_EQ (shot.getPixelAt (p.x, p.y), juce::Colour (0xFF9040B0u));
    EXPECT_TRUE (takeConsoleMessages().isEmpty());
}
} // namespace TileContainersGuiTest
