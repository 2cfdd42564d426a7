/*
 * Turns pooled update messages into change callbacks, and clears its weak references on
 * destruction.
 */
#include "ui/notification/SafeChangeListener.h"

#include "ui/notification/SafeChangeBroadcaster.h"

namespace ovra
{
SafeChangeListener::~SafeChangeListener()
{
    masterReference.clear();
}

void SafeChangeListener::handlePooledMessage (PooledUIUpdater::Broadcaster* b)
{
    // The cast yields null for any other kind of broadcaster.
    changeListenerCallback (dynamic_cast<SafeChangeBroadcaster*> (b));
}
} // namespace ovra
