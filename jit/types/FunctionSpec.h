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
struct FunctionSpec
{
    FunctionSpec() = default;
    FunctionSpec (const FunctionSpec&) = default;
    FunctionSpec& operator= (const FunctionSpec&) = default;
    FunctionSpec (FunctionSpec&& other) noexcept { swapWith (other); }
    FunctionSpec& operator= (FunctionSpec&& other) noexcept { FunctionSpec empty; empty.swapWith (other); swapWith (empty); return *this; }

    /** The description of a native function of int, float and double values: the plain id, the native
        return type, the pointer, and one argument "Param0", "Param1" ... per parameter. */
    template <typename R, typename... Args>
    FunctionSpec (const juce::Identifier& name, R (*f) (Args...))
    {
        static_assert (isNativeArgument<R>() && (isNativeArgument<Args>() && ...),
                       "native functions of the language take and return int, float or double");

        id.push (name);
        returnType = TypeDesc (nativeTypeOf<R>());
        functionPointer = reinterpret_cast<void*> (f);

        int index = 0;
        (args.add (addArgs (index++, nativeTypeOf<Args>())), ...);
        juce::ignoreUnused (index);
    }

    /** Appends the argument symbol id::name of that type. */
    void addArg (const juce::Identifier& name, const TypeDesc& type);

    /** The argument symbol id::Param<index> of a native type; not appended. */
    TypedSymbol addArgs (int index, Types::ID type) const;

    /** Stores the description and renames argument i to the plain name i wherever that name is
        given and not empty. */
    void setDescription (const juce::String& text, const juce::StringArray& parameterNames);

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

private:
    template <typename T>
    static constexpr bool isNativeArgument()
    {
        return std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, double>;
    }

    template <typename T>
    static constexpr Types::ID nativeTypeOf()
    {
        if constexpr (std::is_same_v<T, int>)
            return Types::Integer;
        else if constexpr (std::is_same_v<T, float>)
            return Types::Float;
        else
            return Types::Double;
    }

    void swapWith (FunctionSpec& other) noexcept;
};

} // namespace jit
} // namespace tumo
