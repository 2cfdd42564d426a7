// Displays of wrapped objects under Xvfb: the display base with a null object and with an object
// that goes away, and the editor component of a wrapped node with its display, painted into
// images (a screenshot goes to screenshots/).
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"
#include "tests/support/GuiTestSupport.h"

#include "nodegraph/editor/DefaultParameterNodeComponent.h"

namespace WrapperNodeGuiTest
{
using namespace vennet;
using namespace vennet::test;

// Compared exactly with painted pixels, so it has to equal the colour the test display fills
// itself with; it is fully opaque.
const juce::Colour displayColour (0xff20c040);

juce::Image paintOf (juce::Component& c)
{
    // The size is held at 1 or more, so a component without a size still gives a valid image. The
    // image starts cleared, which lets a test read alpha 0 as "nothing was painted here".
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

TEST (DisplayBaseGui, ANullObjectStillTicksAndPaintsNothingOfIt)
{
    // Declared before the display, so it outlives it; the display unregisters its timer when it is
    // deleted.
    ovra::PooledUIUpdater updater;
    TestDisplay d (nullptr, &updater);
    d.setSize (64, 32);
    EXPECT_TRUE (d.isTimerRunning());
    EXPECT_EQ (d.getObject(), nullptr);

    // Ticks are made by hand and no message loop runs in between, so the counts below can be
    // exact.
    for (int i = 0; i < 3; ++i)
        updater.timerCallback();

    EXPECT_EQ (d.getNumTicks(), 3);
    // The timer counts its ticks with or without an object, but a refresh needs one.
    EXPECT_EQ (d.refreshes, 0);
    EXPECT_EQ (paintOf (d).getPixelAt (32, 16).getAlpha(), 0);
}

TEST (DisplayBaseGui, DisplaysOfOneObjectFindItGoneTogetherAndThenDoNothing)
{
    ovra::PooledUIUpdater updater;
    auto object = std::make_unique<DisplayObject>();
    auto a = std::make_unique<TestDisplay> (object.get(), &updater);
    auto b = std::make_unique<TestDisplay> (object.get(), &updater);
    a->setSize (16, 16);
    b->setSize (16, 16);

    updater.timerCallback();
    EXPECT_EQ (a->refreshes, 1);
    EXPECT_EQ (b->refreshes, 1);
    // Both displays hold the same reference to the object, so deleting the object empties it for
    // both at once and neither has to be told.
    EXPECT_EQ (a->getObjectReference(), b->getObjectReference());
    EXPECT_EQ (paintOf (*a).getPixelAt (8, 8), displayColour);

    object = nullptr;
    EXPECT_EQ (a->getObjectReference().get(), nullptr);
    EXPECT_EQ (b->getObjectReference().get(), nullptr);

    updater.timerCallback();
    updater.timerCallback();
    // One tick before the deletion and two after it make 3, while refreshes stays at the 1 from
    // the time the object existed.
    EXPECT_EQ (a->getNumTicks(), 3);
    EXPECT_EQ (a->refreshes, 1);
    EXPECT_EQ (b->refreshes, 1);
    EXPECT_EQ (paintOf (*b).getPixelAt (8, 8).getAlpha(), 0);

    // Deleting a display unregisters its timer; the other keeps ticking.
    a = nullptr;
    updater.timerCallback();
    // Three ticks from before and the one just made. A display that stayed registered after its
    // deletion would be called here through a dangling pointer.
    EXPECT_EQ (b->getNumTicks(), 4);
    EXPECT_TRUE (b->isTimerRunning());
}

TEST (WrapperNodeGui, EditorComponentsCarryTheirOwnSizedDisplay)
{
    NetworkRig t;
    auto* node = t.add ("test.display", "d");
    ASSERT_NE (node, nullptr);

    // The caller owns each created component. Two are made from one node to show that they do not
    // share a display.
    std::unique_ptr<juce::Component> first (node->createEditorComponent());
    std::unique_ptr<juce::Component> second (node->createEditorComponent());
    auto* a = dynamic_cast<DefaultParameterNodeComponent*> (first.get());
    auto* b = dynamic_cast<DefaultParameterNodeComponent*> (second.get());
    ASSERT_TRUE (a != nullptr && b != nullptr);
    ASSERT_TRUE (a->getExtraComponent() != nullptr && b->getExtraComponent() != nullptr);
    EXPECT_NE (a->getExtraComponent(), b->getExtraComponent());

    for (auto* view : { a, b })
    {
        auto* display = view->getExtraComponent();
        EXPECT_EQ (display->getWidth(), 512);
        EXPECT_EQ (display->getHeight(), 60);
        EXPECT_TRUE (display->isVisible());
        // The last child is the topmost one in JUCE, so nothing else in the view covers the
        // display.
        EXPECT_EQ (view->getIndexOfChildComponent (display), view->getNumChildComponents() - 1);
        EXPECT_EQ (view->getNumSliders(), 8);

        // The node's canvas size: the display and two rows of knobs below the header, inside a
        // margin of 10.
        EXPECT_EQ (view->getBounds().getWidth(), 512 + 20);
        // Header 24, display 60, two knob rows of 66 and the margin on both sides: 24 + 60 + 132 +
        // 20 = 236.
        EXPECT_EQ (view->getBounds().getHeight(), 24 + 60 + 2 * 66 + 20);
    }

    // Declared after the components, so the window goes away before the component it shows.
    ovra::test::ScopedWindow window (*a, a->getWidth(), a->getHeight());
    ovra::test::ScopedWindow::pump (100);
    window.saveScreenshot (ovra::test::screenshotFile ("wrapped-node-editor"));

    const auto image = paintOf (*a);
    const auto displayTop = a->getExtraComponent()->getY();
    EXPECT_EQ (displayTop, 10 + 24);
    // The display starts at 34, below margin and header, and the knobs follow directly at 34 + 60
    // = 94.
    EXPECT_EQ (a->getSlider (0)->getY(), displayTop + 60);
    EXPECT_EQ (image.getPixelAt (256, displayTop + 30), displayColour);
    EXPECT_EQ (image.getPixelAt (500, displayTop + 5), displayColour);
    // Five pixels above the display lies the header, which shows that the display does not paint
    // beyond its top edge.
    EXPECT_NE (image.getPixelAt (256, displayTop - 5), displayColour);

    // Replacing the extra component deletes the one held.
    juce::Component::SafePointer<juce::Component> old (b->getExtraComponent());
    // The view takes over the new component. A SafePointer turns null when its component is
    // deleted, which makes the deletion of the old one visible.
    b->setExtraComponent (new juce::Component());
    EXPECT_EQ (old.getComponent(), nullptr);
}
} // namespace WrapperNodeGuiTest
