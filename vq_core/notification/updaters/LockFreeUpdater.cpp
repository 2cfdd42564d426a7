/*
 * Both classes register as their own listener, so a delivered change message comes back as a call
 * of callback.
 */
#include "vq_core/notification/updaters/LockFreeUpdater.h"

namespace ovra
{
LockFreeUpdater::LockFreeUpdater (PooledUIUpdater* updater) : SafeChangeBroadcaster (juce::String())
{
    setHandler (updater);
    addChangeListener (this);
}

LockFreeUpdater::~LockFreeUpdater()
{
    removeChangeListener (this);
}

void LockFreeUpdater::changeListenerCallback (SafeChangeBroadcaster*)
{
    // Calling an empty std::function would throw.
    if (callback)
        callback();
}

PooledCallback::PooledCallback (PooledUIUpdater* updater)
{
    // With a null updater, sendPooledChangeMessage returns without queueing anything.
    setHandler (updater);
    addPooledChangeListener (this);
}

PooledCallback::~PooledCallback()
{
    removePooledChangeListener (this);
}

void PooledCallback::handlePooledMessage (PooledUIUpdater::Broadcaster*)
{
    if (callback)
        callback();
}
} // namespace ovra
