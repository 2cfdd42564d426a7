/*
 * Turns the drawing calls of a script into recorded commands; nothing is painted here. A call
 * enters through a function registered in the constructor, has its arguments read by a Check of
 * its own, and ends as an action handed to the draw action handler, which puts it into the
 * innermost open layer or the pending list. Colours, fonts and transforms are commands too, so
 * their place among the drawing calls matters. Effects need a layer opened by beginLayer and are
 * ignored without one. Calls with bad numbers record nothing, and a recording that has reached its
 * bound is reported once per paint.
 */
#include "scripting/graphics/GraphicsObject.h"

#include "scripting/api/ApiHelpers.h"
#include "scripting/components/ScriptPanel.h"
#include "scripting/graphics/DrawingArguments.h"
#include "scripting/graphics/PathObject.h"
#include "scripting/graphics/ScriptedDrawActions.h"
#include "ui/floating_tiles/ColourFromVar.h"
#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/main/MainController.h"
#include "vq_core/processor/Processor.h"

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
// The cast is unchecked: it relies on the registered functions being called with the
// GraphicsObject that registered them.
GraphicsObject* graphicsOf (ApiClass* a) { return static_cast<GraphicsObject*> (a); }

using Check = DrawingArguments::Check;
namespace Actions = ScriptedDrawActions;
namespace Effects = ScriptedPostDrawActions;

} // namespace

