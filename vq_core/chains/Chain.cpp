/*
 * Implements the listener lists shared by chain handlers and the deferred emptying of a chain.
 * Each list guards weak references with its own lock, so a deleted listener is skipped when
 * notifying. clearAsync works through the handler's virtual getProcessor and remove, so it relies
 * on a working derived handler.
 */
#include "vq_core/chains/Chain.h"

#include "vq_core/chains/ModuleChangeAnnouncer.h"
#include "vq_core/processor/Processor.h"
#include "vq_core/processor/ProcessorNotifications.h"

namespace ovra
{

void Chain::Handler::moveProcessor (Processor*, int) {}

void Chain::Handler::ListenerList::add (Listener* l)
{
    const juce::ScopedLock sl (lock);

    // A second registration would make the listener hear each event twice.
    for (auto& r : listeners)
        if (r.get() == l)
            return;

    listeners.add (l);
}

void Chain::Handler::ListenerList::remove (Listener* l)
{
    const juce::ScopedLock sl (lock);

    // Walking backwards keeps the indices still to be visited valid after a removal.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void Chain::Handler::ListenerList::notify (EventType eventType, Processor* p)
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners.getReference (i).get())
            l->processorChanged (eventType, p);
}

void Chain::Handler::notifyListeners (EventType eventType, Processor* p)          { listeners.notify (eventType, p); }
void Chain::Handler::notifyPostEventListeners (EventType eventType, Processor* p) { postEventListeners.notify (eventType, p); }
void Chain::Handler::addListener (Listener* l)                                      { listeners.add (l); }
void Chain::Handler::removeListener (Listener* l)                                   { listeners.remove (l); }
void Chain::Handler::addPostEventListener (Listener* l)                             { postEventListeners.add (l); }
void Chain::Handler::removePostEventListener (Listener* l)                          { postEventListeners.remove (l); }

void Chain::Handler::clearAsync (Processor* parentToTakeOffAir)
{
    if (parentToTakeOffAir != nullptr)
    {
        // These locks are released before the loop starts, as the removals come after this scope.
        ProcessorNotifications::ScopedTreeLocks locks (parentToTakeOffAir->getMainController(), parentToTakeOffAir->isOnAir());
        parentToTakeOffAir->setIsOnAir (false);
    }

    const int numToRemove = getNumProcessors();

    for (int i = 0; i < numToRemove; ++i)
    {
        // Each removal shifts the rest forward, so the next child is again at index 0; counting i
        // upwards here would skip every second one.
        auto* p = getProcessor (0);

        if (p == nullptr)
            break;

        // Passing false keeps p alive, since the next line still uses it.
        remove (p, false);
        ModuleChangeAnnouncer (p->getMainController()).removeProcessorDeferred (p);
    }
}

} // namespace ovra
