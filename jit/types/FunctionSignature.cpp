#include "jit/types/FunctionSignature.h"

namespace tumo
{
namespace jit
{

void FunctionSignature::addArg (const Identifier& name, const TypeDesc& type)
{
    args.add (TypedSymbol (id.getChildId (name), type));
}

TypedSymbol FunctionSignature::addArgs (int index, Types::ID type) const
{
    return TypedSymbol (id.getChildId ("Param" + juce::String (index)), TypeDesc (type));
}

void FunctionSignature::setDescription (const juce::String& text, const juce::StringArray& parameterNames)
{
    description = text;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& name = parameterNames[i];

        if (name.isNotEmpty())
        {
            QualifiedId plain;
            plain.push (name);
            args.getReference (i).id = plain;
        }
    }
}

namespace
{
// One argument position of the argument rule: Void and unset spec types accept anything.
bool specArgumentAccepts (const TypeDesc& spec, const TypeDesc& given)
{
    if (spec.type == Types::Void || spec.type == Types::Dynamic)
        return true;

    if (spec.complexType != nullptr)
        return given.complexType != nullptr && ComplexType::isSameType (*spec.complexType, *given.complexType);

    return spec.type == given.type;
}

// The strict rule of spec-to-spec matching: a complex type of `mine` needs the same complex type.
bool specTypesMatchStrictly (const TypeDesc& mine, const TypeDesc& theirs)
{
    if (mine.complexType != nullptr)
        return theirs.complexType != nullptr && ComplexType::isSameType (*mine.complexType, *theirs.complexType);

    return mine.type == theirs.type;
}
} // namespace

bool FunctionSignature::matchesArgumentTypes (const juce::Array<TypeDesc>& argTypes) const
{
    if (argTypes.size() != args.size())
        return false;

    for (int i = 0; i < args.size(); ++i)
        if (! specArgumentAccepts (args.getReference (i).typeInfo, argTypes.getReference (i)))
            return false;

    return true;
}

bool FunctionSignature::matchesArgumentTypes (const TypeDesc& r, const juce::Array<TypeDesc>& argTypes) const
{
    if (r.complexType != nullptr)
    {
        if (returnType.complexType == nullptr || ! ComplexType::isSameType (*r.complexType, *returnType.complexType))
            return false;
    }
    else if (r.type != returnType.type)
    {
        return false;
    }

    return matchesArgumentTypes (argTypes);
}

bool FunctionSignature::matchesArgumentTypes (Types::ID r, const juce::Array<Types::ID>& argTypes) const
{
    if (r != returnType.type)
        return false;

    juce::Array<TypeDesc> plain;

    for (auto t : argTypes)
        plain.add (TypeDesc (t));

    return matchesArgumentTypes (plain);
}

bool FunctionSignature::matchesArgumentTypes (const FunctionSignature& other, bool checkReturnType) const
{
    if (checkReturnType)
    {
        if (other.returnType.complexType != nullptr)
        {
            if (returnType.complexType == nullptr || ! ComplexType::isSameType (*returnType.complexType, *other.returnType.complexType))
                return false;
        }
        else if (returnType.type != other.returnType.type)
        {
            return false;
        }
    }

    if (args.size() != other.args.size())
        return false;

    for (int i = 0; i < args.size(); ++i)
        if (! specTypesMatchStrictly (args.getReference (i).typeInfo, other.args.getReference (i).typeInfo))
            return false;

    return true;
}

juce::String FunctionSignature::getSignature (const juce::StringArray& parameterNames) const
{
    juce::String s;
    s << returnType.toString() << " " << id.toString();

    if (! templateParameters.isEmpty())
    {
        s << "<";

        for (int i = 0; i < templateParameters.size(); ++i)
        {
            const auto& p = templateParameters.getReference (i);
            const auto hasType = p.type.type != Types::Void && p.type.type != Types::Dynamic;
            s << (hasType ? p.type.toString() : juce::String (p.constant));
            s << (i == templateParameters.size() - 1 ? ">" : ", ");
        }
    }

    s << "(";

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args.getReference (i);

        if (i > 0)
            s << ", ";

        s << a.typeInfo.toString();

        auto name = parameterNames[i];

        if (name.isEmpty())
            name = a.id.toString();

        if (name.isNotEmpty())
            s << " " << name;
    }

    return s + ")";
}

void FunctionSignature::swapWith (FunctionSignature& other) noexcept
{
    description.swapWith (other.description);
    std::swap (id, other.id);
    std::swap (objectPointer, other.objectPointer);
    std::swap (functionPointer, other.functionPointer);
    std::swap (returnType, other.returnType);
    templateParameters.swapWith (other.templateParameters);
    args.swapWith (other.args);
    codeToInsert.swapWith (other.codeToInsert);
    std::swap (inliner, other.inliner);
    std::swap (takesDataBlock, other.takesDataBlock);
}

} // namespace jit
} // namespace tumo
