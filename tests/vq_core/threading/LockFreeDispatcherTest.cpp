/*
 * Checks how functions reach the message thread through the lock-free dispatcher. A call on that
 * thread runs the function at once unless the engine is suspended; a call from another thread
 * queues it, and the queue is emptied by processQueue or by the timer while messages are pumped.
 * The returned status, or a thrown AbortSignal, decides whether a job is done. runOnOtherThread
 * returns after its function has finished, so a test can look at the full queue before anything
 * has run.
 */
#include "tests/vq_core/threading/ThreadingTestHelpers.h"

#include <gtest/gtest.h>

namespace lockFreeDispatcherTest
{

using namespace ovra;
using namespace ovra::test;
using Dispatcher = MainController::LockFreeDispatcher;
using Status = Dispatchable::Status;
using State = MainController::KillStateHandler::State;

namespace
{
// Adds nothing to its base; the dispatcher only needs an object whose deletion it can notice.
struct Target : Dispatchable
{
};

// The counter is captured by reference and has to live until the job has run or been dropped.
Dispatcher::Function counting (std::atomic<int>& n, Status result = Status::Finished)
{
    return [&n, result] (Dispatchable*) { ++n; return result; };
}
} // namespace

TEST (LockFreeDispatcher, OnTheMessageThreadAFinishedFunctionRunsInsideTheCall)
{
    TestController mc;
    Target target;
    std::atomic<int> n { 0 };

    // True means that the function has run and finished, so nothing is left in the queue.
    EXPECT_TRUE (mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (&target, counting (n)));
    EXPECT_EQ (n.load(), 1);
    EXPECT_EQ (mc.getLockFreeDispatcher().getNumQueuedJobs(), 0u);

    // not finished, or aborted: queued once more for the timer
    std::atomic<int> pending { 0 }, aborted { 0 };
    EXPECT_FALSE (mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (&target, counting (pending, Status::Pending)));
    EXPECT_FALSE (mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (&target, [&] (Dispatchable*) -> Status {
        if (++aborted == 1)
            throw Dispatcher::AbortSignal();
        return Status::Finished;
    }));
    EXPECT_EQ (mc.getLockFreeDispatcher().getNumQueuedJobs(), 2u);
    mc.getLockFreeDispatcher().processQueue();
    // One run inside the call and one from the queue. The function still returns Pending the
    // second time, yet the queue is empty afterwards.
    EXPECT_EQ (pending.load(), 2);
    EXPECT_EQ (aborted.load(), 2);
    EXPECT_EQ (mc.getLockFreeDispatcher().getNumQueuedJobs(), 0u);
}

TEST (LockFreeDispatcher, JobsWaitWhileTheEngineIsSuspended)
{
    TestController mc;
    Target target;
    AudioThread at (mc);
    at.renderBlock();

    const auto ticket = mc.ksh().requestNewTicket();
    // The ticket only asks for the suspension; it takes a block to carry it out.
    at.renderBlock();
    ASSERT_EQ (mc.ksh().getState(), State::Suspended);

    std::atomic<int> n { 0 };
    // Queued although this is the message thread, because the suspended engine rules out running
    // it directly.
    EXPECT_FALSE (mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (&target, counting (n)));
    pumpMessages (100);
    EXPECT_EQ (n.load(), 0);
    EXPECT_EQ (mc.getLockFreeDispatcher().getNumQueuedJobs(), 1u);

    mc.ksh().invalidateTicket (ticket);
    at.renderBlock();
    ASSERT_EQ (mc.ksh().getState(), State::Clear);
    EXPECT_TRUE (waitUntil ([&] { return n.load() == 1; }, 2000, true));
}

TEST (LockFreeDispatcher, WorkFromAnotherThreadRunsOnceOnTheMessageThread)
{
    TestController mc;
    Target target;
    std::atomic<int> n { 0 };
    // Starts as true, so the false checked below must come from the call itself.
    std::atomic<bool> onMessageThread { false }, direct { true };

    runOnOtherThread ([&] {
        direct = mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (&target, [&] (Dispatchable* d) {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread() && d == &target;
            ++n;
            return Status::Finished;
        });
    });

    EXPECT_FALSE (direct.load());
    EXPECT_EQ (n.load(), 0);
    EXPECT_TRUE (waitUntil ([&] { return n.load() == 1; }, 2000, true));
    // Keeps the timer going for a while longer, so that a job run twice would be noticed.
    pumpMessages (100);
    EXPECT_EQ (n.load(), 1);
    EXPECT_TRUE (onMessageThread.load());
}

TEST (LockFreeDispatcher, AJobWhoseTargetIsGoneIsSkipped)
{
    TestController mc;
    std::atomic<int> n { 0 };
    auto target = std::make_unique<Target>();

    runOnOtherThread ([&] { mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (target.get(), counting (n)); });
    // Deleted while its job is still queued. The job is then taken out without being called, so
    // the queue still ends up empty.
    target.reset();
    mc.getLockFreeDispatcher().processQueue();

    EXPECT_EQ (n.load(), 0);
    EXPECT_EQ (mc.getLockFreeDispatcher().getNumQueuedJobs(), 0u);
}

TEST (LockFreeDispatcher, AnAbortedJobEndsTheTick)
{
    TestController mc;
    Target target;
    std::vector<int> order;
    std::mutex orderLock;
    auto log = [&] (int i) { std::lock_guard<std::mutex> g (orderLock); order.push_back (i); };

    runOnOtherThread ([&] {
        auto& d = mc.getLockFreeDispatcher();
        d.callOnMessageThreadAfterSuspension (&target, [&] (Dispatchable*) { log (1); return Status::Finished; });
        // The return type is written out because a lambda that only throws would otherwise return
        // void and not fit the function type.
        d.callOnMessageThreadAfterSuspension (&target, [&] (Dispatchable*) -> Status { log (2); throw Dispatcher::AbortSignal(); });
        d.callOnMessageThreadAfterSuspension (&target, [&] (Dispatchable*) { log (3); return Status::Finished; });
    });

    mc.getLockFreeDispatcher().processQueue();
    // The abort leaves job 3 for the next tick. Job 2 itself is used up: the second tick adds only
    // 3, not another 2.
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
    mc.getLockFreeDispatcher().processQueue();
    EXPECT_EQ (order, (std::vector<int> { 1, 2, 3 }));
}

TEST (LockFreeDispatcher, ManyJobsFromOneThreadAllRunInOrder)
{
    TestController mc;
    Target target;
    std::vector<int> order;

    runOnOtherThread ([&] {
        for (int i = 0; i < 1500; ++i)
            mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (&target, [&order, i] (Dispatchable*) {
                order.push_back (i);
                return Status::Finished;
            });
    });

    // One call empties the whole queue, however many jobs it holds. The queueing thread has
    // finished by now, so the vector needs no lock.
    mc.getLockFreeDispatcher().processQueue();
    ASSERT_EQ (order.size(), 1500u);

    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ (order[(size_t) i], i);
}

TEST (LockFreeDispatcher, DestroyingADispatcherOrClearingItsQueueRunsNothing)
{
    TestController mc;
    Target target;
    std::atomic<int> n { 0 };

    {
        // Goes out of scope with ten jobs queued. The target outlives it, so the jobs are dropped
        // by the destructor and not because their target is gone.
        Dispatcher own (mc);
        runOnOtherThread ([&] {
            for (int i = 0; i < 10; ++i)
                own.callOnMessageThreadAfterSuspension (&target, counting (n));
        });
    }

    runOnOtherThread ([&] { mc.getLockFreeDispatcher().callOnMessageThreadAfterSuspension (&target, counting (n)); });
    mc.getLockFreeDispatcher().clearQueue();
    pumpMessages (100);
    EXPECT_EQ (n.load(), 0);
}

TEST (LockFreeDispatcher, PresetLoadListenersAreHeldWeaklyAndOnce)
{
    TestController mc;

    struct L : Dispatcher::PresetLoadListener
    {
        void presetLoadFinished() override { ++calls; }
        int calls = 0;
    } a;

    auto b = std::make_unique<L>();
    auto& d = mc.getLockFreeDispatcher();
    d.addPresetLoadListener (&a);
    // Adding the same listener again has no effect, so it is called once and not twice.
    d.addPresetLoadListener (&a);
    d.addPresetLoadListener (b.get());
    // Deleted without being removed first; the dispatcher has to notice this and skip it when it
    // sends.
    b.reset();
    d.sendPresetLoadFinished();
    EXPECT_EQ (a.calls, 1);

    d.removePresetLoadListener (&a);
    d.sendPresetLoadFinished();
    EXPECT_EQ (a.calls, 1);
}
} // namespace lockFreeDispatcherTest
