#include "jit/types/TypeDesc.h"

namespace tumo
{
namespace jit
{

juce::String TypeDesc::toString() const
{
    juce::String s;

    if (isConst)
        s << "const ";

    if (complexType != nullptr)
        return s + complexType->getDisplayName();

    s << Types::Helpers::getTypeName (type);

    if (isRef)
        s << "&";

    return s;
}

bool TypeDesc::operator!= (const TypeDesc& other) const
{
    if (complexType == nullptr)
        return type != other.type;

    if (other.complexType == nullptr)
        return true;

    return complexType->hash() != other.complexType->hash();
}

size_t TypeDesc::getRequiredByteSize() const
{
    return complexType != nullptr ? complexType->getByteSize() : Types::Helpers::getTypeSize (type);
}

size_t TypeDesc::getRequiredAlignment() const
{
    return complexType != nullptr ? complexType->getAlignment() : Types::Helpers::getTypeSize (type);
}

InitialiserList::Ptr TypeDesc::makeDefaultInitialiserList() const
{
    if (complexType != nullptr)
        return complexType->makeDefaultInitialiserList();

    return InitialiserList::makeSingleList (TypedValue (juce::var (0.0), type));
}

} // namespace jit
} // namespace tumo
