#include "vq_core/threading/SampleThreadPool.h"

#include <cerrno>

#if JUCE_INTEL
 #include <immintrin.h>
#endif

#if JUCE_LINUX
 #include <climits>
 #include <ctime>
 #include <linux/futex.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif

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

    wakeThread();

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

    job->queued.store (true, std::memory_order_release);

    // A failed push (the overflow could not grow) leaves the job marked queued; it does not run.
    if (push (job->handle))
        wakeUp();
}

void SampleThreadPool::wakeUp() noexcept
{
    // A busy thread finds the entry without being told, so the thread is only woken when it is
    // about to wait or waits. The fence orders the push before the look at the flag, as the
    // thread's fence orders its flag before its look at the queue: one of the two sees the other.
    std::atomic_thread_fence (std::memory_order_seq_cst);

    // The first producer to find the thread asleep takes the flag down and pays for the wake;
    // those after it find the flag down and the thread on its way to the queue.
    if (sleeping.load() && sleeping.exchange (false))
        wakeThread();
}

void SampleThreadPool::wakeThread() noexcept
{
    wakeCount.fetch_add (1);
    wakeCalls.fetch_add (1, std::memory_order_relaxed);

#if JUCE_LINUX
    // The futex word is woken directly: a condition variable would take its mutex here, on the
    // audio thread, and the woken thread, taking that mutex at once, would cost a second system
    // call to hand it over.
    syscall (SYS_futex, reinterpret_cast<uint32_t*> (&wakeCount), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
#else
    notify();
#endif
}

bool SampleThreadPool::spinForWork (double idleSince) noexcept
{
    // A voice asks for its next buffer soon after the last one was read (most often while the
    // audio thread renders the same callback or the next one): a short look at the queue before
    // the sleep spares that request the system call of a wake. Bounded, and only after a job ran,
    // so a thread without work sleeps at once.
    const double end = idleSince + spinLimit.load (std::memory_order_relaxed) * 0.001;

    for (;;)
    {
        for (int i = 0; i < 16; ++i)
        {
            if (getNumPendingEntries() > 0 || threadShouldExit())
            {
                learnSpin (juce::Time::getMillisecondCounterHiRes() - idleSince, true);
                return true;
            }

#if JUCE_INTEL
            _mm_pause(); // lets the core's other thread run and spends less power meanwhile
#endif
        }

        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
    }
}

void SampleThreadPool::learnSpin (double gapMs, bool caught) noexcept
{
    // The wake a look spares costs the thread that queues the job (the audio thread, for a voice's
    // request) a system call of several microseconds; the look costs only this thread's core.
    // Work that keeps coming a little after the look ended (voices whose swaps follow one another
    // at a steady pace) lengthens it enough to be caught; work that comes only long after any
    // bounded look could wait (a single voice's swaps, tens of milliseconds apart) shortens it,
    // since looking then only burns the core; work caught early lets it shrink slowly, so one
    // later request does not cost a wake at once.
    const double gap = gapMs * 1000.0;
    double limit = spinLimit.load (std::memory_order_relaxed);

    if (caught)
        limit = juce::jmax (2.0 * gap, 0.875 * limit);
    else if (gap <= maxSpinMicroseconds)
        limit = juce::jmax (limit, 1.5 * gap);
    else
        limit = 0.5 * limit;

    spinLimit.store (juce::jlimit (minSpinMicroseconds, maxSpinMicroseconds, limit), std::memory_order_relaxed);
}

void SampleThreadPool::waitForWork (int timeoutMs)
{
    // Announce the wait, then look once more: a producer either sees the announcement and wakes
    // the thread (raising the count after it was read here, so the sleep returns at once), or
    // pushed before the second look.
    const auto seen = wakeCount.load();
    sleeping.store (true);
    std::atomic_thread_fence (std::memory_order_seq_cst);

    if (getNumPendingEntries() == 0 && ! threadShouldExit())
    {
#if JUCE_LINUX
        static_assert (sizeof (std::atomic<uint32_t>) == sizeof (uint32_t), "the futex word is the atomic itself");
        const timespec timeout { timeoutMs / 1000, (long) (timeoutMs % 1000) * 1000000L };
        const auto result = syscall (SYS_futex, reinterpret_cast<uint32_t*> (&wakeCount), FUTEX_WAIT_PRIVATE, seen, &timeout, nullptr, 0);
        const bool timedOut = result != 0 && errno == ETIMEDOUT;
#else
        juce::ignoreUnused (seen);
        const bool timedOut = ! wait (timeoutMs);
#endif
        // Work that waited through a whole time-out was queued without a wake reaching the
        // thread: a lost wake, which the tests count.
        if (timedOut && getNumPendingEntries() > 0)
            missedWakes.fetch_add (1, std::memory_order_relaxed);
    }

    sleeping.store (false);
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
    bool ranSinceSleep = false, longGapBefore = false;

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

        if (gotOne)
        {
            ranSinceSleep = true;
            continue;
        }

        if (! ranSinceSleep)
        {
            waitForWork (500);
            continue;
        }

        ranSinceSleep = false;
        const double idleSince = juce::Time::getMillisecondCounterHiRes();

        if (spinForWork (idleSince))
        {
            longGapBefore = false;
            continue;
        }

        waitForWork (500);

        // The first work after the job came this long after it (a sleep that timed out counts as
        // work that came later than any look could wait). One such long gap alone (a pause in
        // playing, a note's start) leaves the look as it was; two in a row shorten it.
        const double gap = juce::Time::getMillisecondCounterHiRes() - idleSince;
        const bool longGap = gap * 1000.0 > maxSpinMicroseconds;

        if (! longGap || longGapBefore)
            learnSpin (gap, false);

        longGapBefore = longGap;
    }
}
} // namespace ovra
