#pragma once

#include "jit/syntax/Statement.h"

#include <memory>

namespace tumo
{
namespace jit
{

class RegisterScope;

namespace Operations
{

class InlinedArgument;

/** Emits the statements of a block or function body in order (pass 14), handing the register
    of each native local the block defines on to later values once the last statement that
    names it is emitted: a long body then needs a few virtual registers instead of one per
    local, which keeps asmjit's allocator (whose checks run over every virtual register at
    every instruction) linear in the body. A block that defines a reference keeps its locals
    (the reference shares its value's virtual register), and so does a statement holding a
    return (an inlined body hands its value's register to the caller). */
void emitStatementsReleasingLocals (Statement& block, BaseCompiler* compiler, BaseScope* scope, int firstToEmit = 0);

/** Statements in braces, run in a register scope of their own; also the body of an inlined
    function, whose value is the register its return statement hands over. */
class StatementBlock : public Expression,
                       public ScopeStatementBase
{
public:
    StatementBlock (Location l, const QualifiedId& scopeId_);
    ~StatementBlock() override;

    TypeDesc getTypeInfo() const override { return returnType; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;

    /** "InlinedFunction" for an inlined body, else "StatementBlock". */
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "ScopeId". */
    juce::ValueTree toValueTree() const override;

    /** True when every statement is constant (an empty block too). */
    bool isConstExpr() const override;

    /** The last statement's constant; an empty block value otherwise. */
    TypedValue getConstExprValue() const override;

    /** A class scope as it is, and so the given scope of a block that shares it; otherwise the
        block's own scope, made at the first call below the given scope and kept. */
    BaseScope* createOrGetBlockScope (BaseScope* scope);

    /** Binds a parameter of an inlined body (index -1: the object of a member call) to the
        value the call passes: a new argument node at the block's location, inserted after the
        arguments bound before it (they run in that order, before the body). */
    void addInlinedParameter (int index, const TypedSymbol& symbol, Expression::Ptr value);

    /** The argument node among the children that binds the parameter id; null when none. */
    InlinedArgument* findInlinedParameter (const QualifiedId& id) const;

    std::unique_ptr<RegisterScope> blockScope;
    bool isInlinedFunction = false;

    /** A block made around statements of an enclosing block (the else branch the inliner pass
        makes of the statements after a returning if): their names were declared, and may
        already be bound, in the enclosing block's scope, so the block opens none of its own. */
    bool usesEnclosingScope = false;

    /** An inlined body's end: a return before it jumps there (made while the code is emitted). */
    asmjit::Label endLabel;

    /** While its code is emitted: an inlined body with a return that jumps to its end. Its class
        data is set up before the body, so that it holds its value on the path of that return too. */
    bool emitsEarlyReturn = false;
};

/** A statement without code. */
class Noop : public Expression
{
public:
    explicit Noop (Location l) : Expression (l) {}

    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Void); }
    Statement::Ptr clone (Location l) const override { return new Noop (l); }
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }
};

/** if (condition) a; else b; the condition must be an int truth value. */
class IfStatement : public Statement,
                    public ConditionalBranch,
                    public BranchingStatement
{
public:
    IfStatement (Location l, const Expression::Ptr& condition, const Statement::Ptr& trueBranch, const Statement::Ptr& falseBranch);

    TypeDesc getTypeInfo() const override { return TypeDesc (Types::Void); }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    // Asked in every pass over the node: a failing dynamic_cast walked the whole hierarchy.
    Expression* getCondition() const
    {
        auto* c = getChildPointer (0);
        return c != nullptr ? c->asExpression() : nullptr;
    }
};

/** Returns from the function, or, inside an inlined body, hands its value to the body. */
class ReturnStatement : public Expression
{
public:
    ReturnStatement (Location l, const Expression::Ptr& value);

    /** The return type of the enclosing function body or block; unset when there is none. */
    TypeDesc getTypeInfo() const override;
    WalkKind getWalkKind() const noexcept override { return WalkKind::Return; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;

    /** "InlinedReturnValue" inside an inlined body, else "ReturnStatement". */
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "Type". */
    juce::ValueTree toValueTree() const override;
    bool isConstExpr() const override;
    TypedValue getConstExprValue() const override;

    bool isVoid() const { return NodeTypeOf (getTypeInfo()) == Types::Void; }
    ScopeStatementBase* findRoot() const;
    StatementBlock* findInlinedRoot() const;

    /** Nothing of the inlined body follows the return: it needs no jump to the body's end. */
    bool endsInlinedBody (const StatementBlock& root) const;

private:
    /** Hands the value to the inlined body's register and jumps to its end unless nothing
        follows. */
    void emitInlinedReturn (BaseCompiler* compiler, BaseScope* scope, StatementBlock& root);

    static Types::ID NodeTypeOf (const TypeDesc& t) { return t.isComplexType() ? Types::Pointer : t.type; }
};

/** Sets up, before a branch or loop is emitted, the registers of class members that the
    subtree reaches first in the whole tree, so that both paths share them. */
void preallocateVariableRegistersBeforeBranching (Statement::Ptr branch, BaseCompiler* compiler, BaseScope* scope);

} // namespace Operations
} // namespace jit
} // namespace tumo
