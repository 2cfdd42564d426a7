// Recorded drawing performed into images: every command draws exactly what the same call made
// directly on a juce::Graphics draws, and layers with post-draw effects (desaturation, noise,
// blurs with their kernels and kept set-ups, masks) act on their own picture only. Writes a
// sheet of recorded drawings to build/screenshots/recorded-drawing.png.
#include "tests/scripting/graphics/GraphicsTestHelpers.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "vq_core/fonts/EmbeddedFonts.h"

namespace DrawActionsGuiTest
{
using namespace ovra;
using namespace ovra::test;
using G = ScriptingObjects::GraphicsObject;
namespace A = ScriptedDrawActions;

// The size of every test picture. Areas written out as 64 and 48 in the cases below are these
// numbers repeated by hand, so a change here must be made there too.
constexpr int width = 64, height = 48;

// Wraps values in the array form the Graphics methods take for areas, points and gradients.
// Integers and doubles may be mixed, as in { 5.5, 6, 20, 10 }.
juce::var arr (std::initializer_list<juce::var> v) { return juce::Array<juce::var> (v); }

// The last argument clears the pixels. Comparisons and anyPixel rely on an untouched pixel having
// an alpha of 0.
juce::Image blank() { return juce::Image (juce::Image::ARGB, width, height, true); }

/** Paints a published list as the panel's painter will: a command that wants an image gets a
    cleared one of the target's size, draws into it, and the image is composited in place. */
void paintList (const DrawActions::ActionBase::List& list, juce::Image& target)
{
    // One context serves the whole list, because a recorded colour, font or transform is a command
    // of its own and has to stay in force for the commands after it.
    juce::Graphics g (target);

    for (auto* a : list)
    {
        // The command itself decides whether it needs a picture: a layer with effects does, while
        // a layer without them draws straight onto the target like a plain command.
        if (a->wantsCachedImage())
        {
            // The picture is kept on the command, where perform finds it. A new cleared one is
            // made at each paint, so painting the same list twice does not draw over the result of
            // the first time.
            a->cachedImage = juce::Image (juce::Image::ARGB, target.getWidth(), target.getHeight(), true);

            {
                // The inner braces end this context before the picture is read, since some juce
                // renderers finish their drawing only when the context is destroyed.
                juce::Graphics layerContext (a->cachedImage);
                a->perform (layerContext);
            }

            // The picture has the target's full size, so it goes to the origin without an offset.
            // juce draws images with the context's current opacity, so a colour or opacity set
            // earlier in the list also affects how a layer is composited.
            g.drawImageAt (a->cachedImage, 0, 0);
        }
        else
        {
            a->perform (g);
        }
    }
}

/** Records with the panel's Graphics object, flushes and paints into a blank image. */
juce::Image recorded (GraphicsTree& t, const std::function<void (G&)>& record)
{
    // Drops whatever an earlier script run or recording left pending, so that the picture shows
    // the commands of this call alone.
    t.handler().clearPending();
    record (t.g());
    // getActionListCopy returns the published list, so without the flush paintList would draw what
    // the previous call published.
    t.handler().flush();
    auto image = blank();
    paintList (Handler::getActionListCopy (&t.handler()), image);
    return image;
}

// Makes the expected picture without the recording classes. juce::Image is a shared handle, so the
// returned image holds the pixels g drew, and g is gone by the time the caller reads them.
juce::Image direct (const std::function<void (juce::Graphics&)>& draw)
{
    auto image = blank();
    juce::Graphics g (image);
    draw (g);
    return image;
}

// Looks at alpha only, so opaque black counts as drawn. The tests use it to make sure that two
// pictures are not equal merely because both are blank.
bool anyPixel (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return true;
    return false;
}

// One drawing expressed twice: record goes through the Graphics object, draw makes the same
// picture with plain juce calls. Each side starts with a fresh context, so a case must set every
// colour, font or transform it depends on, or leave it at juce's default on both sides.
struct CommandCase
{
    const char* name;
    std::function<void (G&)> record;
    std::function<void (juce::Graphics&)> draw;
};

// Runs each case both ways and compares the pictures pixel by pixel. The commands that these cases
// do not reach are built by hand afterwards and compared in the same manner.
TEST (RecordedDrawing, EveryCommandDrawsWhatTheDirectCallDraws)
{
    GraphicsTree t;
    const juce::Colour blue (0xff3080c0), dark (0xff204060), white (0xffffffff);
    // The same colours as script values. They are 64-bit integers because 0xff3080c0 does not fit
    // a signed 32-bit int, and a floating-point value would be converted to transparent black.
    const juce::var blueVar ((juce::int64) 0xff3080c0), darkVar ((juce::int64) 0xff204060), whiteVar ((juce::int64) 0xffffffff);

    // The path lives in the script, so that the cases pass the same kind of object a script would
    // pass. Its bounds are 10 by 10 from the origin, and neither side may be 0 because scaledPath
    // divides by both.
    ASSERT_TRUE (t.draw ("path.startNewSubPath(0, 0); path.lineTo(10, 4); path.quadraticTo(4, 8, 2, 10); path.closeSubPath();").wasOk());
    const juce::var pathVar = t.eval ("path");
    // Works out the expected stretching independently: move the bounds to the origin, scale, then
    // move to the area. Scaling has to come before the last move, or the area's position would be
    // scaled too. For { 10, 10, 30, 20 } the factors are 3 and 2, so the point (10, 4) becomes
    // (30, 8) and ends at (40, 18).
    const auto scaledPath = [&] (juce::Rectangle<float> area)
    {
        auto p = t.path().getPath();
        const auto b = p.getBounds();
        p.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getY())
                              .scaled (area.getWidth() / b.getWidth(), area.getHeight() / b.getHeight())
                              .translated (area.getX(), area.getY()));
        return p;
    };
    // The same name and height the drawText case gives to setFont, so that case also checks how a
    // font name is looked up.
    const auto font = t.mc.getFontFromString ("Oxygen Bold", 18.0f);

    // The argument orders differ on purpose: the script's drawLine takes both x values before both
    // y values, so (3, 50, 4, 40) is juce's line from (3, 4) to (50, 40). Fractions such as 5.5
    // put an edge inside a pixel, where a coordinate rounded on the way would change the
    // antialiasing. drawAlignedText sets no font, so both sides use the context's default.
    const CommandCase cases[] = {
        { "fillAll", [&] (G& g) { g.fillAll (darkVar); }, [&] (juce::Graphics& g) { g.fillAll (dark); } },
        { "fillRect", [&] (G& g) { g.setColour (blueVar); g.fillRect (arr ({ 5.5, 6, 20, 10 })); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.fillRect (juce::Rectangle<float> (5.5f, 6, 20, 10)); } },
        { "setOpacity", [&] (G& g) { g.setColour (blueVar); g.setOpacity (0.4); g.fillRect (arr ({ 2, 2, 30, 30 })); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.setOpacity (0.4f); g.fillRect (juce::Rectangle<float> (2, 2, 30, 30)); } },
        { "drawRect", [&] (G& g) { g.setColour (blueVar); g.drawRect (arr ({ 4, 4, 30, 20 }), 2.5); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.drawRect (juce::Rectangle<float> (4, 4, 30, 20), 2.5f); } },
        { "drawRoundedRectangle", [&] (G& g) { g.setColour (blueVar); g.drawRoundedRectangle (arr ({ 4, 4, 50, 30 }), 6, 2); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.drawRoundedRectangle (juce::Rectangle<float> (4, 4, 50, 30), 6, 2); } },
        { "fillRoundedRectangle", [&] (G& g) { g.setColour (blueVar); g.fillRoundedRectangle (arr ({ 4, 4, 50, 30 }), 8); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.fillRoundedRectangle (juce::Rectangle<float> (4, 4, 50, 30), 8); } },
        { "fillEllipse", [&] (G& g) { g.setColour (blueVar); g.fillEllipse (arr ({ 3, 5, 40, 30 })); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.fillEllipse (juce::Rectangle<float> (3, 5, 40, 30)); } },
        { "drawEllipse", [&] (G& g) { g.setColour (blueVar); g.drawEllipse (arr ({ 3, 5, 40, 30 }), 3); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.drawEllipse (juce::Rectangle<float> (3, 5, 40, 30), 3); } },
        { "drawLine", [&] (G& g) { g.setColour (blueVar); g.drawLine (3, 50, 4, 40, 2.5); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.drawLine (3, 4, 50, 40, 2.5f); } },
        { "drawHorizontalLine", [&] (G& g) { g.setColour (blueVar); g.drawHorizontalLine (10, 5.5, 40.25); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.drawHorizontalLine (10, 5.5f, 40.25f); } },
        { "setGradientFill", [&] (G& g) { g.setGradientFill (arr ({ darkVar, 0, 0, whiteVar, 60, 40 })); g.fillRect (arr ({ 0, 0, 64, 48 })); },
          [&] (juce::Graphics& g) { g.setGradientFill (juce::ColourGradient (dark, 0, 0, white, 60, 40, false)); g.fillRect (juce::Rectangle<float> (0, 0, 64, 48)); } },
        { "drawText", [&] (G& g) { g.setColour (whiteVar); g.setFont ("Oxygen Bold", 18); g.drawText ("Hello there", arr ({ 0, 0, 64, 48 })); },
          [&] (juce::Graphics& g) { g.setColour (white); g.setFont (font); g.drawText ("Hello there", juce::Rectangle<float> (0, 0, 64, 48), juce::Justification::centred, true); } },
        { "drawAlignedText", [&] (G& g) { g.setColour (whiteVar); g.drawAlignedText ("ab", arr ({ 0, 0, 64, 48 }), "bottomRight"); },
          [&] (juce::Graphics& g) { g.setColour (white); g.drawText ("ab", juce::Rectangle<float> (0, 0, 64, 48), juce::Justification::bottomRight, true); } },
        { "rotate", [&] (G& g) { g.setColour (blueVar); g.rotate (0.3, arr ({ 32, 24 })); g.fillRect (arr ({ 16, 16, 30, 12 })); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.addTransform (juce::AffineTransform::rotation (0.3f, 32, 24)); g.fillRect (juce::Rectangle<float> (16, 16, 30, 12)); } },
        { "fillPath", [&] (G& g) { g.setColour (blueVar); g.fillPath (pathVar, arr ({ 10, 10, 30, 20 })); },
          [&] (juce::Graphics& g) { g.setColour (blue); g.fillPath (scaledPath ({ 10, 10, 30, 20 })); } },
        { "drawPath", [&] (G& g) { g.setColour (blueVar); g.drawPath (pathVar, arr ({ 10, 10, 40, 30 }), 2); },
          [&] (juce::Graphics& g)
          {
              g.setColour (blue);
              // Joints and line ends are part of the comparison: rounded ones would give different
              // pixels at the corners.
              g.strokePath (scaledPath ({ 10, 10, 40, 30 }), juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
          } },
        { "fillTriangle", [&] (G& g) { g.setColour (blueVar); g.fillTriangle (arr ({ 10, 5, 40, 30 }), 0); },
          [&] (juce::Graphics& g)
          {
              juce::Path p;
              // The corners follow from the area { 10, 5, 40, 30 }: the top is at x = 10 + 40 / 2
              // = 30, and the base runs from x = 10 to 50 at y = 5 + 30 = 35.
              p.addTriangle (30, 5, 50, 35, 10, 35);
              g.setColour (blue);
              g.fillPath (p);
          } },
        { "drawDropShadow", [&] (G& g) { g.drawDropShadow (arr ({ 10, 10, 30, 20 }), juce::var ((juce::int64) 0xc0000000), 8); },
          [&] (juce::Graphics& g) { juce::DropShadow (juce::Colour (0xc0000000), 8, {}).drawForRectangle (g, { 10, 10, 30, 20 }); } },
        { "drawImage placeholder", [&] (G& g) { g.drawImage ("none", arr ({ 8, 8, 48, 30 }), 0, 0); },
          [&] (juce::Graphics& g)
          {
              // No image called "none" is loaded, so the expected picture is the placeholder. The
              // frame and the text come after the grey fill, which would otherwise cover them.
              const juce::Rectangle<float> r (8, 8, 48, 30);
              g.setColour (juce::Colour (0xff808080));
              g.fillRect (r);
              g.setColour (juce::Colours::black);
              g.drawRect (r, 1.0f);
              g.setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold).withHeight (14.0f));
              g.drawText ("XXX", r, juce::Justification::centred, true);
          } },
    };

    for (const auto& c : cases)
    {
        const auto a = recorded (t, c.record), b = direct (c.draw);
        // Without this check a case in which neither side draws anything would pass.
        EXPECT_TRUE (anyPixel (b)) << c.name;
        // firstDifference gives an empty text for equal pictures, so a failure prints what it
        // found along with the name of the case.
        EXPECT_EQ (firstDifference (a, b), "") << c.name;
    }

    // The commands the Graphics object records only for panel images, and the shadow from alpha,
    // performed directly.
    juce::Image strip (juce::Image::ARGB, 16, 32, true);
    // Two frames of 16 by 16 stacked in one image, green above orange, so that the colour drawn
    // tells which frame was taken.
    strip.clear ({ 0, 16, 16, 16 }, juce::Colours::orange);
    strip.clear ({ 0, 0, 16, 16 }, juce::Colours::green);

    // The scale of 0.5 turns the 32 by 32 target into 16 by 16 source pixels, and the offset of 16
    // starts them at the second frame. That is the source area { 0, 16, 16, 16 } spelled out in
    // the direct call.
    const auto stripCommand = direct ([&] (juce::Graphics& g) { A::drawImage (strip, { 4, 4, 32, 32 }, 0.5f, 16).perform (g); });
    const auto stripDirect = direct ([&] (juce::Graphics& g) { g.drawImage (strip, 4, 4, 32, 32, 0, 16, 16, 16); });
    EXPECT_EQ (firstDifference (stripCommand, stripDirect), "");
    // Target pixel (10, 10) is 6 below the area's top, about 3 source pixels into the frame that
    // starts at y = 16, well away from the green one.
    EXPECT_EQ (stripCommand.getPixelAt (10, 10), juce::Colours::orange) << "the second frame of the strip";

    const auto within = direct ([&] (juce::Graphics& g) { A::drawImageWithin (strip, { 0, 0, 64, 48 }).perform (g); });
    // Here the proportions are kept: the strip of 16 by 32 grows by 48 / 32 = 1.5 to 24 by 48 and
    // is centred at x = 20.
    const auto withinDirect = direct ([&] (juce::Graphics& g)
                                      { g.drawImageWithin (strip, 0, 0, 64, 48, juce::RectanglePlacement::centred, false); });
    EXPECT_EQ (firstDifference (within, withinDirect), "");

    A::addDropShadowFromAlpha shadow (juce::DropShadow (juce::Colours::black, 6, {}));
    // The test plays the painter's part and supplies the picture whose alpha casts the shadow. It
    // must be set before perform is called.
    shadow.cachedImage = blank();
    shadow.cachedImage.clear ({ 20, 14, 20, 16 }, juce::Colours::white);
    const auto fromAlpha = direct ([&] (juce::Graphics& g) { shadow.perform (g); });
    const auto fromAlphaDirect = direct ([&] (juce::Graphics& g) { juce::DropShadow (juce::Colours::black, 6, {}).drawForImage (g, shadow.cachedImage); });
    EXPECT_EQ (firstDifference (fromAlpha, fromAlphaDirect), "");
    EXPECT_TRUE (anyPixel (fromAlpha));

    // A blank picture (what the painter gives a shadow outside a layer) casts no shadow.
    shadow.cachedImage = blank();
    EXPECT_FALSE (anyPixel (direct ([&] (juce::Graphics& g) { shadow.perform (g); })));

    // drawHorizontalLine(5, 10, 10) draws nothing.
    EXPECT_FALSE (anyPixel (recorded (t, [] (G& g) { g.setColour ((juce::int64) 0xffffffff); g.drawHorizontalLine (5, 10, 10); })));
}

