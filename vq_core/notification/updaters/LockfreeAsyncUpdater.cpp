/*
 * Triggers only set an atomic flag; the timer's tick clears it and calls handleAsyncUpdate on the
 * parent.
 */
#include "vq_core/notification/updaters/LockfreeAsyncUpdater.h"

namespace ovra
{
LockfreeAsyncUpdater::LockfreeAsyncUpdater() : timer (this)
{
    timer.dirty = false;
    timer.startTimer (30);
}

LockfreeAsyncUpdater::~LockfreeAsyncUpdater()
{
    timer.dirty = false;
    timer.stopTimer();
}

void LockfreeAsyncUpdater::triggerAsyncUpdate() noexcept
{
    timer.dirty.exchange (true);
}

void LockfreeAsyncUpdater::cancelPendingUpdate() noexcept
{
    timer.dirty = false;
}

void LockfreeAsyncUpdater::TimerPimpl::timerCallback()
{
    bool expected = true;

    // Cleared before the call, so a trigger made inside handleAsyncUpdate stays pending for the
    // next tick.
    if (dirty.compare_exchange_strong (expected, false))
        parent->handleAsyncUpdate();
}
} // namespace ovra
