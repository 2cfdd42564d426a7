#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
class ConstScriptingObject;

/** The argument checks that the script Graphics and Path objects share.

    Script drawing never throws. Wrong kinds of arguments follow the drawing rules (an area that
    is no [x, y, w, h] is the empty rectangle, a bad colour transparent black). Hostile numbers are
    caught here, and each one leaves a console message that names the method and the argument:
    - a number whose value as a float is infinite or NaN, where the rules sanitise (zero, subnormal,
      infinite and NaN become 0), is used as 0;
    - the same where a number is taken as it is refuses the call (nothing is recorded, the previous
      state stays);
    - a coordinate or size beyond a million pixels, or a negative size, refuses the call: the
      renderer's fixed-point edge tables cannot place such a value, so it would be drawn wrongly.
    Paths are checked as a whole before they are recorded (every point finite and within range). */
namespace DrawingArguments
{
/** Far beyond any panel, well inside the renderer's 24.8 fixed-point range. */
constexpr float maxCoordinate = 1.0e6f;

/** Arc angles beyond this (about 160 turns) would make arcs of millions of points. */
constexpr float maxArcAngle = 1000.0f;

/** The largest byte array read as a path. */
constexpr int maxPathDataBytes = 1 << 24;

/** The checks of one script call; reports go to the console of the object's main controller. */
class Check
{
public:
    Check (const ConstScriptingObject& object, const char* methodName) noexcept : owner (object), method (methodName) {}

    /** A number the rules sanitise: non-finite gives 0 (reported), beyond the range refuses. */
    float sanitised (const juce::var& v, const char* what);

    /** A number taken as it is: non-finite or beyond the range refuses. */
    float number (const juce::var& v, const char* what);

    /** A number taken as it is without a range (angles, amounts): non-finite refuses. */
    float unbounded (const juce::var& v, const char* what);

    /** A sanitised number that must not be negative. */
    float size (const juce::var& v, const char* what, bool sanitising = true);

    /** Truncated to an integer, saturating; non-finite refuses. */
    int integer (const juce::var& v, const char* what);

    /** An integer coordinate within the range. */
    int integerCoordinate (const juce::var& v, const char* what);

    /** [x, y, w, h] as the drawing rules read it (anything else the empty rectangle), then
        refused when a value lies beyond the range or a size is negative. */
    juce::Rectangle<float> area (const juce::var& v, const char* what = "area");

    /** [x, y, w, h] as integers, with the same refusals. */
    juce::Rectangle<int> integerArea (const juce::var& v, const char* what = "area");

    /** [x, y] as the rules read it, refused beyond the range. */
    juce::Point<float> point (const juce::var& v, const char* what);

    /** Refuses (reporting) when a point of the path is not finite or lies beyond the range. */
    bool drawablePath (const juce::Path& p, const char* what);

    /** Refuses the call, with the reason on the console. */
    void refuse (const juce::String& reason);

    /** Reports without refusing. */
    void warn (const juce::String& reason);

    bool ok() const noexcept { return ! refused; }

private:
    juce::String prefix() const;
    float checkedRange (float x, const char* what);

    const ConstScriptingObject& owner;
    const char* method;
    bool refused = false;
};

/** True when every point of the path is finite and within the range. */
bool isDrawable (const juce::Path& p) noexcept;

/** The path scaled and moved, separately in x and y, so that its bounds fill the area. An axis on
    which the bounds have no extent is not scaled, only moved to the area's origin on that axis. */
juce::Path scaledToFill (juce::Path p, juce::Rectangle<float> area);
} // namespace DrawingArguments
} // namespace ovra
