#pragma once

#include "jit/parser/JitTokens.h"
#include "jit/syntax/Statement.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

class VariableReference;

/** An arithmetic operator ("+", "-", "*", "/", "%") or a logic one ("&&", "||", evaluated with
    short circuit). The result takes over a temporary of the left operand when it can. */
class BinaryOp : public Expression
{
public:
    BinaryOp (Location l, const Expression::Ptr& left, const Expression::Ptr& right, TokenType op_);

    /** The left operand's type. */
    TypeDesc getTypeInfo() const override;
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "OpType" and "UseTempRegister". */
    juce::ValueTree toValueTree() const override;

    bool isLogicOp() const noexcept { return op == JitTokens::logicalAnd || op == JitTokens::logicalOr; }

    TokenType op;

    /** Set when the result needed a register of its own (made in pass 14). */
    bool usesTempRegister = false;

    /** Set when the result went into the register of a local read here for the last time (the
        left operand, or the one an operation down the left side worked on in place). */
    bool worksInPlace = false;

    /** The left operand is a plain local that its block marked as read here for the last time:
        its register may take the result. */
    static bool isDyingLocal (const VariableReference* ref, const AssemblyRegister& left, const AssemblyRegister& right);
};

/** One of the six comparisons; yields int 0 or 1. */
class Compare : public Expression
{
public:
    Compare (Location l, const Expression::Ptr& left, const Expression::Ptr& right, TokenType op_);

    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Integer); }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "OpType". */
    juce::ValueTree toValueTree() const override;

    TokenType op;
};

/** "!" on an int truth value. */
class LogicalNot : public Expression
{
public:
    LogicalNot (Location l, const Expression::Ptr& operand);

    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Integer); }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }
};

/** Unary "-". */
class Negation : public Expression
{
public:
    Negation (Location l, Expression::Ptr operand);

    TypeDesc getTypeInfo() const override;
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }
};

/** condition ? a : b. Only the chosen value's code runs. */
class TernaryOp : public Expression,
                  public BranchingStatement
{
public:
    TernaryOp (Location l, const Expression::Ptr& condition, const Expression::Ptr& trueValue, const Expression::Ptr& falseValue);

    TypeDesc getTypeInfo() const override { return resultType; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Unset until pass 7 decides the common type of the two values. */
    TypeDesc resultType;
};

/** An operator with one operand. */
class UnaryOp : public Expression
{
public:
    UnaryOp (Location l, Expression::Ptr operand);
};

/** "++" and "--", prefix (the new value) or postfix (the old value), on an int target. */
class Increment : public UnaryOp
{
public:
    Increment (Location l, Expression::Ptr target, bool isPreInc_, bool isDecrement_);

    TypeDesc getTypeInfo() const override;
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "IsPre" and "IsDec". */
    juce::ValueTree toValueTree() const override;

    bool isPreInc = false;
    bool isDecrement = false;
};

} // namespace Operations
} // namespace jit
} // namespace tumo
