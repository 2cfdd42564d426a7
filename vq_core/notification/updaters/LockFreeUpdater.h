#pragma once

#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

#include <functional>

namespace ovra
{
/** A broadcaster that listens to itself and runs one stored function whenever a change message
    reaches it, of any kind (an owner that only sends pooled messages takes a PooledCallback).
    Trigger it with sendPooledChangeMessage (any thread; delivered on the next 30 ms tick) or the
    other change messages of SafeChangeBroadcaster. callback runs on the delivering thread, the
    message thread for pooled and asynchronous messages; an empty callback ignores deliveries. */
class LockFreeUpdater : public SafeChangeBroadcaster, public SafeChangeListener
{
public:
    /** Sets the pooled handler to updater and registers itself as its own change listener. */
    explicit LockFreeUpdater (PooledUIUpdater* updater);
    ~LockFreeUpdater() override;

    void changeListenerCallback (SafeChangeBroadcaster* b) override;

    /** Assigned by the owner (message thread). */
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (LockFreeUpdater)
};

/** The pooled half of a LockFreeUpdater alone: sendPooledChangeMessage (any thread, no allocation)
    runs callback on the next 30 ms tick, on the message thread; an empty callback ignores
    deliveries. For owners made by the thousand (the nodes of a network and their parameters),
    which only ever send pooled messages: without the asynchronous updater, the change listener
    list and their weak-reference holders, it allocates three blocks instead of seven. */
class PooledCallback : public PooledUIUpdater::Broadcaster, private PooledUIUpdater::Listener
{
public:
    /** Sets the pooled handler to updater and registers itself as its own pooled listener. */
    explicit PooledCallback (PooledUIUpdater* updater);
    ~PooledCallback() override;

    /** Assigned by the owner (message thread). */
    std::function<void()> callback;

private:
    void handlePooledMessage (PooledUIUpdater::Broadcaster*) override;

    JUCE_DECLARE_NON_COPYABLE (PooledCallback)
};
} // namespace ovra
