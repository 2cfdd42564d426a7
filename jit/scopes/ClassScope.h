#pragma once

#include "jit/scopes/RootClassData.h"

#include <asmjit/core.h>

#include <memory>

namespace tumo
{
namespace jit
{

/** The scope of a class. The outermost class of a program (its parent is the global scope) owns
    the runtime that holds its functions' machine code and the data table of its members; a
    struct's nested class scope has neither and uses those of the outermost one. */
class ClassScope : public BaseScope
{
public:
    /** Directly under the global scope: becomes its current class scope, resets its buffer
        handler and gets a new runtime and an empty data table. A non-empty name makes the type
        Class at any depth. */
    ClassScope (BaseScope* parent, const QualifiedId& id, ComplexType::Ptr type = nullptr);
    ~ClassScope() override;

    /** The machine code lives in memory mapped twice, writable in one view and executable in
        the other, never both at once. Null for a nested class scope. */
    asmjit::JitRuntime* getRuntime() const noexcept { return runtime.get(); }

    RootClassData* getOwnRootData() const noexcept { return rootData.get(); }
    ComplexType* getType() const { return typePtr.get(); }

    NamespaceHandler* handler = nullptr;

private:
    std::unique_ptr<asmjit::JitRuntime> runtime;
    RootClassData::Ptr rootData;
    juce::WeakReference<ComplexType> typePtr;

    JUCE_DECLARE_NON_COPYABLE (ClassScope)
};

} // namespace jit
} // namespace tumo
