/*
 * Turns the loosely typed arguments of one script drawing call into numbers, rectangles, points
 * and paths that the renderer can place. Small readers convert a value and test its range; the
 * readers of areas and points are built from them and then test the values together. All share the
 * Check's refusal flag, which is never reset, so a Check serves one call. The caller reads its
 * arguments first and asks ok() before recording, because after a refusal the readers still return
 * values, often zeros, that are not meant to be drawn.
 */
#include "scripting/graphics/DrawingArguments.h"

#include "scripting/api/ApiHelpers.h"
#include "scripting/engine/ScriptingObject.h"

#include <cmath>
#include <limits>

namespace ovra
{
namespace DrawingArguments
{
namespace
{
// Fixed words for NaN and the infinities keep the console text the same on every platform.
juce::String describe (double v)
{
    if (std::isnan (v))
        return "NaN";

    if (std::isinf (v))
        return v > 0 ? "Infinity" : "-Infinity";

    return juce::String (v);
}

/** The float form of a script number (texts and other values read as numbers do). */
double asDouble (const juce::var& v)
{
    return (double) v;
}
} // namespace

juce::String Check::prefix() const
{
    return owner.getObjectName().toString() + "." + method + ": ";
}

// The first refusal of a call is reported and later ones are silent, so three bad arguments leave
// one message. The flag itself is what stops the caller from recording.
void Check::refuse (const juce::String& reason)
{
    if (! refused)
        owner.reportScriptError (prefix() + reason + "; nothing is recorded");

    refused = true;
}

// Leaves the refusal flag alone: the call goes on with the replacement value.
void Check::warn (const juce::String& reason)
{
    owner.reportScriptError (prefix() + reason);
}

float Check::checkedRange (float x, const char* what)
{
    // Exactly one million still passes. A NaN would pass too, since its comparison is false, so
    // callers must rule out non-finite values before they come here.
    if (std::abs (x) > maxCoordinate)
    {
        refuse (juce::String (what) + " = " + describe (x) + " lies beyond +-" + juce::String ((int) maxCoordinate));
        return 0.0f;
    }

    return x;
}

float Check::sanitised (const juce::var& v, const char* what)
{
    const auto d = asDouble (v);
    const auto f = (float) d;

    // The float is tested, not the double: 1e39 is finite as a double but too large for a float,
    // so it is replaced by 0 while the message shows the value the script gave.
    if (! std::isfinite (f))
    {
        warn (juce::String (what) + " is not a finite number (" + describe (d) + "); 0 is used");
        return 0.0f;
    }

    return checkedRange (ApiHelpers::sanitiseNumber (f), what);
}

float Check::number (const juce::var& v, const char* what)
{
    const auto f = unbounded (v, what);
    // Gives 0 as well when an earlier argument of the same call was refused, whatever this one
    // holds.
    return ok() ? checkedRange (f, what) : 0.0f;
}

float Check::unbounded (const juce::var& v, const char* what)
{
    const auto d = asDouble (v);
    const auto f = (float) d;

    if (! std::isfinite (f))
    {
        refuse (juce::String (what) + " is not a finite number (" + describe (d) + ")");
        return 0.0f;
    }

    return f;
}

float Check::size (const juce::var& v, const char* what, bool sanitising)
{
    const auto f = sanitising ? sanitised (v, what) : number (v, what);

    // Negative zero is not below zero and passes as a size.
    if (f < 0.0f)
    {
        refuse (juce::String (what) + " = " + describe (f) + " is a negative size");
        return 0.0f;
    }

    return f;
}

int Check::integer (const juce::var& v, const char* what)
{
    // Whole numbers skip the detour through double, which cannot hold every 64-bit value exactly.
    if (v.isInt() || v.isInt64() || v.isBool())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), (juce::int64) v);

    const auto d = asDouble (v);

    if (! std::isfinite (d))
    {
        refuse (juce::String (what) + " is not a finite number (" + describe (d) + ")");
        return 0;
    }

    // Clamping comes before the cast, because converting a double outside the int range is
    // undefined. 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), std::trunc (d));
}

int Check::integerCoordinate (const juce::var& v, const char* what)
{
    const int i = integer (v, what);

    // Widened to double first: integer can return the smallest int, whose absolute value does not
    // fit an int.
    if (ok() && std::abs ((double) i) > (double) maxCoordinate)
    {
        refuse (juce::String (what) + " = " + juce::String (i) + " lies beyond +-" + juce::String ((int) maxCoordinate));
        return 0;
    }

    return i;
}

