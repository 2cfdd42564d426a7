#pragma once

#include <stk/Stk.h>

#include <juce_core/juce_core.h>

#include <cstring>
#include <new>
#include <utility>

namespace stk
{
/** One voice's toolkit object, made in place in the slot's own storage (never on the heap by the
    slot), with the rate it was made for and the amplitude the instrument's next note-off hands
    on. A new slot is all zero and holds no object.

    Owned by its wrapper's per-voice store. Every member call belongs inside a RateScope section
    (the toolkit's object list changes when objects are made or destroyed). */
template <class StkType, size_t ObjectSize = sizeof (StkType)>
struct SampleRateWrapper
{
    static_assert (ObjectSize >= sizeof (StkType), "the storage holds one object");

    SampleRateWrapper() noexcept = default;
    ~SampleRateWrapper() { destroy(); }

    /** Destroys the object in place (its destructor runs, nothing is freed) and zeroes the
        storage; nothing without an object. */
    void destroy() noexcept
    {
        if (object != nullptr)
        {
            object->~StkType();
            object = nullptr;
            std::memset (storage, 0, sizeof (storage));
        }
    }

    /** A new object made from the arguments in the storage (the previous one destroyed first),
        set to ignore later process-wide rate changes; rate is the rate the toolkit has now. */
    template <typename... Args>
    StkType& make (double rate, Args&&... args)
    {
        destroy();
        auto* o = new (storage) StkType (std::forward<Args> (args)...);
        setObject (o, rate);
        return *o;
    }

    /** Takes over an object made in this slot's storage. */
    void setObject (StkType* newObject, double rate) noexcept
    {
        if (object != newObject)
            destroy();

        sampleRate = rate;
        object = newObject;

        if (object != nullptr)
            object->ignoreSampleRateChange (true);
    }

    float noteOffAmplitude = 0.0f;
    alignas (StkType) unsigned char storage[ObjectSize] {};
    double sampleRate = 0.0;
    StkType* object = nullptr;

    JUCE_DECLARE_NON_COPYABLE (SampleRateWrapper)
};
} // namespace stk
