/*
 * Drives the kill-state handler through its states, from the first audio block through suspension
 * and resumption to shutdown, and checks where queued work runs. The state moves on inside audio
 * callbacks, so a test either renders single blocks with AudioThread or lets it run freely while
 * other threads wait. A pending ticket keeps audio suspended; once the last one is released, the
 * next block resets the voices and resumes. killVoicesAndCall builds on this, running its function
 * under such a suspension, and CallRecord notes on which thread and in which state that happened.
 * Before the first block the handler is inactive, so most tests render one or wait for Clear
 * first.
 */
#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/threading/SuspendHelpers.h"

#include <gtest/gtest.h>

namespace killStateHandlerTest
{

using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;
using State = KSH::State;

namespace
{
SafeFunctionCall::Status recordCall (std::atomic<int>& calls, std::atomic<int>& stateSeen, std::atomic<int>& kindSeen,
                                     MainController& mc)
{
    stateSeen.store ((int) mc.getKillStateHandler().getState());
    kindSeen.store (mc.getKillStateHandler().getCurrentThread());
    // Counted last, so a test that has waited for calls to reach 1 can read the state and the
    // thread kind and find both already stored.
    ++calls;
    return SafeFunctionCall::Done;
}

// Holds what one function saw when it ran. The -1 values mean that it has not run, which keeps
// them apart from a real state or thread kind.
struct CallRecord
{
    std::atomic<int> calls { 0 }, state { -1 }, kind { -1 };

    // The returned function keeps a pointer to this record, so the record has to outlive each
    // queue that may still run it.
    SafeFunctionCall::Function make (MainController& mc)
    {
        return [this, &mc] (SuspendableProcessor*) { return recordCall (calls, state, kind, mc); };
    }
};
} // namespace

TEST (KillStateHandler, ThreadKindsAreRecognisedAndAnAudioThreadStaysOne)
{
    TestController mc;
    auto& ksh = mc.ksh();

    EXPECT_EQ (ksh.getCurrentThread(), KSH::MessageThread);

    // Each result starts at -1 for "not recorded yet"; the wait on the script result below depends
    // on that.
    std::atomic<int> other { -1 }, sample { -1 }, script { -1 }, audio { -1 }, audioLater { -1 };
    runOnOtherThread ([&] { other = ksh.getCurrentThread(); });

    OneShotSampleJob job ([&] { sample = ksh.getCurrentThread(); });
    mc.getSampleManager().getSampleThreadPool().addJob (&job);
    ASSERT_TRUE (job.waitUntilDone());

    mc.getJavascriptThreadPool().pushToQueue (JavascriptThreadPool::Task::RegularCallback, &mc.root,
                                              [&] (SuspendableProcessor*) { script = ksh.getCurrentThread(); return juce::Result::ok(); });
    ASSERT_TRUE (waitUntil ([&] { return script.load() != -1; }));

    {
        AudioThread at (mc);
        // A thread becomes the audio thread by rendering. The first function runs before the
        // handler has met this thread and gets OtherThread; a block follows, so the second one
        // gets AudioThread.
        at.callInNextBlock ([&] { audio = ksh.getCurrentThread(); }); // before its first block
        at.callInNextBlock ([&] { audioLater = ksh.getCurrentThread(); });
    }

    EXPECT_EQ (other.load(), KSH::OtherThread);
    EXPECT_EQ (sample.load(), KSH::SampleLoadingThread);
    EXPECT_EQ (script.load(), KSH::ScriptingThread);
    EXPECT_EQ (audio.load(), KSH::OtherThread);
    EXPECT_EQ (audioLater.load(), KSH::AudioThread);
}

TEST (KillStateHandler, AudioThreadDrivesEveryTransition)
{
    TestController mc;
    auto& ksh = mc.ksh();
    AudioThread at (mc);

    // Creating the AudioThread changes nothing by itself: without a rendered block the handler
    // stays uninitialised and inactive.
    EXPECT_EQ (ksh.getState(), State::NotInitialised);
    EXPECT_FALSE (ksh.isActive());

    // first block: NotInitialised -> Clear, rendered
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::Clear);
    EXPECT_TRUE (ksh.isAudioRunning());

