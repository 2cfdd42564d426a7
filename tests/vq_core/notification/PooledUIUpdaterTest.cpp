/*
 * Tests the pooled updater, which collects change messages from broadcasters in a bounded queue
 * and hands them to listeners on a timer tick. A send marks its broadcaster pending and queues it
 * once; the tick clears the mark and walks that broadcaster's listeners. Simple timers are called
 * on the same tick. Most tests stop the real timer and call timerCallback() themselves, which
 * makes each delivery a visible step. The rest cover lists that change during a walk, objects that
 * die while registered or queued, a full queue, and sends from several threads.
 */
#include "tests/support/MessageLoop.h"
#include "vq_core/notification/updaters/SimpleTimer.h"
#include "vq_core/notification/updaters/PooledUIUpdater.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

namespace pooledUIUpdaterTest
{

using ovra::PooledUIUpdater;

namespace
{
// Records deliveries, then runs an optional hook. The count is raised before the hook runs, so a
// hook can tell from it which call it is in; the hook may also delete the broadcaster, as nothing
// touches it afterwards.
struct CountingListener : public PooledUIUpdater::Listener
{
    void handlePooledMessage (PooledUIUpdater::Broadcaster* b) override
    {
        ++calls;
        last = b;
        if (onMessage)
            onMessage (b);
    }

