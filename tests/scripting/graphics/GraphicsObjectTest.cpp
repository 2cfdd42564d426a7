// What the script Graphics object records, read back from its handler's pending list: argument
// order and conversions, layers and their effects, paths and triangles, the image placeholder,
// and hostile numbers, each refused or used as 0 with a console message.
#include "tests/scripting/graphics/GraphicsTestHelpers.h"

#include <cmath>
#include <limits>

namespace GraphicsObjectTest
{
using namespace ovra;
using namespace ovra::test;
namespace A = ScriptedDrawActions;
namespace E = ScriptedPostDrawActions;

// Runs short scripts and reads the commands back from the pending list without painting. Each
// t.draw starts from an empty list, so the indices begin at 0 again after every run.
TEST (GraphicsObject, ConvertsItsArgumentsWhenTheScriptCalls)
{
    GraphicsTree t;
    ASSERT_NE (t.panel, nullptr);
    EXPECT_EQ (t.g().getOwner(), t.panel);
    EXPECT_EQ (t.g().getObjectName().toString(), "Graphics");
    // Counts the methods offered to scripts. Adding or removing one means changing this number.
    EXPECT_EQ (t.g().getMethodNames().size(), 30);

    // Both x values first, then both y values.
    ASSERT_TRUE (t.draw ("g.drawLine(10, 90, 20, 80, 2);").wasOk());
    // actionAt also checks the type: the null test below catches another kind of command at this
    // index before its fields are read.
    auto* line = actionAt<A::drawLine> (t.pending(), 0);
    ASSERT_NE (line, nullptr);
    // From (10, 90, 20, 80) the x values are 10 and 90 and the y values 20 and 80, so the line
    // runs from (10, 20) to (90, 80). Reading the arguments as point pairs would give (10, 90) to
    // (20, 80).
    EXPECT_EQ (juce::Line<float> (line->x1, line->y1, line->x2, line->y2), juce::Line<float> (10.0f, 20.0f, 90.0f, 80.0f));
    EXPECT_EQ (line->lineThickness, 2.0f);

    // The argument is script source that is pasted into the call, so text values carry their own
    // quotes. argb is the colour the recorded command must hold.
    struct ColourCase { const char* argument; juce::uint32 argb; };
    const ColourCase colours[] = {
        { "\"0x80ff1020\"", 0x80ff1020 }, // hexadecimal text
        { "\"255\"", 0x000000ff },        // any other text is decimal: transparent blue
        { "1.5", 0 },                     // floating-point numbers give transparent black
        { "0xff00ff00", 0xff00ff00 },
        { "[1, 2]", 0 },
    };

    for (const auto& c : colours)
    {
        ASSERT_TRUE (t.draw (juce::String ("g.setColour(") + c.argument + ");").wasOk());
        auto* set = actionAt<A::setColour> (t.pending(), 0);
        // An argument that cannot be read as a colour still records a command, with transparent
        // black, so a command is expected for every row.
        ASSERT_NE (set, nullptr) << c.argument;
        EXPECT_EQ (set->colour.getARGB(), c.argb) << c.argument;
    }

    // An area of three numbers is the empty rectangle.
    ASSERT_TRUE (t.draw ("g.fillRect([0, 0, 10]); g.fillRect([1, 2, 3, 4]);").wasOk());
    // The short array does not suppress its command: it takes index 0 with an empty area, and the
    // valid rectangle follows at index 1.
    EXPECT_EQ (actionAt<A::fillRect> (t.pending(), 0)->area, juce::Rectangle<float>());
    EXPECT_EQ (actionAt<A::fillRect> (t.pending(), 1)->area, juce::Rectangle<float> (1, 2, 3, 4));

    // Alignment names, and an unknown one centred.
    ASSERT_TRUE (t.draw ("g.drawAlignedText(\"a\", [0, 0, 10, 10], \"topRight\"); g.drawAlignedText(\"b\", [0, 0, 10, 10], \"nowhere\");"
                         "g.drawText(\"c\", [0, 0, 10, 10]);").wasOk());
    EXPECT_EQ (actionAt<A::drawText> (t.pending(), 0)->justification.getFlags(), juce::Justification::topRight);
    // An unknown name falls back to the alignment drawText has in the picture comparison, and the
    // text is still recorded.
    EXPECT_EQ (actionAt<A::drawText> (t.pending(), 1)->justification.getFlags(), juce::Justification::centred);
    EXPECT_EQ (actionAt<A::drawText> (t.pending(), 2)->text, "c");

    // A gradient needs exactly six values; it is linear.
    ASSERT_TRUE (t.draw ("g.setGradientFill([0xff000000, 1, 2, 0xffffffff, 3, 4]); g.setGradientFill([1, 2, 3]);").wasOk());
    // One command from two calls: the array of three values is dropped, unlike a short area, which
    // records an empty rectangle.
    ASSERT_EQ (t.pending().size(), 1);
    // The six values are two groups of colour, x and y. The first point is therefore (1, 2), and
    // colour index 1 is the white of the second group.
    const auto& gradient = actionAt<A::setGradientFill> (t.pending(), 0)->gradient;
    EXPECT_FALSE (gradient.isRadial);
    EXPECT_EQ (gradient.point1, juce::Point<float> (1, 2));
    EXPECT_EQ (gradient.getColour (1).getARGB(), 0xffffffffu);

    // The arguments are taken at call time: a changed variable changes nothing recorded.
    ASSERT_TRUE (t.draw ("var a = [1, 1, 5, 5]; g.fillEllipse(a); a[0] = 50;").wasOk());
    // The script changes a[0] to 50 after the call, but the command keeps the 1 it read, because
    // it holds a rectangle and not the script's array.
    EXPECT_EQ (actionAt<A::fillEllipse> (t.pending(), 0)->area.getX(), 1.0f);

    // Nothing reached the console for any of these.
    EXPECT_TRUE (t.takeConsoleMessages().isEmpty());
}

// Checks the limits of each effect's number, then where commands land while layers are open, and
// last what a flush does with layers that were never closed.
TEST (GraphicsObject, EffectsAreClampedAndGoOnlyIntoTheInnermostOpenLayer)
{
    GraphicsTree t;

    ASSERT_TRUE (t.draw ("g.gaussianBlur(5); g.boxBlur(5); g.addNoise(0.5); g.desaturate();"
                         "g.applyMask(path, [0, 0, 10, 10], false);").wasOk());
    EXPECT_TRUE (t.pending().isEmpty()) << "effects outside a layer record nothing";

    ASSERT_TRUE (t.draw ("g.beginLayer(false); g.gaussianBlur(500); g.boxBlur(0); g.addNoise(-3); g.addNoise(0.25);"
                         "g.gaussianBlur(-4); g.desaturate(); g.endLayer();").wasOk());
    auto* layer = actionAt<DrawActions::ActionLayer> (t.pending(), 0);
    ASSERT_NE (layer, nullptr);
    // Effects keep the order of the calls, so post action n belongs to the n-th effect in the
    // script. Values outside the range are pulled to its edge instead of being dropped, which is
    // why all six are there.
    ASSERT_EQ (layer->getNumPostActions(), 6);
    // Blur radii are kept between 1 and 100: 500 becomes 100, while 0 and -4 become 1.
    EXPECT_EQ (dynamic_cast<E::guassianBlur*> (layer->getPostAction (0))->radius, 100);
    EXPECT_EQ (dynamic_cast<E::boxBlur*> (layer->getPostAction (1))->radius, 1);
    // Noise has a lower bound of 0, so -3 becomes 0 and still counts as an effect, while 0.25 is
    // inside the range and stays as it is.
    EXPECT_EQ (dynamic_cast<E::addNoise*> (layer->getPostAction (2))->amount, 0.0f);
    EXPECT_EQ (dynamic_cast<E::addNoise*> (layer->getPostAction (3))->amount, 0.25f);
    EXPECT_EQ (dynamic_cast<E::guassianBlur*> (layer->getPostAction (4))->radius, 1);
    EXPECT_NE (dynamic_cast<E::desaturate*> (layer->getPostAction (5)), nullptr);
    // Having effects is what makes a layer ask for an image; the inner layer further down has none
    // and asks for none.
    EXPECT_TRUE (layer->wantsCachedImage());
    EXPECT_FALSE (layer->wantsToDrawOnParent());

    // Two layers opened, one closed: the fill lands in the outer layer, after the inner one.
    ASSERT_TRUE (t.draw ("g.beginLayer(false); g.beginLayer(true); g.endLayer(); g.fillAll(0xff00ff00);").wasOk());
    // The outer layer is in the pending list although it is still open: a layer takes its place
    // when it begins, not when it ends.
    ASSERT_EQ (t.pending().size(), 1);
    auto* outer = actionAt<DrawActions::ActionLayer> (t.pending(), 0);
    // The inner layer counts as one drawing command of the outer one, at index 0, and the fill
    // recorded after endLayer follows at index 1.
    ASSERT_EQ (outer->getNumDrawActions(), 2);
    auto* inner = dynamic_cast<DrawActions::ActionLayer*> (outer->getDrawAction (0));
    ASSERT_NE (inner, nullptr);
    EXPECT_TRUE (inner->wantsToDrawOnParent());
    EXPECT_FALSE (inner->wantsCachedImage()) << "a layer without effects wants no image";
    EXPECT_NE (dynamic_cast<A::fillAll*> (outer->getDrawAction (1)), nullptr);
    // Two layers were opened and one closed, so the outer one remains open at the end of the run.
    EXPECT_EQ (Handler::TestAccess::numOpenLayers (t.handler()), 1);

    // endLayer with nothing open does nothing; the flush closes what is still open.
    ASSERT_TRUE (t.draw ("g.endLayer(); g.endLayer(); g.beginLayer(0);").wasOk());
    t.handler().flush();
    EXPECT_EQ (Handler::TestAccess::numOpenLayers (t.handler()), 0);
    // The layer that was still open is closed and published with the rest; leaving out endLayer
    // loses nothing.
    EXPECT_EQ (t.current().size(), 1);
    EXPECT_TRUE (t.pending().isEmpty());
}

// Reads the bounds of the recorded paths to see how a path is fitted to an area. Each command
// holds its own copy, already transformed, so the script's path can change afterwards.
TEST (GraphicsObject, PathsAreCopiedScaledToTheAreaAndTrianglesFillTheirArea)
{
    GraphicsTree t;

    // An empty path records nothing; a non-path neither.
    ASSERT_TRUE (t.draw ("g.fillPath(path, [0, 0, 10, 10]); g.fillPath(5, [0, 0, 10, 10]); g.drawPath({}, [0, 0, 1, 1], 1);").wasOk());
    // Three refusals in one run: a path with nothing in it, a number and an empty object.
    EXPECT_TRUE (t.pending().isEmpty());

    // At its own coordinates without an area, stretched to fill one with it.
    ASSERT_TRUE (t.draw ("path.startNewSubPath(10, 10); path.lineTo(20, 30); path.lineTo(10, 30); path.closeSubPath();"
                         "g.fillPath(path, undefined); g.fillPath(path, [100, 100, 50, 10]); g.drawPath(path, [0, 0, 5, 5], 3);"
                         "path.lineTo(500, 500);").wasOk());
    ASSERT_EQ (t.pending().size(), 3);
    // With undefined in place of the area the path stays where it was drawn: x from 10 to 20 and y
    // from 10 to 30.
    EXPECT_EQ (actionAt<A::fillPath> (t.pending(), 0)->path.getBounds(), juce::Rectangle<float> (10, 10, 10, 20));
    // Width and height are stretched separately, here by 50 / 10 = 5 and 10 / 20 = 0.5. The corner
    // (20, 30) is 10 and 20 away from the path's top left and so ends at (150, 110). Proportions
    // are not kept.
    EXPECT_EQ (actionAt<A::fillPath> (t.pending(), 1)->path.getBounds(), juce::Rectangle<float> (100, 100, 50, 10));
    EXPECT_EQ (actionAt<A::drawPath> (t.pending(), 2)->path.getBounds(), juce::Rectangle<float> (0, 0, 5, 5));
    EXPECT_EQ (actionAt<A::drawPath> (t.pending(), 2)->lineThickness, 3.0f);
    EXPECT_EQ (t.path().getPath().getBounds().getRight(), 500.0f) << "the later change reached the Path object only";

    // A flat path (a horizontal line): drawPath and applyMask move the flat axis to the area and
    // scale only the other one.
    ASSERT_TRUE (t.draw ("path.clear(); path.startNewSubPath(10, 5); path.lineTo(30, 5);"
                         "g.fillPath(path, [0, 0, 10, 10]); g.drawPath(path, [40, 20, 100, 60], 1);"
                         "g.beginLayer(false); g.applyMask(path, [0, 50, 10, 10], true);").wasOk());
    ASSERT_EQ (t.pending().size(), 2) << "fillPath refuses the flat path";
    const auto flat = actionAt<A::drawPath> (t.pending(), 0)->path.getBounds();
    // The x axis is stretched by 100 / 20 = 5 and starts at 40. The height of 0 allows no factor,
    // as it would mean dividing by 0, so the line is only moved to y = 20.
    EXPECT_EQ (flat, juce::Rectangle<float> (40, 20, 100, 0));
    // The layer is never closed in this script, but its effects can already be read from the
    // pending list. The mask's path follows the same rule: 10 to 30 becomes 0 to 10, and the line
    // moves to y = 50.
    auto* mask = dynamic_cast<E::applyMask*> (actionAt<DrawActions::ActionLayer> (t.pending(), 1)->getPostAction (0));
    ASSERT_NE (mask, nullptr);
    EXPECT_EQ (mask->path.getBounds(), juce::Rectangle<float> (0, 50, 10, 0));
    EXPECT_TRUE (mask->invert);

    // The triangle (0.5, 0), (1, 1), (0, 1) fills the area, also when rotated.
    ASSERT_TRUE (t.draw ("g.fillTriangle([0, 0, 100, 50], 0); g.fillTriangle([0, 0, 100, 50], Math.PI / 2);"
                         "g.drawTriangle([10, 10, 20, 20], 1, 2);").wasOk());
    ASSERT_EQ (t.pending().size(), 3);
    const auto& upright = actionAt<A::fillPath> (t.pending(), 0)->path;
    // In an area of 100 by 50 the three corners become (50, 0), (100, 50) and (0, 50).
    EXPECT_EQ (upright.getBounds(), juce::Rectangle<float> (0, 0, 100, 50));
    // One point just inside each corner. At y = 49.5 the triangle reaches from x = 0.5 to 99.5, so
    // 1 and 99 are still within it.
    for (auto p : { juce::Point<float> (50, 1), juce::Point<float> (99, 49.5f), juce::Point<float> (1, 49.5f) })
        EXPECT_TRUE (upright.contains (p)) << p.toString();
    // At y = 5 the left edge is at x = 45, so this point is outside. It tells a triangle from a
    // filled rectangle with the same bounds.
    EXPECT_FALSE (upright.contains (5, 5));
    // After a quarter turn the triangle is fitted to the area again, so the bounds are the same as
    // for the upright one. The tolerance allows for rounding in the sine and cosine.
    const auto rotated = actionAt<A::fillPath> (t.pending(), 1)->path.getBounds();
    EXPECT_NEAR (rotated.getX(), 0.0f, 1e-3f);
    EXPECT_NEAR (rotated.getY(), 0.0f, 1e-3f);
    EXPECT_NEAR (rotated.getWidth(), 100.0f, 1e-3f);
    EXPECT_NEAR (rotated.getHeight(), 50.0f, 1e-3f);
    EXPECT_EQ (actionAt<A::drawPath> (t.pending(), 2)->lineThickness, 2.0f);

    // rotate records the transform about the centre.
    ASSERT_TRUE (t.draw ("g.rotate(1.0, [10, 20]);").wasOk());
    const auto expected = juce::AffineTransform::rotation (1.0f, 10.0f, 20.0f);
    const auto recorded = actionAt<A::addTransform> (t.pending(), 0)->transform;
    // mat00 depends on the angle alone, while mat12 also contains the centre and would be 0 for a
    // turn about the origin. Together they check both arguments.
    EXPECT_EQ (recorded.mat00, expected.mat00);
    EXPECT_EQ (recorded.mat12, expected.mat12);
}

// Reads the placeholder command by command, then makes the same call on a Graphics object that
// belongs to no panel.
TEST (GraphicsObject, ImagesTheOwningPanelHasNotLoadedDrawThePlaceholder)
{
    GraphicsTree t;

    ASSERT_TRUE (t.draw ("g.drawImage(\"missing.png\", [5, 6, 40, 30], 0, 0);").wasOk());
    // One script call leaves six commands: two colours, the fill, the frame, the font and the
    // text. The colours must precede the shapes that use them.
    ASSERT_EQ (t.pending().size(), 6);
    EXPECT_EQ (actionAt<A::setColour> (t.pending(), 0)->colour.getARGB(), 0xff808080u);
    EXPECT_EQ (actionAt<A::fillRect> (t.pending(), 1)->area, juce::Rectangle<float> (5, 6, 40, 30));
    EXPECT_EQ (actionAt<A::setColour> (t.pending(), 2)->colour.getARGB(), 0xff000000u);
    EXPECT_EQ (actionAt<A::drawRect> (t.pending(), 3)->borderSize, 1.0f);
    EXPECT_EQ (actionAt<A::setFont> (t.pending(), 4)->font.getHeight(), 14.0f);
    EXPECT_TRUE (actionAt<A::setFont> (t.pending(), 4)->font.isBold());
    EXPECT_EQ (actionAt<A::drawText> (t.pending(), 5)->text, "XXX");

    // Another owner than a panel records nothing.
    ScriptingObjects::GraphicsObject other (t.p, nullptr);
    // Called directly, without a script. This object has no owner to ask for an image and records
    // no placeholder either.
    other.drawImage ("missing.png", juce::Array<juce::var> (0, 0, 10, 10), 0, 0);
    EXPECT_TRUE (Handler::TestAccess::pending (other.getDrawHandler()).isEmpty());
}

//==============================================================================
/** One hostile call on the Graphics object: how many commands it must leave, and whether the
    console must name the method. */
struct HostileCase
{
    // Must begin with the method's name followed by a space, because the test cuts it there and
    // looks for that word in the console message.
    const char* name;
    // The path is passed in because it comes from the script tree that the test creates; cases
    // that do not need it leave the parameter unnamed.
    std::function<void (ScriptingObjects::GraphicsObject&, const juce::var& path)> call;
    // Counts the commands plus the effects inside a layer. The beginLayer in a case counts too, so
    // a refused effect leaves 1 and an accepted one leaves 2.
    int recorded;
    // True demands at least one message and false demands none, so a superfluous message fails a
    // case as well.
    bool reported;
};

// Gives the calls below the array a script would pass for an area or a point, including values
// such as NaN.
juce::var arr (std::initializer_list<juce::var> v) { return juce::Array<juce::var> (v); }

// Calls the methods directly from C++. Each case checks the number of commands left behind and the
// console, then performs what was recorded.
TEST (GraphicsObject, HostileNumbersAreRefusedOrUsedAsZeroAndTheConsoleSaysWhy)
{
    GraphicsTree t;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    using G = ScriptingObjects::GraphicsObject;
    const juce::var c ((juce::int64) 0xff00ff00);

    ASSERT_TRUE (t.draw ("path.startNewSubPath(0, 0); path.lineTo(10, 10); path.lineTo(0, 10);").wasOk());
    const juce::var path = t.eval ("path");

    // The counts show each method's choice. With NaN as its border drawRect records a command with
    // 0, whereas drawEllipse with a NaN thickness records nothing. A large but finite value need
    // not be an error: a triangle's angle of 1e30 is accepted, and a blur radius of 1e30 is
    // limited without a message. The area reaching from 900000 over another 900000 is refused for
    // its far edge at 1800000.
    const HostileCase cases[] = {
        { "setOpacity NaN", [] (G& g, auto&) { g.setOpacity (std::nan ("")); }, 0, true },
        { "setOpacity inf", [=] (G& g, auto&) { g.setOpacity (inf); }, 0, true },
        { "drawRect NaN border", [=] (G& g, auto&) { g.drawRect (arr ({ 0, 0, 10, 10 }), nan); }, 1, true },
        { "drawRect negative border", [] (G& g, auto&) { g.drawRect (arr ({ 0, 0, 10, 10 }), -2); }, 0, true },
        { "fillRect NaN x", [=] (G& g, auto&) { g.fillRect (arr ({ nan, 0, 10, 10 })); }, 1, true },
        { "fillRect 1e30", [] (G& g, auto&) { g.fillRect (arr ({ 1e30, 0, 1, 1 })); }, 0, true },
        { "fillRect negative width", [] (G& g, auto&) { g.fillRect (arr ({ 0, 0, -1, 5 })); }, 0, true },
        { "fillRect reaching beyond", [] (G& g, auto&) { g.fillRect (arr ({ 900000, 0, 900000, 5 })); }, 0, true },
        { "drawRoundedRectangle negative corner", [] (G& g, auto&) { g.drawRoundedRectangle (arr ({ 0, 0, 10, 10 }), -1, 1); }, 0, true },
        { "fillRoundedRectangle 1e7", [] (G& g, auto&) { g.fillRoundedRectangle (arr ({ 0, 0, 1e7, 10 }), 2); }, 0, true },
        { "drawLine inf", [=] (G& g, auto&) { g.drawLine (inf, 10, 0, 10, 1); }, 1, true },
        { "drawLine 1e30", [] (G& g, auto&) { g.drawLine (0, 1e30, 0, 0, 1); }, 0, true },
        { "drawLine negative thickness", [] (G& g, auto&) { g.drawLine (0, 10, 0, 10, -1); }, 0, true },
        { "drawHorizontalLine NaN", [=] (G& g, auto&) { g.drawHorizontalLine (nan, 0, 10); }, 0, true },
        { "drawHorizontalLine 1e30", [] (G& g, auto&) { g.drawHorizontalLine (1e30, 0, 10); }, 0, true },
        { "setFont NaN", [=] (G& g, auto&) { g.setFont ("Oxygen", nan); }, 1, true },
        { "setFont 1e30", [] (G& g, auto&) { g.setFont ("Oxygen", 1e30); }, 0, true },
        { "drawText 1e30 wide", [] (G& g, auto&) { g.drawText ("x", arr ({ 0, 0, 1e30, 1 })); }, 0, true },
        { "setGradientFill NaN", [=] (G& g, auto&) { g.setGradientFill (arr ({ c, nan, 0, c, 10, 10 })); }, 0, true },
        { "drawEllipse NaN", [=] (G& g, auto&) { g.drawEllipse (arr ({ 0, 0, 10, 10 }), nan); }, 0, true },
        { "drawEllipse negative", [] (G& g, auto&) { g.drawEllipse (arr ({ 0, 0, 10, 10 }), -1); }, 0, true },
        { "fillEllipse negative", [] (G& g, auto&) { g.fillEllipse (arr ({ 0, 0, -10, 10 })); }, 0, true },
        { "drawImage negative", [] (G& g, auto&) { g.drawImage ("x", arr ({ 0, 0, -5, 5 }), 0, 0); }, 0, true },
        { "drawDropShadow radius 1e9", [=] (G& g, auto&) { g.drawDropShadow (arr ({ 0, 0, 10, 10 }), c, 1e9); }, 0, true },
        { "drawDropShadow NaN area", [=] (G& g, auto&) { g.drawDropShadow (arr ({ nan, 0, 10, 10 }), c, 5); }, 0, true },
        { "addDropShadowFromAlpha negative", [=] (G& g, auto&) { g.addDropShadowFromAlpha (c, -1); }, 0, true },
        { "drawTriangle NaN angle", [=] (G& g, auto&) { g.drawTriangle (arr ({ 0, 0, 10, 10 }), nan, 1); }, 0, true },
        { "fillTriangle 1e30 angle", [] (G& g, auto&) { g.fillTriangle (arr ({ 0, 0, 10, 10 }), 1e30); }, 1, false },
        { "fillPath beyond", [] (G& g, auto& p) { g.fillPath (p, arr ({ 0, 0, 1e30, 10 })); }, 0, true },
        { "drawPath NaN thickness", [=] (G& g, auto& p) { g.drawPath (p, {}, nan); }, 1, true },
        { "rotate NaN", [=] (G& g, auto&) { g.rotate (nan, arr ({ 0, 0 })); }, 1, true },
        { "rotate far centre", [] (G& g, auto&) { g.rotate (0.5, arr ({ 1e30, 0 })); }, 0, true },
        { "gaussianBlur NaN", [=] (G& g, auto&) { g.beginLayer (false); g.gaussianBlur (nan); }, 1, true },
        { "gaussianBlur 1e30", [] (G& g, auto&) { g.beginLayer (false); g.gaussianBlur (1e30); }, 2, false },
        { "addNoise inf", [=] (G& g, auto&) { g.beginLayer (false); g.addNoise (inf); }, 1, true },
        { "applyMask negative area", [] (G& g, auto& p) { g.beginLayer (false); g.applyMask (p, arr ({ 0, 0, -1, 1 }), false); }, 1, true },
    };

    // Empties the console first, so that messages from the preparation are not counted against the
    // first case.
    t.takeConsoleMessages();

    for (const auto& hc : cases)
    {
        // Also gets rid of layers that the blur, noise and mask cases leave open; otherwise the
        // next case would record into them and its count would be wrong.
        t.handler().clearPending();
        hc.call (t.g(), path);

        int recorded = 0;
        // A layer adds 1 for itself and 1 for each effect. For "gaussianBlur 1e30" that is 1 + 1 =
        // 2.
        for (auto* a : t.pending())
            recorded += 1 + (dynamic_cast<DrawActions::ActionLayer*> (a) != nullptr ? dynamic_cast<DrawActions::ActionLayer*> (a)->getNumPostActions() : 0);

        EXPECT_EQ (recorded, hc.recorded) << hc.name;

        const auto messages = t.takeConsoleMessages();
        // From "drawRect negative border" this leaves "drawRect", and the message then has to
        // contain "Graphics.drawRect".
        const auto method = juce::String (hc.name).upToFirstOccurrenceOf (" ", false, false);
        EXPECT_EQ (messages.size() > 0, hc.reported) << hc.name << ": " << messages.joinIntoString (" | ");

        // The size is tested again because the check above lets the test go on after a failure,
        // and messages[0] needs an entry.
        if (hc.reported && messages.size() > 0)
        {
            EXPECT_TRUE (messages[0].contains ("Graphics." + method)) << messages[0];
        }

        // Whatever was recorded performs without harm.
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        // The commands get no picture of their own here, so a layer performs its drawing but skips
        // its effects.
        for (auto* a : t.pending())
            a->perform (g);
    }

    // What was used as 0 is 0.
    t.handler().clearPending();
    // The table only counts commands, so the stored value is read once here: infinity as the first
    // x becomes 0 and the line is kept.
    t.g().drawLine (inf, 10, 0, 10, 1);
    EXPECT_EQ (actionAt<A::drawLine> (t.pending(), 0)->x1, 0.0f);
    // One unusable argument gives one message, not one for each argument of the call.
    EXPECT_EQ (t.takeConsoleMessages().size(), 1);
}

// Exceeds three bounds in turn: commands in a list, layers inside each other and effects in one
// layer. The expected values come from the Handler's constants, so a changed bound needs no new
// number here as long as the loops still go past it.
TEST (GraphicsObject, HugeCountsAndDeepLayersStopAtTheirBoundsWithOneMessage)
{
    GraphicsTree t;
    // Taking the messages and clearing the list first matters because both are counted exactly
    // below.
    t.takeConsoleMessages();
    t.handler().clearPending();

    const juce::var area = arr ({ 0, 0, 1, 1 });

    // Goes 50 calls past the bound, so that repeated refusals can show whether each of them would
    // write a message.
    for (int i = 0; i < Handler::maxRecordedActions + 50; ++i)
        t.g().fillRect (area);

    EXPECT_EQ (t.pending().size(), Handler::maxRecordedActions);
    // The 50 refused calls share one message, which keeps a script with a runaway loop from
    // flooding the console.
    EXPECT_EQ (t.takeConsoleMessages().size(), 1);

    // After a flush the count starts again, and so does the message.
    t.handler().flush();
    // Recorded again without a message, which shows that publishing the full list has made room
    // for new commands.
    t.g().fillRect (area);
    EXPECT_EQ (t.pending().size(), 1);
    EXPECT_TRUE (t.takeConsoleMessages().isEmpty());

    t.handler().clearPending();
    // The 100 has to stay above Handler::maxLayerDepth, or the bound would not be reached.
    for (int i = 0; i < 100; ++i)
        t.g().beginLayer (false);

    // Calls beyond the bound open nothing, so the depth stays exactly at the limit.
    EXPECT_EQ (Handler::TestAccess::numOpenLayers (t.handler()), Handler::maxLayerDepth);
    EXPECT_FALSE (t.takeConsoleMessages().isEmpty());

    // Drops the nested layers, so that the next beginLayer opens a single one at the top level.
    t.handler().clearPending();
    t.g().beginLayer (false);
    for (int i = 0; i < 100; ++i)
        t.g().desaturate();

    // The layer has not been ended, so getCurrentLayer still returns it with the effects it
    // accepted; the others were dropped.
    EXPECT_EQ (t.handler().getCurrentLayer()->getNumPostActions(), Handler::maxEffectsPerLayer);
    // For layers and effects only the presence of a message is checked, while for commands the
    // exact number is.
    EXPECT_FALSE (t.takeConsoleMessages().isEmpty());
}
} // namespace GraphicsObjectTest
