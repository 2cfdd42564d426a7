#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <new>
#include <typeinfo>

// The helpers below sit on every number path of the interpreter: they are always inlined.
#if defined(__GNUC__)
 #define OVRA_VALUE_INLINE __attribute__ ((always_inline)) inline
#else
 #define OVRA_VALUE_INLINE inline
#endif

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
    const void* boolType = nullptr;
    const void* voidType = nullptr;
    const void* undefinedType = nullptr;
    const void* objectType = nullptr;
    const void* arrayType = nullptr;
    const void* stringType = nullptr;
    const void* methodType = nullptr;

    /** The class of the object behind array values, and where its juce::Array lies in it. */
    const std::type_info* arrayClass = nullptr;
    size_t arrayOffset = 0;
};

/** The types found by types() and the marker's object, readable without a call or a guard. They stay
    null until the first use of either function, which happens when this library is loaded: until
    then nothing matches and every value takes the library's own path. */
struct KnownValues
{
    Types types;
    const void* markerObject = nullptr;
};

inline KnownValues known;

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
    const auto* marker = known.markerObject;

    if (marker == nullptr)
    {
        const auto& m = undeclaredMarker();
        return typeOf (v) == typeOf (m) && payloadOf<const void*> (v) == payloadOf<const void*> (m);
    }

    // The kind first: the payload of a smaller kind (an int, a bool) is not fully written.
    return typeOf (v) == known.types.objectType && payloadOf<const void*> (v) == marker;
}

inline bool isInt (const juce::var& v) noexcept { return typeOf (v) == known.types.intType; }
inline bool isInt64 (const juce::var& v) noexcept { return typeOf (v) == known.types.int64Type; }
inline bool isDouble (const juce::var& v) noexcept { return typeOf (v) == known.types.doubleType; }
inline bool isInteger (const juce::var& v) noexcept { return isInt (v) || isInt64 (v); }

/** The value of an int or int64 var. */
inline juce::int64 integerOf (const juce::var& v) noexcept
{
    return isInt (v) ? (juce::int64) payloadOf<int> (v) : payloadOf<juce::int64> (v);
}

inline double doubleOf (const juce::var& v) noexcept { return payloadOf<double> (v); }

/** True for the kinds whose copy is a copy of the bits and whose release does nothing: numbers,
    booleans, void and undefined. */
OVRA_VALUE_INLINE bool isTrivial (const juce::var& v) noexcept
{
    const auto t = typeOf (v);
    const auto& k = known.types;
    return t != nullptr
           && (t == k.int64Type || t == k.intType || t == k.doubleType || t == k.boolType || t == k.voidType
               || t == k.undefinedType);
}

/** Writes the bits of a trivial kind: the type and an 8-byte payload. */
template <typename T>
OVRA_VALUE_INLINE void writeTrivial (juce::var& target, const void* type, T payload) noexcept
{
    unsigned char bits[sizeof (juce::var)] = {};
    std::memcpy (bits, &type, sizeof (type));
    std::memcpy (bits + sizeof (void*), &payload, sizeof (T));
    std::memcpy (static_cast<void*> (&target), bits, sizeof (bits));
}

/** Makes the value void. The library releases a container through its elements recursively, one
    native frame per level, so a script's array nested a million deep would end the process when
    its last reference goes; here the arrays and plain objects that nothing else holds are emptied
    one after the other instead, with no recursion and no allocation (the waiting containers are
    linked through their own first element). */
void releaseWithoutRecursion (juce::var& target) noexcept;

/** The shared object behind an array or a plain script object (null for every other kind, and for
    arrays when the layout could not be confirmed): its count says how many values hold it.
    Native objects are not among them: they keep their own properties. */
juce::ReferenceCountedObject* containerOf (const juce::var& v) noexcept;

