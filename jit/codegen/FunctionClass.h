#pragma once

#include "devtools/debug/DebugInformation.h"
#include "jit/types/AddressPairTable.h"
#include "jit/types/FunctionSignature.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tumo
{
namespace jit
{

/** A named set of callable functions and nested function classes: the functions compiled code
    may call on a complex type, and later the global scope and the built-in classes. Every
    function id lies in the class (its namespace is the class id). Built by its owner on the
    compiling thread; lookups answer empty results instead of failing. */
class FunctionClass : public ovra::DebugableObjectBase,
                      public juce::ReferenceCountedObject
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
    static Identifier getSpecialSymbol (SpecialSymbols s);

    explicit FunctionClass (const QualifiedId& id) : classSymbol (id) {}
    ~FunctionClass() override { masterReference.clear(); }

    /** Takes ownership. A function whose id has no namespace is moved into the class: its id
        becomes the class id followed by its name. */
    void addFunction (FunctionSignature* f);

    /** Appends a nested class and keeps a reference to it. */
    void addSubFunctionClass (FunctionClass* c);

    /** The ids of the functions in order (an overloaded id once per overload). */
    juce::Array<QualifiedId> getFunctionIds() const;

    // Inline, with getSubFunctionClassOfMember: every name a body binds and every reference it
    // emits asks, and most classes have no sub-classes, where the call cost more than the loop.

    /** The nested class with that id, or null. */
    FunctionClass* getSubFunctionClass (const QualifiedId& id) const
    {
        for (auto* c : subFunctionClasses)
            if (c->classSymbol == id)
                return c;

        return nullptr;
    }

    /** getSubFunctionClass (memberId.getParent()) without making the parent id. */
    FunctionClass* getSubFunctionClassOfMember (const QualifiedId& memberId) const
    {
        for (auto* c : subFunctionClasses)
            if (c->classSymbol.isParentOf (memberId))
                return c;

        return nullptr;
    }

    /** True for the class id itself, for the id of one of its functions, and for what a nested
        class knows. */
    virtual bool hasFunction (const QualifiedId& id) const;

    /** Appends copies of every overload with that id when the id lies in this class; otherwise
        asks the nested classes in order. */
    virtual void addMatchingFunctions (juce::Array<FunctionSignature>& matches, const QualifiedId& id) const;

    /** A copy of the first overload of the special function whose return and argument types
        match; an empty spec when there is none. */
    FunctionSignature getSpecialFunction (SpecialSymbols s, const TypeDesc& returnType, const juce::Array<TypeDesc>& argTypes) const;

    /** Adds an empty special function (return type not set, no arguments) named class id
        followed by the operator's name, and answers it for configuration in place. */
    FunctionSignature& createSpecialFunction (SpecialSymbols s);

    // Constants -----------------------------------------------------------------------------

    /** A named value of the class. */
    struct Constant
    {
        Identifier id;
        TypedValue value;
    };

    void addConstant (const Identifier& id, const TypedValue& value);

    /** True when the id names a constant of this class (its parent is the class id) or of a
        nested class. */
    bool hasConstant (const QualifiedId& id) const;

    /** The first constant of that name here, else the first set value (type not Void) a nested
        class answers; a zero Void value when none has it. */
    TypedValue getConstantValue (const QualifiedId& id) const;

    /** Appends the names of the constants in order. */
    void getConstantNames (juce::StringArray& names) const;

    /** The constant at an index as a double (an int converted, other kinds 0); 0.0 past the end. */
    juce::var getConstantValueByIndex (int index) const;

    // Building ------------------------------------------------------------------------------

    /** Gives the function added last its help text and parameter names; nothing without a
        function. */
    void setDescription (const juce::String& text, const juce::StringArray& parameterNames);

    /** Gives every overload of class id::name an inliner of its own with that assembly-level
        generator, unless the first overload already has an inliner (then nothing changes). No
        function of that name: nothing happens. */
    void addInliner (const Identifier& name, const Inliner::Func& asmGenerator);

    /** Stores the address of a compiled function in the first function with the same id, return
        and argument types; false when there is none. */
    bool injectFunctionPointer (const FunctionSignature& compiled);

    /** Copies into a call's FunctionSignature the address of the function it calls: the first overload with
        the same id and argument types, else the first with the same id whose arguments are one by
        one compatible (equal ids, complex types as Pointer, or both numeric). True only when an
        overload was found and its address is not null, so no call is made to address 0. */
    bool fillJitFunctionPointer (FunctionSignature& call) const;

    // Documentation -------------------------------------------------------------------------

    // Debug information: the class as the code editor lists it, its constants as children.

    /** The class id's text as an identifier. */
    juce::Identifier getObjectName() const override;
    juce::String getDebugValue() const override { return classSymbol.toString(); }
    juce::String getDebugDataType() const override { return "Class"; }
    juce::String getCategory() const override { return "API call"; }

    /** For a constant: an entry of type 9003 named instance name, dot, constant id, with the
        constant's value and native type name, category and type "Constant". Null otherwise. */
    ovra::DebugInformationBase* createChildInformation (const juce::Identifier& childName) const override;

    /** The names of the constants. */
    void getAllConstants (juce::Array<juce::Identifier>& names) const override
    {
        juce::StringArray texts;
        getConstantNames (texts);

        for (const auto& t : texts)
            names.add (juce::Identifier (t));
    }

    /** The constant at an index as a double (getConstantValueByIndex). */
    juce::var getConstantValue (int index) const override { return getConstantValueByIndex (index); }

    /** One "method" child per function: name, description, arguments, returnType, typenumber. */
    juce::ValueTree createDocumentationTree() const;

    /** An "Api" tree with the documentation tree of each nested class. */
    juce::ValueTree createApiTree() const;

    const QualifiedId& getClassId() const noexcept { return classSymbol; }
    int getNumFunctions() const noexcept { return functions.size(); }
    FunctionSignature* getFunction (int index) const { return functions[index]; }

protected:
    juce::ReferenceCountedArray<FunctionClass> subFunctionClasses;
    QualifiedId classSymbol;
    juce::OwnedArray<FunctionSignature> functions;
    juce::Array<Constant> constants;

private:
    /** Calls visit (function) for each function whose id equals id, in the order they were
        added, until it answers true; true when it did. A program's class holds one function per
        definition, and each definition looks its own up as it is compiled: a walk of every
        function would make a compile quadratic in the number of functions. */
    template <typename Visit>
    bool visitFunctionsWithId (const QualifiedId& id, const Visit& visit) const;

    void indexLastFunction();

    // The functions by final identifier (one interned text each), with the next function of the
    // same name after each one. A class whose owner appended to the list itself is not indexed
    // from then on, and its look-ups walk the list.
    struct SameName
    {
        int first = -1;
        int last = -1;
    };

    AddressPairTable<SameName> functionsByName;
    std::vector<int> nextWithSameName;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FunctionClass)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FunctionClass)
};

} // namespace jit
} // namespace tumo
