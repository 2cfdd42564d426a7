// The canvas scroller under Xvfb: Ctrl-wheel zoom and its limits, centring of a small canvas, the
// one modal window with its frame, blurred background, veil and shadow (read back as pixels), its
// refit when the popup resizes, dragging it, closing it from the veil with the keys going back to
// the canvas, the OpenGL context, and a screenshot of the whole editor.
#include <gtest/gtest.h>

#include "tests/nodegraph/editor/GraphTestRig.h"

#include "nodegraph/editor/NodeComponent.h"

namespace CanvasScrollerGuiTest
{
using namespace vennet;
using namespace vennet::test;
using ovra::test::pumpUntil;
using Scroller = DspNetworkGraph::ScrollableParent;

const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);

void wheel (Scroller& s, float dx, float dy, juce::ModifierKeys mods = ctrl)
{
    juce::MouseWheelDetails w {};
    w.deltaX = dx;
    w.deltaY = dy;
    s.mouseWheelMove (mouseEvent (s, { 10.0f, 10.0f }, { 10.0f, 10.0f }, mods), w);
}

/** A popup of that size and name. */
std::unique_ptr<juce::Component> popup (int w, int h, const juce::String& name = "Popup")
{
    auto c = std::make_unique<juce::Component> (name);
    c->setSize (w, h);
    return c;
}

/** The largest difference of neighbouring pixels' green along a row. */
int roughness (const juce::Image& image, int y)
{
    int most = 0;

    for (int x = 1; x < image.getWidth(); ++x)
        most = juce::jmax (most, std::abs (image.getPixelAt (x, y).getGreen() - image.getPixelAt (x - 1, y).getGreen()));

    return most;
}

TEST (CanvasScrollerGui, CtrlWheelZoomsWithinItsLimits)
{
    GraphRig t;
    auto& s = *t.scroller;
    EXPECT_FLOAT_EQ (s.getZoomFactor(), 1.0f);

    for (int i = 1; i <= 42; ++i)
        wheel (s, 0.0f, -0.1f);

    EXPECT_NEAR (s.getZoomFactor(), 0.16f, 1e-4f);
    wheel (s, 0.0f, -0.1f);
    EXPECT_FLOAT_EQ (s.getZoomFactor(), 0.15f); // 0.14 clamped

    for (int i = 0; i < 5; ++i)
        wheel (s, 0.0f, -1.0f);

    EXPECT_FLOAT_EQ (s.getZoomFactor(), 0.15f);
    wheel (s, 0.0f, 0.3f);
    EXPECT_NEAR (s.getZoomFactor(), 0.17f, 1e-4f);
    EXPECT_NEAR (t.graph().getTransform().mat00, 0.17f, 1e-4f);
    EXPECT_NEAR (t.graph().getTransform().mat11, 0.17f, 1e-4f);
    EXPECT_FLOAT_EQ (t.graph().getTransform().mat02, 0.0f);

    // Only a horizontal delta counts as down; without Ctrl nothing changes.
    wheel (s, 1.0f, 0.0f);
    EXPECT_NEAR (s.getZoomFactor(), 0.15f, 1e-4f);
    wheel (s, 0.0f, 1.0f, {});
    EXPECT_NEAR (s.getZoomFactor(), 0.15f, 1e-4f);

    // Up to the top and no further.
    for (int i = 0; i < 60; ++i)
        wheel (s, 0.0f, 1.0f);

    EXPECT_FLOAT_EQ (s.getZoomFactor(), 1.0f);

    // Through the window: the canvas and the viewport pass a Ctrl-wheel on to the scroller.
    juce::ModifierKeys::currentModifiers = ctrl;
    juce::MouseWheelDetails w {};
    w.deltaY = -0.2f;
    const auto onCanvas = s.getLocalPoint (&t.graph(), juce::Point<int> (30, 30)).toFloat();
    s.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, onCanvas, juce::Time::currentTimeMillis() + 1000, w);
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_NEAR (s.getZoomFactor(), 0.98f, 1e-4f);
}

