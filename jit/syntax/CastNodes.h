#pragma once

#include "jit/syntax/Statement.h"
#include "jit/types/FunctionSignature.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

/** Converts its operand to a native type: disappears when the operand already has it, calls a
    complex type's own conversion ("type_cast") when it has one, else emits the conversion. */
class Cast : public Expression
{
public:
    Cast (Location l, const Expression::Ptr& operand, Types::ID target);

    TypeDesc getTypeInfo() const override { return targetType; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "Source" and "Target", the native type names of the operand and the target. */
    juce::ValueTree toValueTree() const override;

    FunctionSignature complexCastFunction;
    TypeDesc targetType;

    /** Why the cast is there ("Implicit cast" for one the typing added); only a cast has one,
        so that every other expression node is a pointer smaller. */
    juce::String comment;

    /** Set when the result is a converted native value in a register of the cast's own (made
        in pass 14), which nothing else names. */
    bool madeTemporary = false;
};

/** Sees a span of floats whose length is a multiple of 4 as a span of float4: no code, the
    operand's register is shared. */
class CastedSimd : public Expression
{
public:
    CastedSimd (Location l, Expression::Ptr spanOperand);

    TypeDesc getTypeInfo() const override { return type; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;

    /** A copy with a clone of the operand and the same type, so that a function using it can
        be copied for inlining. */
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;

    /** Unset until pass 4, then a reference to the span of float4. */
    TypeDesc type;
};

} // namespace Operations
} // namespace jit
} // namespace tumo
