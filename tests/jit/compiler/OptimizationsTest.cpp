// Constant folding and the binary-operation optimiser, through compiled programs: each case is
// compiled with a set of optimisations in both "Inlining" modes, writes exactly its log lines
// (the optimisation steps and the warnings at verbosity 6) and returns its values; a table of
// programs gives bit-identical results and class data with the optimisations off and on; a static
// constant folds through the fixed list; hostile programs end in located errors. Dead-code
// elimination and the inliner's rewrite of early returns: a table of programs compiled with each
// of the two and with both, whose function bodies (read back from the tree dump), warnings and
// values are checked; the deletions without a log or at verbosity 0; stores under a memory
// reference in a tree built in code.
#include "jit/compiler/JitObject.h"
#include "jit/scopes/GlobalScope.h"
#include "jit/compiler/Optimizations.h"
#include "tests/jit/support/DifferentialRun.h"
#include "tests/jit/support/JitCorpus.h"
#include "tests/jit/support/TreeTestHarness.h"

#include <gtest/gtest.h>

namespace OptimizationsTest
{

using namespace tumo;
using namespace tumo::jit;

// Receives the compiler's log and keeps just the lines that the optimisation steps and their
// warnings produce, so that a test can compare the whole remaining log with a literal list. A step
// or warning whose text matches none of the three filters is dropped silently, so a new kind of
// message needs a filter here before a case can expect it.
struct Log : public DebugHandler
{
    // Steps are recognised by their "-- " prefix, but warnings by a phrase inside the text,
    // because "WARNING:" and the line number come first. Trimming the end removes trailing
    // whitespace such as a newline, which would otherwise make the comparison with the tables'
    // literals fail.
    void logMessage (const juce::String& text) override
    {
        // The steps and the warning of the optimisations; the implicit-cast warnings are the
        // type check's.
        if (text.startsWith ("-- ") || text.contains ("const value is declared") || text.contains ("Unused variable"))
            lines.add (text.trimEnd());
    }

    // In order of arrival and with duplicates kept: the expected logs depend on both, since "--
    // Repeat optimizations" may occur several times in one compile.
    juce::StringArray lines;
};

// The pass combinations the tables choose from. "Inlining" is mostly switched separately through
// the flag of compile(); AllFour is the set that brings it along by itself.
enum Set
{
    None,
    Folding,
    BinaryOps,
    BinaryOpsThenFolding,
    AllFour
};

// Gives the pass names in the order in which they are registered. None has no case of its own and
// takes the default, an empty list; a new enumerator without a case would run unoptimised in the
// same way, without any message.
juce::StringArray optimisationsOf (Set s)
{
    switch (s)
    {
        case Folding: return { "ConstantFolding" };
        case BinaryOps: return { "BinaryOpOptimisation" };
        // The expected log of "a - (-2147483647 - 1)" shows the two passes taking turns: the inner
        // minus becomes a plus of -1, the sum folds to -2147483648, and only then is the outer
        // minus replaced, giving a + -2147483648. For a = 5 that is -2147483643.
        case BinaryOpsThenFolding: return { "BinaryOpOptimisation", "ConstantFolding" };
        case AllFour: return test::allOptimisations();
        default: return {};
    }
}

// What one compile leaves behind. The tests use it after the GlobalScope and the Compiler inside
// compile() have been destroyed, so everything a test wants to look at has to be copied in here
// first.
struct Compiled
{
    JitObject obj;
    // Empty after a successful compile; the tests check it before they call into obj.
    juce::String error;
    // Stays empty when compile() ran without a log, which a test cannot tell from a log that
    // received nothing.
    juce::StringArray lines;
    // The text of the tree dump, which bodyOf() parses back into nodes.
    juce::String ast;
};

// Compiles the code in a fresh scope on each call, so no pass, member value or log line carries
// over from one case to the next. With withLog false no handler is attached at all, which is a
// different situation from a handler at verbosity 0; one test checks both.
Compiled compile (const juce::String& code, const juce::StringArray& optimisations, bool inlining, bool withLog = true, int verbosity = 6)
{
    GlobalScope global;

    // The passes go into the scope in list order and before the compiler is built on that scope.
    for (const auto& o : optimisations)
        global.addOptimizationPass (juce::Identifier (o));

    // Registered after the set's own passes, so the same set can be run in both modes without a
    // second list.
    if (inlining)
        global.addOptimizationPass ("Inlining");

    // Declared outside the block below because the compiler is handed a plain pointer to it: the
    // log has to outlive the compiler.
    Log log;
    Compiled result;
    {
        // The block ends the compiler's life before the log lines are copied, so that nothing can
        // still write to the log while it is read.
        Compiler c (global);
        c.setAssemblyListing (false);
        // Has to be set before the compile starts. The warnings need at least 1, as the verbosity
        // test shows; the default of 6 also lets the optimisation steps through.
        c.getClassCompiler().verbosity = verbosity;

        if (withLog)
            c.setDebugHandler (&log);

        // The error and the tree belong to this compile and are read straight after it, while the
        // compiler still exists.
        result.obj = c.compileJitObject (code);
        result.error = c.getLastError();
        result.ast = c.getAST();
    }
    result.lines = log.lines;
    return result;
}

// One program with the exact log and the outcome it must give. The last two fields have defaults,
// so an entry that compiles and logs the same in both modes can leave them out.
struct Case
{
    // Goes into the failure trace and into the corpus parser, so it is what identifies a failing
    // entry in this table.
    const char* name;
    Set set;
    const char* code; // "// call:" lines, then the program
    // The complete expected log in order, not a selection: one step too many or too few fails the
    // case. An empty list states that the passes must leave the program alone.
    std::vector<const char*> lines;
    // Empty means that the program compiles and its "// call:" lines are run. Otherwise the
    // message must match in full, line number included, and no call is made.
    const char* error = "";