// The paths of the writers below for values that are not trivial, kept out of line as the library's
// own calls were: target = source, with what target held released without recursion.
void assignHeld (juce::var& target, const juce::var& source);
void assignHeld (juce::var& target, juce::var&& source);
void assignHeld (juce::var& target, int value);
void assignHeld (juce::var& target, juce::int64 value);
void assignHeld (juce::var& target, double value);
void assignHeld (juce::var& target, bool value);

/** Drops what the value holds: it becomes void. */
OVRA_VALUE_INLINE void release (juce::var& target)
{
    if (isTrivial (target)) writeTrivial (target, known.types.voidType, (juce::int64) 0);
    else releaseWithoutRecursion (target);
}

/** Drops what each of the values holds (the arguments of a finished call, a node's kept values). */
void release (juce::var* values, int count) noexcept;

/** Empties the array, its elements released as every slot is: the library's clear would release
    the containers in it through its recursion. */
OVRA_VALUE_INLINE void clear (juce::Array<juce::var>& array)
{
    for (auto& e : array)
        release (e);

    array.clearQuick();
}

/** target = source, without the library's calls when both hold trivial kinds. */
OVRA_VALUE_INLINE void assign (juce::var& target, const juce::var& source)
{
    if (isTrivial (target) && isTrivial (source))
        std::memcpy (static_cast<void*> (&target), &source, sizeof (juce::var));
    else
        assignHeld (target, source);
}

/** target = source, moving what source holds (source is left void or as it was, when trivial). */
OVRA_VALUE_INLINE void assign (juce::var& target, juce::var&& source)
{
    if (isTrivial (target) && isTrivial (source))
        std::memcpy (static_cast<void*> (&target), &source, sizeof (juce::var));
    else
        assignHeld (target, std::move (source));
}

/** target = value for the number kinds and booleans; the library's calls only when the target holds
    something that must be released (or the layout check failed). */
OVRA_VALUE_INLINE void setInt (juce::var& target, int value)
{
    if (isTrivial (target)) writeTrivial (target, known.types.intType, value);
    else assignHeld (target, value);
}

OVRA_VALUE_INLINE void setInt64 (juce::var& target, juce::int64 value)
{
    if (isTrivial (target)) writeTrivial (target, known.types.int64Type, value);
    else assignHeld (target, value);
}

OVRA_VALUE_INLINE void setDouble (juce::var& target, double value)
{
    if (isTrivial (target)) writeTrivial (target, known.types.doubleType, value);
    else assignHeld (target, value);
}

OVRA_VALUE_INLINE void setBool (juce::var& target, bool value)
{
    if (isTrivial (target)) writeTrivial (target, known.types.boolType, value);
    else assignHeld (target, value);
}

inline void setUndefined (juce::var& target)
{
    if (isTrivial (target)) writeTrivial (target, known.types.undefinedType, (juce::int64) 0);
    else assignHeld (target, juce::var::undefined());
}

/** A value on the native stack that costs no call to make or drop while it holds a trivial kind. */
class LocalValue
{
public:
    LocalValue() noexcept
    {
        if (known.types.voidType != nullptr)
            writeTrivial (get(), known.types.voidType, (juce::int64) 0);
        else
            new (storage) juce::var();
    }

    OVRA_VALUE_INLINE ~LocalValue()
    {
        if (! isTrivial (get()))
            releaseWithoutRecursion (get());
    }

    juce::var& get() noexcept { return *reinterpret_cast<juce::var*> (storage); }

private:
    alignas (juce::var) unsigned char storage[sizeof (juce::var)];
    JUCE_DECLARE_NON_COPYABLE (LocalValue)
};

/** Storage on the native stack for a value that is often not needed: made (void) only on first use,
    so a use that never comes costs nothing. */
class LazyLocalValue
{
public:
    LazyLocalValue() noexcept = default;

    OVRA_VALUE_INLINE ~LazyLocalValue()
    {
        if (made && ! isTrivial (get()))
            releaseWithoutRecursion (get());
    }

    /** The value, made void on the first call. */
    juce::var& make() noexcept
    {
        if (! made)
        {
            if (known.types.voidType != nullptr)
                writeTrivial (get(), known.types.voidType, (juce::int64) 0);
            else
                new (storage) juce::var();

            made = true;
        }

        return get();
    }

