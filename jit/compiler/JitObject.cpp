/*
 * Answers questions about a compiled class through a shared handle, and runs compiles one after
 * another on a single namespace handler. Each compile first takes back what the previous one added
 * to the handler, then snapshots it, compiles the text and snapshots it again. The tree, listing
 * and error getters read the class compiler's own state, so they describe its last compile, not a
 * particular handle.
 */
#include "jit/compiler/JitObject.h"

#include "jit/scopes/GlobalScope.h"
#include "jit/syntax/Nodes.h"
#include "jit/types/CachedCast.h"

#include <cstring>
#include <vector>

namespace tumo
{
namespace jit
{

FunctionSignature JitObject::getFunction (const Identifier& name) const
{
    // The bare name becomes an id without namespaces; the class looks only at the final
    // identifier, so both overloads find the same function.
    return getFunction (QualifiedId().getChildId (name));
}

FunctionSignature JitObject::getFunction (const QualifiedId& id) const
{
    return functionClass != nullptr ? functionClass->getFunction (id) : FunctionSignature();
}

juce::Array<QualifiedId> JitObject::getFunctionIds() const
{
    return functionClass != nullptr ? functionClass->getFunctionIds() : juce::Array<QualifiedId>();
}

juce::ValueTree JitObject::createValueTree() const
{
    if (functionClass == nullptr)
        return juce::ValueTree ("Api");

    auto* scope = functionClass->getClassScope();
    juce::ValueTree tree ("Api");

    // Root data replaces the empty "Api" tree made above, so the console has to be added after
    // this step.
    if (auto* data = scope->getOwnRootData())
        tree = data->createApiTree();

    if (auto* global = scope->getGlobalScope())
        if (auto* console = global->getGlobalFunctionClass (QualifiedId().getChildId (Identifier ("Console"))))
            tree.addChild (console->createDocumentationTree(), -1, nullptr);

    return tree;
}

int JitObject::getNumDebugObjects() const
{
    return functionClass != nullptr ? functionClass->debugObjects.size() : 0;
}

ovra::DebugInformationBase* JitObject::getDebugInformation (int index) const
{
    // Negative indices and the size itself are refused: with 3 objects, 0 to 2 are valid.
    if (functionClass == nullptr || ! juce::isPositiveAndBelow (index, functionClass->debugObjects.size()))
        return nullptr;

    return functionClass->debugObjects[index];
}

void JitObject::getColourAndLetterForType (int type, juce::Colour& colour, char& letter) const
{
    getTypeColourAndLetter (type, colour, letter);
}

Compiler::Compiler (GlobalScope& memory)
    : compiler (std::make_unique<ClassCompiler> (&memory, handler, QualifiedId()))
{
    // Done before any snapshot is taken, so the global symbols lie in front of the range that a
    // later compile removes.
    memory.registerGlobalSymbols (handler);
}

Compiler::~Compiler()
{
    // The class compiler was given a reference to the handler, so it goes first.
    compiler.reset();
}

JitObject Compiler::compileJitObject (const juce::String& code)
{
    // Has to come before the new snapshots overwrite the old pair. Only the range between the two
    // is cut out, so a type registered since the last compile stays.
    if (hasCompiled)
        handler.removeAddedBetween (beforeLastCompile, afterLastCompile);

    beforeLastCompile = handler.takeSnapshot();
    // The location passed to the compile points into this text; the member keeps it alive when the
    // caller's string is gone.
    lastCode = code;
    const auto start = lastCode.getCharPointer();

    // The size in bytes, which strlen finds: a count of the characters (or of the bytes, as the
    // string counts them) decodes the program byte by byte, some 70 K instructions for one of
    // 500 lines.
    JitCompiledFunctionClass::Ptr compiled (compiler->compileCode ({ start, start }, static_cast<int> (std::strlen (start.getAddress()))));
    // Also reached after a compile error, which comes back as a failed result: names added before
    // the error are removed by the next compile too.
    afterLastCompile = handler.takeSnapshot();
    hasCompiled = true;
    return JitObject (compiled);
}

juce::String Compiler::getLastError() const
{
    return compiler->lastResult.getErrorMessage();
}

void Compiler::setDebugHandler (DebugHandler* h)
{
    compiler->setLogger (h);

    // The scope is held weakly, so it is tested before use.
    if (auto* scope = compiler->parentScope.get())
        if (auto* global = scope->getGlobalScope())
            global->addDebugHandler (h);
}

void Compiler::registerVariadicType (VariadicSubType::Ptr type)
{
    handler.registerVariadicType (type);
}

ComplexType::Ptr Compiler::getComplexType (const QualifiedId& id) const
{
    return handler.getComplexType (id);
}

ComplexType::Ptr Compiler::registerExternalComplexType (ComplexType::Ptr type)
{
    return handler.registerComplexType (type);
}

juce::String Compiler::getAST() const
{
    return compiler->syntaxTree != nullptr ? compiler->syntaxTree->dump() : juce::String();
}

juce::String Compiler::findOperationWithoutCppForm() const
{
    using namespace Operations;

    if (compiler->syntaxTree == nullptr)
        return {};

    // Gives an empty string for an operation that C++ can express. A complex type counts as a
    // pointer and so passes both tests.
    const auto check = [] (TokenType op, const TypeDesc& type, Expression* divisor, int line) -> juce::String {
        const auto t = type.isComplexType() ? Types::Pointer : type.type;
        const auto where = " on line " + juce::String (line);

        if (op == JitTokens::modulo && (t == Types::Float || t == Types::Double))
            return "a float remainder (%)" + where + " has no C++ operator (Math.fmod has)";

        if ((op == JitTokens::modulo || op == JitTokens::divide) && t == Types::Integer)
        {
            // With an int x, x / 4 passes, while x / 0, x / -1 and x / y are reported; -1 is
            // refused because INT_MIN / -1 overflows.
            const bool safeConstant = divisor != nullptr && divisor->isConstExpr() && divisor->getConstExprValue().toInt() != 0
                                      && divisor->getConstExprValue().toInt() != -1;

            if (! safeConstant)
                return "an int " + juce::String (op == JitTokens::divide ? "division" : "remainder") + where
                       + " by a value that may be 0, which gives 0 here and traps in C++";
        }

        return {};
    };

    // A stack of its own instead of recursion, so deeply nested code does not use up the call
    // stack.
    std::vector<Statement*> pending { compiler->syntaxTree.get() };

    while (! pending.empty())
    {
        auto* s = pending.back();
        pending.pop_back();

        if (s == nullptr)
            continue;

        juce::String why;

        // The divisor is operand 1 of a binary operation but operand 0 of an assignment such as x
        // /= y.
        if (auto* b = cachedCast<BinaryOp> (s))
            why = check (b->op, b->getTypeInfo(), b->getSubExpr (1), s->location.getLine());
        else if (auto* a = cachedCast<Assignment> (s))
            why = check (a->assignmentType, a->getTypeInfo(), a->getSubExpr (0), s->location.getLine());

        if (why.isNotEmpty())
            return why;

        // A null body may be pushed here; it is skipped when popped.
        if (auto* f = cachedCast<Function> (s))
            pending.push_back (f->statements.get());

        // Pushed last to first, so that the first child is popped next and siblings are checked in
        // their own order.
        for (int i = s->getNumChildStatements(); --i >= 0;)
            pending.push_back (s->getChildPointer (i));
    }

    return {};
}

juce::String Compiler::getAssemblyCode() const
{
    return compiler->assembly;
}

void Compiler::setAssemblyListing (bool shouldCreate) noexcept
{
    compiler->createAssemblyListing = shouldCreate;
}

void Compiler::setFunctionBodiesKept (bool shouldKeep) noexcept
{
    compiler->keepFunctionBodies = shouldKeep;
}

void Compiler::setClassDataPassedToFunctions (bool shouldPass) noexcept
{
    compiler->classDataPassedToFunctions = shouldPass;
}

} // namespace jit
} // namespace tumo