    // a ticket while the voices are silent: Clear -> PendingKill -> Suspended in one block
    auto t1 = ksh.requestNewTicket();
    // A false result means the block was not rendered. No voice sounds, so there is nothing to
    // fade and a single callback passes through PendingKill to Suspended.
    EXPECT_FALSE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::Suspended);
    EXPECT_FALSE (at.renderBlock());
    // Releasing the ticket alone does not resume anything. The next callback finds no ticket left,
    // resets the voices once and renders again.
    EXPECT_TRUE (ksh.invalidateTicket (t1));
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::Clear);
    EXPECT_EQ (mc.root.numResets.load(), 1);

    // a ticket while two voices sound: rendered in PendingKill until they have faded
    mc.root.activeVoices = 2;
    auto t2 = ksh.requestNewTicket();
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::PendingKill);
    // The total includes the first ticket: one kill for it, although no voice sounded, and one for
    // this ticket. The count goes by suspension and not by voice.
    EXPECT_EQ (mc.root.numKills.load(), 2);
    // With one voice fading per block, the first block leaves one of the two, this one leaves
    // none, and the third finds silence and is the first not to be rendered.
    EXPECT_TRUE (at.renderBlock()); // the second voice fades in this block
    EXPECT_FALSE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::Suspended);
    EXPECT_TRUE (ksh.isKillPendingOrInForce());
    ksh.invalidateTicket (t2);
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::Clear);
    // Start-up adds no reset: two resumes so far, two resets.
    EXPECT_EQ (mc.root.numResets.load(), 2);

    // shutdown while a voice sounds: rendered until it is silent, then complete, one job queued
    mc.root.activeVoices = 1;
    mc.root.fading = true;
    // Shutdown is set directly and needs no ticket. The voice was marked as fading above, so it
    // lasts for one more rendered block, and the block after that finds silence and completes the
    // shutdown.
    ksh.setState (State::WaitingForShutdown);
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::WaitingForShutdown);
    EXPECT_FALSE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::ShutdownComplete);
    EXPECT_EQ (mc.getLockFreeDispatcher().getNumQueuedJobs(), 1u);
    EXPECT_FALSE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::ShutdownComplete);
    EXPECT_FALSE (ksh.isActive());

    // the shutdown job runs, and the shared message loop keeps running (this is no standalone app)
    mc.getLockFreeDispatcher().processQueue();
    EXPECT_EQ (mc.getLockFreeDispatcher().getNumQueuedJobs(), 0u);
    // The message manager is shared by the whole process, so a stop message sent here would also
    // end the message loops of later tests.
    EXPECT_FALSE (juce::MessageManager::getInstance()->hasStopMessageBeenSent());
}

TEST (KillStateHandler, TicketsWrapSkipZeroAndReleaseOnlyPendingOnes)
{
    TestController mc;
    auto& ksh = mc.ksh();

    // This ticket stays pending through the whole loop, so the numbering has to wrap past a number
    // that is still in use.
    const auto keep = ksh.requestNewTicket();
    EXPECT_EQ (keep, 1);

    bool sawZero = false;
    uint16_t last = keep;

    // Together with the ticket above this makes 65,536 requests for 65,535 usable numbers: the
    // loop gets 2 to 65535 in its first 65,534 rounds, and the last round steps over 0 to 1.
    for (int i = 0; i < 65535; ++i)
    {
        last = ksh.requestNewTicket();
        sawZero |= (last == 0);
        EXPECT_TRUE (ksh.invalidateTicket (last));
    }

    EXPECT_FALSE (sawZero);
    EXPECT_EQ (last, 1); // 2 ... 65535, then 1 again
    // In the last round number 1 was pending twice, and releasing it took away only one of the
    // two, so the ticket from the start still counts.
    EXPECT_EQ (ksh.getNumPendingTickets(), 1);
    // This number was handed out and released in the loop, so it is no longer pending. Refusing
    // it, like refusing 0, must leave the count alone.
    EXPECT_FALSE (ksh.invalidateTicket (12345));
    EXPECT_FALSE (ksh.invalidateTicket (0));
    EXPECT_EQ (ksh.getNumPendingTickets(), 1);
    EXPECT_TRUE (ksh.invalidateTicket (keep));
    // A second release of the same ticket is refused and cannot push the count below zero.
    EXPECT_FALSE (ksh.invalidateTicket (keep));
    EXPECT_EQ (ksh.getNumPendingTickets(), 0);
}