// Compares layers with the same drawing made without one. The red ellipse in plain is the
// reference for noise, masks and layers that get no image, so those blocks have to repeat exactly
// its colour and area.
TEST (RecordedDrawing, LayerEffectsActOnTheLayersPictureOnly)
{
    GraphicsTree t;
    const juce::var red ((juce::int64) 0xffff0000), white ((juce::int64) 0xffffffff), green ((juce::int64) 0xff00ff00);

    // Desaturating pure red gives 85 grey, white stays white; what follows endLayer is not desaturated.
    auto grey = recorded (t, [&] (G& g)
    {
        // Whatever is recorded up to endLayer goes into the layer. Its effects run on the layer's
        // picture once the layer's drawing commands have been performed.
        g.beginLayer (false);
        g.setColour (red);
        g.fillRect (arr ({ 0, 0, 32, 48 }));
        g.setColour (white);
        g.fillRect (arr ({ 32, 0, 32, 24 }));
        g.desaturate();
        g.endLayer();
        g.setColour (green);
        // Fills the quarter the layer left clear, so its colour can only come from this command.
        g.fillRect (arr ({ 32, 24, 32, 24 }));
    });
    // The grey is the plain average of the channels, (255 + 0 + 0) / 3 = 85. A weighting by
    // brightness would give another value for red.
    EXPECT_EQ (grey.getPixelAt (5, 5), juce::Colour (85, 85, 85));
    EXPECT_EQ (grey.getPixelAt (40, 5), juce::Colours::white);
    EXPECT_EQ (grey.getPixelAt (40, 40), juce::Colour (0xff00ff00));

    // Noise of 0 changes nothing.
    const auto plain = recorded (t, [&] (G& g) { g.setColour (red); g.fillEllipse (arr ({ 4, 4, 40, 30 })); });
    // An amount of 0 is still recorded as an effect, so this layer does get its own picture.
    // Equality therefore also shows that the ellipse's half-transparent edge pixels survive being
    // drawn into a layer and composited.
    const auto noisy = recorded (t, [&] (G& g)
    {
        g.beginLayer (false);
        g.setColour (red);
        g.fillEllipse (arr ({ 4, 4, 40, 30 }));
        g.addNoise (0);
        g.endLayer();
    });
    EXPECT_EQ (firstDifference (plain, noisy), "");

    // A layer without effects gets no image and draws straight onto the target.
    t.handler().clearPending();
    // Recorded by hand instead of through recorded(), because the published list itself is
    // examined as well as the picture.
    t.g().beginLayer (false);
    t.g().setColour (red);
    t.g().fillEllipse (arr ({ 4, 4, 40, 30 }));
    t.g().endLayer();
    t.handler().flush();
    const auto list = Handler::getActionListCopy (&t.handler());
    ASSERT_EQ (list.size(), 1);
    EXPECT_FALSE (list[0]->wantsCachedImage());
    auto straight = blank();
    paintList (list, straight);
    // Equal pixels alone would not tell the two ways of painting apart; the missing image shows
    // that the layer went straight to the target.
    EXPECT_FALSE (list[0]->cachedImage.isValid());
    EXPECT_EQ (firstDifference (straight, plain), "");

    // applyMask with an empty path clears the layer; inverted it leaves it.
    ASSERT_TRUE (t.draw ("path.clear();").wasOk());
    const auto path = t.eval ("path");
    const auto masked = [&] (bool invert)
    {
        return recorded (t, [&] (G& g)
        {
            g.beginLayer (false);
            g.setColour (red);
            g.fillEllipse (arr ({ 4, 4, 40, 30 }));
            // The area covers the whole picture, so the outcome depends only on the path and on
            // invert.
            g.applyMask (path, arr ({ 0, 0, 64, 48 }), invert);
            g.endLayer();
        });
    };
    EXPECT_FALSE (anyPixel (masked (false)));
    EXPECT_EQ (firstDifference (masked (true), plain), "");

    // A layer with effects but no image (nested, or a painter that makes none) still draws its
    // commands and skips its effects.
    t.handler().clearPending();
    t.g().beginLayer (false);
    t.g().setColour (red);
    t.g().fillEllipse (arr ({ 4, 4, 40, 30 }));
    t.g().gaussianBlur (8);
    // An empty mask that is not inverted would clear the layer, and the blur would soften the
    // ellipse's edge. The picture can equal plain only if both effects were skipped.
    t.g().applyMask (path, {}, false);
    t.g().endLayer();
    t.handler().flush();
    auto noImage = blank();
    {
        // Performs the commands without paintList, so nobody sets cachedImage on the layer.
        juce::Graphics g (noImage);
        for (auto* a : Handler::getActionListCopy (&t.handler()))
            a->perform (g);
    }
    EXPECT_EQ (firstDifference (noImage, plain), "");
}

