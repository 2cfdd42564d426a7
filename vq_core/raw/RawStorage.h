#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_core/data/ControlledObject.h"
#include "vq_core/data/RestorableObject.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace ovra::raw
{
/** A controlled object that sends itself pooled change messages (sendPooledChangeMessage, any
    thread) and handles them in handleAsyncUpdate on the message thread, at the pooled UI updater's
    pace. Construct and destroy on the message thread. */
class SuspendableAsyncUpdater : public ControlledObject,
                                public SafeChangeListener,
                                public SafeChangeBroadcaster
{
public:
    explicit SuspendableAsyncUpdater (MainController* mc);
    ~SuspendableAsyncUpdater() override;

    /** Once per delivered pooled change message. Message thread. */
    virtual void handleAsyncUpdate() = 0;

private:
    void changeListenerCallback (SafeChangeBroadcaster*) override { handleAsyncUpdate(); }

    JUCE_DECLARE_NON_COPYABLE (SuspendableAsyncUpdater)
};

/** A named value that can be stored and restored: the root of the storage chain. */
class GenericStorage : public RestorableObject
{
public:
    explicit GenericStorage (const juce::Identifier& storageId) : id (storageId) {}
    ~GenericStorage() override { masterReference.clear(); }

    /** The storage's name in stored state. */
    const juce::Identifier id;

    /** An object a storage may keep alive; released with the storage. */
    juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> object;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (GenericStorage)
    JUCE_DECLARE_NON_COPYABLE (GenericStorage)
};

template <class T>
class Data;

/** A storage whose value is a juce::var. */
template <>
class Data<juce::var> : public GenericStorage
{
public:
    using GenericStorage::GenericStorage;

    virtual juce::var getData() const = 0;
    virtual void setData (const juce::var& newData) = 0;
};

template <class T>
class LambdaStorage;

/** A float value that lives behind a setter and a getter function (either may be empty). Stored as
    a "Control" tree with "id" and "value". */
template <>
class LambdaStorage<float> : public Data<juce::var>
{
public:
    using Setter = std::function<void (float)>;
    using Getter = std::function<float()>;

    LambdaStorage (const juce::Identifier& storageId, Setter s, Getter g)
        : Data<juce::var> (storageId), setter (std::move (s)), getter (std::move (g))
    {
    }

    /** The getter's result as a double; void without a getter. */
    juce::var getData() const override { return getter ? juce::var ((double) getter()) : juce::var(); }

    /** Calls the setter with the value as a float (void gives 0); nothing without a setter. */
    void setData (const juce::var& newData) override
    {
        if (setter)
            setter ((float) (double) newData);
    }

    /** "Control" with "id" (the storage id) and "value" (getData). */
    juce::ValueTree exportAsValueTree() const override;

    /** Applies "value" only when "id" is this storage's id; any other tree changes nothing. */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    const Setter setter;
    const Getter getter;
};
} // namespace ovra::raw
