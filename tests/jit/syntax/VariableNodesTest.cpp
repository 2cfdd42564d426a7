// What a name stands for and where its value lives: constants folded in the data pass,
// parameters bound once, class variables loaded only when the access needs it.
#include "tests/jit/support/TreeTestHarness.h"

#include <gtest/gtest.h>

namespace VariableNodesTest
{
using namespace tumo;
using namespace tumo::jit;
using namespace tumo::jit::Operations;
using tumo::jit::test::TreeHarness;

const TypeDesc intType (Types::Integer);
const TypeDesc floatType (Types::Float);

TEST (VariableNodes, ConstantNameBecomesImmediateInDataPass)
{
    TreeHarness t;
    const auto id = QualifiedId::fromString ("Test::N");
    // The name has to be registered before a value can be set for it, hence the assertion on the
    // next step.
    t.h.handler.addSymbol (id, TypeDesc (Types::Integer, true), NamespaceHandler::Constant);
    ASSERT_TRUE (t.h.handler.setConstantValue (id, TypedValue (7)).wasOk());

    // The reference carries an undecided type; the type and value come from the handler. The
    // return statement gives it a parent, whose child slot the pass can refill.
    auto r = t.ret (new VariableReference (t.at (1), TypedSymbol (id, TypeDesc())));
    t.add (r);
    // Only the data pass runs here, which shows that the folding happens there and does not wait
    // for code generation.
    t.runPasses ({ BaseCompiler::AllocatingData }, t.body.get(), &t.h.functionScope);

    // The check goes through the parent's slot, because the reference itself is no longer in the
    // tree after folding.
    ASSERT_EQ (r->getChildStatement (0)->getStatementId().toString(), "Immediate");
    EXPECT_EQ (dynamic_cast<Expression*> (r->getChildStatement (0).get())->getConstExprValue(), TypedValue (7));

    auto f = t.compile<int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (f(), 7);
}

TEST (VariableNodes, ConstVariableWithValueNeedsNoRegister)
{
    TreeHarness t;
    auto k = t.local ("k", TypeDesc (Types::Integer, true));
    // Here the value sits on the symbol itself and nothing is set in the handler, yet the
    // reference still folds to an immediate.
    k->symbol.constExprValue = TypedValue (5);
    auto r = t.ret (k);
    t.add (r);

    auto f = t.compile<int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (r->getChildStatement (0)->getStatementId().toString(), "Immediate");
    EXPECT_EQ (f(), 5);
}

TEST (VariableNodes, ParameterUsedTwiceBindsOnce)
{
    TreeHarness t;
    t.setParameters ({ "a", "b" });
    auto first = t.local ("b", intType);
    auto second = t.local ("b", intType);
    // Computes b * b - a, so f (1, 3) is 9 - 1 = 8. Parameters bound in the wrong order would give
    // 1 - 3 = -2.
    t.add (t.ret (t.binary (t.binary (first, second, JitTokens::times), t.local ("a", intType), JitTokens::minus)));

    auto f = t.compile<int, int, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (f (1, 3), 8);
    // The index counts from zero in the order given to setParameters, so b is 1 even though the
    // body mentions it before a.
    EXPECT_EQ (first->parameterIndex, 1);
    // Both references hold the same register object, and only the one evaluated first counts as
    // the first reference.
    EXPECT_EQ (first->reg, second->reg);
    EXPECT_TRUE (first->isFirstReferenceInTree());
    EXPECT_FALSE (second->isFirstReferenceInTree());
}

// Loads of a float from class data (addressed through a register; constants come from labels).
int countClassDataLoads (const juce::String& listing)
{
    int n = 0;

    // A store has its memory operand first, so it does not begin with "movss xmm" and is not
    // counted as a load.
    for (const auto& line : juce::StringArray::fromLines (listing))
        if (line.startsWith ("movss xmm") && line.contains (", dword ptr [r"))
            ++n;

    return n;
}

// A class with the member "float x = 2.5f", then a function body over it.
struct ClassFixture
{
    ClassFixture()
    {
        classBody = new SyntaxTree (t.at (1), QualifiedId::fromString ("Test"));
        classBody->addStatement (t.define (t.member ("x", floatType), t.literal (2.5f)));
        // Has to follow the definition of x: this sets up the class data that value() and the
        // compiled functions use.
        t.runClassLevel (classBody.get());
    }

    // Reads the float straight from the class data, so it shows what the compiled code really
    // wrote back and not what a register still held.
    float value() const { return *static_cast<float*> (t.h.classScope->getRootData()->getDataPointer (QualifiedId::fromString ("Test::x"))); }

