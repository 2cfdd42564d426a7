#pragma once

#include "jit/types/TypeDesc.h"

namespace tumo
{
namespace jit
{

/** dyn<T>: a view of elements that live elsewhere. Its value is a 16-byte record laid out like a
    block: a 32-bit word (0), the element count (signed 32-bit) and the address of element 0.
    Elements lie one stride apart, the same stride a span of the element uses, so a dyn made from
    a span reads exactly the span's elements. Always held by a ComplexType::Ptr. */
class DynType : public ComplexType
{
public:
    explicit DynType (const TypeDesc& elementType);

    /** The distance between two elements (TypeDesc::getRequiredStride). */
    size_t getElementSize() const { return elementType.getRequiredStride(); }
    TypeDesc getElementType() const { return elementType; }

    size_t getByteSize() const override { return 16; }
    size_t getAlignment() const override { return 8; }

    /** "size: ", "data: " with their absolute addresses, then the elements (none when the count is
        0 or less, or the data pointer is null). */
    void dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const override;

    /** Child 0 is the data address (a pointer), child 1 the count (an int); a missing child
        leaves its field unchanged. Fails with "type mismatch at index I: <type>" for a value of
        another type, writing nothing. */
    juce::Result initialiseMemory (void* data, InitialiserList::Ptr values) override;

    /** A null pointer and a count of 0, the pointer first. */
    InitialiserList::Ptr makeDefaultInitialiserList() const override;

    /** A dyn holds no instances itself. */
    bool forEachInstance (const InstanceFunction&, Ptr, void*) override { return false; }

    /** "DynFunctions": operator= (from a span) and size. */
    juce::ReferenceCountedObjectPtr<FunctionClass> createFunctionClass() override;

    /** "dyn<", the element type's text, ">". */
    juce::String toString() const override { return "dyn<" + elementType.toString() + ">"; }

    /** Byte offsets of the record's fields. */
    static constexpr int countOffset = 4;
    static constexpr int dataOffset = 8;

private:
    TypeDesc elementType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynType)
};

} // namespace jit
} // namespace tumo
