#pragma once

#include "jit/types/TypeDesc.h"

namespace tumo
{
namespace jit
{

/** wrap<N>: an int index that always lies in 0 .. N - 1. Every value it receives is reduced by
    floor modulo (wrap<5> given -1 holds 4), so a subscript through it never leaves a span of at
    least N elements. Its value is one 32-bit int. Always held by a ComplexType::Ptr. */
class WrapType : public ComplexType
{
public:
    /** Finalised at once. */
    explicit WrapType (int limit);

    int getLimit() const noexcept { return limit; }

    /** The value reduced into 0 .. limit - 1 by floor modulo (for a power of two the same as a
        bitwise and with limit - 1); 0 for a limit below 1. The code generator's assignment
        computes the same. */
    static int wrapIndex (int value, int limit) noexcept;

    size_t getByteSize() const override { return 4; }

    /** 0: structs and spans lay a wrapped index out without padding (see alignOffset). */
    size_t getAlignment() const override { return 0; }

    /** The index in decimal and a line break. */
    void dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const override;

    /** Exactly one value, turned into an int (floats and doubles truncated) and wrapped. Fails
        with "Can't initialise with more than one value" for any other count, and for a limit
        below 1 with "Can't wrap an index to wrap<N>". */
    juce::Result initialiseMemory (void* data, InitialiserList::Ptr values) override;

    InitialiserList::Ptr makeDefaultInitialiserList() const override { return InitialiserList::makeSingleList (TypedValue (0)); }
    bool forEachInstance (const InstanceFunction&, Ptr, void*) override { return false; }

    /** "WrapOperators": operator= (current, newValue) and type_cast to int. */
    juce::ReferenceCountedObjectPtr<FunctionClass> createFunctionClass() override;

    /** An index may become an int; anything else follows the base rule. */
    bool canCastTo (Types::ID otherType, Ptr otherComplexType) const override;

    juce::String toString() const override { return "wrap<" + juce::String (limit) + ">"; }

private:
    int limit;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WrapType)
};

} // namespace jit
} // namespace tumo
