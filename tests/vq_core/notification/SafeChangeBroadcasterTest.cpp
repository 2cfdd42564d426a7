/*
 * Checks the three ways a change reaches a listener: synchronously on the caller's thread,
 * asynchronously through the message loop, and pooled through an updater's timer callback. Adding
 * a listener enters it in two lists, one for the first two ways and one for the pooled way, and
 * several tests compare what happens to each. The pooled way needs setHandler before a message is
 * sent. The tests also cover listeners or broadcasters that die with a message pending, and calls
 * from worker threads, where the test thread has to run the message loop for delivery.
 */
#include "tests/support/MessageLoop.h"
#include "vq_core/notification/broadcasters/SafeChangeBroadcaster.h"

#include <gtest/gtest.h>

#include <thread>

namespace safeChangeBroadcasterTest
{

using ovra::SafeChangeBroadcaster;
using ovra::SafeChangeListener;

namespace
{
struct Listener : public SafeChangeListener
{
    void changeListenerCallback (SafeChangeBroadcaster* b) override
    {
        ++calls;
        last = b;
        if (onChange)
            onChange (b);
    }
    int calls = 0;
    SafeChangeBroadcaster* last = nullptr;
    std::function<void (SafeChangeBroadcaster*)> onChange;
};

// Stops its own timer at construction, so pooled messages go out only when a test calls
// timerCallback, which makes their timing exact.
struct ManualUpdater : public ovra::PooledUIUpdater
{
    ManualUpdater() { stopTimer(); }
};
} // namespace

TEST (SafeChangeBroadcaster, KeepsItsName)
{
    SafeChangeBroadcaster named ("Table"), unnamed;
    EXPECT_EQ (named.getBroadcasterName(), "Table");
    EXPECT_TRUE (unnamed.getBroadcasterName().isEmpty());
}

TEST (SafeChangeBroadcaster, AddingTwiceGivesOneEntryInEachList)
{
    SafeChangeBroadcaster b;
    Listener l;
    b.addChangeListener (&l);
    b.addChangeListener (&l);
    EXPECT_EQ (b.getNumChangeListeners(), 1);
    EXPECT_EQ (b.getNumPooledChangeListeners(), 1);
    b.sendSynchronousChangeMessage();
    // One call, not two, shows that the repeated add left no duplicate in the list that is
    // dispatched.
    EXPECT_EQ (l.calls, 1);
    EXPECT_EQ (l.last, &b);
}

TEST (SafeChangeBroadcaster, RemoveTakesTheListenerOutOfBothLists)
{
    SafeChangeBroadcaster b;
    Listener l;
    b.addChangeListener (&l);
    b.removeChangeListener (&l);
    EXPECT_EQ (b.getNumChangeListeners(), 0);
    EXPECT_EQ (b.getNumPooledChangeListeners(), 0);
    b.sendSynchronousChangeMessage();
    EXPECT_EQ (l.calls, 0);
}

TEST (SafeChangeBroadcaster, DeadListenerIsSkippedAndRemovedBySynchronousMessage)
{
    SafeChangeBroadcaster b;
    Listener alive;
    {
        Listener dead;
        b.addChangeListener (&dead);
    }
    b.addChangeListener (&alive);
    // The dead listener still counts here, since destroying it does not touch the list. The next
    // synchronous message removes it.
    EXPECT_EQ (b.getNumChangeListeners(), 2);
    b.sendSynchronousChangeMessage();
    EXPECT_EQ (alive.calls, 1);
    EXPECT_EQ (b.getNumChangeListeners(), 1);
}

TEST (SafeChangeBroadcaster, ListenerRemovingItselfInsideItsCallback)
{
    SafeChangeBroadcaster b;
    Listener self, other;
    // The list changes while it is being walked. The listener behind self must still be reached in
    // the same round, so other ends at 2 calls and self at 1.
    self.onChange = [&] (SafeChangeBroadcaster* bb) { bb->removeChangeListener (&self); };
    b.addChangeListener (&self);
    b.addChangeListener (&other);
    b.sendSynchronousChangeMessage();
    b.sendSynchronousChangeMessage();
    EXPECT_EQ (self.calls, 1);
    EXPECT_EQ (other.calls, 2);
}

TEST (SafeChangeBroadcaster, ThousandAsyncSendsFromAWorkerGiveOneCallback)
{
    SafeChangeBroadcaster b;
    Listener l;
    b.addChangeListener (&l);

    std::thread worker ([&] {
        for (int i = 0; i < 1000; ++i)
            b.sendChangeMessage();
    });
    worker.join();

    // The worker has finished, but the message loop has not run on this thread yet, so nothing can
    // have been delivered.
    EXPECT_EQ (l.calls, 0);
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return l.calls > 0; }));
    // Gives a second callback time to arrive. Without this wait the check for exactly one call
    // could pass too early.
    ovra::test::runMessageLoopFor (50);
    EXPECT_EQ (l.calls, 1);
}

