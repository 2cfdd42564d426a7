#pragma once

#include "vq_core/notification/updaters/SuspendableTimer.h"
#include "vq_core/notification/queues/BoundedMultiProducerQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace ovra
{
/** The main controller's 30 ms timer that carries change news from any thread to the message
    thread. Broadcasters queue themselves at most once (sendPooledChangeMessage, any
    thread); every tick calls each queued broadcaster's pooled listeners once. Simple timers
    (SimpleTimer, vq_core/notification/updaters/SimpleTimer.h) are ticked on the same 30 ms tick.

    Owned by the main controller and created before every other manager; it must outlive the
    threads that send through it (the main controller stops them before it dies). Broadcasters and
    simple timers only hold weak references to it. Constructed, ticked and destroyed on the message
    thread. */
class PooledUIUpdater : public SuspendableTimer
{
public:
    class Broadcaster;
    class Listener;
    class SimpleTimer; // defined in vq_core/notification/updaters/SimpleTimer.h (the ui library owns its code)

    /** Capacity of the broadcaster queue. */
    static constexpr int queueCapacity = 8192;

    /** Upper bound of queue entries taken in one tick: only a listener that re-sends on every
        delivery could otherwise keep a tick running for ever. */
    static constexpr int maxDeliveriesPerTick = 4 * queueCapacity;

    /** Creates the queue for 8192 broadcasters and starts the 30 ms timer. Message thread. */
    PooledUIUpdater();
    /** Clears the weak-reference master first (so broadcasters stop sending), then drops every
        queued reference unanswered. Message thread. */
    ~PooledUIUpdater() override;

    /** One tick (message thread): ticks the live simple timers, then drains the queue, calling the
        listeners of every live broadcaster once. A broadcaster re-sent by one of its own listeners
        during its delivery is delivered again in the same tick; one re-sent by another
        thread after its delivery in this tick stays queued for the next tick, so that a tick
        delivers each broadcaster at most once. Public so that tests can run a tick by hand. */
    void timerCallback() override;

    /** Number of ticks run so far. Message thread. */
    juce::uint32 getNumTicks() const noexcept { return tickCounter; }

    /** Approximate number of queued broadcasters. */
    int getNumQueued() const noexcept { return queue.size(); }

    /** Number of entries in the simple-timer list (dead entries included). Message thread. */
    int getNumSimpleTimers() const noexcept { return timers.size(); }

private:
    friend class Broadcaster;
    friend class SimpleTimer;

    /** Called by Broadcaster::sendPooledChangeMessage on any thread. */
    bool enqueue (Broadcaster& b);

    juce::Array<juce::WeakReference<SimpleTimer>> timers;
    BoundedMultiProducerQueue<juce::WeakReference<Broadcaster>> queue;

    // Message thread only.
    juce::Array<juce::WeakReference<Broadcaster>> deferred;
    juce::uint32 tickCounter = 0;
    Broadcaster* deliveringNow = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PooledUIUpdater)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PooledUIUpdater)
};

/** Something whose change is delivered by the pooled updater: processors, tables and slider packs
    through ovra::SafeChangeBroadcaster (vq_core/notification/broadcasters/SafeChangeBroadcaster.h). The listener list
    belongs to the message thread; sendPooledChangeMessage may be called on any thread. */
class PooledUIUpdater::Broadcaster
{
public:
    Broadcaster();
    virtual ~Broadcaster();

    /** Stores a weak reference to the updater that delivers (replacing an earlier one). Message
        thread, before the broadcaster is used from other threads (processors call it in their
        constructor). */
    void setHandler (PooledUIUpdater* updater);
    PooledUIUpdater* getHandler() const noexcept { return handler.get(); }

    /** Appends a weak reference to l unless one is there already. Message thread. */
    void addPooledChangeListener (Listener* l);
    /** Removes every entry that refers to l. Message thread. */
    void removePooledChangeListener (Listener* l);
    int getNumPooledChangeListeners() const noexcept { return listeners.size(); }

    /** Queues this broadcaster for the next tick, at most once until it is delivered. Any thread;
        lock-free, never allocates. Without a live handler nothing happens. When the queue is full
        the pending flag is cleared again, so a later send can queue it.

        The pending flag is sequentially consistent: a change published (atomically) before a send
        that finds the broadcaster already queued is seen by the listeners of the coming delivery. */
    void sendPooledChangeMessage();

    /** True from the moment this broadcaster is queued until the updater takes it out. */
    bool isPooledChangePending() const noexcept { return pending.load (std::memory_order_acquire); }

private:
    friend class PooledUIUpdater;

    std::atomic<bool> pending { false };
    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::WeakReference<PooledUIUpdater> handler;

    // Message thread only: the tick of the last delivery, and the tick in which a listener re-sent
    // it during its delivery (which allows one more delivery in that tick).
    juce::uint32 lastDeliveredTick = 0;
    juce::uint32 resentInTick = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Broadcaster)
    JUCE_DECLARE_NON_COPYABLE (Broadcaster)
};

/** Receives the pooled change messages of broadcasters, on the message thread. Held by weak
    reference: a listener that dies without unregistering is skipped. */
class PooledUIUpdater::Listener
{
public:
    /** Creates its weak-reference holder at once, so registering from any thread is race-free. */
    Listener();
    /** Clears the weak-reference master. */
    virtual ~Listener();

    /** b changed since the last tick. Message thread. */
    virtual void handlePooledMessage (Broadcaster* b) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    JUCE_DECLARE_NON_COPYABLE (Listener)
};
} // namespace ovra
