#pragma once

#include "jit/types/VariadicSubType.h"

namespace tumo
{
namespace jit
{

/** A variadic container such as container::chain<A, B>: the values of its sub-types one after the
    other, without padding between them or at the end. Made from a template description, which
    then refers back to the newest container weakly. Always held by a ComplexType::Ptr. */
class VariadicTypeBase : public ComplexType
{
public:
    explicit VariadicTypeBase (VariadicSubType::Ptr description);

    void addType (ComplexType::Ptr type);
    int getNumSubTypes() const noexcept { return types.size(); }

    /** The sub-type at that index; null past the end. */
    ComplexType::Ptr getSubType (int index) const { return types[index]; }

    /** The sum of the sizes of the sub-types before the index (of all of them past the end). */
    size_t getOffsetForSubType (int index) const;

    VariadicSubType::Ptr getDescription() const { return description; }

    size_t getByteSize() const override { return getOffsetForSubType (types.size()); }

    /** The first sub-type's alignment; 0 without sub-types. */
    size_t getAlignment() const override;

    void finaliseLayout() override;

    /** "variadic template ", the display name, then every sub-type one level deeper. */
    void dumpMemory (juce::String& s, int& level, void* dataStart, void* data) const override;

    /** One child per sub-type. Fails with "initialiser amount mismatch." or a sub-type's own
        failure. */
    juce::Result initialiseMemory (void* data, InitialiserList::Ptr values) override;

    InitialiserList::Ptr makeDefaultInitialiserList() const override;
    bool forEachInstance (const InstanceFunction& f, Ptr target, void* data) override;

    /** A class named by the template's id with the template's functions. */
    juce::ReferenceCountedObjectPtr<FunctionClass> createFunctionClass() override;

    /** The template's id, "<", the sub-types' display names separated by ",", ">". */
    juce::String toString() const override;

private:
    void* getSubTypeAddress (void* data, int index) const noexcept { return static_cast<char*> (data) + getOffsetForSubType (index); }

    VariadicSubType::Ptr description;
    juce::ReferenceCountedArray<ComplexType> types;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VariadicTypeBase)
};

} // namespace jit
} // namespace tumo
