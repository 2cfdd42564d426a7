#include "vq_core/notification/broadcasters/SafeChangeListener.h"

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

namespace ovra
{
SafeChangeListener::SafeChangeListener()
{
    // Created at once, so that registering with broadcasters on any thread never races on it.
    masterReference.getSharedPointer (this);
}

SafeChangeListener::~SafeChangeListener()
{
    masterReference.clear();
}

void SafeChangeListener::handlePooledMessage (PooledUIUpdater::Broadcaster* b)
{
    changeListenerCallback (dynamic_cast<SafeChangeBroadcaster*> (b));
}
} // namespace ovra
