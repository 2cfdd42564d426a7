#pragma once

#include "vq_core/main/MainController.h"
#include "vq_core/threading/SafeFunctionCall.h"
#include "vq_core/threading/SuspendHelpers.h"

#include "sampler/SampleThreadPool.h"

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>

namespace ovra
{
/** Loads sample data and runs deferred tree work off the audio thread. It owns the
    "Sample Loading Thread" (through the sample thread pool), the sample lock, and the queue of
    processor functions that must run on that thread while the audio is suspended.

    This is the manager's core: the thread, the lock, the preload-function queue with its job and
    the host's non-realtime switch. */
class MainController::SampleManager
{
public:
    explicit SampleManager (MainController& mc);
    ~SampleManager();

    /** Any thread but the audio thread: queues f for p with a suspension ticket, so the audio
        suspends at its next block; the sample-loading thread runs it once audio is suspended. */
    void addPreloadFunction (SuspendableProcessor* p, const SafeFunctionCall::Function& f);

    /** Whether a queued function for p has not finished yet. */
    bool isPreloadPending (SuspendableProcessor* p) const;

    /** True while preload functions are pending or running. */
    bool isPreloading() const noexcept { return preloading.load(); }

    juce::CriticalSection& getSampleLock() noexcept { return sampleLock; }
    SampleThreadPool& getSampleThreadPool() noexcept { return *samplePool; }
    const SampleThreadPool& getSampleThreadPool() const noexcept { return *samplePool; }

    /** The host's offline-rendering switch. */
    void setNonRealtime (bool isNonRealtime) noexcept { nonRealtime.store (isNonRealtime); }
    bool isNonRealtime() const noexcept { return nonRealtime.load(); }

    /** Stops the sample-loading thread and drops the queued functions, releasing their tickets
        (used when the main controller shuts down). */
    void stopThread (int timeoutMs);

private:
    class PreloadJob : public SampleThreadPool::Job
    {
    public:
        explicit PreloadJob (SampleManager& sm) : Job ("Internal Preloading"), parent (sm) {}
        JobStatus runJob() override;

    private:
        SampleManager& parent;
    };

    using Entry = SuspendHelpers::Suspended<SafeFunctionCall, SuspendHelpers::ScopedTicket>;

    void removePendingProcessor (SuspendableProcessor* p);

    std::atomic<bool> nonRealtime { false };
    juce::CriticalSection sampleLock;
    MainController& mc;
    std::unique_ptr<SampleThreadPool> samplePool;
    PreloadJob internalPreloadJob;
    std::atomic<bool> preloading { false };
    std::atomic<bool> jobScheduled { false };
    moodycamel::ConcurrentQueue<Entry> preloadFunctions;
    mutable juce::CriticalSection pendingLock;
    juce::Array<juce::WeakReference<Dispatchable>> pendingProcessors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleManager)
};
} // namespace ovra