GraphicsObject::GraphicsObject (ScriptObjectOwner* processor, ConstScriptingObject* ownerObject)
    : ConstScriptingObject (processor, 0), owner (ownerObject)
{
    // The lambdas capture nothing and get their object as the first argument. Their parameters are
    // in the order scripts write them, and all of them return an empty var, so a script gets no
    // sign of a refused call except the console message.
    addFunction ("fillAll", [] (ApiClass* a, juce::var c) -> juce::var { graphicsOf (a)->fillAll (c); return {}; });
    addFunction ("setColour", [] (ApiClass* a, juce::var c) -> juce::var { graphicsOf (a)->setColour (c); return {}; });
    addFunction ("setOpacity", [] (ApiClass* a, juce::var v) -> juce::var { graphicsOf (a)->setOpacity (v); return {}; });
    addFunction ("drawRect", [] (ApiClass* a, juce::var area, juce::var b) -> juce::var { graphicsOf (a)->drawRect (area, b); return {}; });
    addFunction ("fillRect", [] (ApiClass* a, juce::var area) -> juce::var { graphicsOf (a)->fillRect (area); return {}; });
    addFunction ("drawRoundedRectangle", [] (ApiClass* a, juce::var area, juce::var c, juce::var b) -> juce::var
                 {
                     graphicsOf (a)->drawRoundedRectangle (area, c, b);
                     return {};
                 });
    addFunction ("fillRoundedRectangle", [] (ApiClass* a, juce::var area, juce::var c) -> juce::var
                 {
                     graphicsOf (a)->fillRoundedRectangle (area, c);
                     return {};
                 });
    // Both x values before both y values, unlike the point order of juce::Graphics::drawLine; the
    // method of the same name puts them into pairs.
    addFunction ("drawLine", [] (ApiClass* a, juce::var x1, juce::var x2, juce::var y1, juce::var y2, juce::var t) -> juce::var
                 {
                     graphicsOf (a)->drawLine (x1, x2, y1, y2, t);
                     return {};
                 });
    addFunction ("drawHorizontalLine", [] (ApiClass* a, juce::var y, juce::var x1, juce::var x2) -> juce::var
                 {
                     graphicsOf (a)->drawHorizontalLine (y, x1, x2);
                     return {};
                 });
    addFunction ("setFont", [] (ApiClass* a, juce::var name, juce::var size) -> juce::var { graphicsOf (a)->setFont (name, size); return {}; });
    addFunction ("drawText", [] (ApiClass* a, juce::var text, juce::var area) -> juce::var { graphicsOf (a)->drawText (text, area); return {}; });
    addFunction ("drawAlignedText", [] (ApiClass* a, juce::var text, juce::var area, juce::var alignment) -> juce::var
                 {
                     graphicsOf (a)->drawAlignedText (text, area, alignment);
                     return {};
                 });
    addFunction ("setGradientFill", [] (ApiClass* a, juce::var data) -> juce::var { graphicsOf (a)->setGradientFill (data); return {}; });
    addFunction ("drawEllipse", [] (ApiClass* a, juce::var area, juce::var t) -> juce::var { graphicsOf (a)->drawEllipse (area, t); return {}; });
    addFunction ("fillEllipse", [] (ApiClass* a, juce::var area) -> juce::var { graphicsOf (a)->fillEllipse (area); return {}; });
    addFunction ("drawImage", [] (ApiClass* a, juce::var name, juce::var area, juce::var x, juce::var y) -> juce::var
                 {
                     graphicsOf (a)->drawImage (name, area, x, y);
                     return {};
                 });
    addFunction ("drawDropShadow", [] (ApiClass* a, juce::var area, juce::var c, juce::var r) -> juce::var
                 {
                     graphicsOf (a)->drawDropShadow (area, c, r);
                     return {};
                 });
    addFunction ("addDropShadowFromAlpha", [] (ApiClass* a, juce::var c, juce::var r) -> juce::var
                 {
                     graphicsOf (a)->addDropShadowFromAlpha (c, r);
                     return {};
                 });
    addFunction ("drawTriangle", [] (ApiClass* a, juce::var area, juce::var angle, juce::var t) -> juce::var
                 {
                     graphicsOf (a)->drawTriangle (area, angle, t);
                     return {};
                 });
    addFunction ("fillTriangle", [] (ApiClass* a, juce::var area, juce::var angle) -> juce::var
                 {
                     graphicsOf (a)->fillTriangle (area, angle);
                     return {};
                 });
    addFunction ("fillPath", [] (ApiClass* a, juce::var p, juce::var area) -> juce::var { graphicsOf (a)->fillPath (p, area); return {}; });
    addFunction ("drawPath", [] (ApiClass* a, juce::var p, juce::var area, juce::var t) -> juce::var
                 {
                     graphicsOf (a)->drawPath (p, area, t);
                     return {};
                 });
    addFunction ("rotate", [] (ApiClass* a, juce::var angle, juce::var centre) -> juce::var { graphicsOf (a)->rotate (angle, centre); return {}; });
    addFunction ("beginLayer", [] (ApiClass* a, juce::var onParent) -> juce::var { graphicsOf (a)->beginLayer (onParent); return {}; });
    addFunction ("gaussianBlur", [] (ApiClass* a, juce::var v) -> juce::var { graphicsOf (a)->gaussianBlur (v); return {}; });
    addFunction ("boxBlur", [] (ApiClass* a, juce::var v) -> juce::var { graphicsOf (a)->boxBlur (v); return {}; });
    addFunction ("desaturate", [] (ApiClass* a) -> juce::var { graphicsOf (a)->desaturate(); return {}; });
    addFunction ("addNoise", [] (ApiClass* a, juce::var v) -> juce::var { graphicsOf (a)->addNoise (v); return {}; });
    addFunction ("applyMask", [] (ApiClass* a, juce::var p, juce::var area, juce::var invert) -> juce::var
                 {
                     graphicsOf (a)->applyMask (p, area, invert);
                     return {};
                 });
    addFunction ("endLayer", [] (ApiClass* a) -> juce::var { graphicsOf (a)->endLayer(); return {}; });
}

GraphicsObject::~GraphicsObject() = default;

void GraphicsObject::record (DrawActions::ActionBase* action)
{
    // The action arrives fresh from new with no references. If the handler turns it down, nobody
    // else holds it and this pointer deletes it on return; if it is accepted, the handler's list
    // keeps it alive.
    const DrawActions::ActionBase::Ptr keep (action);

    if (! drawActionHandler.addDrawAction (action))
        reportFullOnce();
}