    int calls = 0;
    PooledUIUpdater::Broadcaster* last = nullptr;
    std::function<void (PooledUIUpdater::Broadcaster*)> onMessage;
};

// Attaches itself to the updater on construction, so it can send at once. A bare Broadcaster has
// no handler, and its sends are dropped.
struct TestBroadcaster : public PooledUIUpdater::Broadcaster
{
    explicit TestBroadcaster (PooledUIUpdater* u) { setHandler (u); }
};

struct CountingTimer : public PooledUIUpdater::SimpleTimer
{
    using SimpleTimer::SimpleTimer;
    void timerCallback() override
    {
        ++ticks;
        // Runs after the tick has been counted, and may start or stop timers, including this one.
        if (onTick)
            onTick();
    }
    int ticks = 0;
    std::function<void()> onTick;
};

/** An updater whose own timer is stopped, so that only explicit ticks deliver. */
struct ManualUpdater : public PooledUIUpdater
{
    ManualUpdater() { stopTimer(); }
};

/** As many broadcasters as the queue holds, each queued once: the queue is full. */
std::vector<std::unique_ptr<TestBroadcaster>> fillQueue (PooledUIUpdater& updater)
{
    std::vector<std::unique_ptr<TestBroadcaster>> queued;
    // Filling takes a separate broadcaster for each place, because repeated sends from one
    // broadcaster merge into a single entry.
    for (int i = 0; i < PooledUIUpdater::queueCapacity; ++i)
    {
        queued.push_back (std::make_unique<TestBroadcaster> (&updater));
        queued.back()->sendPooledChangeMessage();
    }
    // The caller has to keep the result alive while it relies on these messages: a broadcaster
    // deleted while queued is skipped by the tick.
    return queued;
}
} // namespace

TEST (PooledUIUpdater, StartsItsThirtyMillisecondTimer)
{
    PooledUIUpdater updater;
    EXPECT_EQ (updater.getTimerInterval(), 30);
    EXPECT_TRUE (updater.isTimerRunning());
}

TEST (PooledUIUpdater, ThousandSendsGiveOneMessagePerListener)
{
    ManualUpdater updater;
    TestBroadcaster b (&updater);
    CountingListener l1, l2;
    b.addPooledChangeListener (&l1);
    b.addPooledChangeListener (&l2);

    for (int i = 0; i < 1000; ++i)
        b.sendPooledChangeMessage();

    // The pending mark is what merges the sends: the first of the 1000 sets it and takes a queue
    // place, the other 999 find it set.
    EXPECT_TRUE (b.isPooledChangePending());
    EXPECT_EQ (updater.getNumQueued(), 1);

    updater.timerCallback();
    EXPECT_EQ (l1.calls, 1);
    EXPECT_EQ (l2.calls, 1);
    EXPECT_EQ (l1.last, &b);
    EXPECT_FALSE (b.isPooledChangePending());

    // Nothing was sent since the last tick, so the counts must stay where they are.
    updater.timerCallback();
    EXPECT_EQ (l1.calls, 1);
}

TEST (PooledUIUpdater, BroadcasterDeletedWhileQueuedIsSkipped)
{
    ManualUpdater updater;
    CountingListener l;
    {
        // Goes out of scope with its message still queued; the next tick must take the entry out
        // without calling the listener.
        TestBroadcaster b (&updater);
        b.addPooledChangeListener (&l);
        b.sendPooledChangeMessage();
    }
    updater.timerCallback();
    EXPECT_EQ (l.calls, 0);
    EXPECT_EQ (updater.getNumQueued(), 0);
}

TEST (PooledUIUpdater, ListenerThatResendsGetsSecondCallInSameTick)
{
    ManualUpdater updater;
    TestBroadcaster b (&updater);
    CountingListener l;
    l.onMessage = [&] (PooledUIUpdater::Broadcaster* bb) {
        // Resends on the first call only, which bounds the loop. For the resend to count, the
        // pending mark must be cleared before the listeners are called; otherwise it would be
        // merged into the message being delivered and lost.
        if (l.calls == 1)
            bb->sendPooledChangeMessage();
    };
    b.addPooledChangeListener (&l);
    b.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (l.calls, 2);
    EXPECT_FALSE (b.isPooledChangePending());
}

TEST (PooledUIUpdater, SendWithoutHandlerDoesNothing)
{
    PooledUIUpdater::Broadcaster b;
    b.sendPooledChangeMessage();
    EXPECT_FALSE (b.isPooledChangePending());
    EXPECT_EQ (b.getHandler(), nullptr);
}

TEST (PooledUIUpdater, SendAfterUpdaterDeletedDoesNothing)
{
    CountingListener l;
    // Held by pointer so that it can be destroyed before its broadcasters.
    auto updater = std::make_unique<ManualUpdater>();
    TestBroadcaster queued (updater.get()), idle (updater.get());
    queued.addPooledChangeListener (&l);
    queued.sendPooledChangeMessage(); // dropped unanswered with the updater
    updater.reset();
    EXPECT_EQ (l.calls, 0);
    // The broadcaster sees null rather than a stale address, which is why the later send from the
    // idle one has no effect.
    EXPECT_EQ (queued.getHandler(), nullptr);

    idle.sendPooledChangeMessage();
    EXPECT_FALSE (idle.isPooledChangePending());
}

TEST (PooledUIUpdater, AddTwiceGivesOneEntryAndRemoveRemovesAll)
{
    ManualUpdater updater;
    TestBroadcaster b (&updater);
    CountingListener l;
    b.addPooledChangeListener (&l);
    b.addPooledChangeListener (&l);
    EXPECT_EQ (b.getNumPooledChangeListeners(), 1);
    b.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (l.calls, 1);
    // A single removal leaves no entry, and the send after it reaches no one.
    b.removePooledChangeListener (&l);
    EXPECT_EQ (b.getNumPooledChangeListeners(), 0);
    b.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (l.calls, 1);
}

TEST (PooledUIUpdater, DeadListenerIsSkippedAndStays)
{
    ManualUpdater updater;
    TestBroadcaster b (&updater);
    CountingListener alive;
    {
        CountingListener dead;
        b.addPooledChangeListener (&dead);
    }
    b.addPooledChangeListener (&alive);
    b.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (alive.calls, 1);
    // Delivery passes over the dead entry but keeps it in the list, so the count includes it: one
    // dead, one alive.
    EXPECT_EQ (b.getNumPooledChangeListeners(), 2);
}

TEST (PooledUIUpdater, ListenerDeletingTheBroadcasterStopsTheWalk)
{
    ManualUpdater updater;
    auto b = std::make_unique<TestBroadcaster> (&updater);
    CountingListener first, second;
    // Destroys the broadcaster, and with it the listener list, while that list is being walked.
    // The walk has to notice this after the call and stop, so the second listener gets nothing.
    first.onMessage = [&] (PooledUIUpdater::Broadcaster*) { b.reset(); };
    b->addPooledChangeListener (&first);
    b->addPooledChangeListener (&second);
    b->sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 0);
}

