#pragma once

#include "jit/types/FunctionSignature.h"

namespace tumo
{
namespace jit
{

/** The template from which variadic container types such as container::chain<A, B> are made:
    its id and the function descriptions every container made from it offers. The namespace
    handler keeps the templates; the container type created most recently from it is linked
    weakly. */
struct VariadicSubType : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<VariadicSubType>;

    VariadicSubType() = default;
    explicit VariadicSubType (const QualifiedId& id) : variadicId (id) {}
    ~VariadicSubType() override = default;

    /** The container type made most recently from this template (set by that type). */
    juce::WeakReference<ComplexType> variadicType;
    QualifiedId variadicId;
    juce::Array<FunctionSignature> functions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VariadicSubType)
};

} // namespace jit
} // namespace tumo