void GraphicsObject::reportFullOnce()
{
    // Once per paint: the handler counts from 0 again after each flush.
    if (fullReported == drawActionHandler.getNumFlushes())
        return;

    // Stores the number of the current recording, so further refused calls find it equal and stay
    // silent. flush and clearPending both raise that number, after which a full recording is
    // reported again.
    fullReported = drawActionHandler.getNumFlushes();
    reportScriptError ("Graphics: more than " + juce::String (DrawActions::Handler::maxRecordedActions)
                       + " drawing calls in one paint; the rest are not recorded");
}

void GraphicsObject::addPostAction (DrawActions::PostActionBase* effect)
{
    // Taken before the early return, so an effect that arrives with no layer open is deleted too
    // instead of leaking.
    const DrawActions::PostActionBase::Ptr keep (effect);
    auto* layer = drawActionHandler.getCurrentLayer();

    if (layer == nullptr || drawActionHandler.addPostAction (effect))
        return;

    // The handler answers just false, so the reason is worked out afterwards: a layer that already
    // holds its maximum gets the message about effects, which repeats with every refused effect.
    // Otherwise the bound of the whole recording was reached.
    if (layer->getNumPostActions() >= DrawActions::Handler::maxEffectsPerLayer)
        reportScriptError ("Graphics: a layer takes at most " + juce::String (DrawActions::Handler::maxEffectsPerLayer)
                           + " effects; the effect is not recorded");
    else
        reportFullOnce();
}

//==============================================================================
void GraphicsObject::fillAll (const juce::var& colour)
{
    // No Check is needed, as there is no number to refuse: by the drawing rules a bad colour is
    // transparent black.
    record (new Actions::fillAll (getColourFromVar (colour)));
}

void GraphicsObject::setColour (const juce::var& colour)
{
    record (new Actions::setColour (getColourFromVar (colour)));
}

void GraphicsObject::setOpacity (const juce::var& alpha)
{
    Check check (*this, "setOpacity");
    // Taken as it is: NaN or infinity refuses the call instead of turning into 0, which would make
    // later drawing invisible, and no range is applied here.
    const auto a = check.unbounded (alpha, "alpha");

    if (check.ok())
        record (new Actions::setOpacity (a));
}

void GraphicsObject::drawRect (const juce::var& area, const juce::var& borderSize)
{
    // The pattern of most methods below: read all arguments, then test ok() once. A refusal in any
    // argument thus drops the whole command, never a part of it.
    Check check (*this, "drawRect");
    const auto r = check.area (area);
    // A border that is not finite is used as 0 with a warning, while a negative one refuses the
    // call.
    const auto b = check.size (borderSize, "borderSize");

    if (check.ok())
        record (new Actions::drawRect (r, b));
}

void GraphicsObject::fillRect (const juce::var& area)
{
    Check check (*this, "fillRect");
    const auto r = check.area (area);

    if (check.ok())
        record (new Actions::fillRect (r));
}

void GraphicsObject::drawRoundedRectangle (const juce::var& area, const juce::var& cornerSize, const juce::var& borderSize)
{
    Check check (*this, "drawRoundedRectangle");
    const auto r = check.area (area);
    const auto c = check.size (cornerSize, "cornerSize");
    const auto b = check.size (borderSize, "borderSize");

    if (check.ok())
        record (new Actions::drawRoundedRectangle (r, c, b));
}

void GraphicsObject::fillRoundedRectangle (const juce::var& area, const juce::var& cornerSize)
{
    Check check (*this, "fillRoundedRectangle");
    const auto r = check.area (area);
    const auto c = check.size (cornerSize, "cornerSize");

    if (check.ok())
        record (new Actions::fillRoundedRect (r, c));
}

