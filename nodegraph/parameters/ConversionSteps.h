#pragma once

#include "nodegraph/parameters/ParameterData.h"

#include <functional>

namespace vennet::conversion
{
/** 1 - x held to 0 ... 1. */
inline double subtractFromOne (double x) noexcept
{
    const double y = 1.0 - x;
    return y < 0.0 ? 0.0 : juce::jmin (1.0, y);
}

/** wrapCallbackWithRange for a setter of any callable type: a concrete one is called from the
    chain's one function object directly, without a function object of its own per value. */
template <typename F>
std::function<void (double)> wrapWithRange (const juce::NormalisableRange<double>& range, bool inverted, F f)
{
    if (isNeutralRange (range))
    {
        if (! inverted)
            return f;

        return [f] (double x) { f (1.0 - x); };
    }

    if (inverted)
        return [range, f] (double x) { f (range.convertFrom0to1 (1.0 - x)); };

    return [range, f] (double x) { f (range.convertFrom0to1 (x)); };
}

/** wrapCallbackWithConversion for a setter of any callable type. */
template <typename F>
std::function<void (double)> wrapWithConversion (const juce::Identifier& converterId, F f, const juce::NormalisableRange<double>& range,
                                                 bool inverted)
{
    if (converterId.isNull() || converterId == ConverterIds::Identity)
        return wrapWithRange (range, inverted, std::move (f));

    if (converterId == ConverterIds::SubtractFromOne)
    {
        // One step for both: a value calls one function less on its way to the target.
        if (isNeutralRange (range))
            return [f] (double x) { f (subtractFromOne (x)); };

        return [range, f] (double x) { f (range.convertFrom0to1 (subtractFromOne (x))); };
    }

    if (auto c = getConverterFunction (converterId))
        return [c, f] (double x) { f (c (x)); };

    return f;
}
} // namespace vennet::conversion
