#include "vq_core/notification/updaters/UpdateDispatcher.h"

namespace ovra
{
UpdateDispatcher::UpdateDispatcher (MainController* mc) : mainController (mc), queue (queueCapacity)
{
    // Listeners are made on the scripting thread too: the holder exists before any of them.
    masterReference.getSharedPointer (this);
    startTimer (30);
}

UpdateDispatcher::~UpdateDispatcher()
{
    queue.clear();
    stopTimer();
    masterReference.clear();
}

void UpdateDispatcher::timerCallback()
{
    queue.clear ([] (juce::WeakReference<Listener>& ref) {
        if (auto* l = ref.get())
        {
            l->pending = false;

            if (! l->cancelled.load())
                l->handleAsyncListenerCallback();
        }

        return MultithreadedQueueHelpers::ReturnStatus::OK;
    });
}

//==============================================================================
UpdateDispatcher::Listener::Listener (UpdateDispatcher* d) : dispatcher (d)
{
    // The shared holder exists from here on: triggers from other threads never create it.
    masterReference.getSharedPointer (this);
}

UpdateDispatcher::Listener::~Listener()
{
    masterReference.clear();
    dispatcher = nullptr;
}

void UpdateDispatcher::Listener::triggerAsyncUpdate()
{
    if (pending.load())
        return;

    cancelled.exchange (false);

    if (pending.exchange (true))
        return; // another thread queued it a moment ago

    if (auto* d = dispatcher.get())
        d->queue.push (juce::WeakReference<Listener> (this));
}
} // namespace ovra
