#pragma once

#include "vq_core/notification/updaters/PooledUIUpdater.h"

namespace ovra
{
class SafeChangeBroadcaster;

/** The change listener of processors, tables, slider packs and widgets. It
    receives all three kinds of change message of an ovra::SafeChangeBroadcaster (synchronous,
    asynchronous, pooled) through changeListenerCallback, always on the message thread (or on the
    thread that holds the message-manager lock). Held by weak reference: a listener may die without
    unregistering; dead entries are skipped. */
class SafeChangeListener : public PooledUIUpdater::Listener
{
public:
    SafeChangeListener();
    /** Clears its own weak-reference master, then (in the base) that of its pooled part. It does
        not unregister from broadcasters. */
    ~SafeChangeListener() override;

    /** Calls changeListenerCallback with b seen as a SafeChangeBroadcaster (null when b is not one). */
    void handlePooledMessage (PooledUIUpdater::Broadcaster* b) override;

    /** b sent a change message. Message thread. */
    virtual void changeListenerCallback (SafeChangeBroadcaster* b) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SafeChangeListener)
    JUCE_DECLARE_NON_COPYABLE (SafeChangeListener)
};
} // namespace ovra
