#pragma once

#include "vq_core/notification/queues/BoundedMultiProducerQueue.h"

#include <juce_core/juce_core.h>

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>

namespace ovra
{
/** Owns the "Sample Loading Thread" and runs queued jobs on it, one after the other, in the order
    they were queued. Owned by the sample manager, which hands it to every voice.

    Jobs are held through a handle that the job shares with the queue: a job destroyed while it is
    queued is skipped, and one destroyed while it runs waits in its destructor until the run ends.
    The pool lock is held while a job runs, so clearPendingJobs waits for a running job.

    addJob may be called from any thread, the audio thread included: it takes no lock and, while
    fewer than 8192 entries are pending, allocates nothing. clearPendingJobs and stopThread: any
    thread but the audio thread. */
class SampleThreadPool : public juce::Thread
{
public:
    static constexpr int initialQueueCapacity = 8192;

    /** A piece of work for the sample-loading thread. A derived job whose runJob uses members of
        its own calls detachJob() first thing in its destructor, so a run never overlaps the
        destruction of those members. */
    class Job
    {
    public:
        enum JobStatus
        {
            jobHasFinished = 0,
            jobNeedsRunningAgain = 1
        };

        explicit Job (const juce::String& name);
        virtual ~Job();

        /** Runs on the sample-loading thread. Must not throw. */
        virtual JobStatus runJob() = 0;

        const juce::String& getName() const noexcept { return name; }

        /** True from addJob until a run has finished (or clearPendingJobs removed the job). */
        bool isQueued() const noexcept { return queued.load(); }
        /** True only while runJob executes. */
        bool isRunning() const noexcept { return running.load(); }
        /** The pool that last ran the job (nullptr before its first run). */
        SampleThreadPool* getCurrentThread() const noexcept { return currentThread.load(); }

        /** Asks a running job to finish early; long jobs poll shouldExit(). */
        void signalJobShouldExit() noexcept { shouldStop.store (true); }
        void resetJobShouldExit() noexcept { shouldStop.store (false); }
        bool shouldExit() const noexcept { return shouldStop.load(); }

    protected:
        /** Cuts the job off the queue: queued entries read as gone from now on, and a run in
            progress is waited for. Safe to call more than once. Not from inside runJob. */
        void detachJob();

        /** Clears the flags that belong to the job's owner when it reuses the job. */
        void resetJobState() noexcept
        {
            shouldStop.store (false);
            currentThread.store (nullptr);
        }

    private:
        friend class SampleThreadPool;

        /** What the queue holds: the job pointer, cleared when the job goes, and the lock under
            which a job runs and is detached. */
        struct Handle : public juce::ReferenceCountedObject
        {
            explicit Handle (Job* j) : job (j) {}

            juce::CriticalSection lock;
            Job* job; // guarded by lock
        };

        using HandlePtr = juce::ReferenceCountedObjectPtr<Handle>;

        std::atomic<bool> queued { false };
        std::atomic<bool> running { false };
        std::atomic<bool> shouldStop { false };
        std::atomic<SampleThreadPool*> currentThread { nullptr };
        const juce::String name;
        const HandlePtr handle;

        JUCE_DECLARE_NON_COPYABLE (Job)
    };

    /** Starts the thread (high priority). */
    SampleThreadPool();
    /** Stops the thread cooperatively (see stopThread). */
    ~SampleThreadPool() override;

    /** Marks the job queued, queues it and wakes the thread. A job queued twice runs twice;
        callers that must not do so test isQueued() themselves. Any thread, no lock. */
    void addJob (Job* job);

    /** Empties the queue under the pool lock (so it waits for a running job); each removed job
        that still exists is marked not queued and asked to stop. */
    void clearPendingJobs();

    /** Asks the thread to stop, asks the running job to finish early and waits until the thread
        has ended. The thread is never ended by force: timeoutMs only decides when a job that
        keeps running is reported, and the wait goes on. */
    void stopThread (int timeoutMs);

    /** Wakes the thread if it waits for work. Any thread; takes no lock (on Linux one system call
        when the thread sleeps, elsewhere the wake-up event's lock then). */
    void wakeUp() noexcept;

    /** Entries waiting in the queue (approximate while others push or pop). */
    int getNumPendingEntries() const noexcept;

    /** How long the thread keeps looking at the queue after a job before it sleeps: it starts at
        initialSpinMicroseconds and follows how soon work came after the last jobs, between the
        minimum and the maximum. */
    static constexpr double initialSpinMicroseconds = 300.0;
    static constexpr double minSpinMicroseconds = 50.0;
    static constexpr double maxSpinMicroseconds = 1000.0;

    /** The look the thread takes after its next job (loading thread's figure, read anywhere). */
    double getSpinMicroseconds() const noexcept { return spinLimit.load (std::memory_order_relaxed); }

    /** Wakes that cost a system call (the thread slept or was about to), since construction. */
    juce::int64 getNumWakeCalls() const noexcept { return wakeCalls.load (std::memory_order_relaxed); }
    /** Sleeps that ran their whole time-out although work was queued: wakes that never reached
        the thread. Zero unless the hand-shake is broken. */
    juce::int64 getNumMissedWakes() const noexcept { return missedWakes.load (std::memory_order_relaxed); }

private:
    void run() override;

    bool push (const Job::HandlePtr& h);
    bool pop (Job::HandlePtr& h);
    void waitForWork (int timeoutMs);
    /** Loading thread: looks at the queue for up to the current spin time from idleSince (ms);
        true when work came (or the thread is asked to stop). */
    bool spinForWork (double idleSince) noexcept;
    /** Loading thread: adapts the spin to work that came gapMs after the last job, while the
        thread looked (caught) or after it had gone to sleep. */
    void learnSpin (double gapMs, bool caught) noexcept;
    void wakeThread() noexcept;

    // The first 8192 entries live in a preallocated ring; beyond that, entries go to a queue that
    // grows. While the overflow holds entries every push goes there, which keeps each producer's
    // entries in order.
    BoundedMultiProducerQueue<Job::HandlePtr> ring { initialQueueCapacity };
    moodycamel::ConcurrentQueue<Job::HandlePtr> overflow;
    std::atomic<int> overflowCount { 0 };

    juce::CriticalSection lock;
    std::atomic<bool> sleeping { false };
    // Raised by every wake-up; the thread sleeps on it only while it still holds the value it saw
    // before its last look at the queue, so a wake-up between that look and the sleep is not lost.
    std::atomic<uint32_t> wakeCount { 0 };
    std::atomic<juce::int64> wakeCalls { 0 }, missedWakes { 0 };
    std::atomic<double> spinLimit { initialSpinMicroseconds };
    juce::SpinLock runningJobLock;
    Job* runningJob = nullptr; // guarded by runningJobLock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleThreadPool)
};
} // namespace ovra
