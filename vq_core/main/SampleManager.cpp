#include "vq_core/main/SampleManager.h"

#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/SuspendableProcessor.h"

namespace ovra
{
MainController::SampleManager::SampleManager (MainController& owner)
    : mc (owner), samplePool (std::make_unique<SampleThreadPool>()), internalPreloadJob (*this), preloadFunctions (256)
{
}

MainController::SampleManager::~SampleManager()
{
    stopThread (2000);
    samplePool.reset();
}

void MainController::SampleManager::stopThread (int timeoutMs)
{
    internalPreloadJob.signalJobShouldExit();
    samplePool->stopThread (timeoutMs);

    // What is still queued is dropped; each entry releases its ticket.
    Entry e;
    while (preloadFunctions.try_dequeue (e))
        e = Entry();
}

void MainController::SampleManager::addPreloadFunction (SuspendableProcessor* p, const SafeFunctionCall::Function& f)
{
    jassert (mc.getKillStateHandler().getCurrentThread() != KillStateHandler::AudioThread);

    preloadFunctions.enqueue (Entry (SafeFunctionCall (p, f), SuspendHelpers::ScopedTicket (&mc)));

    {
        const juce::ScopedLock sl (pendingLock);
        pendingProcessors.add (juce::WeakReference<Dispatchable> (p));
    }

    preloading.store (true);

    // Exactly one producer schedules the job; the job clears the flag before it looks at the
    // queue for the last time, so a function queued meanwhile is never left behind.
    bool expected = false;

    if (jobScheduled.compare_exchange_strong (expected, true))
    {
        internalPreloadJob.resetJobShouldExit();
        samplePool->addJob (&internalPreloadJob);
    }
}

bool MainController::SampleManager::isPreloadPending (SuspendableProcessor* p) const
{
    const juce::ScopedLock sl (pendingLock);

    for (auto& ref : pendingProcessors)
        if (ref.get() == static_cast<Dispatchable*> (p))
            return true;

    return false;
}

void MainController::SampleManager::removePendingProcessor (SuspendableProcessor* p)
{
    const juce::ScopedLock sl (pendingLock);

    for (int i = 0; i < pendingProcessors.size(); ++i)
    {
        if (pendingProcessors.getReference (i).get() == static_cast<Dispatchable*> (p))
        {
            pendingProcessors.remove (i);
            break;
        }
    }

    // Entries of deleted processors read as null; drop them as well.
    for (int i = pendingProcessors.size(); --i >= 0;)
        if (pendingProcessors.getReference (i).get() == nullptr)
            pendingProcessors.remove (i);
}

SampleThreadPool::Job::JobStatus MainController::SampleManager::PreloadJob::runJob()
{
    auto& ksh = parent.mc.getKillStateHandler();

    for (;;)
    {
        Entry entry;

        if (! parent.preloadFunctions.try_dequeue (entry))
        {
            parent.jobScheduled.store (false);

            // A producer that found the flag still set has queued its function before we cleared it.
            bool expected = false;

            if (parent.preloadFunctions.size_approx() == 0 || ! parent.jobScheduled.compare_exchange_strong (expected, true))
                break;

            continue;
        }

        auto* p = entry.getTask().getProcessor();

        // The entry's ticket was taken when it was queued; the tree is only changed once the
        // audio thread has let go of it.
        if (ksh.isAudioRunning() && ! ksh.waitForSuspension())
        {
            parent.mc.writeToConsole ("The audio thread did not suspend within one second; a queued tree change was not run.");
            parent.removePendingProcessor (p);
            continue;
        }

        entry.getTask().call();
        parent.removePendingProcessor (p);
        entry = Entry(); // releases the ticket

        // A function that cancels itself ends only its own work; the others still run.
        if (shouldExit())
        {
            parent.jobScheduled.store (false);
            break;
        }
    }

    if (parent.preloadFunctions.size_approx() == 0)
        parent.preloading.store (false);

    return jobHasFinished;
}
} // namespace ovra
