#pragma once

#include <juce_events/juce_events.h>

namespace ovra
{
/** A timer that the engine can pause while no editor is open. It remembers
    its interval (-1: not running) and only lets the inner juce::Timer run while not suspended, so
    suspending and resuming never changes the stored interval.

    Message thread only (the inner juce::Timer fires there). */
class SuspendableTimer
{
public:
    /** Something that owns suspendable timers and suspends or resumes them all when told. The
        plug-in front end tells every processor that is a Manager. */
    class Manager
    {
    public:
        virtual ~Manager() = default;
        /** True: suspend the timers; false: resume them. */
        virtual void suspendStateChanged (bool shouldBeSuspended) = 0;
    };

    SuspendableTimer();
    /** Stops the inner timer. */
    virtual ~SuspendableTimer();

    /** Called on the message thread on every tick while running and not suspended. */
    virtual void timerCallback() = 0;

    /** Stores the interval; starts (or restarts) the inner timer with it unless suspended. */
    void startTimer (int intervalMilliseconds);
    /** Forgets the interval (-1); stops the inner timer unless suspended. */
    void stopTimer();
    /** No effect when the state does not change. Suspending stops the inner timer and keeps the
        interval; resuming starts it with the interval unless that is -1. */
    void suspendTimer (bool shouldBeSuspended);

    bool isSuspended() const noexcept { return suspended; }
    /** The remembered interval, -1 when stopped. */
    int getTimerInterval() const noexcept { return lastInterval; }
    /** True when the inner juce::Timer actually runs (set interval and not suspended). */
    bool isTimerRunning() const noexcept { return internal.isTimerRunning(); }

private:
    struct Internal : public juce::Timer
    {
        explicit Internal (SuspendableTimer& o) : owner (o) {}
        void timerCallback() override { owner.timerCallback(); }
        SuspendableTimer& owner;
    };

    Internal internal;
    bool suspended = false;
    int lastInterval = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SuspendableTimer)
};
} // namespace ovra
