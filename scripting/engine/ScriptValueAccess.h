#pragma once

#include <juce_core/juce_core.h>

#include <cstring>

namespace ovra
{

/** Reads the kind and the number of a juce::var without the library's out-of-line calls, for the
    interpreter's number paths. A var is its type pointer followed by its value; the type pointers of
    the number kinds are taken from sample values once, and the layout is checked then. Where the
    check fails, nothing matches and every value takes the library's own path. */
namespace ScriptValueAccess
{
struct Types
{
    const void* intType = nullptr;
    const void* int64Type = nullptr;
    const void* doubleType = nullptr;
};

inline const void* typeOf (const juce::var& v) noexcept
{
    static_assert (sizeof (juce::var) == 2 * sizeof (void*), "unexpected juce::var layout");
    const void* t;
    std::memcpy (&t, &v, sizeof (t));
    return t;
}

template <typename T>
inline T payloadOf (const juce::var& v) noexcept
{
    T value;
    std::memcpy (&value, reinterpret_cast<const char*> (&v) + sizeof (void*), sizeof (T));
    return value;
}

const Types& types() noexcept;

/** The value of the names of a reused function scope before the call declares them: lookups pass
    over it as if the name were not there. */
const juce::var& undeclaredMarker() noexcept;

inline bool isUndeclared (const juce::var& v) noexcept
{
    const auto& m = undeclaredMarker();
    return typeOf (v) == typeOf (m) && payloadOf<const void*> (v) == payloadOf<const void*> (m);
}

inline bool isInt (const juce::var& v) noexcept { return typeOf (v) == types().intType; }
inline bool isInt64 (const juce::var& v) noexcept { return typeOf (v) == types().int64Type; }
inline bool isDouble (const juce::var& v) noexcept { return typeOf (v) == types().doubleType; }
inline bool isInteger (const juce::var& v) noexcept { return isInt (v) || isInt64 (v); }

/** The value of an int or int64 var. */
inline juce::int64 integerOf (const juce::var& v) noexcept
{
    return isInt (v) ? (juce::int64) payloadOf<int> (v) : payloadOf<juce::int64> (v);
}

inline double doubleOf (const juce::var& v) noexcept { return payloadOf<double> (v); }

/** True for int, int64 and double values; their number in result. */
inline bool getNumber (const juce::var& v, double& result) noexcept
{
    const auto t = typeOf (v);
    const auto& k = types();

    if (t == k.doubleType) { result = payloadOf<double> (v); return true; }
    if (t == k.intType) { result = (double) payloadOf<int> (v); return true; }
    if (t == k.int64Type) { result = (double) payloadOf<juce::int64> (v); return true; }
    return false;
}
} // namespace ScriptValueAccess

} // namespace ovra