    // Declared before classBody, so it is constructed first and destroyed last, and the tree never
    // outlives the harness that made its nodes.
    TreeHarness t;
    SyntaxTree::Ptr classBody;
};

TEST (VariableNodes, ClassVariableIsLoadedOnlyWhenNeeded)
{
    {
        ClassFixture c;
        auto x = c.t.member ("x", floatType);
        c.t.add (c.t.ret (x));

        auto f = c.t.compile<float>();
        ASSERT_NE (f, nullptr) << c.t.h.errors.text;
        EXPECT_FLOAT_EQ (f(), 2.5f);
        EXPECT_TRUE (x->isFirstReferenceInTree());
        EXPECT_TRUE (x->reg->isMemoryLocation());  // read where it is, never loaded first
    }

    {
        // Another variable is the tree's first reference: the member is loaded at its first use.
        ClassFixture c;
        auto x = c.t.member ("x", floatType);
        c.t.add (c.t.define (c.t.local ("y", floatType), c.t.literal (1.0f)));
        // y + x is 1.0 + 2.5 = 3.5. Here x has to reach a register, and the listing must show
        // exactly one load for it.
        c.t.add (c.t.ret (c.t.binary (c.t.local ("y", floatType), x, JitTokens::plus)));

        auto f = c.t.compile<float>();
        ASSERT_NE (f, nullptr) << c.t.h.errors.text;
        EXPECT_FLOAT_EQ (f(), 3.5f);
        EXPECT_TRUE (x->isFirstReferenceInTree());
        EXPECT_EQ (countClassDataLoads (c.t.h.listing), 1) << c.t.h.listing;
    }

    {
        ClassFixture c;
        auto x = c.t.member ("x", floatType);
        // A plain assignment does not need the old value, so no load may appear, only the single
        // write. The returned literal merely gives the function a result.
        c.t.add (c.t.assign (x, c.t.literal (4.0f)));
        c.t.add (c.t.ret (c.t.literal (0.0f)));

        auto f = c.t.compile<float>();
        ASSERT_NE (f, nullptr) << c.t.h.errors.text;
        f();
        EXPECT_FLOAT_EQ (c.value(), 4.0f);
        EXPECT_EQ (countClassDataLoads (c.t.h.listing), 0) << c.t.h.listing;
        EXPECT_EQ (test::countInListing (c.t.h.listing, "Write class variable"), 1);
    }

    {
        ClassFixture c;
        // Adding needs the old value, so one load and one write are expected. The first call gives
        // 2.5 + 1.5 = 4.0 and the second 4.0 + 1.5 = 5.5, which proves that the write survives
        // between calls.
        c.t.add (c.t.assign (c.t.member ("x", floatType), c.t.literal (1.5f), JitTokens::plus));
        c.t.add (c.t.ret (c.t.literal (0.0f)));

        auto f = c.t.compile<float>();
        ASSERT_NE (f, nullptr) << c.t.h.errors.text;
        f();
        EXPECT_FLOAT_EQ (c.value(), 4.0f);
        f();
        EXPECT_FLOAT_EQ (c.value(), 5.5f);
        EXPECT_EQ (countClassDataLoads (c.t.h.listing), 1) << c.t.h.listing;
        EXPECT_EQ (test::countInListing (c.t.h.listing, "Write class variable"), 1);
    }
}

TEST (VariableNodes, WriteAccessType)
{
    TreeHarness t;
    auto target = t.local ("x", intType);
    auto value = t.local ("y", intType);
    auto assignment = t.assign (target, value, JitTokens::minus);
    auto incremented = t.local ("z", intType);
    // With these flags the node is a decrement, which is why its operand reports "-" below.
    Expression::Ptr inc = new Increment (t.at (1), incremented, false, true);

    // No pass has run, so the answer comes from the tree alone: a written operand reports its
    // parent's operator, one that is only read reports "void".
    EXPECT_EQ (target->getWriteAccessType(), "-");
    EXPECT_EQ (value->getWriteAccessType(), "void");
    EXPECT_EQ (incremented->getWriteAccessType(), "-");
}

TEST (VariableNodes, UnknownNames)
{
    {
        TreeHarness t;
        // This name was never registered. The error carries the line of the reference, here 2.
        t.add (t.ret (new VariableReference (t.at (2), TypedSymbol (QualifiedId::fromString ("Test::f::q"), TypeDesc()))));
        EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), "Line 2: Can't find symbol unresolved Test::f::q");
    }

    {
        // Known to the handler, but its type was never decided.
        TreeHarness t;
        const auto id = QualifiedId::fromString ("Test::y");
        t.h.handler.addSymbol (id, TypeDesc(), NamespaceHandler::Variable);
        t.add (t.ret (new VariableReference (t.at (3), TypedSymbol (id, TypeDesc()))));
        EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), "Line 3: Can't find symbol unresolved Test::y");
    }

    {
        TreeHarness t;
        TypedSymbol s (QualifiedId::fromString ("Test::y"), TypeDesc());
        // Marking the symbol as resolved changes the outcome: the reference is reported as an
        // undefined variable and no longer as an unresolved symbol.
        s.resolved = true;
        t.add (t.ret (new VariableReference (t.at (2), s)));
        EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), "Line 2: Use of undefined variable " + s.toString());
    }
}

} // namespace VariableNodesTest
