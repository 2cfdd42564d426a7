/*
 * Runs queued jobs one at a time on a single thread. addJob queues a weak reference and wakes
 * run(), which skips references whose job is gone. A job that asks for another run goes through
 * addJob again.
 */
#include "sampler/SampleThreadPool.h"

namespace ovra
{
SampleThreadPool::Job::Job (const juce::String& n) : name (n)
{
    masterReference.getSharedPointer (this); // link made here, so other threads only read it
}

SampleThreadPool::Job::~Job()
{
    masterReference.clear();
}

SampleThreadPool::SampleThreadPool() : juce::Thread ("Sample Loading Thread"), pendingJobs (64)
{
    startThread (juce::Thread::Priority::high);
}

SampleThreadPool::~SampleThreadPool()
{
    stopThread (2000);
}

void SampleThreadPool::addJob (Job* job)
{
    if (job == nullptr)
        return;

    job->queued.store (true);
    pendingJobs.enqueue (juce::WeakReference<Job> (job));
    notify();
}

void SampleThreadPool::clearPendingJobs()
{
    const juce::ScopedLock sl (lock);
    juce::WeakReference<Job> ref;

    while (pendingJobs.try_dequeue (ref))
    {
        if (auto* job = ref.get())
        {
            job->queued.store (false);
            // The pool never lowers this flag and run() does not look at it, so it stays set until
            // resetJobShouldExit() is called.
            job->signalJobShouldExit();
        }
    }
}

void SampleThreadPool::run()
{
    while (! threadShouldExit())
    {
        juce::WeakReference<Job> ref;
        bool gotOne = false;

        {
            const juce::ScopedLock sl (lock);
            gotOne = pendingJobs.try_dequeue (ref);
        }

        if (! gotOne)
        {
            // notify() ends this wait early, and one that arrives just before it still counts, so
            // a new job need not sit out the 500 ms.
            wait (500);
            continue;
        }

        auto* job = ref.get();

        if (job == nullptr)
            continue;

        // Set before queued is cleared, so a job being picked up does not briefly look neither
        // queued nor running.
        job->running.store (true);
        job->queued.store (false);
        const auto status = job->runJob();
        job->running.store (false);

        if (status == Job::jobNeedsRunningAgain && ! threadShouldExit())
            addJob (job);
    }
}
} // namespace ovra
