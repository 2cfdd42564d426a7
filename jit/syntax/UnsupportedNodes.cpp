/*
 * Implements syntax nodes that can be built, cloned and dumped but not compiled. Constructors add
 * the operands they are given as children; each clone makes a childless copy, which finishClone
 * then fills with the type and cloned children. Processing goes through one shared method, which
 * throws as soon as it is given a compiler.
 */
#include "jit/syntax/UnsupportedNodes.h"

namespace tumo
{
namespace jit
{
namespace Operations
{

void UnsupportedExpression::process (BaseCompiler* compiler, BaseScope* scope)
{
    Statement::process (compiler, scope);

    // A null compiler gets past this point without an error; with one, a Loop fails with "Can't
    // compile loops yet".
    if (compiler != nullptr)
        throwError (juce::String ("Can't compile ") + construct + " yet");
}

Statement::Ptr UnsupportedExpression::finishClone (UnsupportedExpression* copy) const
{
    // The Ptr takes hold of the copy first, so it is released if cloning a child throws.
    Statement::Ptr p (copy);
    // The Subscript constructor sets no type, so a type assigned later would be lost without this
    // line.
    copy->type = type;
    cloneChildren (p);
    return p;
}

Loop::Loop (Location l, const TypedSymbol& iterator_, Expression::Ptr target, Statement::Ptr body)
    : UnsupportedExpression (l, "loops"), iterator (iterator_)
{
    type = TypeDesc (Types::Void);

    // A null operand takes up no slot: without a target, the body becomes child 0 instead of child
    // 1.
    if (target != nullptr)
        addStatement (target.get());

    if (body != nullptr)
        addStatement (body);
}

// Both operands are null because finishClone adds the cloned children; passing them here too would
// add them twice.
Statement::Ptr Loop::clone (Location l) const { return finishClone (new Loop (l, iterator, nullptr, nullptr)); }

juce::Identifier Loop::getStatementId() const
{
    static const juce::Identifier id ("Loop");
    return id;
}

juce::ValueTree Loop::toValueTree() const
{
    auto v = Statement::toValueTree();
    v.setProperty ("Iterator", iterator.toString(), nullptr);
    return v;
}

// The base keeps only the raw pointer to the name, so it must be given text that outlives the
// node, as these literals do.
ControlFlowStatement::ControlFlowStatement (Location l, bool isBreak_)
    : UnsupportedExpression (l, isBreak_ ? "break" : "continue"), isBreak (isBreak_)
{
    type = TypeDesc (Types::Void);
}

juce::Identifier ControlFlowStatement::getStatementId() const
{
    static const juce::Identifier breakId ("break");
    static const juce::Identifier continueId ("continue");
    return isBreak ? breakId : continueId;
}

Subscript::Subscript (Location l, Expression::Ptr parentExpression, Expression::Ptr index)
    : UnsupportedExpression (l, "subscripts")
{
    if (parentExpression != nullptr)
        addStatement (parentExpression.get());

    if (index != nullptr)
        addStatement (index.get());
}

juce::Identifier Subscript::getStatementId() const
{
    static const juce::Identifier id ("Subscript");
    return id;
}

ComplexTypeDefinition::ComplexTypeDefinition (Location l, const juce::Array<QualifiedId>& ids_, const TypeDesc& definedType)
    : UnsupportedExpression (l, "complex-type variables"), ids (ids_)
{
    type = definedType;
}

Statement::Ptr ComplexTypeDefinition::clone (Location l) const
{
    auto* copy = new ComplexTypeDefinition (l, ids, type);
    // The initialiser list is a field and not a child, so cloneChildren would not carry it over.
    copy->initValues = initValues;
    return finishClone (copy);
}

juce::Identifier ComplexTypeDefinition::getStatementId() const
{
    static const juce::Identifier id ("ComplexTypeDefinition");
    return id;
}

juce::ValueTree ComplexTypeDefinition::toValueTree() const
{
    auto v = Statement::toValueTree();
    juce::StringArray names;

    for (const auto& i : ids)
        names.add (i.toString());

    v.setProperty ("Type", type.toString(), nullptr);
    // Ids a and b are written as the single string "a,b".
    v.setProperty ("Ids", names.joinIntoString (","), nullptr);

    if (initValues != nullptr)
        v.setProperty ("InitValues", initValues->toString(), nullptr);

    return v;
}

ClassStatement::ClassStatement (Location l, ComplexType::Ptr classType_, Statement::Ptr body)
    : UnsupportedExpression (l, "structs"), classType (classType_)
{
    type = TypeDesc (Types::Void);

    if (body != nullptr)
        addStatement (body);
}

// The copy refers to the same class type as the original; only the body is cloned.
Statement::Ptr ClassStatement::clone (Location l) const { return finishClone (new ClassStatement (l, classType, nullptr)); }

juce::Identifier ClassStatement::getStatementId() const
{
    static const juce::Identifier id ("ClassStatement");
    return id;
}

juce::ValueTree ClassStatement::toValueTree() const
{
    auto v = Statement::toValueTree();

    // Without a class type the property is left out, as there is nothing to call toString on.
    if (classType != nullptr)
        v.setProperty ("Type", classType->toString(), nullptr);

    return v;
}

} // namespace Operations
} // namespace jit
} // namespace tumo
