/*
 * Holds one pending processor event and hands it to the listeners on the message thread. Sending
 * overwrites the pending pair and triggers the update; handleAsyncUpdate empties the pair under
 * the spin lock, then walks the list without that lock. A listener can therefore send a new event
 * from its callback.
 */
#include "vq_core/notification/broadcasters/ProcessorChangeHandler.h"

#include "vq_core/processor/Processor.h"

namespace ovra
{
ProcessorChangeHandler::Listener::~Listener()
{
    masterReference.clear();
}

ProcessorChangeHandler::ProcessorChangeHandler() = default;

ProcessorChangeHandler::~ProcessorChangeHandler()
{
    {
        const juce::ScopedLock sl (listeners.getLock());
        listeners.clear();
    }

    cancelPendingUpdate();
}

void ProcessorChangeHandler::sendProcessorChangeMessage (Processor* p, int code)
{
    juce::WeakReference<Processor> ref (p);
    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        std::swap (changedProcessor, ref); // the old reference is released outside the lock
        // A null p is stored as NoEvent and so discards an event still waiting; the delivery
        // triggered below then finds no processor and tells nobody.
        eventCode = p != nullptr ? code : (int) NoEvent;
    }

    triggerAsyncUpdate();
}

Processor* ProcessorChangeHandler::getChangedProcessor() const
{
    const juce::SpinLock::ScopedLockType sl (pendingLock);
    return changedProcessor.get();
}

int ProcessorChangeHandler::getPendingEventCode() const
{
    const juce::SpinLock::ScopedLockType sl (pendingLock);
    // When the processor dies while its event waits, eventCode still holds the old code, so the
    // reference decides what is reported.
    return changedProcessor.get() != nullptr ? eventCode : (int) NoEvent;
}

void ProcessorChangeHandler::addProcessorChangeListener (Listener* l)
{
    if (l == nullptr)
        return;

    const juce::ScopedLock sl (listeners.getLock());

    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void ProcessorChangeHandler::removeProcessorChangeListener (Listener* l)
{
    const juce::ScopedLock sl (listeners.getLock());

    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void ProcessorChangeHandler::handleAsyncUpdate()
{
    // Take the pending pair out in one step; an event sent during the delivery triggers the next.
    juce::WeakReference<Processor> processor;
    int code = NoEvent;
    {
        const juce::SpinLock::ScopedLockType sl (pendingLock);
        std::swap (processor, changedProcessor);
        code = eventCode;
        eventCode = NoEvent;
    }

    if (processor.get() == nullptr)
        return;

    // Held while the listeners run. The lock is re-entrant, so a callback can change the list,
    // while another thread that wants to waits for the whole round.
    const juce::ScopedLock sl (listeners.getLock());

    for (int i = 0; i < listeners.size(); ++i)
    {
        auto* p = processor.get();

        if (p == nullptr)
            return; // a listener deleted it

        juce::WeakReference<Listener> l (listeners.getReference (i));

        if (auto* listener = l.get())
        {
            listener->moduleListChanged (p, code);
        }
        else
        {
            // The next entry moves into the freed slot. With i = 2, entry 3 becomes entry 2, and
            // --i followed by the loop's ++i visits 2 again.
            listeners.remove (i);
            --i;
        }
    }
}
} // namespace ovra
