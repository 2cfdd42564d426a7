/*
 * Runs small scripts through OvraJavascriptEngine and compares what they yield with expected text,
 * where describe() puts the value's type before its value, so an int 3 and a double 3 count as
 * different results. Two tests walk tables of cases through one engine, and the other two provoke
 * errors and match the messages. A new case is normally a new table row; a behaviour that needs a
 * failing script or several steps gets its own test.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"

namespace ovra::test
{

struct BuiltinCase
{
    // The text is evaluated as a script expression, so quotes and backslashes in it are escaped
    // once for C++ and, inside script strings, once more for the script.
    const char* expression;
    const char* expected;
};

// The rows pin down edge cases as well as plain results. Math.round sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4. One double argument makes Math.min return a double, so
// min(1, 2.5) is double:1. parseInt gives an int64 for text but an int for a number, and a leading
// zero selects octal, so "010" is 8. The JSON row strips carriage returns so that its expected
// text needs only plain newlines.
static const BuiltinCase builtinCases[] = {
    { "Math.round(-2.5)", "int:-2" },
    { "Math.round(2.5)", "int:2" },
    { "Math.round(3.5)", "int:4" },
    { "Math.round(7)", "int:7" },
    { "Math.abs(-3)", "int:3" },
    { "Math.abs(-3.5)", "double:3.5" },
    { "Math.min(1, 2.5)", "double:1" },
    { "Math.max(1, 2)", "int:2" },
    { "Math.range(15, 0, 10)", "int:10" },
    { "Math.range(0.5, 1.0, 2.0)", "double:1" },
    { "Math.sign(-4)", "int:-1" },
    { "Math.sign(0.0 / 0.0 - 1.0 / 0.0)", "double:0" },
    { "Math.randInt(10, 0)", "int:10" },
    { "Math.pow(2, 10)", "double:1024" },
    { "Math.sqr(3)", "double:9" },
    { "Math.floor(2.7)", "double:2" },
    { "Math.ceil(2.1)", "double:3" },
    { "Math.SQRT2 * Math.SQRT2 > 1.99", "bool:true" },
    { "Math.LN10 > 2.3 && Math.LOG2E > 1.44 && Math.LOG10E < 0.44 && Math.E > 2.71 && Math.LN2 < 0.7 && Math.SQRT1_2 < 0.71", "bool:true" },
    { "Math.PI", "double:3.1415926535897931" },
    { "Integer.parseInt(\"0x1F\")", "int64:31" },
    { "Integer.parseInt(\"010\")", "int64:8" },
    { "Integer.parseInt(\"0.5\")", "int64:5" },
    { "Integer.parseInt(\"09\")", "int64:0" },
    { "Integer.parseInt(\" 42 \")", "int64:42" },
    { "Integer.parseInt(\"12abc\")", "int64:12" },
    { "Integer.parseInt(\"abc\")", "int64:0" },
    { "Integer.parseInt(3.9)", "int:3" },
    { "parseInt(\"-7\")", "int64:-7" },
    { "\"a--b\".split(\"--\")", "array:[\"a\", \"\", \"b\"]" },
    { "\"a,b,,c\".split(\",\")", "array:[\"a\", \"b\", \"\", \"c\"]" },
    { "\"abc\".split(\"\")", "array:[\"a\", \"b\", \"c\"]" },
    { "\"\".split(\",\")", "void:" },
    { "\"abc\".substring(1)", "string:" },
    { "\"abc\".substring(1, 10)", "string:bc" },
    { "\"abc\".charAt(5)", "string:" },
    { "\"abc\".charCodeAt(1)", "int:98" },
    { "\"abc\".charCodeAt(9)", "int:0" },
    { "\"abc\".indexOf(\"\")", "int:0" },
    { "\"abc\".lastIndexOf(\"\")", "int:-1" },
    { "\"abcabc\".lastIndexOf(\"b\")", "int:4" },
    { "\"a.b.c\".replace(\".\", \"-\")", "string:a-b-c" },
    { "\" x \".trim().toUpperCase()", "string:X" },
    { "\"a\".concat(1, \"b\")", "string:a1b" },
    { "String.fromCharCode(65)", "string:A" },
    { "charToInt(\"A\")", "int:65" },
    { "charToInt(\"\")", "int:0" },
    { "[2].indexOf(2.0, 0, 1)", "int:-1" },
    { "[5, 6, 5].indexOf(5, 1)", "int:2" },
    { "Array.indexOf(5)", "int:-1" },
    { "[1, 2, 3].contains(2)", "bool:true" },
    { "[1, 2, 3].join(\"-\")", "string:1-2-3" },
    { "[].push(1, 2)", "int:2" },
    { "Array.isArray([])", "bool:true" },
    { "JSON.stringify([1, 2]).replace(\"\\r\", \"\")", "string:[\n  1,\n  2\n]" },
    { "trace(\"x\")", "string:\"x\"" },
};

TEST (ScriptBuiltinClasses, TableOfMethodResults)
{
    // The rows share this engine, so an expression that left a variable behind or changed a
    // built-in object could affect later rows.
    OvraJavascriptEngine engine;

    for (auto& c : builtinCases)
    {
        juce::Result r = juce::Result::ok();
        auto v = engine.evaluate (c.expression, &r);
        // EXPECT rather than ASSERT lets the loop go on after a bad row, so one run reports them
        // all, each named by its expression.
        EXPECT_TRUE (r.wasOk()) << c.expression << ": " << r.getErrorMessage();
        EXPECT_EQ (describe (v), juce::String (c.expected)) << c.expression;
    }
}

TEST (ScriptBuiltinClasses, ArrayMethodsChangeTheArrayInPlace)
{
    OvraJavascriptEngine engine;
    // Every script declares its own a, which keeps the cases independent in the shared engine.
    // insert with index 7 on two elements appends, remove takes a value and drops all its matches,
    // so [1, 2, 1] without 1 is [2], and clone copies nested arrays, so writing b[0][0] leaves a
    // alone.
    const std::pair<const char*, const char*> cases[] = {
        { "var a = [3, 1, 2]; a.sort();", "array:[1, 2, 3]" },
        { "var a = [\"item10\", \"item9\", \"Item1\"]; a.sortNatural();", "array:[\"Item1\", \"item9\", \"item10\"]" },
        { "var a = [1, 2]; a.insert(7, 3, 4);", "array:[1, 2, 3, 4]" },
        { "var a = [1, 2]; a.insert(1, 3, 4);", "array:[1, 3, 4, 2]" },
        { "var a = [1, 2, 1]; a.remove(1);", "array:[2]" },
        { "var a = [1, 2, 3]; a.reverse();", "array:[3, 2, 1]" },
        { "var a = [1, 2, 3]; a.clear(); a.reserve(100);", "array:[]" },
        { "var a = [[1], 2]; var b = a.clone(); b[0][0] = 5;", "array:[[1], 2]" },
    };

    for (auto& c : cases)
        EXPECT_EQ (describe (run (engine, c.first, "a")), juce::String (c.second)) << c.first;
}

TEST (ScriptBuiltinClasses, SortingArraysOfObjectsFailsAndKeepsTheElements)
{
    OvraJavascriptEngine engine;
    ASSERT_TRUE (engine.execute ("var a = [1, [2], 3];").wasOk());
    // Column 7 is the opening bracket of the call: "a.sort" fills columns 1 to 6.
    EXPECT_EQ (engine.execute ("a.sort();").getErrorMessage(), "Line 1, column 7: Can't compare arrays or objects ");
    // The length is read after the failed sort because an error thrown halfway through must not
    // leave the array short.
    EXPECT_EQ (describe (engine.evaluate ("a.length")), "int:3");
}

} // namespace ovra::test

namespace ovra::test
{

TEST (ScriptBuiltinClasses, SelfReferringValuesAreRefusedInsteadOfOverflowingTheStack)
{
    OvraJavascriptEngine engine;
    ASSERT_TRUE (engine.execute ("var o = {}; o.self = o;").wasOk());
    const auto expected = "The value refers to itself, is nested more than 200 levels deep or is too large to copy or print";
    // Only part of the message is matched, so text the engine adds around it, such as a line and
    // column, does not matter here.
    EXPECT_TRUE (engine.execute ("var t = trace(o);").getErrorMessage().contains (expected));
    EXPECT_TRUE (engine.execute ("var c = o.clone();").getErrorMessage().contains (expected));
    // The object holds a reference to itself, so its count could not reach zero; overwriting the
    // member breaks the loop and lets it be freed.
    ASSERT_TRUE (engine.execute ("o.self = 0;").wasOk());
}

} // namespace ovra::test
