/*
 * Runs short scripts and compares the resulting values, error texts or owner messages with exact
 * expected texts. A table covers switch, loops, return and declarations, with one engine per row.
 * The tests after it cover what needs several steps in one engine: when case labels are evaluated,
 * inline functions, float buffers and locks. Values pass through describe(), so the number kind
 * counts at top level, while arrays are compared as JSON text.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"

#include "vq_core/data/VariantBuffer.h"

namespace ovra::test
{

// One row: the script runs first, then the expression is evaluated in the same engine and its
// description must equal the expected text.
struct StatementCase
{
    const char* script;
    const char* expression;
    const char* expected;
};

// In the first row 2 matches, case 3 is skipped, and default still runs because no break was met,
// hence [2, 9]. In sw(1) the return leaves the function before default can run. Looping over an
// object yields property names, yet assigning to the loop variable writes the property's value, so
// a and b both become 5. A continue in do ... while goes on to the condition, so the body runs
// three times. The sum skips 2 and gives 0 + 1 + 3 = 4, with i left at 4.
static const StatementCase statementCases[] = {
    // switch: no fall-through, labels merged, default after a matching case without break
    { "var r = []; var v = 2; switch (v) { case 1: r.push(1); case 2: r.push(2); case 3: r.push(3); default: r.push(9); }",
      "r", "array:[2, 9]" },
    { "var r2 = []; switch (2) { case 1: case 2: r2.push(12); break; default: r2.push(0); }", "r2", "array:[12]" },
    { "function sw(x) { switch (x) { case 1: return 10; default: return 20; } return 0; }", "[sw(1), sw(5)]",
      "array:[10, 20]" },
    // for ... in yields values; assigning replaces elements
    { "var seen = []; for (x in [10, 20, 30]) seen.push(x);", "seen", "array:[10, 20, 30]" },
    { "var list = [1, 2, 3]; for (e in list) e = e * 2;", "list", "array:[2, 4, 6]" },
    { "var keys = []; var o = {a: 1, b: 2}; for (k in o) { keys.push(k); k = 5; }", "[keys, o.a, o.b]",
      "array:[[\"a\", \"b\"], 5, 5]" },
    { "var n = 0; for (z in 5) n++;", "n", "int64:0" },
    { "var sum = 0; for (i = 0; i < 4; i++) { if (i == 2) continue; sum += i; }", "[sum, i]", "array:[4, 4]" },
    { "var w = 0; while (w < 10) { w++; if (w == 3) break; }", "w", "int64:3" },
    { "var d = 0; var runs = 0; do { runs++; d++; if (d < 3) continue; } while (d < 3)", "runs", "int64:3" },
    // return in the middle of a block
    { "function early() { var a = 1; return a; a = 2; }", "early()", "int64:1" },
    { "function nothing() { var a = 1; }", "nothing()", "void:" },
    // nested for ... in loops each see their own element
    { "var pairs = []; for (p in [1, 2]) for (q in [7, 8]) pairs.push(p * 10 + q);", "pairs",
      "array:[17, 18, 27, 28]" },
    // a recursive for ... in keeps its own iteration state
    { "function flat(a) { var out = []; for (el in a) { if (Array.isArray(el)) { var inner = flat(el); for (y in inner) out.push(y); } else out.push(el); } return out; }",
      "flat([1, [2, [3, 4]], 5])", "array:[1, 2, 3, 4, 5]" },
    { "var a1 = 1, b1;", "[a1, isDefined(b1)]", "array:[1, false]" },
    { "var s1 = \"x\"; if (s1 == \"x\") s1 = \"y\"; else s1 = \"z\";", "s1", "string:y" },
};

TEST (ScriptStatements, TableOfScripts)
{
    for (auto& c : statementCases)
    {
        // A fresh engine for each row keeps globals of one script out of the next.
        OvraJavascriptEngine engine;
        EXPECT_EQ (describe (run (engine, c.script, c.expression)), juce::String (c.expected)) << c.script;
    }
}

TEST (ScriptStatements, CaseLabelsAreEvaluatedOnce)
{
    OvraJavascriptEngine engine;
    // The label keeps the value 1 after the variable changes, so f(2) adds nothing and the last
    // f(1) matches again. A label read on each call would give [1, 2].
    auto r = engine.execute ("var label = 1; var hits = [];\n"
                             "function f(v) { switch (v) { case label: hits.push(v); } }\n"
                             "f(1); label = 2; f(2); f(1);");
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (describe (engine.evaluate ("hits")), "array:[1, 1]");
}

TEST (ScriptStatements, ForwardReferencesToInlineFunctions)
{
    OvraJavascriptEngine engine;
    // The call stands before the declaration in the text and must still find the function.
    EXPECT_EQ (describe (run (engine, "var r = twice(4);\ninline function twice(x) { return x * 2; }", "r")), "int64:8");
}

TEST (ScriptStatements, ReentrantInlineFunctionKeepsItsArgumentsAndLocals)
{
    OvraJavascriptEngine engine;
    // m is read after the recursive call returns, so each call needs its own locals. With shared
    // ones the innermost call would leave m at 1 and the result would be 1 instead of 120.
    auto script = "inline function fact(n) { local m = n; if (n <= 1) return 1; local r = fact(n - 1); return m * r; }\n"
                  "var f5 = fact(5);";
    EXPECT_EQ (describe (run (engine, script, "f5")), "int64:120");
}

TEST (ScriptStatements, FloatBuffersAreValues)
{
    OvraJavascriptEngine engine;
    // Scripts reach buffers only through this global, so it is set before the first one runs.
    engine.setGlobalObject ("Buffer", new juce::VariantBuffer::Factory());

    // The infinity from 1.0 / 0.0 is not kept in the buffer: the sample reads 0.0.
    EXPECT_EQ (describe (run (engine, "var b = Buffer.create(4); b[1] = 0.5; b[2] = 1.0 / 0.0;", "[b[1], b[2], b.length]")),
               "array:[0.5, 0.0, 4]");

    // Shifting a number into a buffer fills it, so four samples of 0.25 add up to 1.
    EXPECT_EQ (describe (run (engine, "var c = Buffer.create(4); c << 0.25; var s = 0.0; for (x in c) s += x;", "s")),
               "double:1");

    // A longer right operand is accepted. Both buffers remain as globals for the checks below.
    EXPECT_EQ (describe (run (engine, "var big = Buffer.create(8); var small = Buffer.create(4); small + big;", "small.length")),
               "int:4");
    // The number quoted depends on the operator: + and >> name the 8 samples of big, * the 4 of
    // small.
    EXPECT_EQ (engine.execute ("big + small;").getErrorMessage(), "second buffer too small: 8");
    EXPECT_EQ (engine.execute ("big * small;").getErrorMessage(), "second buffer too small: 4");
    EXPECT_EQ (engine.execute ("big >> small;").getErrorMessage(), "destination buffer too small: 8");
    // Valid indices are 0 to 7, so 8 is the first one refused.
    EXPECT_EQ (engine.execute ("var q = big[8];").getErrorMessage(), "Buffer: Invalid sample index8");

    // The fill also works from the left, and the expression yields the number, not the buffer.
    EXPECT_EQ (describe (run (engine, "var filled = 0.5 >> small;", "[filled, small[3]]")), "array:[0.5, 0.5]");
    EXPECT_EQ (describe (run (engine, "for (y in small) y = 2.0;", "small[0] + small[3]")), "double:4");
}

TEST (ScriptStatements, LocksAreTakenAndReleasedAroundBlocks)
{
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    auto r = engine.execute ("reg counter = 0;\n"
                             "function bump() { writeLock(counter); counter += 1; }\n"
                             "bump(); bump();\n"
                             "function bad() { readLock(counter); var b = [][0] + undefinedThing.x; }\n");
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (describe (engine.evaluate ("counter")), "int64:2");

    // A lock on something that is neither a register nor a constant API object takes no lock.
    r = engine.execute ("var plain = 1; function f() { readLock(plain); return 3; } var three = f();");
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    // The refused lock is no script error: the run succeeds and only the owner hears of it.
    EXPECT_TRUE (owner.messages.contains ("Can't lock this object"));
}

} // namespace ovra::test
