#include "jit/codegen/FunctionClass.h"

namespace tumo
{
namespace jit
{

juce::Identifier FunctionClass::getSpecialSymbol (SpecialSymbols s)
{
    switch (s)
    {
        case AssignOverload: return "operator=";
        case NativeTypeCast: return "type_cast";
        case Subscript:      return "operator[]";
        default:             return {};
    }
}

void FunctionClass::addFunction (FunctionSpec* f)
{
    if (f == nullptr)
        return;

    if (f->id.getNamespaces().isEmpty())
        f->id = classSymbol.getChildId (f->id.getIdentifier());

    functions.add (f);
}

void FunctionClass::addSubFunctionClass (FunctionClass* c)
{
    if (c != nullptr)
        subFunctionClasses.add (c);
}

juce::Array<QualifiedId> FunctionClass::getFunctionIds() const
{
    juce::Array<QualifiedId> ids;

    for (auto* f : functions)
        ids.add (f->id);

    return ids;
}

FunctionClass* FunctionClass::getSubFunctionClass (const QualifiedId& id) const
{
    for (auto* c : subFunctionClasses)
        if (c->classSymbol == id)
            return c;

    return nullptr;
}

bool FunctionClass::hasFunction (const QualifiedId& id) const
{
    if (id == classSymbol)
        return true;

    if (id.getParent() == classSymbol)
        for (auto* f : functions)
            if (f->id == id)
                return true;

    for (auto* c : subFunctionClasses)
        if (c->hasFunction (id))
            return true;

    return false;
}

void FunctionClass::addMatchingFunctions (juce::Array<FunctionSpec>& matches, const QualifiedId& id) const
{
    if (id.getParent() == classSymbol)
    {
        for (auto* f : functions)
            if (f->id == id)
                matches.add (*f);

        return;
    }

    for (auto* c : subFunctionClasses)
        c->addMatchingFunctions (matches, id);
}

FunctionSpec FunctionClass::getSpecialFunction (SpecialSymbols s, const TypeDesc& returnType, const juce::Array<TypeDesc>& argTypes) const
{
    const auto id = classSymbol.getChildId (getSpecialSymbol (s));

    if (! hasFunction (id))
        return {};

    juce::Array<FunctionSpec> matches;
    addMatchingFunctions (matches, id);

    for (const auto& f : matches)
        if (f.matchesArgumentTypes (returnType, argTypes))
            return f;

    return {};
}

FunctionSpec& FunctionClass::createSpecialFunction (SpecialSymbols s)
{
    auto* f = new FunctionSpec();
    f->id = classSymbol.getChildId (getSpecialSymbol (s));
    addFunction (f);
    return *f;
}

} // namespace jit
} // namespace tumo
