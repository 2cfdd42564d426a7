/*
 * Checks the Colours constants twice, first straight from the C++ table and then as script
 * expressions. The table test compares names and values with JUCE's colour keywords; the script
 * test evaluates constants and withAlpha, whose result is a signed 32-bit value.
 */
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/ScriptingApiColours.h"

namespace ScriptingApiColoursTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ScriptingApiColours, TheTableIsTheCssKeywordsWithItsOwnDifferences)
{
    ScriptingApi::Colours colours;
    ASSERT_EQ (colours.getNumConstants(), ScriptingApi::Colours::numColours);
    EXPECT_EQ (colours.getConstantNames().size(), ScriptingApi::Colours::numColours);

    for (int i = 0; i < ScriptingApi::Colours::numColours; ++i)
    {
        const auto& c = ScriptingApi::Colours::getTable()[i];
        const juce::String name (c.name);
        EXPECT_EQ ((juce::int64) colours.getConstantValue (i), (juce::int64) c.argb) << c.name;

        // The lookup falls back to transparentBlack for an unknown name, so it cannot vouch for
        // the transparent entries; darkgrey is compared with its own value below.
        if (name.startsWith ("transparent") || name == "darkgrey")
            continue;

        // Every other value is the colour keyword's own.
        EXPECT_EQ (juce::Colours::findColourForName (name, juce::Colours::transparentBlack).getARGB(), c.argb) << c.name;
    }

    for (auto* absent : { "gray", "darkgray", "ghostwhite", "lawngreen", "moccasin" })
        EXPECT_EQ (colours.getConstantIndex (absent), -1) << absent;

    EXPECT_EQ ((juce::int64) colours.getConstantValue (colours.getConstantIndex ("darkgrey")), (juce::int64) 0xFF555555);
}

TEST (ScriptingApiColours, ConstantsAndWithAlphaInScripts)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    struct Case
    {
        const char* expression;
        juce::int64 expected;
    };

    // withAlpha limits alpha to 0 to 1, scales it by 255 and drops the fraction: 0.25 gives 63.75,
    // so 63 or 0x3F, and 0.5 gives 127 or 0x7F. An alpha of 0xFF sets the sign bit, so opaque
    // white comes back as -1, while the constant Colours.white stays the positive 4294967295.
    const Case cases[] = {
        { "Colours.white", 4294967295LL },
        { "Colours.transparentWhite", 16777215 },
        { "Colours.transparentBlack", 0 },
        { "Colours.withAlpha(Colours.white, 1.0)", -1 },
        { "Colours.withAlpha(Colours.white, 0.5)", 0x7FFFFFFF },
        { "Colours.withAlpha(Colours.red, -3)", 0x00FF0000 },
        { "Colours.withAlpha(Colours.red, 7)", (juce::int64) (juce::int32) 0xFFFF0000 },
        { "Colours.withAlpha(Colours.red, 0.0)", 0x00FF0000 },
        { "Colours.withAlpha(0x12345678, 0.25)", 0x3F345678 },
    };

    for (const auto& c : cases)
    {
        const auto v = t.eval (c.expression);
        ASSERT_TRUE (t.lastResult.wasOk()) << c.expression << ": " << t.lastResult.getErrorMessage();
        EXPECT_EQ ((juce::int64) v, c.expected) << c.expression;
    }
}
} // namespace ScriptingApiColoursTest
