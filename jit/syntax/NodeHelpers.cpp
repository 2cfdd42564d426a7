/*
 * Shared steps the syntax nodes use while code is generated, plus a few questions about types,
 * scopes and the tree. The stack slot and generator helpers both go through getAsmCompiler(),
 * which turns a missing compiler into an error at the node's location, so they can use the
 * reference untested. The running stack total and the register pool live in the BaseCompiler; the
 * functions here keep no state of their own.
 */
#include "jit/syntax/NodeHelpers.h"

#include "jit/compiler/ClassCompiler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tumo
{
namespace jit
{
namespace Operations
{
namespace NodeHelpers
{

asmjit::x86::Compiler& getAsmCompiler (const Statement& node, BaseCompiler* compiler)
{
    auto* cc = compiler != nullptr ? compiler->asClassCompiler() : nullptr;

    if (cc == nullptr || cc->asmCompiler == nullptr)
        node.throwError ("No function is being compiled");

    return *cc->asmCompiler;
}

asmjit::x86::Mem newObjectStackSlot (const Statement& node, BaseCompiler* compiler, uint64_t size, uint64_t alignment)
{
    auto& cc = getAsmCompiler (node, compiler);
    size = std::max<uint64_t> (1, size);
    alignment = std::max<uint64_t> (1, alignment);

    // The total belongs to one function: it starts again at 0 as soon as the open asmjit function
    // differs from the one counted last.
    if (compiler->stackBytesFunction != cc.func())
    {
        compiler->stackBytesFunction = cc.func();
        compiler->stackBytesOfFunction = 0;
    }

    // Each slot counted with the padding its alignment may cost.
    compiler->stackBytesOfFunction += size + alignment - 1;

    // A 24 byte object aligned to 16 counts as 39. The size is also tested by itself, so one
    // beyond the limit is refused whatever the sum came to, and the 32 bit cast below can't cut
    // it.
    if (size > BaseCompiler::maxStackBytesPerFunction || compiler->stackBytesOfFunction > BaseCompiler::maxStackBytesPerFunction)
        node.throwError ("Stack frame too large: the objects of one function may take at most 1 MB");

    return cc.newStack (static_cast<uint32_t> (size), static_cast<uint32_t> (alignment));
}

AsmCodeGenerator makeGenerator (const Statement& node, BaseCompiler* compiler, Types::ID type)
{
    return AsmCodeGenerator (getAsmCompiler (node, compiler), &compiler->registerPool, type, node.location);
}

AssemblyRegister::Ptr acquireResultRegister (BaseCompiler* compiler, BaseScope* scope, const TypeDesc& type)
{
    TypeDesc t = type;

    // A native type is rebuilt from its id alone, which drops const and reference together. A
    // complex type must keep its description, so only its const is cleared.
    if (! t.isComplexType())
        t = TypeDesc (t.type);
    else
        t.isConst = false;

    return compiler->registerPool.acquireRegister (scope, t);
}

FunctionScope* findFunctionScope (BaseScope* s)
{
    for (; s != nullptr; s = s->getParent())
        if (s->getScopeType() == BaseScope::Function)
            if (auto* f = s->asFunctionScope())
                return f;

    return nullptr;
}

FunctionScope* findCompilingFunctionScope (BaseScope* s)
{
    // Only the nearest function scope is asked: when its function isn't open, the search doesn't
    // go on to an outer one.
    auto* f = findFunctionScope (s);
    return f != nullptr && f->asmFunction != nullptr ? f : nullptr;
}

Expression::Ptr cloneExpression (const Expression* e, const Statement::Location& l)
{
    if (e == nullptr)
        return nullptr;

    // The local holds the clone while the cast pointer becomes the returned one. A clone that is
    // no Expression gives null.
    auto copy = e->clone (l);
    return dynamic_cast<Expression*> (copy.get());
}

Statement* getRoot (Statement* s)
{
    while (s != nullptr && s->getParent() != nullptr)
        s = s->getParent();

    return s;
}

bool isFixedType (Types::ID t) noexcept
{
    switch (t)
    {
        case Types::Void:
        case Types::Float:
        case Types::Double:
        case Types::Integer:
        case Types::Block:
        case Types::Pointer: return true;
        default:             return false;
    }
}

bool isRefusedNativeCast (Types::ID source, Types::ID target) noexcept
{
    return (source == Types::Block && Types::isNumeric (target)) || (target == Types::Block && Types::isNumeric (source));
}

TypedValue convertConstant (const TypedValue& v, Types::ID target)
{
    const double d = v.toDouble();

    switch (target)
    {
        case Types::Integer:
        {
            // As the truncating conversion instruction does at run time: NaN and values beyond
            // the int range give INT_MIN, so that folding never changes a program's result.
            if (! (d > -2147483649.0 && d < 2147483648.0))
                return TypedValue (std::numeric_limits<int>::min());

            // Only values whose truncation fits get here: 2147483647.9 gives 2147483647 and -3.7
            // gives -3.
            return TypedValue (static_cast<int> (d));
        }
        case Types::Float:   return TypedValue (static_cast<float> (d));
        case Types::Double:  return TypedValue (d);
        case Types::Pointer: return TypedValue (nullptr, 0);
        default:             return TypedValue (block());
    }
}

} // namespace NodeHelpers
} // namespace Operations
} // namespace jit
} // namespace tumo
