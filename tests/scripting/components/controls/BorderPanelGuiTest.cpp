// The border panel painted into images and checked by pixels: the default box and the popup's box
// with its close button, the recorded list with layers that blur their own picture or the parent's
// pixels, a handler that has gone, a live animation over everything, and a layer on a panel
// without area. Writes build/screenshots/border-panel.png.
#include "tests/scripting/components/wrappers/WrapperTestHelpers.h"
#include "tests/ui/lottie/LottieTestSupport.h"

#include "scripting/components/controls/BorderPanel.h"
#include "scripting/graphics/ScriptedDrawActions.h"

namespace BorderPanelGuiTest
{
using namespace ovra;
using namespace ovra::test;
namespace Draw = ScriptedDrawActions;
namespace Effects = ScriptedPostDrawActions;

const juce::Colour fill { 0xffff0000 }, border { 0xff0000ff }, green { 0xff00ff00 };

/** The panel as its parent's painting draws it, children (the close button) included. */
juce::Image picture (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** A panel with a flat red box and a blue border, of no radius, so that pixels tell the box. */
struct Panel
{
    Panel (int w, int h, float borderSize, bool popup)
    {
        bp.colour1 = bp.colour2 = fill;
        bp.borderColour = border;
        bp.borderSize = borderSize;
        bp.isPopupPanel = popup;
        bp.setSize (w, h);
    }

    DrawActions::Handler handler;
    BorderPanel bp { &handler };
};

/** Counts how often it is performed; wants a picture as a layer with effects does. */
struct CountingImageAction : public DrawActions::ActionBase
{
    void perform (juce::Graphics&) override { ++performed; }
    bool wantsCachedImage() const override { return true; }
    int performed = 0;
};

/** Records a layer holding a white rectangle on black and a blur (which mixes the colours, not
    the opacity), then, outside the layer, a green rectangle. */
void recordBlurredLayerThenPlainRectangle (DrawActions::Handler& h, bool drawOnParent)
{
    h.beginLayer (new DrawActions::ActionLayer (drawOnParent));
    h.addDrawAction (new Draw::fillAll (juce::Colours::black));
    h.addDrawAction (new Draw::setColour (juce::Colours::white));
    h.addDrawAction (new Draw::fillRect ({ 40.0f, 10.0f, 20.0f, 30.0f }));
    h.addPostAction (new Effects::guassianBlur (8));
    h.endLayer();
    h.addDrawAction (new Draw::setColour (green));
    h.addDrawAction (new Draw::fillRect ({ 55.0f, 20.0f, 10.0f, 10.0f }));
    h.flush();
}

TEST (BorderPanel, TheDefaultBoxKeepsHalfABorderFromTheEdgesAndAPopupLeavesRoomForItsCloseButton)
{
    struct Case
    {
        int w, h;
        float borderSize;
        bool popup;
        juce::Rectangle<float> box;
    };

    const Case cases[] = {
        { 100, 50, 2.0f, false, { 1.0f, 1.0f, 98.0f, 48.0f } },
        { 100, 50, 1.0f, true, { 12.5f, 12.5f, 75.0f, 25.0f } },
        { 2, 50, 2.0f, false, {} },    // nothing left of the width
        { 25, 50, 1.0f, true, {} },    // the popup's margins take it all
        { 100, 50, -1.0f, false, {} }, // a border the box cannot hold
        { 100, 50, std::numeric_limits<float>::quiet_NaN(), false, {} },
        { 100, 50, std::numeric_limits<float>::infinity(), false, {} },
    };

    for (const auto& c : cases)
    {
        Panel p (c.w, c.h, c.borderSize, c.popup);
        const auto where = juce::String (c.w) + " x " + juce::String (c.h) + ", border " + juce::String (c.borderSize)
                           + (c.popup ? ", popup" : "");
        EXPECT_EQ (p.bp.getDefaultBoxArea(), c.box) << where;

        const auto image = picture (p.bp);

        if (c.box.isEmpty())
        {
            // Not even the close button of a popup is drawn where nothing is: nothing but it.
            for (int y = p.bp.getCloseButton().isVisible() ? 24 : 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << where << " at " << x << ", " << y;

            continue;
        }

        // The border line is centred on the box's edge: whole pixels of border where it covers
        // them, the fill inside, nothing outside.
        const auto b = c.box;
        const int left = (int) std::floor (b.getX() - c.borderSize * 0.5f), inner = (int) std::ceil (b.getX() + c.borderSize * 0.5f);
        const int bottom = (int) std::ceil (b.getBottom() + c.borderSize * 0.5f);
        const int midY = (int) b.getCentreY();

        EXPECT_EQ (image.getPixelAt (left, midY), border) << where;
        EXPECT_EQ (image.getPixelAt (inner - 1, midY), border) << where;
        EXPECT_EQ (image.getPixelAt (inner, midY), fill) << where;
        EXPECT_EQ (image.getPixelAt (20, bottom - 1), border) << where;
        EXPECT_EQ (image.getPixelAt (20, bottom - 2 - (int) c.borderSize), fill) << where;

        if (left > 0)
        {
            EXPECT_EQ (image.getPixelAt (left - 1, midY).getAlpha(), 0) << where;
        }

        if (bottom < c.h)
        {
            EXPECT_EQ (image.getPixelAt (20, bottom).getAlpha(), 0) << where;
        }

        EXPECT_EQ (p.bp.getCloseButton().isVisible(), c.popup) << where;

        if (c.popup)
        {
            EXPECT_EQ (p.bp.getCloseButton().getBounds(), juce::Rectangle<int> (76, 0, 24, 24));
            EXPECT_GT (image.getPixelAt (93, 12).getAlpha(), 0) << "the close button is drawn";
        }
    }
}

TEST (BorderPanel, ABlurredLayerIsDrawnFirstAndAPlainRectangleSharpOverIt)
{
    Panel p (100, 50, 1.0f, false);
    p.bp.isUsingCustomPaintRoutine = true;
    recordBlurredLayerThenPlainRectangle (p.handler, false);

    const auto image = picture (p.bp);
    writePng (image, "border-panel");

    // The white rectangle spreads beyond its edge at x 40 ...
    const auto spread = image.getPixelAt (37, 25);
    EXPECT_GT (spread.getRed(), 0);
    EXPECT_LT (spread.getRed(), 255);
    EXPECT_EQ (image.getPixelAt (10, 25), juce::Colour (0xff000000)) << "far from it the layer's black";

    // ... and the green one, drawn after the layer, keeps its edge at x 55.
    EXPECT_EQ (image.getPixelAt (55, 25), green);
    EXPECT_EQ (image.getPixelAt (64, 25), green);
    EXPECT_GT (image.getPixelAt (54, 25).getBlue(), 200) << "the white layer, not green, left of it";
}

TEST (BorderPanel, ALayerOnTheParentBlursThePixelsUnderThePanelWithoutThePanelItself)
{
    // Red left of x 50, blue right of it.
    struct Parent : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::red);
            g.setColour (juce::Colours::blue);
            g.fillRect (50, 0, 50, 50);
        }
    } parent;

