#pragma once

#include "jit/types/QualifiedId.h"

#include <functional>

namespace tumo
{
namespace jit
{

struct InlineData;

/** What replaces a call of a function that is inlined: an assembly-level generator that emits
    machine code, a syntax-tree-level generator that replaces the call by nodes, and a function
    that computes the call's return type. Any of them may be empty. A FunctionSpec holds it;
    copies of the FunctionSpec share it. */
struct Inliner : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<Inliner>;
    using Func = std::function<juce::Result (InlineData*)>;

    explicit Inliner (const QualifiedId& id) : functionId (id) {}
    ~Inliner() override = default;

    QualifiedId functionId;
    Func asmInliner;
    Func highLevelInliner;
    Func returnTypeInliner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Inliner)
};

} // namespace jit
} // namespace tumo
