#include "scripting/engine/ScriptValueAccess.h"
#include "scripting/engine/ScriptScope.h"

#include <utility>

namespace ovra::ScriptValueAccess
{

const Types& types() noexcept
{
    static const Types t = []
    {
        const juce::var i1 (12345), b1 (true), b2 (false), v1, u1 = juce::var::undefined(), o1 (new juce::DynamicObject()), i2 (-7), l1 ((juce::int64) 1 << 40), l2 ((juce::int64) -3), d1 (2.5), d2 (-0.125);
        Types result;

        const bool layoutHolds = typeOf (i1) == typeOf (i2) && typeOf (l1) == typeOf (l2) && typeOf (d1) == typeOf (d2)
                                 && typeOf (i1) != typeOf (l1) && typeOf (i1) != typeOf (d1) && typeOf (l1) != typeOf (d1)
                                 && payloadOf<int> (i1) == 12345 && payloadOf<int> (i2) == -7
                                 && payloadOf<juce::int64> (l1) == ((juce::int64) 1 << 40) && payloadOf<juce::int64> (l2) == -3
                                 && payloadOf<double> (d1) == 2.5 && payloadOf<double> (d2) == -0.125
                                 && typeOf (b1) == typeOf (b2) && typeOf (b1) != typeOf (i1) && typeOf (v1) != typeOf (u1)
                                 && typeOf (v1) != typeOf (b1) && typeOf (u1) != typeOf (b1) && typeOf (o1) != typeOf (v1)
                                 && payloadOf<const void*> (o1) == o1.getObject() && b1.isBool() && v1.isVoid()
                                 && u1.isUndefined() && o1.isObject() && i1.isInt() && l1.isInt64() && d1.isDouble();

        if (layoutHolds)
        {
            result.intType = typeOf (i1);
            result.int64Type = typeOf (l1);
            result.doubleType = typeOf (d1);
            result.boolType = typeOf (b1);
            result.voidType = typeOf (v1);
            result.undefinedType = typeOf (u1);
            result.objectType = typeOf (o1);

            // Arrays and texts are read in place only where their layout is the expected one.
            juce::var a1 (juce::Array<juce::var> { 1, 2 }), a2 (juce::Array<juce::var> {});
            auto* arrayObject = payloadOf<juce::ReferenceCountedObject*> (a1);

            if (typeOf (a1) == typeOf (a2) && typeOf (a1) != typeOf (o1) && arrayObject != nullptr
                && a1.getArray() != nullptr && a1.getArray()->size() == 2 && a1.getObject() == nullptr)
            {
                result.arrayType = typeOf (a1);
                result.arrayClass = &typeid (*arrayObject);
                result.arrayOffset = (size_t) (reinterpret_cast<char*> (a1.getArray()) - reinterpret_cast<char*> (arrayObject));
            }

            const juce::var s1 (juce::String ("abc")), s2 (juce::String ("de"));

            if (sizeof (juce::String) == sizeof (void*) && typeOf (s1) == typeOf (s2) && typeOf (s1) != typeOf (a1)
                && payloadOf<const char*> (s1) == s1.toString().toRawUTF8() && s1.isString())
                result.stringType = typeOf (s1);

            const juce::var m1 (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var (42); }));
            const juce::var m2 (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var (7); }));
            auto* f1 = payloadOf<const juce::var::NativeFunction*> (m1);
            auto* f2 = payloadOf<const juce::var::NativeFunction*> (m2);
            const juce::var none;

            if (m1.isMethod() && typeOf (m1) == typeOf (m2) && typeOf (m1) != typeOf (o1) && f1 != nullptr && f2 != nullptr
                && (int) (*f1) (juce::var::NativeFunctionArgs (none, nullptr, 0)) == 42
                && (int) (*f2) (juce::var::NativeFunctionArgs (none, nullptr, 0)) == 7)
                result.methodType = typeOf (m1);
        }

        return result;
    }();

    return t;
}

const juce::var& undeclaredMarker() noexcept
{
    static const juce::var marker = []
    {
        juce::var m (new juce::DynamicObject());

        // The fast test reads the object and its type from here; with the layout check failed the
        // object type stays null and the test asks this function instead.
        known.types = types();

        if (known.types.objectType != nullptr)
            known.markerObject = m.getObject();

        return m;
    }();

    return marker;
}

namespace
{
// Fills the fast tables when the library is loaded, before any script runs.
[[maybe_unused]] const bool knownValuesFilled = []
{
    undeclaredMarker();
    return true;
}();
} // namespace

