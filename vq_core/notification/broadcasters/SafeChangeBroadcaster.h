#pragma once

#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_core/notification/updaters/PooledUIUpdater.h"

#include <juce_events/juce_events.h>

namespace ovra
{
/** The change broadcaster of every processor, table, slider pack and routing matrix. A listener registered once receives three kinds of message:

    - sendSynchronousChangeMessage: at once on the message thread (or under the message-manager
      lock), otherwise asynchronously;
    - sendChangeMessage: asynchronously through a juce::AsyncUpdater, repeated requests merged;
    - sendPooledChangeMessage (from PooledUIUpdater::Broadcaster): on the next 30 ms tick of the
      main controller's pooled updater (setHandler), at most once per tick.

    The listener list is guarded by the broadcaster's own re-entrant lock, held while the listeners
    run, so a listener may add or remove listeners (itself too) from its callback. */
class SafeChangeBroadcaster : public PooledUIUpdater::Broadcaster
{
public:
    explicit SafeChangeBroadcaster (const juce::String& name = {});
    /** Cancels a pending asynchronous message, clears its weak-reference master and releases the
        listener list; then the pooled base clears its own master. */
    ~SafeChangeBroadcaster() override;

    /** Under the listener lock: adds l (at most once), and adds it as a pooled listener too. */
    void addChangeListener (SafeChangeListener* l);
    /** Under the listener lock: removes every entry for l, and removes it as a pooled listener. */
    void removeChangeListener (SafeChangeListener* l);
    /** Cancels a pending asynchronous message and clears the listener list (the pooled listeners
        stay registered). */
    void removeAllChangeListeners();

    /** Asynchronous change message; any thread, the audio thread included. */
    void sendChangeMessage();
    /** On the message thread (or with the message-manager lock) calls every live listener now, in
        list order, removing dead entries; on any other thread it only triggers the asynchronous
        message. */
    void sendSynchronousChangeMessage();

    bool hasChangeListener (SafeChangeListener* l) const;
    int getNumChangeListeners() const;
    const juce::String& getBroadcasterName() const noexcept { return name; }

private:
    struct AsyncBroadcaster : public juce::AsyncUpdater
    {
        explicit AsyncBroadcaster (SafeChangeBroadcaster& o) : owner (o) {}
        void handleAsyncUpdate() override { owner.sendSynchronousChangeMessage(); }
        SafeChangeBroadcaster& owner;
    };

    void callListeners();

    juce::String name;
    AsyncBroadcaster asyncBroadcaster;
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<SafeChangeListener>> listeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeBroadcaster)
    JUCE_DECLARE_NON_COPYABLE (SafeChangeBroadcaster)
};
} // namespace ovra
