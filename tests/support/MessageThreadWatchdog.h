#pragma once

#include "vq_core/util/ThreadCpuTime.h"

#include <juce_events/juce_events.h>

namespace ovra::test
{
/** Watches the message thread while a test runs its message loop: a timer at a short interval
    whose ticks note how much CPU time the message thread spent between two of them. A callback
    that holds the thread (a paint, a timer, a posted call) shows as the time it ran; a busy
    machine on which the thread waits for a core, or the timer thread posts its tick late, adds
    wall time between the ticks but no CPU time of this thread, so the longest stall holds on a
    loaded machine. A callback that sleeps or waits on a lock is not seen: what is watched is the
    work done on the thread. The longest wall gap beyond the interval is kept beside it for the
    report. Message thread only; it watches from its construction or its last reset. */
class MessageThreadWatchdog : private juce::Timer
{
public:
    explicit MessageThreadWatchdog (int intervalMs = 5) : interval (intervalMs)
    {
        reset();
        startTimer (intervalMs);
    }

    ~MessageThreadWatchdog() override { stopTimer(); }

    void reset()
    {
        lastCpu = threadCpuMs();
        lastWall = juce::Time::getMillisecondCounterHiRes();
        longestStall = longestGap = 0.0;
        numTicks = 0;
    }

    /** The most CPU time the message thread spent between two ticks (or since the last reset). */
    double getLongestStallMs() const noexcept { return longestStall; }
    /** The longest wall time between two ticks beyond the interval: the stall plus the machine's. */
    double getLongestGapMs() const noexcept { return longestGap; }
    int getNumTicks() const noexcept { return numTicks; }

    /** The CPU time the calling thread has used, in milliseconds. */
    static double threadCpuMs() { return threadCpuMilliseconds(); }

private:
    void timerCallback() override
    {
        const auto cpu = threadCpuMs();
        const auto wall = juce::Time::getMillisecondCounterHiRes();
        longestStall = juce::jmax (longestStall, cpu - lastCpu);
        longestGap = juce::jmax (longestGap, wall - lastWall - interval);
        lastCpu = cpu;
        lastWall = wall;
        ++numTicks;
    }

    const int interval;
    double lastCpu = 0.0, lastWall = 0.0, longestStall = 0.0, longestGap = 0.0;
    int numTicks = 0;
};
} // namespace ovra::test
