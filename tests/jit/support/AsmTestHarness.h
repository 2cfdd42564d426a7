#pragma once

// Opens one native function in a fresh compile (a global scope, the class "Test" with its
// runtime and data, a function scope "Test::f" and a class compiler with its register pool), lets
// a test emit its body through the code generator, and hands out the entry point and the
// commented listing. Tests of the syntax-tree nodes emit through it too.

#include "jit/codegen/AsmCodeGenerator.h"
#include "jit/compiler/ClassCompiler.h"
#include "jit/scopes/GlobalScope.h"

#include <asmjit/x86.h>

#include <functional>
#include <memory>

namespace tumo
{
namespace jit
{
namespace test
{

class AsmFunctionHarness
{
public:
    struct Errors : public asmjit::ErrorHandler
    {
        void handleError (asmjit::Error, const char* message, asmjit::BaseEmitter*) override { text << message << "\n"; }
        juce::String text;
    };

    AsmFunctionHarness()
        : compiler (&global, handler, QualifiedId::fromString ("Test")),
          classScope (compiler.getFunctionClass()->getClassScope()),
          functionScope (classScope, QualifiedId::fromString ("Test::f"))
    {
        classScope->handler = &handler;
    }

    ~AsmFunctionHarness() { compiler.asmCompiler = nullptr; }

    /** Begins the function R f(Args...) in the host's calling convention. */
    template <typename R, typename... Args>
    asmjit::FuncNode* open()
    {
        code.init (classScope->getRuntime()->environment());
        code.setLogger (&logger);
        code.setErrorHandler (&errors);
        cc = std::make_unique<asmjit::x86::Compiler> (&code);
        compiler.asmCompiler = cc.get();
        compiler.setCurrentPass (BaseCompiler::GeneratingAssemblyCode);
        function = cc->addFunc (asmjit::FuncSignatureT<R, Args...> (asmjit::CallConvId::kHost));
        return function;
    }

    AsmCodeGenerator generator (Types::ID type, ParserHelpers::CodeLocation l = {})
    {
        return AsmCodeGenerator (*cc, &compiler.registerPool, type, l);
    }

    /** A register of that type bound to argument `index` (passed by value). */
    AssemblyRegister::Ptr parameter (int index, const TypeDesc& type)
    {
        auto r = compiler.registerPool.acquireRegister (&functionScope, type);
        generator (r->getType()).emitParameter (function, FunctionSignature(), false, r, index);
        return r;
    }

    AssemblyRegister::Ptr immediate (const TypedValue& v)
    {
        auto r = compiler.registerPool.acquireRegister (&functionScope, TypeDesc (v.getType()));
        r->setImmediateValue (v);
        r->createMemoryLocation (*cc);
        return r;
    }

    AssemblyRegister::Ptr temporary (const TypeDesc& type)
    {
        return compiler.registerPool.acquireRegister (&functionScope, type);
    }

    void returnValue (AssemblyRegister::Ptr value)
    {
        generator (value != nullptr ? value->getType() : Types::Void).emitReturn (&compiler, nullptr, value);
    }

    /** Ends the function and adds it to the runtime; null (and errors filled) when asmjit
        reported an error. */
    template <typename Fn>
    Fn finish()
    {
        cc->endFunc();

        // Any error reported while emitting fails the function too.
        if (cc->finalize() != asmjit::kErrorOk || errors.text.isNotEmpty())
            return nullptr;

        listing = juce::String (logger.data());
        Fn fn = nullptr;

        if (classScope->getRuntime()->add (&fn, &code) != asmjit::kErrorOk)
            return nullptr;

        return fn;
    }

    asmjit::x86::Compiler& asmCompiler() { return *cc; }

    GlobalScope global;
    NamespaceHandler handler;
    ClassCompiler compiler;
    ClassScope* classScope;
    FunctionScope functionScope;
    asmjit::StringLogger logger;
    Errors errors;
    asmjit::CodeHolder code;
    std::unique_ptr<asmjit::x86::Compiler> cc;
    asmjit::FuncNode* function = nullptr;
    juce::String listing;
};

/** An expression whose pass-14 work is a test's own emission. */
struct EmitNode : public Operations::Expression
{
    using Emitter = std::function<void (EmitNode&, BaseCompiler*, BaseScope*)>;

    EmitNode (const TypeDesc& t, Emitter e) : Expression (Location()), type (t), emitter (std::move (e)) {}

    TypeDesc getTypeInfo() const override { return type; }
    Statement::Ptr clone (Location) const override { return new EmitNode (type, emitter); }
    juce::Identifier getStatementId() const override { return "EmitNode"; }

    void process (BaseCompiler* c, BaseScope* s) override
    {
        Statement::process (c, s);

        if (c != nullptr && c->getCurrentPass() == BaseCompiler::GeneratingAssemblyCode && emitter)
            emitter (*this, c, s);
    }

    TypeDesc type;
    Emitter emitter;
};

/** Counts the lines of the listing that contain the text. */
inline int countInListing (const juce::String& listing, const juce::String& text)
{
    int n = 0;

    for (const auto& line : juce::StringArray::fromLines (listing))
        if (line.contains (text))
            ++n;

    return n;
}

/** The index of the first line at or after `from` that contains the text; -1 if none. */
inline int findLine (const juce::StringArray& lines, const juce::String& text, int from = 0)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines[i].contains (text))
            return i;

    return -1;
}

} // namespace test
} // namespace jit
} // namespace tumo
