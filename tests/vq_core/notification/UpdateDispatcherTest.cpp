/*
 * Checks three queues and the dispatcher that calls listeners back from its timer. A trigger marks
 * a listener as pending and queues it once; the next timer callback takes it out, clears its flags
 * and calls it unless it was cancelled or has died. The queue tests cover capacity, order and
 * clearing that stops early, and the threading tests run producers against a consumer on the test
 * thread. Values there carry their producer's number, so order can be checked for each producer
 * even though the threads interleave.
 */
#include "tests/support/MessageLoop.h"
#include "vq_core/notification/queues/BoundedMultiProducerQueue.h"
#include "vq_core/notification/queues/LockfreeQueue.h"
#include "vq_core/notification/queues/MultithreadedQueue.h"
#include "vq_core/notification/updaters/UpdateDispatcher.h"
#include "vq_core/events/OvraEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace updateDispatcherTest
{

using ovra::MultithreadedQueue;
using ovra::UpdateDispatcher;
using Status = ovra::MultithreadedQueueHelpers::ReturnStatus;

namespace
{
// The tests that use this type never run the message loop, so ticks come only from their own calls
// to timerCallback.
struct ManualDispatcher : public UpdateDispatcher
{
    ManualDispatcher() : UpdateDispatcher (nullptr) {}
};

struct Client : public UpdateDispatcher::Listener
{
    using Listener::Listener;
    void handleAsyncListenerCallback() override { ++calls; }
    std::atomic<int> calls { 0 };
};
} // namespace

TEST (LockfreeQueue, CapacityFollowsTheLibraryRule)
{
    ovra::LockfreeQueue<ovra::OvraEvent> q (512);
    ovra::OvraEvent e;
    // A queue asked for 512 entries takes 1023, which is 2 * 512 - 1. The loop fills it with the
    // timestamps 0 to 1022.
    for (int i = 0; i < 1023; ++i)
    {
        e.setTimestamp (i);
        ASSERT_TRUE (q.push (e)) << i;
    }
    EXPECT_FALSE (q.push (e)); // the 1024th

    ovra::OvraEvent out;
    ASSERT_TRUE (q.pop (out));
    EXPECT_EQ (out.getTimestamp(), 0);
}

TEST (LockfreeQueue, PopFromEmptyFails)
{
    ovra::LockfreeQueue<int> q (8192);
    int v = 0;
    EXPECT_FALSE (q.pop (v));
    EXPECT_TRUE (q.push (3));
    EXPECT_TRUE (q.pop (v));
    EXPECT_EQ (v, 3);
}

TEST (LockfreeQueueThreading, OneProducerOneConsumer)
{
    ovra::LockfreeQueue<ovra::OvraEvent> q (512);
    constexpr int n = 100000;
    std::thread producer ([&] {
        ovra::OvraEvent e;
        for (int i = 0; i < n;)
        {
            e.setTimestamp (i);
            // The counter moves on only after a successful push, so a full queue makes the
            // producer try the same value again and no number is skipped.
            if (q.push (e))
                ++i;
        }
    });
    int expected = 0;
    ovra::OvraEvent out;
    while (expected < n)
    {
        if (q.pop (out))
        {
            // With one producer the numbers must arrive without a gap: a lost, repeated or
            // reordered event fails here at once.
            ASSERT_EQ (out.getTimestamp(), expected);
            ++expected;
        }
    }
    producer.join();
}

TEST (BoundedMultiProducerQueue, RoundsUpToAPowerOfTwoAndFailsWhenFull)
{
    ovra::BoundedMultiProducerQueue<int> q (100);
    EXPECT_EQ (q.getCapacity(), 128);
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE (q.push (i));
    EXPECT_FALSE (q.push (999));
    int v = -1;
    ASSERT_TRUE (q.pop (v));
    EXPECT_EQ (v, 0);
    // The pop above freed one slot, so 128 fits now. Draining then yields 1 to 128, which shows
    // that the refused 999 never got in.
    EXPECT_TRUE (q.push (128));
    int last = -1;
    while (q.pop (v))
        last = v;
    EXPECT_EQ (last, 128);
}

TEST (BoundedMultiProducerQueueThreading, FourProducersLoseNothing)
{
    ovra::BoundedMultiProducerQueue<int> q (1024);
    constexpr int perThread = 20000;
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back ([&, t] {
            // Value t * perThread + i names its producer: thread 2 at i = 5 sends 40005, and 40005
            // / 20000 gives 2 again.
            for (int i = 0; i < perThread;)
                if (q.push (t * perThread + i))
                    ++i;
        });

    // Starts below every value sent, so that 0, the first value of thread 0, passes the
    // greater-than check.
    std::vector<int> lastPerThread (4, -1);
    int received = 0, v = 0;
    while (received < 4 * perThread)
    {
        if (q.pop (v))
        {
            const int t = v / perThread;
            ASSERT_GT (v, lastPerThread[(size_t) t]); // FIFO per producer
            lastPerThread[(size_t) t] = v;
            ++received;
        }
    }
    for (auto& p : producers)
        p.join();
    EXPECT_FALSE (q.pop (v));
}

//==============================================================================
TEST (MultithreadedQueue, ClearThatAbortsAtTheThirdLeavesTheRest)
{
    MultithreadedQueue<int> q (1024);
    for (int i = 1; i <= 6; ++i)
        q.push (i);
    std::vector<int> seen;
    // Aborting returns false and keeps what has not been visited. The 3 that caused the abort is
    // already taken out, so the next clear begins at 4.
    EXPECT_FALSE (q.clear ([&] (int& v) {
        seen.push_back (v);
        return v == 3 ? Status::AbortClearing : Status::OK;
    }));
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 3 }));
    seen.clear();
    EXPECT_TRUE (q.clear ([&] (int& v) {
        seen.push_back (v);
        return Status::OK;
    }));
    EXPECT_EQ (seen, (std::vector<int> { 4, 5, 6 }));
}

