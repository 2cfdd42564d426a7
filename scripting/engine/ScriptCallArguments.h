#pragma once

#include <juce_core/juce_core.h>

#include <utility>

namespace ovra
{
/** The arguments of one call from C++ into script code (or into a native method).

    juce::var::NativeFunctionArgs only refers to its `this` value: made from a temporary var
    (`NativeFunctionArgs (juce::var (this), ...)`), it refers to a var that is gone by the time the
    function reads "this". This holds the `this` value itself, for as long as the call runs, and
    hands out arguments that refer to it. The argument values stay the caller's: they must outlive
    the call too (a named array beside this object).

    Usage: `const ScriptCallArguments call (juce::var (this), args, 1); engine->callExternalFunction (f, call, &r);`
    or as a temporary inside the call expression. Neither copyable nor movable, so that the
    arguments can never refer to another object's `this`. */
class ScriptCallArguments
{
public:
    ScriptCallArguments (juce::var thisValue, const juce::var* arguments, int numArguments) noexcept
        : thisObject (std::move (thisValue)), args (thisObject, arguments, numArguments)
    {
    }

    template <size_t N>
    ScriptCallArguments (juce::var thisValue, const juce::var (&arguments)[N]) noexcept
        : ScriptCallArguments (std::move (thisValue), arguments, (int) N)
    {
    }

    /** A call without arguments. */
    explicit ScriptCallArguments (juce::var thisValue = {}) noexcept : ScriptCallArguments (std::move (thisValue), nullptr, 0) {}

    const juce::var::NativeFunctionArgs& get() const noexcept { return args; }
    operator const juce::var::NativeFunctionArgs&() const noexcept { return args; }

    ScriptCallArguments (const ScriptCallArguments&) = delete;
    ScriptCallArguments& operator= (const ScriptCallArguments&) = delete;

private:
    // Declared before args, which refers to it.
    const juce::var thisObject;
    const juce::var::NativeFunctionArgs args;
};
} // namespace ovra
