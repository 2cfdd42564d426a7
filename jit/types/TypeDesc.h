#pragma once

#include "jit/types/ComplexType.h"

namespace tumo
{
namespace jit
{

/** A type descriptor: const and reference flags, a native type id and, for complex types, the
    type object (the id is then always Pointer). The default is (not const, not a reference,
    Dynamic, no complex type): a type not set. */
struct TypeDesc
{
    TypeDesc() = default;
    TypeDesc (Types::ID t, bool isConst_ = false, bool isRef_ = false) : isConst (isConst_), isRef (isRef_), type (t) {}

    /** A complex type is always a reference with the id Pointer. */
    TypeDesc (ComplexType::Ptr c, bool isConst_ = false) : isConst (isConst_), isRef (true), type (Types::Pointer), complexType (c) {}

    bool isComplexType() const noexcept { return complexType != nullptr; }

    /** "const " when const; then the complex type's display name (never "&") or the native
        type's name followed by "&" for a reference: int&, const double, any. */
    juce::String toString() const;

    /** Different native ids, or complex types whose hashes differ; the flags are not compared. */
    bool operator!= (const TypeDesc& other) const;

    size_t getRequiredByteSize() const;
    size_t getRequiredAlignment() const;

    /** The step between two elements of this type in a span or a dyn: the byte size rounded up
        to a multiple of the alignment (a native type's size as it is; an alignment of 0 rounds
        nothing). */
    size_t getRequiredStride() const;

    /** True for a span of exactly four native floats (a float4 value). */
    bool isSimdType() const;

    /** The complex type as a concrete class, or null. */
    template <typename T>
    T* getTypedIfComplexType() const { return dynamic_cast<T*> (complexType.get()); }

    /** A complex type's own default list; for a native type one immediate zero of that type
        (Void, Block and Dynamic give an empty Block). */
    InitialiserList::Ptr makeDefaultInitialiserList() const;

    bool isConst = false;
    bool isRef = false;
    Types::ID type = Types::Dynamic;
    ComplexType::Ptr complexType;
};

} // namespace jit
} // namespace tumo
