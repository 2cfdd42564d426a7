// Parameter definitions, stored ranges and converters against their closed forms in double
// precision.
#include <gtest/gtest.h>

#include "nodegraph/parameters/ParameterData.h"

#include <cmath>
#include <limits>
#include <vector>

namespace ParameterDataTest
{
using namespace vennet;

// Compares the parameter helpers with formulas written out in the test. Tables hold inputs and
// expected results, and loops walk them, labelling failures with the case. Trees built by
// rangeTree feed createRangeFromTree and updateInvertedFlag, whose results go on into the wrapped
// callbacks. Setters under test write into a local variable that the next call overwrites, so a
// result has to be checked before the following call.
juce::ValueTree rangeTree (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree t ("Connection");

    // Only the listed properties are written, so an empty list gives a tree in which
    // createRangeFromTree finds nothing and has to use its defaults.
    for (const auto& p : properties)
        t.setProperty (p.first, p.second, nullptr);

    return t;
}

TEST (ParameterData, TheNumbersOfConvertersRangesNamesBypassAndTreesHoldTheirClosedForms)
{
    // Converters: every edge, against the closed form.
    struct ConverterCase
    {
        const juce::Identifier& id;
        double x, expected;
    };

    // The floor is -100 dB: -100 gives exactly 0, while -99 still goes through the power formula.
    // A gain of 0.000001 would be -120 dB by the logarithm, so -100 is expected. DryAmount takes
    // the logarithm of 1 - x, so 0.75 gives 20 log10 (0.25), about -12.04 dB, and inputs outside
    // 0..1 act like the nearer end.
    const ConverterCase converters[] = {
        { ConverterIds::Decibel2Gain, -100.0, 0.0 },
        { ConverterIds::Decibel2Gain, 0.0, 1.0 },
        { ConverterIds::Decibel2Gain, -6.0, std::pow (10.0, -6.0 / 20.0) },
        { ConverterIds::Decibel2Gain, -99.0, std::pow (10.0, -99.0 / 20.0) },
        { ConverterIds::Gain2Decibel, 0.0, -100.0 },
        { ConverterIds::Gain2Decibel, 0.000001, -100.0 },
        { ConverterIds::Gain2Decibel, 0.5, 20.0 * std::log10 (0.5) },
        { ConverterIds::Gain2Decibel, -1.0, -100.0 },
        { ConverterIds::WetAmount, 0.5, 20.0 * std::log10 (0.5) },
        { ConverterIds::DryAmount, 1.0, -100.0 },
        { ConverterIds::DryAmount, 0.0, 0.0 },
        { ConverterIds::DryAmount, 1.5, -100.0 },
        { ConverterIds::DryAmount, 0.75, 20.0 * std::log10 (0.25) },
        { ConverterIds::DryAmount, -3.0, 0.0 },
        { ConverterIds::SubtractFromOne, -0.5, 1.0 },
        { ConverterIds::SubtractFromOne, 1.5, 0.0 },
        { ConverterIds::SubtractFromOne, 0.25, 0.75 },
    };

    for (const auto& c : converters)
    {
        const auto f = getConverterFunction (c.id);
        // A fatal check, because the next line calls f.
        ASSERT_TRUE (f) << c.id.toString();
        EXPECT_NEAR (f (c.x), c.expected, 1e-12) << c.id.toString() << " at " << c.x;
    }

    // Names must match exactly, including case, and "Identity" has no function either. The empty
    // text becomes a default-constructed Identifier, since JUCE asserts when one is built from an
    // empty string.
    for (const auto* none : { "Identity", "", "decibel2gain", "Nonsense" })
        EXPECT_FALSE (getConverterFunction (juce::String (none).isEmpty() ? juce::Identifier() : juce::Identifier (none))) << none;

    // Stored ranges.
    struct RangeCase
    {
        const char* what;
        juce::ValueTree tree;
        double start, end, interval, skew;
    };

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Equal ends are widened by 0.01, so 5 to 5 becomes 5 to 5.01. Reversed ends are put in order
    // while Inverted is false, whereas Inverted on 0 to 10 gives the descending range 10 to 0.
    // Steps and skews beyond their bounds are clamped, and values that are not finite fall back to
    // the defaults.
    const RangeCase ranges[] = {
        { "missing", rangeTree ({}), 0.0, 1.0, 0.01, 1.0 },
        { "equal 5", rangeTree ({ { "MinValue", 5.0 }, { "MaxValue", 5.0 } }), 5.0, 5.01, 0.01, 1.0 },
        { "10 over 0", rangeTree ({ { "MinValue", 10.0 }, { "MaxValue", 0.0 }, { "Inverted", false } }), 0.0, 10.0, 0.01, 1.0 },
        { "Inverted 0 to 10", rangeTree ({ { "MinValue", 0.0 }, { "MaxValue", 10.0 }, { "Inverted", true } }), 10.0, 0.0, 0.01, 1.0 },
        { "step 0, skew 0", rangeTree ({ { "StepSize", 0.0 }, { "SkewFactor", 0.0 } }), 0.0, 1.0, 0.0001, 0.001 },
        { "step 5, skew 1000", rangeTree ({ { "StepSize", 5.0 }, { "SkewFactor", 1000.0 } }), 0.0, 1.0, 1.0, 100.0 },
        { "not finite", rangeTree ({ { "MinValue", nan }, { "MaxValue", std::numeric_limits<double>::infinity() }, { "SkewFactor", nan } }), 0.0, 1.0, 0.01, 1.0 },
        { "limits ignored", rangeTree ({ { "LowerLimit", -50.0 }, { "UpperLimit", 50.0 }, { "MinValue", -2.0 }, { "MaxValue", 2.0 } }), -2.0, 2.0, 0.01, 1.0 },
    };

    for (const auto& c : ranges)
    {
        const auto r = createRangeFromTree (c.tree);
        EXPECT_DOUBLE_EQ (r.start, c.start) << c.what;
        EXPECT_DOUBLE_EQ (r.end, c.end) << c.what;
        EXPECT_DOUBLE_EQ (r.interval, c.interval) << c.what;
        EXPECT_DOUBLE_EQ (r.skew, c.skew) << c.what;
        EXPECT_FALSE (r.symmetricSkew) << c.what;
    }

    // Value names: one keeps the range, three make it 0 to 2 in steps of 1.
    ParameterData mode ("Mode", { -10.0, 10.0, 0.5 });
    mode.setValueNames ({ "Only" });
    EXPECT_EQ (mode.valueNames.size(), 1);
    EXPECT_DOUBLE_EQ (mode.range.start, -10.0);
    EXPECT_DOUBLE_EQ (mode.range.end, 10.0);
    // The end is the number of names less one, 3 - 1 = 2, so the whole values 0, 1 and 2 match the
    // three names. The old step of 0.5 has to go as well.
    mode.setValueNames ({ "Sine", "Saw", "Square" });
    EXPECT_DOUBLE_EQ (mode.range.start, 0.0);
    EXPECT_DOUBLE_EQ (mode.range.end, 2.0);
    EXPECT_DOUBLE_EQ (mode.range.interval, 1.0);
    EXPECT_DOUBLE_EQ (mode.range.skew, 1.0);

    // setBypass on 0.5 to 1.1; a descending range always gives 1.
    double received = -1.0;
    ParameterData bypass ("Bypassed", { 0.5, 1.1, 0.5 });
    bypass.callback = [&] (double v) { received = v; };

    // The start belongs to the range and the end does not: 0.5 gives 0 but 1.1 gives 1. NaN
    // compares false with both ends, so it counts as outside and gives 1.
    for (auto [v, expected] : std::vector<std::pair<double, double>> { { 0.4, 1.0 }, { 0.5, 0.0 }, { 1.0, 0.0 }, { 1.1, 1.0 }, { nan, 1.0 } })
    {
        bypass.setBypass (v);
        EXPECT_EQ (received, expected) << v;
    }

    // No value is both at least 1.1 and below 0.5, so even 0.7, which lies between the two ends,
    // counts as outside.
    bypass.range.start = 1.1;
    bypass.range.end = 0.5;
    bypass.setBypass (0.7);
    EXPECT_EQ (received, 1.0);

    // The call operator maps 0..1 through the range; callUnscaled does not.
    ParameterData skewed ("Skewed", { 0.0, 100.0, 0.0, 0.5 });
    skewed.callback = [&] (double v) { received = v; };
    // A skew of 0.5 means the exponent 1 / 0.5 = 2, so 0.5 becomes 100 * 0.25 = 25. The interval
    // of 0 means no snapping.
    skewed (0.5);
    EXPECT_NEAR (received, 100.0 * std::pow (0.5, 1.0 / 0.5), 1e-12);
    skewed.convertsNormalisedInput = false;
    skewed (0.5);
    EXPECT_EQ (received, 0.5);
    skewed.callUnscaled (42.0);
    EXPECT_EQ (received, 42.0);

    // toParameterTree: the range properties in order, then ID and Value.
    ParameterData gain ("Gain", { -100.0, 0.0, 0.1 });
    const auto t = gain.toParameterTree();
    EXPECT_EQ (t.getType().toString(), "Parameter");
    const char* order[] = { "Inverted", "MinValue", "MaxValue", "LowerLimit", "UpperLimit", "StepSize", "SkewFactor", "ID", "Value" };
    // Fatal on a mismatch, because the loop below reads names by index up to 8.
    ASSERT_EQ (t.getNumProperties(), 9);

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (t.getPropertyName (i).toString(), order[i]);

    EXPECT_FALSE ((bool) t["Inverted"]);
    EXPECT_DOUBLE_EQ ((double) t["MinValue"], -100.0);
    EXPECT_DOUBLE_EQ ((double) t["MaxValue"], 0.0);
    EXPECT_DOUBLE_EQ ((double) t["LowerLimit"], -100.0);
    EXPECT_DOUBLE_EQ ((double) t["UpperLimit"], 0.0);
    EXPECT_DOUBLE_EQ ((double) t["StepSize"], 0.1);
    EXPECT_DOUBLE_EQ ((double) t["SkewFactor"], 1.0);
    EXPECT_EQ (t["ID"].toString(), "Gain");
    EXPECT_DOUBLE_EQ ((double) t["Value"], 0.0);

    // Written in one go, the tree still holds what storing the range and then the ID and the
    // value gives, in that order.
    juce::ValueTree stored (PropertyIds::Parameter);
    storeRangeInTree (stored, gain.range, nullptr);
    stored.setProperty (PropertyIds::ID, "Gain", nullptr);
    stored.setProperty (PropertyIds::Value, 0.0, nullptr);
    // The XML text lists properties in their stored order, so this comparison fails on a different
    // order as well as on a different value.
    EXPECT_EQ (t.toXmlString(), stored.toXmlString());
}

TEST (ParameterData, CopiesKeepEverythingAndMovesTakeTheIdOver)
{
    int calls = 0;
    ParameterData a ("Gain", { 0.0, 2.0 });
    a.setDefaultValue (0.7);
    a.setCallback ([&] (double) { ++calls; });
    // Naming the values changes the range after the default was set; the copy is expected to hold
    // 0.7 still, so the default must not be rounded to a whole step.
    a.setValueNames ({ "a", "b" });

    ParameterData copy (a);
    EXPECT_EQ (copy.id, "Gain");
    EXPECT_EQ (copy.valueNames, a.valueNames);
    EXPECT_DOUBLE_EQ (copy.defaultValue, 0.7);
    // The callback captured the counter by reference, so the copy and later the list element both
    // raise the same calls.
    copy.callUnscaled (1.0);
    EXPECT_EQ (calls, 1);

    ParameterDataArray list;
    list.add (std::move (a));
    // Reads the moved-from object on purpose: an empty id shows that add took the string over
    // instead of copying it.
    EXPECT_TRUE (a.id.isEmpty());
    list.getReference (0).callUnscaled (1.0);
    EXPECT_EQ (calls, 2);
}

TEST (ParameterData, TheInvertedFlagComparesLikeVarsAndLeavesTheListenerOut)
{
    struct Counting : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++calls; }
        int calls = 0;
    };

    struct Case
    {
        juce::var min, max;
        bool inverted;
    };

    // Reference counted: the var in the table takes ownership, so there is no delete here.
    auto* object = new juce::DynamicObject();
    // Numbers compare by value and strings alphabetically, while an object has no order against a
    // number and gives false. A missing minimum is above -1, as 0 would be; with both missing,
    // neither is greater.
    const Case cases[] = {
        { 10.0, 0.0, true }, { 0.0, 10.0, false }, { 5.0, 5.0, false },
        { "b", "a", true }, { "a", "b", false }, { juce::var (object), -5.0, false },
        { juce::var(), -1.0, true }, { juce::var(), juce::var(), false },
    };

    for (const auto& c : cases)
    {
        auto t = rangeTree ({});

        // A void var stands for a missing property, so it is left out of the tree instead of being
        // stored.
        if (! c.min.isVoid())
            t.setProperty ("MinValue", c.min, nullptr);
        if (! c.max.isVoid())
            t.setProperty ("MaxValue", c.max, nullptr);

        Counting other, left;
        t.addListener (&other);
        t.addListener (&left);
        EXPECT_EQ (updateInvertedFlag (t, &left, nullptr), c.inverted) << c.min.toString() << " / " << c.max.toString();
        EXPECT_EQ ((bool) t["Inverted"], c.inverted);
        EXPECT_EQ (left.calls, 0);
        // The tree starts without the flag, so writing false is a change too, and exactly one
        // notification is expected in both outcomes.
        EXPECT_EQ (other.calls, 1);
        // The tree keeps plain pointers to its listeners, and both are destroyed before it at the
        // end of the pass, so they have to be taken off first.
        t.removeListener (&other);
        t.removeListener (&left);
    }

    // The mirrored connection: 10 over 0 becomes Inverted, range 0 to 10, value 1 - x.
    auto t = rangeTree ({ { "MinValue", 10.0 }, { "MaxValue", 0.0 } });
    const bool inv = updateInvertedFlag (t, nullptr, nullptr);
    double received = -1.0;
    // The flag has to be in the tree before the range is read from it. Then 0.25 is mirrored to
    // 0.75 and scaled on 0 to 10, giving 7.5.
    const auto f = wrapCallbackWithConversion (ConverterIds::Identity, [&] (double v) { received = v; }, createRangeFromTree (t), inv);
    f (0.25);
    EXPECT_NEAR (received, 10.0 * (1.0 - 0.25), 1e-12);

    const auto ids = getValueTransformIds();
    EXPECT_EQ (ids, (juce::Array<juce::Identifier> { "MinValue", "MaxValue", "StepSize", "SkewFactor", "Converter", "OpType" }));
}

