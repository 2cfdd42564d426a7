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
    if (callback)
        callback();
}
} // namespace ovra
