/*
 * Registers a path's script functions and turns each call into an edit of one JUCE path, held as a
 * member. Each registered function casts the object it is given back to the path class and
 * forwards its arguments to the method of the same name. Methods that take numbers first convert
 * them through a check object made for that call, and touch the path only if the check still
 * passes. Loading from bytes builds a separate path and swaps it in once accepted.
 */
#include "scripting/graphics/PathObject.h"

#include "scripting/api/ApiHelpers.h"
#include "scripting/graphics/DrawingArguments.h"

#include <cmath>

namespace ovra
{
namespace ScriptingObjects
{
namespace
{
// The cast is unchecked: it holds because the callers are the functions a PathObject registers on
// itself.
PathObject* pathOf (ApiClass* a) { return static_cast<PathObject*> (a); }

/** The low 8 bits of an array element as an integer (fractions truncated; values no integer can
    hold give 0, and so do other kinds). */
char byteOf (const juce::var& v)
{
    // Integers are masked directly, since going through a double would lose the low bits of large
    // 64-bit values. 300 gives 44 and -1 gives 255.
    if (v.isInt() || v.isInt64() || v.isBool())
        return (char) (juce::uint8) ((juce::int64) v & 0xff);

    const auto d = (double) v;

    // Converting a double outside the 64-bit range to an integer is undefined, so the limit sits
    // just below 2^63 (about 9.22e18). NaN and infinities stop here too.
    if (! std::isfinite (d) || std::abs (d) >= 9.0e18)
        return 0;

    return (char) (juce::uint8) ((juce::int64) d & 0xff);
}
} // namespace

using Check = DrawingArguments::Check;

PathObject::PathObject (ScriptObjectOwner* owner) : ConstScriptingObject (owner, 0)
{
    addFunction ("loadFromData", [] (ApiClass* a, juce::var data) -> juce::var { pathOf (a)->loadFromData (data); return {}; });
    addFunction ("closeSubPath", [] (ApiClass* a) -> juce::var { pathOf (a)->closeSubPath(); return {}; });
    addFunction ("clear", [] (ApiClass* a) -> juce::var { pathOf (a)->clear(); return {}; });
    addFunction ("startNewSubPath", [] (ApiClass* a, juce::var x, juce::var y) -> juce::var
                 {
                     pathOf (a)->startNewSubPath (x, y);
                     return {};
                 });
    addFunction ("lineTo", [] (ApiClass* a, juce::var x, juce::var y) -> juce::var { pathOf (a)->lineTo (x, y); return {}; });
    addFunction ("quadraticTo", [] (ApiClass* a, juce::var cx, juce::var cy, juce::var x, juce::var y) -> juce::var
                 {
                     pathOf (a)->quadraticTo (cx, cy, x, y);
                     return {};
                 });
    addFunction ("addArc", [] (ApiClass* a, juce::var area, juce::var from, juce::var to) -> juce::var
                 {
                     pathOf (a)->addArc (area, from, to);
                     return {};
                 });
    addFunction ("getBounds", [] (ApiClass* a, juce::var scale) -> juce::var { return pathOf (a)->getBounds (scale); });
}

PathObject::~PathObject() = default;

// Null for values holding no object or an object of another class. The pointer is borrowed, so the
// caller must keep a reference if it outlives the value.
PathObject* PathObject::fromVar (const juce::var& v) noexcept
{
    return dynamic_cast<PathObject*> (v.getObject());
}

void PathObject::loadFromData (const juce::var& data)
{
    const auto* elements = data.getArray();

    if (elements == nullptr)
        return;

    Check check (*this, "loadFromData");

    // Tested before the block is allocated, so an oversized array costs neither memory nor the
    // conversion loop.
    if (elements->size() > DrawingArguments::maxPathDataBytes)
    {
        check.refuse ("the data has " + juce::String (elements->size()) + " bytes, more than "
                      + juce::String (DrawingArguments::maxPathDataBytes));
        return;
    }

    juce::MemoryBlock bytes ((size_t) elements->size());
    auto* out = static_cast<char*> (bytes.getData());

    for (int i = 0; i < elements->size(); ++i)
        out[i] = byteOf (elements->getReference (i));

    // Read into a copy, so that data which cannot be drawn leaves the path as it was; the copy
    // keeps the winding rule unless the data sets one.
    juce::Path loaded (path);
    // Needed because JUCE's stream loader appends: without it the old points would precede the
    // loaded ones.
    loaded.clear();

    // False means the stream reads the block in place, so the block must outlive it.
    juce::MemoryInputStream stream (bytes, false);
    loaded.loadPathFromStream (stream);

    if (check.drawablePath (loaded, "the path read from the data"))
        path.swapWithPath (loaded);
}

void PathObject::closeSubPath()
{
    path.closeSubPath();
}

void PathObject::clear()
{
    path.clear();
}

void PathObject::startNewSubPath (const juce::var& x, const juce::var& y)
{
    Check check (*this, "startNewSubPath");
    const auto px = check.sanitised (x, "x"), py = check.sanitised (y, "y");

    if (check.ok())
        path.startNewSubPath (px, py);
}

void PathObject::lineTo (const juce::var& x, const juce::var& y)
{
    Check check (*this, "lineTo");
    const auto px = check.sanitised (x, "x"), py = check.sanitised (y, "y");

    // On an empty path JUCE starts the line at the origin: lineTo (10, 5) then draws from 0, 0 to
    // 10, 5.
    if (check.ok())
        path.lineTo (px, py);
}

void PathObject::quadraticTo (const juce::var& cx, const juce::var& cy, const juce::var& x, const juce::var& y)
{
    Check check (*this, "quadraticTo");
    const auto pcx = check.number (cx, "cx"), pcy = check.number (cy, "cy");
    const auto px = check.number (x, "x"), py = check.number (y, "y");

    if (check.ok())
        path.quadraticTo (pcx, pcy, px, py);
}

void PathObject::addArc (const juce::var& area, const juce::var& fromRadians, const juce::var& toRadians)
{
    Check check (*this, "addArc");
    const auto a = check.area (area);
    const auto from = check.sanitised (fromRadians, "fromRadians");
    const auto to = check.sanitised (toRadians, "toRadians");

    // JUCE steps along an arc in fixed increments: far-off angles would never end or make
    // millions of points.
    if (check.ok() && (std::abs (from) > DrawingArguments::maxArcAngle || std::abs (to) > DrawingArguments::maxArcAngle))
        check.refuse ("the angles must lie within +-" + juce::String ((int) DrawingArguments::maxArcAngle) + " radians");

    // Asked again because the angle test above may have refused. The final true starts a new
    // sub-path, so no line joins the previous point to the arc.
    if (check.ok())
        path.addArc (a.getX(), a.getY(), a.getWidth(), a.getHeight(), from, to, true);
}

juce::var PathObject::getBounds (const juce::var& scaleFactor) const
{
    Check check (*this, "getBounds");
    const auto scale = (double) check.unbounded (scaleFactor, "scaleFactor");

    if (! check.ok())
        return ApiHelpers::getVarRectangle ({});

    const auto b = path.getBounds().toDouble();
    // Scales about the origin, so the position moves as well as the size: bounds 10, 20, 30, 40 at
    // scale 2 return 20, 40, 60, 80.
    const auto scaled = b.transformedBy (juce::AffineTransform::scale ((float) scale));

    juce::Array<juce::var> result;
    result.add (scaled.getX(), scaled.getY(), scaled.getWidth(), scaled.getHeight());
    return juce::var (result);
}
} // namespace ScriptingObjects
} // namespace ovra
