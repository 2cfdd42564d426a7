// Blocks, branches and returns: the block scope, constant blocks, conditions, return values
// brought to the function's type, and returns inside inlined bodies.
#include "tests/jit/support/TreeTestHarness.h"

#include <gtest/gtest.h>

namespace BlockNodesTest
{
using namespace tumo;
using namespace tumo::jit;
using namespace tumo::jit::Operations;
using tumo::jit::test::TreeHarness;

const TypeDesc intType (Types::Integer);
const TypeDesc floatType (Types::Float);

TEST (BlockNodes, BlockScopeAndConstantValue)
{
    TreeHarness t;
    juce::ReferenceCountedObjectPtr<StatementBlock> block = new StatementBlock (t.at (1), QualifiedId::fromString ("Test::f::b"));

    // An empty block counts as constant, and its value is a block without data.
    EXPECT_TRUE (block->isConstExpr());
    EXPECT_EQ (block->getConstExprValue().getType(), Types::Block);
    EXPECT_EQ (block->getConstExprValue().getPointer(), nullptr);

    // In a class scope the block uses it; elsewhere it makes one scope and keeps it.
    EXPECT_EQ (block->createOrGetBlockScope (t.h.classScope), t.h.classScope);
    auto* s = block->createOrGetBlockScope (&t.h.functionScope);
    EXPECT_EQ (s->getParent(), &t.h.functionScope);
    // A different parent is passed on purpose: once made, the scope is returned whatever the
    // argument.
    EXPECT_EQ (block->createOrGetBlockScope (&t.h.global), s);

    block->isInlinedFunction = true;
    block->returnType = intType;
    block->addStatement (t.literal (3));
    // The flag, type and statement are set before cloning so that the copy can be checked for
    // them. Its value is now that of the literal, 3.
    auto copyPtr = block->clone (t.at (2));
    auto* copy = dynamic_cast<StatementBlock*> (copyPtr.get());
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getStatementId().toString(), "InlinedFunction");
    EXPECT_EQ (copy->returnType.type, Types::Integer);
    EXPECT_EQ (copy->getConstExprValue(), TypedValue (3));
    // The original already has a scope at this point, but the copy must start without one, so that
    // it can make its own where it is inserted.
    EXPECT_EQ (copy->blockScope, nullptr);

    // A function body copied for inlining is such a block.
    t.add (t.literal (4));
    auto bodyCopy = t.body->clone (t.at (3));
    auto* asBlock = dynamic_cast<StatementBlock*> (bodyCopy.get());
    ASSERT_NE (asBlock, nullptr);
    EXPECT_TRUE (asBlock->isInlinedFunction);
    EXPECT_EQ (asBlock->scopeId, t.body->scopeId);
    EXPECT_EQ (asBlock->getNumChildStatements(), 1);
}

TEST (BlockNodes, IfWithAndWithoutElse)
{
    for (bool withElse : { false, true })
    {
        SCOPED_TRACE (withElse);
        TreeHarness t;
        t.setParameters ({ "a" });
        t.add (t.define (t.local ("r", intType), t.literal (0)));
        auto condition = t.compare (t.local ("a", intType), t.literal (2), JitTokens::greaterThan);
        // Without an else branch the node gets a null pointer and must report two children, not
        // three with an empty one.
        auto ifNode = new IfStatement (t.at (1), condition, t.assign (t.local ("r", intType), t.literal (1)),
                                       withElse ? t.assign (t.local ("r", intType), t.literal (2)) : nullptr);
        t.add (ifNode);
        t.add (t.ret (t.local ("r", intType)));

        auto f = t.compile<int, int>();
        ASSERT_NE (f, nullptr) << t.h.errors.text;
        EXPECT_EQ (ifNode->getNumChildStatements(), withElse ? 3 : 2);
        EXPECT_EQ (f (3), 1);
        // 2 > 2 is false, so r keeps its initial 0 unless the else branch sets it to 2.
        EXPECT_EQ (f (2), withElse ? 2 : 0);
    }
}

