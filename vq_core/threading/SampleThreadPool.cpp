#include "vq_core/threading/SampleThreadPool.h"

namespace ovra
{
SampleThreadPool::Job::Job (const juce::String& n) : name (n), handle (new Handle (this))
{
}

SampleThreadPool::Job::~Job()
{
    detachJob();
}

void SampleThreadPool::Job::detachJob()
{
    // Waits for a run in progress: the pool holds the handle's lock while the job runs.
    const juce::ScopedLock sl (handle->lock);
    handle->job = nullptr;
}

//==============================================================================
SampleThreadPool::SampleThreadPool() : juce::Thread ("Sample Loading Thread"), overflow (64)
{
    startThread (juce::Thread::Priority::high);
}

SampleThreadPool::~SampleThreadPool()
{
    stopThread (1000);

    Job::HandlePtr h;
    while (pop (h))
        h = nullptr;
}

void SampleThreadPool::stopThread (int timeoutMs)
{
    signalThreadShouldExit();

    {
        const juce::SpinLock::ScopedLockType sl (runningJobLock);
        if (runningJob != nullptr)
            runningJob->signalJobShouldExit();
    }

    notify();

    if (! waitForThreadToExit (timeoutMs))
    {
        DBG ("Sample Loading Thread: a job is still running; waiting for it to end");
        waitForThreadToExit (-1);
    }
}

int SampleThreadPool::getNumPendingEntries() const noexcept
{
    return ring.size() + overflowCount.load();
}

bool SampleThreadPool::push (const Job::HandlePtr& h)
{
    if (overflowCount.load (std::memory_order_acquire) == 0 && ring.push (h))
        return true;

    overflowCount.fetch_add (1, std::memory_order_acq_rel);

    if (overflow.enqueue (h))
        return true;

    overflowCount.fetch_sub (1, std::memory_order_acq_rel);
    return false;
}

bool SampleThreadPool::pop (Job::HandlePtr& h)
{
    if (ring.pop (h))
        return true;

    if (overflowCount.load (std::memory_order_acquire) > 0 && overflow.try_dequeue (h))
    {
        overflowCount.fetch_sub (1, std::memory_order_acq_rel);
        return true;
    }

    return false;
}

void SampleThreadPool::addJob (Job* job)
{
    if (job == nullptr)
        return;

    job->queued.store (true);

    // A failed push (the overflow could not grow) leaves the job marked queued; it does not run.
    if (push (job->handle))
        wakeUp();
}

void SampleThreadPool::wakeUp() noexcept
{
    // A busy thread finds the entry without being told, so the event (and its lock) is only
    // touched when the thread is about to wait or waits.
    if (sleeping.load())
        notify();
}

void SampleThreadPool::clearPendingJobs()
{
    const juce::ScopedLock sl (lock);
    Job::HandlePtr h;

    while (pop (h))
    {
        const juce::ScopedLock hl (h->lock);

        if (auto* job = h->job)
        {
            job->queued.store (false);
            job->signalJobShouldExit();
        }
    }
}

void SampleThreadPool::run()
{
    while (! threadShouldExit())
    {
        Job::HandlePtr h;
        bool gotOne = false;

        {
            const juce::ScopedLock sl (lock);
            gotOne = pop (h);

            if (gotOne)
            {
                const juce::ScopedLock hl (h->lock);

                if (auto* job = h->job)
                {
                    {
                        const juce::SpinLock::ScopedLockType rl (runningJobLock);
                        runningJob = job;
                    }

                    if (threadShouldExit())
                        job->signalJobShouldExit();

                    job->currentThread.store (this);
                    job->running.store (true);
                    const auto status = job->runJob();
                    job->running.store (false);

                    {
                        const juce::SpinLock::ScopedLockType rl (runningJobLock);
                        runningJob = nullptr;
                    }

                    // The job keeps its queued flag when it runs again: it goes behind every
                    // entry queued before it.
                    if (status == Job::jobHasFinished || ! push (h))
                        job->queued.store (false);
                }
            }
        }

        if (! gotOne)
        {
            // Announce the wait, then look once more: a producer either sees the announcement
            // and signals, or pushed before the second look.
            sleeping.store (true);

            if (getNumPendingEntries() == 0)
                wait (500);

            sleeping.store (false);
        }
    }
}
} // namespace ovra
