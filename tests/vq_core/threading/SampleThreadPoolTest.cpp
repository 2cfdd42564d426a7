#include "vq_core/threading/SampleThreadPool.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sampleThreadPoolTest
{
using ovra::SampleThreadPool;

bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

/** Records its runs in a shared log; may ask to run again a given number of times. */
class LoggingJob : public SampleThreadPool::Job
{
public:
    LoggingJob (char id, std::vector<char>& log, std::mutex& m, int again = 0) : Job ("Log"), name (id), runs (log), mutex (m), runAgain (again) {}
    ~LoggingJob() override { detachJob(); }

    JobStatus runJob() override
    {
        queuedWhileRunning = isQueued();
        {
            const std::lock_guard<std::mutex> l (mutex);
            runs.push_back (name);
        }
        ++numRuns;
        return runAgain-- > 0 ? jobNeedsRunningAgain : jobHasFinished;
    }

    char name;
    std::vector<char>& runs;
    std::mutex& mutex;
    int runAgain;
    std::atomic<int> numRuns { 0 };
    std::atomic<bool> queuedWhileRunning { false };
};

/** Holds the loading thread until released; polls its stop request when asked to. */
class GateJob : public SampleThreadPool::Job
{
public:
    explicit GateJob (bool honourStop = false) : Job ("Gate"), stopsOnRequest (honourStop) {}
    ~GateJob() override { detachJob(); }

    JobStatus runJob() override
    {
        entered = true;
        while (! released.load())
        {
            if (stopsOnRequest && shouldExit())
            {
                sawStopRequest = true;
                break;
            }
            juce::Thread::sleep (1);
        }
        return jobHasFinished;
    }

    bool stopsOnRequest;
    std::atomic<bool> entered { false }, released { false }, sawStopRequest { false };
};

TEST (SampleThreadPool, RunsInQueueOrderAndARepeatedJobGoesBehindTheOthers)
{
    SampleThreadPool pool;
    std::vector<char> log;
    std::mutex m;

    GateJob gate;
    pool.addJob (&gate);
    ASSERT_TRUE (waitFor ([&] { return gate.entered.load(); }));

    LoggingJob a ('a', log, m, 1), b ('b', log, m), twice ('t', log, m);
    auto gone = std::make_unique<LoggingJob> ('x', log, m);

    pool.addJob (&a);
    pool.addJob (gone.get());
    pool.addJob (&twice);
    pool.addJob (&b);
    pool.addJob (&twice); // queued twice before it runs: runs twice
    gone.reset();          // destroyed while queued: skipped, the ones behind it still run

    gate.released = true;
    ASSERT_TRUE (waitFor ([&] { return ! a.isQueued() && ! b.isQueued() && ! twice.isQueued() && twice.numRuns.load() == 2; }));

    const std::lock_guard<std::mutex> l (m);
    EXPECT_EQ (std::string (log.begin(), log.end()), "atbta");
    EXPECT_TRUE (a.queuedWhileRunning.load()) << "a job stays queued until its run has finished";
    EXPECT_EQ (a.getCurrentThread(), &pool);
    EXPECT_FALSE (a.isRunning());
}

// After each run the idle thread waits for work in 500 ms steps; a job added 50 ms into such a
// wait runs at once instead of when the wait times out (450 ms later).
TEST (SampleThreadPool, AJobAddedWhileTheThreadWaitsRunsAtOnce)
{
    SampleThreadPool pool;
    std::vector<char> log;
    std::mutex m;
    LoggingJob job ('j', log, m);

    for (int i = 1; i <= 4; ++i)
    {
        juce::Thread::sleep (50);
        const auto added = juce::Time::getMillisecondCounterHiRes();
        pool.addJob (&job);
        ASSERT_TRUE (waitFor ([&] { return job.numRuns.load() == i; }));
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - added, 250.0) << "woken by addJob, not by the time-out";
    }
}

/** Busy-waits for about the given time (sleeps are far coarser than the thread's spin). */
void busyWaitMicroseconds (double us)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + us * 0.001;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
    }
}

