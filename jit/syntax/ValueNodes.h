#pragma once

#include "jit/syntax/Statement.h"

#include <cstdint>
#include <memory>

namespace tumo
{
namespace jit
{

namespace Operations
{

/** A literal. Its register is made only when the code is generated: a constant-pool entry, or
    an int immediate. */
class Immediate : public Expression
{
public:
    Immediate (Location l, const TypedValue& v) : Expression (l), value (v) {}

    /** Const, no reference, the value's type. */
    TypeDesc getTypeInfo() const override { return TypeDesc (value.getType(), true, false); }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override { return new Immediate (l, value); }
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }
    juce::ValueTree toValueTree() const override;
    bool isConstExpr() const override { return true; }
    TypedValue getConstExprValue() const override { return value; }

    TypedValue value;
};

/** A use of a name: a variable, parameter, class member, member of an object, constant or
    built-in object. Binding in pass 4 decides what the name stands for; the code-generation
    passes decide where the value lives. */
class VariableReference final : public Expression,
                                public SymbolStatement
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<VariableReference>;

    VariableReference (Location l, const TypedSymbol& s) : Expression (l), SymbolStatement (s) {}
    VariableReference (Location l, TypedSymbol&& s) : Expression (l), SymbolStatement (std::move (s)) {}

    TypeDesc getTypeInfo() const override { return symbol.typeInfo; }
    WalkKind getWalkKind() const noexcept override { return WalkKind::Reference; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override { return new VariableReference (l, symbol); }
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }
    juce::ValueTree toValueTree() const override;

    /** A symbol that carries a constant value (a type id other than Void). */
    bool isConstExpr() const override { return symbol.constExprValue.getType() != Types::Void; }
    TypedValue getConstExprValue() const override { return symbol.constExprValue; }

    /** The operator of the assignment this reference is the target of ("=", or the binary
        operator of a compound form), "+" or "-" under an increment, else "void". */
    juce::String getWriteAccessType() const;

    /** getWriteAccessType() without a string made of it, null for "void": the branches and the
        code of class variables ask it of every reference they meet. */
    const char* getWriteAccess() const noexcept;

    /** Whether getWriteAccessType() is other than "void". */
    bool isWritten() const noexcept { return getWriteAccess() != nullptr; }

    /** Whether no reference to the same variable comes before this one in pre-order of the
        tree. With a compiler in register allocation or code generation, the answer comes from
        one walk of the tree per pass. */
    bool isFirstReferenceInTree (BaseCompiler* compiler = nullptr) const;

    /** Enters this reference in the compiler's first-reference table unless its variable has
        one: a walk that meets the whole tree in pre-order anyway fills the table with it. */
    void addToFirstReferences (BaseCompiler& compiler) const;

    /** The references to the same id in the tree that write it. */
    int getNumWriteAccesses() const;

    // The flags and the index fill the symbol's tail padding (a reference is the most frequent
    // node).
    bool isDefinition = false;

    /** Set while its block emits the code: the left operand of the operation a local is
        defined from, naming a local of the block that the rest of the block never reads. */
    bool isLastUse = false;

    /** Set where the parser resolved the name to an existing symbol of a kind other than a
        constant. A namespace holds one symbol per id and keeps it, with its kind, for the whole
        compile (a kind only ever changes to a function), so binding needs no look-up to know
        the name is no constant. Copies leave it unset and look. */
    bool namesNoConstant = false;

    // Short, so that it and the flags share the symbol's tail padding: a function has at most a
    // handful of parameters.
    std::int16_t parameterIndex = -1;
    juce::WeakReference<BaseScope> variableScope;

    /** How a member access reaches its member: an int member offset inside its object, or a
        Pointer to class data with the size of the object's type; the object's type; the
        expression that yields the object, if any. */
    struct ObjectAccess
    {
        TypedValue address;
        juce::WeakReference<ComplexType> type;
        Expression::Ptr expression;
    };

    /** Void for a reference that is no member access. */
    const TypedValue& getObjectAddress() const noexcept;
    Expression* getObjectExpression() const noexcept { return object != nullptr ? object->expression.get() : nullptr; }

private:
    // Made by the first binding that finds a member: most references name a local, a parameter
    // or a class variable, and held inline these fields were a seventh of every reference.
    std::unique_ptr<ObjectAccess> object;
    ObjectAccess& getObjectAccess();

    void bindName (BaseCompiler* compiler, BaseScope* scope);

    /** A parameter or local of an inlined body; false for every other name. */
    bool bindInsideInlinedBody (BaseCompiler* compiler, BaseScope* scope);
    void allocateRegister (BaseCompiler* compiler, BaseScope* scope);
    void generateCode (BaseCompiler* compiler, BaseScope* scope);
    bool isInsideConditionalBranch() const;

    /** Inside a branch, a loop, a ternary's values or the right side of "&&" and "||": code
        here may be skipped. */
    bool isOnConditionalPath() const;
};

/** The node as a reference, null for any other node or none: one virtual call, where a cached
    cast cost some thirty instructions at each of the nodes the passes ask it of. */
inline VariableReference* asReference (Statement* s) noexcept
{
    return s != nullptr && s->getWalkKind() == Statement::WalkKind::Reference ? static_cast<VariableReference*> (s) : nullptr;
}

/** A value of the given type at a byte offset from the object its base expression yields. */
class MemoryReference : public Expression
{
public:
    MemoryReference (Location l, Expression::Ptr base, const TypeDesc& t, int offset_);

    TypeDesc getTypeInfo() const override { return type; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;
    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    bool mayActWhileResolving() const noexcept override { return false; }
    juce::ValueTree toValueTree() const override;

    int offset = 0;
    TypeDesc type;
};

} // namespace Operations
} // namespace jit
} // namespace tumo