    parent.setSize (100, 50);
    Panel p (100, 50, 1.0f, false);
    p.bp.isUsingCustomPaintRoutine = true;
    parent.addAndMakeVisible (p.bp);

    // A green stripe before the layer: it would show, blurred, if the panel drew itself into the
    // parent's picture.
    p.handler.addDrawAction (new Draw::setColour (green));
    p.handler.addDrawAction (new Draw::fillRect ({ 20.0f, 0.0f, 10.0f, 50.0f }));
    p.handler.beginLayer (new DrawActions::ActionLayer (true));
    p.handler.addPostAction (new Effects::guassianBlur (6));
    p.handler.endLayer();
    p.handler.flush();

    const auto image = picture (parent);

    EXPECT_EQ (image.getPixelAt (25, 25), juce::Colour (juce::Colours::red)) << "the parent's pixels cover the stripe, unblurred far from the edge";
    EXPECT_EQ (image.getPixelAt (95, 25), juce::Colour (juce::Colours::blue));

    const auto atEdge = image.getPixelAt (50, 25);
    EXPECT_GT (atEdge.getRed(), 40) << "red and blue mix at the edge";
    EXPECT_GT (atEdge.getBlue(), 40);
    EXPECT_EQ (atEdge.getGreen(), 0);
}

TEST (BorderPanel, WithTheHandlerGoneOnlyTheOpaqueFillIsPainted)
{
    for (const bool opaque : { true, false })
    {
        auto handler = std::make_unique<DrawActions::Handler>();
        BorderPanel bp (handler.get());
        bp.setSize (100, 50);
        bp.isUsingCustomPaintRoutine = true;
        bp.setOpaque (opaque);
        handler->addDrawAction (new Draw::fillAll (green));
        handler->flush();
        ASSERT_EQ (picture (bp).getPixelAt (50, 25), green);

        handler.reset();
        const auto image = picture (bp);

        for (const auto point : { juce::Point<int> (0, 0), juce::Point<int> (50, 25), juce::Point<int> (99, 49) })
            EXPECT_EQ (image.getPixelAt (point.x, point.y), opaque ? juce::Colour (0xff000000) : juce::Colour())
                << (opaque ? "opaque" : "not opaque");
    }
}

