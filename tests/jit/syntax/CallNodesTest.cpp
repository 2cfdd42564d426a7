// The inline generator of a program function on a hand-built member call: the object's argument
// and the member rewrite, which takes names resolved to the struct's members and leaves locals
// of the same name alone (structs are not compiled from programs yet).
#include "jit/codegen/InlineData.h"
#include "jit/syntax/Nodes.h"
#include "jit/types/StructType.h"
#include "tests/jit/support/TreeTestHarness.h"

#include <gtest/gtest.h>

namespace CallNodesTest
{

using namespace tumo;
using namespace tumo::jit;
using namespace tumo::jit::Operations;
using test::TreeHarness;

TEST (InlinedBody, MemberNamesBecomeAccessesOfTheObjectLocalsStay)
{
    TreeHarness t;
    auto* structType = new StructType (QualifiedId::fromString ("S"));
    ComplexType::Ptr type (structType);
    structType->addMember ("value", TypeDesc (Types::Float));
    structType->finaliseLayout();

    // The body of S::get (float scale): float value = scale; return value + value (the member).
    const TypedSymbol local (QualifiedId::fromString ("S::get::value"), TypeDesc (Types::Float));
    const TypedSymbol member (QualifiedId::fromString ("S::value"), TypeDesc (Types::Float));
    const TypedSymbol scale (QualifiedId::fromString ("S::get::scale"), TypeDesc (Types::Float));

    SyntaxTree::Ptr body (new SyntaxTree (t.at (1), QualifiedId::fromString ("S::get")));
    body->addStatement (new Assignment (t.at (2), new VariableReference (t.at (2), local), JitTokens::assign,
                                        new VariableReference (t.at (2), scale), true));
    body->addStatement (new ReturnStatement (t.at (3), new BinaryOp (t.at (3), new VariableReference (t.at (3), local),
                                                                     new VariableReference (t.at (3), member), JitTokens::plus)));

    FunctionSignature spec;
    spec.id = QualifiedId::fromString ("S::get");
    spec.returnType = TypeDesc (Types::Float);
    spec.args.add (scale);

    // s.get (2.0f) on a struct object.
    Statement::Ptr root (new StatementBlock (t.at (5), QualifiedId::fromString ("Test::f")));
    FunctionCall::Ptr call (new FunctionCall (t.at (5), new VariableReference (t.at (5), TypedSymbol (QualifiedId::fromString ("Test::s"), TypeDesc (type))),
                                              TypedSymbol (QualifiedId::fromString ("get"), TypeDesc (Types::Float)), {}));
    call->addStatement (t.literal (TypedValue (2.0f), 5).get());
    root->addStatement (call.get());

    SyntaxTreeInlineData d (t.at (5), call.get(), QualifiedId::fromString ("Test::f"));
    d.object = call->objectExpression.get();
    d.args.add (call->getArgument (0));

    ASSERT_TRUE (Function::inlineBody (*body, spec, &d).wasOk());
    ASSERT_NE (d.target, nullptr);
    Statement::Ptr inlined (d.target);
    d.ownedTarget = nullptr;

    const auto tree = inlined->toValueTree();
    ASSERT_EQ (tree.getType().toString(), "InlinedFunction");
    // The object first, then the arguments: the order a call evaluates them in.
    EXPECT_EQ (tree.getChild (0).getType().toString(), "InlinedArgument");
    EXPECT_EQ (static_cast<int> (tree.getChild (0)["Arg"]), -1);
    EXPECT_TRUE (tree.getChild (0)["ParameterName"].toString().endsWith ("this")) << tree.getChild (0)["ParameterName"].toString();
    EXPECT_EQ (static_cast<int> (tree.getChild (1)["Arg"]), 0);
    EXPECT_EQ (tree.getChild (1)["ParameterName"].toString(), "float S::get::scale");

    // The assignment's target and the first operand are the local; only the member became s.value.
    const auto assignment = tree.getChild (2);
    EXPECT_EQ (assignment.getChild (1).getType().toString(), "VariableReference");
    const auto sum = tree.getChild (3).getChild (0);
    EXPECT_EQ (sum.getChild (0).getType().toString(), "VariableReference");
    EXPECT_EQ (sum.getChild (0)["Symbol"].toString(), "float S::get::value");
    ASSERT_EQ (sum.getChild (1).getType().toString(), "Dot");
    EXPECT_EQ (sum.getChild (1).getChild (0)["Symbol"].toString().fromLastOccurrenceOf (" ", false, false), "Test::s");
    EXPECT_EQ (sum.getChild (1).getChild (1)["Symbol"].toString(), "float S::value");
}

} // namespace CallNodesTest