TEST (CanvasScrollerGui, ASmallCanvasStaysCentredAndALargeOneStartsTopLeft)
{
    GraphRig t;
    auto& s = *t.scroller;
    auto& g = t.graph();

    const auto centred = [&]
    {
        const auto p = s.getViewport().getPosition();
        const int x = g.getWidth() < s.getWidth() ? (s.getWidth() - g.getWidth()) / 2 : 0;
        const int y = g.getHeight() < s.getHeight() ? (s.getHeight() - g.getHeight()) / 2 : 0;
        return p == juce::Point<int> (x, y);
    };

    ASSERT_LT (g.getWidth(), s.getWidth());
    ASSERT_LT (g.getHeight(), s.getHeight());
    EXPECT_TRUE (centred()) << s.getViewport().getPosition().toString();
    EXPECT_GT (s.getViewport().getX(), 0);

    for (auto size : { juce::Point<int> (1100, 990), juce::Point<int> (1301, 1111), juce::Point<int> (g.getWidth() + 1, g.getHeight() + 3) })
    {
        s.setSize (size.x, size.y);
        EXPECT_TRUE (centred()) << size.toString();
    }

    // The layout changes: the canvas shrinks and grows, the viewport follows.
    s.setSize (1200, 1000);
    t.chainNode().getValueTree().setProperty (PropertyIds::Folded, true, nullptr);
    t.settle();
    EXPECT_TRUE (centred());
    t.chainNode().getValueTree().setProperty (PropertyIds::Folded, false, nullptr);
    t.settle();
    EXPECT_TRUE (centred());

    // Smaller than the canvas: the viewport starts at the corner.
    s.setSize (200, 150);
    EXPECT_EQ (s.getViewport().getPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (s.getViewport().getBounds().getWidth(), 200);
}

TEST (CanvasScrollerGui, AZoomedOutCanvasIsCentredAsItShows)
{
    GraphRig t;
    auto& s = *t.scroller;
    auto& g = t.graph();

    for (int steps : { 25, 10, 7 })
    {
        for (int i = 0; i < steps; ++i)
            wheel (s, 0.0f, -0.1f);

        SCOPED_TRACE (s.getZoomFactor());
        ovra::test::ScopedWindow::pump (10);

        // The canvas as it shows, in the scroller: its middle is the scroller's middle.
        const auto shown = s.getLocalArea (&g, g.getLocalBounds());
        ASSERT_LT (shown.getWidth(), s.getWidth());
        EXPECT_NEAR (shown.getCentreX(), s.getWidth() / 2, 1) << shown.toString();
        EXPECT_NEAR (shown.getCentreY(), s.getHeight() / 2, 1) << shown.toString();
    }
}

TEST (CanvasScrollerGui, TheModalWindowFramesThePopupOverABlurredBackgroundAndTheVeil)
{
    GraphRig t;
    auto& s = *t.scroller;
    EXPECT_FALSE (s.getDark().isVisible());
    EXPECT_EQ (s.getDark().getParentComponent(), &s);

    auto content = popup (300, 160, "Edit Something");
    content->setWantsKeyboardFocus (true);
    auto* raw = content.get();
    const juce::Rectangle<int> target (80, 90, 120, 6);
    s.setCurrentModalWindow (content.release(), target);

    auto* holder = s.getCurrentModalWindow();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (holder->getContent(), raw);
    EXPECT_EQ (holder->getBounds(), juce::Rectangle<int> ((1200 - 320) / 2, (1000 - 212) / 2, 320, 212));
    EXPECT_EQ (raw->getBounds(), juce::Rectangle<int> (10, 42, 300, 160));
    EXPECT_TRUE (holder->isPlaced());
    EXPECT_TRUE (s.getDark().isVisible());
    EXPECT_EQ (s.getDark().holderArea, holder->getBounds());
    EXPECT_EQ (s.getDark().markedArea, target.toFloat());
    // The frame takes the focus for the popup inside: the canvas's keys stop while it is open.
    EXPECT_TRUE (raw->hasKeyboardFocus (false));
    EXPECT_FALSE (t.graph().hasKeyboardFocus (true));
    EXPECT_EQ (s.getIndexOfChildComponent (&s.getDark()) + 1, s.getIndexOfChildComponent (holder));

    // The background is what lay under the frame, blurred: smoother than the sharp grid it shows.
    const auto& background = holder->getBackground();
    ASSERT_TRUE (background.isValid());
    EXPECT_EQ (background.getBounds().getWidth(), 320);
    EXPECT_EQ (background.getBounds().getHeight(), 212);
    holder->setVisible (false);
    s.getDark().setVisible (false);
    const auto sharp = s.createComponentSnapshot (holder->getBounds(), true, 1.0f);
    holder->setVisible (true);
    s.getDark().setVisible (true);
    ASSERT_GT (roughness (sharp, 100), 8);
    EXPECT_LT (roughness (background, 100), roughness (sharp, 100));

    // The frame: its fill over the background, the title bar and the outline in white at 0x19.
    ovra::test::ScopedWindow::pump (20);
    const auto frame = snapshotOf (*holder);
    const auto fill = juce::Colour (background.getPixelAt (160, 205)).overlaidWith (Scroller::Holder::fillColour);
    EXPECT_TRUE (isNear (frame.getPixelAt (160, 205), fill, 4)) << frame.getPixelAt (160, 205).toDisplayString (true);
    const auto outline = juce::Colour (background.getPixelAt (0, 100)).overlaidWith (Scroller::Holder::fillColour).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    EXPECT_TRUE (isNear (frame.getPixelAt (0, 100), outline, 4));
    const auto title = juce::Colour (background.getPixelAt (4, 16)).overlaidWith (Scroller::Holder::fillColour).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
    EXPECT_TRUE (isNear (frame.getPixelAt (4, 16), title, 4));

    // The veil: its fill, the marked area over it, and the shadow beside the frame.
    const auto veil = snapshotOf (s.getDark());
    EXPECT_TRUE (isNear (veil.getPixelAt (5, 995), Scroller::Dark::veilColour, 3)) << veil.getPixelAt (5, 995).toDisplayString (true);
    EXPECT_TRUE (isNear (veil.getPixelAt (140, 93), Scroller::Dark::veilColour.overlaidWith (Scroller::Dark::markColour), 4))
        << veil.getPixelAt (140, 93).toDisplayString (true);
    const auto beside = veil.getPixelAt (holder->getX() - 3, holder->getBounds().getCentreY());
    EXPECT_GT (beside.getAlpha(), Scroller::Dark::veilColour.getAlpha()) << beside.toDisplayString (true);

    ovra::test::ScopedWindow::pump (20);
    EXPECT_TRUE (t.window->saveScreenshot (ovra::test::screenshotFile ("network_editor_modal_window")));

    // Opening another replaces the first, which is deleted with its popup.
    juce::Component::SafePointer<juce::Component> first (raw);
    s.setCurrentModalWindow (popup (100, 50).release(), {});
    EXPECT_EQ (first.getComponent(), nullptr);
    EXPECT_EQ (s.getCurrentModalWindow()->getBounds().getWidth(), 120);

    // A null popup only closes.
    s.setCurrentModalWindow (nullptr, target);
    EXPECT_EQ (s.getCurrentModalWindow(), nullptr);
    EXPECT_EQ (s.getDark().getParentComponent(), nullptr);
    EXPECT_FALSE (s.getDark().isVisible());
    EXPECT_TRUE (s.getDark().holderArea.isEmpty());
}

TEST (CanvasScrollerGui, APopupThatResizesItselfIsRefittedAndCentredAgain)
{
    GraphRig t;
    auto& s = *t.scroller;
    auto content = popup (200, 100);
    auto* raw = content.get();
    s.setCurrentModalWindow (content.release(), { 5, 5, 10, 10 });
    auto* holder = s.getCurrentModalWindow();

    // Moved aside first: the refit centres it again.
    holder->setTopLeftPosition (3, 4);
    raw->setSize (400, 260);
    EXPECT_EQ (holder->getBounds(), juce::Rectangle<int> ((1200 - 420) / 2, (1000 - 312) / 2, 420, 312));
    EXPECT_EQ (raw->getBounds(), juce::Rectangle<int> (10, 42, 400, 260));
    EXPECT_EQ (s.getDark().holderArea, holder->getBounds());

    // The blurred background is taken again at the new size.
    EXPECT_EQ (holder->getBackground().getBounds(), juce::Rectangle<int> (420, 312));

    // A frame smaller than its title bar gives the popup no room, never a negative size.
    holder->setSize (10, 20);
    EXPECT_EQ (raw->getWidth(), 0);
    EXPECT_EQ (raw->getHeight(), 0);
    EXPECT_EQ (holder->getWidth(), 20);
    EXPECT_EQ (holder->getHeight(), 52);
    s.setCurrentModalWindow (nullptr, {});
}

TEST (CanvasScrollerGui, TheFrameIsDraggedAnywhereAndTheShadowFollows)
{
    GraphRig t;
    auto& s = *t.scroller;
    s.setCurrentModalWindow (popup (200, 100).release(), { 40, 40, 20, 4 });
    auto* holder = s.getCurrentModalWindow();
    const auto start = holder->getPosition();

    const juce::Point<float> grab (50.0f, 12.0f);
    holder->mouseDown (mouseEvent (*holder, grab, grab));

    for (auto by : { juce::Point<float> (-100.0f, 30.0f), juce::Point<float> (-start.x - 150.0f, -start.y - 20.0f) })
    {
        // Each drag event is relative to where the frame is now.
        const auto now = holder->getPosition().toFloat();
        const auto p = grab + start.toFloat() + by - now;
        holder->mouseDrag (mouseEvent (*holder, p, grab));
        EXPECT_EQ (holder->getPosition(), start + by.toInt());
        EXPECT_EQ (s.getDark().holderArea, holder->getBounds());
        EXPECT_EQ (s.getDark().markedArea, juce::Rectangle<float> (40, 40, 20, 4));
    }

    // Partly out of the scroller on the left and the top.
    EXPECT_LT (holder->getX(), 0);
    EXPECT_LT (holder->getY(), 0);
    s.setCurrentModalWindow (nullptr, {});
}

TEST (CanvasScrollerGui, AVeilClickClosesTheWindowAndTheCanvasKeysWorkAtOnce)
{
    GraphRig t;
    auto& s = *t.scroller;
    s.toFront (true);
    ovra::test::ScopedWindow::pump (50);

    auto content = popup (200, 100);
    juce::Component::SafePointer<juce::Component> c (content.get());
    s.setCurrentModalWindow (content.release(), { 1, 2, 3, 4 });
    s.getDark().mouseDown (mouseEvent (s.getDark(), { 5.0f, 5.0f }, { 5.0f, 5.0f }));

    EXPECT_EQ (s.getCurrentModalWindow(), nullptr);
    EXPECT_EQ (c.getComponent(), nullptr);
    EXPECT_FALSE (s.getDark().isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return t.graph().hasKeyboardFocus (false); }));

    // A key through the X server reaches the canvas, which has the focus: Escape clears the selection.
    t.select ({ "B" });
    EXPECT_TRUE (t.key (juce::KeyPress::escapeKey));
    EXPECT_EQ (t.selection(), "");
}

