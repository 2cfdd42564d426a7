#pragma once

#include "jit/types/InitialiserList.h"
#include "jit/types/QualifiedId.h"

#include <atomic>

namespace tumo
{
namespace jit
{

class NamespaceHandler;

/** The reference-counted base of every complex type (struct, span, dyn, wrap, variadic
    container). A type descriptor holds it; the namespace handler keeps one object per distinct
    type of a program. Built and used by the compiling thread only. */
class ComplexType : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ComplexType>;

    ComplexType();
    ~ComplexType() override;

    /** Bytes of one value. */
    virtual size_t getByteSize() const = 0;

    /** Alignment of one value in bytes. */
    virtual size_t getAlignment() const = 0;

    /** Fixes the layout; the base only marks the type as finalised. */
    virtual void finaliseLayout() { isFinalised = true; }

    /** The type's default initial value. */
    virtual InitialiserList::Ptr makeDefaultInitialiserList() const = 0;

    /** Registers the type's own symbols: the base adds the alias, when set, as a type alias. */
    virtual void registerAtNamespaceHandler (NamespaceHandler& handler);

    /** The type's own text (the display name uses the alias instead when one is set). */
    virtual juce::String toString() const = 0;

    /** The alias text when the alias is set, otherwise toString(). Every printed type uses it. */
    juce::String getDisplayName() const;

    /** The hash of the display name: two complex types are the same type for matching when their
        hashes are equal. */
    juce::int64 hash() const { return getDisplayName().hashCode64(); }

    bool hasAlias() const noexcept { return aliasId.isValid(); }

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
