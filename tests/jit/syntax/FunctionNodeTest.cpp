// The function definition node on its own: where it registers and compiles, the hidden object
// pointer of a member function, the inliner under "Inlining", and refused definitions.
#include "jit/syntax/Nodes.h"
#include "jit/types/SpanType.h"
#include "jit/types/StructType.h"
#include "tests/jit/support/AsmTestHarness.h"

#include <gtest/gtest.h>

namespace FunctionNodeTest
{

using namespace tumo;
using namespace tumo::jit;

/** A definition "int name() <body>" over its own text, as the parser leaves it. */
struct Definition
{
    Definition (const char* name, const char* bodyText, const TypeDesc& returnType = TypeDesc (Types::Integer))
        : text (bodyText)
    {
        const ParserHelpers::CodeLocation at { text.getCharPointer(), text.getCharPointer() };
        const TypedSymbol s (QualifiedId::fromString (name), returnType);
        node = new Operations::Function (at, s);
        node->data.id = s.id;
        node->data.returnType = returnType;
        node->code = text.getCharPointer();
        node->codeLength = text.length();
    }

    juce::String text;
    juce::ReferenceCountedObjectPtr<Operations::Function> node;
};

juce::String errorOf (const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (ParserHelpers::CodeLocation::Error& e)
    {
        return e.toString();
    }

    return {};
}

TEST (FunctionNode, TopLevelAndMemberFunctionsCompileIntoTheOutermostRuntime)
{
    for (const auto inlining : { false, true })
    {
        test::AsmFunctionHarness h;

        if (inlining)
            h.global.addOptimizationPass ("Inlining");

        h.handler.setCurrentNamespace (QualifiedId());

        // A top-level function: registered in the class's own data, no object pointer.
        Definition top ("top", "{ return 7; }");
        SyntaxTree::Ptr tree = new SyntaxTree ({}, QualifiedId());
        tree->addStatement (top.node.get());

        // A member of a struct: the struct's class scope sits below the outermost one.
        ComplexType::Ptr s = new StructType (QualifiedId::fromString ("S"));
        ClassScope structScope (h.classScope, QualifiedId::fromString ("S"), s);
        Definition member ("S::get", "{ return 3; }");
        SyntaxTree::Ptr structTree = new SyntaxTree ({}, QualifiedId::fromString ("S"));
        structTree->addStatement (member.node.get());

        for (auto pass : { BaseCompiler::ParsingFunctions, BaseCompiler::CompilingFunctions })
        {
            h.compiler.executePass (pass, h.classScope, tree.get());
            h.compiler.executePass (pass, &structScope, structTree.get());
        }

        EXPECT_EQ (top.node->classData.get(), h.classScope->getOwnRootData());
        EXPECT_FALSE (top.node->hasObjectPtr);
        EXPECT_TRUE (member.node->hasObjectPtr);
        EXPECT_NE (member.node->classData.get(), h.classScope->getOwnRootData());

        ASSERT_NE (top.node->data.functionPointer, nullptr);
        ASSERT_NE (member.node->data.functionPointer, nullptr);
        EXPECT_EQ (reinterpret_cast<int (*)()> (top.node->data.functionPointer)(), 7);

        int object = 0;
        EXPECT_EQ (reinterpret_cast<int (*) (void*)> (member.node->data.functionPointer) (&object), 3);

        // The registered description got the entry point too, and the inliner only with
        // "Inlining".
        auto* data = h.classScope->getOwnRootData();
        ASSERT_EQ (data->getNumFunctions(), 1);
        EXPECT_EQ (data->getFunction (0)->functionPointer, top.node->data.functionPointer);
        EXPECT_EQ (data->getFunction (0)->inliner != nullptr, inlining);

        EXPECT_TRUE (h.compiler.assembly.contains ("; function int top()\n"));
        EXPECT_TRUE (h.compiler.assembly.contains ("; function int S::get()\n"));
    }
}

TEST (FunctionNode, RefusedDefinitions)
{
    test::AsmFunctionHarness h;
    h.handler.setCurrentNamespace (QualifiedId());

    // A complex return type would need a copy nothing makes: refused before anything is emitted.
    ComplexType::Ptr span = h.handler.registerComplexType (new SpanType (TypeDesc (Types::Float), 2));
    Definition complexReturn ("f", "{ return 1; }", TypeDesc (span));
    SyntaxTree::Ptr tree = new SyntaxTree ({}, QualifiedId());
    tree->addStatement (complexReturn.node.get());
    EXPECT_EQ (errorOf ([&] { h.compiler.executePass (BaseCompiler::ParsingFunctions, h.classScope, tree.get()); }),
               "Line 1: Can't return a complex type by value");
    EXPECT_EQ (complexReturn.node->data.functionPointer, nullptr);

    // A body that does not parse leaves the node without body and scope.
    Definition broken ("g", "{ return 1 }");
    SyntaxTree::Ptr brokenTree = new SyntaxTree ({}, QualifiedId());
    brokenTree->addStatement (broken.node.get());
    EXPECT_EQ (errorOf ([&] { h.compiler.executePass (BaseCompiler::ParsingFunctions, h.classScope, brokenTree.get()); }),
               "Line 1: Found '}' when expecting ';'");
    EXPECT_EQ (broken.node->statements, nullptr);
    EXPECT_EQ (broken.node->functionScope, nullptr);

    // Inside a function body's scope there is no class to hold a definition.
    Definition nested ("h", "{ return 1; }");
    SyntaxTree::Ptr nestedTree = new SyntaxTree ({}, QualifiedId());
    nestedTree->addStatement (nested.node.get());
    EXPECT_EQ (errorOf ([&] { h.compiler.executePass (BaseCompiler::ParsingFunctions, &h.functionScope, nestedTree.get()); }),
               "Line 1: Can't define function at this location");
}

} // namespace FunctionNodeTest
