#pragma once

// Builds a function body as a tree in code and runs it through the compiler's passes: the
// front-end passes in the function's scope, then register allocation and code generation inside
// an open native function of the code-generator harness. Node builders keep the tests short.

#include "jit/syntax/Nodes.h"
#include "tests/jit/support/AsmTestHarness.h"

namespace tumo
{
namespace jit
{
namespace test
{

struct LogLines : public DebugHandler
{
    void logMessage (const juce::String& text) override { lines.add (text.trimEnd()); }

    int count (const juce::String& text) const
    {
        int n = 0;

        for (const auto& l : lines)
            if (l.contains (text))
                ++n;

        return n;
    }

    juce::StringArray lines;
};

class TreeHarness
{
public:
    using Location = ParserHelpers::CodeLocation;
    using Pass = BaseCompiler::Pass;
    using Expr = Operations::Expression::Ptr;
    using Stmt = Operations::Statement::Ptr;

    /** The text only gives the nodes their lines: line n starts after the (n-1)th newline. */
    explicit TreeHarness (const juce::String& programText = "1\n2\n3\n4\n5\n6\n7\n8\n9\n")
        : text (programText)
    {
        h.compiler.setLogger (&log);
        h.handler.setCurrentNamespace (QualifiedId::fromString ("Test"));
        body = new SyntaxTree (at (1), QualifiedId::fromString ("Test::f"));
    }

    ~TreeHarness() { h.functionScope.asmFunction = nullptr; }

    Location at (int line) const
    {
        auto p = text.getCharPointer();

        for (int n = 1; n < line && ! p.isEmpty(); ++p)
            if (*p == '\n')
                ++n;

        return { text.getCharPointer(), p };
    }

    // Builders ------------------------------------------------------------------------------

    Expr literal (const TypedValue& v, int line = 1) const { return new Operations::Immediate (at (line), v); }

    /** A reference to a local of the function ("Test::f::name"), a parameter when the name is
        one of the function's parameters. */
    juce::ReferenceCountedObjectPtr<Operations::VariableReference> local (const char* name, const TypeDesc& t, int line = 1) const
    {
        return new Operations::VariableReference (at (line), TypedSymbol (QualifiedId::fromString (juce::String ("Test::f::") + name), t));
    }

    /** A reference to a member of the class ("Test::name"). */
    juce::ReferenceCountedObjectPtr<Operations::VariableReference> member (const char* name, const TypeDesc& t, int line = 1) const
    {
        return new Operations::VariableReference (at (line), TypedSymbol (QualifiedId::fromString (juce::String ("Test::") + name), t));
    }

    Expr binary (Expr l, Expr r, TokenType op, int line = 1) const { return new Operations::BinaryOp (at (line), l, r, op); }
    Expr compare (Expr l, Expr r, TokenType op, int line = 1) const { return new Operations::Compare (at (line), l, r, op); }

    Expr assign (Expr target, Expr value, TokenType op = JitTokens::assign, bool first = false, int line = 1) const
    {
        return new Operations::Assignment (at (line), target, op, value, first);
    }

    Expr define (Expr target, Expr value, int line = 1) const { return assign (target, value, JitTokens::assign, true, line); }
    Expr ret (Expr value, int line = 1) const { return new Operations::ReturnStatement (at (line), value); }

    void add (Stmt s) { body->addStatement (s); }

    /** Makes the function's parameters; their references bind to the arguments. */
    void setParameters (const juce::StringArray& names)
    {
        for (const auto& n : names)
            parameterNames.add (tumo::jit::Identifier (n));

        h.functionScope.setFunction (functionData, parameterNames);
    }

    // Passes --------------------------------------------------------------------------------

    void runPasses (std::initializer_list<Pass> passes, Operations::Statement* tree, BaseScope* scope)
    {
        for (auto p : passes)
            h.compiler.executePass (p, scope, tree);
    }

    /** Data allocation, initialisation, symbols and types over the body. */
    void runFrontEnd() { runPasses ({ BaseCompiler::AllocatingData, BaseCompiler::InitialisingData, BaseCompiler::ResolvingSymbols, BaseCompiler::CheckingTypes }, body.get(), &h.functionScope); }

    /** The class-level passes over a class body (sizes, the data block, definitions, values). */
    void runClassLevel (SyntaxTree* classBody) { h.compiler.runClassPasses (h.classScope, classBody); }

    /** Runs the front end (unless done), then compiles the body as R f(Args...): null on an
        asmjit error. The return type of the body is R's. */
    template <typename R, typename... Args>
    auto compile (bool runFront = true) -> R (*) (Args...)
    {
        if (body->returnType.type == Types::Dynamic && ! body->returnType.isComplexType())
            body->returnType = TypeDesc (typeOf<R>());

        if (runFront)
            runFrontEnd();

        h.open<R, Args...>();
        h.functionScope.asmFunction = h.function;
        runPasses ({ BaseCompiler::AllocatingRegisters, BaseCompiler::GeneratingAssemblyCode }, body.get(), &h.functionScope);
        return h.finish<R (*) (Args...)>();
    }

    /** The compile error ("Line N: message") that running f raises; empty when none. */
    template <typename F>
    static juce::String errorOf (F&& f)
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

    template <typename T>
    static constexpr Types::ID typeOf()
    {
        if constexpr (std::is_same_v<T, float>)
            return Types::Float;
        else if constexpr (std::is_same_v<T, double>)
            return Types::Double;
        else if constexpr (std::is_same_v<T, int>)
            return Types::Integer;
        else
            return Types::Void;
    }

    juce::String text;

    // What a function definition holds for its scope; they outlive the harness's scope.
    FunctionSignature functionData;
    juce::Array<tumo::jit::Identifier> parameterNames;

    AsmFunctionHarness h;
    LogLines log;
    SyntaxTree::Ptr body;
};

} // namespace test
} // namespace jit
} // namespace tumo
