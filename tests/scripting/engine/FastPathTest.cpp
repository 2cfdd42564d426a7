// The interpreter's quick paths against its general ones: updates of a name from its own value,
// texts grown in place, number results written into storage, elements and parameters read where
// they are stored. Each case computes the same value once through a form that takes the quick path
// and once through one that does not, or checks the kind and value the general path gives.
#include "tests/scripting/engine/ScriptTestHelpers.h"

namespace fastPathTest
{
using namespace ovra;
using namespace ovra::test;

struct UpdateCase
{
    const char* script;     // leaves the result in r
    const char* expected;   // kind:text
};

// Statements that update a name from its own value, for every kind the name or the operand can hold.
const UpdateCase updateCases[] = {
    { "var r = 5; r++;", "int64:6" },
    { "var r = 5; r--; r -= 2;", "int64:2" },
    { "var r = 0.5; r++;", "double:1.5" },
    { "var r = true; r++;", "int64:2" },
    { "var r; r++;", "int64:1" },
    { "var r = 1; r <<= 33;", "int:2" },
    { "var r = -8; r = r >> 1;", "int:-4" },
    { "var r = 7; r = r / 2;", "double:3.5" },
    { "var r = 7; r %= 0;", "double:inf" },
    { "var r = 7.5; r %= 2;", "int:0" },
    { "var r = 3; r = r < 4;", "bool:true" },
    { "var r = 2147483647; r += 1;", "int64:2147483648" },
    { "var r = \"a\"; r = r + 1 + 2.5 + true;", "string:a12.51" },
    { "var r = 1; r = r + 2 + \"x\";", "string:3x" },
    { "var r = [1]; r = r + 1;", "void:" },
    { "var r = \"\"; r += \"ab\"; r = r + \"c\" + \"d\";", "string:abcd" },
    { "function f (n) { var v = n; v = v * 3; v += 1; return v; } var r = f (2) + f (4);", "int64:20" },
};

TEST (ScriptFastPaths, NameUpdatesGiveTheKindsOfTheOperators)
{
    for (auto& c : updateCases)
    {
        RecordingOwner owner;
        OvraJavascriptEngine engine (&owner);
        EXPECT_EQ (describe (run (engine, c.script, "r")), juce::String (c.expected)) << c.script;
    }
}

TEST (ScriptFastPaths, TextsGrownInPlaceLeaveOtherHoldersAlone)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);

    // Long enough that the first concatenation leaves room for the next ones.
    auto script = juce::String ("var s = \"") + juce::String::repeatedString ("x", 100) + "\";\n"
                  "s = s + \"1\";\n"
                  "var kept = s;\n"
                  "s = s + \"2\" + 3;\n"
                  "s += \"4\";\n"
                  "var kept2 = s;\n"
                  "s = s + s;\n"
                  "s += kept;\n"
                  "var o = { a: 1 };\n"
                  "var u = s;\n"
                  "var expected = u + \"!\" + o;\n"
                  "s = s + \"!\" + o;\n";

    ASSERT_TRUE (engine.execute (script).wasOk());
    const auto x100 = juce::String::repeatedString ("x", 100);
    EXPECT_EQ (run (engine, "", "kept").toString(), x100 + "1");
    EXPECT_EQ (run (engine, "", "kept2").toString(), x100 + "1234");
    EXPECT_EQ (run (engine, "", "u").toString(), x100 + "1234" + x100 + "1234" + x100 + "1");
    EXPECT_TRUE ((bool) run (engine, "", "s == expected"));
    EXPECT_TRUE (owner.messages.isEmpty()) << owner.messages.joinIntoString ("\n");
}

TEST (ScriptFastPaths, ATextThatWouldGrowTooLongStaysAsItWas)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);

    // 8 MB exactly is allowed; one more step of the chain is not, and nothing of it is kept.
    ASSERT_TRUE (engine.execute ("var s = \"abcdefgh\"; for (var i = 0; i < 20; i++) s = s + s;").wasOk());
    EXPECT_EQ ((int) run (engine, "", "s.length"), 8 * 1024 * 1024);

    auto r = engine.execute ("s = s + \"a\" + \"b\";");
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().contains ("String too long (more than 8388608 bytes)")) << r.getErrorMessage();
    EXPECT_EQ ((int) run (engine, "", "s.length"), 8 * 1024 * 1024);
}