TEST (KillStateHandler, MoreThan4095TicketsAllKeepAudioSuspendedUntilReleased)
{
    TestController mc;
    auto& ksh = mc.ksh();
    AudioThread at (mc);
    at.renderBlock();

    std::vector<uint16_t> tickets;
    // No ticket is released in between, so all 5,000 are pending at the same time.
    for (int i = 0; i < 5000; ++i)
        tickets.push_back (ksh.requestNewTicket());

    EXPECT_EQ (ksh.getNumPendingTickets(), 5000);
    EXPECT_FALSE (at.renderBlock());

    // release all but the very last: still suspended (the ticket beyond 4,095 counts)
    for (size_t i = 0; i + 1 < tickets.size(); ++i)
        EXPECT_TRUE (ksh.invalidateTicket (tickets[i]));

    // 4,999 of the 5,000 tickets are gone here, and the one left is enough to keep the block from
    // being rendered.
    EXPECT_FALSE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::Suspended);

    EXPECT_TRUE (ksh.invalidateTicket (tickets.back()));
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::Clear);
}

TEST (KillStateHandler, ScopedTicketsAreReleasedWhateverTheHandlerState)
{
    TestController mc;
    auto& ksh = mc.ksh();
    AudioThread at (mc);
    at.renderBlock();

    // released while the host restores the state: nothing stays behind
    {
        ksh.setStateRestoreInProgress (true);
        // A ticket is real even while the handler is inactive: it gets a number other than 0 and
        // has to be released like any other.
        SuspendHelpers::ScopedTicket t (&mc);
        EXPECT_NE (t.getTicket(), 0);
        EXPECT_FALSE (ksh.isActive());
    }
    // Cleared only after the scope above has closed, so the ticket's destructor ran while the
    // restore was still flagged.
    ksh.setStateRestoreInProgress (false);
    EXPECT_EQ (ksh.getNumPendingTickets(), 0);
    EXPECT_TRUE (at.renderBlock());

    // taken while inactive, still held when the handler is active again: audio suspends
    ksh.setStateRestoreInProgress (true);
    {
        SuspendHelpers::ScopedTicket t (&mc);
        // The ticket was taken while the handler was inactive, but it still counts afterwards, so
        // the very next block is suspended.
        ksh.setStateRestoreInProgress (false);
        EXPECT_FALSE (at.renderBlock());

        // Moving hands over the number and leaves 0 behind. The source's destructor then has
        // nothing to release, and audio stays suspended until the new owner goes at the end of the
        // scope.
        SuspendHelpers::ScopedTicket moved (std::move (t));
        EXPECT_EQ (t.getTicket(), 0);
        EXPECT_FALSE (at.renderBlock());
    }
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (ksh.getState(), State::Clear);
}