void GraphicsObject::drawLine (const juce::var& x1, const juce::var& x2, const juce::var& y1, const juce::var& y2, const juce::var& thickness)
{
    // Both x values come first, then both y values.
    Check check (*this, "drawLine");
    const auto ax = check.sanitised (x1, "x1"), bx = check.sanitised (x2, "x2");
    const auto ay = check.sanitised (y1, "y1"), by = check.sanitised (y2, "y2");
    const auto t = check.size (thickness, "lineThickness");

    // Regrouped into points: a script's (0, 100, 5, 50) is handed on as 0, 5, 100, 50, from (0, 5)
    // to (100, 50).
    if (check.ok())
        record (new Actions::drawLine (ax, ay, bx, by, t));
}

void GraphicsObject::drawHorizontalLine (const juce::var& y, const juce::var& x1, const juce::var& x2)
{
    Check check (*this, "drawHorizontalLine");
    // The row is a whole pixel, truncated towards zero, so 10.7 gives row 10. The two ends keep
    // their fractions.
    const auto row = check.integerCoordinate (y, "y");
    const auto a = check.sanitised (x1, "x1"), b = check.sanitised (x2, "x2");

    if (check.ok())
        record (new Actions::drawHorizontalLine (row, a, b));
}

void GraphicsObject::setFont (const juce::var& fontName, const juce::var& fontSize)
{
    Check check (*this, "setFont");
    const auto size = check.size (fontSize, "fontSize");

    if (! check.ok())
        return;

    auto* p = getProcessor();
    auto* mc = p != nullptr ? p->getMainController() : nullptr;
    // The font is looked up now, while recording, and the command carries the finished font.
    // Without a processor or main controller a plain font of that name is made, with its height
    // held within 0.1 to 10000, so a size of 0 becomes 0.1.
    const auto font = mc != nullptr ? mc->getFontFromString (fontName.toString(), size)
                                    : juce::Font (fontName.toString(), juce::jlimit (0.1f, 10000.0f, size), juce::Font::plain);
    record (new Actions::setFont (font));
}

void GraphicsObject::drawText (const juce::var& text, const juce::var& area)
{
    Check check (*this, "drawText");
    const auto r = check.area (area);

    // The text is converted to a string here, so the command does not depend on the script's value
    // afterwards.
    if (check.ok())
        record (new Actions::drawText (text.toString(), r, juce::Justification::centred));
}

void GraphicsObject::drawAlignedText (const juce::var& text, const juce::var& area, const juce::var& alignment)
{
    Check check (*this, "drawAlignedText");
    const auto r = check.area (area);

    // The alignment is translated from its name at recording time; in all else this matches
    // drawText, which uses a centred one.
    if (check.ok())
        record (new Actions::drawText (text.toString(), r, ApiHelpers::getJustification (alignment.toString())));
}

void GraphicsObject::setGradientFill (const juce::var& gradientData)
{
    // Expects [colour1, x1, y1, colour2, x2, y2]. Anything else is ignored without a message, and
    // the fill set before stays in force.
    if (! gradientData.isArray() || gradientData.size() != 6)
        return;

    Check check (*this, "setGradientFill");
    // Read with number, not sanitised: a coordinate that is not finite refuses the gradient, where
    // a silent 0 would move one of its ends.
    const auto x1 = check.number (gradientData[1], "x1"), y1 = check.number (gradientData[2], "y1");
    const auto x2 = check.number (gradientData[4], "x2"), y2 = check.number (gradientData[5], "y2");

    if (check.ok())
        record (new Actions::setGradientFill (juce::ColourGradient (getColourFromVar (gradientData[0]), x1, y1,
                                                                   getColourFromVar (gradientData[3]), x2, y2, false)));
}