juce::ReferenceCountedObject* containerOf (const juce::var& v) noexcept
{
    const auto& k = known.types;

    if (k.arrayClass == nullptr)
        return nullptr;

    const auto t = typeOf (v);

    if (t == k.arrayType)
    {
        auto* o = payloadOf<juce::ReferenceCountedObject*> (v);
        return o != nullptr && typeid (*o) == *k.arrayClass ? o : nullptr;
    }

    if (t == k.objectType)
    {
        auto* o = payloadOf<juce::ReferenceCountedObject*> (v);

        if (o != nullptr && (typeid (*o) == typeid (juce::DynamicObject) || typeid (*o) == typeid (ScriptFunctionScope)))
            return o;
    }

    return nullptr;
}

namespace
{
int numElementsOf (const juce::var& container) noexcept
{
    if (auto* a = arrayOf (container))
        return a->size();

    return static_cast<juce::DynamicObject*> (objectOf (container))->getProperties().size();
}

juce::var& elementOf (juce::var& container, int index) noexcept
{
    if (auto* a = arrayOf (container))
        return a->getReference (index);

    return *static_cast<juce::DynamicObject*> (objectOf (container))->getProperties().getVarPointerAt (index);
}

/** True for a non-empty array or plain object that only v holds: releasing v would release its
    elements, through the library's recursion. */
bool holdsLastReferenceOfElements (const juce::var& v) noexcept
{
    auto* c = containerOf (v);
    return c != nullptr && c->getReferenceCount() == 1 && numElementsOf (v) > 0;
}
} // namespace

void releaseWithoutRecursion (juce::var& target) noexcept
{
    if (containerOf (target) == nullptr)
    {
        target = juce::var();
        return;
    }

    juce::var current;
    current.swapWith (target);

    if (! holdsLastReferenceOfElements (current))
        return;

    // Containers taken out of their parent and not emptied yet. Each is linked to the one taken
    // before it through its first element, whose own value went into the parent's slot in its
    // place: every step moves one value, so the whole release is linear in the number of values.
    juce::var waiting;

    const auto& k = known.types;

    auto visit = [&] (juce::var& slot)
    {
        // Most elements are numbers and texts: two comparisons pass over them.
        const auto t = typeOf (slot);

        if (t != k.arrayType && t != k.objectType)
            return;

        while (holdsLastReferenceOfElements (slot))
        {
            juce::var child;
            child.swapWith (slot);
            auto& first = elementOf (child, 0);
            slot.swapWith (first);
            first.swapWith (waiting);
            waiting.swapWith (child);
        }

        // A container held elsewhere too lets go of this reference now, so that its last
        // holder inside the released value, when that comes later, finds it to take apart.
        if (containerOf (slot) != nullptr)
            slot = juce::var();
    };

    for (;;)
    {
        if (auto* a = arrayOf (current))
        {
            for (auto& slot : *a)
                visit (slot);
        }
        else
        {
            auto& properties = static_cast<juce::DynamicObject*> (objectOf (current))->getProperties();

            for (int i = 0; i < properties.size(); ++i)
                visit (*properties.getVarPointerAt (i));
        }

        // What is left releases nothing nested (numbers, texts, native objects): the library's
        // release does that in one pass.
        current = juce::var();

        if (waiting.isVoid())
            return;

        current.swapWith (waiting);
        waiting.swapWith (elementOf (current, 0));
    }
}

namespace
{
template <typename Source>
void replaceHeld (juce::var& target, Source&& source)
{
    if (containerOf (target) == nullptr)
    {
        target = std::forward<Source> (source);
        return;
    }

    // The old value is kept until source has been copied (source may lie inside it: `a = a[0]`).
    if (&target == &source)
        return;

    juce::var old;
    old.swapWith (target);
    target = std::forward<Source> (source);
    releaseWithoutRecursion (old);
}
} // namespace

void release (juce::var* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        release (values[i]);
}

void assignHeld (juce::var& target, const juce::var& source) { replaceHeld (target, source); }
void assignHeld (juce::var& target, juce::var&& source) { replaceHeld (target, std::move (source)); }

// A number replaces what the target held: nothing of the old value can be needed any more.
void assignHeld (juce::var& target, int value) { releaseWithoutRecursion (target); target = value; }
void assignHeld (juce::var& target, juce::int64 value) { releaseWithoutRecursion (target); target = value; }
void assignHeld (juce::var& target, double value) { releaseWithoutRecursion (target); target = value; }
void assignHeld (juce::var& target, bool value) { releaseWithoutRecursion (target); target = value; }

} // namespace ovra::ScriptValueAccess
