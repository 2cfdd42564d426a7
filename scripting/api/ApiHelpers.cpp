#include "scripting/api/ApiHelpers.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ovra
{
namespace
{
float elementAsFloat (const juce::var& data, int index)
{
    return ApiHelpers::sanitiseNumber ((float) (double) data[index]);
}

/** Checks that data is an array of exactly numElements; sets the failure text otherwise. */
bool isArrayOfSize (const juce::var& data, int numElements, const char* notArray, const char* wrongSize,
                    juce::Result* result)
{
    if (! data.isArray())
    {
        if (result != nullptr)
            *result = juce::Result::fail (notArray);
        return false;
    }

    if (data.size() != numElements)
    {
        if (result != nullptr)
            *result = juce::Result::fail (wrongSize);
        return false;
    }

    return true;
}

struct JustificationTable
{
    juce::StringArray names { "left",       "right",         "top",     "bottom",   "centred",    "centredTop",
                              "centredBottom", "topLeft",    "topRight", "bottomLeft", "bottomRight" };
    juce::Array<int> values { juce::Justification::left,          juce::Justification::right,
                              juce::Justification::top,           juce::Justification::bottom,
                              juce::Justification::centred,       juce::Justification::centredTop,
                              juce::Justification::centredBottom, juce::Justification::topLeft,
                              juce::Justification::topRight,      juce::Justification::bottomLeft,
                              juce::Justification::bottomRight };
};

/** Built on first use; a function-local static is safe against two threads arriving at once. */
const JustificationTable& justificationTable()
{
    static const JustificationTable table;
    return table;
}
} // namespace

float ApiHelpers::sanitiseNumber (float x) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    const auto exponent = (bits >> 23) & 0xffu;
    return (exponent == 0 || exponent == 0xffu) ? 0.0f : x;
}

juce::Rectangle<float> ApiHelpers::getRectangleFromVar (const juce::var& data, juce::Result* result)
{
    if (! isArrayOfSize (data, 4, "Rectangle data is not an array", "Rectangle array needs 4 elements", result))
        return {};

    const juce::Rectangle<float> area (elementAsFloat (data, 0), elementAsFloat (data, 1), elementAsFloat (data, 2),
                                       elementAsFloat (data, 3));

    if (result != nullptr)
        *result = juce::Result::ok();

    return area;
}

juce::Rectangle<int> ApiHelpers::getIntRectangleFromVar (const juce::var& data, juce::Result* result)
{
    if (! isArrayOfSize (data, 4, "Rectangle data is not an array", "Rectangle array needs 4 elements", result))
        return {};

    // Truncated toward zero; NaN gives 0 and values no int holds saturate, where a plain cast
    // would be undefined.
    auto element = [&data] (int i)
    {
        const juce::var& v = data[i];

        if (v.isInt() || v.isInt64() || v.isBool())
            return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), (juce::int64) v);

        const auto d = (double) v;
        return std::isnan (d) ? 0 : (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), std::trunc (d));
    };

    return { element (0), element (1), element (2), element (3) };
}

juce::Point<float> ApiHelpers::getPointFromVar (const juce::var& data, juce::Result* result)
{
    if (! isArrayOfSize (data, 2, "Point is not an array", "Point array needs 2 elements", result))
        return {};

    return { elementAsFloat (data, 0), elementAsFloat (data, 1) };
}

juce::var ApiHelpers::getVarRectangle (juce::Rectangle<float> area)
{
    juce::Array<juce::var> a;
    a.add ((double) area.getX(), (double) area.getY(), (double) area.getWidth(), (double) area.getHeight());
    return juce::var (a);
}

juce::Justification ApiHelpers::getJustification (const juce::String& name, juce::Result* result)
{
    const auto& table = justificationTable();

    for (int i = 0; i < table.names.size(); ++i)
        if (table.names[i] == name)
            return juce::Justification (table.values[i]);

    if (result != nullptr)
        *result = juce::Result::fail ("Justification not found: " + name);

    return juce::Justification (juce::Justification::centred);
}

juce::StringArray ApiHelpers::getJustificationNames()
{
    return justificationTable().names;
}

juce::String ApiHelpers::getFilePathFromVar (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined() || value.isObject())
        return {};

    return value.toString();
}

} // namespace ovra