TEST (ScriptFastPaths, AnUpdateOfAnUndefinedNameReportsAsBefore)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    ASSERT_TRUE (engine.execute ("function g() { missing = missing + 1; } g();").wasOk());
    ASSERT_EQ (owner.messages.size(), 1);
    EXPECT_TRUE (owner.messages[0].startsWith ("Unqualified assignments are not supported anymore")) << owner.messages[0];
}

TEST (ScriptFastPaths, ElementsAndReusedScopes)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    EXPECT_EQ (describe (run (engine, "var a = [1, 2.5, \"x\"];", "a[0] + a[1]")), "double:3.5");
    EXPECT_EQ (describe (run (engine, "", "a[-1]")), "void:");
    EXPECT_EQ (describe (run (engine, "", "a[3]")), "void:");
    EXPECT_EQ (describe (run (engine, "", "a[1.5]")), "double:2.5");
    EXPECT_EQ (describe (run (engine, "var i = 2;", "a[i] + a[i - 2]")), "string:x1");

    // A reused scope: parameters not passed are undefined again, names declared by an earlier call
    // are not seen before this call declares them, recursion keeps each level's values.
    const char* script = "function p (a, b) { return typeof b; }\n"
                         "var first = p (1, 2); var second = p (1);\n"
                         "function q (declare) { if (declare) { var v = 1; } return typeof v; }\n"
                         "var q1 = q (true); var q2 = q (false);\n"
                         "function sum (n) { if (n == 0) return 0; return n + sum (n - 1); }\n";
    EXPECT_EQ (describe (run (engine, script, "[first, second, q1, q2, sum (10)]")),
               "array:[\"number\", \"undefined\", \"number\", \"undefined\", 55]");
}

// Names read from functions, where the lookup skips the calling scopes that cannot hold the name and
// reads the root where it found the name before: the meaning of a name that changes while the
// script runs (a caller's own variable, a name added to a caller's scope through `this`, a variable
// declared after an earlier read, a name of a reused scope not declared yet, a function replaced
// while it runs) is still seen.
const UpdateCase chainCases[] = {
    { "var x = 1; function g() { return x; } function f() { var x = 2; return g(); }\n"
      "var r = \"\" + g() + f() + g() + f();",
      "string:1212" },
    { "var q = \"root\"; function h() { return q; }\n"
      "function g() { var a = h(); this.q = \"caller\"; return a + h(); } function f() { return g(); }\n"
      "var r = f() + \",\" + f();",
      "string:rootcaller,rootcaller" },
    { "var a = \"root\"; function f (n) { if (n) { var a = \"local\"; } return a; } var r = f (1) + f (0) + f (1);",
      "string:localrootlocal" },
    { "var v = 1; function f() { var t = v; var v = 10; return t + v; } var r = f() + f();", "int64:22" },
    { "var w = \"root\"; function f (n) { if (n == 0) return w; var w = n; return f (n - 1); }\n"
      "var r = \"\" + f (3) + f (0) + f (2);",
      "string:1root1" },
    { "function f() { return later; } var later = 1; var r = f(); later = 2; r = r + f();", "int64:3" },
    // A recursive function that replaces its own name: the calls still running keep it alive.
    { "function f (n) { if (n == 0) { f = 0; return 1; } return f (n - 1) + 1; }\n"
      "function g() { return f (3); } var r = g() + f;",
      "int64:4" },
};

TEST (ScriptFastPaths, NamesFoundAlongTheCallChain)
{
    for (auto& c : chainCases)
    {
        RecordingOwner owner;
        OvraJavascriptEngine engine (&owner);
        EXPECT_EQ (describe (run (engine, c.script, "r")), juce::String (c.expected)) << c.script;
        EXPECT_TRUE (owner.messages.isEmpty()) << owner.messages.joinIntoString ("\n");
    }
}

} // namespace fastPathTest