// Paints one blurred layer per radius, reads the set-up the blur left in the layer's buffer, then
// paints again to see that it is kept.
TEST (RecordedDrawing, BlursUseTheirKernelsKeepTheirSetUpAndScriptSizedOnesFinish)
{
    GraphicsTree t;
    // The radius a script asks for, with the kernel size and sigma it must lead to. The rows
    // follow from halving with integer division: 5 / 2 = 2 gives sigma 2 and a kernel of 2 * 2 + 1
    // = 5, and 100 gives sigma 50 and kernel 101.
    struct KernelCase { int radius, kernel; float sigma; };

    for (const auto& c : { KernelCase { 2, 3, 1.0f }, KernelCase { 3, 3, 1.0f }, KernelCase { 4, 5, 2.0f }, KernelCase { 5, 5, 2.0f },
                           KernelCase { 100, 101, 50.0f }, KernelCase { 1000000000, 101, 50.0f } })
    {
        t.handler().clearPending();
        t.g().beginLayer (false);
        t.g().fillAll ((juce::int64) 0xff808080);
        // A radius of 1000000000 is recorded as 100, which is why the last two rows expect the
        // same numbers and why the last one finishes quickly.
        t.g().gaussianBlur (c.radius);
        t.g().endLayer();
        t.handler().flush();

        const auto list = Handler::getActionListCopy (&t.handler());
        auto image = blank();
        paintList (list, image);
        // The layer and its buffer are reached through plain pointers and references, so list has
        // to outlive their use.
        auto* layer = dynamic_cast<DrawActions::ActionLayer*> (list[0].get());
        ASSERT_EQ (layer->getScratchBuffers().size(), 1) << c.radius;
        const auto& buffer = *layer->getScratchBuffers()[0];
        EXPECT_EQ (buffer.kernelSize, c.kernel) << c.radius;
        EXPECT_EQ (ImageEffectRenderer::getGaussianSigma (dynamic_cast<ScriptedPostDrawActions::guassianBlur*> (layer->getPostAction (0))->radius), c.sigma);

        // Repainting the same published list reuses the set-up.
        paintList (list, image);
        // Still one set-up after two paints, although paintList gave the layer a new picture of
        // the same size each time.
        EXPECT_EQ (buffer.numGaussianSetups, 1) << c.radius;
    }

    // Every effect that needs a buffer gets its own in the layer's pool.
    t.handler().clearPending();
    t.g().beginLayer (false);
    t.g().fillAll ((juce::int64) 0xff808080);
    t.g().gaussianBlur (3);
    t.g().desaturate();
    t.g().boxBlur (4);
    t.g().applyMask (t.eval ("path"), arr ({ 0, 0, 10, 10 }), true);
    t.g().endLayer();
    t.handler().flush();
    const auto list = Handler::getActionListCopy (&t.handler());
    auto image = blank();
    paintList (list, image);
    // Four effects but three buffers: the two blurs and the mask each need one, while desaturate
    // works without.
    EXPECT_EQ (dynamic_cast<DrawActions::ActionLayer*> (list[0].get())->getScratchBuffers().size(), 3);
}

