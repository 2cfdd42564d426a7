/*
 * Checks SafeLock, the scoped guard for the engine's locks, and the helpers around it. A guard
 * takes its lock for the calling thread, enters the owner in the kill-state handler and undoes
 * both at the end of its scope. Locks have an order: a request against it is reported and, through
 * SafeLock, still granted by repeated tries, while getLockChecked throws instead. Whether a lock
 * is really held is tested from a second thread, since its owner could enter it again at any time.
 */
#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "tests/support/DebugLogRecords.h"
#include "vq_core/threading/LockHelpers.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace lockHelpersTest
{

using namespace ovra;
using namespace ovra::test;
using namespace ovra::LockHelpers;
using KSH = MainController::KillStateHandler;

namespace
{
/** Whether another thread could take the lock right now. */
bool isFreeForOtherThreads (juce::CriticalSection& cs)
{
    // A critical section lets its owner in again, so a try on the calling thread would succeed
    // even while the lock is held. Only another thread gives a real answer.
    std::atomic<bool> free { false };
    runOnOtherThread ([&] {
        if (cs.tryEnter())
        {
            free = true;
            cs.exit();
        }
    });
    return free.load();
}
} // namespace

TEST (SafeLock, NestedRequestsOfOneThreadAreFreeAndOnlyTheOuterReleases)
{
    TestController mc;
    auto& ksh = mc.ksh();

    {
        SafeLock outer (&mc, IteratorLock);
        EXPECT_TRUE (outer.holdsLock());
        EXPECT_EQ (ksh.getLockOwner (IteratorLock), KSH::MessageThread);

        {
            SafeLock inner (&mc, IteratorLock);
            // The thread already has the lock through the outer guard. The inner one takes
            // nothing, so its destructor has nothing to release.
            EXPECT_FALSE (inner.holdsLock());
            EXPECT_FALSE (inner.wasOutOfOrder());
        }

        EXPECT_EQ (ksh.getLockOwner (IteratorLock), KSH::MessageThread);
        EXPECT_TRUE (isLockedBySameThread (&mc, IteratorLock));
        EXPECT_FALSE (isFreeForOtherThreads (mc.getIteratorLock()));
    }

    EXPECT_EQ (ksh.getLockOwner (IteratorLock), KSH::Free);
    EXPECT_FALSE (isLockedBySameThread (&mc, IteratorLock));
    EXPECT_TRUE (isFreeForOtherThreads (mc.getIteratorLock()));
}

TEST (SafeLock, AscendingOrderIsTakenNormally)
{
    TestController mc;
    // Empties the log first, so that only what the locks below report is checked at the end.
    ovra::test::takeLoggedTexts (getDebugLogger (mc));

    SafeLock script (&mc, ScriptLock);
    SafeLock sample (&mc, SampleLock);
    SafeLock audio (&mc, AudioLock);

    for (auto* l : { &script, &sample, &audio })
    {
        EXPECT_TRUE (l->holdsLock());
        EXPECT_FALSE (l->wasOutOfOrder());
    }

    EXPECT_TRUE (ovra::test::takeLoggedTexts (getDebugLogger (mc)).isEmpty());
}

TEST (SafeLock, OutOfOrderRequestsAreRefusedReportedAndStillExclusive)
{
    struct Case
    {
        int first, second;
    };

    // a lower lock after a higher one, and the sample and iterator locks in either order
    for (auto c : { Case { AudioLock, IteratorLock }, Case { AudioLock, ScriptLock }, Case { SampleLock, IteratorLock },
                    Case { IteratorLock, SampleLock } })
    {
        SCOPED_TRACE (juce::String (c.first) + " then " + juce::String (c.second));
        TestController mc;
        ovra::test::takeLoggedTexts (getDebugLogger (mc));

        SafeLock outer (&mc, c.first);
        // The strict variant gives no lock at all for the same request that SafeLock grants below.
        EXPECT_THROW (getLockChecked (&mc, c.second), BadLockException);

        {
            SafeLock inner (&mc, c.second);
            EXPECT_TRUE (inner.wasOutOfOrder());
            EXPECT_TRUE (inner.holdsLock()); // the guarded code still runs under the lock
            // Being out of order must not weaken the guard: other threads are kept out just as
            // with a normal request.
            EXPECT_FALSE (isFreeForOtherThreads (getLockUnchecked (&mc, c.second)));
        }

        EXPECT_TRUE (outer.holdsLock());
        EXPECT_TRUE (isLockedBySameThread (&mc, c.first));
        // The inner guard has given back its own lock and left the outer one alone.
        EXPECT_FALSE (isLockedBySameThread (&mc, c.second));
        EXPECT_TRUE (ovra::test::takeLoggedTexts (getDebugLogger (mc)).joinIntoString ("\n").contains ("Lock order broken"));
    }
}

TEST (SafeLock, AnOutOfOrderRequestWaitsForTheOtherHolderWithoutBlocking)
{
    TestController mc;
    std::atomic<bool> holderReleased { false }, innerEntered { false }, innerSawRelease { false };
    juce::WaitableEvent holding;

    struct Holder : juce::Thread
    {
        Holder (TestController& c, juce::WaitableEvent& h, std::atomic<bool>& r)
            : juce::Thread ("Holder"), mc (c), holding (h), released (r) {}
        void run() override
        {
            SafeLock l (&mc, IteratorLock);
            // Signalled only once the lock is held, so the other thread is sure to find it taken.
            holding.signal();
            juce::Thread::sleep (100);
            // Set before the guard's destructor frees the lock. Whoever gets the lock next must
            // therefore see true, while a thread let in too early would still see false.
            released = true;
        }
        TestController& mc;
        juce::WaitableEvent& holding;
        std::atomic<bool>& released;
    } holder (mc, holding, holderReleased);

    holder.startThread();
    holding.wait();

    runOnOtherThread ([&] {
        // The higher lock is taken first, which turns the request for the iterator lock into one
        // against the order.
        SafeLock audio (&mc, AudioLock);
        SafeLock iterator (&mc, IteratorLock); // out of order: waits by try-locking
        innerEntered = iterator.holdsLock();
        innerSawRelease = holderReleased.load();
    });

    holder.stopThread (1000);
    EXPECT_TRUE (innerEntered.load());
    EXPECT_TRUE (innerSawRelease.load());
}

TEST (SafeLock, ATeardownUnderTheMessageManagerLockOffTheMessageThreadTakesItsLocks)
{
    // As JUCE's VST 3 client on Linux releases the plug-in: the host's thread holds the
    // message-manager lock while the engine stops its workers and empties its tree.
    TestController mc;
    ovra::test::takeLoggedTexts (getDebugLogger (mc));
    std::atomic<bool> done { false }, refusedWhileWorkersRun { false }, lockedAfterwards { false };

    std::thread host ([&] {
        // Gaining this lock off the message thread needs the message thread's cooperation, so the
        // test has to run its message loop meanwhile instead of going straight to the join.
        const juce::MessageManagerLock mml;
        if (mml.lockWasGained())
        {
            {
                SafeLock whileRunning (&mc, IteratorLock);
                refusedWhileWorkersRun = whileRunning.wasOutOfOrder();
            }

            // The same request for the iterator lock is refused before this call and in order
            // after it, because no worker is left that could hold the lock while waiting for the
            // message thread.
            mc.stopWorkerThreads();

            SafeLock iterator (&mc, IteratorLock);
            SafeLock audio (&mc, AudioLock);
            lockedAfterwards = iterator.holdsLock() && audio.holdsLock() && ! iterator.wasOutOfOrder()
                               && ! audio.wasOutOfOrder();
        }
        // Set even if the message-manager lock was not gained, so that the message loop below ends
        // in either case.
        done = true;
    });

    EXPECT_TRUE (runMessageLoopUntil ([&] { return done.load(); }));
    host.join();

    EXPECT_TRUE (refusedWhileWorkersRun.load()) << "a running worker could hold the lock and wait for the message thread";
    EXPECT_TRUE (lockedAfterwards.load());

    // The one refusal above is all: stopping the script thread asks for no lock there.
    const auto log = ovra::test::takeLoggedTexts (getDebugLogger (mc)).joinIntoString ("\n");
    int refusals = 0;
    for (const auto& line : juce::StringArray::fromLines (log))
        refusals += line.contains ("Lock order broken") ? 1 : 0;
    // Exactly one line is expected, from the guard taken while the workers were still running.
    EXPECT_EQ (refusals, 1) << log;
}

TEST (SafeLock, TwoThreadsOfOneKindExcludeEachOther)
{
    // Lock owners are recorded by thread kind, and both workers are of the same kind. The kind
    // alone must not let one pass as the owner while the other holds the lock.
    TestController mc;
    std::atomic<int> inside { 0 }, maxInside { 0 }, rounds { 0 };

    auto work = [&] {
        for (int i = 0; i < 200; ++i)
        {
            SafeLock l (&mc, IteratorLock);
            // Counts the threads inside the guarded part; 2 would mean that both got in together.
            const int now = ++inside;
            maxInside = juce::jmax (maxInside.load(), now);
            // Gives the other worker a chance to run while this one is still inside, which makes a
            // failing lock far more likely to show.
            juce::Thread::yield();
            --inside;
            ++rounds;
        }
    };

    struct Worker : juce::Thread
    {
        explicit Worker (std::function<void()> f) : juce::Thread ("Worker"), fn (std::move (f)) {}
        void run() override { fn(); }
        std::function<void()> fn;
    } a (work), b (work);

    a.startThread();
    b.startThread();
    // Waited for without a time-out: a loaded machine may need longer than any fixed bound, and a
    // thread killed inside the lock would leave it held.
    a.waitForThreadToExit (-1);
    b.waitForThreadToExit (-1);

    // Two workers with 200 rounds each.
    EXPECT_EQ (rounds.load(), 400);
    EXPECT_EQ (maxInside.load(), 1);
}

TEST (SafeLock, UnwantedAndMessageLockRequestsLockNothing)
{
    TestController mc;
    auto& ksh = mc.ksh();

    {
        // The last argument says whether the lock is wanted; with false the guard is an empty
        // shell.
        SafeLock unwanted (&mc, AudioLock, false);
        EXPECT_FALSE (unwanted.holdsLock());
        EXPECT_EQ (ksh.getLockOwner (AudioLock), KSH::Free);
        EXPECT_TRUE (isFreeForOtherThreads (mc.getLock()));
    }

    {
        // The message lock has a number like the others, but SafeLock never takes it and enters no
        // owner.
        SafeLock message (&mc, MessageLock);
        EXPECT_FALSE (message.holdsLock());
        EXPECT_EQ (ksh.getLockOwner (MessageLock), KSH::Free);
    }

    EXPECT_THROW (getLockChecked (&mc, MessageLock), BadLockException);
    EXPECT_TRUE (isLockedBySameThread (&mc, MessageLock)); // the test thread is the message thread
    EXPECT_EQ (&getLockUnchecked (&mc, MessageLock), &getLockUnchecked (&mc, 42));
    EXPECT_EQ (&getLockUnchecked (&mc, AudioLock), &mc.getLock());
    EXPECT_EQ (&getLockUnchecked (&mc, ScriptLock), &mc.getJavascriptThreadPool().getLock());
    EXPECT_EQ (&getLockUnchecked (&mc, SampleLock), &mc.getSampleManager().getSampleLock());
}

TEST (SafeLock, AWorkerHoldingTheAudioLockSilencesEveryAudioBlock)
{
    TestController mc;
    AudioThread at (mc);
    at.renderBlock();

    std::atomic<int> busyBlocks { 0 };
    juce::WaitableEvent holding, done;

    struct Worker : juce::Thread
    {
        Worker (TestController& c, juce::WaitableEvent& h, juce::WaitableEvent& d)
            : juce::Thread ("Worker"), mc (c), holding (h), done (d) {}
        void run() override
        {
            SafeLock l (&mc, AudioLock);
            holding.signal();
            // Holds the lock until the test has rendered its blocks, or for 5 seconds at most, so
            // a failing test cannot hang the worker.
            done.wait (5000);
        }
        TestController& mc;
        juce::WaitableEvent& holding;
        juce::WaitableEvent& done;
    } worker (mc, holding, done);

    worker.startThread();
    holding.wait();

    for (int i = 0; i < 5; ++i)
        at.callInNextBlock ([&] {
            // A successful try has to be undone at once; otherwise the audio thread would keep the
            // lock itself.
            if (mc.getLock().tryEnter())
                mc.getLock().exit();
            else
                ++busyBlocks;
        });

    // Signalled only after all five blocks, so the worker held the lock during each of them and
    // every try must have failed.
    done.signal();
    worker.stopThread (1000);
    EXPECT_EQ (busyBlocks.load(), 5);
    // The owner entry goes with the guard and does not linger after the worker has ended.
    EXPECT_EQ (mc.ksh().getLockOwner (AudioLock), KSH::Free);
}
} // namespace lockHelpersTest