TEST (KillStateHandler, KillVoicesAndCallRunsDefersOrRefusesPerThreadKind)
{
    TestController mc;
    auto& ksh = mc.ksh();
    mc.root.activeVoices = 3;
    // Free running, because the worker threads below block until a callback has suspended the
    // engine while the test itself is busy waiting for them.
    AudioThread at (mc, true);
    ASSERT_TRUE (at.waitForState (State::Clear));

    // message thread, audio running: deferred to the sample-loading thread, run while suspended
    CallRecord deferred;
    // True means the function ran inside the call. False covers both deferred and refused, so the
    // record has to show which of the two it was.
    EXPECT_FALSE (ksh.killVoicesAndCall (&mc.root, deferred.make (mc), KSH::SampleLoadingThread));
    ASSERT_TRUE (waitUntil ([&] { return deferred.calls.load() == 1; }));
    EXPECT_EQ (deferred.state.load(), (int) State::Suspended);
    EXPECT_EQ (deferred.kind.load(), KSH::SampleLoadingThread);
    // Audio resumes only after the work has given up its ticket. Waiting for Clear here keeps the
    // next part from starting inside this suspension.
    ASSERT_TRUE (at.waitForState (State::Clear));
    EXPECT_EQ (mc.root.numKills.load(), 1);

    // message thread, target scripting thread: a compile task, run while suspended
    CallRecord toScript;
    EXPECT_FALSE (ksh.killVoicesAndCall (&mc.root, toScript.make (mc), KSH::ScriptingThread));
    ASSERT_TRUE (waitUntil ([&] { return toScript.calls.load() == 1; }));
    EXPECT_EQ (toScript.state.load(), (int) State::Suspended);
    EXPECT_EQ (toScript.kind.load(), KSH::ScriptingThread);
    ASSERT_TRUE (at.waitForState (State::Clear));

    // on the sample-loading thread for itself: waits, runs within the call while suspended
    CallRecord direct;
    std::atomic<bool> directResult { false };
    // The caller is already on the target thread, so queueing would make it wait for itself. It
    // waits for the suspension instead and runs the function before the call returns.
    OneShotSampleJob job ([&] { directResult = ksh.killVoicesAndCall (&mc.root, direct.make (mc), KSH::SampleLoadingThread); });
    mc.getSampleManager().getSampleThreadPool().addJob (&job);
    ASSERT_TRUE (job.waitUntilDone());
    EXPECT_TRUE (directResult.load());
    EXPECT_EQ (direct.calls.load(), 1);
    EXPECT_EQ (direct.state.load(), (int) State::Suspended);
    ASSERT_TRUE (at.waitForState (State::Clear));

    // on the scripting thread for itself
    CallRecord onScript;
    std::atomic<int> scriptResult { -1 };
    mc.getJavascriptThreadPool().pushToQueue (JavascriptThreadPool::Task::RegularCallback, &mc.root,
                                              [&] (SuspendableProcessor*)
                                              {
                                                  // Stored as 1 or 0, so that the -1 it started with
                                                  // can tell the wait below that the call has not
                                                  // returned yet.
                                                  scriptResult = ksh.killVoicesAndCall (&mc.root, onScript.make (mc), KSH::ScriptingThread) ? 1 : 0;
                                                  return juce::Result::ok();
                                              });
    ASSERT_TRUE (waitUntil ([&] { return scriptResult.load() != -1; }));
    EXPECT_EQ (scriptResult.load(), 1);
    EXPECT_EQ (onScript.state.load(), (int) State::Suspended);
    EXPECT_EQ (onScript.kind.load(), KSH::ScriptingThread);

    // on the audio thread, and for a thread kind that runs no queued work: refused, nothing runs
    CallRecord refused;
    std::atomic<int> audioResult { -1 };
    // Free running is switched off so that the test decides when the next block comes and can read
    // the result straight after it.
    at.setFreeRunning (false);
    at.callInNextBlock ([&] { audioResult = ksh.killVoicesAndCall (&mc.root, refused.make (mc), KSH::SampleLoadingThread) ? 1 : 0; });
    EXPECT_EQ (audioResult.load(), 0);
    // Asked from the message thread, but OtherThread has no queue that could take the function, so
    // it is dropped rather than run here.
    EXPECT_FALSE (ksh.killVoicesAndCall (&mc.root, refused.make (mc), KSH::OtherThread));
    at.setFreeRunning (true);
    // With audio running again, anything queued by mistake could now get its suspension, and the
    // pause gives it time to show up in the record.
    juce::Thread::sleep (50);
    EXPECT_EQ (refused.calls.load(), 0);
    EXPECT_EQ (ksh.getNumPendingTickets(), 0);
}

