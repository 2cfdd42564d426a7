#pragma once

#include "jit/parser/JitTokens.h"
#include "jit/syntax/ValueNodes.h"
#include "jit/types/FunctionSignature.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

class BinaryOp;

/** A definition with its initial value, or a store, plain ("=") or compound ("+=" and the
    others, held as the binary operator). Child 0 is the value, child 1 the target. */
class Assignment : public Expression,
                   public TypeDefinitionBase
{
public:
    enum TargetType
    {
        Variable = 0,
        Reference,
        Span,
        ClassMember,
        Other
    };

    Assignment (Location l, const Expression::Ptr& target, TokenType op, const Expression::Ptr& value, bool isFirstAssignment_);

    TypeDesc getTypeInfo() const override;
    WalkKind getWalkKind() const noexcept override { return WalkKind::Assignment; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;

    /** A class-level definition needs its value type's bytes of class data. */
    int getRequiredByteSize (BaseCompiler* compiler, BaseScope* scope) const override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }

    /** Adds "First" and "AssignmentType" (the operator text). */
    juce::ValueTree toValueTree() const override;
    juce::Array<QualifiedId> getInstanceIds() const override;

    TargetType getTargetType() const;
    VariableReference* getTargetVariable() const;

    /** The constant value of a class-level definition becomes the member's initial value (or a
        struct member's default). */
    void initialiseDefaultValue (BaseScope* scope);

    TokenType assignmentType;
    bool isFirstAssignment = false;

    /** The assignment operator of the target's complex type, when it has one that can be
        called or inlined (checked in pass 7); null for every other assignment, which is most
        of them: held inline, it made each assignment node a hundred bytes larger. */
    std::unique_ptr<FunctionSignature> complexAssignFunction;

private:
    /** The operation of "x = x op y" on a local number whose right side makes no call or
        store; else nullptr. */
    BinaryOp* getOperationOnTarget() const;
    void deduceAutoType (BaseCompiler* compiler, BaseScope* scope);
    void checkTypes (BaseCompiler* compiler);
    void generateCode (BaseCompiler* compiler, BaseScope* scope);
    static void releaseConsumedTemporary (AssemblyRegister& value);

    /** Whether the target, the register of this first assignment's local, may name its value's
        virtual register instead of a copy: the one check of both take-overs below. */
    bool mayTakeValueRegister (const AssemblyRegister& target) const;

    /** Any other used-up value (a conversion, a call) for a native local's first value: the local
        names its virtual register instead of a copy. */
    bool takeOverUsedUpValue (AssemblyRegister& target, AssemblyRegister& value);

    /** A local's definition from a temporary that nothing else holds: the local takes over the
        temporary's virtual register instead of a move. False (and nothing changes) otherwise. */
    bool takeOverOperationResult (AssemblyRegister& target, AssemblyRegister& value);
};

/** object.member: child 0 the object, child 1 the member (a variable or a method call). */
class DotOperator : public Expression
{
public:
    DotOperator (Location l, Expression::Ptr object, Expression::Ptr member);

    /** The member's type. */
    TypeDesc getTypeInfo() const override;
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    DotOperator* asDotOperator() noexcept final { return this; }

    Expression* getObject() const { return getSubExpr (0); }
    Expression* getMember() const { return getSubExpr (1); }

private:
    /** A member of class data that the loop being emitted holds in a register (LoopMembers)
        becomes this access's value in that register; false when it is not held. */
    bool useLoopMemberRegister (BaseCompiler* compiler, BaseScope* scope, AssemblyRegister& object, Expression& member,
                                const TypedSymbol& symbol);
};

} // namespace Operations
} // namespace jit
} // namespace tumo