TEST (PooledUIUpdater, ListenerRemovingItselfDoesNotHideTheNextOne)
{
    ManualUpdater updater;
    TestBroadcaster b (&updater);
    CountingListener self, next;
    // Removing the current entry moves the next one into its place. A walk that simply stepped on
    // would skip it.
    self.onMessage = [&] (PooledUIUpdater::Broadcaster* bb) { bb->removePooledChangeListener (&self); };
    b.addPooledChangeListener (&self);
    b.addPooledChangeListener (&next);
    b.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (self.calls, 1);
    EXPECT_EQ (next.calls, 1);
}

TEST (PooledUIUpdater, ListenerAddedDuringDeliveryIsCalledInThatWalk)
{
    ManualUpdater updater;
    TestBroadcaster b (&updater);
    CountingListener first, added;
    // The list grows during the walk, and the walk must look at its current size rather than the
    // one it started with.
    first.onMessage = [&] (PooledUIUpdater::Broadcaster* bb) { bb->addPooledChangeListener (&added); };
    b.addPooledChangeListener (&first);
    b.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (added.calls, 1);
}

TEST (PooledUIUpdater, FullQueueClearsPendingSoALaterSendWorks)
{
    ManualUpdater updater;
    // Kept for the whole test so that its broadcasters still occupy the queue when the extra one
    // sends.
    const auto many = fillQueue (updater);
    for (auto& b : many)
        ASSERT_TRUE (b->isPooledChangePending());

    TestBroadcaster extra (&updater);
    CountingListener l;
    extra.addPooledChangeListener (&l);
    extra.sendPooledChangeMessage();
    EXPECT_FALSE (extra.isPooledChangePending()); // the push failed: not stuck "pending"

    // Empties the queue. The extra broadcaster's failed send was dropped, not put off, so its
    // listener stays at 0 while those that got in are delivered and lose their pending mark.
    updater.timerCallback();
    EXPECT_EQ (l.calls, 0);
    for (auto& b : many)
        EXPECT_FALSE (b->isPooledChangePending());

    // With room again, the same broadcaster queues normally; a mark left over from the failed send
    // would have blocked this.
    extra.sendPooledChangeMessage();
    EXPECT_TRUE (extra.isPooledChangePending());
    updater.timerCallback();
    EXPECT_EQ (l.calls, 1);
}

TEST (PooledUIUpdater, DeliversOnTheRealTimer)
{
    PooledUIUpdater updater;
    TestBroadcaster b (&updater);
    CountingListener l;
    b.addPooledChangeListener (&l);
    b.sendPooledChangeMessage();
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return l.calls == 1; }));
    // Lets the timer tick on, to show that a delivered message is not repeated.
    ovra::test::runMessageLoopFor (100);
    EXPECT_EQ (l.calls, 1);
}

TEST (PooledUIUpdater, SuspendedUpdaterDoesNotTick)
{
    PooledUIUpdater updater;
    CountingTimer t (&updater);
    // Suspending stops the ticks but keeps the timer registered, so it is called again after
    // resuming without another start.
    updater.suspendTimer (true);
    ovra::test::runMessageLoopFor (120);
    EXPECT_EQ (t.ticks, 0);
    updater.suspendTimer (false);
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return t.ticks > 0; }));
}

//==============================================================================
TEST (SimpleTimer, TickedOnEveryTickWhileStarted)
{
    ManualUpdater updater;
    CountingTimer t (&updater);
    // Constructed without a second argument, the timer is already registered with the updater.
    EXPECT_TRUE (t.isTimerRunning());
    updater.timerCallback();
    updater.timerCallback();
    EXPECT_EQ (t.ticks, 2);

    t.start(); // already there
    EXPECT_EQ (updater.getNumSimpleTimers(), 1);

    t.stop();
    EXPECT_FALSE (t.isTimerRunning());
    updater.timerCallback();
    EXPECT_EQ (t.ticks, 2);
}