    // Where "Inlining" changes the log: its rewrite of an early return repeats the stage.
    std::vector<const char*> linesWithInlining = {};
};

// Line numbers count the "// call:" lines.
const Case cases[] = {
    { "the driver's example: a product, then a sum", Folding,
      "// call: f() = 7\nint f()\n{\n    int x = 0;\n    x = 1 + 2 * 3;\n    return x;\n}\n",
      { "-- Line 5: Folded binary op", "-- Repeat optimizations", "-- Line 5: Folded binary op", "-- Repeat optimizations" } },
    { "nothing enabled, nothing logged", None, "// call: f() = 7\nint f() { int x = 0; x = 1 + 2 * 3; return x; }\n", {} },
    { "a - 3 becomes a + -3 in stage 1", BinaryOps, "// call: f(5) = 2\nint f(int a) { return a - 3; }\n",
      { "-- Line 2: Replace minus", "-- Repeat optimizations" } },
    { "x -= 3 becomes x += -3 in stage 2", BinaryOps, "// call: f(5) = 2\nint f(int a)\n{\n    int x = a;\n    x -= 3;\n    return x;\n}\n",
      { "-- Line 5: Replace minus", "-- Repeat optimizations" } },
    { "a / 4.0f becomes a * 0.25f", BinaryOps, "// call: f(2.0f) = 0.5f\nfloat f(float a) { return a / 4.0f; }\n",
      { "-- Line 2: Replace division", "-- Repeat optimizations" } },
    { "an int division by a constant stays", BinaryOpsThenFolding, "// call: f(9) = 2\n// call: f(-9) = -2\nint f(int i) { return i / 4; }\n", {} },
    { "a / 0.0 is a division by zero", BinaryOps, "double f(double a) { return a / 0.0; }\n", { "-- Line 1: Replace division" },
      "Line 1: Division by zero" },
    { "x /= 0.0f is a division by zero", BinaryOps, "float f(float a)\n{\n    float x = a;\n    x /= 0.0f;\n    return x;\n}\n",
      { "-- Line 4: Replace division" }, "Line 4: Division by zero" },
    { "a division by a tiny constant stays: its reciprocal overflows", BinaryOps,
      "// call: f(0.0) = 0.0\ndouble f(double a) { return a / 1e-310; }\n", {} },
    { "2.0f * a is swapped", BinaryOps, "// call: f(1.5f) = 3.0f\nfloat f(float a) { return 2.0f * a; }\n",
      { "-- Line 2: Wrong order, swap them", "-- Repeat optimizations" } },
    { "2.0f - a and 2.0f * 3.0f stay for the optimiser alone", BinaryOps,
      "// call: f(0.5f) = 1.5f\n// call: g() = 6.0f\nfloat f(float a) { return 2.0f - a; }\nfloat g() { return 2.0f * 3.0f; }\n", {} },
    { "a float constant times an int is an int product, swapped once typed", BinaryOps,
      "// call: f(3) = 6\nint f(int a) { return 2.5f * a; }\n", { "-- Line 2: Wrong order, swap them", "-- Repeat optimizations" } },
    { "x = x + y becomes x += y", BinaryOps,
      "// call: f(2.0f) = 3.0f\nfloat f(float y)\n{\n    float x = 1.0f;\n    x = x + y;\n    return x;\n}\n",
      { "-- Line 5: Replace + with self assignment", "-- Repeat optimizations" } },
    { "x = x - 3 ends as x += -3", BinaryOps, "// call: f(5) = 2\nint f(int a)\n{\n    int x = a;\n    x = x - 3;\n    return x;\n}\n",
      { "-- Line 5: Replace minus", "-- Repeat optimizations", "-- Line 5: Replace + with self assignment", "-- Repeat optimizations" } },
    { "x = y + x, x = x * 2 + 1 and x += x * 2 stay", BinaryOps,
      "// call: f(2) = 23\nint f(int y)\n{\n    int x = 1;\n    x = y + x;\n    x = x * 2 + 1;\n    x += x * 2;\n    return x + 2;\n}\n", {} },
    { "a self assignment needs a right side without effects", BinaryOps,
      "// call: f() = 12\nint n = 1;\nint g() { n = 10; return 2; }\nint f() { n = n + g(); return n; }\n", {} },
    { "a member target is no self assignment", BinaryOps,
      "// call: f(2.0) = 3.0\nstruct S { double v = 1.0; };\nS s;\ndouble f(double y) { s.v = s.v + y; return s.v; }\n", {} },
    { "Math.PI and a -0.0 constant without optimisations", None,
      "// call: f() = 3.141592653589793\n// call: g() = -0.0\ndouble f() { return Math.PI; }\ndouble g() { return -0.0; }\n", {} },
    { "a name of the maths class that is no constant", None, "double f() { return Math.TAU; }\n", {}, "Line 1: Can't find constant Math::TAU" },
    { "Math.sin (0.0) folds in stage 2", Folding, "// call: f() = 0.0\ndouble f() { return Math.sin(0.0); }\n",
      { "-- Line 2: Remove const Math function call", "-- Repeat optimizations" } },
    { "Math.PI folds in stage 1", Folding, "// call: f() = 3.141592653589793\ndouble f() { return Math.PI; }\n",
      { "-- Line 2: Remove const dot operator", "-- Repeat optimizations" } },
    { "the random functions are never folded", AllFour, "float f() { return Math.random(); }\ndouble g() { return Math.randomDouble(); }\n", {} },
    { "max of signed zeros folds as the instruction computes it", Folding,
      "// call: f() = 0.0\n// call: g() = 2.0f\ndouble f() { return Math.max(-0.0, 0.0); }\nfloat g() { return Math.abs(-2.0f); }\n",
      { "-- Line 3: Remove const Math function call", "-- Repeat optimizations", "-- Line 4: Remove const Math function call",
        "-- Repeat optimizations" } },
    { "a local assigned a constant once is warned about", Folding, "// call: f() = 5\nint f()\n{\n    int x = 5;\n    return x;\n}\n",
      { "WARNING: Line 4: const value is declared as non-const" } },
    { "a local of an inlined function is warned about where it is defined", Folding,
      "// call: f() = 3\nint g() { int k = 3; return k; }\nint f() { return g(); }\n",
      { "WARNING: Line 2: const value is declared as non-const" } },
    { "no warning at class level, for a const or a changed local", Folding,
      "// call: f() = 13\nint c = 5;\nint f()\n{\n    const int k = 3;\n    int y = 1;\n    y += 4;\n    return c + k + y;\n}\n", {} },
    { "if (2) keeps its true branch", Folding, "// call: f() = 1\nint f()\n{\n    if (2)\n        return 1;\n    return 0;\n}\n",
      { "-- Line 4: Remove dead branch", "-- Repeat optimizations" }, "",
      { "-- Repeat optimizations", "-- Line 4: Remove dead branch", "-- Repeat optimizations" } },
    { "if (0) without else becomes a no-op", Folding,
      "// call: f(3) = 3\nint f(int a)\n{\n    int r = a;\n    if (0)\n        r = 2;\n    return r;\n}\n",
      { "-- Line 5: Remove dead branch", "-- Repeat optimizations" } },
    { "a ternary with a constant condition", Folding, "// call: f(4) = 8\nint f(int a) { return (1 > 2) ? a : a * 2; }\n",
      { "-- Line 2: Folded comparison", "-- Repeat optimizations", "-- Line 2: Remove dead branch", "-- Repeat optimizations" } },
    { "int r = 2 || x is 1", Folding, "// call: f(0) = 1\nint f(int x)\n{\n    int r = 2 || x;\n    return r;\n}\n",
      { "-- Line 4: short-circuit constant || op", "-- Repeat optimizations", "WARNING: Line 4: const value is declared as non-const" } },
    { "0 && g() and 1 || g() never call g", Folding,
      "// call: a() = 0\n// call: b() = 1\n// call: count() = 0\nint calls = 0;\nint g() { calls += 1; return 1; }\n"
      "int a() { return 0 && g(); }\nint b() { return 1 || g(); }\nint count() { return calls; }\n",
      { "-- Line 6: short-circuit constant && op", "-- Repeat optimizations", "-- Line 7: short-circuit constant || op",
        "-- Repeat optimizations" } },
    { "x && 0 swaps first, then folds", Folding, "// call: f(5) = 0\nint f(int x) { return x && 0; }\n",
      { "-- Repeat optimizations", "-- Line 2: short-circuit constant && op", "-- Repeat optimizations" } },
    { "2 && x and 0 || x are the truth value of x", Folding,
      "// call: f(5) = 1\n// call: g(0) = 0\n// call: h(-3) = 1\nint f(int x) { return 2 && x; }\nint g(int x) { return 0 || x; }\n"
      "int h(int x) { return 0 || (x < 0); }\n",
      { "-- Line 4: removed constant condition in logic op", "-- Repeat optimizations", "-- Line 5: removed constant condition in logic op",
        "-- Repeat optimizations", "-- Line 6: removed constant condition in logic op", "-- Repeat optimizations" } },
    { "g() && 0 keeps the call: its effect counts", Folding,
      "// call: a() = 0\n// call: count() = 1\nint calls = 0;\nint g() { calls += 1; return 1; }\nint a() { return g() && 0; }\n"
      "int count() { return calls; }\n", {} },
    { "a float remainder is fmod, int division truncates", Folding,
      "// call: f() = 1.5\n// call: g() = 3\n// call: h() = -3\ndouble f() { return 5.5 % 2.0; }\nint g() { return 7 / 2; }\nint h() { return -7 / 2; }\n",
      { "-- Line 4: Folded binary op", "-- Repeat optimizations", "-- Line 5: Folded binary op", "-- Repeat optimizations",
        "-- Line 6: Folded binary op", "-- Repeat optimizations" } },
    { "2 * 1.5 takes the type the type check gives", Folding, "// call: f() = 3.0\ndouble f() { return 2 * 1.5; }\n",
      { "-- Line 2: Folded binary op", "-- Repeat optimizations" } },
    { "a cast of 2.7 to int folds without a line", Folding, "// call: f() = 2\nint f() { return (int) 2.7; }\n", { "-- Repeat optimizations" } },
    { "== of two constants is an int", Folding, "// call: f() = 1\nint f() { return 2.0 == 2; }\n",
      { "-- Line 2: Folded comparison", "-- Repeat optimizations" } },
    { "a - INT_MIN wraps to a + INT_MIN", BinaryOpsThenFolding, "// call: f(5) = -2147483643\nint f(int a) { return a - (-2147483647 - 1); }\n",
      { "-- Line 2: Replace minus", "-- Repeat optimizations", "-- Line 2: Folded binary op", "-- Repeat optimizations", "-- Line 2: Replace minus",
        "-- Repeat optimizations" } },
    { "a NaN result is left to the generated code, whose int conversion differs", Folding,
      "// call: f() = -2147483648\n// call: g() = -2147483648\nint f() { return (int) (1e300 * 1e300 * 0.0); }\nint g() { return (int) (1e300 * 10.0); }\n", {} },
};

// Runs each entry twice, without and with "Inlining", and checks error, log and values in that
// order. The log proves that a rewrite took place, the values prove that it kept the meaning;
// neither check could replace the other.
TEST (Optimisations, EachCaseLogsItsStepsAndGivesItsValues)
{
    for (const auto& c : cases)
    {
        // Parsed once for both modes, because the expected values do not depend on inlining.
        const auto program = test::parseCorpusProgram (c.name, c.code);

        for (int inlining = 0; inlining < 2; ++inlining)
        {
            SCOPED_TRACE (juce::String (c.name) + (inlining != 0 ? " (Inlining)" : ""));
            juce::StringArray expected;

            // An empty linesWithInlining means "the same as lines", so it cannot express that
            // inlining leaves no log. The "if (2)" case needs its own list: the rewrite of the
            // early return adds one "-- Repeat optimizations" before the dead branch is removed.
            for (auto* l : (inlining != 0 && ! c.linesWithInlining.empty()) ? c.linesWithInlining : c.lines)
                expected.add (l);

            // The "// call:" lines are compiled together with the program as ordinary comments,
            // which is why they shift the line numbers in the expected messages.
            auto r = compile (c.code, optimisationsOf (c.set), inlining != 0);
            EXPECT_EQ (r.error, juce::String (c.error));
            EXPECT_EQ (r.lines.joinIntoString ("\n"), expected.joinIntoString ("\n"));

            // After an error, expected or not, there is no program whose calls would mean
            // anything. The checks above have already recorded a mismatch.
            if (r.error.isNotEmpty())
                continue;

            // The calls share one object and run in the order listed. That matters where a later
            // call reads what an earlier one changed: in "g() && 0 keeps the call" count() must
            // give 1 because a() ran first.
            for (const auto& call : program.calls)
            {
                TypedValue result;
                // runCorpusCall() returns a message that is empty on success. ASSERT leaves the
                // whole test here, so a result that was not filled in is not compared.
                ASSERT_EQ (test::runCorpusCall (r.obj, call, result), "") << call.text;
                // Type and text are compared separately, so a value that prints alike but has
                // another type still fails.
                EXPECT_EQ (result.getType(), call.expected.getType()) << call.text;
                EXPECT_EQ (result.toString(), call.expected.toString()) << call.text;
            }
        }
    }
}

// Runs the same table with sets other than the one each entry names. Here only agreement with the
// unoptimised run counts, and the logs are not looked at, so a case written for folding also tests
// the binary-operation pass.
TEST (Optimisations, EachSetGivesTheValuesOfNone)
{
    // Every case that compiles without optimisations gives the same values with each set.
    for (const auto& c : cases)
    {
        const auto reference = test::runProgramWith (c.code, {}, true);

        // Three groups have no usable reference: programs that fail even without optimisations,
        // such as the one with Math.TAU; divisions by a constant zero, which some sets refuse; and
        // the random functions, whose values cannot be expected to repeat between two runs. The
        // last group is found by the word "random" in the source, so a program that merely uses it
        // in a name is skipped too.
        if (! reference.compiled || juce::String (c.error).isNotEmpty() || juce::String (c.code).contains ("random"))
            continue;

        // None is left out because it is the reference itself.
        for (auto set : { Folding, BinaryOps, BinaryOpsThenFolding, AllFour })
        {
            SCOPED_TRACE (juce::String (c.name) + " with " + optimisationsOf (set).joinIntoString (", "));
            const auto run = test::runProgramWith (c.code, optimisationsOf (set), true);
            // The reference compiled, so an error here would mean that a pass had turned a valid
            // program into an invalid one.
            EXPECT_EQ (run.error, "");
            EXPECT_EQ (run.results.joinIntoString ("\n"), reference.results.joinIntoString ("\n"));
        }
    }
}

// Programs whose results must not change in a single bit when optimised: NaN, infinities,
// signed zeros, division by zero, int overflow and wrap, casts beyond the int range, truth values
// of floats, comparisons with NaN, maths calls at their edges and branches on constants. (The
// language has no shift operators.) Divisions are by powers of two, whose reciprocals are exact.
const char* const identicalPrograms[] = {
    "double nan() { return 1e300 * 1e300 * 0.0; }\ndouble inf() { return 1e300 * 1e300 * 2.0; }\ndouble negZero() { return -0.0 * 1.0; }\n"
    "float fnan() { return 1e30f * 1e30f * 0.0f + 1.0f; }\nfloat finf() { return -1e30f * 1e30f; }\n",
    "int divZero() { return 7 / 0; }\nint modZero() { return 7 % 0; }\nint minDiv() { return (-2147483647 - 1) / -1; }\n"
    "int minMod() { return (-2147483647 - 1) % -1; }\nint overflow() { return 2147483647 + 1; }\nint times() { return 65536 * 65536 + 3; }\n"
    "int neg(int a) { return a - (-2147483647 - 1); }\nint subMin() { return 0 - (-2147483647 - 1); }\n",
    "int castNan() { return (int) (1e300 * 1e300 * 0.0); }\nint castBig() { return (int) (1e300 * 10.0); }\nint castLiteral() { return (int) 1e300; }\n"
    "int castNeg() { return (int) -2.7; }\nfloat toFloat() { return (float) 16777217; }\nint castFloat() { return (int) 2.9f; }\n",
    "int andHalf() { return 0.5 && 1; }\nint orNan() { return (1e300 * 1e300 * 0.0) || 0; }\nint notZero() { return !0; }\n"
    "int cmpNan() { return (1e300 * 1e300 * 0.0) == (1e300 * 1e300 * 0.0); }\nint cmpNanNe() { return (1e300 * 1e300 * 0.0) != 1.0; }\nint cmpBig() { return 2147483647 == 1e300; }\n"
    "int cmpMixed() { return 3 < 3.5; }\nint lessNan() { return (1e300 * 1e300 * 0.0) < 1.0; }\n",
    "double tern() { return (1e300 * 1e300 * 0.0) ? 1.0 : 2.0; }\nfloat ternFloat() { return 0.5f ? 3.0f : 4.0f; }\nint ifTwo() { if (2) return 1; return 0; }\n"
    "int ifHalf() { int r = 0; if (1 > 2) r = 5; else r = 6; return r; }\nint logic(int x) { return (x && 0) + (x || 1) + (2 && x) + (0 || x); }\n",
    "double mx() { return Math.max(-0.0, 0.0); }\ndouble mn() { return Math.min(0.0, -0.0); }\ndouble ab() { return Math.abs(-0.0); }\n"
    "double rg() { return Math.range(-0.0, 0.0, 1.0); }\nfloat sg() { return Math.sign(-0.0f); }\ndouble fm() { return Math.fmod(5.5, 2.0); }\n"
    "double fmInf() { return Math.fmod(5.5, 1e300 * 1e300); }\ndouble sq() { return Math.sqrt(-1.0); }\ndouble lg() { return Math.log(0.0); }\n"
    "float mp() { return Math.map(0.25f, 10.0f, 20.0f); }\nint imax() { return Math.max(3, -4); }\ndouble pw() { return Math.pow(2.0, 0.5); }\n"
    "double e() { return Math.exp(1000.0); }\ndouble pi() { return Math.PI * 2.0; }\n",
    "float a(float x) { return x - 3.0f + 2.0f * x; }\ndouble d(double x) { return x / 4.0 + x / 0.5; }\nfloat f(float x) { return x / -2.0f; }\n"
    "double self(double y) { double x = 1.5; x = x * y; x = x - 0.25; x = x / 8.0; return x; }\nint isub(int a) { int x = a; x -= 2147483647; x = x - 5; return x; }\n",
    "int calls = 0;\nint g() { calls += 1; return calls; }\nint side() { return (g() && 0) + (g() || 1) + (0 && g()) + (1 || g()); }\n"
    "int count() { return calls; }\n",
    "float state = 0.0f;\nstatic const float Half = 1.0f / 2.0f;\nvoid processChannel(block b, int c)\n{\n"
    "    for (auto& s : b)\n    {\n        state = state * Half + s / 4.0f - 0.0f;\n        s = 2.0f * state + (1 > 0 ? 0.0f : 1.0f);\n    }\n}\n",
};

// Compares runs with one another and not with written values, so an outcome that is wrong in the
// same way with and without optimisations passes here; the table of cases above covers that side.
// For example, 65536 * 65536 + 3 must come out the same whether the folder computes it during the
// compile or the generated code at run time.
TEST (Optimisations, OffAndOnAreBitIdentical)
{
    for (const auto* program : identicalPrograms)
    {
        for (int inlining = 0; inlining < 2; ++inlining)
        {
            // The reference uses the same inlining mode as the optimised run, so for the first
            // three sets a difference can come only from the passes under test.
            const auto off = test::runProgramWith (program, inlining != 0 ? juce::StringArray ("Inlining") : juce::StringArray(), true);
            // Stops the test when the reference did not compile: two runs that both failed could
            // otherwise have equal, empty results and pass.
            ASSERT_EQ (off.error, "") << program;

            for (auto set : { Folding, BinaryOps, BinaryOpsThenFolding, AllFour })
            {
                auto ids = optimisationsOf (set);

                // AllFour already contains "Inlining", so the name is added only where it is not
                // yet in the list.
                if (inlining != 0)
                    ids.addIfNotAlreadyThere ("Inlining");

                SCOPED_TRACE (ids.joinIntoString (", "));
                const auto on = test::runProgramWith (program, ids, true);
                ASSERT_EQ (on.error, "") << program;
                // Joined into one string, so that a failure prints both complete result lists
                // together with the program.
                EXPECT_EQ (on.results.joinIntoString ("\n"), off.results.joinIntoString ("\n")) << program;
            }
        }
    }
}

// Static constants need their value during the compile, so their initialisers fold even when no
// pass was asked for. K is 0.0 + 3.0 + 0.0 + 0.5 = 3.5, Q is 0.25f, and Big converts 1e301, far
// outside the int range, to -2147483648, the value the cases above expect of the generated code.
TEST (Optimisations, StaticConstantsFoldThroughTheFixedList)
{
    // No optimisation enabled: the initialisers fold all the same, and the fixed list writes no
    // repeat line.
    const juce::String code ("// call: f() = 3.5\n// call: g() = -2147483648\n// call: h() = 0.25f\n"
                             "static const double K = Math.sin(0.0) + 2.0 * 1.5 + Math.PI * 0.0 + 0.5;\n"
                             "static const int Big = (int) (1e300 * 10.0);\nstatic const float Q = 1.0f / 4.0f;\n"
                             "double f() { return K; }\nint g() { return Big; }\nfloat h() { return Q; }\n");
    const auto program = test::parseCorpusProgram ("static constants", code);

    for (int inlining = 0; inlining < 2; ++inlining)
    {
        // The set is empty in both rounds; at most "Inlining" is registered, so any folding seen
        // here comes from the fixed list.
        auto r = compile (code, {}, inlining != 0);
        ASSERT_EQ (r.error, "");
        // The repeat line is written for the passes a user enables. Finding it here would mean
        // that the fixed list had gone through that driver.
        EXPECT_FALSE (r.lines.contains ("-- Repeat optimizations")) << r.lines.joinIntoString ("\n");

        for (const auto& call : program.calls)
        {
            TypedValue result;
            ASSERT_EQ (test::runCorpusCall (r.obj, call, result), "") << call.text;
            EXPECT_EQ (result.toString(), call.expected.toString()) << call.text;
        }
    }

    // A constant zero divisor is refused for static constants even with no pass enabled, and the
    // message carries the line of the initialiser.
    EXPECT_EQ (compile ("static const float D = 1.0f / 0.0f;\nfloat f() { return D; }\n", {}, false).error, "Line 1: Division by zero");
    // x is a class member that can change at run time, so x + 1 cannot be reduced to a constant
    // and the compile has to stop instead of storing some value.
    EXPECT_EQ (compile ("int x = 1;\nstatic const int C = x + 1;\n", {}, false).error,
               "Line 2: Can't assign static constant to a dynamic expression");
}

// Puts depth and odd operand types under load. Each program is run without passes and with all of
// them, and the two outcomes are compared, errors included; the values themselves are not written
// down.
TEST (Optimisations, HostileProgramsEndInLocatedErrors)
{
    // Long chains and deep nests of constants fold (or fail with a located error), never crash.
    juce::String sum ("int f() { return 0");
    // Adding "&& 1" and "|| 0" in turn leaves the truth value of x, however the chain is grouped,
    // while each link gives the logic folding something to remove.
    juce::String logic ("int g(int x) { return x");
    // Each level contributes 1.0 / 2.0 and opens one more ternary, so the 200 levels add up to
    // 100.0. The constant condition 1 > 0 has to fold at every depth before its dead branch can
    // go.
    juce::String nest ("double h() { return ");

    for (int i = 0; i < 200; ++i)
    {
        // Each round is + 1 - 2, so the 200 rounds give -200.
        sum << " + 1 - 2 * 1";
        logic << (i % 2 == 0 ? " && 1" : " || 0");
        nest << "(1 > 0 ? 1.0 / 2.0 + ";
    }

    nest << "0.0";

    // Closes each ternary with its false branch and bracket. The count has to equal that of the
    // loop above, or the program would be a syntax error and no longer test nesting.
    for (int i = 0; i < 200; ++i)
        nest << " : 0.0)";

    const juce::String programs[] = {
        sum + "; }\n", logic + "; }\n", nest + "; }\n",
        "float f(float a) { return a / (1.0f - 1.0f); }\n",
        "double f(double a) { double x = a; x /= (2.0 - 2.0); return x; }\n",
        "int f() { return Math.max(1.0, 2.0f); }\n",
        "float f() { return Math.sin(1e30f) * Math.abs(-0.0f); }\n",
        "int f() { if (0.5) return 1; return 0; }\n",
        "int f() { return !1.5; }\n",
        "int f() { return (1 ? 2 : 3.5) / 2; }\n",
    };

    for (const auto& p : programs)
    {
        const auto off = test::runProgramWith (p, {});
        const auto on = test::runProgramWith (p, test::allOptimisations());
        // Both outcomes are allowed, but an error must name its line.
        EXPECT_TRUE (on.compiled || on.error.startsWith ("Line ")) << on.error << "\n" << p;

        // Folding never turns an error into a program, nor a program into an error, except the
        // division by a constant zero that the optimiser refuses.
        if (! p.contains ("/ (") && ! p.contains ("/= ("))
        {
            EXPECT_EQ (on.error, off.error) << p;
            EXPECT_EQ (on.results.joinIntoString ("\n"), off.results.joinIntoString ("\n")) << p;
        }
        else
        {
            // Reached by the two programs whose divisor is in brackets, recognised by the text "/
            // (" or "/= (". Their divisors, 1.0f - 1.0f and 2.0 - 2.0, become zero only through
            // folding, so this also checks that the division is examined again afterwards. Any
            // other program added with a bracketed divisor would land here as well.
            EXPECT_TRUE (on.error.endsWith ("Division by zero")) << on.error << "\n" << p;
        }
    }
}

// Dead-code elimination and the rewrite of early returns -------------------------------------

/** One node of the tree dump ("NN -Kind: properties", one "-" per depth). */
struct DumpNode
{
    // The kind is the text before the first colon and the properties are what follows ": ", so for
    // a block the scope id with its own "::" stays whole in the properties.
    juce::String kind, properties;
    // In source order, which shapeOf() relies on when it tells a condition from the branches.
    std::vector<DumpNode> children;
};

/** The body of the function with that signature, read back from the dump; an empty node when
    the dump has none. */
DumpNode bodyOf (const juce::String& ast, const juce::String& signature)
{
    struct Line
    {
        // The number of dashes in front of the kind.
        int depth;
        juce::String kind, properties;
    };

    std::vector<Line> lines;

    for (const auto& text : juce::StringArray::fromLines (ast))
    {
        // Drops the line number. "01 --Noop: " leaves "--Noop: ", from which follow depth 2, kind
        // "Noop" and empty properties. A blank line ends up with depth 0 and so closes whatever
        // node is open.
        const auto rest = text.fromFirstOccurrenceOf (" ", false, false);
        // Counts the leading dashes by the length that trimming them removes; a dash further on,
        // such as a minus sign in the properties, does not count.
        const auto depth = rest.length() - rest.trimCharactersAtStart ("-").length();
        const auto node = rest.substring (depth);
        lines.push_back ({ depth, node.upToFirstOccurrenceOf (":", false, false), node.fromFirstOccurrenceOf (": ", false, false) });
    }

    // Builds the node at i and moves i past it and everything deeper, so the caller continues at
    // the next sibling. With depths 1, 2, 3, 2 the first node gets two children, and the first of
    // these gets one. It is a std::function because the lambda has to call itself.
    std::function<DumpNode (size_t&)> build = [&] (size_t& i) {
        DumpNode n { lines[i].kind, lines[i].properties, {} };
        // Copied before i moves on: the loop below compares the following lines with this node and
        // not with the current line.
        const auto depth = lines[i].depth;

        // There is no step in the loop header because each recursive call advances i by at least
        // one line, which also guarantees that the loop ends.
        for (++i; i < lines.size() && lines[i].depth > depth;)
            n.children.push_back (build (i));

        return n;
    };

    // The condition i + 1 < size leaves room for the body's line after the function and also holds
    // for an empty dump, where size() - 1 would wrap around as an unsigned value.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
    {
        if (lines[i].kind == "Function" && lines[i].properties == "Signature=" + signature)
        {
            // The body is taken to be the node directly after the function's line. It needs a
            // variable of its own because build() takes its position by reference and moves it.
            auto body = i + 1;
            return build (body);
        }
    }

    // shapeOf() turns this into an empty string, which equals none of the expected bodies, so a
    // misspelt signature shows up as a failure and not as a pass.
    return {};
}

/** The statements of a body: blocks in braces (a block with its scope id), an if with its
    branches, every other statement by its kind. */
juce::String shapeOf (const DumpNode& n)
{
    // Shapes of the children from that index on; an index past the end gives an empty list.
    const auto children = [&n] (size_t from) {
        juce::StringArray shapes;

        for (auto i = from; i < n.children.size(); ++i)
            shapes.add (shapeOf (n.children[i]));

        return shapes;
    };

    // A plain function body is written as bare braces, while an inlined call keeps its name, so
    // that an expected string shows where a call was replaced by its statements.
    if (n.kind == "SyntaxTree" || n.kind == "InlinedFunction")
        return (n.kind == "SyntaxTree" ? "" : n.kind) + "{" + children (0).joinIntoString (" ") + "}";

    // The scope id is part of the shape because it names the line a block was made for. That tells
    // an else block created by the rewrite, such as f::AnonymousScopeLine8, from one written in
    // the source.
    if (n.kind == "StatementBlock")
        return "StatementBlock[" + n.properties.fromFirstOccurrenceOf ("ScopeId=", false, false) + "]{" + children (0).joinIntoString (" ") + "}";

    // Child 0 is the condition and is skipped. One remaining child gives "if(A)", two give "if(A
    // else B)".
    if (n.kind == "IfStatement")
        return "if(" + children (1).joinIntoString (" else ") + ")";

    return n.kind;
}

// Which of the two passes a run enables. "Both" needs its own expected body, since each pass
// changes what the other one finds.
enum class Passes
{
    DeadCode,
    Rewrite,
    Both
};

// One program and the body that one of its functions must have after each combination of passes.
// None of the entries expects a compile error.
struct BodyCase
{
    const char* name;
    const char* code; // "// call:" lines, then the program (line numbers count them)
    // The function whose body is compared; the others in the program are checked through their
    // calls alone.
    const char* signature;
    const char* deadCode;   // the body with "DeadCodeElimination"
    const char* rewrite;    // with "Inlining"
    // Not simply the sum of the two before it: the unread "int x = count()" leaves a FunctionCall
    // with dead-code elimination alone, but an InlinedFunction when inlining then replaces that
    // call.
    const char* both;
    // Not expected for the run with "Inlining" alone, where nothing is deleted. A local appears
    // once even if its function is also inlined elsewhere, as g's k is in the last entry.
    std::vector<const char*> warnings; // with "DeadCodeElimination", alone or with "Inlining"
};

const BodyCase bodyCases[] = {
    { "a bare constant in the body and in a block disappears", "// call: f() = 1\nint f()\n{\n    42;\n    {\n        2.5f;\n    }\n    return 1;\n}\n",
      "int f()", "{Noop StatementBlock[f::AnonymousScopeLine6]{Noop} ReturnStatement}",
      "{Immediate StatementBlock[f::AnonymousScopeLine6]{Immediate} ReturnStatement}",
      "{Noop StatementBlock[f::AnonymousScopeLine6]{Noop} ReturnStatement}", {} },
    { "an unread local is deleted with a warning", "void f()\n{\n    int x = 1;\n}\n", "void f()", "{Noop ReturnStatement}",
      "{Assignment ReturnStatement}", "{Noop ReturnStatement}", { "WARNING: Unused variable int f::x" } },
    { "class members, parameters and members through an object stay",
      "// call: f(3) = 3\n// call: get() = 5\nstruct S\n{\n    int v = 0;\n    void set() { v = 7; }\n};\nS s;\nint m = 0;\n"
      "int f(int p)\n{\n    m = 5;\n    p = 4;\n    s.set();\n    s.v = 2;\n    return 3;\n}\nint get() { return m; }\n",
      "int f(int p)", "{Assignment Assignment FunctionCall Assignment ReturnStatement}",
      "{Assignment Assignment InlinedFunction{InlinedArgument Assignment InlinedReturnValue} Assignment ReturnStatement}",
      "{Assignment Assignment InlinedFunction{InlinedArgument Assignment InlinedReturnValue} Assignment ReturnStatement}", {} },
    { "the member a method writes stays", "struct S\n{\n    int v = 0;\n    void set() { v = 7; }\n};\n", "void S::set()",
      "{Assignment ReturnStatement}", "{Assignment ReturnStatement}", "{Assignment ReturnStatement}", {} },
    { "x = 1 then x = 2 without a read stays", "// call: f() = 0\nint f()\n{\n    int x = 1;\n    x = 2;\n    return 0;\n}\n", "int f()",
      "{Assignment Assignment ReturnStatement}", "{Assignment Assignment ReturnStatement}", "{Assignment Assignment ReturnStatement}", {} },
    { "an early return takes the rest of its block as else", "// call: f(2) = 1\n// call: f(0) = 2\nint f(int a)\n{\n    int b = 0;\n"
      "    if (a > 1)\n        return 1;\n    b = 2;\n    return b;\n}\n", "int f(int a)",
      "{Assignment if(ReturnStatement) Assignment ReturnStatement}",
      "{Assignment if(ReturnStatement else StatementBlock[f::AnonymousScopeLine8]{Assignment ReturnStatement}) Noop Noop}",
      "{Assignment if(ReturnStatement else StatementBlock[f::AnonymousScopeLine8]{Assignment ReturnStatement}) Noop Noop}", {} },
    { "an if with else is unchanged", "// call: f(2) = 1\n// call: f(0) = 2\nint f(int a)\n{\n    int b = 0;\n    if (a > 1)\n        return 1;\n"
      "    else\n        b = 2;\n    return b;\n}\n", "int f(int a)", "{Assignment if(ReturnStatement else Assignment) ReturnStatement}",
      "{Assignment if(ReturnStatement else Assignment) ReturnStatement}", "{Assignment if(ReturnStatement else Assignment) ReturnStatement}", {} },
    { "an if last in its block is unchanged", "// call: f(2) = 1\n// call: f(0) = 0\nint f(int a)\n{\n    {\n        if (a > 1)\n            return 1;\n    }\n"
      "    return 0;\n}\n", "int f(int a)", "{StatementBlock[f::AnonymousScopeLine6]{if(ReturnStatement)} ReturnStatement}",
      "{StatementBlock[f::AnonymousScopeLine6]{if(ReturnStatement)} ReturnStatement}",
      "{StatementBlock[f::AnonymousScopeLine6]{if(ReturnStatement)} ReturnStatement}", {} },
    { "an if returning on one path only is unchanged", "// call: f(6) = 1\n// call: f(2) = 0\n// call: f(0) = 0\nint f(int a)\n{\n"
      "    if (a > 1)\n    {\n        if (a > 5)\n            return 1;\n    }\n    return 0;\n}\n", "int f(int a)",
      "{if(StatementBlock[f::AnonymousScopeLine8]{if(ReturnStatement)}) ReturnStatement}",
      "{if(StatementBlock[f::AnonymousScopeLine8]{if(ReturnStatement)}) ReturnStatement}",
      "{if(StatementBlock[f::AnonymousScopeLine8]{if(ReturnStatement)}) ReturnStatement}", {} },
    { "an if and else that both return count as a returning branch", "// call: f(6) = 1\n// call: f(2) = 2\n// call: f(0) = 3\nint f(int a)\n{\n"
      "    if (a > 1)\n    {\n        if (a > 5)\n            return 1;\n        else\n            return 2;\n    }\n    return 3;\n}\n", "int f(int a)",
      "{if(StatementBlock[f::AnonymousScopeLine8]{if(ReturnStatement else ReturnStatement)}) ReturnStatement}",
      "{if(StatementBlock[f::AnonymousScopeLine8]{if(ReturnStatement else ReturnStatement)} else StatementBlock[f::AnonymousScopeLine13]{ReturnStatement}) Noop}",
      "{if(StatementBlock[f::AnonymousScopeLine8]{if(ReturnStatement else ReturnStatement)} else StatementBlock[f::AnonymousScopeLine13]{ReturnStatement}) Noop}", {} },
    { "int x = count() with x unread still calls count", "// call: f() = 0\n// call: calls() = 1\nint counter = 0;\n"
      "int count() { counter += 1; return counter; }\nint calls() { return counter; }\nint f()\n{\n    int x = count();\n    return 0;\n}\n", "int f()",
      "{FunctionCall ReturnStatement}", "{Assignment ReturnStatement}", "{InlinedFunction{Assignment InlinedReturnValue} ReturnStatement}",
      { "WARNING: Unused variable int f::x" } },
    { "an unread local after an early return", "// call: f(2) = 1\n// call: f(0) = 0\nint f(int a)\n{\n    if (a > 1)\n        return 1;\n"
      "    int x = a * 2;\n    return 0;\n}\n", "int f(int a)", "{if(ReturnStatement) Noop ReturnStatement}",
      "{if(ReturnStatement else StatementBlock[f::AnonymousScopeLine7]{Assignment ReturnStatement}) Noop Noop}",
      "{if(ReturnStatement else StatementBlock[f::AnonymousScopeLine7]{Noop ReturnStatement}) Noop Noop}", { "WARNING: Unused variable int f::x" } },
    { "the copy of an inlined function is not warned about again", "// call: f() = 3\nint g()\n{\n    int k = 3;\n    return 3;\n}\n"
      "int f() { return g(); }\nint h() { return g() + f(); }\n", "int g()", "{Noop ReturnStatement}", "{Assignment ReturnStatement}",
      "{Noop ReturnStatement}", { "WARNING: Unused variable int g::k" } },
};

// Checks the tree, the warnings and the values for each combination. The tree shows that a
// statement was deleted or moved; the calls show that an effect such as the increment in count()
// survived.
TEST (DeadCodeAndEarlyReturns, EachBodyWithEitherPassAndBoth)
{
    for (const auto& c : bodyCases)
    {
        const auto program = test::parseCorpusProgram (c.name, c.code);

        for (auto passes : { Passes::DeadCode, Passes::Rewrite, Passes::Both })
        {
            juce::StringArray ids;

            // Only dead-code elimination goes into the list; the rewrite is switched on through
            // the inlining argument of compile() below.
            if (passes != Passes::Rewrite)
                ids.add ("DeadCodeElimination");

            SCOPED_TRACE (juce::String (c.name) + " with " + (passes == Passes::DeadCode ? "DeadCodeElimination" : passes == Passes::Rewrite ? "Inlining" : "both"));
            auto r = compile (c.code, ids, passes != Passes::DeadCode);
            ASSERT_EQ (r.error, "");
            EXPECT_EQ (shapeOf (bodyOf (r.ast, c.signature)),
                       juce::String (passes == Passes::DeadCode ? c.deadCode : passes == Passes::Rewrite ? c.rewrite : c.both))
                << r.ast;

            // Nothing else is written: the passes log nothing of their own, the driver repeats.
            juce::StringArray expected, warnings;

            // Built to match the pass combination: the run with the rewrite alone must produce no
            // warning at all.
            if (passes != Passes::Rewrite)
                for (auto* w : c.warnings)
                    expected.add (w);

            // The repeat lines are filtered out, so how often the driver repeats is not fixed
            // here; any other line remains and fails the comparison.
            for (const auto& l : r.lines)
                if (l != "-- Repeat optimizations")
                    warnings.add (l);

            EXPECT_EQ (warnings.joinIntoString ("\n"), expected.joinIntoString ("\n"));

            for (const auto& call : program.calls)
            {
                TypedValue result;
                ASSERT_EQ (test::runCorpusCall (r.obj, call, result), "") << call.text;
                EXPECT_EQ (result.toString(), call.expected.toString()) << call.text;
            }

            // The same values and class data as without any optimisation.
            EXPECT_EQ (test::runProgramWith (c.code, passes == Passes::Rewrite ? juce::StringArray ("Inlining") : ids, true).results,
                       test::runProgramWith (c.code, {}, true).results);
        }
    }
}

// The warning must be optional while the deletion is not. Both ways of silencing it are run, and
// the resulting body has to be the same.
TEST (DeadCodeAndEarlyReturns, DeletionsWithoutALogOrAtVerbosityZeroWriteNothing)
{
    const juce::String code ("// call: f() = 0\n// call: calls() = 1\nint counter = 0;\nint count() { counter += 1; return counter; }\n"
                             "int calls() { return counter; }\nint f()\n{\n    int x = count();\n    42;\n    int y = 2;\n    return 0;\n}\n");
    // The second call gives 1 only if f() ran first and still called count() exactly once,
    // although the variable that took its result is gone.
    const auto program = test::parseCorpusProgram ("unread locals", code);

    for (const bool withLog : { false, true })
    {
        SCOPED_TRACE (withLog ? "verbosity 0" : "no log");
        // The first round has no handler but full verbosity, the second a handler at verbosity 0,
        // so each round tests one of the two conditions on its own.
        auto r = compile (code, { "DeadCodeElimination" }, false, withLog, withLog ? 0 : 6);
        ASSERT_EQ (r.error, "");
        EXPECT_TRUE (r.lines.isEmpty()) << r.lines.joinIntoString ("\n");
        // The definition of x shrinks to its call because that has an effect; the constant 42 and
        // the definition of y have none and become no-ops, which keep their places in the body.
        EXPECT_EQ (shapeOf (bodyOf (r.ast, "int f()")), "{FunctionCall Noop Noop ReturnStatement}");

        for (const auto& call : program.calls)
        {
            TypedValue result;
            ASSERT_EQ (test::runCorpusCall (r.obj, call, result), "") << call.text;
            EXPECT_EQ (result.toString(), call.expected.toString()) << call.text;
        }
    }

    // Verbosity 1 is enough for the warnings.
    EXPECT_EQ (compile (code, { "DeadCodeElimination" }, false, true, 1).lines,
               juce::StringArray ({ "WARNING: Unused variable int f::x", "WARNING: Unused variable int f::y" }));
}

// Three locals are each written once and never read, and they differ only in where the write
// stands. The one for a must go, those for b and c must stay.
TEST (DeadCodeAndEarlyReturns, StoresUnderAMemoryReferenceStay)
{
    // The parser makes memory references only of variadic elements; the tree is built here:
    // a local written once in the body goes, one written inside a memory reference's object and
    // one written through a memory reference stay.
    test::TreeHarness t;
    // Registered directly with the harness's compiler, since this tree does not come from
    // compiling source text.
    t.h.compiler.passes.add (new DeadcodeEliminator());
    const TypeDesc i (Types::Integer);
    auto* scope = &t.h.functionScope;

    // Sets the variable's scope by hand, because the test runs the second optimisation stage alone
    // on a tree that was never parsed.
    const auto local = [&] (const char* name) {
        auto v = t.local (name, i);
        v->variableScope = scope;
        return v;
    };

    t.add (t.define (local ("a"), t.literal (TypedValue (1))));

    // The write to b sits in a block that becomes the object of a memory reference, one level away
    // from the statements of the body.
    Operations::Statement::Ptr object = new Operations::StatementBlock (t.at (2), QualifiedId::fromString ("Test::f::b"));
    object->addStatement (t.define (local ("b"), t.literal (TypedValue (2), 2), 2));
    // The pointer is held as a Statement so that a statement can be added to it, while the
    // reference takes an Expression; hence the cast.
    t.add (new Operations::MemoryReference (t.at (2), dynamic_cast<Operations::Expression*> (object.get()), i, 0));

    // Here the reference is the target of the write, so c is reached through it and not assigned
    // by name.
    t.add (t.assign (new Operations::MemoryReference (t.at (3), local ("c"), i, 0), t.literal (TypedValue (3), 3), JitTokens::assign, false, 3));

    t.h.compiler.executePass (BaseCompiler::OptimizationStage2, scope, t.body.get());

    const auto dump = t.body->dump();
    EXPECT_TRUE (dump.startsWith ("01 -SyntaxTree: \n01 --Noop: \n02 --MemoryReference:")) << dump;
    // Four dashes: tree, memory reference, block, then the assignment to b, still there at its
    // original depth.
    EXPECT_TRUE (dump.contains ("02 ----Assignment:")) << dump;
    EXPECT_TRUE (dump.contains ("03 --Assignment:")) << dump;
    // Exactly one deletion, for a, and one repeat caused by it; a warning about b or c would
    // appear in this string.
    EXPECT_EQ (t.log.lines.joinIntoString ("\n"), "WARNING: Unused variable int Test::f::a\n-- Repeat optimizations");
}

// Checks the bound from both sides: the tree must nest exactly that far, and the returns beyond
// it, which stay unnested, must still give the right values.
TEST (DeadCodeAndEarlyReturns, ALongChainOfEarlyReturnsNestsOnlyAsFarAsTheBound)
{
    // Unbounded, each early return would nest the rest one level deeper: 300 levels here, a
    // compile time growing with the cube of the chain.
    juce::String code ("int f(int a)\n{\n");

    // Each a == i returns 2 * i, so each link of the chain has its own result and a skipped or
    // misplaced one is noticed.
    for (int i = 0; i < 300; ++i)
        code << "    if (a == " << i << ")\n        return " << (i * 2) << ";\n";

    code << "    return -1;\n}\n";

    // The empty list stands for "Inlining" alone, switched on by the flag below; the full set
    // contains it already and therefore runs with the flag off.
    for (const auto& ids : { juce::StringArray(), test::allOptimisations() })
    {
        SCOPED_TRACE (ids.isEmpty() ? "Inlining" : "all four");
        auto r = compile (code, ids, ids.isEmpty());
        ASSERT_EQ (r.error, "");

        int elseBlocks = 0;

        // The source has no inner braces, so each block with such a scope id was made by the
        // rewrite and counts as one level.
        for (const auto& l : juce::StringArray::fromLines (r.ast))
            if (l.contains ("StatementBlock: ScopeId=f::AnonymousScopeLine"))
                ++elseBlocks;

        EXPECT_EQ (elseBlocks, FunctionInliner::maxNestedElseBlocks);

        // The signature has to match that of f, since nothing checks the cast. The code belongs to
        // r.obj, so r has to stay alive during the calls.
        const auto f = reinterpret_cast<int (*) (int)> (r.obj.getFunction (juce::Identifier ("f")).functionPointer);
        ASSERT_NE (f, nullptr);

        // Takes the first and last link, several in between and two values that no link matches:
        // 299 gives 598, while 300 and -5 fall through the whole chain to -1.
        for (int a : { 0, 1, 31, 32, 33, 150, 299, 300, -5 })
            EXPECT_EQ (f (a), a >= 0 && a < 300 ? a * 2 : -1) << a;
    }
}

} // namespace OptimizationsTest