TEST (SafeChangeBroadcaster, SynchronousMessageFromAnotherThreadIsAsynchronous)
{
    SafeChangeBroadcaster b;
    Listener l;
    std::atomic<bool> calledOnWorker { false };
    // The test runs on the thread that pumps the message loop, so its id identifies the message
    // thread inside the callback.
    auto messageThread = juce::Thread::getCurrentThreadId();
    l.onChange = [&] (SafeChangeBroadcaster*) {
        if (juce::Thread::getCurrentThreadId() != messageThread)
            calledOnWorker = true;
    };
    b.addChangeListener (&l);
    std::thread worker ([&] { b.sendSynchronousChangeMessage(); });
    worker.join();
    // A synchronous send from a thread that is neither the message thread nor holding its lock
    // only queues the message, so no call has happened when the worker ends.
    EXPECT_EQ (l.calls, 0);
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return l.calls == 1; }));
    EXPECT_FALSE (calledOnWorker.load());
}

TEST (SafeChangeBroadcaster, DeletingWithPendingAsyncMessageDeliversNothing)
{
    Listener l;
    {
        SafeChangeBroadcaster b;
        b.addChangeListener (&l);
        // The broadcaster dies at the end of this scope with its message still queued, while the
        // listener lives on and could be called.
        b.sendChangeMessage();
    }
    ovra::test::runMessageLoopFor (60);
    EXPECT_EQ (l.calls, 0);
}

TEST (SafeChangeBroadcaster, RemoveAllStopsSyncAndAsyncButNotPooled)
{
    ManualUpdater updater;
    SafeChangeBroadcaster b;
    b.setHandler (&updater);
    Listener l;
    b.addChangeListener (&l);
    b.sendChangeMessage();
    // Clears the list behind the synchronous and asynchronous ways, so the message sent just
    // before finds no listener. The pooled list keeps its entry, which the second half of the test
    // relies on.
    b.removeAllChangeListeners();
    ovra::test::runMessageLoopFor (60);
    b.sendSynchronousChangeMessage();
    EXPECT_EQ (l.calls, 0);
    EXPECT_EQ (b.getNumChangeListeners(), 0);

    b.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (l.calls, 1);
    EXPECT_EQ (l.last, &b);
}

TEST (SafeChangeBroadcaster, PooledMessageOfAPlainBroadcasterGivesNull)
{
    ManualUpdater updater;
    // This object is not a SafeChangeBroadcaster, so there is no pointer of that type to pass and
    // the listener receives null. A listener on the pooled way must be ready for that.
    ovra::PooledUIUpdater::Broadcaster plain;
    plain.setHandler (&updater);
    Listener l;
    plain.addPooledChangeListener (&l);
    plain.sendPooledChangeMessage();
    updater.timerCallback();
    EXPECT_EQ (l.calls, 1);
    EXPECT_EQ (l.last, nullptr);
}

TEST (SafeChangeBroadcaster, ListenerDeletedWithoutUnregisteringIsNotCalledByAnyPath)
{
    ManualUpdater updater;
    SafeChangeBroadcaster b;
    b.setHandler (&updater);
    auto l = std::make_unique<Listener>();
    b.addChangeListener (l.get());
    b.sendChangeMessage();
    b.sendPooledChangeMessage();
    // Destroys the listener while an asynchronous and a pooled message are both pending, so each
    // dispatch meets a dead entry.
    l.reset();
    updater.timerCallback();
    ovra::test::runMessageLoopFor (60);
    EXPECT_EQ (b.getNumChangeListeners(), 0); // removed by the asynchronous (synchronous) dispatch
}

TEST (SafeChangeBroadcaster, SynchronousWithMessageManagerLockHeldCallsAtOnce)
{
    SafeChangeBroadcaster b;
    Listener l;
    b.addChangeListener (&l);
    // The value -1 means that the worker has not got as far as its send, which keeps it apart from
    // a send that made 0 calls.
    std::atomic<int> callsSeenByWorker { -1 };

    std::thread worker ([&] {
        const juce::MessageManagerLock mml;
        if (mml.lockWasGained())
        {
            b.sendSynchronousChangeMessage();
            // Read straight after the send and still under the lock, so 1 proves that the call was
            // made before the send returned.
            callsSeenByWorker = l.calls;
        }
    });

    // The worker's lock is granted only when the message thread gives way, so the loop must run
    // before the join. Joining first would leave both threads waiting for each other.
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return callsSeenByWorker.load() >= 0; }));
    worker.join();
    EXPECT_EQ (callsSeenByWorker.load(), 1);
}
} // namespace safeChangeBroadcasterTest
