/*
 * Stores the wanted interval and the suspended flag separately, and lets the inner timer run only
 * when both allow it.
 */
#include "vq_core/notification/updaters/SuspendableTimer.h"

namespace ovra
{
SuspendableTimer::SuspendableTimer() : internal (*this) {}

SuspendableTimer::~SuspendableTimer()
{
    internal.stopTimer();
}

void SuspendableTimer::startTimer (int intervalMilliseconds)
{
    lastInterval = intervalMilliseconds;

    if (! suspended)
        internal.startTimer (intervalMilliseconds);
}

void SuspendableTimer::stopTimer()
{
    lastInterval = -1;

    if (! suspended)
        internal.stopTimer();
}

void SuspendableTimer::suspendTimer (bool shouldBeSuspended)
{
    if (suspended == shouldBeSuspended)
        return;

    suspended = shouldBeSuspended;

    // After startTimer (30) during suspension only the 30 was stored, so resuming starts the timer
    // at 30 ms here.
    if (suspended)
        internal.stopTimer();
    else if (lastInterval != -1)
        internal.startTimer (lastInterval);
}
} // namespace ovra
