// The three conversions of stored interface values: colours from script and JSON values, a
// component's value from its stored form, and the numeric properties of restored property trees.

#include "ui/floating_tiles/StoredValueConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace StoredValueConversionsTest
{
using namespace ovra;

TEST (StoredValueConversions, ColoursFromIntegersAndTextsOthersAreTransparentBlack)
{
    struct Case
    {
        juce::var value;
        juce::uint32 argb;
    };

    auto* object = new juce::DynamicObject();
    object->setProperty ("a", 1);

    const Case cases[] = {
        { "0x1F", 0x1f },
        { "31", 31 },
        { 31, 31 },
        { "1F", 1 }, // decimal reading stops at the first letter
        { 31.0, 0 },
        { "0x80000000", 0x80000000u },
        { "-1", 0xffffffffu },
        { " +12", 12 },
        { "abc", 0 },
        { true, 0 },
        { (juce::int64) 0x1ff336699LL, 0xff336699u }, // the low 32 bits
        { "0xFF12_34_56", 0xff123456u },              // non-digits skipped
        { "0x1122334455", 0x22334455u },
        { juce::var(), 0 },
        { juce::var (object), 0 },
        { juce::Array<juce::var> { 1 }, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getColourFromVar (c.value).getARGB(), c.argb) << juce::JSON::toString (c.value);
}

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

TEST (StoredValueConversions, StoredValuesBecomeJsonTextOrSinglePrecisionNumbers)
{
    const auto object = restoreStoredValue ("JSON{\"a\": 1}", false);
    ASSERT_TRUE (object.isObject());
    EXPECT_EQ (object["a"], juce::var (1));

    // The text after the first "JSON" is what is read, and labels do not keep "JSON" texts.
    EXPECT_TRUE (restoreStoredValue ("JSON[1, 2]", true).isArray());
    EXPECT_TRUE (restoreStoredValue ("JSON{", false).isVoid());
    EXPECT_TRUE (restoreStoredValue ("JSON{", true).isVoid());
    EXPECT_TRUE (restoreStoredValue ("JSONJSON[1]", false).isVoid());

    // Deep nesting is refused rather than recursed through.
    EXPECT_TRUE (restoreStoredValue ("JSON" + juce::String::repeatedString ("[", 100000), false).isVoid());

    EXPECT_EQ (restoreStoredValue ("abc", true), juce::var ("abc"));
    EXPECT_TRUE (restoreStoredValue ("abc", true).isString());

    struct Case
    {
        juce::var stored;
        double expected;
    };

    const Case numbers[] = {
        { "0.5", 0.5 },
        { 3, 3.0 },
        { 0.1, 0.10000000149011612 },
        { "abc", 0.0 },
        { juce::var(), 0.0 },
        { true, 1.0 },
    };

    for (const auto& c : numbers)
    {
        const auto v = restoreStoredValue (c.stored, false);
        EXPECT_TRUE (v.isDouble()) << c.stored.toString();
        EXPECT_TRUE (sameBits ((double) v, c.expected)) << c.stored.toString() << " gave " << juce::String ((double) v, 17);
    }
}

TEST (StoredValueConversions, NumericPropertiesOfNestedTreesBecomeCleanSinglePrecisionDoubles)
{
    EXPECT_EQ (numericPropertyIds().size(), 21);
    EXPECT_EQ (numericPropertyIds().getFirst(), juce::Identifier ("x"));
    EXPECT_EQ (numericPropertyIds().getLast(), juce::Identifier ("borderRadius"));

    struct Case
    {
        juce::var given;
        double expected;
    };

    const Case cases[] = {
        { std::numeric_limits<double>::infinity(), 0.0 },
        { -std::numeric_limits<double>::infinity(), 0.0 },
        { std::numeric_limits<double>::quiet_NaN(), 0.0 },
        { 1.0e-40, 0.0 },  // subnormal in single precision
        { 1.0e39, 0.0 },   // beyond single precision
        { 1.0e-20, 1.0e-20 }, // normal in single precision: a double stays as it was restored
        { 0.1, 0.1 },
        { "0.1", (double) 0.1f }, // what is no double yet becomes its single-precision value
        { "12", 12.0 },
        { 7, 7.0 },
        { (juce::int64) 1 << 40, (double) (1LL << 40) },
        { true, 1.0 },
        { -2.5, -2.5 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree root ("ContentProperties");
        juce::ValueTree child ("Component");
        juce::ValueTree grandChild ("Component");
        child.appendChild (grandChild, nullptr);
        root.appendChild (child, nullptr);

        for (auto tree : { root, child, grandChild })
        {
            tree.setProperty ("width", c.given, nullptr);
            tree.setProperty ("text", c.given, nullptr);
        }

        sanitizeNumericProperties (root);

        for (auto tree : { root, child, grandChild })
        {
            const auto w = tree.getProperty ("width");
            EXPECT_TRUE (w.isDouble()) << c.given.toString();
            EXPECT_TRUE (sameBits ((double) w, c.expected)) << c.given.toString() << " gave " << juce::String ((double) w, 17);

            // Other names keep their value and its type, whatever it is.
            const auto text = tree.getProperty ("text");
            EXPECT_EQ (text.toString(), c.given.toString());
            EXPECT_EQ (text.isString(), c.given.isString());
            EXPECT_EQ (text.isDouble(), c.given.isDouble());
        }
    }
}

struct ChangeCounter : public juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override { changed.add (id.toString()); }
    juce::StringArray changed;
};

TEST (StoredValueConversions, ListenersHearOnlyOfValuesThatReallyChanged)
{
    juce::ValueTree tree ("Component");
    tree.setProperty ("x", 10.0, nullptr);
    tree.setProperty ("y", 0.1, nullptr);
    tree.setProperty ("height", "20", nullptr);
    tree.setProperty ("id", "Knob", nullptr);

    ChangeCounter counter;
    tree.addListener (&counter);
    sanitizeNumericProperties (tree);

    EXPECT_EQ (counter.changed, juce::StringArray ("height"));

    // One that var equality takes for the old value (a subnormal reads as 0) is still replaced.
    tree.setProperty ("width", 1.0e-310, nullptr);
    counter.changed.clear();
    sanitizeNumericProperties (tree);
    EXPECT_FALSE (counter.changed.isEmpty());
    EXPECT_TRUE (sameBits ((double) tree["width"], 0.0));

    counter.changed.clear();
    sanitizeNumericProperties (tree);
    EXPECT_TRUE (counter.changed.isEmpty()) << "a clean tree stays as it is";
}
} // namespace StoredValueConversionsTest
