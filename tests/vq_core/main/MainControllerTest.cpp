#include "tests/vq_core/threading/ThreadingTestHelpers.h"

#include <gtest/gtest.h>

namespace mainControllerTest
{

using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;
using State = KSH::State;

TEST (MainController, BuildsItsThreadsBeforeTheKillStateHandler)
{
    TestController mc;

    EXPECT_TRUE (mc.getJavascriptThreadPool().isThreadRunning());
    EXPECT_EQ (mc.getJavascriptThreadPool().getThreadName(), "Javascript Thread");
    EXPECT_TRUE (mc.getSampleManager().getSampleThreadPool().isThreadRunning());
    EXPECT_EQ (mc.getSampleManager().getSampleThreadPool().getThreadName(), "Sample Loading Thread");
    EXPECT_EQ (mc.ksh().getState(), State::NotInitialised);
    EXPECT_NE (mc.getGlobalUIUpdater(), nullptr);
    EXPECT_FALSE (mc.isBeingDeleted());
    EXPECT_FALSE (getDebugLogger (mc).isLogging());
    EXPECT_EQ (MainController::getProjectName(), "Orvenilde3");
    EXPECT_EQ (MainController::getProjectVersion(), "3.0.0");
}

TEST (MainController, IsSafeCallFollowsThreadAndEngineState)
{
    TestController mc;
    EXPECT_TRUE (mc.isSafeCall()); // handler not active yet

    // Free running: a host that stops calling back counts as stopped, and a stopped host is safe.
    AudioThread at (mc, true);
    ASSERT_TRUE (at.waitForState (MainController::KillStateHandler::State::Clear));
    EXPECT_FALSE (mc.isSafeCall()); // message thread, audio running

    std::atomic<int> onOtherRunning { -1 }, onOtherSuspended { -1 };
    runOnOtherThread ([&] { onOtherRunning = mc.isSafeCall() ? 1 : 0; });

    const auto t = mc.ksh().requestNewTicket();
    ASSERT_TRUE (at.waitForState (MainController::KillStateHandler::State::Suspended));
    runOnOtherThread ([&] { onOtherSuspended = mc.isSafeCall() ? 1 : 0; });
    EXPECT_FALSE (mc.isSafeCall()); // the message thread never counts as safe while active
    mc.ksh().invalidateTicket (t);

    EXPECT_EQ (onOtherRunning.load(), 0);
    EXPECT_EQ (onOtherSuspended.load(), 1);

    mc.getSampleManager().setNonRealtime (true);
    EXPECT_TRUE (mc.isSafeCall());
    mc.getSampleManager().setNonRealtime (false);
    mc.setDeletionPending();
    EXPECT_TRUE (mc.isSafeCall());
}

TEST (MainController, KillAndCallOnLoadingThreadWorksOnTheRootChain)
{
    TestController mc;
    AudioThread at (mc, true);
    ASSERT_TRUE (at.waitForState (State::Clear));

    std::atomic<SuspendableProcessor*> seen { nullptr };
    EXPECT_FALSE (mc.killAndCallOnLoadingThread ([&] (SuspendableProcessor* p) { seen = p; return SafeFunctionCall::Done; }));
    EXPECT_TRUE (waitUntil ([&] { return seen.load() != nullptr; }));
    EXPECT_EQ (seen.load(), &mc.root);
}

TEST (MainController, DestructionDropsQueuedWorkAndReleasesItsTickets)
{
    std::atomic<int> runs { 0 };

    {
        TestController mc;
        AudioThread at (mc, true);
        ASSERT_TRUE (at.waitForState (State::Clear));

        // the first function keeps the sample-loading thread busy; the rest never get their turn
        for (int i = 0; i < 6; ++i)
            mc.getSampleManager().addPreloadFunction (&mc.root, [&] (SuspendableProcessor*) {
                ++runs;
                juce::Thread::sleep (300);
                return SafeFunctionCall::Done;
            });

        ASSERT_TRUE (waitUntil ([&] { return runs.load() == 1; }));
        EXPECT_GE (mc.ksh().getNumPendingTickets(), 5);
        at.stopThread (1000);
        mc.rootAlive = false;
    }

    EXPECT_LT (runs.load(), 6);
}
// A script thread holds the control undo lock around its undoable changes; the message thread's
// timer then leaves the undo step open rather than waiting, and begins the next one at a later
// tick. Two changes across a tick so held stay one undo step; without the lock they are two.
TEST (MainController, TheUndoTimerNeverWaitsForAScriptThatHoldsTheUndoLock)
{
    TestController mc;
    auto* um = mc.getControlUndoManager();
    juce::ValueTree tree ("T");
    auto& timer = (juce::Timer&) mc; // the timer is a private base; the test ticks it by hand

    um->clearUndoHistory();
    {
        const MainController::ScopedControlUndo undo (&mc);
        tree.setProperty ("a", 1, undo.undoManager);

        runOnOtherThread ([&] { timer.timerCallback(); }); // must return while the lock is held

        tree.setProperty ("a", 2, undo.undoManager);
    }
    EXPECT_EQ (um->getNumActionsInCurrentTransaction(), 2);

    timer.timerCallback();
    tree.setProperty ("a", 3, um);
    EXPECT_EQ (um->getNumActionsInCurrentTransaction(), 1);

    const MainController::ScopedControlUndo none (nullptr);
    EXPECT_EQ (none.undoManager, nullptr);
}
} // namespace mainControllerTest