TEST (RecordedDrawing, ASheetOfRecordedDrawingsForAPersonToLookAt)
{
    GraphicsTree t;
    // The arc covers 4.5 radians, about 258 degrees. The line to its centre (20, 20) turns it into
    // a pie slice, whose missing part makes the mask easy to recognise.
    ASSERT_TRUE (t.draw ("path.clear(); path.addArc([0, 0, 40, 40], 0, 4.5); path.lineTo(20, 20); path.closeSubPath();").wasOk());
    const auto path = t.eval ("path");

    // Four pictures side by side, 256 by 48 pixels. The factor, the number of panels and the bound
    // of the loop below belong together.
    juce::Image sheet (juce::Image::ARGB, width * 4, height, true);
    // Each panel combines several commands, so that errors of order or placement show to the eye:
    // a turned triangle with text in the corner, a blurred ellipse, a grey pie slice cut from a
    // gradient, and the image placeholder on a shadowed box.
    const std::function<void (G&)> panels[] = {
        [&] (G& g) { g.fillAll ((juce::int64) 0xff202830); g.setColour ((juce::int64) 0xffe0a030); g.fillTriangle (arr ({ 8, 6, 48, 36 }), 0.4);
                     g.drawAlignedText ("tri", arr ({ 0, 0, 62, 46 }), "bottomRight"); },
        [&] (G& g) { g.fillAll ((juce::int64) 0xff202830); g.beginLayer (false); g.setColour ((juce::int64) 0xffff4040);
                     g.fillEllipse (arr ({ 10, 6, 40, 36 })); g.gaussianBlur (8); g.endLayer(); },
        [&] (G& g) { g.beginLayer (false); g.setGradientFill (arr ({ (juce::int64) 0xffff0000, 0, 0, (juce::int64) 0xff0000ff, 64, 48 }));
                     g.fillAll ((juce::int64) 0xff000000); g.fillRect (arr ({ 0, 0, 64, 48 })); g.applyMask (path, arr ({ 8, 4, 48, 40 }), false);
                     g.desaturate(); g.endLayer(); },
        [&] (G& g) { g.drawDropShadow (arr ({ 12, 10, 40, 28 }), (juce::int64) 0xff000000, 10); g.setColour ((juce::int64) 0xffd0d0d0);
                     g.fillRoundedRectangle (arr ({ 12, 10, 40, 28 }), 5); g.drawImage ("none", arr ({ 20, 16, 24, 16 }), 0, 0); },
    };

    juce::Graphics g (sheet);
    // Each panel is recorded from a cleared list into its own picture and placed at x = 0, 64, 128
    // or 192.
    for (int i = 0; i < 4; ++i)
        g.drawImageAt (recorded (t, panels[i]), i * width, 0);

    const auto file = screenshotFile ("recorded-drawing");
    // The output stream does not create missing folders, so the directory has to exist before the
    // file is opened.
    file.getParentDirectory().createDirectory();
    // juce's FileOutputStream continues at the end of an existing file. Without the deletion a new
    // picture would be appended behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    // How the sheet looks is left to the person viewing it; the test itself only requires that
    // something was drawn and written.
    EXPECT_TRUE (anyPixel (sheet));
}
} // namespace DrawActionsGuiTest
