#include "vq_core/main/SampleManager.h"

#include "vq_core/processor/NonRealtimeProcessor.h"
#include "vq_core/processor/PreloadRefreshTarget.h"
#include "vq_core/synth/ModulatorSynthChain.h"
#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"
#include "vq_core/threading/SuspendableProcessor.h"
#include "vq_core/tree/ProcessorIterator.h"

#include <algorithm>

namespace ovra
{
MainController::SampleManager::PreloadListener::PreloadListener (SampleManager& sm) : manager (sm) {}

MainController::SampleManager::PreloadListener::~PreloadListener()
{
    manager.removePreloadListener (this);
    masterReference.clear();
}

MainController::SampleManager::SampleManager (MainController& owner)
    : fileHandler (ProjectFiles::create (owner)), mc (owner), samplePool (std::make_unique<SampleThreadPool>()), internalPreloadJob (*this), preloadFunctions (256)
{
}

MainController::SampleManager::~SampleManager()
{
    {
        const juce::ScopedLock sl (listenerLock);
        listeners.clear();
    }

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

    const juce::ScopedLock sl (pendingLock);
    pendingProcessors.clear();
}

void MainController::SampleManager::addPreloadFunction (SuspendableProcessor* p, const SafeFunctionCall::Function& f)
{
    jassert (mc.getKillStateHandler().getCurrentThread() != KillStateHandler::AudioThread);

    // Listed before it is queued: a loading thread that runs the function at once removes the
    // entry after the call, and must find it there.
    {
        const juce::ScopedLock sl (pendingLock);
        pendingProcessors.add (static_cast<const Dispatchable*> (p));
    }

    preloadFunctions.enqueue (Entry (SafeFunctionCall (p, f), SuspendHelpers::ScopedTicket (&mc)));

    if (! preloading.load())
        setPreloading (true);

    // Exactly one producer schedules the job; the job clears the flag before it looks at the
    // queue for the last time, so a function queued meanwhile is never left behind.
    bool expected = false;

    if (jobScheduled.compare_exchange_strong (expected, true))
    {
        internalPreloadJob.resetJobShouldExit();
        samplePool->addJob (&internalPreloadJob);
    }
}

void MainController::SampleManager::setPreloading (bool shouldBePreloading) noexcept
{
    preloading.store (shouldBePreloading);
    listenerUpdater.dirty.store (true);
}

void MainController::SampleManager::setCurrentPreloadMessage (const juce::String& message)
{
    // The old text is released outside the lock.
    juce::String old (message);

    {
        const juce::SpinLock::ScopedLockType sl (statusLock);
        std::swap (old, currentPreloadMessage);
    }
}

juce::String MainController::SampleManager::getCurrentPreloadMessage() const
{
    const juce::SpinLock::ScopedLockType sl (const_cast<juce::SpinLock&> (statusLock));
    return currentPreloadMessage;
}

void MainController::SampleManager::addPreloadListener (PreloadListener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.addIfNotAlreadyThere (l);
}

void MainController::SampleManager::removePreloadListener (PreloadListener* l)
{
    const juce::ScopedLock sl (listenerLock);
    listeners.removeAllInstancesOf (l);
}

void MainController::SampleManager::PreloadListenerUpdater::timerCallback()
{
    if (! dirty.exchange (false))
        return;

    juce::Array<juce::WeakReference<PreloadListener>> copy;

    {
        const juce::ScopedLock sl (manager.listenerLock);
        copy = manager.listeners;
    }

    const bool state = manager.isPreloading();

    for (auto& l : copy)
        if (auto* listener = l.get())
            listener->preloadStateChanged (state);
}

void MainController::SampleManager::handlePendingPreloadRefreshes()
{
    if (! preloadRefreshPending.exchange (false))
        return;

    auto* root = static_cast<Processor*> (mc.getMainSynthChain());

    if (root == nullptr)
        return;

    Processor::Iterator<Processor> it (root);

    while (auto* p = it.getNextProcessor())
    {
        auto* target = dynamic_cast<PreloadRefreshTarget*> (p);

        if (target == nullptr || ! target->hasPendingPreloadRefresh())
            continue;

        mc.getKillStateHandler().killVoicesAndCall (p, [] (SuspendableProcessor* sp)
        {
            if (auto* t = dynamic_cast<PreloadRefreshTarget*> (sp))
                t->runPendingPreloadRefresh();
            return SafeFunctionCall::Done;
        }, KillStateHandler::SampleLoadingThread);
    }
}

void MainController::SampleManager::setDiskMode (int mode)
{
    const int newMode = mode == 1 ? 1 : 0;

    if (newMode == diskMode)
        return;

    diskMode = newMode;
    const int multiplier = newMode == 1 ? 2 : 1;

    juce::Array<PreloadRefreshTarget*> targets;

    {
        const juce::ScopedLock sl (mc.getIteratorLock());
        Processor::Iterator<Processor> it (mc.getTreeRoot());

        while (auto* p = it.getNextProcessor())
            if (auto* target = dynamic_cast<PreloadRefreshTarget*> (p))
                if (target->getDiskModeMultiplier() != multiplier)
                    targets.add (target);
    }

    for (auto* target : targets)
        target->setDiskModeMultiplier (multiplier);
}

void MainController::SampleManager::runDeferredPreloading()
{
    skipPreloading.store (false);

    // The reloads samplers collect are their preload refreshes.
    handlePendingPreloadRefreshes();
}

void MainController::SampleManager::addSamplerWaitingForSamples (SuspendableProcessor* p, const SafeFunctionCall::Function& reload)
{
    if (p == nullptr)
        return;

    const juce::ScopedLock sl (waitingLock);

    for (auto& w : samplersWaitingForSamples)
    {
        if (w.processor.get() == p)
        {
            w.reload = reload;
            return;
        }
    }

    samplersWaitingForSamples.push_back ({ p, reload });
}

void MainController::SampleManager::removeSamplerWaitingForSamples (SuspendableProcessor* p)
{
    const juce::ScopedLock sl (waitingLock);

    samplersWaitingForSamples.erase (std::remove_if (samplersWaitingForSamples.begin(), samplersWaitingForSamples.end(),
                                                     [p] (const WaitingSampler& w) { return w.processor.get() == p; }),
                                     samplersWaitingForSamples.end());
}

bool MainController::SampleManager::isWaitingForSamples (SuspendableProcessor* p) const
{
    const juce::ScopedLock sl (waitingLock);

    for (const auto& w : samplersWaitingForSamples)
        if (w.processor.get() == p)
            return true;

    return false;
}

juce::String MainController::SampleManager::getSamplerWaitingForSamples() const
{
    const juce::ScopedLock sl (waitingLock);

    for (const auto& w : samplersWaitingForSamples)
        if (auto* p = dynamic_cast<Processor*> (w.processor.get()))
            return p->getId();

    return {};
}

void MainController::SampleManager::reloadSamplersWaitingForSamples()
{
    std::vector<WaitingSampler> waiting;

    {
        const juce::ScopedLock sl (waitingLock);
        waiting.swap (samplersWaitingForSamples);
    }

    for (auto& w : waiting)
        if (auto* p = dynamic_cast<SuspendableProcessor*> (w.processor.get()))
            mc.getKillStateHandler().killVoicesAndCall (p, w.reload, KillStateHandler::SampleLoadingThread);
}

void MainController::SampleManager::handleNonRealtimeState()
{
    const bool wanted = nonRealtime.load();

    if (wanted == appliedNonRealtime)
        return;

    juce::Array<juce::WeakReference<Processor>> processors;

    if (auto* root = static_cast<Processor*> (mc.getMainSynthChain()))
    {
        const LockHelpers::SafeLock sl (&mc, LockHelpers::IteratorLock, ! mc.useUncheckedLocks());

        std::function<void (Processor*)> collect = [&] (Processor* p) {
            processors.add (p);

            for (int i = 0; i < p->getNumChildProcessors(); ++i)
                if (auto* c = p->getChildProcessor (i))
                    collect (c);
        };

        collect (root);
    }

    const LockHelpers::SafeLock sl (&mc, LockHelpers::AudioLock);

    for (auto& ref : processors)
        if (auto* nrp = dynamic_cast<NonRealtimeProcessor*> (ref.get()))
            nrp->offlineRenderingChanged (wanted);

    appliedNonRealtime = wanted;
}

bool MainController::SampleManager::isPreloadPending (SuspendableProcessor* p) const
{
    const juce::ScopedLock sl (pendingLock);
    return pendingProcessors.contains (static_cast<const Dispatchable*> (p));
}

void MainController::SampleManager::removePendingProcessor (const Dispatchable* target)
{
    const juce::ScopedLock sl (pendingLock);
    pendingProcessors.removeFirstMatchingValue (target);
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

        // A deleted processor's function still removes its entry: by the address it was queued for.
        const auto* target = entry.getTask().getTargetIdentity();

        parent.setCurrentPreloadMessage ("Kill voices...");

        // The entry's ticket was taken when it was queued; the tree is only changed once the
        // audio thread has let go of it (a host that stopped calling the callback counts as let
        // go). Running it anyway while the audio thread may still be inside the tree would race
        // the render, so a change that finds the audio still running after a second is dropped
        // and reported instead.
        if (ksh.isActive() && ! ksh.waitForSuspension())
        {
            parent.setCurrentPreloadMessage ({});
            parent.mc.writeToConsole ("A queued tree change was not run: the audio callback kept running and did not let go of the voices within one second.");
            parent.removePendingProcessor (target);
            continue;
        }

        parent.setCurrentPreloadMessage ({});
        entry.getTask().call();
        parent.removePendingProcessor (target);
        entry = Entry(); // releases the ticket

        // A function that cancels itself ends only its own work; the others still run.
        if (shouldExit())
        {
            parent.jobScheduled.store (false);
            break;
        }
    }

    if (parent.preloadFunctions.size_approx() == 0)
        parent.setPreloading (false);

    parent.preloadedOnce.store (true);

    return jobHasFinished;
}
} // namespace ovra
