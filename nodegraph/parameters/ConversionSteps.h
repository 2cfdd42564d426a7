#pragma once

#include "nodegraph/parameters/ParameterData.h"

#include <cmath>
#include <functional>
#include <type_traits>

namespace vennet::conversion
{
/** 1 - x held to 0 ... 1. */
inline double subtractFromOne (double x) noexcept
{
    const double y = 1.0 - x;
    return y < 0.0 ? 0.0 : juce::jmin (1.0, y);
}

/** "Decibel2Gain": 0 at -100 dB and below. */
inline double decibelToGain (double x) noexcept
{
    return x > -100.0 ? std::pow (10.0, x * 0.05) : 0.0;
}

/** "Gain2Decibel" and "WetAmount": -100 dB at 0 and below, never under -100. */
inline double gainToDecibel (double x) noexcept
{
    return x <= 0.0 ? -100.0 : juce::jmax (20.0 * std::log10 (x), -100.0);
}

/** "DryAmount": the decibels of 1 - x held to 0 ... 1. */
inline double dryAmount (double x) noexcept
{
    const double y = 1.0 - x;
    return y < 0.0 ? -100.0 : gainToDecibel (juce::jmin (1.0, y));
}

// The conversions of a chain as types: a chain is one function object over a conversion and the
// setter after it, so a value makes one call into the chain, whatever the conversion.

struct Mirrored
{
    double operator() (double x) const noexcept { return 1.0 - x; }
};

/** A range mapped as juce::NormalisableRange::convertFrom0to1 maps it. */
struct RangeMapping
{
    explicit RangeMapping (const juce::NormalisableRange<double>& r) : range (r) {}
    double operator() (double x) const noexcept { return range.convertFrom0to1 (x); }

    juce::NormalisableRange<double> range;
};

/** Which operations a range's mapping performs. */
enum class RangeShape
{
    linear,
    skewed,
    symmetric
};

/** A range mapped from its numbers alone (start, end, skew, symmetric skew), by the operations
    juce::NormalisableRange::convertFrom0to1 performs for a range without mapping functions of its
    own, in its order, for one shape of range: a connection's range is always such a range
    (createRangeFromTree), and the chain then runs the mapping inline, deciding the shape once. */
template <RangeShape shape>
struct PlainRangeMapping
{
    explicit PlainRangeMapping (const juce::NormalisableRange<double>& r) : start (r.start), end (r.end), skew (r.skew) {}

    forcedinline double operator() (double x) const noexcept
    {
        double proportion = juce::jlimit (0.0, 1.0, x);

        if constexpr (shape == RangeShape::linear)
        {
            return start + (end - start) * proportion;
        }
        else if constexpr (shape == RangeShape::skewed)
        {
            if (proportion > 0.0)
                proportion = std::exp (std::log (proportion) / skew);

            return start + (end - start) * proportion;
        }
        else
        {
            double distanceFromMiddle = 2.0 * proportion - 1.0;

            if (skew != 1.0 && distanceFromMiddle != 0.0)
                distanceFromMiddle = std::exp (std::log (std::abs (distanceFromMiddle)) / skew) * (distanceFromMiddle < 0.0 ? -1.0 : 1.0);

            return start + (end - start) / 2.0 * (1.0 + distanceFromMiddle);
        }
    }

    double start, end, skew;
};

/** The Mapping argument that maps ranges by their numbers (PlainRangeMapping of their shape). */
struct PlainRange
{
};

/** make (mapping) with the mapping of r: RangeMapping, or for PlainRange the PlainRangeMapping of
    r's shape. */
template <typename Mapping, typename Make>
auto withMapping (const juce::NormalisableRange<double>& r, Make&& make)
{
    if constexpr (std::is_same_v<Mapping, PlainRange>)
    {
        if (r.symmetricSkew)
            return make (PlainRangeMapping<RangeShape::symmetric> (r));

        if (r.skew != 1.0)
            return make (PlainRangeMapping<RangeShape::skewed> (r));

        return make (PlainRangeMapping<RangeShape::linear> (r));
    }
    else
    {
        return make (Mapping (r));
    }
}

template <bool mirrored, typename Mapping>
struct ThroughRange
{
    Mapping map;
    forcedinline double operator() (double x) const noexcept { return map (mirrored ? 1.0 - x : x); }
};

struct SubtractedFromOne
{
    double operator() (double x) const noexcept { return subtractFromOne (x); }
};

template <typename Mapping>
struct SubtractedThroughRange
{
    Mapping map;
    forcedinline double operator() (double x) const noexcept { return map (subtractFromOne (x)); }
};

template <double (*convert) (double) noexcept>
struct Converted
{
    double operator() (double x) const noexcept { return convert (x); }
};

template <typename Conversion, typename F>
struct Chain
{
    Conversion convert;
    F f;

    forcedinline void operator() (double x) const { f (convert (x)); }
};

template <typename Result, typename Conversion, typename F>
Result chain (Conversion c, F f)
{
    return Result (Chain<Conversion, F> { std::move (c), std::move (f) });
}

/** wrapCallbackWithRange for a setter of any callable type: a concrete one is called from the
    chain's one function object directly, without a function object of its own per value. Result
    is the function type the chain is held in, Mapping how it maps the range (RangeMapping or
    PlainRange). */
template <typename Result, typename Mapping, typename F>
Result wrapWithRange (const juce::NormalisableRange<double>& range, bool inverted, F f)
{
    if (isNeutralRange (range))
    {
        if (! inverted)
            return Result (std::move (f));

        return chain<Result> (Mirrored {}, std::move (f));
    }

    return withMapping<Mapping> (range,
                                 [&] (auto map)
                                 {
                                     using M = decltype (map);

                                     if (inverted)
                                         return chain<Result> (ThroughRange<true, M> { map }, std::move (f));

                                     return chain<Result> (ThroughRange<false, M> { map }, std::move (f));
                                 });
}

/** wrapCallbackWithConversion for a setter of any callable type. */
template <typename Result, typename Mapping, typename F>
Result wrapWithConversion (const juce::Identifier& converterId, F f, const juce::NormalisableRange<double>& range, bool inverted)
{
    if (converterId.isNull() || converterId == ConverterIds::Identity)
        return wrapWithRange<Result, Mapping> (range, inverted, std::move (f));

    if (converterId == ConverterIds::SubtractFromOne)
    {
        if (isNeutralRange (range))
            return chain<Result> (SubtractedFromOne {}, std::move (f));

        return withMapping<Mapping> (range, [&] (auto map) { return chain<Result> (SubtractedThroughRange<decltype (map)> { map }, std::move (f)); });
    }

    // The other converters ignore the range and the inversion (getConverterFunction's table).
    if (converterId == ConverterIds::Decibel2Gain)
        return chain<Result> (Converted<decibelToGain> {}, std::move (f));

    if (converterId == ConverterIds::Gain2Decibel || converterId == ConverterIds::WetAmount)
        return chain<Result> (Converted<gainToDecibel> {}, std::move (f));

    if (converterId == ConverterIds::DryAmount)
        return chain<Result> (Converted<dryAmount> {}, std::move (f));

    return Result (std::move (f));
}
} // namespace vennet::conversion