TEST (KillStateHandler, KillVoicesAndCallRunsAtOnceWhileInactive)
{
    TestController mc;
    auto& ksh = mc.ksh();

    CallRecord beforeAudio;
    // No block has been rendered, so there is no audio to suspend. The function runs on the
    // calling thread, here the message thread, even though the sample-loading thread was asked
    // for.
    EXPECT_TRUE (ksh.killVoicesAndCall (&mc.root, beforeAudio.make (mc), KSH::SampleLoadingThread));
    EXPECT_EQ (beforeAudio.calls.load(), 1);
    EXPECT_EQ (beforeAudio.kind.load(), KSH::MessageThread);

    AudioThread at (mc);
    at.renderBlock();
    // The state is Clear by now, but a restore in progress makes the handler inactive all the
    // same, and the call again runs the function on the spot.
    ksh.setStateRestoreInProgress (true);
    CallRecord duringRestore;
    EXPECT_TRUE (ksh.killVoicesAndCall (&mc.root, duringRestore.make (mc), KSH::SampleLoadingThread));
    EXPECT_EQ (duringRestore.calls.load(), 1);
    EXPECT_EQ (duringRestore.kind.load(), KSH::MessageThread);
    ksh.setStateRestoreInProgress (false);
}

TEST (KillStateHandler, AStoppedHostLetsTreeWorkRunAtOnceWhileSuspended)
{
    // The host stops the audio: by releaseResources, or by simply calling the callback no more.
    for (const bool released : { true, false })
    {
        SCOPED_TRACE (released ? "released" : "no more callbacks");
        TestController mc;
        auto& ksh = mc.ksh();
        AudioThread at (mc);
        at.renderBlock();

        if (released)
            ksh.setAudioStopped();

        CallRecord work;
        std::atomic<int> result { -1 }, blockDuringWork { -1 };
        OneShotSampleJob job ([&] {
            // No callback is left to carry out the suspension, so the waiting worker has to get
            // there without one in both passes.
            result = ksh.killVoicesAndCall (&mc.root, [&] (SuspendableProcessor* p) {
                // A callback that comes back while the tree changes renders nothing.
                blockDuringWork = at.renderBlock() ? 1 : 0;
                // Recorded after the attempted block, so the Suspended state checked below also
                // shows that the returning callback did not resume the engine.
                return work.make (mc) (p);
            }, KSH::SampleLoadingThread) ? 1 : 0;
        });
        mc.getSampleManager().getSampleThreadPool().addJob (&job);
        ASSERT_TRUE (job.waitUntilDone (5000));

        EXPECT_EQ (result.load(), 1);
        EXPECT_EQ (work.calls.load(), 1);
        EXPECT_EQ (work.state.load(), (int) State::Suspended);
        EXPECT_EQ (blockDuringWork.load(), 0);
        EXPECT_EQ (ksh.getNumPendingTickets(), 0);

        // The next callback resumes with fresh voices.
        EXPECT_TRUE (at.renderBlock());
        EXPECT_EQ (ksh.getState(), State::Clear);
        EXPECT_EQ (mc.root.numResets.load(), 1);
        // The rendered block has cleared the mark of a stopped host, whichever way the host had
        // stopped.
        EXPECT_FALSE (ksh.hasHostStoppedAudio());
    }
}

