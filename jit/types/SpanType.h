#pragma once

#include "jit/types/TypeDesc.h"

namespace tumo
{
namespace jit
{

/** span<T, N>: N elements of one native or complex type stored in place, one after the other at
    the element's stride (its size rounded up to its alignment). A span takes its alignment from
    its element, so span<float, 4> is aligned to 4 bytes only: code that moves such a value as a
    vector must use unaligned loads and stores. Always held by a ComplexType::Ptr. */
class SpanType : public ComplexType
{
public:
    /** A negative count is taken as 0. A span of a native element is finalised at once. */
    SpanType (const TypeDesc& elementType, int numElements);

    /** The distance between two elements (TypeDesc::getRequiredStride). */
    size_t getElementSize() const { return elementType.getRequiredStride(); }

    int getNumElements() const noexcept { return numElements; }
    TypeDesc getElementType() const { return elementType; }

    /** True when the descriptor holds a span of exactly four native floats. */
    static bool isSimdType (const TypeDesc& t) { return t.isSimdType(); }

    size_t getByteSize() const override { return getElementSize() * static_cast<size_t> (numElements); }
    size_t getAlignment() const override { return elementType.getRequiredAlignment(); }
    void finaliseLayout() override;
    void dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const override;

    /** One value for every element, or as many values as elements. Fails with "initialiser list
        size mismatch. Expected: N, Actual: M" or "type mismatch at index I: <type>". */
    juce::Result initialiseMemory (void* data, InitialiserList::Ptr values) override;

    InitialiserList::Ptr makeDefaultInitialiserList() const override;
    bool forEachInstance (const InstanceFunction& f, Ptr target, void* data) override;

    /** "SpanFunctions": operator[] (left empty: subscripts are compiled by the subscript
        itself) and size, whose inliner stands for the element count. */
    juce::ReferenceCountedObjectPtr<FunctionClass> createFunctionClass() override;

    /** "span<", the element type's text, ", ", the count, ">". */
    juce::String toString() const override;

private:
    void* getElementAddress (void* data, int index) const noexcept { return static_cast<char*> (data) + getElementSize() * static_cast<size_t> (index); }

    TypeDesc elementType;
    int numElements = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpanType)
};

} // namespace jit
} // namespace tumo
