#pragma once

#include "jit/types/FunctionSignature.h"

#include <type_traits>

namespace tumo
{
namespace jit
{

/** Calls a function of two arguments from the host the way compiled code calls it: a plain
    native function, the object pointer first when the FunctionSignature has one, then the arguments in
    order. The first argument is the caller's; the second is the second of the caller's stored
    values (0 when fewer are stored), converted to the type of the function's second parameter.
    Another parameter type, fewer than two parameters or no function pointer give R(). */
struct HostCall
{
    template <typename R, typename First>
    static R callWithTwoArguments (const FunctionSignature& f, First first, const juce::Array<juce::var>& storedValues)
    {
        static_assert (std::is_same_v<First, int> || std::is_same_v<First, double>, "the first argument is an int or a double");
        static_assert (std::is_same_v<R, int> || std::is_same_v<R, float> || std::is_same_v<R, double>
                           || (std::is_trivially_copyable_v<R> && sizeof (R) == 16),
                       "results are int, float, double or a 16-byte record");

        if (f.functionPointer == nullptr || f.args.size() < 2)
            return R();

        const auto second = storedValues.size() >= 2 ? storedValues.getReference (1) : juce::var (0);

        switch (f.args.getReference (1).typeInfo.type)
        {
            case Types::Float:   return invoke<R> (f, first, static_cast<float> (static_cast<double> (second)));
            case Types::Double:  return invoke<R> (f, first, static_cast<double> (second));
            case Types::Integer: return invoke<R> (f, first, static_cast<int> (second));
            default:             return R();
        }
    }

private:
    template <typename R, typename... Args>
    static R invoke (const FunctionSignature& f, Args... args)
    {
        if (f.objectPointer != nullptr)
            return reinterpret_cast<R (*) (void*, Args...)> (f.functionPointer) (f.objectPointer, args...);

        return reinterpret_cast<R (*) (Args...)> (f.functionPointer) (args...);
    }
};

} // namespace jit
} // namespace tumo
