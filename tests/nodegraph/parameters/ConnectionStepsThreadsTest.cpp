// Bypass decisions made on an audio thread while the message thread delivers the pooled updates
// that write them: the tree takes the last decision through the undo manager, the audio thread
// allocates nothing, and (under ThreadSanitizer) nothing races.
#include <gtest/gtest.h>

#include "tests/nodegraph/containers/ContainerTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageLoop.h"

#include "nodegraph/parameters/ConnectionSteps.h"

#include <thread>

namespace ConnectionStepsThreadsTest
{
using namespace vennet;
using namespace vennet::test;

TEST (ConnectionStepsThreads, BypassDecisionsOnTheAudioThreadReachTheTreeOnlyOnTheMessageThread)
{
    NetworkRig t;
    t.network().setUndoEnabled (true);
    auto* g = dynamic_cast<GainNode*> (t.add ("test.gain", "g"));
    ASSERT_NE (g, nullptr);
    t.network().prepareToPlay (44100.0, 512);
    auto tree = g->getValueTree();
    auto* updater = t.network().getUIUpdater();
    auto step = connection::makeBypassStep (g, connection::BypassDecision::fromRanges ({ 0.0, 1.0 }, 1.0, false));
    t.network().getUndoManagerObject().beginNewTransaction();

    std::atomic<bool> done { false };
    std::atomic<int> allocations { 0 };

    std::thread audio ([&]
                       {
                           for (int i = 0; i < 4000; ++i)
                           {
                               const ovra::test::ScopedAllocationCount count;
                               step ((i / 7) % 2 == 0 ? 1.0 : 0.5);
                               allocations += ovra::test::allocationCount.load();

                               if (i % 64 == 0)
                                   std::this_thread::yield();
                           }

                           step (1.0);
                           done = true;
                       });

    while (! done)
    {
        updater->timerCallback();
        std::this_thread::yield();
    }

    audio.join();
    updater->timerCallback();

    EXPECT_EQ (allocations.load(), 0);
    EXPECT_TRUE ((bool) tree["Bypassed"]) << "the last decision";
    EXPECT_TRUE (g->isBypassedForRendering());

    // Every write went through the undo manager: undoing the transaction gives the state before.
    t.network().getUndoManagerObject().undo();
    EXPECT_FALSE ((bool) tree["Bypassed"]);
}
} // namespace ConnectionStepsThreadsTest