void GraphicsObject::drawEllipse (const juce::var& area, const juce::var& lineThickness)
{
    Check check (*this, "drawEllipse");
    const auto r = check.area (area);
    // The false asks for a strict reading: a thickness that is not finite refuses the call, where
    // drawRect would go on with 0.
    const auto t = check.size (lineThickness, "lineThickness", false);

    if (check.ok())
        record (new Actions::drawEllipse (r, t));
}

void GraphicsObject::fillEllipse (const juce::var& area)
{
    Check check (*this, "fillEllipse");
    const auto r = check.area (area);

    if (check.ok())
        record (new Actions::fillEllipse (r));
}

void GraphicsObject::drawImage (const juce::var& imageName, const juce::var& area, const juce::var&, const juce::var& yOffset)
{
    // Images come from the panel that owns this object. With any other owner, or once the owner is
    // gone, the call does nothing and reports nothing.
    auto* panel = dynamic_cast<ScriptingApi::Content::ScriptPanel*> (owner.get());

    if (panel == nullptr)
        return;

    Check check (*this, "drawImage");
    const auto r = check.area (area);
    const auto y = check.integerCoordinate (yOffset, "yOffset");

    if (! check.ok())
        return;

    // The image is fetched while recording, and the command holds on to it, so the name is not
    // looked up again when painting.
    const auto image = panel->getLoadedImage (imageName.toString());

    if (image.isValid())
    {
        // The scale is image pixels per unit of area width: an image 200 pixels wide in an area
        // 100 wide gives 2. An area without width, such as the empty rectangle of a malformed
        // argument, would divide by zero, so nothing is recorded.
        if (r.getWidth() != 0.0f)
            record (new Actions::drawImage (image, r, (float) image.getWidth() / r.getWidth(), y));

        return;
    }

    // A name the panel has not loaded: a grey box with a black border and "XXX".
    record (new Actions::setColour (juce::Colour (0xff808080)));
    // The fill has to come before the border and the text, because commands replay in the order of
    // recording and it would cover them.
    record (new Actions::fillRect (r));
    record (new Actions::setColour (juce::Colour (0xff000000)));
    record (new Actions::drawRect (r, 1.0f));
    record (new Actions::setFont (EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenBold).withHeight (14.0f)));
    record (new Actions::drawText ("XXX", r, juce::Justification::centred));
}

juce::DropShadow GraphicsObject::makeShadow (const juce::var& colour, int radius)
{
    // The empty last argument is a zero offset, so the shadow spreads evenly around its shape.
    // Callers check the radius first, as it is not limited here.
    return juce::DropShadow (getColourFromVar (colour), radius, {});
}

void GraphicsObject::drawDropShadow (const juce::var& area, const juce::var& colour, const juce::var& radius)
{
    Check check (*this, "drawDropShadow");
    const auto r = check.integerArea (area);
    const auto size = check.integer (radius, "radius");

    // integer has no range of its own, so the bound is tested here. It saturates: a radius of 1e12
    // arrives, and is reported, as 2147483647. Asking ok() first skips the test for a radius that
    // was already refused.
    if (check.ok() && (size < 0 || size > maxShadowRadius))
        check.refuse ("radius = " + juce::String (size) + " lies outside 0 ... " + juce::String (maxShadowRadius));

    if (check.ok())
        record (new Actions::drawDropShadow (r, makeShadow (colour, size)));
}

void GraphicsObject::addDropShadowFromAlpha (const juce::var& colour, const juce::var& radius)
{
    Check check (*this, "addDropShadowFromAlpha");
    const auto size = check.integer (radius, "radius");

    if (check.ok() && (size < 0 || size > maxShadowRadius))
        check.refuse ("radius = " + juce::String (size) + " lies outside 0 ... " + juce::String (maxShadowRadius));

    // Recorded as a drawing command and not as a layer effect, so unlike the blurs it needs no
    // open layer.
    if (check.ok())
        record (new Actions::addDropShadowFromAlpha (makeShadow (colour, size)));
}

