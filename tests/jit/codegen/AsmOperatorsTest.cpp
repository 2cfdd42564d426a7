// Scalar operations compiled through the code generator and run: arithmetic (with variable and
// constant right operands), comparisons including NaN, negation, increments, casts, the logic
// operators with their short circuit, and the zero stores.
#include "tests/jit/support/AsmTestHarness.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace AsmOperatorsTest
{
using namespace tumo;
using namespace tumo::jit;
using tumo::jit::test::AsmFunctionHarness;
using tumo::jit::test::EmitNode;
using Reg = AssemblyRegister::Ptr;

template <typename T>
constexpr Types::ID idOf()
{
    if constexpr (std::is_same_v<T, int>)
        return Types::Integer;
    else if constexpr (std::is_same_v<T, float>)
        return Types::Float;
    else
        return Types::Double;
}

// T f(T a, T b) { T r = a; r = r op b; return r; }, b an immediate when a constant is given.
template <typename T>
auto compileBinary (AsmFunctionHarness& h, TokenType op, std::optional<T> constant = {})
{
    h.open<T, T, T>();
    const TypeDesc t (idOf<T>());
    auto a = h.parameter (0, t);
    auto b = constant ? h.immediate (TypedValue (*constant)) : h.parameter (1, t);
    auto r = h.temporary (t);
    auto gen = h.generator (t.type);
    gen.emitStore (r, a);
    gen.emitBinaryOp (op, r, b);
    h.returnValue (r);
    return h.finish<T (*) (T, T)>();
}

template <typename T>
auto compileCompare (AsmFunctionHarness& h, TokenType op)
{
    h.open<int, T, T>();
    auto a = h.parameter (0, TypeDesc (idOf<T>()));
    auto b = h.parameter (1, TypeDesc (idOf<T>()));
    auto r = h.temporary (TypeDesc (Types::Integer));
    h.generator (Types::Integer).emitCompare (op, r, a, b);
    h.returnValue (r);
    return h.finish<int (*) (T, T)>();
}

struct IntCase
{
    TokenType op;
    int a, b, expected;
};

TEST (AsmOperators, IntArithmeticNeverTraps)
{
    const IntCase cases[] = {
        { JitTokens::plus, 5, 3, 8 },          { JitTokens::plus, INT_MAX, 1, INT_MIN },
        { JitTokens::minus, 5, 7, -2 },        { JitTokens::times, -4, 3, -12 },
        { JitTokens::divide, 7, 2, 3 },        { JitTokens::divide, -7, 2, -3 },
        { JitTokens::modulo, 7, 3, 1 },        { JitTokens::modulo, -7, 2, -1 },
        { JitTokens::divide, 7, 0, 0 },        { JitTokens::modulo, 7, 0, 0 },
        { JitTokens::divide, INT_MIN, -1, INT_MIN }, { JitTokens::modulo, INT_MIN, -1, 0 },
        { JitTokens::divide, 9, -1, -9 },      { JitTokens::modulo, 9, -1, 0 },
        { JitTokens::divide, INT_MIN, 2, INT_MIN / 2 },
    };

    for (const auto& c : cases)
    {
        for (bool constantRight : { false, true })
        {
            AsmFunctionHarness h;
            auto f = compileBinary<int> (h, c.op, constantRight ? std::optional<int> (c.b) : std::nullopt);
            ASSERT_NE (f, nullptr) << h.errors.text;
            EXPECT_EQ (f (c.a, c.b), c.expected) << c.a << " " << JitTokens::getTokenText (c.op) << " " << c.b
                                                 << (constantRight ? " (constant)" : "");
        }
    }

    // idiv takes no immediate: a constant divisor comes from the constant pool.
    AsmFunctionHarness h;
    ASSERT_NE (compileBinary<int> (h, JitTokens::modulo, 3), nullptr);
    EXPECT_EQ (test::countInListing (h.listing, "idiv"), 1) << h.listing;
    EXPECT_NE (h.listing.indexOf ("idiv"), -1);
}

template <typename T>
void checkFloatingArithmetic()
{
    struct Case
    {
        TokenType op;
        T a, b, expected;
    };

    const Case cases[] = {
        { JitTokens::plus, T (1.5), T (2.25), T (3.75) },
        { JitTokens::minus, T (1.5), T (2.25), T (-0.75) },
        { JitTokens::times, T (-1.5), T (4), T (-6) },
        { JitTokens::divide, T (1), T (8), T (0.125) },
        { JitTokens::divide, T (1), T (0), std::numeric_limits<T>::infinity() },
        { JitTokens::modulo, T (7.5), T (2), T (1.5) },
        { JitTokens::modulo, T (-7.5), T (2), T (-1.5) },
        { JitTokens::modulo, T (1), T (0.25), T (0) },
    };

    for (const auto& c : cases)
    {
        for (bool constantRight : { false, true })
        {
            AsmFunctionHarness h;
            auto f = compileBinary<T> (h, c.op, constantRight ? std::optional<T> (c.b) : std::nullopt);
            ASSERT_NE (f, nullptr) << h.errors.text;
            EXPECT_EQ (f (c.a, c.b), c.expected) << c.a << " " << JitTokens::getTokenText (c.op) << " " << c.b;
        }
    }

    AsmFunctionHarness h;
    auto f = compileBinary<T> (h, JitTokens::modulo);
    ASSERT_NE (f, nullptr) << h.errors.text;
    EXPECT_TRUE (std::isnan (f (T (1), T (0))));
}

TEST (AsmOperators, FloatAndDoubleArithmetic)
{
    checkFloatingArithmetic<float>();
    checkFloatingArithmetic<double>();
}

template <typename T>
void checkComparisons (bool withNaN)
{
    const std::pair<TokenType, std::function<bool (T, T)>> ops[] = {
        { JitTokens::greaterThan, [] (T a, T b) { return a > b; } },
        { JitTokens::lessThan, [] (T a, T b) { return a < b; } },
        { JitTokens::lessThanOrEqual, [] (T a, T b) { return a <= b; } },
        { JitTokens::greaterThanOrEqual, [] (T a, T b) { return a >= b; } },
        { JitTokens::equals, [] (T a, T b) { return a == b; } },
        { JitTokens::notEquals, [] (T a, T b) { return a != b; } },
    };

    std::vector<std::pair<T, T>> inputs = { { T (1), T (2) }, { T (2), T (1) }, { T (2), T (2) }, { T (-3), T (2) } };

    if (withNaN)
    {
        const auto nan = std::numeric_limits<T>::quiet_NaN();
        inputs.insert (inputs.end(), { { nan, T (1) }, { T (1), nan }, { nan, nan } });
    }

    for (const auto& [op, oracle] : ops)
    {
        AsmFunctionHarness h;
        auto f = compileCompare<T> (h, op);
        ASSERT_NE (f, nullptr) << h.errors.text;

        for (const auto& [a, b] : inputs)
            EXPECT_EQ (f (a, b), oracle (a, b) ? 1 : 0) << a << " " << JitTokens::getTokenText (op) << " " << b;
    }
}

TEST (AsmOperators, ComparisonsGiveZeroOrOneAndNaNComparesUnordered)
{
    checkComparisons<int> (false);
    checkComparisons<float> (true);
    checkComparisons<double> (true);
}

template <typename T>
void checkNegation (T value)
{
    AsmFunctionHarness h;
    h.open<T, T>();
    auto a = h.parameter (0, TypeDesc (idOf<T>()));
    auto r = h.temporary (TypeDesc (idOf<T>()));
    h.generator (idOf<T>()).emitNegation (r, a);
    h.returnValue (r);
    auto f = h.finish<T (*) (T)>();
    ASSERT_NE (f, nullptr) << h.errors.text;
    EXPECT_EQ (f (value), static_cast<T> (-value));
    EXPECT_EQ (f (T (0)), T (0));

    if constexpr (! std::is_same_v<T, int>)
    {
        EXPECT_EQ (test::countInListing (h.listing, std::is_same_v<T, float> ? "mulss" : "mulsd"), 1) << h.listing;
    }
}

TEST (AsmOperators, Negation)
{
    checkNegation (5);
    checkNegation (-2.5f);
    checkNegation (1.25);

    AsmFunctionHarness h;
    h.open<int, int>();
    auto a = h.parameter (0, TypeDesc (Types::Integer));
    auto r = h.temporary (TypeDesc (Types::Integer));
    h.generator (Types::Integer).emitNegation (r, a);
    h.returnValue (r);
    auto f = h.finish<int (*) (int)>();
    EXPECT_EQ (f (INT_MIN), INT_MIN);
}

TEST (AsmOperators, PreAndPostIncrementAndDecrement)
{
    // Answers (result * 1000 + the variable afterwards).
    for (bool isPre : { true, false })
    {
        for (bool isDecrement : { false, true })
        {
            AsmFunctionHarness h;
            h.open<int, int>();
            const TypeDesc t (Types::Integer);
            auto i = h.parameter (0, t);
            auto gen = h.generator (Types::Integer);
            Reg result = i;

            if (! isPre)
            {
                result = h.temporary (t);
                gen.emitIncrement (result, i, false, isDecrement);
            }
            else
            {
                gen.emitIncrement (nullptr, i, true, isDecrement);
            }

            auto out = h.temporary (t);
            gen.emitStore (out, result);
            gen.emitBinaryOp (JitTokens::times, out, h.immediate (TypedValue (1000)));
            gen.emitBinaryOp (JitTokens::plus, out, i);
            h.returnValue (out);
            auto f = h.finish<int (*) (int)>();
            ASSERT_NE (f, nullptr) << h.errors.text;

            const int after = isDecrement ? 6 : 8;
            EXPECT_EQ (f (7), (isPre ? after : 7) * 1000 + after) << (isPre ? "pre" : "post") << (isDecrement ? " decrement" : " increment");
        }
    }
}

TEST (AsmOperators, CastsTruncateTowardZero)
{
    {
        AsmFunctionHarness h;
        h.open<int, float>();
        auto a = h.parameter (0, TypeDesc (Types::Float));
        auto r = h.temporary (TypeDesc (Types::Integer));
        h.generator (Types::Integer).emitCast (r, a, Types::Float);
        h.returnValue (r);
        auto f = h.finish<int (*) (float)>();
        ASSERT_NE (f, nullptr) << h.errors.text;

        for (auto [in, out] : { std::pair<float, int> { -1.5f, -1 }, { 2.9f, 2 }, { -0.5f, 0 }, { 100.0f, 100 } })
            EXPECT_EQ (f (in), out) << in;
    }

    {
        AsmFunctionHarness h;
        h.open<int, double>();
        auto a = h.parameter (0, TypeDesc (Types::Double));
        auto r = h.temporary (TypeDesc (Types::Integer));
        h.generator (Types::Integer).emitCast (r, a, Types::Double);
        h.returnValue (r);
        auto f = h.finish<int (*) (double)>();
        EXPECT_EQ (f (-2.7), -2);
    }

    auto convert = [] (Types::ID from, Types::ID to, auto&& run)
    {
        AsmFunctionHarness h;
        return run (h, from, to);
    };

    convert (Types::Integer, Types::Float, [] (AsmFunctionHarness& h, Types::ID from, Types::ID to) {
        h.open<float, int>();
        auto a = h.parameter (0, TypeDesc (from));
        auto r = h.temporary (TypeDesc (to));
        h.generator (to).emitCast (r, a, from);
        h.returnValue (r);
        auto f = h.finish<float (*) (int)>();
        EXPECT_EQ (f (-7), -7.0f);
        return 0;
    });

    convert (Types::Integer, Types::Double, [] (AsmFunctionHarness& h, Types::ID from, Types::ID to) {
        h.open<double, int>();
        auto a = h.parameter (0, TypeDesc (from));
        auto r = h.temporary (TypeDesc (to));
        h.generator (to).emitCast (r, a, from);
        h.returnValue (r);
        auto f = h.finish<double (*) (int)>();
        EXPECT_EQ (f (123456789), 123456789.0);
        return 0;
    });

    convert (Types::Float, Types::Double, [] (AsmFunctionHarness& h, Types::ID from, Types::ID to) {
        h.open<double, float>();
        auto a = h.parameter (0, TypeDesc (from));
        auto r = h.temporary (TypeDesc (to));
        h.generator (to).emitCast (r, a, from);
        h.returnValue (r);
        auto f = h.finish<double (*) (float)>();
        EXPECT_EQ (f (0.1f), static_cast<double> (0.1f));
        return 0;
    });

    convert (Types::Double, Types::Float, [] (AsmFunctionHarness& h, Types::ID from, Types::ID to) {
        h.open<float, double>();
        auto a = h.parameter (0, TypeDesc (from));
        auto r = h.temporary (TypeDesc (to));
        h.generator (to).emitCast (r, a, from);
        h.returnValue (r);
        auto f = h.finish<float (*) (double)>();
        EXPECT_EQ (f (0.1), 0.1f);
        return 0;
    });

    // A constant source: conversions take no immediate.
    AsmFunctionHarness h;
    h.open<float>();
    auto r = h.temporary (TypeDesc (Types::Float));
    h.generator (Types::Float).emitCast (r, h.immediate (TypedValue (-3)), Types::Integer);
    h.returnValue (r);
    auto f = h.finish<float (*)()>();
    ASSERT_NE (f, nullptr) << h.errors.text;
    EXPECT_EQ (f(), -3.0f);
}

int rightSideRan = 0;

// int f(int a, int b) { return a op b; } where the right operand's code also sets rightSideRan.
auto compileLogic (AsmFunctionHarness& h, TokenType op)
{
    h.open<int, int, int>();
    auto a = h.parameter (0, TypeDesc (Types::Integer));
    auto b = h.parameter (1, TypeDesc (Types::Integer));

    juce::ReferenceCountedObjectPtr<EmitNode> node = new EmitNode (TypeDesc (Types::Integer), nullptr);
    node->addStatement (new EmitNode (TypeDesc (Types::Integer), [a] (EmitNode& n, BaseCompiler*, BaseScope*) { n.reg = a; }));
    node->addStatement (new EmitNode (TypeDesc (Types::Integer), [b, &h] (EmitNode& n, BaseCompiler*, BaseScope*) {
        auto p = h.asmCompiler().newGpq();
        h.asmCompiler().mov (p, asmjit::Imm (reinterpret_cast<int64_t> (&rightSideRan)));
        h.asmCompiler().mov (asmjit::x86::dword_ptr (p), 1);
        n.reg = b;
    }));
    h.generator (Types::Integer).emitLogicOp (*node, op, &h.compiler, &h.functionScope);
    EXPECT_NE (node->reg.get(), a.get());
    EXPECT_NE (node->reg.get(), b.get());
    h.returnValue (node->reg);
    return h.finish<int (*) (int, int)>();
}

TEST (AsmOperators, LogicOperatorsWorkOnTruthValuesAndSkipTheRightSide)
{
    struct Case
    {
        int a, b, andResult, orResult;
    };

    AsmFunctionHarness andHarness, orHarness;
    auto logicalAnd = compileLogic (andHarness, JitTokens::logicalAnd);
    auto logicalOr = compileLogic (orHarness, JitTokens::logicalOr);
    ASSERT_NE (logicalAnd, nullptr) << andHarness.errors.text;
    ASSERT_NE (logicalOr, nullptr) << orHarness.errors.text;

    for (const auto& c : { Case { 0, 0, 0, 0 }, Case { 0, 5, 0, 1 }, Case { 2, 1, 1, 1 }, Case { 1, 0, 0, 1 }, Case { 1, 1, 1, 1 },
                           Case { -1, 4, 1, 1 }, Case { 2, 0, 0, 1 } })
    {
        rightSideRan = 0;
        EXPECT_EQ (logicalAnd (c.a, c.b), c.andResult) << c.a << " && " << c.b;
        EXPECT_EQ (rightSideRan, c.a != 0 ? 1 : 0) << c.a << " && " << c.b;

        rightSideRan = 0;
        EXPECT_EQ (logicalOr (c.a, c.b), c.orResult) << c.a << " || " << c.b;
        EXPECT_EQ (rightSideRan, c.a == 0 ? 1 : 0) << c.a << " || " << c.b;
    }

    EXPECT_NE (andHarness.listing.indexOf ("short circuit test"), -1) << andHarness.listing;

    AsmFunctionHarness h;
    h.open<int, int>();
    auto a = h.parameter (0, TypeDesc (Types::Integer));
    h.returnValue (h.generator (Types::Integer).emitLogicalNot (a));
    auto logicalNot = h.finish<int (*) (int)>();
    ASSERT_NE (logicalNot, nullptr) << h.errors.text;

    for (auto [in, out] : { std::pair<int, int> { 2, 0 }, { 0, 1 }, { 1, 0 }, { -5, 0 } })
        EXPECT_EQ (logicalNot (in), out) << "!" << in;
}

TEST (AsmOperators, ZeroStoresClearTheRegister)
{
    for (auto t : { Types::Integer, Types::Float, Types::Double })
    {
        AsmFunctionHarness h;
        h.open<double>();
        auto r = h.temporary (TypeDesc (t));
        auto gen = h.generator (t);
        gen.emitStore (r, h.immediate (t == Types::Integer ? TypedValue (0) : (t == Types::Float ? TypedValue (0.0f) : TypedValue (0.0))));

        auto d = h.temporary (TypeDesc (Types::Double));
        auto cast = h.generator (Types::Double);

        if (t == Types::Double)
            d = r;
        else
            cast.emitCast (d, r, t);

        h.returnValue (d);
        auto f = h.finish<double (*)()>();
        ASSERT_NE (f, nullptr) << h.errors.text;
        EXPECT_EQ (f(), 0.0);

        const auto lines = juce::StringArray::fromLines (h.listing);
        const auto clear = test::findLine (lines, t == Types::Integer ? "xor " : "xorps");
        EXPECT_NE (clear, -1) << h.listing;
        EXPECT_EQ (test::countInListing (h.listing, "[L"), 0) << "no constant is loaded\n" << h.listing;
    }
}

} // namespace AsmOperatorsTest
