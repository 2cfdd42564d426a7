/*
 * Checks that repeated triggers collapse into one callback and that cancelled or abandoned ones
 * give none. LockfreeAsyncUpdater is driven either directly, through handleUpdateNowIfNeeded(), or
 * by its timer while the message loop runs. LockFreeUpdater and PooledCallback hang on a pooled
 * updater whose timer is stopped, so the tests call its timerCallback() to deliver queued messages
 * at a known moment.
 */
#include "tests/support/MessageLoop.h"
#include "vq_core/notification/updaters/LockfreeAsyncUpdater.h"
#include "vq_core/notification/updaters/LockFreeUpdater.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct Counter : public ovra::LockfreeAsyncUpdater
{
    // A plain int is enough because the tests have the handler run on their own thread; other
    // threads only trigger or cancel.
    void handleAsyncUpdate() override { ++calls; }
    int calls = 0;
};
} // namespace

TEST (LockfreeAsyncUpdater, ThreeTriggersGiveOneCall)
{
    Counter c;
    c.triggerAsyncUpdate();
    c.triggerAsyncUpdate();
    c.triggerAsyncUpdate();
    c.handleUpdateNowIfNeeded();
    EXPECT_EQ (c.calls, 1);
    // The first call used up the pending trigger, so this one finds nothing to do.
    c.handleUpdateNowIfNeeded();
    EXPECT_EQ (c.calls, 1);
}

TEST (LockfreeAsyncUpdater, CancelBeforeTheTickGivesNone)
{
    Counter c;
    c.triggerAsyncUpdate();
    c.cancelPendingUpdate();
    EXPECT_FALSE (c.isUpdatePending());
    // Gives the timer time to fire, which would expose a trigger that survived the cancel.
    ovra::test::runMessageLoopFor (100);
    EXPECT_EQ (c.calls, 0);
}

TEST (LockfreeAsyncUpdater, DestroyingWithPendingTriggerCallsNothing)
{
    int calls = 0;
    // Counts into a variable outside itself, so the result can still be read after the updater is
    // destroyed.
    struct Probe : public ovra::LockfreeAsyncUpdater
    {
        explicit Probe (int& c) : count (c) {}
        void handleAsyncUpdate() override { ++count; }
        int& count;
    };
    {
        Probe p (calls);
        p.triggerAsyncUpdate();
    }
    ovra::test::runMessageLoopFor (100);
    EXPECT_EQ (calls, 0);
}

TEST (LockfreeAsyncUpdater, TimerDeliversTriggersFromOtherThreads)
{
    Counter c;
    std::thread t ([&] {
        for (int i = 0; i < 10000; ++i)
            c.triggerAsyncUpdate();
    });
    // Joined before the loop runs, so all 10000 triggers are in by the first delivery and must add
    // up to exactly one call.
    t.join();
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return c.calls == 1; }));
    ovra::test::runMessageLoopFor (80);
    EXPECT_EQ (c.calls, 1);
}

TEST (LockfreeAsyncUpdater, SuspendedTimerKeepsTheTriggerPending)
{
    Counter c;
    c.suspendUpdates (true);
    c.triggerAsyncUpdate();
    ovra::test::runMessageLoopFor (100);
    EXPECT_EQ (c.calls, 0);
    EXPECT_TRUE (c.isUpdatePending());
    // Resuming has to deliver the trigger made during suspension, without a new one.
    c.suspendUpdates (false);
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return c.calls == 1; }));
}

TEST (LockfreeAsyncUpdaterThreading, ConcurrentTriggersAndCancelsAreRaceFree)
{
    Counter c;
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back ([&, t] {
            while (! stop.load())
            {
                // Two threads trigger and the third cancels, all against the polling loop below.
                if (t == 2)
                    c.cancelPendingUpdate();
                else
                    c.triggerAsyncUpdate();
            }
        });

    for (int i = 0; i < 200; ++i)
        c.handleUpdateNowIfNeeded();

    stop = true;
    for (auto& th : threads)
        th.join();

    // Each of the 200 polls handles at most one update, and the message loop does not run here.
    // There is no lower bound to check, since cancels may win each time.
    EXPECT_LE (c.calls, 200);
}

//==============================================================================
namespace
{
// With the timer stopped, pooled messages go out only when a test calls timerCallback().
struct ManualUpdater : public ovra::PooledUIUpdater
{
    ManualUpdater() { stopTimer(); }
};

// Sends from a second thread but joins it before returning, so the messages are already queued
// when the caller ticks.
void sendFromAnotherThread (ovra::PooledUIUpdater::Broadcaster& b, int times)
{
    std::thread t ([&] {
        for (int i = 0; i < times; ++i)
            b.sendPooledChangeMessage();
    });
    t.join();
}
} // namespace

TEST (LockFreeUpdater, RunsItsCallbackOnPooledDelivery)
{
    ManualUpdater updater;
    ovra::LockFreeUpdater u (&updater);
    EXPECT_EQ (u.getHandler(), &updater);
    // The count is 1 straight after construction: the updater has registered its own listener,
    // through which the callback is reached.
    EXPECT_EQ (u.getNumChangeListeners(), 1);
    int calls = 0;
    u.callback = [&] { ++calls; };

    sendFromAnotherThread (u, 100);
    updater.timerCallback();
    EXPECT_EQ (calls, 1);
}

TEST (LockFreeUpdater, RunsItsCallbackOnAsyncAndSyncMessages)
{
    ManualUpdater updater;
    ovra::LockFreeUpdater u (&updater);
    int calls = 0;
    u.callback = [&] { ++calls; };
    // The synchronous message runs the callback before returning, whereas the asynchronous one
    // below needs the message loop; together they make 2.
    u.sendSynchronousChangeMessage();
    EXPECT_EQ (calls, 1);
    u.sendChangeMessage();
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return calls == 2; }));
}

TEST (LockFreeUpdater, EmptyCallbackIgnoresDeliveries)
{
    ManualUpdater updater;
    ovra::LockFreeUpdater u (&updater);
    // No callback is set, so both the pooled and the synchronous path have to cope with an empty
    // one.
    u.sendPooledChangeMessage();
    updater.timerCallback();
    u.sendSynchronousChangeMessage();
    SUCCEED();
}

TEST (PooledCallback, RunsOncePerTickAndNotAfterItsOwnerGoes)
{
    ManualUpdater updater;
    int calls = 0;

    {
        ovra::PooledCallback u (&updater);
        EXPECT_EQ (u.getNumPooledChangeListeners(), 1);
        u.sendPooledChangeMessage();
        updater.timerCallback(); // no callback yet: ignored
        u.callback = [&] { ++calls; };

        sendFromAnotherThread (u, 100);
        updater.timerCallback();
        EXPECT_EQ (calls, 1);

        u.sendPooledChangeMessage();
    }

    // Queued, then destroyed before the tick.
    updater.timerCallback();
    // Still 1 from the earlier tick: the message queued last went away with its owner.
    EXPECT_EQ (calls, 1);
}