TEST (SimpleTimer, NotStartedWhenAskedAndRemovedByDestructor)
{
    ManualUpdater updater;
    {
        CountingTimer t (&updater, false);
        EXPECT_FALSE (t.isTimerRunning());
        t.start();
        EXPECT_EQ (updater.getNumSimpleTimers(), 1);
    }
    // The timer was still started when it went out of scope, so its destructor must have taken it
    // off the updater's list.
    EXPECT_EQ (updater.getNumSimpleTimers(), 0);
}

TEST (SimpleTimer, CallbackMayStartAndStopTimers)
{
    ManualUpdater updater;
    CountingTimer a (&updater), b (&updater, false);
    // Changes the updater's timer list in the middle of its walk: a takes itself out and b is put
    // in.
    a.onTick = [&] {
        a.stop();
        b.start();
    };
    updater.timerCallback();
    EXPECT_EQ (a.ticks, 1);
    EXPECT_EQ (b.ticks, 0); // took a's place in the list behind the walk: first tick is the next
    EXPECT_FALSE (a.isTimerRunning());
    EXPECT_TRUE (b.isTimerRunning());
    updater.timerCallback();
    // The second tick belongs to b alone: a stays at 1 and b goes from 0 to 1.
    EXPECT_EQ (a.ticks, 1);
    EXPECT_EQ (b.ticks, 1);
}

TEST (SimpleTimer, OutlivingItsUpdaterIsHarmless)
{
    auto updater = std::make_unique<ManualUpdater>();
    CountingTimer t (updater.get());
    updater.reset();
    // With the updater gone there is no list to join or leave, so both calls must return without
    // effect.
    t.start();
    t.stop();
    EXPECT_FALSE (t.isTimerRunning());
}

//==============================================================================
// Threading: several threads send at once while the message thread ticks. Run under TSan.
TEST (PooledUIUpdaterThreading, ConcurrentSendersAreRaceFreeAndCoalesced)
{
    ManualUpdater updater;
    constexpr int numBroadcasters = 64;
    constexpr int numThreads = 4;

    // Detects a broadcaster delivered twice within one tick. Its maps have no lock, because
    // deliveries run only on the thread that calls timerCallback(), which here is the test's own.
    // It does not resend from the callback, so a second call in the same tick would be an error.
    struct Recorder : public PooledUIUpdater::Listener
    {
        void handlePooledMessage (PooledUIUpdater::Broadcaster* b) override
        {
            auto tick = updater->getNumTicks();
            // A broadcaster not seen before starts at 0 here, so the comparison relies on the tick
            // number being non-zero during a delivery.
            auto& last = lastTick[b];
            duplicateInTick |= (last == tick);
            last = tick;
            ++calls[b];
        }
        PooledUIUpdater* updater = nullptr;
        std::map<PooledUIUpdater::Broadcaster*, juce::uint32> lastTick;
        std::map<PooledUIUpdater::Broadcaster*, int> calls;
        bool duplicateInTick = false;
    } recorder;
    recorder.updater = &updater;

    std::vector<std::unique_ptr<TestBroadcaster>> broadcasters;
    for (int i = 0; i < numBroadcasters; ++i)
    {
        broadcasters.push_back (std::make_unique<TestBroadcaster> (&updater));
        broadcasters.back()->addPooledChangeListener (&recorder);
    }

    // Holds the threads back until all of them exist, so that their sends overlap.
    std::atomic<bool> go { false };
    std::atomic<int> finished { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t] {
            while (! go.load())
                std::this_thread::yield();
            // The step changes with the round from 1 to 2 to 3, so threads meet on the same
            // broadcasters in shifting patterns. Thread 1 in round 2 sends from 1, 4, 7 and so on
            // up to 61.
            for (int round = 0; round < 2000; ++round)
                for (int i = t; i < numBroadcasters; i += 1 + (round % 3))
                    broadcasters[(size_t) i]->sendPooledChangeMessage();
            ++finished;
        });

    go = true;
    // Ticks without pause while the senders work, so that queue and pending marks are used from
    // both sides at once.
    while (finished.load() < numThreads)
        updater.timerCallback();

    for (auto& th : threads)
        th.join();

    // Every broadcaster sent at least once: after the final sends, two ticks deliver all of them
    // (a deferred one goes out on the second).
    for (auto& b : broadcasters)
        b->sendPooledChangeMessage();
    updater.timerCallback();
    updater.timerCallback();

    EXPECT_FALSE (recorder.duplicateInTick);
    for (auto& b : broadcasters)
    {
        // Looking up a missing broadcaster creates a 0, so one that was left out fails the check.
        EXPECT_GE (recorder.calls[b.get()], 1);
        EXPECT_FALSE (b->isPooledChangePending());
    }
    EXPECT_EQ (updater.getNumQueued(), 0);
}