TEST (MultithreadedQueue, ClearThatSkipsAtTheThirdEmptiesTheQueue)
{
    MultithreadedQueue<int> q (1024);
    for (int i = 1; i <= 6; ++i)
        q.push (i);
    std::vector<int> seen;
    // Skipping returns true and discards 4, 5 and 6 without passing them to the function, unlike
    // the abort above.
    EXPECT_TRUE (q.clear ([&] (int& v) {
        seen.push_back (v);
        return v == 3 ? Status::SkipAllRemaining : Status::OK;
    }));
    EXPECT_EQ (seen, (std::vector<int> { 1, 2, 3 }));
    EXPECT_TRUE (q.isEmpty());
}

TEST (MultithreadedQueue, EmptyFunctionDropsEverything)
{
    MultithreadedQueue<int> q (32);
    for (int i = 0; i < 100; ++i) // beyond the preallocated capacity: pushes never fail
        EXPECT_TRUE (q.push (i));
    q.clear();
    EXPECT_TRUE (q.isEmpty());
}

TEST (MultithreadedQueueThreading, RegisteredAndImplicitProducersAtOnce)
{
    MultithreadedQueue<int> q (1024);
    constexpr int perThread = 20000;
    std::atomic<int> registeredCount { 0 };
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back ([&, t] {
            // Threads 0 and 1 register before they push, and threads 2 and 3 do not, so both kinds
            // of producer feed the queue together.
            if (t < 2)
            {
                q.registerCurrentThread();
                ++registeredCount;
            }
            for (int i = 0; i < perThread; ++i)
                q.push (t * perThread + i);
        });

    std::vector<int> lastPerThread (4, -1);
    int received = 0;
    // One clear takes whatever has arrived, perhaps nothing, so it is repeated until all 80,000
    // values are in.
    while (received < 4 * perThread)
        q.clear ([&] (int& v) {
            const int t = v / perThread;
            EXPECT_GT (v, lastPerThread[(size_t) t]);
            lastPerThread[(size_t) t] = v;
            ++received;
            return Status::OK;
        });

    for (auto& p : producers)
        p.join();
    EXPECT_TRUE (q.isUsingTokens());
    EXPECT_EQ (received, 4 * perThread);
}