TEST (CanvasScrollerGui, TheEditorShowsThroughOpenGLWithCablesAndAnOpenWindow)
{
    GraphRig t;
    auto& s = *t.scroller;
    EXPECT_TRUE (s.getOpenGLContext().isAttached());
    EXPECT_TRUE (pumpUntil ([&] { return s.getOpenGLContext().getRawContext() != nullptr; }));

    // A macro driving A's first knob, so that a cable shows in the picture.
    t.addMacro ("Macro");
    t.chainNode().getValueTree().setProperty (PropertyIds::ShowParameters, true, nullptr);
    t.node ("A").getParameter (0)->addConnectionFrom (createConnectionDragDescription ("chain", "Macro", false));
    t.settle();

    auto* chainView = t.graph().findNodeComponent (&t.chainNode());
    ASSERT_NE (chainView, nullptr);
    const auto target = s.getLocalArea (chainView, chainView->getLocalBounds().removeFromBottom (8));
    s.setCurrentModalWindow (popup (280, 120, "Create Node").release(), target);
    ovra::test::ScopedWindow::pump (100);
    EXPECT_TRUE (t.window->saveScreenshot (ovra::test::screenshotFile ("network_editor")));

    // Deleting the scroller detaches the context and deletes everything it holds.
    juce::Component::SafePointer<juce::Component> graph (&t.graph());
    t.window.reset();
    t.scroller.reset();
    EXPECT_EQ (graph.getComponent(), nullptr);
}
} // namespace CanvasScrollerGuiTest
