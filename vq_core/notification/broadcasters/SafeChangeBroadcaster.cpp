/*
 * Calls change listeners either at once or through an asynchronous update, depending on the
 * thread. Both routes end in callListeners, which runs the callbacks under the re-entrant listener
 * lock and drops dead entries on the way. Adding and removing also keep the pooled registration of
 * the base class in step.
 */
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

namespace ovra
{
SafeChangeBroadcaster::SafeChangeBroadcaster (const juce::String& n) : name (n), asyncBroadcaster (*this)
{
    masterReference.getSharedPointer (this); // see PooledUIUpdater::Broadcaster
}

SafeChangeBroadcaster::~SafeChangeBroadcaster()
{
    asyncBroadcaster.cancelPendingUpdate();
    masterReference.clear();

    const juce::ScopedLock sl (listenerLock);
    listeners.clear();
}

void SafeChangeBroadcaster::addChangeListener (SafeChangeListener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);

    bool found = false;

    for (auto& existing : listeners)
        if (existing.get() == l)
            found = true;

    if (! found)
        listeners.add (l);

    addPooledChangeListener (l);
}

void SafeChangeBroadcaster::removeChangeListener (SafeChangeListener* l)
{
    const juce::ScopedLock sl (listenerLock);

    // A null l removes the dead entries; the pooled list is then left alone.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);

    if (l != nullptr)
        removePooledChangeListener (l);
}

void SafeChangeBroadcaster::removeAllChangeListeners()
{
    asyncBroadcaster.cancelPendingUpdate();

    const juce::ScopedLock sl (listenerLock);
    // clearQuick keeps the allocated storage, which the next call gives back.
    listeners.clearQuick();
    listeners.minimiseStorageOverheads();
}

void SafeChangeBroadcaster::sendChangeMessage()
{
    asyncBroadcaster.triggerAsyncUpdate();
}

void SafeChangeBroadcaster::sendSynchronousChangeMessage()
{
    // The asynchronous update comes back through this method on the message thread, where the test
    // holds, so it calls the listeners instead of triggering itself again.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        callListeners();
    else
        asyncBroadcaster.triggerAsyncUpdate();
}

void SafeChangeBroadcaster::callListeners()
{
    const juce::ScopedLock sl (listenerLock);

    for (int i = 0; i < listeners.size(); ++i)
    {
        juce::WeakReference<SafeChangeListener> l (listeners.getReference (i));

        if (auto* listener = l.get())
        {
            listener->changeListenerCallback (this);

            // The callback may have removed listeners (itself too): carry on after the one
            // that was just called, so that nobody behind it is skipped.
            if (i >= listeners.size() || listeners.getReference (i).get() != listener)
            {
                // The listener may have been destroyed by its own callback, so from here its
                // address is only compared, never followed.
                int found = -1;

                for (int j = 0; j < listeners.size(); ++j)
                    if (listeners.getReference (j).get() == listener)
                        found = j;

                // Take three entries with i = 1. If the second removes the first, it is found at 0
                // and the loop goes on at 1, the former third. If it removes itself, found is -1,
                // i becomes min(1, 2) - 1 = 0, and the loop again goes on at 1.
                i = found >= 0 ? found : juce::jmin (i, listeners.size()) - 1;
            }
        }
        else
        {
            listeners.remove (i);
            --i;
        }
    }
}

bool SafeChangeBroadcaster::hasChangeListener (SafeChangeListener* l) const
{
    const juce::ScopedLock sl (listenerLock);

    for (auto& existing : listeners)
        if (existing.get() == l)
            return true;

    return false;
}

int SafeChangeBroadcaster::getNumChangeListeners() const
{
    // Dead entries count until a delivery or a removal with null drops them.
    const juce::ScopedLock sl (listenerLock);
    return listeners.size();
}
} // namespace ovra
