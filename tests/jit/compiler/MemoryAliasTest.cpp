// A register may keep the value of a memory location only until a store that may alias it (an
// element, a reference, an iterator, a dyn view, a call). Each table holds one class of programs
// where the location is written through one name and read through another (or through the same
// name after an operation that held it), checked against g++ in the three optimisation sets.
#include "tests/jit/support/CppReference.h"

#include <gtest/gtest.h>

namespace MemoryAliasTest
{

using namespace tumo::jit;

void expectAllMatch (const std::vector<test::ReferenceProgram>& programs)
{
    std::vector<juce::StringArray> expected;
    ASSERT_EQ (test::runCppReference (programs, expected), "");
    ASSERT_EQ (expected.size(), programs.size());

    for (size_t i = 0; i < programs.size(); ++i)
    {
        ASSERT_EQ (expected[i].size(), programs[i].calls.size()) << programs[i].name;
        EXPECT_EQ (test::compareWithReference (programs[i], expected[i]), "") << programs[i].name << "\n" << programs[i].jitCode;
    }
}

// The element is the target and the right side of one compound operator; a later read in the
// same function must see what was stored.
TEST (JitMemoryAlias, CompoundAssignmentWithItsTargetOnTheRight)
{
    expectAllMatch ({
        { "int remainder of an element by itself",
          "span<int, 3> a = { 7, -5, 9 };\n"
          "int f(int k) { a[0] += k; a[0] %= a[0]; return a[0] + a[1]; }\n"
          "int g(int k) { a[1] = k; a[1] %= a[1]; a[2] += a[1]; return a[1] * 10 + a[2]; }\n",
          "span<int, 3> a = { 7, -5, 9 };\n"
          "int f(int k) { a[0] += k; a[0] = imod_ (a[0], a[0]); return a[0] + a[1]; }\n"
          "int g(int k) { a[1] = k; a[1] = imod_ (a[1], a[1]); a[2] += a[1]; return a[1] * 10 + a[2]; }\n",
          { "f(3)", "f(0)", "g(4)", "g(0)" } },
        { "int division of an element by itself",
          "span<int, 2> a = { 12, 3 };\n"
          "int f(int k) { a[1] = k; a[1] /= a[1]; int t = a[1]; a[0] /= a[0]; return t * 100 + a[0] + a[1]; }\n",
          "span<int, 2> a = { 12, 3 };\n"
          "int f(int k) { a[1] = k; a[1] = idiv_ (a[1], a[1]); int t = a[1]; a[0] = idiv_ (a[0], a[0]); return t * 100 + a[0] + a[1]; }\n",
          { "f(5)", "f(0)", "f(-3)" } },
        { "float remainder of an element by itself and by an element of its own span",
          "span<float, 2> a = { 2.5f, 0.75f };\n"
          "float f(float x) { a[0] = x; a[0] %= a[0]; float t = a[0]; a[1] %= a[0]; return t + a[0] * 3.0f + a[1]; }\n"
          "float g(float x) { a[1] = x; a[0] = 7.0f; a[0] %= a[1]; a[1] %= a[1]; return a[0] + a[1] * 5.0f; }\n",
          "span<float, 2> a = { 2.5f, 0.75f };\n"
          "float f(float x) { a[0] = x; a[0] = fmod_ (a[0], a[0]); float t = a[0]; a[1] = fmod_ (a[1], a[0]); return t + a[0] * 3.0f + a[1]; }\n"
          "float g(float x) { a[1] = x; a[0] = 7.0f; a[0] = fmod_ (a[0], a[1]); a[1] = fmod_ (a[1], a[1]); return a[0] + a[1] * 5.0f; }\n",
          { "f(3.5f)", "g(2.25f)", "g(0.0f)" } },
        { "double compound operators of an element with itself in a loop",
          "span<double, 3> d = { 1.5, -2.0, 4.0 };\n"
          "double f() { double t = 0.0; for (auto& x : d) { d[1] *= d[1]; t += d[1]; x -= d[1]; } return t + d[0] + d[1] + d[2]; }\n",
          {},
          { "f()", "f()" } },
    });
}

// A compound assignment of an element and, later in the same expression, a compare or ternary:
// the compare's truth value must not take the register that holds the element.
TEST (JitMemoryAlias, CompoundAssignmentThenCompareInOneExpression)
{
    expectAllMatch ({
        { "float element, ternary on it",
          "span<float, 2> s = { 0.5f, 2.0f };\n"
          "float f(float k, float t) { s[0] += k; return s[0] + (s[0] > t ? 10.0f : 20.0f); }\n"
          "float g(float k) { s[1] -= k; float r = s[1] * (s[1] < s[0] ? 2.0f : 3.0f); return r + s[1]; }\n",
          {},
          { "f(1.0f, 1.0f)", "f(1.0f, 9.0f)", "g(0.25f)", "g(5.0f)" } },
        { "int element, compare as a value and in a condition",
          "span<int, 3> s = { 4, 9, -2 };\n"
          "int f(int k, int t) { s[2] *= k; return s[2] + (s[2] >= t ? 100 : 200) + (int) (s[2] == t); }\n"
          "int g(int k) { s[0] += k; int v = 0; if (s[0] > 5 && s[0] != 8) v = s[0]; return v + s[0] + (s[0] < 7 ? s[1] : 0 - s[1]); }\n",
          {},
          { "f(3, -6)", "f(-1, 0)", "g(2)", "g(1)", "g(-20)" } },
        { "member of an object, ternary on it",
          "struct S { double a = 1.5; int n = 2; };\nS o;\nspan<S, 2> ss;\n"
          "double f(double k) { o.a += k; return o.a + (o.a > 2.0 ? o.a : o.a * -1.0); }\n"
          "int g(int k) { ss[1].n -= k; return ss[1].n * 3 + (ss[1].n > 0 ? 1 : 0) + ss[1].n; }\n",
          {},
          { "f(1.0)", "f(-3.0)", "g(1)", "g(5)" } },
    });
}

// An element written before a reference loop over its span and read after it must show both
// writes, whatever the span's size.
TEST (JitMemoryAlias, ElementWrittenBeforeAReferenceLoopAndReadAfterIt)
{
    std::vector<test::ReferenceProgram> programs;

    for (int size : { 1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33 })
    {
        const auto n = juce::String (size);
        const auto i = juce::String (size / 2);
        programs.push_back ({ "span of " + n,
                              "span<float, " + n + "> b;\nspan<int, " + n + "> c;\n"
                              "float f(float d, float g) { b[" + i + "] -= d; for (auto& x : b) x *= g; return b[" + i + "] + b[0]; }\n"
                              "float h(float d) { b[0] = d; b[" + i + "] += 1.5f; for (auto& x : b) { x -= 0.25f; } float r = b[" + i + "]; b[" + i + "] *= 2.0f; return r + b[" + i + "]; }\n"
                              "int k(int d) { c[" + i + "] += d; for (auto& x : c) x = x * 3 + 1; c[0] -= 1; return c[" + i + "] * 7 + c[0]; }\n",
                              {},
                              { "f(1.0f, 2.0f)", "f(0.5f, -1.0f)", "h(3.0f)", "k(2)", "k(-5)" } });
    }

    programs.push_back ({ "wrap index, and the loop by value after it",
                          "span<double, 4> b = { 1.0, 2.0, 3.0, 4.0 };\nwrap<4> w;\n"
                          "double f(int j) { w = j; b[w] -= 0.5; for (auto& x : b) x *= 3.0; double t = 0.0; for (auto x : b) t += x; return t + b[w]; }\n",
                          {},
                          { "f(1)", "f(6)", "f(-1)" } });
    expectAllMatch (programs);
}

// Two names for the same elements at once: nested loops over a span of spans, a dyn view walked
// around a loop over the span itself, and an inlined function writing the inner loop's element.
TEST (JitMemoryAlias, NestedLoopsSeeWritesThroughTheOtherName)
{
    expectAllMatch ({
        { "nested reference loops over a span of spans",
          "span<span<float, 3>, 2> q;\n"
          "void setUp() { for (auto& row : q) { float v = 1.0f; for (auto& x : row) { x = v; v += 1.5f; } } }\n"
          "float f() { float t = 0.0f; for (auto& row : q) { for (auto& x : row) { x += q[0][1]; t += x; } t += row[1]; } return t + q[1][1]; }\n"
          "float g() { float t = 0.0f; for (auto& r1 : q) { for (auto& r2 : q) { r2[0] += 1.0f; t += r1[0]; } } return t + q[0][0] * 10.0f; }\n"
          "float h() { float t = 0.0f; for (auto& r1 : q) for (auto& x : r1) for (auto& r2 : q) { r2[2] *= 0.5f; t += x + r1[2]; } return t; }\n",
          {},
          { "setUp()", "f()", "g()", "h()", "f()" } },
        { "int span of spans, inner write seen by the outer loop's next row",
          "span<span<int, 2>, 3> m;\n"
          "void setUp() { int v = 1; for (auto& row : m) for (auto& x : row) { x = v; v += 1; } }\n"
          "int f() { int t = 0; for (auto& row : m) { for (auto& x : row) { m[2][0] += x; x -= 1; } t += row[0] + row[1]; } return t * 100 + m[2][0]; }\n",
          {},
          { "setUp()", "f()", "f()" } },
        { "a dyn view walked around a loop over its span",
          "span<float, 4> s = { 1.0f, 2.0f, 3.0f, 4.0f };\n"
          "float f() { dyn<float> d = s; float t = 0.0f; for (auto& x : d) { for (auto& y : s) { y += x; } t += x; } return t + s[0] + (float) d.size(); }\n"
          "float g() { dyn<float> d = s; float t = 0.0f; for (auto& y : s) { y *= 0.5f; for (auto& x : d) { t += x; x += 0.125f; } s[1] = y; } return t + s[1]; }\n",
          {},
          { "f()", "g()", "f()" } },
        { "an inlined function writes the inner loop's element",
          "span<span<int, 2>, 2> m;\n"
          "void setUp() { int v = 1; for (auto& row : m) for (auto& x : row) { x = v; v += 1; } }\n"
          "span<double, 3> s = { 0.5, 1.5, 2.5 };\n"
          "void bump(int& v, int k) { v += k; }\n"
          "void scale(double& v) { v *= 2.0; }\n"
          "int f() { int t = 0; for (auto& row : m) { for (auto& x : row) { bump(x, row[0]); t += x; } t += row[1]; } return t * 10 + m[0][0] + m[1][1]; }\n"
          "double g() { double t = 0.0; for (auto& x : s) { for (auto& y : s) { scale(y); t += x; } t += s[0]; } return t; }\n",
          {},
          { "setUp()", "f()", "g()", "f()" } },
    });
}

// The same shapes on spans of the function's own stack, whose elements are stored back later
// than class data's.
TEST (JitMemoryAlias, LocalSpansFollowTheSameRule)
{
    expectAllMatch ({
        { "local spans: compound with itself, compound then compare, loops around element writes",
          "int f(int k) { span<int, 4> a = { 1, 2, 3, 4 }; a[1] += k; int t = a[1]; for (auto& x : a) x *= 3; return t + a[1] * 10 + a[0]; }\n"
          "float g(float k) { span<float, 3> a = { 1.0f, 2.0f, 3.0f }; a[2] -= k; a[2] %= a[2]; float t = a[2] + (a[2] > 0.5f ? 1.0f : 2.0f);"
          " for (auto& x : a) { for (auto& y : a) y += x; } return t + a[2] + a[0]; }\n"
          "int h(int k) { span<span<int, 2>, 2> q = { { 1, 2 }, { 3, 4 } }; q[1][0] += k; for (auto& r : q) for (auto& x : r) { q[0][1] += x; x += 1; }"
          " return q[1][0] * 100 + q[0][1]; }\n",
          "int f(int k) { span<int, 4> a = { 1, 2, 3, 4 }; a[1] += k; int t = a[1]; for (auto& x : a) x *= 3; return t + a[1] * 10 + a[0]; }\n"
          "float g(float k) { span<float, 3> a = { 1.0f, 2.0f, 3.0f }; a[2] -= k; a[2] = fmod_ (a[2], a[2]); float t = a[2] + (a[2] > 0.5f ? 1.0f : 2.0f);"
          " for (auto& x : a) { for (auto& y : a) y += x; } return t + a[2] + a[0]; }\n"
          "int h(int k) { span<span<int, 2>, 2> q = { { { { 1, 2 } }, { { 3, 4 } } } }; q[1][0] += k; for (auto& r : q) for (auto& x : r) { q[0][1] += x; x += 1; }"
          " return q[1][0] * 100 + q[0][1]; }\n",
          { "f(5)", "g(1.5f)", "g(-2.0f)", "h(7)" } },
    });
}

} // namespace MemoryAliasTest
