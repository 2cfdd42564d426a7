#include "jit/types/FunctionSpec.h"

namespace tumo
{
namespace jit
{

void FunctionSpec::addArg (const juce::Identifier& name, const TypeDesc& type)
{
    args.add (TypedSymbol (id.getChildId (name), type));
}

TypedSymbol FunctionSpec::addArgs (int index, Types::ID type) const
{
    return TypedSymbol (id.getChildId ("Param" + juce::String (index)), TypeDesc (type));
}

void FunctionSpec::setDescription (const juce::String& text, const juce::StringArray& parameterNames)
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

void FunctionSpec::swapWith (FunctionSpec& other) noexcept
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
}

} // namespace jit
} // namespace tumo
