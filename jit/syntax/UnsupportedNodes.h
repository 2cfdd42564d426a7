#pragma once

#include "jit/syntax/Statement.h"
#include "jit/types/ComplexType.h"
#include "jit/types/InitialiserList.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

/** The base of the nodes the parser builds for constructs the compiler cannot translate yet
    (loops, loop control, subscripts, structs and complex-type variables). They dump like
    every node; processing one in any pass fails at its location with "Can't compile " and the
    construct's name, so a program using them is refused with a located error. */
class UnsupportedExpression : public Expression
{
public:
    UnsupportedExpression (Location l, const char* constructName) : Expression (l), construct (constructName) {}

    TypeDesc getTypeInfo() const override { return type; }
    void process (BaseCompiler* compiler, BaseScope* scope) override;

    TypeDesc type;

protected:
    Statement::Ptr finishClone (UnsupportedExpression* copy) const;

private:
    const char* construct;
};

/** for (Type name : target) body: children target and body. */
class Loop : public UnsupportedExpression
{
public:
    Loop (Location l, const TypedSymbol& iterator_, Expression::Ptr target, Statement::Ptr body);

    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    juce::ValueTree toValueTree() const override;

    TypedSymbol iterator;
};

/** break or continue. */
class ControlFlowStatement : public UnsupportedExpression
{
public:
    ControlFlowStatement (Location l, bool isBreak_);

    Statement::Ptr clone (Location l) const override { return finishClone (new ControlFlowStatement (l, isBreak)); }
    juce::Identifier getStatementId() const override;

    bool isBreak;
};

/** parent[index]: children parent and index. */
class Subscript : public UnsupportedExpression
{
public:
    Subscript (Location l, Expression::Ptr parentExpression, Expression::Ptr index);

    Statement::Ptr clone (Location l) const override { return finishClone (new Subscript (l, nullptr, nullptr)); }
    juce::Identifier getStatementId() const override;
};

/** Type a, b = init; of a complex type: an initialiser list or an expression child. */
class ComplexTypeDefinition : public UnsupportedExpression
{
public:
    ComplexTypeDefinition (Location l, const juce::Array<QualifiedId>& ids_, const TypeDesc& definedType);

    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    juce::ValueTree toValueTree() const override;

    juce::Array<QualifiedId> ids;
    InitialiserList::Ptr initValues;
};

/** A struct definition with its class-level body as the child. */
class ClassStatement : public UnsupportedExpression
{
public:
    ClassStatement (Location l, ComplexType::Ptr classType_, Statement::Ptr body);

    Statement::Ptr clone (Location l) const override;
    juce::Identifier getStatementId() const override;
    juce::ValueTree toValueTree() const override;

    ComplexType::Ptr classType;
};

} // namespace Operations
} // namespace jit
} // namespace tumo
