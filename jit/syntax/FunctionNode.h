#pragma once

#include "jit/codegen/FunctionClass.h"
#include "jit/syntax/Statement.h"

#include <asmjit/x86.h>

#include <memory>

namespace tumo
{
namespace jit
{

class FunctionScope;

namespace Operations
{

/** A function definition of a class-level tree. The parser records where the body is; pass 10
    parses the body and runs the front-end passes over it in the function's own scope, pass 11
    compiles it into the runtime of the outermost class and publishes the entry point. asmjit
    errors become compile errors at the definition. */
struct Function : public Statement,
                 public asmjit::ErrorHandler
{
public:
    Function (Location l, const TypedSymbol& s);
    ~Function() override;

    TypeDesc getTypeInfo() const override { return data.returnType; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;

    /** Definitions are never copied. */
    Statement::Ptr clone (Location) const override { return nullptr; }
    juce::Identifier getStatementId() const override;

    /** Adds "Signature" and, once parsed, the body's tree. */
    juce::ValueTree toValueTree() const override;

    void handleError (asmjit::Error, const char* message, asmjit::BaseEmitter*) override;

    /** The syntax-tree inline generator of a function with that body and registered spec: a
        copy of the body (an inlined block at the call's location) that starts with one argument
        node per argument, the last first, then the object's ("this", index -1) for a member
        call, whose struct members (names resolved to the member, never locals of that name)
        become member accesses of the object. */
    static juce::Result inlineBody (const Statement& body, const FunctionSignature& spec, InlineData* data);

    /** The bytes of the body text: from its "{" to the token after the matching "}". */
    ParserHelpers::CodeLocation::CharPtr code { nullptr };
    int codeLength = 0;

    FunctionClass::Ptr classData;
    std::unique_ptr<FunctionScope> functionScope;
    Statement::Ptr statements;
    FunctionSignature data;
    juce::Array<Identifier> parameters;
    TypedSymbol symbol;
    AssemblyRegister::Ptr objectPtr;
    bool hasObjectPtr = false;

private:
    void parseAndCheckBody (BaseCompiler* compiler, BaseScope* scope);
    void compileBody (BaseCompiler* compiler, BaseScope* scope);
};

} // namespace Operations
} // namespace jit
} // namespace tumo
