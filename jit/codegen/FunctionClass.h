#pragma once

#include "jit/types/FunctionSpec.h"

namespace tumo
{
namespace jit
{

/** A named set of callable functions and nested function classes: the functions compiled code
    may call on a complex type, and later the global scope and the built-in classes. Every
    function id lies in the class (its namespace is the class id). Built by its owner on the
    compiling thread; lookups are linear and answer empty results instead of failing. */
class FunctionClass : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FunctionClass>;

    /** The operator overloads a type can register. */
    enum SpecialSymbols
    {
        AssignOverload = 0,
        NativeTypeCast,
        Subscript,
        numOperatorOverloads
    };

    /** "operator=", "type_cast", "operator[]"; an empty identifier for any other value. */
    static juce::Identifier getSpecialSymbol (SpecialSymbols s);

    explicit FunctionClass (const QualifiedId& id) : classSymbol (id) {}
    ~FunctionClass() override { masterReference.clear(); }

    /** Takes ownership. A function whose id has no namespace is moved into the class: its id
        becomes the class id followed by its name. */
    void addFunction (FunctionSpec* f);

    /** Appends a nested class and keeps a reference to it. */
    void addSubFunctionClass (FunctionClass* c);

    /** The ids of the functions in order (an overloaded id once per overload). */
    juce::Array<QualifiedId> getFunctionIds() const;

    /** The nested class with that id, or null. */
    FunctionClass* getSubFunctionClass (const QualifiedId& id) const;

    /** True for the class id itself, for the id of one of its functions, and for what a nested
        class knows. */
    virtual bool hasFunction (const QualifiedId& id) const;

    /** Appends copies of every overload with that id when the id lies in this class; otherwise
        asks the nested classes in order. */
    virtual void addMatchingFunctions (juce::Array<FunctionSpec>& matches, const QualifiedId& id) const;

    /** A copy of the first overload of the special function whose return and argument types
        match; an empty spec when there is none. */
    FunctionSpec getSpecialFunction (SpecialSymbols s, const TypeDesc& returnType, const juce::Array<TypeDesc>& argTypes) const;

    /** Adds an empty special function (return type not set, no arguments) named class id
        followed by the operator's name, and answers it for configuration in place. */
    FunctionSpec& createSpecialFunction (SpecialSymbols s);

    const QualifiedId& getClassId() const noexcept { return classSymbol; }
    int getNumFunctions() const noexcept { return functions.size(); }
    FunctionSpec* getFunction (int index) const { return functions[index]; }

protected:
    juce::ReferenceCountedArray<FunctionClass> subFunctionClasses;
    QualifiedId classSymbol;
    juce::OwnedArray<FunctionSpec> functions;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (FunctionClass)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FunctionClass)
};

} // namespace jit
} // namespace tumo