TEST (BlockNodes, ClassMemberFirstUsedInABranch)
{
    // The member's register is set up before the branch, so both paths see the same value.
    TreeHarness t;
    SyntaxTree::Ptr classBody = new SyntaxTree (t.at (1), QualifiedId::fromString ("Test"));
    classBody->addStatement (t.define (t.member ("x", intType), t.literal (10)));
    t.runClassLevel (classBody.get());

    t.setParameters ({ "a" });
    // The int parameter serves as the condition directly, without a comparison: zero skips the
    // branch, and 1 takes it.
    t.add (new IfStatement (t.at (1), t.local ("a", intType), t.assign (t.member ("x", intType), t.literal (5), JitTokens::plus), nullptr));
    t.add (t.ret (t.member ("x", intType)));

    auto f = t.compile<int, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    EXPECT_EQ (f (0), 10);
    EXPECT_EQ (f (1), 15);
    // The order of the calls matters: 10 with the branch skipped, 10 + 5 with it taken, then 15
    // with it skipped again. The last one shows that the sum was kept between calls.
    EXPECT_EQ (f (0), 15);
    EXPECT_EQ (*static_cast<int*> (t.h.classScope->getRootData()->getDataPointer (QualifiedId::fromString ("Test::x"))), 15);
}

TEST (BlockNodes, ConditionAndReturnErrors)
{
    struct Case
    {
        Types::ID returnType;
        std::function<void (TreeHarness&)> build;
        const char* error;
    };

    const Case cases[] = {
        { Types::Integer,
          [] (TreeHarness& t) { t.add (new IfStatement (t.at (2), t.local ("f", floatType, 2), t.ret (t.literal (1)), nullptr)); },
          "Line 2: Condition must be boolean expression" },
        { Types::Float, [] (TreeHarness& t) { t.add (t.ret (nullptr, 3)); }, "Line 3: function must return a value" },
        { Types::Void, [] (TreeHarness& t) { t.add (t.ret (t.literal (1.0f), 2)); }, "Line 2: Can't return a value from a void function." },
    };

    for (const auto& c : cases)
    {
        TreeHarness t;
        // Set by hand because compile(), which would take it from its template argument, isn't
        // used here.
        t.body->returnType = TypeDesc (c.returnType);
        c.build (t);
        EXPECT_EQ (TreeHarness::errorOf ([&] { t.runFrontEnd(); }), c.error);
    }

    // A return outside any function body.
    TreeHarness t;
    // The body has a return type, but the pass is run in the class scope, where no function
    // encloses the return.
    t.body->returnType = intType;
    t.add (t.ret (t.literal (1), 2));
    EXPECT_EQ (TreeHarness::errorOf ([&] { t.runPasses ({ BaseCompiler::CheckingTypes }, t.body.get(), t.h.classScope); }),
               "Line 2: Can't deduce return type.");
}

TEST (BlockNodes, ReturnValueIsConvertedToTheReturnType)
{
    TreeHarness t;
    // Keeps the return node so that its value can be examined after compiling. The body has no
    // type yet, so compile<float>() makes it float.
    auto r = t.ret (t.literal (1));
    t.add (r);

    auto f = t.compile<float>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    // The int literal has itself become the float 1.0, so no conversion is left to do at run time.
    EXPECT_EQ (r->getSubExpr (0)->getConstExprValue(), TypedValue (1.0f));
    EXPECT_FLOAT_EQ (f(), 1.0f);
    EXPECT_TRUE (t.body->dump().contains ("ReturnStatement: Type=float")) << t.body->dump();
}

TEST (BlockNodes, ReturnInsideAnInlinedBody)
{
    // return { return a * 2; } + 1;  with the inner block an inlined body.
    TreeHarness t;
    t.setParameters ({ "a" });
    juce::ReferenceCountedObjectPtr<StatementBlock> inlined = new StatementBlock (t.at (1), QualifiedId::fromString ("Test::f::inlined"));
    inlined->isInlinedFunction = true;
    inlined->returnType = intType;
    // Kept so that its register can be compared with the block's: the block takes over the
    // register of the returned value and needs no copy.
    auto inner = t.binary (t.local ("a", intType), t.literal (2), JitTokens::times);
    auto innerReturn = t.ret (inner);
    inlined->addStatement (innerReturn);
    t.add (t.ret (t.binary (inlined.get(), t.literal (1), JitTokens::plus)));

    auto f = t.compile<int, int>();
    ASSERT_NE (f, nullptr) << t.h.errors.text;
    // The inner block yields 5 * 2 = 10 and the outer return adds 1.
    EXPECT_EQ (f (5), 11);
    EXPECT_EQ (innerReturn->getStatementId().toString(), "InlinedReturnValue");
    EXPECT_EQ (inlined->reg, inner->reg);
    // The inner return must not leave the native function, or the addition after it would be
    // skipped. One ret in the listing shows that only the outer return does.
    EXPECT_EQ (test::countInListing (t.h.listing, "ret"), 1) << t.h.listing;
}

} // namespace BlockNodesTest
