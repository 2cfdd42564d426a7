// How operands are brought to one type in the type-checking pass: literals replaced, other
// operands wrapped in implicit casts with one warning each, refused conversions, constants
// retyped in place.
#include "tests/jit/support/TreeTestHarness.h"
#include "jit/types/SpanType.h"

#include <gtest/gtest.h>

namespace ExpressionTypingTest
{
using namespace tumo;
using namespace tumo::jit;
using namespace tumo::jit::Operations;
using tumo::jit::test::TreeHarness;

const char* const warning = "WARNING: Line 2: Implicit cast, possible lost of data";

enum Operand
{
    IntVar,
    DoubleVar,
    DoubleLiteral
};

TEST (ExpressionTyping, CommonTypeOfTwoOperands)
{
    struct Case
    {
        Operand left, right;
        Types::ID expectedType;
        const char* expectedLeft;   // the node kind in the left operand's place afterwards
        const char* expectedRight;
        int warnings;
    };

    const Case cases[] = {
        { IntVar, IntVar, Types::Integer, "VariableReference", "VariableReference", 0 },
        { DoubleVar, IntVar, Types::Integer, "Cast", "VariableReference", 1 },      // the last native operand decides
        { DoubleLiteral, IntVar, Types::Integer, "Immediate", "VariableReference", 1 },
        { IntVar, DoubleVar, Types::Double, "Cast", "VariableReference", 1 },
        { IntVar, DoubleLiteral, Types::Double, "Cast", "Immediate", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (int (&c - cases));
        TreeHarness t;

        auto make = [&t] (Operand o, const char* name) -> TreeHarness::Expr
        {
            switch (o)
            {
                case IntVar:    return t.local (name, TypeDesc (Types::Integer), 2);
                case DoubleVar: return t.local (name, TypeDesc (Types::Double), 2);
                default:        return t.literal (2.5, 2);
            }
        };

        auto op = t.binary (make (c.left, "a"), make (c.right, "b"), JitTokens::plus, 2);
        t.add (op);
        t.runFrontEnd();

        EXPECT_EQ (op->getType(), c.expectedType);
        EXPECT_EQ (op->getChildStatement (0)->getStatementId().toString(), c.expectedLeft);
        EXPECT_EQ (op->getChildStatement (1)->getStatementId().toString(), c.expectedRight);
        EXPECT_EQ (t.log.count (warning), c.warnings);
        EXPECT_EQ (t.log.lines.size(), c.warnings);

        if (juce::String (c.expectedLeft) == "Immediate")
        {
            EXPECT_EQ (op->getSubExpr (0)->getConstExprValue(), TypedValue (2));  // 2.5 became 2
        }

        if (juce::String (c.expectedLeft) == "Cast")
        {
            auto* cast = dynamic_cast<Cast*> (op->getSubExpr (0));
            ASSERT_NE (cast, nullptr);
            EXPECT_EQ (cast->comment, "Implicit cast");
            EXPECT_EQ (cast->getType(), c.expectedType);
        }
    }
}

TEST (ExpressionTyping, ImplicitCastDump)
{
    TreeHarness t;
    auto op = t.binary (t.local ("a", TypeDesc (Types::Integer), 2), t.local ("b", TypeDesc (Types::Float), 2), JitTokens::times, 2);
    t.add (op);
    t.runFrontEnd();

    EXPECT_TRUE (t.body->dump().contains ("02 ---Cast: Source=int, Target=float\n")) << t.body->dump();
}

TEST (ExpressionTyping, RefusedConversionNamesBothTypes)
{
    TreeHarness t;
    ComplexType::Ptr span = new SpanType (TypeDesc (Types::Float), 4);
    const TypeDesc spanType (span);
    t.add (t.binary (t.local ("a", TypeDesc (Types::Integer), 3), t.local ("s", spanType, 3), JitTokens::plus, 3));

    EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), "Line 3: Can't cast " + spanType.toString() + " to int");
}

TEST (ExpressionTyping, ConstantVariableIsRetypedWithoutWarning)
{
    TreeHarness t;
    auto k = t.local ("k", TypeDesc (Types::Integer, true), 2);
    k->symbol.constExprValue = TypedValue (3);
    auto op = t.binary (k, t.local ("a", TypeDesc (Types::Float), 2), JitTokens::plus, 2);
    t.add (op);
    t.runFrontEnd();

    EXPECT_EQ (op->getSubExpr (0), k.get());
    EXPECT_EQ (k->getConstExprValue(), TypedValue (3.0f));
    EXPECT_EQ (k->getType(), Types::Float);
    EXPECT_EQ (t.log.lines.size(), 0);
}

TEST (ExpressionTyping, OnlyComplexOperandsKeepTheirTypes)
{
    TreeHarness t;
    ComplexType::Ptr span = new SpanType (TypeDesc (Types::Float), 4);
    auto node = new TernaryOp (t.at (1), t.local ("c", TypeDesc (Types::Integer)), t.local ("x", TypeDesc (span)), t.local ("y", TypeDesc (span)));
    t.add (node);
    t.runFrontEnd();

    EXPECT_TRUE (node->resultType.isComplexType());
    EXPECT_EQ (node->getChildStatement (1)->getStatementId().toString(), "VariableReference");
    EXPECT_EQ (t.log.lines.size(), 0);
}

} // namespace ExpressionTypingTest
