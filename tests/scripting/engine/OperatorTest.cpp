/*
 * Pins the results of the script language's operators, where the kind of a value matters as much
 * as its text. A table drives the pure expressions through one engine, and describe turns each
 * result into kind and text for comparison. The other tests cover what a table cannot show:
 * messages sent to the owner, assignments that change state kept between runs, and the limit on
 * growing arrays.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"

namespace ovra::test
{

// The kind is part of the expectation, so int:2 and int64:2 are different results. A literal such
// as 6 & 3 gives int64, while shifts give int.
struct OperatorCase
{
    const char* expression;
    const char* expected; // kind:text
};

// Value and kind of every operator row, including the language's own rules (true is the int 1,
// division by zero is +inf, shifts take a whole expression as their right operand ...).
static const OperatorCase operatorCases[] = {
    { "1 << 2 + 3", "int:32" },
    { "-8 >>> 1", "int:2147483644" },
    { "-1 >>> 0", "int:-1" },
    { "-8 >> 1", "int:-4" },
    { "1 << 33", "int:2" },
    { "typeof true", "string:number" },
    { "[1, 2] == [1, 2]", "bool:true" },
    { "-1 / 0", "double:inf" },
    { "1 / 0", "double:inf" },
    { "0 / 0", "double:inf" },
    { "1.0 / 0.0", "double:inf" },
    { "7 / 2", "double:3.5" },
    { "7 % 0", "double:inf" },
    { "7.6 % 2.4", "int:0" },
    { "5.5 % 2", "int:0" },
    { "-7 % 3", "int64:-1" },
    { "5 % 0.3", "double:inf" },
    { "undefined + undefined", "int64:0" },
    { "null + null", "undefined:undefined" },
    { "null == undefined", "bool:true" },
    { "null < null", "undefined:undefined" },
    { "true === 1", "bool:true" },
    { "(1 < 2) === true", "bool:false" },
    { "1 + \"2\"", "string:12" },
    { "\"3\" - 1", "void:" },
    { "true + 1", "int64:2" },
    { "null + 1", "string:1" },
    { "1.5 & 1", "void:" },
    { "1 === 1.0", "bool:false" },
    { "1 == 1.0", "bool:true" },
    { "\"abc\" < \"abd\"", "bool:true" },
    { "\"b\" >= \"a\"", "bool:true" },
    { "6 & 3", "int64:2" },
    { "6 | 3", "int64:7" },
    { "6 ^ 3", "int64:5" },
    { "!0", "bool:true" },
    { "!!5", "bool:true" },
    { "-(3)", "int64:-3" },
    { "2 * 3.5", "double:7" },
    { "1 || 0 && 0", "bool:false" },
    { "1 == 1 & 0", "int64:0" },
    { "1 ? 2 : 3", "int64:2" },
    { "isDefined(undefined)", "bool:false" },
    { "isDefined(0)", "bool:true" },
    { "typeof null", "string:void" },
    { "typeof undefined", "string:undefined" },
    { "typeof [1]", "string:object" },
    { "typeof function(a) { return a; }", "string:function" },
    { "typeof \"x\"", "string:string" },
    { "\"abc\".length", "int:3" },
    { "[1, 2, 3].length", "int:3" },
    { "{length: 7}.length", "int64:7" },
    { "{a: 1}.b", "undefined:undefined" },
    { "{a: 1}[\"b\"]", "void:" },
    { "{a: 1}[\"\"]", "undefined:undefined" },
    { "[1, 2][10]", "void:" },
    { "0x1F", "int64:31" },
    { "017", "int64:15" },
    { ".5", "double:0.5" },
    { "1e3", "double:1000" },
    { "9223372036854775807 + 1", "int64:-9223372036854775808" },
    { "(0 - 9223372036854775807 - 1) % -1", "int64:0" },
    { "-2147483648.0 % -1.0", "int:0" },
};

TEST (ScriptOperators, TableOfValuesAndKinds)
{
    OvraJavascriptEngine engine;

    // Some rows need working out. 1 << 2 + 3 shifts by 5 and gives 32, and 1 << 33 shifts by 1
    // because the count wraps at 32. For doubles, % rounds both sides first: 7.6 % 2.4 becomes 8 %
    // 2, which is 0, and 5 % 0.3 becomes 5 % 0, which is inf. && and || bind equally from the
    // left, so 1 || 0 && 0 is (1 || 0) && 0, which is false.
    for (auto& c : operatorCases)
    {
        juce::Result r = juce::Result::ok();
        auto v = engine.evaluate (c.expression, &r);
        // An operator refused for its types yields void but leaves the result ok, so rows
        // expecting void pass this check too.
        EXPECT_TRUE (r.wasOk()) << c.expression << ": " << r.getErrorMessage();
        EXPECT_EQ (describe (v), juce::String (c.expected)) << c.expression;
    }
}

TEST (ScriptOperators, TypeErrorsAreReportedAndYieldVoid)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);

    EXPECT_TRUE (engine.evaluate ("\"3\" - 1").isVoid());
    EXPECT_TRUE (engine.evaluate ("1.5 & 1").isVoid());
    EXPECT_TRUE (engine.evaluate ("[1] < [2]").isVoid());
    // Comparing the joined text also fixes the order and shows that each expression reported once.
    EXPECT_EQ (owner.messages.joinIntoString ("|"),
               "'-' is not allowed on the String type|'&' is not allowed on the Double type|"
               "'<' is not allowed on the Array type");
}

TEST (ScriptOperators, AssignmentsAndArrays)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);

    EXPECT_EQ (describe (run (engine, "var a; var b; a = b = 3;", "[a, b]")), "array:[3, 3]");
    EXPECT_EQ (describe (run (engine, "var x = 2; var y = 3; x += y * 2;", "x")), "int64:8");
    EXPECT_EQ (describe (run (engine, "var i = 5; var j = i++;", "[i, j]")), "array:[6, 5]");
    EXPECT_EQ (describe (run (engine, "var k = 5; var m = --k;", "[k, m]")), "array:[4, 4]");
    EXPECT_EQ (describe (run (engine, "var arr = []; arr[5] = 1;", "arr.length")), "int:6");
    // The empty script leaves arr from the line before in place. Writing index 5 made six
    // elements, and those skipped are undefined.
    EXPECT_TRUE (run (engine, "", "arr[0]").isUndefined());
    // A write to a negative index is dropped: the length stays 6.
    EXPECT_EQ (describe (run (engine, "arr[-1] = 4;", "arr.length")), "int:6");
    EXPECT_EQ (describe (run (engine, "var o = {a: 1, \"b c\": 2,};", "o[\"b c\"]")), "int64:2");
    EXPECT_EQ (describe (run (engine, "var t = [1, 2,];", "t.length")), "int:2");
    // A conditional can stand on the left of an assignment. c1 is 1, so the 9 goes into c2.
    EXPECT_EQ (describe (run (engine, "var c1 = 1; var c2 = 2; var c3 = 3;", "(c1 ? c2 : c3) = 9")), "int64:9");
    EXPECT_EQ (describe (engine.evaluate ("c2")), "int64:9");

    // Assigning to a name declared nowhere stores nothing and yields the value.
    EXPECT_EQ (describe (engine.evaluate ("nowhere = 5")), "int64:5");
    EXPECT_TRUE (engine.evaluate ("nowhere").isUndefined());
    EXPECT_TRUE (owner.messages.contains ("Unqualified assignments are not supported anymore. Use `var` or `const var` or `reg` for definitions"));
}

TEST (ScriptOperators, ArraysGrownBySubscriptAreBounded)
{
    OvraJavascriptEngine engine;
    auto r = engine.execute ("var a = [];\na[2000000000] = 1;");
    // The index is refused instead of growing the array to two billion elements. Column 3 is where
    // the index expression starts.
    EXPECT_EQ (r.getErrorMessage(), "Line 2, column 3: Array index 2000000000 is too large (the limit is 10000000) ");
}

} // namespace ovra::test