// Starts from a triangle in the unit square with its tip at the top centre. At angle 0 and area
// [10, 20, 100, 50] the tip lands on (60, 20) and the base runs from (10, 70) to (110, 70).
juce::Path GraphicsObject::getTriangle (juce::Rectangle<float> area, float angle)
{
    juce::Path p;
    p.startNewSubPath (0.5f, 0.0f);
    p.lineTo (1.0f, 1.0f);
    p.lineTo (0.0f, 1.0f);
    p.closeSubPath();
    // Turning about the origin moves the shape out of the unit square, which does no harm:
    // scaledToFill works from the bounds after the turn. The triangle therefore fills the area at
    // any angle, and its proportions change with the angle.
    p.applyTransform (juce::AffineTransform::rotation (angle));
    return DrawingArguments::scaledToFill (p, area);
}

void GraphicsObject::drawTriangle (const juce::var& area, const juce::var& angle, const juce::var& lineThickness)
{
    Check check (*this, "drawTriangle");
    const auto r = check.area (area);
    const auto a = check.unbounded (angle, "angle");
    const auto t = check.size (lineThickness, "lineThickness", false);

    if (check.ok())
    {
        const auto p = getTriangle (r, a);

        // The finished points are tested once more, since they come out of a rotation and a
        // scaling and not straight from checked arguments.
        if (check.drawablePath (p, "the triangle"))
            record (new Actions::drawPath (p, t));
    }
}

void GraphicsObject::fillTriangle (const juce::var& area, const juce::var& angle)
{
    Check check (*this, "fillTriangle");
    const auto r = check.area (area);
    const auto a = check.unbounded (angle, "angle");

    if (check.ok())
    {
        // Built only after ok(), so that a refused area or angle never reaches the transform.
        const auto p = getTriangle (r, a);

        if (check.drawablePath (p, "the triangle"))
            record (new Actions::fillPath (p));
    }
}

void GraphicsObject::fillPath (const juce::var& path, const juce::var& area)
{
    auto* source = PathObject::fromVar (path);

    // A value that is no path object is ignored without a message.
    if (source == nullptr)
        return;

    // A copy, so fitting it to the area leaves the script's path as it was and the same path can
    // be drawn again elsewhere.
    auto p = source->getPath();
    const auto b = p.getBounds();

    // A path flat in either direction encloses nothing to fill, so it ends here, before the area
    // is even read.
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return;

    Check check (*this, "fillPath");

    // Without an array the path is drawn at its own coordinates. An array of the wrong length
    // still counts as an area: it reads as the empty rectangle, and the path shrinks to a point
    // there.
    if (area.isArray())
    {
        const auto r = check.area (area);

        if (! check.ok())
            return;

        p = DrawingArguments::scaledToFill (p, r);
    }

    if (check.drawablePath (p, "the path"))
        record (new Actions::fillPath (p));
}

void GraphicsObject::drawPath (const juce::var& path, const juce::var& area, const juce::var& thickness)
{
    auto* source = PathObject::fromVar (path);

    if (source == nullptr)
        return;

    Check check (*this, "drawPath");
    // No test for flat bounds as in fillPath, because a straight line can still be stroked. A line
    // from (0, 5) to (10, 5) fitted to [20, 30, 100, 40] runs from (20, 30) to (120, 30).
    auto p = source->getPath();
    const auto t = check.size (thickness, "lineThickness");

    if (area.isArray())
    {
        const auto r = check.area (area);

        if (! check.ok())
            return;

        p = DrawingArguments::scaledToFill (p, r);
    }

    // ok() is asked again for the thickness, which was read before the area and has not been
    // tested yet when no area is given. The thickness is not scaled with the path.
    if (check.ok() && check.drawablePath (p, "the path"))
        record (new Actions::drawPath (p, t));
}