// Jobs queued at every moment of the thread's way to sleep: while it still looks at the queue,
// as it gives up looking, as it announces its sleep and while it sleeps. A wake lost on that way
// leaves a job waiting through the whole 500 ms time-out, which the pool counts; none may be, and
// every job runs. How often a job queued right after a run finds the thread still looking (no
// system call) depends on the scheduler: a thread kept off its core for its whole look sleeps,
// so that figure is the streaming benchmark's (wakes per note), not a test's.
TEST (SampleThreadPool, NoWakeIsLostWhileTheThreadGoesToSleep)
{
    SampleThreadPool pool;
    std::vector<char> log;
    std::mutex m;
    log.reserve (4000);
    LoggingJob job ('j', log, m);

    constexpr int rounds = 3000;
    const double spin = SampleThreadPool::maxSpinMicroseconds;
    juce::Random random (200);

    for (int i = 1; i <= rounds; ++i)
    {
        // A third right away, the rest spread over twice the longest look (the last part while it
        // sleeps, whatever look the thread has learnt).
        busyWaitMicroseconds (i % 3 == 0 ? 0.0 : random.nextDouble() * 2.0 * spin);
        pool.addJob (&job);

        while (job.numRuns.load() < i)
            std::this_thread::yield();
    }

    EXPECT_EQ (pool.getNumMissedWakes(), 0) << "a job waited through a whole sleep";
    EXPECT_EQ (job.numRuns.load(), rounds);
    EXPECT_GT (pool.getNumWakeCalls(), 0) << "jobs queued while the thread slept woke it";
    EXPECT_LT (pool.getNumWakeCalls(), rounds) << "jobs queued while the thread looked at the queue cost no wake";
}

