// Programs as a DSP developer writes them, compiled with "Inlining" absent and present and then
// run: each call gives its value (the "// call:" lines of tests/jit/corpus/README.md), equal in
// both modes, and both leave the same class data; a program that must not compile gives its
// exact located error in both modes. The cases are the faults that running generated programs
// found (issue 89): struct methods that write then read members, conditional member writes,
// float-conditioned ternaries, nested range loops over spans of spans, left grouping of "-", "/"
// and "%", and the refusals of sizes, recursion and definitions that were accepted silently.
#include "jit/compiler/NamespaceHandler.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/RootClassData.h"
#include "tests/jit/support/JitCorpus.h"

#include <gtest/gtest.h>

namespace RunTableTest
{

using namespace tumo::jit;

// One program with its own expected results, held as plain C strings so that the table below needs
// no construction code. The struct carries no separate list of expectations: they travel inside
// the program text and are parsed out in runValueCase.
struct Case
{
    // Shown by SCOPED_TRACE on a failure and also handed to the corpus parser as the program's
    // name.
    const char* name;
    // Program text that starts with its "// call:" lines. Their order matters, because the calls
    // run one after the other on the same compiled object and class data carries over: with inc =
    // 0.25, three calls of tick() give 0.25f, 0.5f and 0.75f. Moving or removing a line changes
    // what the later ones must expect.
    const char* code;
};

// Expected values are worked out by hand, so a changed program needs its numbers traced again. In
// the biquad case the first call gives 0.5 * 1 = 0.5, the second 0.25 * 1 + 0.5 * 0.5 = 0.5, and
// the third 0.125 * 1 + 0.5 * 0.5 - 0.25 * 0.5 = 0.25. In the break case the first run stops at 1
// + 2 + 3 = 6, the first sum above 5; the second run starts from that 6, adds 1 and stops at 7,
// which makes the count 4.
const Case valueCases[] = {
    // A struct method that is called (not inlined) reads the member it has just written.
    { "method writes then reads a member",
      "// call: tick() = 0.25f\n"
      "// call: tick() = 0.5f\n"
      "// call: tick() = 0.75f\n"
      "struct Osc { double phase = 0.0; double inc = 0.25;\n"
      "  float next() { phase += inc; return (float) phase; } };\n"
      "Osc o;\n"
      "float tick() { return o.next(); }\n" },
    { "method writes a float member twice and reads it",
      "// call: run(2.0f) = 5.0f\n"
      "// call: run(1.0f) = 7.0f\n"
      "struct Acc { float sum = 1.0f; float add(float x) { sum = sum + x; sum += x; return sum * 1.0f; } };\n"
      "Acc a;\n"
      "float run(float x) { return a.add(x) + 0.0f; }\n" },
    { "method writes an int member, reads it back",
      "// call: step() = 1\n"
      "// call: step() = 2\n"
      "// call: count() = 2\n"
      "struct Counter { int n = 0; int inc() { n = n + 1; int r = n; n += 0; return r; } };\n"
      "Counter c;\n"
      "int step() { return c.inc(); }\n"
      "int count() { return c.n; }\n" },
    { "a member written in a called method is read again by the caller",
      "// call: run(0.5) = 0.75\n"
      "struct Osc { double phase = 0.0; void advance() { phase += 0.25; } };\n"
      "Osc o;\n"
      "double run(double p) { o.phase = p; o.advance(); return o.phase; }\n" },
    { "oscillator with wrap in a called method",
      "// call: run() = 1.75\n"
      "struct Osc { double phase = 0.0; double inc = 0.375;\n"
      "  float next() { phase += inc; if (phase >= 1.0) phase -= 1.0; return (float) phase; } };\n"
      "Osc o;\n"
      "double run() { double s = 0.0; s += o.next(); s += o.next(); s += o.next(); s += o.next(); return s; }\n" },
    // A conditional member write whose branch is not taken leaves the member as it was.
    { "conditional member write, branch not taken",
      "// call: run(0.5) = 0.5\n"
      "// call: run(1.5) = 0.5\n"
      "// call: run(0.25) = 0.25\n"
      "struct Osc { double phase = 0.0; void wrapIt() { if (phase >= 1.0) phase -= 1.0; } };\n"
      "Osc o;\n"
      "double run(double p) { o.phase = p; o.wrapIt(); return o.phase; }\n" },
    { "conditional member write with else, int member",
      "// call: run(3) = 30\n"
      "// call: run(-3) = 7\n"
      "struct S { int v = 7; void set(int x) { if (x > 0) v = x * 10; else { } } };\n"
      "S s;\n"
      "int run(int x) { s.v = 7; s.set(x); return s.v; }\n" },
    // A member read into a register on one path of a branch (here in the inlined copy of a
    // method) is read from memory again after the paths meet.
    { "member read in one branch only, used after it",
      "// call: run() = -3.743\n"
      "// call: both(1) = 5.0\n"
      "// call: both(0) = 2.5\n"
      "struct S { float m0 = -2.30f; double m1 = -1.263; double m2 = 0.412;\n"
      "  int f1() {\n"
      "    if (m2 > m2) { m2 = (m1 >= m2 ? m2 : -2.495); } else { m2 -= (1.953 - m1 - m2); }\n"
      "    if (m1 > m2) m1 -= 2.480;\n"
      "    return 0; } };\n"
      "S s;\n"
      "struct T { double a = 1.5; double b = 2.0; double g(int k) { double r = 0.0; if (k > 0) r = a; return r + (k > 0 && a > 1.0 ? b : 1.0) + a - 0.0; } };\n"
      "T t;\n"
      "double run() { s.f1(); return s.m1; }\n"
      "double both(int k) { return t.g(k); }\n" },
    // A float or double condition of a ternary is true when it is not 0 (NaN included), as in C.
    { "float-conditioned ternary, constant",
      "// call: t() = 2.0f\n"
      "// call: u() = 3.0f\n"
      "float t() { return 1.0f ? 2.0f : 3.0f; }\n"
      "float u() { return 0.0f ? 2.0f : 3.0f; }\n" },
    { "float-conditioned ternary, variable",
      "// call: t(0.5f) = 2\n"
      "// call: t(0.0f) = 3\n"
      "// call: t(-0.0f) = 3\n"
      "// call: d(0.25) = 2.0\n"
      "// call: d(0.0) = 3.0\n"
      "int t(float c) { return c ? 2 : 3; }\n"
      "double d(double c) { return c ? 2.0 : 3.0; }\n" },
    // Nested range loops over a span of spans.
    { "nested range loops over a span of spans",
      "// call: sum() = 78.0f\n"
      "// call: scale() = 156.0f\n"
      "span<span<float, 4>, 3> m = { { 1.0f, 2.0f, 3.0f, 4.0f }, { 5.0f, 6.0f, 7.0f, 8.0f }, { 9.0f, 10.0f, 11.0f, 12.0f } };\n"
      "float sum() { float s = 0.0f; for (auto& row : m) for (auto& x : row) s += x; return s; }\n"
      "float scale() { for (auto& row : m) { for (auto& x : row) { x *= 2.0f; } } return sum(); }\n" },
    { "nested range loops over a local span of spans",
      "// call: sum() = 21\n"
      "int sum() { span<span<int, 3>, 2> m = { { 1, 2, 3 }, { 4, 5, 6 } }; int s = 0;\n"
      "  for (auto& row : m) for (auto& x : row) s += x; return s; }\n" },
    // Equal-precedence binary operators group to the left, in code and in constant folding.
    { "left grouping of minus",
      "// call: d(10, 3, 2) = 5\n"
      "// call: e(10.0f, 3.0f, 2.0f) = 5.0f\n"
      "// call: k() = 5\n"
      "// call: mixed(10, 3, 2) = 9\n"
      "// call: mixed2(10, 3, 2) = 5\n"
      "int d(int a, int b, int c) { return a - b - c; }\n"
      "float e(float a, float b, float c) { return a - b - c; }\n"
      "int k() { return 10 - 3 - 2; }\n"
      "int mixed(int a, int b, int c) { return a - b + c; }\n"
      "int mixed2(int a, int b, int c) { return a + b - c - b - b; }\n" },
    { "left grouping of divide",
      "// call: d(100, 10, 5) = 2\n"
      "// call: e(8.0, 2.0, 2.0) = 2.0\n"
      "// call: k() = 2.0f\n"
      "// call: m(8, 2, 3) = 12\n"
      "int d(int a, int b, int c) { return a / b / c; }\n"
      "double e(double x, double y, double z) { return x / y / z; }\n"
      "float k() { return 8.0f / 2.0f / 2.0f; }\n"
      "int m(int a, int b, int c) { return a / b * c; }\n" },
    { "left grouping of modulo",
      "// call: r(17, 10, 4) = 3\n"
      "// call: k() = 3\n"
      "// call: m(7, 3, 2) = 2\n"
      "int r(int a, int b, int c) { return a % b % c; }\n"
      "int k() { return 17 % 10 % 4; }\n"
      "int m(int a, int b, int c) { return a * b % c * 2; }\n" },
    { "biquad in direct form I with double state",
      "// call: run(1.0f) = 0.5f\n"
      "// call: run(0.0f) = 0.5f\n"
      "// call: run(0.0f) = 0.25f\n"
      "double x1 = 0.0; double x2 = 0.0; double y1 = 0.0; double y2 = 0.0;\n"
      "float run(float in) { double x = (double) in;\n"
      "  double y = 0.5 * x + 0.25 * x1 + 0.125 * x2 - -0.5 * y1 - 0.25 * y2;\n"
      "  x2 = x1; x1 = x; y2 = y1; y1 = y; return (float) y; }\n" },
    // A constant converts to int as the instruction does at run time: beyond the range is INT_MIN.
    { "constant int cast beyond the range",
      "// call: big() = -2147483648\n"
      "// call: small() = -2147483648\n"
      "int big() { return (int) 1e300; }\n"
      "int small() { return (int) -1e300; }\n" },
    { "void method ending in an if without else",
      "// call: run(1.5) = 0.5\n"
      "// call: run(0.5) = 0.5\n"
      "struct Osc { double phase = 0.0; void wrapIt() { if (phase >= 1.0) phase -= 1.0; } };\n"
      "Osc o;\n"
      "double run(double p) { o.phase = p; o.wrapIt(); return o.phase; }\n" },
    // A loop without calls keeps the float, double and int members of a class-data object in
    // registers (read before it, stored back after it, at a break and at a return); a loop that
    // calls a program function, binds a member by reference or copies the object does not.
    { "loop holds a member, a called method reads it after the loop",
      "// call: run() = 2.0\n"
      "// call: run() = 4.0\n"
      "struct Osc { double phase = 0.0; double get() { return phase; } };\n"
      "Osc o;\n"
      "span<float, 8> buf;\n"
      "double run() { for (auto& x : buf) o.phase += 0.25; return o.get(); }\n" },
    { "loop writes a member and calls methods that read and write it",
      "// call: run() = 7.0f\n"
      "// call: phase() = 0.0\n"
      "// call: total() = 3.5f\n"
      "struct Osc { double phase = 0.0; double inc = 0.25;\n"
      "  float next() { phase += inc; if (phase >= 1.0) phase -= 1.0; return (float) phase; }\n"
      "  double get() { return phase; } };\n"
      "Osc o;\n"
      "span<float, 8> buf;\n"
      "float run() { float s = 0.0f; for (auto& x : buf) { o.phase += 0.125; x = o.next(); s += x + (float) o.get(); } return s; }\n"
      "double phase() { return o.phase; }\n"
      "float total() { float s = 0.0f; for (auto& x : buf) s += x; return s; }\n" },
    { "break out of a loop that holds members",
      "// call: run() = 6.0\n"
      "// call: count() = 3\n"
      "// call: run() = 7.0\n"
      "// call: count() = 4\n"
      "struct Acc { double sum = 0.0; int n = 0; };\n"
      "Acc a;\n"
      "span<float, 8> buf = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f };\n"
      "double run() { for (auto& x : buf) { a.sum += (double) x; a.n = a.n + 1; if (a.sum > 5.0) break; } return a.sum; }\n"
      "int count() { return a.n; }\n" },
    { "return from inside a loop that holds a member",
      "// call: run() = 30\n"
      "// call: count() = 3\n"
      "// call: run() = -1\n"
      "// call: count() = 11\n"
      "// call: first() = 4\n"
      "struct C { int n = 0; };\n"
      "C c;\n"
      "span<int, 8> buf;\n"
      "int run() { for (auto& x : buf) { c.n = c.n + 1; x = c.n; if (c.n == 3) return c.n * 10; } return -1; }\n"
      "int count() { return c.n; }\n"
      "int first() { return buf[0]; }\n" },
    { "nested loops hold a member, an outer call reads it between inner loops",
      "// call: run() = 81.0f\n"
      "// call: run() = 162.0f\n"
      "// call: run2() = 124.0f\n"
      "struct Acc { float sum = 0.0f; int rows = 0; };\n"
      "Acc a;\n"
      "Acc b;\n"
      "span<span<float, 4>, 3> m = { { 1.0f, 2.0f, 3.0f, 4.0f }, { 5.0f, 6.0f, 7.0f, 8.0f }, { 9.0f, 10.0f, 11.0f, 12.0f } };\n"
      "float run() { float last = 0.0f; for (auto& row : m) { for (auto& x : row) a.sum += x; last = a.sum; a.rows = a.rows + 1; } return last + (float) a.rows; }\n"
      "float peek() { return b.sum; }\n"
      "float run2() { float s = 0.0f; for (auto& row : m) { for (auto& x : row) b.sum += x; s += peek(); } return s; }\n" },
    { "member read before a loop that writes it and read again after it",
      "// call: run() = 1.0\n"
      "// call: twice() = 25.0\n"
      "struct Osc { double phase = 0.5; };\n"
      "Osc o;\n"
      "span<float, 4> buf;\n"
      "double run() { double before = o.phase; for (auto& x : buf) o.phase += 0.25; return o.phase - before; }\n"
      "double twice() { double a = o.phase > 1.0 ? 1.0 : 0.0; for (auto& x : buf) { o.phase = o.phase * 2.0; } return o.phase + a; }\n" },
    { "member bound by reference and passed by value in a loop",
      "// call: run() = 2.5\n"
      "// call: phase() = 6.0\n"
      "struct Osc { double phase = 0.0; };\n"
      "Osc o;\n"
      "span<float, 4> buf;\n"
      "double half(double d) { return d * 0.5; }\n"
      "double run() { double s = 0.0; for (auto& x : buf) { double& p = o.phase; p += 0.5; s += half(o.phase); } return s; }\n"
      "double phase() { return o.phase * 3.0; }\n" },
    { "member through a math call and a conditional write in a loop",
      "// call: run() = 4.75f\n"
      "struct Osc { double phase = 0.0; };\n"
      "Osc o;\n"
      "span<float, 8> buf;\n"
      "float run() { float s = 0.0f; for (auto& x : buf) { o.phase += 0.375; if (o.phase >= 1.0) o.phase -= 1.0;\n"
      "  x = (float) Math.max(o.phase, 0.5); s += x; } return s; }\n" },
    { "two methods of two objects in a loop",
      "// call: run() = 10\n"
      "// call: run() = 26\n"
      "struct S { int n = 0; int get() { return n; } void inc() { n = n + 1; } };\n"
      "S s;\n"
      "S t;\n"
      "span<int, 4> buf;\n"
      "int run() { int r = 0; for (auto& x : buf) { s.inc(); t.n = s.get(); r += t.get(); } return r; }\n" },
    { "equal-precedence logic operators",
      "// call: g(0, 1, 1) = 1\n"
      "// call: h(1, 1, 0) = 1\n"
      "int g(int a, int b, int c) { return a && b || c; }\n"
      "int h(int a, int b, int c) { return a || b && c; }\n" },
};

// One program that must be refused. Both text pointers may be null, and each null has its own
// meaning in the refusal test.
struct ErrorCase
{
    // Labels the failure output only; it takes no part in the check.
    const char* name;
    // Null selects the program built by deepSpanProgram(), which is too long to write out here.
    const char* code;
    // The whole error text, including the "Line N: " prefix, with lines counted from 1. Null
    // relaxes the check to that prefix alone.
    const char* error;
};

const ErrorCase errorCases[] = {
    { "unknown struct member read", "struct S { float a = 1.0f; };\nS s;\nfloat f() { return s.nothere; }\n",
      "Line 3: Can't find member nothere" },
    { "unknown struct member write", "struct S { float a = 1.0f; };\nS s;\nvoid f() { s.nothere = 2.0f; }\n",
      "Line 3: Can't find member nothere" },
    { "two definitions of one variable in a scope", "int f() {\n  int a = 1;\n  int a = 2;\n  return a; }\n",
      "Line 3: Duplicate definition of a" },
    { "two class variables of one name", "int a = 1;\nint a = 2;\nint f() { return a; }\n",
      "Line 2: Duplicate definition of a" },
    { "two parameters of one name", "int f(int a, int a) { return a; }\n", "Line 1: Duplicate parameter a" },
    { "two identical functions", "int f(int a) { return a; }\nint f(int b) { return b; }\n",
      "Line 2: Duplicate function f" },
    { "void variable", "void v = 1;\n", "Line 1: Can't define a void variable" },
    { "void local variable", "int f() {\n  void v = 1;\n  return 0; }\n", "Line 2: Can't define a void variable" },
    { "stray closing brace", "int f() { return 1; }\n}\n", "Line 2: Can't parse statement" },
    { "function name as a value", "int f() { return f; }\n", "Line 1: Can't use function f as a value" },
    { "called recursion", "int fact(int n) { return n <= 1 ? 1 : n * fact(n - 1); }\nint g() { return fact(3); }\n",
      "Line 1: Can't call recursive function fact" },
    { "type nested too deep", nullptr, "Line 1: Nesting too deep" },
    { "class data too large", "span<span<float, 1024>, 524288> m;\nint f() { return 0; }\n", "Line 1: Class data too large" },
    { "class data too large, nested spans",
      "span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<span<float, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2>, 2> m;\n"
      "int f() { return 0; }\n",
      "Line 1: Class data too large" },
    { "local too large", "int f() {\n  span<span<float, 1024>, 524288> m;\n  return 0; }\n", "Line 2: Class data too large" },
};

// Runs one table entry in both modes and then compares the modes with each other. The ASSERT
// macros return from this function only, so a program that fails to compile ends its own case and
// leaves the rest of the table running; it also skips the comparison of the modes at the end.
void runValueCase (const Case& tc)
{
    SCOPED_TRACE (tc.name);
    // The calls and their expected values come out of the "// call:" lines, while p.code is what
    // gets compiled.
    const auto p = test::parseCorpusProgram (tc.name, tc.code);
    // Without this check an entry whose call lines were missing or not recognised would pass
    // without running anything.
    ASSERT_FALSE (p.calls.empty());

    // Index 0 holds the run without "Inlining", index 1 the run with it. Both arrays outlive the
    // loop because the comparison needs the two modes side by side.
    std::vector<juce::String> results[2];
    // Stays an empty block for a program that has no class data.
    juce::MemoryBlock data[2];

    for (int inlining = 0; inlining < 2; ++inlining)
    {
        SCOPED_TRACE (inlining ? "with Inlining" : "without Inlining");
        // Each mode gets its own run and its own compile, so the class data starts from the
        // program's initial values again. If the second mode continued on the object of the first,
        // every case that keeps state between calls would see wrong values.
        test::CorpusRun run (inlining != 0);
        auto obj = run.compile (p.code);
        // Checked before obj is used, since there is nothing to call after a failed compile.
        ASSERT_EQ (run.error, "");

        // Runs the calls in the order they are written, which the expected values of programs with
        // state depend on.
        for (const auto& c : p.calls)
        {
            tumo::TypedValue result;
            // The call reports a problem as text and hands its value back through result; an empty
            // text means that result can be read.
            ASSERT_EQ (test::runCorpusCall (obj, c, result), "") << c.text;
            // The type is compared on its own, so a function that returns the right number as a
            // double where the call line says 0.25f does not pass on its value alone.
            EXPECT_EQ (result.getType(), c.expected.getType()) << c.text;
            // Values are compared in their printed form, so two values that print alike count as
            // equal here. The expectation is not fatal: the remaining calls still run, and the
            // list for this mode keeps its full length.
            EXPECT_EQ (result.toString(), c.expected.toString()) << c.text;
            results[inlining].push_back (result.toString());
        }

        // Read after the last call, so the bytes show the state that all calls together left
        // behind. The pointer may be null, in which case the block for this mode stays empty.
        if (auto* d = obj.getCompiledClass()->getClassScope()->getOwnRootData())
        {
            // MemoryBlock copies the bytes. A copy is needed because obj goes out of scope at the
            // end of this pass of the loop, before the two modes are compared.
            if (d->getAllocatedSize() > 0)
                data[inlining] = juce::MemoryBlock (d->getData(), static_cast<size_t> (d->getAllocatedSize()));
        }
    }

    // When a value misses the table, this tells whether both modes went wrong in the same way or
    // only one of them did.
    EXPECT_EQ (results[0], results[1]);
    // Not fatal, which is why the sizes are tested again before the bytes are read.
    EXPECT_EQ (data[0].getSize(), data[1].getSize());

    // memcmp reads the same number of bytes from both blocks, so unequal sizes would run past the
    // end of the smaller one. Empty blocks are left out because they have no data pointer to pass.
    if (data[0].getSize() == data[1].getSize() && data[0].getSize() > 0)
    {
        // Stricter than comparing values: 0.0 and -0.0 differ here, and every allocated byte
        // counts, including any that no member uses. It also catches a wrong store to a member
        // that no call returns.
        EXPECT_EQ (memcmp (data[0].getData(), data[1].getData(), data[0].getSize()), 0);
    }
}

TEST (JitRunTable, ProgramsGiveTheirValuesInBothModes)
{
    // Continues after a failing entry, so one run reports all the cases that are broken.
    for (const auto& tc : valueCases)
        runValueCase (tc);
}

/** A span type nested 3,000 deep. */
juce::String deepSpanProgram()
{
    // Built outside in: all the opening parts, the element type, then all the closing parts. With
    // a depth of 2 the text would be "span<span<float, 1>, 1> m;".
    juce::String t;

    for (int i = 0; i < 3000; ++i)
        t << "span<";

    t << "float";

    // A size of 1 at each level keeps the whole type at a single float, so the program can't be
    // refused for its data size and the depth is what gets tested. The count must match the loop
    // above, or the brackets no longer balance and the error becomes a different one.
    for (int i = 0; i < 3000; ++i)
        t << ", 1>";

    return t + " m;\nint f() { return 0; }\n";
}

// A refusal with its exact text, or (no text in the table) some located error, the same in both
// modes.
TEST (JitRunTable, RefusalsAreLocatedInBothModes)
{
    for (const auto& tc : errorCases)
    {
        // The conversion to juce::String is explicit so that both branches have one type; the null
        // test comes first because a null pointer has no text to convert.
        const juce::String code = tc.code != nullptr ? juce::String (tc.code) : deepSpanProgram();
        // Kept outside the mode loop for the comparison after it.
        juce::String errors[2];

        for (int inlining = 0; inlining < 2; ++inlining)
        {
            // Adds the case and the mode to any failure below, up to the end of this pass.
            SCOPED_TRACE (juce::String (tc.name) + (inlining ? " (Inlining)" : ""));
            test::CorpusRun run (inlining != 0);
            // The returned object is dropped, because for these programs the error text is the
            // whole result.
            run.compile (code);
            errors[inlining] = run.error;

            // Entries with a text must match it completely, so rewording a compiler message means
            // changing the table too.
            if (tc.error != nullptr)
                EXPECT_EQ (run.error, tc.error);
            else
                EXPECT_TRUE (run.error.startsWith ("Line ")) << run.error;
        }

        // Also covers entries without a fixed text, where each mode could otherwise give a
        // different located error and still pass. The name is added by hand because the trace
        // above ended with the loop body.
        EXPECT_EQ (errors[0], errors[1]) << tc.name;
    }
}

// A chain of 1,000 functions each calling the previous one compiles with "Inlining" and gives its
// value. Its compile time is the JIT benchmark's to measure (goal under a second): a bound in
// seconds here failed under ThreadSanitizer on a loaded machine.
TEST (JitRunTable, LongInlinedChainCompilesAndRuns)
{
    // The end of the chain: f0 adds 1 to its argument and calls nothing.
    juce::String program = "int f0(int x) { return x + 1; }\n";

    // Each function is defined after the one it calls. As each adds 1, fN(0) is N + 1: f1(0) is 2
    // and f999(0) is 1000.
    for (int i = 1; i < 1000; ++i)
        program << "int f" << i << "(int x) { return f" << (i - 1) << "(x) + 1; }\n";

    for (int inlining = 0; inlining < 2; ++inlining)
    {
        // A new scope for each mode, so the pass added for the second one can't affect the first.
        GlobalScope global;

        if (inlining != 0)
            global.addOptimizationPass ("Inlining");

        Compiler c (global);
        c.setAssemblyListing (false);
        auto obj = c.compileJitObject (program);
        ASSERT_EQ (c.getLastError(), "");

        // The cast must repeat the signature of f999 in the program text, int (int). The C++
        // compiler can't check it, and calling through a wrong type is undefined behaviour.
        auto* f = reinterpret_cast<int (*) (int)> (obj.getFunction (juce::Identifier ("f999")).functionPointer);
        // Fatal, because the next line calls through the pointer.
        ASSERT_NE (f, nullptr);
        // A link of the chain that was dropped or applied twice would change the sum, so this one
        // value checks all 1,000 functions.
        EXPECT_EQ (f (0), 1000);
    }
}

// One compiler used for many compiles keeps its symbol table at the size of one, and a program
// sees none of the names of the one compiled before it.
TEST (JitRunTable, ReusedCompilerDoesNotGrow)
{
    // Scope and compiler are made once, outside the loop, since reuse across compiles is what this
    // test is about.
    GlobalScope global;
    Compiler c (global);
    c.setAssemblyListing (false);
    // Takes in a struct with a method, a span, a nested namespace and a plain function, so that
    // several kinds of names and types are registered by each compile. The text must stay the same
    // for all passes, or the counts could not be compared.
    const juce::String program = "struct S { float a = 1.0f; float get() { return a; } };\nS s;\nspan<float, 4> d;\n"
                                 "namespace n { int g(int x) { return x * 2; } }\nfloat f() { return s.get() + d[1]; }\n";

    // Baseline counts, set in the second pass and compared from the third on.
    int numTypes = 0, numSymbols = 0;

    for (int i = 0; i < 50; ++i)
    {
        auto obj = c.compileJitObject (program);
        ASSERT_EQ (c.getLastError(), "");
        auto* f = reinterpret_cast<float (*)()> (obj.getFunction (juce::Identifier ("f")).functionPointer);
        ASSERT_NE (f, nullptr);
        // s.get() gives 1.0f and d has no initialiser, so the expected sum relies on d[1] reading
        // as 0. A value left over from an earlier compile would show up here.
        EXPECT_EQ (f(), 1.0f);

        // The second compile is the baseline, the first one made by a compiler that has already
        // been used. The counts after the first compile are not checked, and the remaining 48
        // passes must match exactly.
        if (i == 1)
        {
            numTypes = c.getNamespaceHandler().getNumComplexTypes();
            // Counts the symbols of the first namespace in the snapshot only; those of the others
            // are not part of this check. front() needs a snapshot with at least one namespace.
            numSymbols = c.getNamespaceHandler().takeSnapshot().namespaces.front().numSymbols;
        }
        else if (i > 1)
        {
            // Compared for equality, so a type table that shrinks fails just as one that grows by
            // a single entry per compile.
            EXPECT_EQ (c.getNamespaceHandler().getNumComplexTypes(), numTypes);
            EXPECT_EQ (c.getNamespaceHandler().takeSnapshot().namespaces.front().numSymbols, numSymbols);
        }
    }

    // The program compiled just before defined f, and this one calls it without defining it. It
    // can only be refused if that name is gone.
    c.compileJitObject ("int h() { return f(); }\n");
    // Checks the position but not the wording, so the message for an unknown function can change
    // without touching this test.
    EXPECT_TRUE (c.getLastError().startsWith ("Line 1: ")) << c.getLastError();
}

} // namespace RunTableTest