//==============================================================================
TEST (UpdateDispatcher, TriggeredTwiceIsCalledOnce)
{
    ManualDispatcher d;
    Client c (&d);
    c.triggerAsyncUpdate();
    // The pending flag is already set, so this adds no second entry, and the later tick finds
    // nothing left to call.
    c.triggerAsyncUpdate();
    EXPECT_TRUE (c.isPending());
    d.timerCallback();
    EXPECT_EQ (c.calls, 1);
    EXPECT_FALSE (c.isPending());
    d.timerCallback();
    EXPECT_EQ (c.calls, 1);
}

TEST (UpdateDispatcher, CancelledIsDequeuedWithoutCallEvenIfTriggeredAgain)
{
    ManualDispatcher d;
    Client c (&d);
    c.triggerAsyncUpdate();
    // Cancelling only marks the listener, and its entry stays in the queue. The tick removes the
    // entry and clears the marks without calling, after which a new trigger works normally.
    c.cancelPendingUpdate();
    c.triggerAsyncUpdate(); // finds it queued: changes nothing
    EXPECT_TRUE (c.isCancelled());
    d.timerCallback();
    EXPECT_EQ (c.calls, 0);
    EXPECT_FALSE (c.isPending());

    c.triggerAsyncUpdate(); // after the tick: queued afresh
    EXPECT_FALSE (c.isCancelled());
    d.timerCallback();
    EXPECT_EQ (c.calls, 1);
}

TEST (UpdateDispatcher, DeletedWhileQueuedIsSkipped)
{
    ManualDispatcher d;
    Client survivor (&d);
    {
        Client gone (&d);
        // The listener is destroyed with its entry still queued, in front of the survivor's. The
        // tick has to pass over the dead entry and still reach the next one.
        gone.triggerAsyncUpdate();
    }
    survivor.triggerAsyncUpdate();
    d.timerCallback();
    EXPECT_EQ (survivor.calls, 1);
}

TEST (UpdateDispatcher, WithoutDispatcherTheFlagStaysSet)
{
    Client c (nullptr);
    c.triggerAsyncUpdate();
    // Only a dispatcher's tick clears the flag, so without one the listener stays pending and is
    // not called.
    EXPECT_TRUE (c.isPending());
}

TEST (UpdateDispatcher, OutlivedDispatcherLeavesListenersHarmless)
{
    auto d = std::make_unique<ManualDispatcher>();
    Client c (d.get());
    c.triggerAsyncUpdate();
    d.reset(); // queued entry dropped uncalled
    EXPECT_EQ (c.calls, 0);
}

TEST (UpdateDispatcher, RealTimerCallsTheListener)
{
    UpdateDispatcher d (nullptr);
    Client c (&d);
    c.triggerAsyncUpdate();
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return c.calls.load() == 1; }));
}

TEST (UpdateDispatcherThreading, ManyThreadsTriggerAtOnce)
{
    ManualDispatcher d;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 32; ++i)
        clients.push_back (std::make_unique<Client> (&d));

    std::atomic<int> done { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t] {
            for (int round = 0; round < 2000; ++round)
            {
                // Threads start on neighbouring clients and step through all 32, so they keep
                // meeting on the same ones. In round 5, for example, thread 0 uses client 5 and
                // thread 3 uses client 8.
                auto& c = *clients[(size_t) ((round + t) % 32)];
                // Rounds 3, 10, 17 and so on cancel instead of triggering, which mixes both
                // operations on shared clients.
                if ((round % 7) == 3)
                    c.cancelPendingUpdate();
                else
                    c.triggerAsyncUpdate();
            }
            ++done;
        });

    while (done.load() < 4)
        d.timerCallback();
    for (auto& th : threads)
        th.join();
    // A trigger may come after the loop's last tick but before its thread ends. This tick, with
    // all threads joined, takes out such entries; without it a client could still be pending
    // below.
    d.timerCallback();

    for (auto& c : clients)
        EXPECT_FALSE (c->isPending());
}
} // namespace updateDispatcherTest
