#include "jit/types/TypeDesc.h"

#include "jit/types/SpanType.h"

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

    return ! ComplexType::isSameType (*complexType, *other.complexType);
}

size_t TypeDesc::getRequiredByteSize() const
{
    return complexType != nullptr ? complexType->getByteSize() : Types::Helpers::getTypeSize (type);
}

size_t TypeDesc::getRequiredAlignment() const
{
    return complexType != nullptr ? complexType->getAlignment() : Types::Helpers::getTypeSize (type);
}

size_t TypeDesc::getRequiredStride() const
{
    if (complexType == nullptr)
        return Types::getNativeSize (type);

    return ComplexType::alignOffset (complexType->getByteSize(), complexType->getAlignment());
}

bool TypeDesc::isSimdType() const
{
    if (auto* span = getTypedIfComplexType<SpanType>())
    {
        const auto element = span->getElementType();
        return element.complexType == nullptr && element.type == Types::Float && span->getNumElements() == 4;
    }

    return false;
}

InitialiserList::Ptr TypeDesc::makeDefaultInitialiserList() const
{
    if (complexType != nullptr)
        return complexType->makeDefaultInitialiserList();

    return InitialiserList::makeSingleList (TypedValue (juce::var (0.0), type));
}

} // namespace jit
} // namespace tumo