/** CPU seconds the pool's thread has used. */
double threadCpuSeconds (const SampleThreadPool& pool)
{
    clockid_t clock {};
    timespec t {};

    if (pthread_getcpuclockid ((pthread_t) pool.getThreadId(), &clock) != 0 || clock_gettime (clock, &t) != 0)
        return -1.0;

    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

// The look at the queue after a job is bounded: a second without work costs the thread's CPU
// clock almost nothing, after a burst of jobs as well as with none at all.
TEST (SampleThreadPool, AnIdleThreadUsesAlmostNoProcessorTime)
{
    SampleThreadPool pool;
    std::vector<char> log;
    std::mutex m;
    log.reserve (200);
    LoggingJob job ('j', log, m);

    for (int i = 1; i <= 100; ++i)
    {
        pool.addJob (&job);
        ASSERT_TRUE (waitFor ([&] { return job.numRuns.load() == i; }));
    }

    for (int second = 0; second < 2; ++second)
    {
        const double before = threadCpuSeconds (pool);
        ASSERT_GE (before, 0.0);
        juce::Thread::sleep (1000);
        const double used = threadCpuSeconds (pool) - before;
        EXPECT_LT (used, 0.01) << "second " << second << ": the idle thread used " << used * 1000.0 << " ms";
    }
}

// Jobs that come only long after the thread went to sleep (a single voice's requests, tens of
// milliseconds apart) gain nothing from its look at the queue: the look shrinks, and the thread
// spends far less than one initial look per job. The thread's time also holds each job's run and
// wake-up, which a machine busy with other processes makes dearer (a loaded machine gave 6.1-6.9
// ms for 40 jobs against the bound of 6): the lowest of three rounds is taken, as load only adds.
TEST (SampleThreadPool, JobsFarApartCostTheThreadLittleLooking)
{
    SampleThreadPool pool;
    std::vector<char> log;
    std::mutex m;
    log.reserve (400);
    LoggingJob job ('j', log, m);
    constexpr int jobs = 40;
    const double oneLookEach = jobs * SampleThreadPool::initialSpinMicroseconds * 1.0e-6;
    double lowest = 1.0e9;
    int done = 0;

    for (int round = 0; round < 3 && lowest >= 0.5 * oneLookEach; ++round)
    {
        const double before = threadCpuSeconds (pool);
        ASSERT_GE (before, 0.0);

        for (int i = 1; i <= jobs; ++i)
        {
            pool.addJob (&job);
            ASSERT_TRUE (waitFor ([&] { return job.numRuns.load() == done + i; }));
            juce::Thread::sleep (5);
        }

        done += jobs;
        lowest = std::min (lowest, threadCpuSeconds (pool) - before);
    }

    EXPECT_LT (lowest, 0.5 * oneLookEach) << "the thread used " << lowest * 1000.0 << " ms for " << jobs << " jobs";
    EXPECT_LE (pool.getSpinMicroseconds(), 2.0 * SampleThreadPool::minSpinMicroseconds);
}

TEST (SampleThreadPool, ClearPendingJobsWaitsForTheRunningJobThenEmptiesTheQueue)
{
    SampleThreadPool pool;
    std::vector<char> log;
    std::mutex m;

    GateJob gate;
    pool.addJob (&gate);
    ASSERT_TRUE (waitFor ([&] { return gate.entered.load(); }));

    LoggingJob a ('a', log, m), b ('b', log, m);
    pool.addJob (&a);
    pool.addJob (&b);

    std::atomic<bool> cleared { false };
    std::atomic<int> runsWhenCleared { -1 };
    std::thread clearer ([&]
    {
        pool.clearPendingJobs();
        runsWhenCleared = a.numRuns.load() + b.numRuns.load();
        cleared = true;
    });

    juce::Thread::sleep (50);
    EXPECT_FALSE (cleared.load()) << "the running job holds the pool lock";
    gate.released = true;
    clearer.join();

    EXPECT_FALSE (gate.isQueued());
    EXPECT_FALSE (gate.shouldExit());

    // The loading thread may take the lock once more before the clearing thread does; every job
    // it did not run by then was removed.
    for (auto* j : { &a, &b })
    {
        EXPECT_FALSE (j->isQueued());
        if (j->numRuns.load() == 0)
        {
            EXPECT_TRUE (j->shouldExit());
        }
    }

    juce::Thread::sleep (50);
    EXPECT_EQ (a.numRuns.load() + b.numRuns.load(), runsWhenCleared.load()) << "nothing runs after the queue was cleared";
}

TEST (SampleThreadPool, HoldsEightThousandPendingEntriesWithoutAllocatingAndGrowsBeyond)
{
    SampleThreadPool pool;
    std::vector<char> log;
    std::mutex m;
    log.reserve (9000);

    GateJob gate;
    pool.addJob (&gate);
    ASSERT_TRUE (waitFor ([&] { return gate.entered.load(); }));

    LoggingJob first ('f', log, m), last ('l', log, m);

    {
        const ovra::test::ScopedAllocationCount count;
        for (int i = 0; i < SampleThreadPool::initialQueueCapacity; ++i)
            pool.addJob (&first);
        EXPECT_EQ (ovra::test::allocationCount.load(), 0);
    }

    for (int i = 0; i < 100; ++i)
        pool.addJob (&last); // beyond the ring: the overflow grows

    EXPECT_EQ (pool.getNumPendingEntries(), SampleThreadPool::initialQueueCapacity + 100);
    gate.released = true;
    ASSERT_TRUE (waitFor ([&] { return last.numRuns.load() == 100; }));

    EXPECT_EQ (first.numRuns.load(), SampleThreadPool::initialQueueCapacity);
    const std::lock_guard<std::mutex> l (m);
    EXPECT_EQ (log[(size_t) SampleThreadPool::initialQueueCapacity - 1], 'f');
    EXPECT_EQ (log[(size_t) SampleThreadPool::initialQueueCapacity], 'l') << "entries beyond the ring keep their order";
}

// Jobs made, queued and destroyed on other threads while the loading thread runs them: a
// destroyed job is skipped, and one destroyed during its run waits for the run to end (the
// sanitizer builds check that no run touches a destroyed job).
TEST (SampleThreadPool, JobsDestroyedOnOtherThreadsWhileQueuedOrRunning)
{
    SampleThreadPool pool;

    struct CountingJob : public SampleThreadPool::Job
    {
        CountingJob() : Job ("Count") {}
        ~CountingJob() override { detachJob(); }
        JobStatus runJob() override
        {
            for (int i = 0; i < 50; ++i)
                value.store (value.load() + 1);
            return jobHasFinished;
        }
        std::atomic<int> value { 0 };
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&pool, t]
        {
            for (int i = 0; i < 300; ++i)
            {
                auto job = std::make_unique<CountingJob>();
                pool.addJob (job.get());
                if ((i + t) % 3 == 0)
                    juce::Thread::yield();
                job.reset();
            }
        });

    for (auto& t : threads)
        t.join();

    std::vector<char> log;
    std::mutex m;
    LoggingJob after ('a', log, m);
    pool.addJob (&after);
    EXPECT_TRUE (waitFor ([&] { return after.numRuns.load() == 1; }));
}

TEST (SampleThreadPool, StoppingAsksTheRunningJobAndWaitsForIt)
{
    GateJob gate (true);

    {
        SampleThreadPool pool;
        pool.addJob (&gate);
        ASSERT_TRUE (waitFor ([&] { return gate.entered.load(); }));
        pool.stopThread (5000);
        EXPECT_FALSE (pool.isThreadRunning());
    }

    EXPECT_TRUE (gate.sawStopRequest.load()) << "the running job saw its stop request and ended by itself";
    EXPECT_FALSE (gate.isRunning());
}
} // namespace sampleThreadPoolTest
