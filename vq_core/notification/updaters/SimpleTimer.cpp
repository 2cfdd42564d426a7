/*
 * Puts the timer into, and takes it out of, the list that its updater walks on each tick; an entry
 * in that list is the only running state.
 */
#include "vq_core/notification/updaters/SimpleTimer.h"

namespace ovra
{
PooledUIUpdater::SimpleTimer::SimpleTimer (PooledUIUpdater* u, bool shouldStart) : updater (u)
{
    if (shouldStart)
        start();
}

PooledUIUpdater::SimpleTimer::~SimpleTimer()
{
    // Must come first: it reaches the list through updater and recognises its entry through the
    // weak reference, and the next two lines clear both.
    stop();
    updater = nullptr;
    masterReference.clear();
}

void PooledUIUpdater::SimpleTimer::start()
{
    auto* u = updater.get();

    if (u == nullptr)
        return;

    for (auto& t : u->timers)
        if (t.get() == this)
            return;

    u->timers.add (this);
}

void PooledUIUpdater::SimpleTimer::stop()
{
    auto* u = updater.get();

    if (u == nullptr)
        return;

    for (int i = u->timers.size(); --i >= 0;)
        if (u->timers.getReference (i).get() == this)
            u->timers.remove (i);
}

bool PooledUIUpdater::SimpleTimer::isTimerRunning() const
{
    if (auto* u = updater.get())
        for (auto& t : u->timers)
            if (t.get() == this)
                return true;

    return false;
}
} // namespace ovra
