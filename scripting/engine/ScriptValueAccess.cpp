#include "scripting/engine/ScriptValueAccess.h"

namespace ovra::ScriptValueAccess
{

const Types& types() noexcept
{
    static const Types t = []
    {
        const juce::var i1 (12345), i2 (-7), l1 ((juce::int64) 1 << 40), l2 ((juce::int64) -3), d1 (2.5), d2 (-0.125);
        Types result;

        const bool layoutHolds = typeOf (i1) == typeOf (i2) && typeOf (l1) == typeOf (l2) && typeOf (d1) == typeOf (d2)
                                 && typeOf (i1) != typeOf (l1) && typeOf (i1) != typeOf (d1) && typeOf (l1) != typeOf (d1)
                                 && payloadOf<int> (i1) == 12345 && payloadOf<int> (i2) == -7
                                 && payloadOf<juce::int64> (l1) == ((juce::int64) 1 << 40) && payloadOf<juce::int64> (l2) == -3
                                 && payloadOf<double> (d1) == 2.5 && payloadOf<double> (d2) == -0.125;

        if (layoutHolds)
        {
            result.intType = typeOf (i1);
            result.int64Type = typeOf (l1);
            result.doubleType = typeOf (d1);
        }

        return result;
    }();

    return t;
}

const juce::var& undeclaredMarker() noexcept
{
    static const juce::var marker (new juce::DynamicObject());
    return marker;
}

} // namespace ovra::ScriptValueAccess