juce::Rectangle<float> Check::area (const juce::var& v, const char* what)
{
    if (! v.isArray() || v.size() != 4)
        return ApiHelpers::getRectangleFromVar (v);

    const juce::String name (what);
    const auto x = sanitised (v[0], (name + " x").toRawUTF8());
    const auto y = sanitised (v[1], (name + " y").toRawUTF8());
    const auto w = size (v[2], (name + " width").toRawUTF8());
    const auto h = size (v[3], (name + " height").toRawUTF8());

    if (! ok())
        return {};

    // The far edges must be placeable too.
    if (std::abs (x + w) > maxCoordinate || std::abs (y + h) > maxCoordinate)
    {
        refuse (name + " reaches beyond +-" + juce::String ((int) maxCoordinate));
        return {};
    }

    // Reached with both the origin and the far edges in range: x = 900000 with width 200000 passes
    // value by value, but its right edge at 1100000 was refused above.
    return { x, y, w, h };
}

juce::Rectangle<int> Check::integerArea (const juce::var& v, const char* what)
{
    if (! v.isArray() || v.size() != 4)
        return {};

    const juce::String name (what);
    const int x = integerCoordinate (v[0], (name + " x").toRawUTF8());
    const int y = integerCoordinate (v[1], (name + " y").toRawUTF8());
    const int w = integerCoordinate (v[2], (name + " width").toRawUTF8());
    const int h = integerCoordinate (v[3], (name + " height").toRawUTF8());

    if (ok() && (w < 0 || h < 0))
        refuse (name + " has a negative size");

    // The sums are made in double, so the comparison with the float limit is exact for these whole
    // numbers.
    if (ok() && (std::abs ((double) x + w) > maxCoordinate || std::abs ((double) y + h) > maxCoordinate))
        refuse (name + " reaches beyond +-" + juce::String ((int) maxCoordinate));

    return ok() ? juce::Rectangle<int> (x, y, w, h) : juce::Rectangle<int>();
}

juce::Point<float> Check::point (const juce::var& v, const char* what)
{
    if (! v.isArray() || v.size() != 2)
        return ApiHelpers::getPointFromVar (v);

    const juce::String name (what);
    const auto x = sanitised (v[0], (name + " x").toRawUTF8());
    const auto y = sanitised (v[1], (name + " y").toRawUTF8());
    return ok() ? juce::Point<float> (x, y) : juce::Point<float>();
}

bool Check::drawablePath (const juce::Path& p, const char* what)
{
    if (! isDrawable (p))
        refuse (juce::String (what) + " has points that are not finite or lie beyond +-" + juce::String ((int) maxCoordinate));

    // Also false when an earlier argument was refused, even if the path itself is fine, so a
    // caller can use it as its last test before recording.
    return ok();
}

bool isDrawable (const juce::Path& p) noexcept
{
    auto fits = [] (float x) { return std::isfinite (x) && std::abs (x) <= maxCoordinate; };

    for (juce::Path::Iterator i (p); i.next();)
    {
        int numPoints = 0;

        switch (i.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo: numPoints = 1; break;
            case juce::Path::Iterator::quadraticTo: numPoints = 2; break;
            case juce::Path::Iterator::cubicTo: numPoints = 3; break;
            case juce::Path::Iterator::closePath: break;
        }

        // The iterator sets only the coordinates its element uses, so the pairs beyond numPoints
        // mean nothing and must not be tested. Control points count like end points.
        const float xs[] = { i.x1, i.x2, i.x3 }, ys[] = { i.y1, i.y2, i.y3 };

        for (int n = 0; n < numPoints; ++n)
            if (! fits (xs[n]) || ! fits (ys[n]))
                return false;
    }

    return true;
}

juce::Path scaledToFill (juce::Path p, juce::Rectangle<float> area)
{
    const auto b = p.getBounds();

    // A flat axis has no finite scale: it keeps its extent and only moves to the area's origin.
    const float sx = b.getWidth() > 0.0f ? area.getWidth() / b.getWidth() : 1.0f;
    const float sy = b.getHeight() > 0.0f ? area.getHeight() / b.getHeight() : 1.0f;

    // The order matters: the bounds go to the origin, are scaled there, then move to the area.
    // With bounds [10, 20, 50, 100] and area [0, 0, 100, 50] the scales are 2 and 0.5, and the
    // corner (60, 120) goes through (50, 100) to (100, 50). The path came by value, so the
    // caller's stays as it was.
    p.applyTransform (juce::AffineTransform::translation (-b.getX(), -b.getY()).scaled (sx, sy).translated (area.getX(), area.getY()));
    return p;
}
} // namespace DrawingArguments
} // namespace ovra
