#pragma once

#include "vq_core/notification/queues/MultithreadedQueue.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace ovra
{
class MainController;

/** A 30 ms dispatcher that calls each triggered listener once per tick; owned by
    script content and script processors. Listeners may be triggered from several threads at once;
    the calls run on the message thread. Construct and destroy on the message thread. */
class UpdateDispatcher : private juce::Timer
{
public:
    class Listener;

    static constexpr int queueCapacity = 8192;

    /** mc: the main controller of the owner (may be null in tests). Starts the 30 ms timer. */
    explicit UpdateDispatcher (MainController* mc);
    /** Drops every queued listener uncalled, stops the timer and clears the master. */
    ~UpdateDispatcher() override;

    MainController* getMainController() const noexcept { return mainController; }

    /** One tick (message thread): every queued, live listener is set idle and, unless cancelled,
        called. Public so that tests can run a tick by hand. */
    void timerCallback() override;

    /** Starts or restarts the ticks (an owner that is not shown yet stops them). Any thread. */
    void startDispatching (int intervalMs = 30) { startTimer (intervalMs); }
    void stopDispatching() { stopTimer(); }
    bool isDispatching() const { return isTimerRunning(); }

    /** Registers a thread that triggers listeners often with a producer token of its own. */
    bool registerThread (juce::Thread::ThreadID id) { return queue.registerThread (id); }

private:
    friend class Listener;

    MainController* mainController;
    MultithreadedQueue<juce::WeakReference<Listener>> queue;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateDispatcher)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDispatcher)
};

/** A client of an UpdateDispatcher: idle, queued (pending), or queued but cancelled. Its
    subclasses are the asynchronous value-tree property listeners and the scripted component
    wrappers. Construct and destroy on the message thread; trigger and cancel on any thread. */
class UpdateDispatcher::Listener
{
public:
    explicit Listener (UpdateDispatcher* dispatcher);
    /** Clears its master (queued references to it go dead) and releases the dispatcher. */
    virtual ~Listener();

    /** Called on the message thread on the tick after a trigger, unless cancelled. */
    virtual void handleAsyncListenerCallback() = 0;

    /** Any thread. Queues this listener unless it is already queued. */
    void triggerAsyncUpdate();
    /** Any thread. Withdraws a pending call (the entry stays queued and is dropped uncalled). */
    void cancelPendingUpdate() noexcept { cancelled = true; }

    bool isPending() const noexcept { return pending.load(); }
    bool isCancelled() const noexcept { return cancelled.load(); }

private:
    friend class UpdateDispatcher;

    std::atomic<bool> cancelled { false };
    std::atomic<bool> pending { false };
    juce::WeakReference<UpdateDispatcher> dispatcher;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    JUCE_DECLARE_NON_COPYABLE (Listener)
};
} // namespace ovra