TEST (ParameterData, WrappedSettersApplyRangeInversionAndConvertersAsTheirTablesSay)
{
    double received = -1.0;
    const std::function<void (double)> f = [&] (double v) { received = v; };
    const juce::NormalisableRange<double> neutral (0.0, 1.0);
    const juce::NormalisableRange<double> wide (-20.0, 20.0, 0.01, 0.3);

    // wrapCallbackWithRange: the four rows of its table.
    const auto same = wrapCallbackWithRange (neutral, false, f);
    same (1.7);
    EXPECT_EQ (received, 1.7) << "a neutral range passes values outside 0..1 unchanged";

    wrapCallbackWithRange (neutral, true, f) (0.25);
    EXPECT_DOUBLE_EQ (received, 0.75);

    // The skewed mapping without snapping: 0.4 gives about -18.11, and the tolerance of 1e-12
    // would expose rounding to the step of 0.01. With inversion 0.4 is first mirrored to 0.6,
    // about -12.71.
    const auto mapped = [&] (double x) { return -20.0 + 40.0 * std::exp (std::log (x) / 0.3); };
    wrapCallbackWithRange (wide, false, f) (0.4);
    EXPECT_NEAR (received, mapped (0.4), 1e-12);
    wrapCallbackWithRange (wide, true, f) (0.4);
    EXPECT_NEAR (received, mapped (0.6), 1e-12);
    wrapCallbackWithRange (wide, false, f) (3.0);
    EXPECT_DOUBLE_EQ (received, 20.0) << "the proportion is clamped";

    // wrapCallbackWithConversion: SubtractFromOne ignores the inversion; other converters skip
    // the range; an unknown id gives the setter itself.
    for (bool inv : { false, true })
    {
        wrapCallbackWithConversion (ConverterIds::SubtractFromOne, f, wide, inv) (0.25);
        EXPECT_NEAR (received, mapped (0.75), 1e-12) << inv;
        // 1 - (-4) = 5 is clamped to 1, which is the range's end, 20.
        wrapCallbackWithConversion (ConverterIds::SubtractFromOne, f, wide, inv) (-4.0);
        EXPECT_DOUBLE_EQ (received, 20.0) << inv;
    }

    // Neither the range nor the inversion touches the result: -6 dB arrives as the plain gain,
    // about 0.501.
    wrapCallbackWithConversion (ConverterIds::Decibel2Gain, f, wide, true) (-6.0);
    EXPECT_NEAR (received, std::pow (10.0, -0.3), 1e-12);
    wrapCallbackWithConversion (ConverterIds::Gain2Decibel, f, wide, true) (0.5);
    EXPECT_NEAR (received, 20.0 * std::log10 (0.5), 1e-12);
    wrapCallbackWithConversion ("Unknown", f, wide, true) (0.4);
    EXPECT_EQ (received, 0.4);
    // An empty id is not an unknown one: it means no converter, so the range still applies.
    wrapCallbackWithConversion ({}, f, wide, false) (0.4);
    EXPECT_NEAR (received, mapped (0.4), 1e-12);
}
} // namespace ParameterDataTest
