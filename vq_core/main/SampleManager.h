#pragma once

#include "vq_core/main/MainController.h"
#include "vq_core/main/ProjectFiles.h"
#include "vq_core/threading/SafeFunctionCall.h"
#include "vq_core/threading/SampleThreadPool.h"
#include "vq_core/threading/SuspendHelpers.h"

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <vector>

namespace ovra
{
class FrontendHandler;

/** Loads sample data and runs deferred tree work off the audio thread. It owns the
    "Sample Loading Thread" (through the sample thread pool), the sample lock, and the queue of
    processor functions that must run on that thread while the audio is suspended.

    It also owns the project's file handler, tells the interface when loading starts and ends,
    and carries the host's non-realtime (offline rendering) switch to the processors. */
class MainController::SampleManager
{
public:
    /** Told on the message thread when preloading starts or ends. */
    class PreloadListener
    {
    public:
        explicit PreloadListener (SampleManager& sm);
        virtual ~PreloadListener();

        virtual void preloadStateChanged (bool isPreloading) = 0;

    private:
        SampleManager& manager;

        JUCE_DECLARE_WEAK_REFERENCEABLE (PreloadListener)
    };

    explicit SampleManager (MainController& mc);
    ~SampleManager();

    /** Any thread but the audio thread: queues f for p with a suspension ticket, so the audio
        suspends at its next block; the sample-loading thread runs it once audio is suspended. */
    void addPreloadFunction (SuspendableProcessor* p, const SafeFunctionCall::Function& f);

    /** Whether a queued function for p has not finished yet. */
    bool isPreloadPending (SuspendableProcessor* p) const;

    /** True while preload functions are pending or running. */
    bool isPreloading() const noexcept { return preloading.load(); }

    /** Marks the manager busy (or idle); the listeners hear of it at the next 30 ms tick. */
    void setPreloading (bool shouldBePreloading) noexcept;

    /** Whether the internal job has worked through its queue at least once. */
    bool hasPreloadedOnce() const noexcept { return preloadedOnce.load(); }

    /** The progress text of the current loading step ("Kill voices...", "Closing..." ...).
        Written by the loading thread, read by the interface. */
    void setCurrentPreloadMessage (const juce::String& message);
    juce::String getCurrentPreloadMessage() const;

    /** Message thread. Each listener at most once; called outside the lock. */
    void addPreloadListener (PreloadListener* l);
    void removePreloadListener (PreloadListener* l);

    /** The progress of a running preload of all samples, 0 to 1. Written by the loading thread. */
    void setPreloadProgress (double p) noexcept { preloadProgress.store (p); }
    double getPreloadProgress() const noexcept { return preloadProgress.load(); }

    /** Sampler preload refreshes postponed until after a preset load. */
    void setPreloadRefreshPending() noexcept { preloadRefreshPending.store (true); }
    bool isPreloadRefreshPending() const noexcept { return preloadRefreshPending.load(); }
    void handlePendingPreloadRefreshes();

    /** While set, samplers collect their reloads instead of loading samples (the preset restore
        at start sets it until the sample folder has been checked). */
    void setShouldSkipPreloading (bool shouldSkip) noexcept { skipPreloading.store (shouldSkip); }
    bool isSkippingPreloading() const noexcept { return skipPreloading.load(); }

    /** Clears the skip flag and runs the reloads collected meanwhile. */
    void runDeferredPreloading();

    /** A processor whose samples were missing when it loaded them: reload runs for it when the
        front end asks for the waiting samplers after the samples were installed. A processor is
        kept once (its latest reload). Any thread but the audio thread. */
    void addSamplerWaitingForSamples (SuspendableProcessor* p, const SafeFunctionCall::Function& reload);

    /** The processor has its samples again (a later load found them). */
    void removeSamplerWaitingForSamples (SuspendableProcessor* p);

    /** Whether a processor waits for its samples. */
    bool isWaitingForSamples (SuspendableProcessor* p) const;

    /** The id of a processor that still exists and waits for its samples, or an empty text when
        none does. */
    juce::String getSamplerWaitingForSamples() const;

    /** When samplers wait for their samples, hands the reload of each that still exists to the
        sample-loading thread (voices stopped) and clears the waiting list. Message thread. */
    void reloadSamplersWaitingForSamples();

    /** Audio thread, at the start of every block: passes a changed non-realtime switch to every
        processor that cares (then, and only then, it takes the iterator and audio locks). */
    void handleNonRealtimeState();

    /** The streaming mode of the samplers: 1 slow ("Slow - HDD", twice the preload), any other
        value fast. A new mode gives every sampler of the tree whose buffers differ the
        multiplier of the mode. Message thread. */
    void setDiskMode (int mode);
    int getDiskMode() const noexcept { return diskMode; }

    /** The project's file handler as the files layer made it; defined in that layer, so only
        code that links it calls it, and only when that layer installed the handler. */
    FrontendHandler& getFileHandler() noexcept;
    /** The core's view of the file handler: null when no layer installed its creator
        (ProjectFiles::setCreator) before this main controller was made. */
    ProjectFiles* getProjectFiles() const noexcept { return fileHandler.get(); }
    juce::ValueTree& getSampleClipboard() noexcept { return sampleClipboard; }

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
    struct PreloadListenerUpdater : public juce::Timer
    {
        explicit PreloadListenerUpdater (SampleManager& sm) : manager (sm) { startTimer (30); }
        ~PreloadListenerUpdater() override { stopTimer(); }
        void timerCallback() override;

        std::atomic<bool> dirty { false };
        SampleManager& manager;
    };

    class PreloadJob : public SampleThreadPool::Job
    {
    public:
        explicit PreloadJob (SampleManager& sm) : Job ("Internal Preloading"), parent (sm) {}
        JobStatus runJob() override;

    private:
        SampleManager& parent;
    };

    using Entry = SuspendHelpers::Suspended<SafeFunctionCall, SuspendHelpers::ScopedTicket>;

    void removePendingProcessor (const Dispatchable* target);

    std::atomic<bool> nonRealtime { false };
    int diskMode = 0;
    std::atomic<bool> skipPreloading { false };
    bool appliedNonRealtime = false;
    juce::SpinLock statusLock;
    juce::String currentPreloadMessage;
    PreloadListenerUpdater listenerUpdater { *this };
    std::unique_ptr<ProjectFiles> fileHandler;
    juce::CriticalSection sampleLock;
    MainController& mc;
    juce::ValueTree sampleClipboard { "clipboard" };
    std::unique_ptr<SampleThreadPool> samplePool;
    PreloadJob internalPreloadJob;
    std::atomic<bool> preloadRefreshPending { false };
    std::atomic<double> preloadProgress { 0.0 };
    std::atomic<bool> preloading { false };
    std::atomic<bool> preloadedOnce { false };
    juce::CriticalSection listenerLock;
    juce::Array<juce::WeakReference<PreloadListener>> listeners;
    std::atomic<bool> jobScheduled { false };
    moodycamel::ConcurrentQueue<Entry> preloadFunctions;
    struct WaitingSampler
    {
        juce::WeakReference<Dispatchable> processor;
        SafeFunctionCall::Function reload;
    };

    mutable juce::CriticalSection waitingLock;
    std::vector<WaitingSampler> samplersWaitingForSamples;
    mutable juce::CriticalSection pendingLock;
    // One address per queued function, removed when that function has run or was dropped. Only
    // compared, never followed: a weak reference here would be read on the loading thread while
    // the message thread deletes its processor and clears it.
    juce::Array<const Dispatchable*> pendingProcessors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleManager)
};
} // namespace ovra
