#pragma once

#include "vq_core/notification/updaters/PooledUIUpdater.h"

namespace ovra
{
/** A timer that needs no juce::Timer of its own: the pooled UI updater calls its timerCallback on
    every 30 ms tick while it is registered. Message thread only. */
class PooledUIUpdater::SimpleTimer
{
public:
    /** Stores a weak reference to the updater; starts at once unless shouldStart is false. */
    explicit SimpleTimer (PooledUIUpdater* updater, bool shouldStart = true);
    /** Stops, then releases the updater reference and clears the weak-reference master. */
    virtual ~SimpleTimer();

    /** Called on every tick of the updater while started. */
    virtual void timerCallback() = 0;

    /** Registers this timer once in the updater's list; nothing without a live updater. */
    void start();
    /** Removes every entry for this timer from the updater's list. */
    void stop();
    /** True while the updater's list has an entry for this timer. */
    bool isTimerRunning() const;

    PooledUIUpdater* getUpdater() const noexcept { return updater.get(); }

private:
    juce::WeakReference<PooledUIUpdater> updater;

    JUCE_DECLARE_WEAK_REFERENCEABLE (SimpleTimer)
    JUCE_DECLARE_NON_COPYABLE (SimpleTimer)
};
} // namespace ovra