TEST (PooledUIUpdaterThreading, SendersThatFindTheQueueFullReturnAndCanSendAgain)
{
    ManualUpdater updater;
    const auto filling = fillQueue (updater);

    // Four threads keep sending 16 broadcasters each into the full queue: every send returns
    // (a blocking one would hang the join) and leaves its broadcaster free to send again.
    constexpr int numThreads = 4, perThread = 16;
    // Shared by all 64 late broadcasters, so its count is the total number delivered.
    CountingListener listener;
    std::vector<std::unique_ptr<TestBroadcaster>> late;
    for (int i = 0; i < numThreads * perThread; ++i)
    {
        late.push_back (std::make_unique<TestBroadcaster> (&updater));
        late.back()->addPooledChangeListener (&listener);
    }

    std::vector<std::thread> threads;
    // Each thread has its own range of 16: thread 2 uses 32 to 47. No tick runs meanwhile, so the
    // queue stays full for all the rounds.
    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t] {
            for (int round = 0; round < 500; ++round)
                for (int i = 0; i < perThread; ++i)
                    late[(size_t) (t * perThread + i)]->sendPooledChangeMessage();
        });
    for (auto& th : threads)
        th.join();

    // Checked after the joins, when no send can be halfway through setting or clearing its mark.
    for (auto& b : late)
        EXPECT_FALSE (b->isPooledChangePending());

    updater.timerCallback();
    EXPECT_EQ (listener.calls, 0) << "none of them got in";
    EXPECT_EQ (updater.getNumQueued(), 0);

    // The tick emptied the queue, so there is room for all 64, and the next tick delivers each of
    // them once.
    for (auto& b : late)
        b->sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (listener.calls, numThreads * perThread);
}

TEST (PooledUIUpdaterThreading, SendsFromAThreadReachTheMessageThreadTimer)
{
    PooledUIUpdater updater;
    TestBroadcaster b (&updater);
    // Shared between the two threads, hence atomic. The variable below is written only by the
    // listener on the loop's thread and can be plain.
    std::atomic<int> value { 0 };
    int seen = -1;
    CountingListener l;
    // Reads the value at delivery time rather than at the time of the send, so merged messages
    // lose intermediate values but not the final one.
    l.onMessage = [&] (PooledUIUpdater::Broadcaster*) { seen = value.load(); };
    b.addPooledChangeListener (&l);

    std::thread sender ([&] {
        for (int i = 1; i <= 500; ++i)
        {
            // Stored before the send: a delivery caused by this send then sees i or something
            // newer. In the opposite order, the last delivery could read 499 and the wait below
            // would run out.
            value = i;
            b.sendPooledChangeMessage();
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    });

    // The loop has to run here while the sender is still working; joining first would leave
    // nothing to overlap with.
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return seen == 500; }, 10000));
    sender.join();
    EXPECT_GE (l.calls, 1);
    // Each send causes at most one delivery, and merging usually makes it fewer, so only the
    // bounds 1 and 500 are fixed.
    EXPECT_LE (l.calls, 500);
}
} // namespace pooledUIUpdaterTest
