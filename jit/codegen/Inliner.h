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
    that computes the call's return type. Any of them may be empty. A FunctionSignature holds it;
    copies of the FunctionSignature share it. */
struct Inliner : public juce::ReferenceCountedObject
{
    using Ptr = juce::ReferenceCountedObjectPtr<Inliner>;
    using Func = std::function<juce::Result (InlineData*)>;

    explicit Inliner (const QualifiedId& id) : functionId (id) {}

    /** An inliner with an assembly-level and a syntax-tree-level generator; the return-type
        function starts empty. */
    Inliner (const QualifiedId& id, Func asmGenerator, Func highLevelGenerator)
        : functionId (id), asmInliner (std::move (asmGenerator)), highLevelInliner (std::move (highLevelGenerator)) {}

    ~Inliner() override = default;

    /** An inliner that only replaces the call in the syntax tree: asked for machine code it fails
        with "must be inlined on higher level". */
    static Ptr create (const QualifiedId& id, Func highLevelGenerator);

    /** Return-type data goes to the return-type function, other high-level data to the
        syntax-tree generator, assembly data to the assembly generator; the generator's result is
        answered unchanged, and "Can't inline function" when the matching one is missing. */
    juce::Result process (InlineData* data) const;

    QualifiedId functionId;

    /** The nodes of a program function's body (its own inlined calls included); a body of more
        than maxInlinedBodySize nodes is called instead of copied into each call, so a chain of
        functions each calling the previous one compiles in linear time. */
    int bodySize = 0;
    static constexpr int maxInlinedBodySize = 120;

    /** What a program function's body may change beyond its locals: the variables it assigns
        or increments by name (its own inlined calls included), and whether it calls a program
        function, which may change anything. A method called on a span element picked by such a
        variable is called, not copied: the copy would pick the element again after the write. */
    juce::Array<QualifiedId> writtenVariables;
    bool callsProgramFunctions = false;

    /** The assembly generator reaches the object's members only through the code generator's
        member operands (`AsmCodeGenerator::getMemberOperand`), never through other memory of
        the object, so a loop may keep those members in registers. */
    bool reachesMembersThroughGenerator = false;

    /** For a member function without arguments that, once the int member `settledCounter` is 0
        or less, changes nothing and answers the native member `settledResult` (a smoothed
        value's advance): a loop may then take its calls for that member's value. Unset for
        other functions. */
    Identifier settledCounter, settledResult;

    Func asmInliner;
    Func highLevelInliner;
    Func returnTypeInliner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Inliner)
};

} // namespace jit
} // namespace tumo