    /** True for the address of this storage (which holds a value only once made). */
    bool holds (const juce::var* v) const noexcept { return made && v == reinterpret_cast<const juce::var*> (storage); }

    juce::var& get() noexcept { return *reinterpret_cast<juce::var*> (storage); }

private:
    alignas (juce::var) unsigned char storage[sizeof (juce::var)];
    bool made = false;
    JUCE_DECLARE_NON_COPYABLE (LazyLocalValue)
};

/** A copy of a value, without the library's calls for trivial kinds. */
inline juce::var copyOf (const juce::var& source)
{
    if (isTrivial (source))
    {
        juce::var result;
        std::memcpy (static_cast<void*> (&result), &source, sizeof (juce::var));
        return result;
    }

    return source;
}

/** The object of a value of the object kind (null for every other kind), without the library's calls. */
inline juce::ReferenceCountedObject* objectOf (const juce::var& v) noexcept
{
    const auto t = typeOf (v);

    if (t != nullptr && t == known.types.objectType)
        return payloadOf<juce::ReferenceCountedObject*> (v);

    return known.types.objectType != nullptr ? nullptr : v.getObject();
}

/** The same as v.getArray(), without the library's dynamic_cast. */
inline juce::Array<juce::var>* arrayOf (const juce::var& v) noexcept
{
    const auto& k = known.types;

    if (k.arrayClass == nullptr)
        return v.getArray();

    if (typeOf (v) != k.arrayType)
        return nullptr;

    auto* o = payloadOf<juce::ReferenceCountedObject*> (v);

    if (o != nullptr && typeid (*o) == *k.arrayClass)
        return reinterpret_cast<juce::Array<juce::var>*> (reinterpret_cast<char*> (o) + k.arrayOffset);

    return v.getArray();
}

/** The text a string value holds, for changing it in place; null for other kinds. */
inline juce::String* stringIn (juce::var& v) noexcept
{
    if (known.types.stringType == nullptr || typeOf (v) != known.types.stringType)
        return nullptr;

    return reinterpret_cast<juce::String*> (reinterpret_cast<char*> (&v) + sizeof (void*));
}

/** The native function a method value holds, where it is stored; null for other kinds (and when
    the layout could not be confirmed). */
inline const juce::var::NativeFunction* nativeFunctionOf (const juce::var& v) noexcept
{
    if (known.types.methodType == nullptr || typeOf (v) != known.types.methodType)
        return nullptr;

    return payloadOf<const juce::var::NativeFunction*> (v);
}

/** The text a string value holds, read where it is stored; null for other kinds. */
inline const juce::String* textOf (const juce::var& v) noexcept
{
    return stringIn (const_cast<juce::var&> (v));
}

/** The object of the value if its class is exactly T, else null (then a dynamic_cast decides). */
template <typename T>
inline T* exactObjectOf (const juce::var& v) noexcept
{
    auto* o = objectOf (v);
    return o != nullptr && typeid (*o) == typeid (T) ? static_cast<T*> (o) : nullptr;
}

/** The same as v.getDynamicObject(), with the plain object class found without a dynamic_cast. */
inline juce::DynamicObject* dynamicObjectOf (const juce::var& v) noexcept
{
    if (auto* o = exactObjectOf<juce::DynamicObject> (v))
        return o;

    return v.getDynamicObject();
}

/** True for int, int64 and double values; their number in result. */
inline bool getNumber (const juce::var& v, double& result) noexcept
{
    const auto t = typeOf (v);
    const auto& k = known.types;

    if (t == k.doubleType) { result = payloadOf<double> (v); return true; }
    if (t == k.intType) { result = (double) payloadOf<int> (v); return true; }
    if (t == k.int64Type) { result = (double) payloadOf<juce::int64> (v); return true; }
    return false;
}
} // namespace ScriptValueAccess

} // namespace ovra
