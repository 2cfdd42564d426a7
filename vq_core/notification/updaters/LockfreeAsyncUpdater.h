#pragma once

#include "vq_core/notification/updaters/SuspendableTimer.h"

#include <atomic>

namespace ovra
{
/** A replacement for juce::AsyncUpdater whose trigger is one atomic store, polled by its own 30 ms
    timer. Any number of triggers between two ticks give one handleAsyncUpdate. The
    timer runs for the whole life of the object. Construct and destroy on the message thread;
    triggerAsyncUpdate and cancelPendingUpdate on any thread. */
class LockfreeAsyncUpdater
{
public:
    /** Starts the 30 ms timer. */
    LockfreeAsyncUpdater();
    /** Clears a pending trigger, then stops the timer; nothing is called afterwards. */
    virtual ~LockfreeAsyncUpdater();

    /** Called on the message thread once per tick in which a trigger was pending. */
    virtual void handleAsyncUpdate() = 0;

    /** Any thread: one atomic exchange. */
    void triggerAsyncUpdate() noexcept;
    /** Any thread: withdraws a pending trigger. */
    void cancelPendingUpdate() noexcept;
    bool isUpdatePending() const noexcept { return timer.dirty.load(); }

    /** Suspends or resumes the polling timer (message thread); triggers stay pending meanwhile. */
    void suspendUpdates (bool shouldBeSuspended) { timer.suspendTimer (shouldBeSuspended); }

    /** Runs one poll by hand (message thread), as the timer does. */
    void handleUpdateNowIfNeeded() { timer.timerCallback(); }

private:
    struct TimerPimpl : public SuspendableTimer
    {
        explicit TimerPimpl (LockfreeAsyncUpdater* p) : parent (p) {}
        void timerCallback() override;

        LockfreeAsyncUpdater* parent;
        std::atomic<bool> dirty { false };
    };

    TimerPimpl timer;

    JUCE_DECLARE_NON_COPYABLE (LockfreeAsyncUpdater)
};
} // namespace ovra
