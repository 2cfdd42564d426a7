/*
 * Carries work from any thread to the message thread. A request made there runs at once if the
 * engine is not suspended; otherwise it becomes a job that a timer tick runs later. Each job holds
 * its target weakly, and its status tells the queue whether to go on or end the tick.
 */
#include "vq_core/threading/LockFreeDispatcher.h"

#include "vq_core/threading/KillStateHandler.h"

namespace ovra
{
MainController::LockFreeDispatcher::Job::Job (Dispatchable* t, Function f) : target (t), function (std::move (f))
{
}

// A missing target or an empty function counts as Finished, so such a job is not retried. Only
// AbortSignal is caught here.
Dispatchable::Status MainController::LockFreeDispatcher::Job::run()
{
    if (status == Dispatchable::Status::Discarded)
        return status;

    if (auto* t = target.get())
    {
        try
        {
            status = function ? function (t) : Dispatchable::Status::Finished;
        }
        catch (const AbortSignal&)
        {
            status = Dispatchable::Status::Aborted;
        }

        return status;
    }

    status = Dispatchable::Status::Finished;
    return status;
}

MainController::LockFreeDispatcher::LockFreeDispatcher (MainController& owner)
    : queue (initialCapacity), mc (owner)
{
    // The timer starts once the main controller is complete (see MainController's constructor):
    // a plug-in's own message thread may fire it while the controller is still being built.
}

MainController::LockFreeDispatcher::~LockFreeDispatcher()
{
    // No tick can come between these steps, because the timer fires on the message thread, which
    // also runs this destructor.
    clearQueue();
    stopTimer();
    masterReference.clear();
}

bool MainController::LockFreeDispatcher::isEngineSuspended() const noexcept
{
    // The dispatcher is built before the kill-state handler and destroyed after it.
    const auto& ksh = mc.getKillStateHandler();

    // An inactive handler does not hold jobs back, which lets the job queued by finishShutdown run
    // after ShutdownComplete.
    if (! ksh.isActive())
        return false;

    const auto s = ksh.getState();
    return s != KillStateHandler::State::Clear && s != KillStateHandler::State::PendingKill;
}

bool MainController::LockFreeDispatcher::callOnMessageThreadAfterSuspension (Dispatchable* target, const Function& f)
{
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();

    if (mm != nullptr && mm->isThisTheMessageThread() && ! isEngineSuspended())
    {
        Job direct (target, f);

        // A direct run can overtake jobs already queued. If it does not finish, f is queued as a
        // new job and starts again from the beginning.
        if (direct.run() == Dispatchable::Status::Finished)
            return true;
    }

    queue.push (Job (target, f));
    return false;
}

// Suspension is checked once per tick, not between jobs.
void MainController::LockFreeDispatcher::processQueue()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isEngineSuspended())
        return;

    using RS = MultithreadedQueueHelpers::ReturnStatus;

    // An aborted job ends the tick; the jobs behind it stay queued.
    queue.clear ([] (Job& job) { return job.run() == Dispatchable::Status::Aborted ? RS::AbortClearing : RS::OK; });
}

void MainController::LockFreeDispatcher::clearQueue()
{
    using RS = MultithreadedQueueHelpers::ReturnStatus;

    queue.clear ([] (Job& job)
    {
        job.status = Dispatchable::Status::Discarded;
        return RS::OK;
    });
}

void MainController::LockFreeDispatcher::addPresetLoadListener (PresetLoadListener* l)
{
    for (auto& existing : presetLoadListeners)
        if (existing.get() == l)
            return;

    presetLoadListeners.add (l);
}

void MainController::LockFreeDispatcher::removePresetLoadListener (PresetLoadListener* l)
{
    // Counting down keeps the remaining indexes valid after a removal.
    for (int i = presetLoadListeners.size(); --i >= 0;)
        if (presetLoadListeners.getReference (i).get() == l)
            presetLoadListeners.remove (i);
}

void MainController::LockFreeDispatcher::sendPresetLoadFinished()
{
    // The copy lets a listener add or remove listeners during the call; one deleted meanwhile
    // reads as null and is skipped.
    const auto copy = presetLoadListeners;

    for (auto& l : copy)
        if (auto* listener = l.get())
            listener->presetLoadFinished();
}
} // namespace ovra
