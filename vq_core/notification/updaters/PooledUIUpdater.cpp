#include "vq_core/notification/updaters/PooledUIUpdater.h"

#include "vq_core/notification/updaters/SimpleTimer.h"

namespace ovra
{
PooledUIUpdater::PooledUIUpdater() : queue (queueCapacity)
{
    // The shared weak-reference holder exists from here on: processors that call setHandler on
    // the loading or scripting thread never create it concurrently.
    masterReference.getSharedPointer (this);
    startTimer (30);
}

PooledUIUpdater::~PooledUIUpdater()
{
    masterReference.clear();
    stopTimer();

    juce::WeakReference<Broadcaster> dropped;
    while (queue.pop (dropped))
        dropped = nullptr;
}

bool PooledUIUpdater::enqueue (Broadcaster& b)
{
    // The broadcaster's shared holder exists since its construction: no allocation, no race.
    return queue.push (juce::WeakReference<Broadcaster> (&b));
}

void PooledUIUpdater::timerCallback()
{
    const auto tick = ++tickCounter;

    // Simple timers may start or stop simple timers: re-read the size at every step.
    for (int i = 0; i < timers.size(); ++i)
    {
        juce::WeakReference<SimpleTimer> t (timers.getReference (i));

        if (auto* timer = t.get())
            timer->timerCallback();
    }

    juce::WeakReference<Broadcaster> ref;

    for (int taken = 0; taken < maxDeliveriesPerTick && queue.pop (ref); ++taken)
    {
        auto* b = ref.get();

        if (b == nullptr)
            continue; // deleted while queued

        if (b->lastDeliveredTick == tick && b->resentInTick != tick)
        {
            // Re-sent by another thread after its delivery in this tick: next tick. It stays
            // pending, so it is not queued twice meanwhile.
            deferred.add (ref);
            continue;
        }

        b->lastDeliveredTick = tick;
        b->resentInTick = 0;

        // Cleared before any listener runs, so a change made by a listener queues it again.
        b->pending.store (false);

        // A listener may add or remove listeners or delete the broadcaster: re-check both.
        for (int i = 0;; ++i)
        {
            auto* current = ref.get();

            if (current == nullptr || i >= current->listeners.size())
                break;

            juce::WeakReference<Listener> l (current->listeners.getReference (i));

            if (auto* listener = l.get())
            {
                auto* previous = deliveringNow;
                deliveringNow = current;
                listener->handlePooledMessage (current);
                deliveringNow = previous;

                // The listener may have removed listeners (itself too): carry on after it.
                if (auto* after = ref.get())
                {
                    auto& list = after->listeners;

                    if (i >= list.size() || list.getReference (i).get() != listener)
                    {
                        int found = -1;

                        for (int j = 0; j < list.size(); ++j)
                            if (list.getReference (j).get() == listener)
                                found = j;

                        i = found >= 0 ? found : juce::jmin (i, list.size()) - 1;
                    }
                }
            }
        }
    }

    ref = nullptr;

    for (auto& d : deferred)
        if (auto* b = d.get())
            if (! queue.push (d))
                b->pending.store (false);

    deferred.clearQuick();
}

//==============================================================================
PooledUIUpdater::Broadcaster::Broadcaster()
{
    // Create the shared weak-reference holder now, so that sending from other threads never
    // allocates it and never races on its creation.
    masterReference.getSharedPointer (this);
}

PooledUIUpdater::Broadcaster::~Broadcaster()
{
    masterReference.clear();
    handler = nullptr;
    listeners.clear();
}

void PooledUIUpdater::Broadcaster::setHandler (PooledUIUpdater* updater)
{
    handler = updater;
}

void PooledUIUpdater::Broadcaster::addPooledChangeListener (Listener* l)
{
    if (l == nullptr)
        return;

    for (auto& existing : listeners)
        if (existing.get() == l)
            return;

    listeners.add (l);
}

void PooledUIUpdater::Broadcaster::removePooledChangeListener (Listener* l)
{
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == l)
            listeners.remove (i);
}

void PooledUIUpdater::Broadcaster::sendPooledChangeMessage()
{
    if (pending.load())
        return;

    auto* updater = handler.get();

    if (updater == nullptr)
        return;

    if (pending.exchange (true))
        return; // another thread queued it a moment ago

    if (! updater->enqueue (*this))
    {
        pending.store (false); // full: stay able to send later
        return;
    }

    // Re-sent by one of its own listeners while the updater delivers it: allowed once more in
    // this tick. deliveringNow belongs to the message thread, so only look at it there.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating())
        if (mm->isThisTheMessageThread() && updater->deliveringNow == this)
            resentInTick = updater->tickCounter;
}

//==============================================================================
PooledUIUpdater::Listener::Listener()
{
    masterReference.getSharedPointer (this);
}

PooledUIUpdater::Listener::~Listener()
{
    masterReference.clear();
}
} // namespace ovra
