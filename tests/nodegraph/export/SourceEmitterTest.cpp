// The text operations of the source export: literals, comment headers, function texts and the
// re-indentation of class bodies.
#include <gtest/gtest.h>

#include "nodegraph/export/SourceEmitter.h"

#include <cmath>
#include <limits>

namespace SourceEmitterTest
{
using SE = vennet::SourceEmitter;

// Starts from an empty string because appendCommentHeader appends to the text it is given, so the
// result is the header alone.
juce::String header (const juce::String& title)
{
    juce::String s;
    SE::appendCommentHeader (s, title);
    return s;
}

TEST (SourceEmitter, CommentHeadersFillTo84CharactersCountingCharactersNotBytes)
{
    // The title has 25 characters: 3 for "// ", 25 and a space make 29, which leaves 55 equals
    // signs to reach 84. The line feed is the 85th character.
    const auto h = header ("Template Alias Definition");
    EXPECT_EQ (h, "// Template Alias Definition " + juce::String::repeatedString ("=", 55) + "\n");
    EXPECT_EQ (h.length(), 85);

    // The literal is split after \x9c because a hex escape takes in every hex digit that follows,
    // and the "b" of "berblick" is one.
    const juce::String multiByte (juce::CharPointer_UTF8 ("\xc3\x9c" "berblick \xe2\x82\xac"));
    ASSERT_EQ (multiByte.length(), 11);
    EXPECT_EQ (header (multiByte).length(), 85) << "11 characters, 14 bytes";
    // 84 - 3 - 11 - 1 = 69 equals signs; counting the 14 bytes would give 66.
    EXPECT_TRUE (header (multiByte).endsWith (juce::String::repeatedString ("=", 69) + "\n"));

    // The lengths surround the limit: 79 leaves one equals sign, 80 none, and from 81 on the line
    // grows past 84 characters without the title being cut.
    for (int length : { 1, 79, 80, 81, 120 })
    {
        const auto title = juce::String::repeatedString ("t", length);
        const auto expected = "// " + title + " " + juce::String::repeatedString ("=", juce::jmax (0, 80 - length)) + "\n";
        EXPECT_EQ (header (title), expected) << length;
    }

    EXPECT_EQ (header (juce::String::repeatedString ("t", 80)).indexOfChar ('='), -1);
}

// Each line of input comes back with CR LF and four blanks per open brace level. A closing brace
// lowers the level before its own line is written, a namespace's braces do not count, and
// "public:" stands one level further out.
TEST (SourceEmitter, FormatIndentationTable)
{
    struct Case
    {
        const char* name;
        juce::String input, expected;
    };

    // A line feed at the end of the input leaves an empty last line that gets its own CR LF, so
    // "a\n" ends in two of them while "a" would end in one.
    const Case cases[] = {
        { "empty", "", "" },
        { "a and a line feed", "a\n", "a\r\n\r\n" },
        { "struct", "struct x\n{\nint a;\n};\n", "struct x\r\n{\r\n    int a;\r\n};\r\n\r\n" },
        { "namespace", "namespace n\n{\nint a;\n}", "namespace n\r\n{\r\nint a;\r\n}\r\n" },
        { "ten closing braces", juce::String::repeatedString ("}\n", 10) + "a", juce::String::repeatedString ("}\r\n", 10) + "a\r\n" },
        { "public inside a block", "struct x\n{\npublic:\nint a;\n};", "struct x\r\n{\r\npublic:\r\n    int a;\r\n};\r\n" },
        { "brace pairs keep the level", "{}\n{ }\nx", "{}\r\n{ }\r\nx\r\n" },
        { "CR LF and lone CR split too", "{\r\na\rb\r\n}", "{\r\n    a\r\n    b\r\n}\r\n" },
        { "own white space stays", "{\n  a\n}", "{\r\n      a\r\n}\r\n" },
        { "empty lines get the blanks", "{\n\n}", "{\r\n    \r\n}\r\n" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (SE::formatIndentation (c.input), c.expected) << c.name;

    // After the ten closing braces the level is 0, not -10: a block opened then indents by one.
    EXPECT_EQ (SE::formatIndentation ("}\n}\n}\n{\na"), "}\r\n}\r\n}\r\n{\r\n    a\r\n");
}

TEST (SourceEmitter, LiteralsTable)
{
    // Whole numbers carry ".0" so that the literal is a double in C++; a bare 1 would be an int.
    EXPECT_EQ (SE::doubleToLiteral (1.0), "1.0");
    EXPECT_EQ (SE::doubleToLiteral (0.25), "0.25");
    EXPECT_EQ (SE::doubleToLiteral (-3.0), "-3.0");
    EXPECT_EQ (SE::doubleToLiteral (0.0), "0.0");
    EXPECT_EQ (SE::doubleToLiteral (-0.5), "-0.5");
    // The short form is required here: 0.1 written with 17 significant digits would read
    // 0.10000000000000001.
    EXPECT_EQ (SE::doubleToLiteral (0.1), "0.1");

    // A fraction reads back as the same double: the compiled class gets the network's ranges.
    juce::NormalisableRange<double> skewed (-100.0, 0.0, 0.1);
    // The skew becomes log (0.5) / log (0.88), about 5.42, a fraction that a few decimals cannot
    // hold.
    skewed.setSkewForCentre (-12.0);

    // The comparison is exact on purpose. 0.1 + 0.2, for instance, is 0.30000000000000004 and
    // would come back as 0.3 if the digits were cut short.
    for (double v : { skewed.skew, 1.0 / 3.0, -2.0e-7, 0.1 + 0.2, 123456.789012345678 })
        EXPECT_EQ (SE::doubleToLiteral (v).getDoubleValue(), v) << SE::doubleToLiteral (v);
    EXPECT_EQ (SE::doubleToLiteral (1.0e30), "1000000000000000019884624838656.0") << "whole numbers beyond int64 keep their digits";
    EXPECT_EQ (SE::doubleToLiteral (std::numeric_limits<double>::quiet_NaN()), juce::String (std::numeric_limits<double>::quiet_NaN()));

    EXPECT_EQ (SE::rangeToLiteral ({ 20.0, 20000.0, 0.1, 1.0 }), "{ 20.0, 20000.0, 0.1, 1.0 }");

    EXPECT_EQ (SE::varToLiteral ("abc"), "\"abc\"");
    // What has no literal form, here undefined, objects and arrays, becomes the quoted text
    // "undefined", which is still a valid string literal.
    EXPECT_EQ (SE::varToLiteral (juce::var()), "\"undefined\"");
    EXPECT_EQ (SE::varToLiteral (5), "5");
    // The value lies outside the 32-bit range, so a conversion through int would change it.
    EXPECT_EQ (SE::varToLiteral ((juce::int64) -5000000000), "-5000000000");
    EXPECT_EQ (SE::varToLiteral (true), "true");
    EXPECT_EQ (SE::varToLiteral (false), "false");
    EXPECT_EQ (SE::varToLiteral (0.5), "0.5");
    EXPECT_EQ (SE::varToLiteral (2.0), juce::String (2.0)) << "doubles as juce::String writes them, not as doubleToLiteral";
    EXPECT_EQ (SE::varToLiteral (juce::var (new juce::DynamicObject())), "\"undefined\"");
    EXPECT_EQ (SE::varToLiteral (juce::Array<juce::var> { 1, 2 }), "\"undefined\"");

    // A text that would end the literal is escaped; others stay as they are.
    EXPECT_EQ (SE::varToLiteral ("a\"b\\c\nd\re"), "\"a\\\"b\\\\c\\nd\\re\"");
    EXPECT_EQ (SE::varToLiteral ("tab\tand 'quotes' ok"), "\"tab\tand 'quotes' ok\"");
}

TEST (SourceEmitter, TextPiecesTable)
{
    // An empty parameter list keeps its angle brackets, as a template with no arguments still
    // needs them to name a type.
    EXPECT_EQ (SE::usingTemplateAlias ("x_", "container::chain", {}), "using x_ = container::chain<>;\n");
    EXPECT_EQ (SE::usingTemplateAlias ("x_", "t", { "a", "b" }), "using x_ = t<a, b>;\n");
    EXPECT_EQ (SE::usingAlias ("x_", "core::empty"), "using x_ = core::empty;\n");
    EXPECT_EQ (SE::templateInstance ("skip", "core::gain"), "skip<core::gain>");
    EXPECT_EQ (SE::wrapInNamespace ("n", "b"), "\nnamespace n\n{\n\nb\n}\n\n");
    EXPECT_EQ (SE::braceBlock ("a;\n"), "{\na;\n}\n");
    EXPECT_EQ (SE::jitInstanceStruct ("a;\n"), "struct instance: public jit_base\n{\na;\n};\n");
    // The last argument selects the polyphonic form, which adds the NV template parameter and
    // passes it on as NumVoices ahead of the body.
    EXPECT_EQ (SE::hardcodedInstanceStruct ("a;\n", "x_", false), "struct instance: public hardcoded<x_>\n{\na;\n};\n");
    EXPECT_EQ (SE::hardcodedInstanceStruct ("a;\n", "x_", true),
               "template <int NV> struct instance: public hardcoded<x_>\n{\nstatic constexpr int NumVoices = NV;\n\na;\n};\n");

    // The first flag chooses MONO or POLY, the second adds the _TUMO suffix; the two are
    // independent.
    EXPECT_EQ (SE::registrationLine (false, false), "REGISTER_MONO;\n");
    EXPECT_EQ (SE::registrationLine (true, false), "REGISTER_POLY;\n");
    EXPECT_EQ (SE::registrationLine (false, true), "REGISTER_MONO_TUMO;\n");
    EXPECT_EQ (SE::registrationLine (true, true), "REGISTER_POLY_TUMO;\n");

    juce::String m;
    // The last argument decides whether the macro's argument is written as a string literal or as
    // a bare name.
    SE::appendMacroCall (m, "SET_OVRA_NODE_ID", "dsp", true);
    SE::appendMacroCall (m, "GET_SELF_AS_OBJECT", "instance", false);
    EXPECT_EQ (m, "SET_OVRA_NODE_ID (\"dsp\");\nGET_SELF_AS_OBJECT (instance);\n");

    juce::String args;
    SE::appendArgumentList (args, {});
    EXPECT_EQ (args, "");
    SE::appendArgumentList (args, { "int a", "int b" });
    EXPECT_EQ (args, "int a, int b");

    EXPECT_TRUE (SE::isCppIdentifier ("_a1"));
    // Covers the empty name, a leading digit, and separators, a quote or a blank within the name.
    for (auto bad : { "", "1a", "a-b", "a.b", "../evil", "a/b", "a\"b", "a b" })
        EXPECT_FALSE (SE::isCppIdentifier (bad)) << bad;
}

TEST (SourceEmitter, FunctionTexts)
{
    // A new FunctionText ends its text with a line feed and writes no semicolon unless told
    // otherwise.
    SE::FunctionText f;
    EXPECT_TRUE (f.returnType.isEmpty() && f.name.isEmpty() && f.arguments.isEmpty() && ! f.addSemicolon && f.addNewLine);

    f.returnType = "void";
    f.name = "reset";
    f.addSemicolon = true;
    juce::String s;
    // An empty body stays on the signature's line as "{}", whereas a filled one gets a brace block
    // and a blank line after it.
    f.appendTo (s);
    EXPECT_EQ (s, "void reset() {};\n");

    SE::FunctionText g;
    g.returnType = "String";
    g.name = "getSnippetText";
    g.qualifiers = " const override";
    g.body = "return \"\";\n";
    // Cleared because appendTo adds to the text already there.
    s = {};
    g.appendTo (s);
    EXPECT_EQ (s, "String getSnippetText() const override\n{\nreturn \"\";\n}\n\n");

    SE::FunctionText h;
    // With a capture list as the name, the text reads as a lambda expression. The blank after the
    // return type is written even when that type is empty, hence the leading space in the result.
    h.name = "[a]";
    h.arguments = { "double input", "int x" };
    h.addNewLine = false;
    s = {};
    h.appendTo (s);
    EXPECT_EQ (s, " [a](double input, int x) {}");
}
} // namespace SourceEmitterTest
