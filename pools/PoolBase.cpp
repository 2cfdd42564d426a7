/*
 * Delivers a pool's change events to its listeners and logs references that could not be loaded.
 * An event is stored as one type and one reference under eventLock; callListeners then copies it
 * out and calls the listeners under listenerLock, at once or later through the notifier. Only the
 * latest event is stored, so a burst of asynchronous messages reaches the listeners as a single
 * call.
 */
#include "pools/PoolBase.h"

#include "pools/AudioFileCheck.h"
#include "pools/PoolFileHandler.h"
#include "vq_core/main/MainController.h"

namespace ovra
{
PoolBase::ScopedNotificationDelayer::ScopedNotificationDelayer (PoolBase& p, EventType typeToSend)
    : pool (p), type (typeToSend), wasHeld (p.notificationsHeld.exchange (true))
{
}

PoolBase::ScopedNotificationDelayer::~ScopedNotificationDelayer()
{
    // Restored before the send, which would otherwise be dropped as held. With nested delayers the
    // inner one restores true, so its own message is dropped and the outermost one's goes out.
    pool.notificationsHeld.store (wasHeld);
    pool.sendPoolChangeMessage (type, juce::sendNotificationAsync, {});
}

PoolBase::PoolBase (MainController* mc, PoolFileHandler* parentHandler)
    : ControlledObject (mc), parentFileHandler (parentHandler), dataProvider (std::make_unique<DataProvider> (this))
{
}

PoolBase::~PoolBase()
{
    cancelPendingNotifications();
    dataProvider.reset();
}

void PoolBase::cancelPendingNotifications()
{
    notifier.cancelPendingUpdate();
}

void PoolBase::addListener (Listener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);

    for (const auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void PoolBase::removeListener (Listener* l)
{
    const juce::ScopedLock sl (listenerLock);
    // Entries whose listener has already been deleted are swept out on the way.
    listeners.removeIf ([l] (const juce::WeakReference<Listener>& w) { return w.get() == l || w.get() == nullptr; });
}

void PoolBase::sendPoolChangeMessage (EventType type, juce::NotificationType notification, const PoolReference& r)
{
    const bool async = notification == juce::sendNotificationAsync;

    // Synchronous messages pass even while a delayer holds the pool.
    if (async && notificationsHeld.load())
        return;

    {
        const juce::ScopedLock sl (eventLock);
        lastEventType = type;
        lastEventReference = r;
    }

    if (async)
        notifier.triggerAsyncUpdate();
    else
        callListeners();
}

void PoolBase::callListeners()
{
    EventType type;
    PoolReference r;

    {
        // The event lock is released before the listeners run, so another thread can store its
        // next event without waiting for them.
        const juce::ScopedLock sl (eventLock);
        type = lastEventType;
        r = lastEventReference;
    }

    // The lock is re-entrant, so a callback may change the listener list on this thread; other
    // threads wait until the round ends.
    const juce::ScopedLock sl (listenerLock);

    // Indexed: a listener may remove itself (or another) while it is told.
    for (int i = 0; i < listeners.size(); ++i)
    {
        auto* l = listeners.getReference (i).get();

        if (l == nullptr)
            continue;

        switch (type)
        {
            case Added:    l->entryAdded(); break;
            case Removed:  l->entryRemoved(); break;
            case Changed:  l->entryChanged (r); break;
            case Reloaded: l->entryReloaded (r); break;
            case numEventTypes:
            default:       break;
        }
    }
}

void PoolBase::logNotFound (const PoolReference& r) const
{
    auto* mc = const_cast<PoolBase*> (this)->getMainController();
    const auto line = r.getReferenceString() + " wasn't found.";

    if (mc != nullptr)
    {
        mc->writeToDebugLog (line);

        // The console says why a file named by a script, a state or a preset gave nothing: a
        // missing file reads differently from a FIFO, a folder or a dangling link.
        if (const auto m = r.getMode(); m == PoolReference::AbsoluteFile || m == PoolReference::ProjectFile || m == PoolReference::ExpansionFile)
        {
            auto why = AudioFileCheck::whyNotReadable (r.getFile());
            mc->writeToConsole (r.getReferenceString() + " was not loaded: the file " + (why.isNotEmpty() ? why : "can't be opened"));
        }
    }
    else
    {
        DBG (line);
    }
}

// Unlike logNotFound, this takes the reason from the caller and reports it for every reference
// mode, embedded ones included.
void PoolBase::logRefused (const PoolReference& r, const juce::String& reason) const
{
    auto* mc = const_cast<PoolBase*> (this)->getMainController();
    const auto line = r.getReferenceString() + " was refused: " + reason;

    if (mc != nullptr)
    {
        mc->writeToConsole (line);
    }
    else
    {
        DBG (line);
    }
}
} // namespace ovra
