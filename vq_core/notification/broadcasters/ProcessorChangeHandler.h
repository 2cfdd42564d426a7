#pragma once

#include <juce_events/juce_events.h>

namespace ovra
{
class Processor;

/** Delivers changes of the processor tree asynchronously to the processor-bound panels of the
    interface; a member of the main controller, which names it
    MainController::ProcessorChangeHandler. One event is pending at a time: a second one sent
    before the delivery replaces the first.

    Senders may be on any thread: the (processor, code) pair is published atomically and the
    processor is held by weak reference, so a delivery never sees a deleted processor (a processor
    deleted before its delivery is not reported). */
class ProcessorChangeHandler : public juce::AsyncUpdater
{
public:
    /** Event codes. */
    enum EventCode
    {
        ContainerReset = 3, ///< resetContainer reset this container (the root before a preset load)
        BypassChanged = 4,  ///< the processor's bypass state changed
        NoEvent = 6         ///< nothing is pending
    };

    /** Held by weak reference; dead entries are removed during a delivery. */
    class Listener
    {
    public:
        /** Message thread. */
        virtual void moduleListChanged (Processor* changedProcessor, int eventCode) = 0;
        virtual ~Listener();

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    ProcessorChangeHandler();
    /** Empties the list under its lock and cancels a pending delivery. */
    ~ProcessorChangeHandler() override;

    /** Any thread: replaces the pending event by (p, eventCode) and triggers the delivery. */
    void sendProcessorChangeMessage (Processor* p, int eventCode);

    /** The pending event; (nullptr, NoEvent) when none is pending or its processor is gone. */
    Processor* getChangedProcessor() const;
    int getPendingEventCode() const;

    /** The listener list (its own lock). Each listener at most once. Message thread. */
    void addProcessorChangeListener (Listener* l);
    void removeProcessorChangeListener (Listener* l);
    int getNumProcessorChangeListeners() const noexcept { return listeners.size(); }

    void handleAsyncUpdate() override;

private:
    mutable juce::SpinLock pendingLock;
    juce::WeakReference<Processor> changedProcessor;
    int eventCode = NoEvent;
    juce::Array<juce::WeakReference<Listener>, juce::CriticalSection> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorChangeHandler)
};
} // namespace ovra
