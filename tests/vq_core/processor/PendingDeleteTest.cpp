// Marking a processor tree for deletion: every processor below the marked one, however deep,
// carries the flag, and tree work queued for a flagged processor is skipped when its turn comes.
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "tests/vq_core/threading/ThreadingTestHelpers.h"
#include "vq_core/main/SampleManager.h"
#include "vq_core/tree/ProcessorIterator.h"

#include <gtest/gtest.h>

namespace pendingDeleteTest
{
using namespace ovra;
using namespace ovra::test;

TEST (PendingDelete, MarkingAChainFlagsEveryProcessorBelowItAndItsQueuedWorkIsSkipped)
{
    TestMainController mc;
    auto* root = new TestContainer (&mc, "root", 2);
    mc.root.reset (root);

    // root > Chain 0 > a > Chain 0 > b > Chain 1 > leaf, five levels below the marked chain's
    // parent, beside an untouched sibling chain.
    auto* marked = root->internalChains[0];
    auto* a = new TestContainer (&mc, "a", 1);
    marked->handler.add (a, nullptr);
    auto* b = new TestContainer (&mc, "b", 2);
    a->internalChains[0]->handler.add (b, nullptr);
    auto* deepLeaf = new TestLeaf (&mc, "deepLeaf");
    b->internalChains[1]->handler.add (deepLeaf, nullptr);
    auto* sibling = new TestLeaf (&mc, "sibling");
    root->internalChains[1]->handler.add (sibling, nullptr);

    marked->setIsPendingDelete();

    int flagged = 0;
    Processor::Iterator<Processor> below (marked);

    while (auto* p = below.getNextProcessor())
    {
        EXPECT_TRUE (p->isPendingDeletion()) << p->getId();
        ++flagged;
    }

    EXPECT_EQ (flagged, 7) << "the chain, a and its chain, b and its two chains, the leaf";
    EXPECT_TRUE (deepLeaf->isPendingDeletion());
    EXPECT_FALSE (root->isPendingDeletion());
    EXPECT_FALSE (root->internalChains[1]->isPendingDeletion());
    EXPECT_FALSE (sibling->isPendingDeletion());

    // Work is queued for the flagged leaf first, then for its live sibling; once the sibling's
    // work has run, the leaf's turn has passed.
    std::atomic<int> flaggedRuns { 0 }, liveRuns { 0 };
    auto& sm = mc.getSampleManager();
    sm.addPreloadFunction (deepLeaf, [&] (SuspendableProcessor*) { ++flaggedRuns; return SafeFunctionCall::Done; });
    sm.addPreloadFunction (sibling, [&] (SuspendableProcessor*) { ++liveRuns; return SafeFunctionCall::Done; });

    ASSERT_TRUE (waitUntil ([&] { return liveRuns.load() == 1 && ! sm.isPreloadPending (deepLeaf); }));
    EXPECT_EQ (flaggedRuns.load(), 0);
}
} // namespace pendingDeleteTest
