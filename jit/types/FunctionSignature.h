#pragma once

#include "jit/codegen/Inliner.h"
#include "jit/types/TypedSymbol.h"

#include <type_traits>

namespace tumo
{
namespace jit
{

/** One callable function: its id and help text, the native or compiled entry point (with the
    object passed as the hidden first argument), the return and argument types, template
    parameters and, for inlined functions, the inliner. Copies share the inliner and the complex
    types; moving leaves the source empty. */
struct FunctionSignature
{
    FunctionSignature() = default;
    FunctionSignature (const FunctionSignature&) = default;
    FunctionSignature& operator= (const FunctionSignature&) = default;
    FunctionSignature (FunctionSignature&& other) noexcept { swapWith (other); }
    FunctionSignature& operator= (FunctionSignature&& other) noexcept { FunctionSignature empty; empty.swapWith (other); swapWith (empty); return *this; }

    /** The description of a native function of int, float and double values: the plain id, the native
        return type (Void for none), the pointer, and one argument "Param0", "Param1" ... per
        parameter. */
    template <typename R, typename... Args>
    FunctionSignature (const Identifier& name, R (*f) (Args...))
    {
        static_assert ((std::is_void_v<R> || isNativeArgument<R>()) && (isNativeArgument<Args>() && ...),
                       "native functions of the language take int, float or double and return one or nothing");

        id.push (name);
        returnType = TypeDesc (nativeTypeOf<R>());
        functionPointer = reinterpret_cast<void*> (f);

        int index = 0;
        (args.add (addArgs (index++, nativeTypeOf<Args>())), ...);
        juce::ignoreUnused (index);
    }

    /** Appends the argument symbol id::name of that type. */
    void addArg (const Identifier& name, const TypeDesc& type);

    /** The argument symbol id::Param<index> of a native type; not appended. */
    TypedSymbol addArgs (int index, Types::ID type) const;

    /** Stores the description and renames argument i to the plain name i wherever that name is
        given and not empty. */
    void setDescription (const juce::String& text, const juce::StringArray& parameterNames);

    /** True when the given argument types fit: as many as the spec has, and each equal to its
        argument's (complex types the same by name hash); an argument of Void or unset type
        accepts anything. */
    bool matchesArgumentTypes (const juce::Array<TypeDesc>& argTypes) const;

    /** The return type first (a given complex type needs the same complex type, a native one an
        equal id), then the arguments as above. */
    bool matchesArgumentTypes (const TypeDesc& returnType, const juce::Array<TypeDesc>& argTypes) const;

    /** By ids alone: the return id equal, the arguments as plain native descriptors. */
    bool matchesArgumentTypes (Types::ID returnType, const juce::Array<Types::ID>& argTypes) const;

    /** Against another spec: optionally the return types, then argument by argument, each of
        this spec's complex arguments needing the same complex type and each native one an
        equal id. There is no wildcard. */
    bool matchesArgumentTypes (const FunctionSignature& other, bool checkReturnType) const;

    /** "float Math::sin(float x)": the return type, the id, the template parameters between
        "<" and ">", then the arguments with the given names (or their own ids where a name is
        missing or empty). */
    juce::String getSignature (const juce::StringArray& parameterNames = {}) const;

    /** Calls a compiled callback that takes one block: the block goes as a 16-byte Block record,
        after the object pointer when there is one. Does nothing without a function pointer. */
    void callVoid (block& b) const { call<void> (b); }

    /** The same for a callback returning R; R() without a function pointer. */
    template <typename R>
    R call (block& b) const
    {
        if (functionPointer == nullptr)
            return R();

        TypedValue record (b);

        if (objectPointer != nullptr)
            return reinterpret_cast<R (*) (void*, void*)> (functionPointer) (objectPointer, &record);

        return reinterpret_cast<R (*) (void*)> (functionPointer) (&record);
    }

    juce::String description;
    QualifiedId id;
    void* objectPointer = nullptr;
    void* functionPointer = nullptr;
    TypeDesc returnType;
    juce::Array<TemplateParameter> templateParameters;
    juce::Array<TypedSymbol> args;
    juce::String codeToInsert;
    Inliner::Ptr inliner;

    /** A program function compiled to serve several copies of its class data: it takes the
        address of the copy to work on as its last argument, after the declared ones. */
    bool takesDataBlock = false;

private:
    template <typename T>
    static constexpr bool isNativeArgument()
    {
        return std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double>;
    }

    template <typename T>
    static constexpr Types::ID nativeTypeOf()
    {
        if constexpr (std::is_void_v<T>)
            return Types::Void;
        else if constexpr (std::is_same_v<T, int>)
            return Types::Integer;
        else if constexpr (std::is_same_v<T, float>)
            return Types::Float;
        else
            return Types::Double;
    }

    void swapWith (FunctionSignature& other) noexcept;
};

} // namespace jit
} // namespace tumo
