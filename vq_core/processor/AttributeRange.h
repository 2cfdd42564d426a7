#pragma once

#include <cmath>
#include <limits>

namespace ovra
{

/** The values one attribute of a processor may hold: the range rule every attribute set goes
    through (Processor::setInternalAttribute) refuses what is not finite and clips the rest into
    [minimum, maximum]. Without a stated range an attribute takes any value within +-2^30: far
    beyond any time, frequency or sample position a state holds, and small enough that an
    attribute truncated to an int (modes, indices, counts) stays a defined conversion. Any thread. */
struct AttributeRange
{
    static constexpr float unbounded = 1073741824.0f;

    float minimum = -unbounded;
    float maximum = unbounded;

    /** The values the attribute is meant to move through, inside [minimum, maximum]: what a
        controller sweeps when no narrower range of its own is known. The whole range unless the
        attribute states one (a synth's gain holds up to +24 dB, but is meant as 0 to 1). */
    float sweepMinimum = -unbounded;
    float sweepMaximum = unbounded;

    constexpr AttributeRange() = default;
    constexpr AttributeRange (float lo, float hi) : minimum (lo), maximum (hi), sweepMinimum (lo), sweepMaximum (hi) {}

    /** The same range, meant to be swept from lo to hi (held inside it). */
    constexpr AttributeRange withSweep (float lo, float hi) const noexcept
    {
        auto r = *this;
        r.sweepMinimum = clip (lo);
        r.sweepMaximum = clip (hi);
        return r;
    }

    /** Any finite value. */
    static constexpr AttributeRange any() { return {}; }

    /** Zero or more. */
    static constexpr AttributeRange nonNegative() { return { 0.0f, unbounded }; }

    /** A switch or a normalised amount. */
    static constexpr AttributeRange unit() { return { 0.0f, 1.0f }; }

    /** The value clipped into the range; the caller refuses non-finite values first. */
    constexpr float clip (float v) const noexcept { return v < minimum ? minimum : (v > maximum ? maximum : v); }

    constexpr bool contains (float v) const noexcept { return v >= minimum && v <= maximum; }
};

} // namespace ovra
