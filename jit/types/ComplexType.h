#pragma once

#include "jit/types/InitialiserList.h"
#include "jit/types/QualifiedId.h"

#include <atomic>
#include <functional>

namespace tumo
{
namespace jit
{

class NamespaceHandler;
class FunctionClass;

/** The reference-counted base of every complex type (struct, span, dyn, wrap, variadic
    container). A type descriptor holds it; the namespace handler keeps one object per distinct
    type of a program. Built and used by the compiling thread only.

    A type is always held by a Ptr: registering it and building its function class hand out
    descriptors that refer to the type itself. */
class ComplexType : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComplexType>;

    /** Called for each instance found by forEachInstance; true ends the search. */
    using InstanceFunction = std::function<bool (Ptr type, void* data)>;

    ComplexType();
    ~ComplexType() override;

    /** The most bytes one value of a program's type may take, and the most class data one
        program may have: the parsers and the data sizing refuse more ("Class data too large"). */
    static constexpr uint64_t maxByteSize = 128u * 1024u * 1024u;

    /** Bytes of one value. */
    virtual size_t getByteSize() const = 0;

    /** Alignment of one value in bytes. */
    virtual size_t getAlignment() const = 0;

    /** Fixes the layout; the base only marks the type as finalised. */
    virtual void finaliseLayout() { isFinalised = true; }

    /** Appends a readable description of the value at `data` to s. Offsets are counted from
        dataStart; the level rises by one while members or elements are written. */
    virtual void dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const = 0;

    /** Writes the values of the list into the value at `data`; a failed result names the
        mismatch. Values written before a failure stay written. */
    virtual juce::Result initialiseMemory (void* data, InitialiserList::Ptr values) = 0;

    /** The type's default initial value. */
    virtual InitialiserList::Ptr makeDefaultInitialiserList() const = 0;

    /** Registers the type's own symbols: the base adds the alias, when set, as a type alias. */
    virtual void registerAtNamespaceHandler (NamespaceHandler& handler);

    /** Calls f for the instances of the target type inside the value at `data`; stops at and
        answers true for the first call that answers true. */
    virtual bool forEachInstance (const InstanceFunction& f, Ptr target, void* data) = 0;

    /** A new class of the functions compiled code may call on a value of this type; null when
        the type has none. */
    virtual juce::ReferenceCountedObjectPtr<FunctionClass> createFunctionClass();

    /** Asked of the target type: may a value of the other type (its native id, Pointer with its
        complex type) become this type? The base allows only this very type. */
    virtual bool canCastFrom (Types::ID otherType, Ptr otherComplexType) const;

    /** Asked of the source type: may a value of this type become the other type? The base allows
        only this very type. */
    virtual bool canCastTo (Types::ID otherType, Ptr otherComplexType) const;

    /** The type's own text (the display name uses the alias instead when one is set). */
    virtual juce::String toString() const = 0;

    /** The alias text when the alias is set, otherwise toString(). Every printed type uses it. */
    juce::String getDisplayName() const;

    /** The 32-bit hash of the display name (each character code added to 101 times the running
        value): two complex types are the same type for matching when their hashes are equal. */
    int getNameHash() const;

    /** True when two complex types count as the same type (equal name hashes). */
    static bool isSameType (const ComplexType& a, const ComplexType& b) { return a.getNameHash() == b.getNameHash(); }

    /** The alias is set exactly when its final identifier is not empty. */
    bool hasAlias() const noexcept { return aliasId.getIdentifier().isValid(); }

    /** The offset raised to the next multiple of the alignment. Types that report an alignment of
        0 (a wrapped index, an empty struct) are laid out without padding: every size in the
        language is a multiple of four, so such a value still starts on a four-byte boundary. */
    static size_t alignOffset (size_t offset, size_t alignment) noexcept
    {
        if (alignment <= 1)
            return offset;

        return (offset + alignment - 1) / alignment * alignment;
    }

    /** The number of complex types alive in the process. */
    static int getNumLiveTypes() noexcept { return numLiveTypes.load(); }

    /** The name under which the type was declared with a using-declaration; empty when none. */
    QualifiedId aliasId;

    bool isFinalised = false;

private:
    static std::atomic<int> numLiveTypes;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComplexType)
    JUCE_DECLARE_NON_COPYABLE (ComplexType)
};

} // namespace jit
} // namespace tumo
