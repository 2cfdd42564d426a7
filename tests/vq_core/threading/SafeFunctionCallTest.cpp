#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "vq_core/threading/SuspendHelpers.h"

#include <gtest/gtest.h>

namespace safeFunctionCallTest
{

using namespace ovra;
using namespace ovra::test;
using State = MainController::KillStateHandler::State;

TEST (SafeFunctionCall, CallsOnlyALiveProcessorThatIsNotBeingDeleted)
{
    TestController mc;
    int calls = 0;
    auto f = [&] (SuspendableProcessor*) { ++calls; return SafeFunctionCall::Done; };

    auto p = std::make_unique<FakeRoot> (&mc);
    SafeFunctionCall live (p.get(), f);
    EXPECT_EQ (live.call(), SafeFunctionCall::Done);
    EXPECT_EQ (calls, 1);

    p->pendingDeletion = true;
    EXPECT_EQ (live.call(), SafeFunctionCall::NoTarget);

    p.reset();
    EXPECT_EQ (live.call(), SafeFunctionCall::TargetDeleted);
    EXPECT_EQ (SafeFunctionCall (nullptr, f).call(), SafeFunctionCall::NoTarget);
    EXPECT_EQ (calls, 1);

    SafeFunctionCall aborting (&mc.root, [] (SuspendableProcessor*) -> SafeFunctionCall::Status {
        throw MainController::LockFreeDispatcher::AbortSignal();
    });
    EXPECT_EQ (aborting.call(), SafeFunctionCall::Cancelled);
}

TEST (SafeFunctionCall, DestroyingASuspendedTaskReleasesItsTicket)
{
    TestController mc;
    AudioThread at (mc);
    at.renderBlock();

    using Task = SuspendHelpers::Suspended<SafeFunctionCall, SuspendHelpers::ScopedTicket>;

    auto first = std::make_unique<Task> (SafeFunctionCall (&mc.root, {}), SuspendHelpers::ScopedTicket (&mc));
    Task second (SafeFunctionCall (&mc.root, {}), SuspendHelpers::ScopedTicket (&mc));
    Task moved (std::move (second));

    EXPECT_FALSE (at.renderBlock());
    first.reset();
    EXPECT_FALSE (at.renderBlock()); // the moved one still holds its ticket

    moved = Task();                  // its ticket goes to the temporary, which ends here
    EXPECT_TRUE (at.renderBlock());
    EXPECT_EQ (mc.ksh().getState(), State::Clear);

    SuspendHelpers::Suspended<SafeFunctionCall, SuspendHelpers::FreeTicket> free (SafeFunctionCall (&mc.root, {}), {});
    EXPECT_TRUE (at.renderBlock());
}

TEST (SampleManager, QueuedFunctionsRunInOrderWithOneSuspension)
{
    TestController mc;
    AudioThread at (mc, true);
    ASSERT_TRUE (at.waitForState (State::Clear));

    std::vector<int> order;
    std::atomic<int> done { 0 };
    std::atomic<bool> allSuspended { true };
    juce::WaitableEvent checked;

    auto& sm = mc.getSampleManager();
    for (int i = 0; i < 2; ++i)
        sm.addPreloadFunction (&mc.root, [&, i] (SuspendableProcessor*) {
            if (i == 0)
                checked.wait (5000); // until the test has looked at the pending state

            allSuspended = allSuspended.load() && mc.ksh().getState() == State::Suspended;
            order.push_back (i);
            ++done;
            return SafeFunctionCall::Done;
        });

    EXPECT_TRUE (sm.isPreloadPending (&mc.root));
    checked.signal();
    ASSERT_TRUE (waitUntil ([&] { return done.load() == 2; }));
    ASSERT_TRUE (at.waitForState (State::Clear));
    EXPECT_EQ (order, (std::vector<int> { 0, 1 }));
    EXPECT_TRUE (allSuspended.load());
    EXPECT_FALSE (sm.isPreloadPending (&mc.root));
    EXPECT_EQ (mc.root.numKills.load(), 1);
    EXPECT_TRUE (waitUntil ([&] { return ! sm.isPreloading(); }));
}

// Without audio the loading thread runs a queued function at once; the pending entry it removes
// afterwards must already be there, or it stays behind and the processor reads as busy for good.
TEST (SampleManager, AFunctionRunAtOnceLeavesNothingPending)
{
    TestController mc;
    auto& sm = mc.getSampleManager();
    std::atomic<int> done { 0 };

    for (int i = 1; i <= 1000; ++i)
    {
        sm.addPreloadFunction (&mc.root, [&done] (SuspendableProcessor*) {
            ++done;
            return SafeFunctionCall::Done;
        });

        ASSERT_TRUE (waitUntil ([&] { return done.load() == i && ! sm.isPreloadPending (&mc.root); })) << i;
    }
}

// The pending list holds the address each function was queued for: a processor deleted while its
// functions wait reads as pending until they are dropped, then as nothing, and none of them runs.
TEST (SampleManager, AProcessorDeletedWhileItsFunctionsWaitLeavesNothingPending)
{
    TestController mc;
    auto& sm = mc.getSampleManager();
    juce::WaitableEvent release;
    std::atomic<int> calls { 0 };

    sm.addPreloadFunction (&mc.root, [&release] (SuspendableProcessor*) {
        release.wait (5000); // holds the loading thread while the other processor goes
        return SafeFunctionCall::Done;
    });

    auto other = std::make_unique<FakeRoot> (&mc);
    SuspendableProcessor* const address = other.get(); // compared with after it is gone, never followed

    for (int i = 0; i < 3; ++i)
        sm.addPreloadFunction (other.get(), [&calls] (SuspendableProcessor*) {
            ++calls;
            return SafeFunctionCall::Done;
        });

    EXPECT_TRUE (sm.isPreloadPending (other.get()));
    other.reset();
    release.signal();

    ASSERT_TRUE (waitUntil ([&] { return ! sm.isPreloading(); }));
    EXPECT_EQ (calls.load(), 0);
    EXPECT_FALSE (sm.isPreloadPending (address));
    EXPECT_FALSE (sm.isPreloadPending (&mc.root));
}
} // namespace safeFunctionCallTest