TEST (KillStateHandler, ACallbackThatNeverLetsGoTimesOutAndTheReasonReachesStandardError)
{
    TestController mc;
    auto& ksh = mc.ksh();
    mc.root.activeVoices = 1;
    // The voice never falls silent, so the callback goes on rendering and never reaches Suspended.
    // The worker's wait can then end only by its time-out.
    mc.root.voicesIgnoreKill = true;
    AudioThread at (mc, true);
    ASSERT_TRUE (at.waitForState (State::Clear));

    CallRecord skipped;
    std::atomic<int> result { -1 };
    OneShotSampleJob job ([&] { result = ksh.killVoicesAndCall (&mc.root, skipped.make (mc), KSH::SampleLoadingThread) ? 1 : 0; });
    mc.getSampleManager().getSampleThreadPool().addJob (&job);
    ASSERT_TRUE (job.waitUntilDone (5000));

    // The same through the preload queue.
    CallRecord preload;
    mc.getSampleManager().addPreloadFunction (&mc.root, preload.make (mc));
    // The entry has to leave the queue even though its function is never run; otherwise the root
    // would count as pending for good.
    ASSERT_TRUE (waitUntil ([&] { return ! mc.getSampleManager().isPreloadPending (&mc.root); }, 5000));

    EXPECT_EQ (result.load(), 0);
    EXPECT_EQ (skipped.calls.load(), 0);
    EXPECT_EQ (preload.calls.load(), 0);
    EXPECT_EQ (ksh.getNumPendingTickets(), 0);

    // The message thread drains the console into the log: standard error without a logger.
    testing::internal::CaptureStderr();
    // Both reasons were reported on the worker thread and come out only when the console is
    // drained, so the capture needs to span no more than this call.
    mc.getConsoleHandler().drain();
    const auto err = testing::internal::GetCapturedStderr();
    EXPECT_NE (err.find ("A tree change was not run: the audio callback kept running"), std::string::npos) << err;
    EXPECT_NE (err.find ("A queued tree change was not run"), std::string::npos) << err;

    at.stopThread (1000);
}

TEST (KillStateHandler, WaitForSuspensionOnlyWaitsOnWorkerThreads)
{
    TestController mc;
    // Returns false at once instead of blocking, since the caller is not a worker thread.
    EXPECT_FALSE (mc.ksh().waitForSuspension()); // message thread
    EXPECT_EQ (mc.ksh().getReasonText (13), "Script compilation");
    // A reason number without a text gives an empty string.
    EXPECT_EQ (mc.ksh().getReasonText (3), "");
    EXPECT_FALSE (mc.ksh().hasRunningAudio());

    AudioThread at (mc);
    at.renderBlock();
    EXPECT_TRUE (mc.ksh().hasRunningAudio());
}

TEST (KillStateHandler, ShutdownWithBusyThreadsCompletesWithinItsTimeOuts)
{
    // Taken outside the scope below, so the measured time includes the destruction of the
    // controller, where the worker threads are stopped.
    const auto start = juce::Time::getMillisecondCounterHiRes();

    {
        TestController mc;
        mc.root.activeVoices = 2;
        AudioThread at (mc, true);
        ASSERT_TRUE (at.waitForState (State::Clear));

        // keep both worker threads busy and queue work that will never get to run
        std::atomic<int> runs { 0 };
        // Each queue gets 20 functions of 20 ms, which is 400 ms of work, while the shutdown
        // starts after about 60 ms and finds most of it still waiting.
        for (int i = 0; i < 20; ++i)
        {
            mc.getSampleManager().addPreloadFunction (&mc.root, [&] (SuspendableProcessor*) { ++runs; juce::Thread::sleep (20); return SafeFunctionCall::Done; });
            mc.getJavascriptThreadPool().pushToQueue (JavascriptThreadPool::Task::Compile, &mc.root,
                                                      [&] (SuspendableProcessor*) { ++runs; juce::Thread::sleep (20); return juce::Result::ok(); });
        }

        juce::Thread::sleep (60);

        // what the plug-in's destructor does before the main controller's
        mc.setDeletionPending();
        mc.ksh().setState (State::WaitingForShutdown);
        // The callback itself makes the last transition, so the audio thread may be stopped only
        // after ShutdownComplete has been reached.
        ASSERT_TRUE (at.waitForState (State::ShutdownComplete));
        at.stopThread (1000);
        mc.rootAlive = false;
    }

    // 1,000 ms for the script thread and 5,000 ms for the sample-loading thread at most
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 6500.0);
}
} // namespace killStateHandlerTest