TEST (BorderPanel, ALiveAnimationHidesTheListAndTheBox)
{
    FakePlayer player (10, 30.0);

    for (const bool usesList : { true, false })
    {
        Panel p (100, 50, 2.0f, false);
        p.bp.isUsingCustomPaintRoutine = usesList;
        p.handler.addDrawAction (new Draw::fillAll (juce::Colours::white));
        p.handler.flush();

        auto animation = std::make_unique<RLottieAnimation> (&player, redRectangleAnimation());
        animation->setSize (100, 50);
        p.bp.animation = std::make_shared<SharedAnimation> (std::move (animation));

        // The stand-in player paints everything green.
        for (const auto point : { juce::Point<int> (0, 0), juce::Point<int> (1, 25), juce::Point<int> (50, 25) })
            EXPECT_EQ (picture (p.bp).getPixelAt (point.x, point.y), green) << (usesList ? "list" : "box");

        p.bp.animation = nullptr;
        EXPECT_EQ (picture (p.bp).getPixelAt (50, 25), usesList ? juce::Colour (juce::Colours::white) : fill)
            << "the animation gone, the " << (usesList ? "list" : "box") << " shows again";
    }
}

TEST (BorderPanel, AnActionThatNeedsAPictureIsLeftOutWhileThePanelHasNoArea)
{
    for (const auto size : { juce::Point<int> (0, 50), juce::Point<int> (100, 0), juce::Point<int> (100, 50) })
    {
        Panel p (size.x, size.y, 1.0f, false);
        p.bp.isUsingCustomPaintRoutine = true;
        auto* counter = new CountingImageAction();
        p.handler.addDrawAction (counter);
        recordBlurredLayerThenPlainRectangle (p.handler, false);

        // Painted directly, onto a context larger than the panel.
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        {
            juce::Graphics g (image);
            p.bp.paint (g);
        }

        const bool hasArea = size.x > 0 && size.y > 0;
        const auto list = DrawActions::Handler::getActionListCopy (&p.handler);
        ASSERT_EQ (list.size(), 4);
        auto* layer = list[1].get();
        ASSERT_TRUE (layer->wantsCachedImage());

        EXPECT_EQ (counter->performed, hasArea ? 1 : 0) << size.toString();
        EXPECT_EQ (layer->cachedImage.isValid(), hasArea) << size.toString();
        EXPECT_EQ (image.getPixelAt (37, 25).getRed() > 0, hasArea) << "the blurred layer: " << size.toString();
        EXPECT_EQ (image.getPixelAt (60, 25), green) << "the plain commands are drawn all the same: " << size.toString();
    }
}
} // namespace BorderPanelGuiTest
