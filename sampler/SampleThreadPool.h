#pragma once

#include <juce_core/juce_core.h>

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>

namespace ovra
{
/** Owns the "Sample Loading Thread" and runs queued jobs on it, one after the other. Jobs are
    held by weak reference; their owners keep them alive until the thread is stopped. Owned by the
    sample manager. addJob and clearPendingJobs may be called from any thread but the audio thread. */
class SampleThreadPool : public juce::Thread
{
public:
    /** A piece of work for the sample-loading thread. */
    class Job
    {
    public:
        enum JobStatus
        {
            jobHasFinished = 0,
            jobNeedsRunningAgain
        };

        explicit Job (const juce::String& name);
        virtual ~Job();

        /** Runs on the sample-loading thread. */
        virtual JobStatus runJob() = 0;

        const juce::String& getName() const noexcept { return name; }
        bool isQueued() const noexcept { return queued.load(); }
        bool isRunning() const noexcept { return running.load(); }

        /** Asks a running job to finish early; the job polls it. */
        void signalJobShouldExit() noexcept { shouldStop.store (true); }
        void resetJobShouldExit() noexcept { shouldStop.store (false); }
        bool shouldExit() const noexcept { return shouldStop.load(); }

    private:
        friend class SampleThreadPool;

        std::atomic<bool> queued { false };
        std::atomic<bool> running { false };
        std::atomic<bool> shouldStop { false };
        const juce::String name;

        JUCE_DECLARE_WEAK_REFERENCEABLE (Job)
        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    /** Starts the thread. */
    SampleThreadPool();
    ~SampleThreadPool() override;

    /** Marks the job queued, queues it and wakes the thread. */
    void addJob (Job* job);

    /** Empties the queue; each removed job is marked not queued and asked to stop. */
    void clearPendingJobs();

private:
    void run() override;

    moodycamel::ConcurrentQueue<juce::WeakReference<Job>> pendingJobs;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleThreadPool)
};
} // namespace ovra
