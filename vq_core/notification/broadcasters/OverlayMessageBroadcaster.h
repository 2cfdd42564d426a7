#pragma once

#include <juce_events/juce_events.h>

namespace ovra
{
/** Numbered messages for the overlay of the plug-in editor; a base of the main
    controller. A message may be sent on any thread; the listeners are told on the message thread
    with the last state and text (several sends before one delivery give one delivery). Once the
    critical-error state 8 was sent, it stays: later messages are ignored. */
class OverlayMessageBroadcaster
{
public:
    /** State numbers the system sends (the overlay defines their meaning). */
    enum State
    {
        CriticalErrorState = 8,
        SamplesMissingState = 10,
        CustomErrorState = 11
    };

    /** Held by weak reference; dead entries are removed during a delivery. */
    class Listener
    {
    public:
        /** Message thread. */
        virtual void overlayMessageSent (int state, const juce::String& message) = 0;
        virtual ~Listener();

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    OverlayMessageBroadcaster();
    ~OverlayMessageBroadcaster();

    /** Any thread. Ignored once the state is 8. */
    void sendOverlayMessage (int state, const juce::String& message);

    /** Message thread (the list has its own lock). Each listener at most once. */
    void addOverlayListener (Listener* l);
    void removeOverlayListener (Listener* l);
    int getNumOverlayListeners() const noexcept { return listeners.size(); }

    int getCurrentOverlayState() const;
    juce::String getCurrentOverlayMessage() const;

private:
    struct InternalAsyncUpdater : public juce::AsyncUpdater
    {
        explicit InternalAsyncUpdater (OverlayMessageBroadcaster& p) : parent (p) {}
        void handleAsyncUpdate() override;
        OverlayMessageBroadcaster& parent;
    };

    void deliver();

    // currentState and currentMessage change together under a spin lock held only for the
    // exchange of the string (a reference-count change), never while anything is called.
    mutable juce::SpinLock messageLock;
    int currentState = 0;
    juce::String currentMessage;
    InternalAsyncUpdater internalUpdater;
    juce::Array<juce::WeakReference<Listener>, juce::CriticalSection> listeners;

    JUCE_DECLARE_NON_COPYABLE (OverlayMessageBroadcaster)
};
} // namespace ovra