void GraphicsObject::rotate (const juce::var& angle, const juce::var& centre)
{
    Check check (*this, "rotate");
    // The angle is in radians. One that is not finite is reported and used as 0, so a rotation
    // that changes nothing is still recorded.
    const auto a = check.sanitised (angle, "angle");
    const auto c = check.point (centre, "centre");

    if (check.ok())
        record (new Actions::addTransform (juce::AffineTransform::rotation (a, c.x, c.y)));
}

void GraphicsObject::beginLayer (const juce::var& drawOnParent)
{
    // Held here for the same reason as in record: a layer the handler refuses is deleted on
    // return.
    const DrawActions::ActionLayer::Ptr layer (new DrawActions::ActionLayer ((bool) drawOnParent));

    if (drawActionHandler.beginLayer (layer.get()))
        return;

    // The layer is not null, so two reasons for the refusal remain. With room left in the
    // recording it must be the nesting depth; otherwise the recording is full.
    if (drawActionHandler.getNumRecorded() < DrawActions::Handler::maxRecordedActions)
        reportScriptError ("Graphics.beginLayer: layers nest at most " + juce::String (DrawActions::Handler::maxLayerDepth)
                           + " deep; the layer is not recorded");
    else
        reportFullOnce();
}

void GraphicsObject::gaussianBlur (const juce::var& blurAmount)
{
    // Asked before the argument is read, so without an open layer even a bad amount leaves no
    // message.
    if (drawActionHandler.getCurrentLayer() == nullptr)
        return;

    Check check (*this, "gaussianBlur");
    const auto r = check.integer (blurAmount, "blurAmount");

    // Amounts outside 1 to 100 are moved to the nearest end and not refused: 0 blurs with 1, and
    // 250 with 100.
    if (check.ok())
        addPostAction (new Effects::guassianBlur (juce::jlimit (1, 100, r)));
}

void GraphicsObject::boxBlur (const juce::var& blurAmount)
{
    if (drawActionHandler.getCurrentLayer() == nullptr)
        return;

    Check check (*this, "boxBlur");
    const auto r = check.integer (blurAmount, "blurAmount");

    // The same limits as for the Gaussian blur, so a script can swap one for the other without
    // changing its amount.
    if (check.ok())
        addPostAction (new Effects::boxBlur (juce::jlimit (1, 100, r)));
}

void GraphicsObject::desaturate()
{
    if (drawActionHandler.getCurrentLayer() != nullptr)
        addPostAction (new Effects::desaturate());
}

void GraphicsObject::addNoise (const juce::var& noiseAmount)
{
    if (drawActionHandler.getCurrentLayer() == nullptr)
        return;

    Check check (*this, "addNoise");
    const auto a = check.unbounded (noiseAmount, "noiseAmount");

    // Clamped without a message, so 1.5 counts as 1; an amount that is not finite was refused
    // before.
    if (check.ok())
        addPostAction (new Effects::addNoise (juce::jlimit (0.0f, 1.0f, a)));
}

void GraphicsObject::applyMask (const juce::var& path, const juce::var& area, const juce::var& invert)
{
    auto* source = PathObject::fromVar (path);

    // Both cases are silent: a value that is no path, and a call outside any layer.
    if (source == nullptr || drawActionHandler.getCurrentLayer() == nullptr)
        return;

    // An area that is no [x, y, w, h] is the empty rectangle, and so an empty mask.
    Check check (*this, "applyMask");
    const auto r = check.area (area);

    if (! check.ok())
        return;

    // The mask is fitted to the area now and stored as a finished path; the script may change its
    // own path afterwards without touching the recorded effect.
    const auto p = DrawingArguments::scaledToFill (source->getPath(), r);

    if (check.drawablePath (p, "the path"))
        addPostAction (new Effects::applyMask (p, (bool) invert));
}

void GraphicsObject::endLayer()
{
    // Recording needs nothing more here: beginLayer already placed the layer in its parent, so
    // closing it just sends later commands back there. Without an open layer nothing happens.
    drawActionHandler.endLayer();
}
} // namespace ScriptingObjects
} // namespace ovra
