/*
 * Converts script values to rectangles, points and justifications and back, and checks the outcome
 * together with the error text. Bad shapes give an empty value and a message through an optional
 * juce::Result, while numbers the target type cannot hold are replaced and count as success. The
 * converters treat a Result that already holds a failure differently: the float rectangle
 * overwrites it on success, the integer rectangle and the point leave it.
 */
#include "scripting/api/ApiHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ApiHelpersTest
{
using namespace ovra;

// Takes vars, so one list can mix integers, doubles and 64-bit values as a script array can.
juce::var arr (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> a;
    for (auto& v : items)
        a.add (v);
    return juce::var (a);
}

struct RectCase
{
    const char* label;
    juce::var data;
    // The empty rectangle when the conversion fails.
    juce::Rectangle<float> expected;
    const char* error; // nullptr: success
};

TEST (ApiHelpers, FloatRectanglesConvertSanitiseAndReportBadShapes)
{
    // The last three rows hold doubles that are awkward as floats: 1e-45 is below the normal float
    // range, 1e39 is above the largest float (about 3.4e38) and would become infinite, and NaN is
    // no number. Each turns into 0 while its neighbours keep their values.
    const RectCase cases[] = {
        { "four numbers", arr ({ 10, 20, 30, 40 }), { 10, 20, 30, 40 }, nullptr },
        { "three", arr ({ 10, 20, 30 }), {}, "Rectangle array needs 4 elements" },
        { "five", arr ({ 10, 20, 30, 40, 50 }), {}, "Rectangle array needs 4 elements" },
        { "number", juce::var (5), {}, "Rectangle data is not an array" },
        { "string", juce::var ("[1,2,3,4]"), {}, "Rectangle data is not an array" },
        { "subnormal", arr ({ 1e-45, 1, 2, 3 }), { 0, 1, 2, 3 }, nullptr },
        { "infinite as float", arr ({ 1, 1e39, 2, 3 }), { 1, 0, 2, 3 }, nullptr },
        { "NaN", arr ({ 1, 2, std::nan (""), 3 }), { 1, 2, 0, 3 }, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Starts as a failure, so the good rows prove that success is written and not merely left
        // as found.
        auto r = juce::Result::fail ("earlier");
        EXPECT_EQ (ApiHelpers::getRectangleFromVar (c.data, &r), c.expected);
        EXPECT_EQ (r.failed(), c.error != nullptr);
        if (c.error != nullptr)
        {
            EXPECT_EQ (r.getErrorMessage(), juce::String (c.error));
        }

        // The Result is optional: without one the returned rectangle must be the same, for bad
        // shapes too.
        EXPECT_EQ (ApiHelpers::getRectangleFromVar (c.data, nullptr), c.expected);
    }
}

TEST (ApiHelpers, IntRectanglesAndPointsKeepAnEarlierFailure)
{
    // The integer conversion truncates toward zero.
    auto r = juce::Result::ok();
    EXPECT_EQ (ApiHelpers::getIntRectangleFromVar (arr ({ 1.7, 2.2, 3.9, 4.5 }), &r), juce::Rectangle<int> (1, 2, 3, 4));
    EXPECT_TRUE (r.wasOk());

    // Values no int holds saturate, NaN is 0.
    EXPECT_EQ (ApiHelpers::getIntRectangleFromVar (arr ({ std::nan (""), 1e30, -1e30, (juce::int64) 1 << 40 })),
               juce::Rectangle<int> (0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));

    // The two elements are too few, which sets the failure that the next conversion has to leave
    // alone.
    EXPECT_EQ (ApiHelpers::getIntRectangleFromVar (arr ({ 1, 2 }), &r), juce::Rectangle<int>());
    EXPECT_EQ (r.getErrorMessage(), "Rectangle array needs 4 elements");

    // A later success leaves the first failure in place.
    EXPECT_EQ (ApiHelpers::getPointFromVar (arr ({ 3, 1e39 }), &r), juce::Point<float> (3, 0));
    EXPECT_EQ (r.getErrorMessage(), "Rectangle array needs 4 elements");

    auto p = juce::Result::ok();
    EXPECT_EQ (ApiHelpers::getPointFromVar (juce::var ("x"), &p), juce::Point<float>());
    EXPECT_EQ (p.getErrorMessage(), "Point is not an array");
    // A second failure replaces the first: the message changes from the missing array to the wrong
    // element count.
    EXPECT_EQ (ApiHelpers::getPointFromVar (arr ({ 1, 2, 3 }), &p), juce::Point<float>());
    EXPECT_EQ (p.getErrorMessage(), "Point array needs 2 elements");
}

TEST (ApiHelpers, VarRectangleWidensToDoubles)
{
    // These values have exact binary forms, so widening from float to double can be compared
    // without a tolerance.
    const auto v = ApiHelpers::getVarRectangle ({ 0.5f, 1.5f, 2.0f, 3.0f });
    ASSERT_TRUE (v.isArray());
    ASSERT_EQ (v.size(), 4);
    EXPECT_TRUE (v[0].isDouble());
    EXPECT_EQ ((double) v[0], 0.5);
    EXPECT_EQ ((double) v[1], 1.5);
    EXPECT_EQ ((double) v[2], 2.0);
    EXPECT_EQ ((double) v[3], 3.0);
}

TEST (ApiHelpers, JustificationsByExactName)
{
    // The flags are JUCE's and combine by bits: centred is 4 + 32 = 36, centredTop is 4 + 8 = 12,
    // topLeft is 1 + 8 = 9. A name that is unknown, empty or in different case falls back to 36
    // and reports a failure.
    const struct
    {
        const char* name;
        int flags;
        bool found;
    } cases[] = {
        { "left", 1, true },           { "right", 2, true },         { "top", 8, true },
        { "bottom", 16, true },        { "centred", 36, true },      { "centredTop", 12, true },
        { "centredBottom", 20, true }, { "topLeft", 9, true },       { "topRight", 10, true },
        { "bottomLeft", 17, true },    { "bottomRight", 18, true },  { "CentredTop", 36, false },
        { "center", 36, false },       { "", 36, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto r = juce::Result::ok();
        EXPECT_EQ (ApiHelpers::getJustification (c.name, &r).getFlags(), c.flags);
        EXPECT_EQ (r.wasOk(), c.found);
        if (! c.found)
        {
            EXPECT_EQ (r.getErrorMessage(), "Justification not found: " + juce::String (c.name));
        }
    }

    // The order of the names is part of the check.
    EXPECT_EQ (ApiHelpers::getJustificationNames(),
               juce::StringArray ({ "left", "right", "top", "bottom", "centred", "centredTop", "centredBottom",
                                    "topLeft", "topRight", "bottomLeft", "bottomRight" }));
}

} // namespace ApiHelpersTest
