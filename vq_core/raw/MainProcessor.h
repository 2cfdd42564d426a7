#pragma once

#include "vq_core/midi/MidiProcessor.h"
#include "vq_core/notification/queues/LockfreeQueue.h"
#include "vq_core/raw/RawStorage.h"

#include <atomic>

namespace ovra::raw
{
/** A compact code-level interface to the engine: a MIDI processor that stands in the tree as the
    main interface ("Interface"). It holds float parameters whose values live behind setter and
    getter functions, stores them as one "Preset" tree, and hands a copy of every event that passes
    it to listeners on the message thread.

    Parameters and event listeners are added on the message thread, parameters before the
    processor renders. processEvent (audio thread) takes no lock and never allocates: it reads an
    atomic listener count, pushes into a single-producer lock-free queue and marks the handler for
    the pooled UI updater. */
class MainProcessor : public MidiProcessor
{
public:
    class ParameterBase;
    class AsyncMessageHandler;
    template <class T>
    class ConnectedObject;
    class AsyncOvraEventListener;

    static constexpr int defaultEventQueueCapacity = 1024;

    /** eventQueueCapacity: events held between two deliveries; more are not delivered. */
    explicit MainProcessor (MainController* mc, const juce::String& id = "Interface",
                            int eventQueueCapacity = defaultEventQueueCapacity);
    ~MainProcessor() override;

    juce::Identifier getType() const override { return "Interface"; }
    juce::String getDescription() const override { return "the main interface"; }
    juce::String getName() const override { return "Interface"; }

    /** The parameter's value; 0 outside the parameter list. */
    float getAttribute (int index) const override;
    /** The parameter's id; the empty identifier outside the list. */
    juce::Identifier getIdentifierForParameterIndex (int index) const override;
    /** The parameter's setValue; ignored outside the list. */
    void applyInternalAttribute (int index, float newValue) override;

    /** Calls eventHook, then queues a copy for the event listeners (when there are any). */
    void processEvent (OvraEvent& e) override;

    /** A "Preset" tree: one property per parameter (its storage id) with its getData. */
    juce::ValueTree exportAsValueTree() const override;

    /** Every parameter gets its property from the tree through setData; a missing property (or an
        invalid tree) passes void, which sets the parameter to 0 (stored presets rely on that). */
    void restoreFromValueTree (const juce::ValueTree& v) override;

    /** Called with every event before it is queued; may change it. Audio thread. */
    virtual void eventHook (OvraEvent&) {}

    /** Appends a parameter (its index is its attribute index) and returns it. Message thread,
        before the processor renders. */
    ParameterBase* addParameter (const juce::Identifier& parameterId, std::function<void (float)> setter,
                                 std::function<float()> getter);
    int getNumParameters() const noexcept { return parameters.size(); }
    ParameterBase* getParameter (int index) const noexcept { return parameters[index]; }

    /** Event listeners register through their constructor; message thread. */
    void addAsyncListener (AsyncOvraEventListener* l);
    /** Removes every entry for l, keeping the order of the rest. Message thread. */
    void removeAsyncListener (AsyncOvraEventListener* l);
    int getNumAsyncListeners() const noexcept { return numAsyncListeners.load(); }

    AsyncMessageHandler& getHandler() noexcept { return *handler; }

private:
    void deliverEvents();

    juce::Array<juce::WeakReference<AsyncOvraEventListener>> asyncListeners;
    std::atomic<int> numAsyncListeners { 0 };
    std::unique_ptr<AsyncMessageHandler> handler;
    juce::OwnedArray<ParameterBase> parameters;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainProcessor)
};

/** An object bound to one main processor by weak reference. */
template <class T>
class MainProcessor::ConnectedObject
{
public:
    explicit ConnectedObject (T* p) : processor (p) {}
    virtual ~ConnectedObject() { masterReference.clear(); }

    T* getProcessor() const noexcept { return processor.get(); }

private:
    juce::WeakReference<T> processor;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ConnectedObject)
};

/** One float parameter: a lambda storage with value listeners. Listeners are called at once on the
    thread that sets the value, or (async) on the message thread with the value current at delivery;
    an entry whose owner is gone is skipped. Add listeners on the message thread before the value is
    set from other threads. */
class MainProcessor::ParameterBase : public SuspendableAsyncUpdater,
                                     public LambdaStorage<float>
{
public:
    using Owner = juce::WeakReference<ConnectedObject<MainProcessor>>;
    using ValueFunction = std::function<void (float)>;

    ParameterBase (MainController* mc, const juce::Identifier& parameterId, Setter s, Getter g);
    ~ParameterBase() override;

    /** A new value (a NaN always counts as one): stored, told to the value listeners at once, and
        to the async listeners on the message thread. Equal values do nothing. */
    void setValue (float newValue);
    float getValue() const noexcept { return value.load(); }

    void addValueListener (ConnectedObject<MainProcessor>* owner, ValueFunction f);
    void addAsyncValueListener (ConnectedObject<MainProcessor>* owner, ValueFunction f);

    const juce::Identifier parameterId;

private:
    struct Entry
    {
        Owner owner;
        ValueFunction f;
    };

    void handleAsyncUpdate() override;

    std::atomic<float> value { 0.0f };
    juce::Array<Entry> valueListeners, asyncValueListeners;

    JUCE_DECLARE_NON_COPYABLE (ParameterBase)
};

/** The event queue and its drain on the message thread. */
class MainProcessor::AsyncMessageHandler : public SafeChangeBroadcaster,
                                           public SafeChangeListener
{
public:
    AsyncMessageHandler (MainProcessor& owner, int capacity);
    ~AsyncMessageHandler() override;

    /** Queues a copy when the processor has an event listener (dropped when the queue is full)
        and marks the handler for the next tick. Audio thread. */
    void pushEvent (const OvraEvent& e) noexcept;

    /** Message thread: the oldest queued event; false when none is left. */
    bool popEvent (OvraEvent& e) { return queue.pop (e); }

private:
    void changeListenerCallback (SafeChangeBroadcaster*) override;

    MainProcessor* const processor;
    LockfreeQueue<OvraEvent> queue;
};

/** Receives a copy of every event that passes its main processor, on the message thread, in
    arrival order (listeners in registration order within one event). Registers in its
    constructor; unregisters in its destructor when the processor still exists. Message thread. */
class MainProcessor::AsyncOvraEventListener : public ConnectedObject<MainProcessor>
{
public:
    explicit AsyncOvraEventListener (MainProcessor* p);
    ~AsyncOvraEventListener() override;

    virtual void onEvent (const OvraEvent& e) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AsyncOvraEventListener)
};
} // namespace ovra::raw
