/*
 * Keeps the latest overlay state and text and passes them to listeners on the message thread. A
 * send stores the pair and triggers the updater, whose callback runs deliver. The pair has a spin
 * lock, the listener list a lock of its own.
 */
#include "vq_core/notification/broadcasters/OverlayMessageBroadcaster.h"

namespace ovra
{
OverlayMessageBroadcaster::Listener::~Listener()
{
    masterReference.clear();
}

OverlayMessageBroadcaster::OverlayMessageBroadcaster() : internalUpdater (*this) {}

OverlayMessageBroadcaster::~OverlayMessageBroadcaster()
{
    // Cancelled first, so that no pending delivery reaches a broadcaster that is being destroyed.
    internalUpdater.cancelPendingUpdate();
    listeners.clear();
}

void OverlayMessageBroadcaster::sendOverlayMessage (int state, const juce::String& message)
{
    juce::String old = message; // the replaced text is released outside the lock
    {
        const juce::SpinLock::ScopedLockType sl (messageLock);

        // Once 8 is stored, a later send of 10, or of 8 again, returns here: state and text stay
        // and no delivery is triggered.
        if (currentState == CriticalErrorState)
            return;

        currentState = state;
        currentMessage.swapWith (old);
    }

    internalUpdater.triggerAsyncUpdate();
}

int OverlayMessageBroadcaster::getCurrentOverlayState() const
{
    const juce::SpinLock::ScopedLockType sl (messageLock);
    return currentState;
}

juce::String OverlayMessageBroadcaster::getCurrentOverlayMessage() const
{
    const juce::SpinLock::ScopedLockType sl (messageLock);
    return currentMessage;
}

void OverlayMessageBroadcaster::addOverlayListener (Listener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (listeners.getLock());

    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void OverlayMessageBroadcaster::removeOverlayListener (Listener* l)
{
    const juce::ScopedLock sl (listeners.getLock());

    // A null l matches the entries whose listener is gone and so removes them.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void OverlayMessageBroadcaster::InternalAsyncUpdater::handleAsyncUpdate()
{
    parent.deliver();
}

void OverlayMessageBroadcaster::deliver()
{
    const juce::ScopedLock sl (listeners.getLock());

    for (int i = 0; i < listeners.size(); ++i)
    {
        juce::WeakReference<Listener> l (listeners.getReference (i));

        if (auto* listener = l.get())
        {
            // Read again for each listener: a message sent during the round reaches the listeners
            // still to come, and its own trigger brings another round.
            listener->overlayMessageSent (getCurrentOverlayState(), getCurrentOverlayMessage());
        }
        else
        {
            listeners.remove (i);
            --i;
        }
    }
}
} // namespace ovra
