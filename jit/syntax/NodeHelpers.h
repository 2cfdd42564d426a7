#pragma once

#include "jit/codegen/AsmCodeGenerator.h"
#include "jit/compiler/BaseCompiler.h"
#include "jit/scopes/BaseScope.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

/** What the nodes share for their pass work. */
namespace NodeHelpers
{
inline bool isPass (BaseCompiler* compiler, BaseCompiler::Pass p) noexcept
{
    return compiler != nullptr && compiler->getCurrentPass() == p;
}

/** The asmjit compiler of the function being compiled; a located error at the node when no
    function is open. */
asmjit::x86::Compiler& getAsmCompiler (const Statement& node, BaseCompiler* compiler);

/** A stack slot of the function being compiled for an object of that size and alignment
    (each at least 1), counted against `BaseCompiler::maxStackBytesPerFunction`: beyond it the
    located error "Stack frame too large" at the node. */
asmjit::x86::Mem newObjectStackSlot (const Statement& node, BaseCompiler* compiler, uint64_t size, uint64_t alignment);

/** A generator for the node's operation in that native type, failing at the node's location. */
AsmCodeGenerator makeGenerator (const Statement& node, BaseCompiler* compiler, Types::ID type);

/** A register of that type for a result: not const, not a reference, the complex type kept. */
AssemblyRegister::Ptr acquireResultRegister (BaseCompiler* compiler, BaseScope* scope, const TypeDesc& type);

/** The nearest scope from s outward (s included) that is a function body; null when none. */
FunctionScope* findFunctionScope (BaseScope* s);

/** The function scope whose function is being compiled (its asmjit function is open). */
FunctionScope* findCompilingFunctionScope (BaseScope* s);

/** A copy of the expression at the location; null for null. */
Expression::Ptr cloneExpression (const Expression* e, const Statement::Location& l);

/** The root of the tree the node lies in. */
Statement* getRoot (Statement* s);

/** Whether the type id is one of void, float, double, int, block and pointer. */
bool isFixedType (Types::ID t) noexcept;

/** Whether a conversion between the two native ids has no meaning: a block and a number. A
    cast between them would read the block record's pointer bits as the number, or the reverse. */
bool isRefusedNativeCast (Types::ID source, Types::ID target) noexcept;

/** A value converted to another native type through a double: int truncated toward zero,
    float rounded, double unchanged; a pointer target gives a zero pointer, any other an empty
    block. */
TypedValue convertConstant (const TypedValue& v, Types::ID target);

/** The effective native id of a type: Pointer for a complex type. */
inline Types::ID nativeIdOf (const TypeDesc& t) noexcept { return t.isComplexType() ? Types::Pointer : t.type; }

/** Not Dynamic, or a complex type. */
inline bool isSet (const TypeDesc& t) noexcept { return t.isComplexType() || t.type != Types::Dynamic; }

/** A float, double or int held by value: no complex type, no reference. */
inline bool isNativeValueType (const TypeDesc& t) noexcept { return ! t.isComplexType() && ! t.isRef && Types::isNumeric (t.type); }
} // namespace NodeHelpers

} // namespace Operations
} // namespace jit
} // namespace tumo
