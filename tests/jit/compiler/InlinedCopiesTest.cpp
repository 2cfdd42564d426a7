// Two and more inlined copies of one body in one expression, against the same program compiled by
// g++ in the three optimisation sets. The copies name the same locals, parameters and local
// objects, so the same registers and stack slots: a copy must hand over a value that no name and
// no memory owns, or the next copy writes it before the caller reads it, and setting an object up
// again must drop the values of its members held in registers. A sweep over every operator of the three types, each in the shapes
// a body hands a value back in (a computed value, a local written with a compound operator, a
// class variable, a local made from an operation, an element, a class variable written twice),
// with constants and the caller's parameter in every argument; then mixed programs (a parameter
// written in place, a reference, nested copies, a method, a loop and a ternary, local objects
// set up again by a second copy or a loop's body, or copied into).
#include "tests/jit/support/CppReference.h"

#include <gtest/gtest.h>

namespace InlinedCopiesTest
{

using namespace tumo::jit;

struct TypeCase
{
    const char* name;
    std::vector<const char*> constants;
    std::vector<const char*> arguments;
};

const char* const operators[] = { "+", "-", "*", "/", "%", "<", ">", "<=", ">=", "==", "!=" };

bool isComparison (const juce::String& op) { return op.containsAnyOf ("<>=!"); }

/** The C++ of a op b with the language's rules: int division and remainder by 0 give 0, a float
    remainder is fmod; a comparison picks one of its operands. */
juce::String operation (const juce::String& type, const juce::String& op, const juce::String& a, const juce::String& b, bool cpp)
{
    if (isComparison (op))
        return "((" + a + " " + op + " " + b + ") ? " + a + " : " + b + ")";

    if (cpp && op == "/" && type == "int")
        return "idiv_ (" + a + ", " + b + ")";

    if (cpp && op == "%")
        return (type == "int" ? "imod_ (" : "fmod_ (") + a + ", " + b + ")";

    return "(" + a + " " + op + " " + b + ")";
}

std::vector<test::ReferenceProgram> sweep()
{
    const TypeCase types[] = {
        { "int", { "3", "-7" }, { "0", "1", "-1", "7", "65536" } },
        { "float", { "2.0f", "-1.5f" }, { "0.0f", "1.0f", "-1.5f", "0.25f" } },
        { "double", { "0.25", "-1.5" }, { "0.0", "1.0", "-1.5", "2.0" } },
    };

    std::vector<test::ReferenceProgram> programs;

    for (const auto& t : types)
    {
        const juce::String T (t.name);

        for (const auto* o : operators)
        {
            const juce::String op (o);

            for (int shape = 0; shape < 6; ++shape)
            {
                // A compound operator needs an operation.
                if (isComparison (op) && (shape == 1 || shape == 5))
                    continue;

                for (size_t k = 0; k < t.constants.size(); ++k)
                {
                    const juce::String K (t.constants[k]), K2 (t.constants[(k + 1) % t.constants.size()]);
                    juce::String body[2];

                    for (int cpp = 0; cpp < 2; ++cpp)
                    {
                        const auto apply = [&] (const juce::String& a, const juce::String& b) { return operation (T, op, a, b, cpp == 1); };
                        const auto compound = [&] (const juce::String& target, const juce::String& b) {
                            return cpp == 1 ? target + " = " + apply (target, b) + ";" : target + " " + op + "= " + b + ";";
                        };
                        const auto signature = T + " g(" + T + " a, " + T + " b)";
                        auto& text = body[cpp];

                        switch (shape)
                        {
                            case 0: text = signature + " { return " + apply ("a", "b") + "; }\n"; break;
                            case 1: text = signature + " { " + T + " r = a; " + compound ("r", "b") + " return r; }\n"; break;
                            case 2: text = T + " s = " + K2 + ";\n" + signature + " { s = " + apply ("s", "a") + "; return " + apply ("s", "b") + "; }\n"; break;
                            case 3: text = signature + " { " + T + " r = " + apply ("a", "a") + "; return " + apply ("r", "b") + "; }\n"; break;
                            case 4:
                                text = "span<" + T + ", 2> d = { " + K2 + ", " + K + " };\n" + signature + " { d[0] = " + apply ("d[1]", "a")
                                       + "; return " + apply ("d[0]", "b") + "; }\n";
                                break;
                            default: text = T + " s = " + K2 + ";\n" + signature + " { " + compound ("s", "a") + " " + compound ("s", "b") + " return s; }\n"; break;
                        }
                    }

                    const auto caller = T + " f(" + T + " x) { return g(" + K + ", x) + g(x, " + K + ") + g(" + K + ", " + K2 + ") + g(x, x); }\n";
                    test::ReferenceProgram p;
                    p.name = T + " " + op + ", shape " + juce::String (shape) + ", constant " + K;
                    p.jitCode = body[0] + caller;
                    p.cppCode = body[1] + caller;

                    for (const auto* a : t.arguments)
                        p.calls.add ("f(" + juce::String (a) + ")");

                    programs.push_back (p);
                }
            }
        }
    }

    return programs;
}

const test::ReferenceProgram mixedCases[] = {
    { "a local and a parameter written in place, returned by two copies",
      "int g(int a, int b) { int r = a; r -= b; return r; }\n"
      "int h(int a, int b) { a -= b; return a; }\n"
      "int f1(int x) { return g(3, x) + g(3, -1); }\n"
      "int f2(int x) { return g(x, 3) * 10 + g(x, x) - g(3, x); }\n"
      "int f3(int x) { return h(3, x) - h(x, 7) * 3 + h(1, 1); }\n",
      {},
      { "f1(1)", "f1(10)", "f2(1)", "f2(-4)", "f3(2)", "f3(-9)" } },
    { "copies inside copies, floats, a loop and a ternary",
      "span<int, 4> si = { 1, -2, 3, 4 };\n"
      "int g(int a) { int r = a * 2; r -= 1; return r; }\n"
      "int h(int a) { int r = g(a) - g(a + 1); return r; }\n"
      "float fl(float a, float b) { float r = a; r -= b; return r; }\n"
      "int f1(int x) { return h(x) * 100 + h(x + 3) - g(x); }\n"
      "float f2(float x) { return fl(3.0f, x) - fl(x, 0.5f) * 2.0f; }\n"
      "int f3(int x) { int t = 0; for (auto& v : si) { t += g(v) - g(x); } return t; }\n"
      "int f4(int x) { return x > 2 ? g(x) - g(1) : g(2) - g(x); }\n",
      {},
      { "f1(1)", "f1(-6)", "f2(1.0f)", "f2(-2.5f)", "f3(1)", "f3(-3)", "f4(1)", "f4(5)" } },
    // C++ evaluates the operands of + and - in no set order: the calls that write are made
    // one after the other there, as the language makes them from left to right.
    { "a reference, a class variable and a method written by two copies",
      "int k = 5;\nint inc(int& a) { a += 1; return a; }\nint bump(int a) { k += a; int r = k; return r; }\n"
      "struct P { int a = 1; int take(int k) { int r = a; a -= k; return r; } };\nP p;\n"
      "int f1(int x) { return inc(x) * 10 + inc(x); }\n"
      "int f2(int x) { return bump(x) - bump(1) * 3; }\n"
      "int f3(int x) { return p.take(x) - p.take(2) * 10; }\n",
      "int k = 5;\nint inc(int& a) { a += 1; return a; }\nint bump(int a) { k += a; int r = k; return r; }\n"
      "struct P { int a = 1; int take(int k) { int r = a; a -= k; return r; } };\nP p;\n"
      "int f1(int x) { int a = inc(x) * 10; return a + inc(x); }\n"
      "int f2(int x) { int a = bump(x); return a - bump(1) * 3; }\n"
      "int f3(int x) { int a = p.take(x); return a - p.take(2) * 10; }\n",
      { "f1(1)", "f1(8)", "f2(2)", "f2(4)", "f3(1)", "f3(4)" } },
    { "local objects of two copies, of a loop's body and copied into",
      "struct P { int a = 1; int b = 2; };\n"
      "span<int, 4> si = { 1, -2, 3, 4 };\n"
      "int g(int k) { P p; p.a += k; return p.a; }\n"
      "int h(int k) { span<int, 2> s = { 1, 2 }; s[0] += k; return s[0]; }\n"
      "int f1(int x) { return g(x) - g(3) * 10; }\n"
      "int f2(int x) { return h(x) - h(3) * 10 + h(x) * 100; }\n"
      "int f3(int x) { int t = 0; for (auto& v : si) { P p; p.a += v + x; t = t * 3 + p.a; } return t; }\n"
      "int f4(int x) { P p; P q; q.a += x; int before = q.a; q = p; return before * 10 + q.a; }\n",
      {},
      { "f1(1)", "f1(4)", "f2(1)", "f2(-5)", "f3(0)", "f3(2)", "f4(3)", "f4(-1)" } },
};

void expectAllMatch (const std::vector<test::ReferenceProgram>& programs)
{
    constexpr size_t batch = 100;

    for (size_t start = 0; start < programs.size(); start += batch)
    {
        const std::vector<test::ReferenceProgram> some (programs.begin() + static_cast<std::ptrdiff_t> (start),
                                                        programs.begin() + static_cast<std::ptrdiff_t> (std::min (programs.size(), start + batch)));
        std::vector<juce::StringArray> expected;
        ASSERT_EQ (test::runCppReference (some, expected), "");
        ASSERT_EQ (expected.size(), some.size());

        for (size_t i = 0; i < some.size(); ++i)
            EXPECT_EQ (test::compareWithReference (some[i], expected[i]), "") << some[i].name << "\n" << some[i].jitCode;
    }
}

TEST (JitInlinedCopies, EveryOperatorInEveryShapeMatchesItsCppTranslation)
{
    expectAllMatch (sweep());
}

TEST (JitInlinedCopies, MixedProgramsMatchTheirCppTranslation)
{
    expectAllMatch (std::vector<test::ReferenceProgram> (std::begin (mixedCases), std::end (mixedCases)));
}

} // namespace InlinedCopiesTest
