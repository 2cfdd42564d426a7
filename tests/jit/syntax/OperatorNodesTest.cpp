// Operator nodes compiled from trees and run: short circuit, comparison casts, temporaries of
// nested arithmetic, increments, the ternary's common type, and the type errors.
#include "tests/jit/support/TreeTestHarness.h"

#include <gtest/gtest.h>

namespace OperatorNodesTest
{
using namespace tumo;
using namespace tumo::jit;
using namespace tumo::jit::Operations;
using tumo::jit::test::TreeHarness;

const TypeDesc intType (Types::Integer);
const TypeDesc floatType (Types::Float);

TEST (OperatorNodes, LogicOperatorSkipsTheRightOperand)
{
    struct Case
    {
        TokenType op;
        int a, expectedX;
    };

    // x starts at 0 and is incremented only when the right operand runs.
    const Case cases[] = { { JitTokens::logicalAnd, 0, 0 }, { JitTokens::logicalAnd, 1, 1 },
                           { JitTokens::logicalOr, 1, 0 }, { JitTokens::logicalOr, 0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (int (&c - cases));
        TreeHarness t;
        t.setParameters ({ "a" });
        t.add (t.define (t.local ("x", intType), t.literal (0)));
        t.add (t.binary (t.local ("a", intType), new Increment (t.at (1), t.local ("x", intType), false, false), c.op));
        t.add (t.ret (t.local ("x", intType)));

        auto f = t.compile<int, int>();
        ASSERT_NE (f, nullptr) << t.h.errors.text;
        EXPECT_EQ (f (c.a), c.expectedX);
    }
}

TEST (OperatorNodes, LogicOperatorResultAndFloatOperand)
{
    TreeHarness t;
    t.setParameters ({ "a", "b" });
    // A float operand is converted to int before the short-circuit code.
    auto op = t.binary (t.local ("a", floatType), t.local ("b", intType), JitTokens::logicalAnd);
    t.add (t.ret (op));

    auto f = t.compile<int, float, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (op->getChildStatement (0)->getStatementId().toString(), "Cast");
    EXPECT_EQ (f (2.5f, 3), 1);
    EXPECT_EQ (f (0.5f, 3), 0);  // 0.5 truncates to 0
    EXPECT_EQ (f (1.0f, 0), 0);
}

TEST (OperatorNodes, ComparisonCastsTheRightOperand)
{
    TreeHarness t;
    t.setParameters ({ "a" });
    auto cmp = t.compare (t.local ("a", floatType, 3), t.literal (2, 3), JitTokens::greaterThan, 3);
    t.add (t.ret (cmp));

    auto f = t.compile<int, float>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (t.log.lines, juce::StringArray ("WARNING: Line 3: Implicit cast to int for comparison"));
    EXPECT_EQ (cmp->getChildStatement (1)->getStatementId().toString(), "Cast");
    EXPECT_EQ (f (2.5f), 1);
    EXPECT_EQ (f (2.0f), 0);
    EXPECT_EQ (f (1.5f), 0);
}

TEST (OperatorNodes, NestedArithmeticUsesOneTemporary)
{
    TreeHarness t;
    t.setParameters ({ "a", "b", "c" });
    auto inner = t.binary (t.local ("a", floatType), t.local ("b", floatType), JitTokens::plus);
    auto outer = t.binary (inner, t.local ("c", floatType), JitTokens::times);
    t.add (t.ret (outer));

    auto f = t.compile<float, float, float, float>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_FLOAT_EQ (f (2.0f, 3.0f, 4.0f), 20.0f);

    auto* in = dynamic_cast<BinaryOp*> (inner.get());
    auto* out = dynamic_cast<BinaryOp*> (outer.get());
    EXPECT_TRUE (in->usesTempRegister);
    EXPECT_FALSE (out->usesTempRegister);
    EXPECT_EQ (out->reg, in->reg);
    // One copy of a into the temporary, which the allocator folds away: no moves are left.
    EXPECT_EQ (test::countInListing (t.h.listing, "movss") + test::countInListing (t.h.listing, "movaps"), 0) << t.h.listing;

    // A clone starts again without a temporary.
    EXPECT_FALSE (static_cast<bool> (outer->clone (t.at (1))->toValueTree()["UseTempRegister"]));
}

TEST (OperatorNodes, IncrementsYieldOldOrNewValue)
{
    struct Case
    {
        bool isPre, isDec;
        int expected;  // y * 10 + x for x = 5, y = the increment's value
    };

    const Case cases[] = { { false, false, 56 }, { true, false, 66 }, { false, true, 54 }, { true, true, 44 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (int (&c - cases));
        TreeHarness t;
        t.setParameters ({ "a" });
        t.add (t.define (t.local ("x", intType), t.local ("a", intType)));
        t.add (t.define (t.local ("y", intType), new Increment (t.at (1), t.local ("x", intType), c.isPre, c.isDec)));
        t.add (t.ret (t.binary (t.binary (t.local ("y", intType), t.literal (10), JitTokens::times), t.local ("x", intType), JitTokens::plus)));

        auto f = t.compile<int, int>();
        ASSERT_NE (f, nullptr) << t.h.errors.text;
        EXPECT_EQ (f (5), c.expected);
    }
}

TEST (OperatorNodes, TernaryTakesTheLastNativeType)
{
    TreeHarness t;
    t.setParameters ({ "a" });
    auto ternary = new TernaryOp (t.at (1), t.local ("a", intType), t.literal (1), t.literal (2.0));
    t.add (t.ret (ternary));

    auto f = t.compile<double, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (ternary->getType(), Types::Double);
    EXPECT_EQ (ternary->getSubExpr (1)->getConstExprValue(), TypedValue (1.0));
    EXPECT_DOUBLE_EQ (f (1), 1.0);
    EXPECT_DOUBLE_EQ (f (0), 2.0);
}

TEST (OperatorNodes, NegationAndNot)
{
    TreeHarness t;
    t.setParameters ({ "a" });
    // a - !a + (-a) * 10: the not must leave a itself unchanged for the later uses.
    auto notA = new LogicalNot (t.at (1), t.local ("a", intType));
    auto sum = t.binary (t.binary (t.local ("a", intType), notA, JitTokens::minus),
                         t.binary (new Negation (t.at (1), t.local ("a", intType)), t.literal (10), JitTokens::times), JitTokens::plus);
    t.add (t.ret (sum));

    auto f = t.compile<int, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (f (3), 3 - 0 - 30);
    EXPECT_EQ (f (0), 0 - 1 - 0);
}

TEST (OperatorNodes, TypeErrors)
{
    struct Case
    {
        std::function<TreeHarness::Expr (TreeHarness&)> make;
        const char* error;
    };

    const Case cases[] = {
        { [] (TreeHarness& t) { return TreeHarness::Expr (new LogicalNot (t.at (2), t.local ("f", floatType, 2))); },
          "Line 2: Wrong type for logic operation" },
        { [] (TreeHarness& t) { return TreeHarness::Expr (new Increment (t.at (2), t.local ("f", floatType, 2), true, false)); },
          "Line 2: Can't increment non integer variables." },
        { [] (TreeHarness& t) {
             return TreeHarness::Expr (new Increment (t.at (2), new Increment (t.at (2), t.local ("i", intType, 2), false, false), true, false));
         },
          "Line 2: Can't combine incrementors" },
    };

    for (const auto& c : cases)
    {
        TreeHarness t;
        t.add (c.make (t));
        EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), c.error);
    }
}

} // namespace OperatorNodesTest
