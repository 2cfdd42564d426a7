/*
 * Checks how a chain's handler edits its list of processors and what goes with each edit: parent
 * link, sample rate, on-air flag, locking, listener calls and deletion. Most tests build a
 * container on a test main controller, edit it through `chain.handler` and compare the resulting
 * ids with the recorded events. Processors are handed over as raw pointers and belong to the
 * chain, unless they are removed without deletion. The locking test uses helper threads that hold
 * the audio lock, and the last test needs the message loop to run before anything is deleted.
 */
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "vq_core/threading/KillStateHandler.h"
#include "vq_core/threading/LockHelpers.h"

#include <gtest/gtest.h>

namespace chainTest
{

using namespace ovra;
using namespace ovra::test;

namespace
{
// Keeps one pair per call, the event type as a number and the processor's id. A null processor is
// recorded as "null", which is how the event for a cleared chain shows up.
struct RecordingChainListener : Chain::Handler::Listener
{
    void processorChanged (Chain::Handler::EventType e, Processor* p) override
    {
        events.add ({ (int) e, p != nullptr ? p->getId() : juce::String ("null") });
    }
    juce::Array<std::pair<int, juce::String>> events;
};

juce::StringArray ids (const Chain::Handler& h)
{
    juce::StringArray result;
    for (int i = 0; i < h.getNumProcessors(); ++i)
        result.add (h.getProcessor (i)->getId());
    return result;
}
} // namespace

TEST (ChainTest, AddInsertsBeforeTheSiblingAndLinksPreparesAndAnnounces)
{
    TestMainController mc;
    TestContainer chain (&mc, "chain");
    chain.prepareToPlay (44100.0, 512);
    RecordingChainListener listener;
    chain.handler.addListener (&listener);
    // The listener is registered a second time on purpose. Four insertions must still give four
    // events, not eight, so a duplicate registration has no effect.
    chain.handler.addListener (&listener);

    auto* a = new TestLeaf (&mc, "a");
    auto* c = new TestLeaf (&mc, "c");
    chain.handler.add (a, nullptr);
    chain.handler.add (c, nullptr);
    // The sibling given as second argument is the one to insert in front of, so a, c becomes a, b,
    // c. A null sibling appends.
    chain.handler.add (new TestLeaf (&mc, "b"), c);
    chain.handler.add (new TestLeaf (&mc, "z"), &chain); // not in the list: appends

    EXPECT_EQ (ids (chain.handler), juce::StringArray ({ "a", "b", "c", "z" }));
    EXPECT_EQ (a->getParentProcessor (false), &chain);
    EXPECT_EQ (a->getSampleRate(), 44100.0);
    // The chain was prepared but never put on air, so the leaf takes over the sample rate and
    // stays off air.
    EXPECT_FALSE (a->isOnAir());
    EXPECT_EQ (chain.handler.getProcessor (4), nullptr);
    EXPECT_EQ (chain.handler.getProcessor (-1), nullptr);

    ASSERT_EQ (listener.events.size(), 4);
    EXPECT_EQ (listener.events[2].first, Chain::Handler::ProcessorAdded);
    EXPECT_EQ (listener.events[2].second, "b");
}

TEST (ChainTest, OnAirChainsTakeTheLocksAndPassTheFlagToTheSubtree)
{
    TestMainController mc;
    TestContainer chain (&mc, "chain");
    chain.setIsOnAir (true);

    auto* sub = new TestContainer (&mc, "sub", 2);
    auto* deep = new TestLeaf (&mc, "deep");
    // `deep` goes in while `sub` is still off air and without a parent. It can only be on air at
    // the end if inserting `sub` passes the flag down through its internal chain.
    sub->internalChains[0]->handler.add (deep, nullptr);

    // Another thread holding the audio lock keeps an on-air insertion waiting.
    juce::WaitableEvent locked, release;
    std::atomic<bool> inserted { false };
    auto holder = std::thread ([&] {
        const juce::ScopedLock sl (mc.getLock());
        locked.signal();
        release.wait();
    });
    // The insertion may only start once the holder owns the lock, otherwise it could finish before
    // there is anything to wait for.
    locked.wait();
    auto adder = std::thread ([&] {
        chain.handler.add (sub, nullptr);
        inserted = true;
    });
    // Gives the adder time to reach the lock, so that the flag is still false because it waits and
    // not because it has not started.
    juce::Thread::sleep (50);
    EXPECT_FALSE (inserted.load());
    // The release has to come before the joins: the holder waits for it, and the adder waits for
    // the holder's lock.
    release.signal();
    holder.join();
    adder.join();

    EXPECT_TRUE (sub->isOnAir());
    EXPECT_TRUE (deep->isOnAir());

    // Off-air chains take no lock: an insertion goes through while another thread holds it.
    TestContainer offAir (&mc, "off");
    juce::WaitableEvent held, done;
    auto holder2 = std::thread ([&] {
        const juce::ScopedLock sl (mc.getLock());
        held.signal();
        // The time limit ends the hold after two seconds at the latest, so both joins return even
        // if the insertion had to wait for the lock.
        done.wait (2000);
    });
    held.wait();
    auto* leaf = new TestLeaf (&mc, "leaf");
    auto adder2 = std::thread ([&] { offAir.handler.add (leaf, nullptr); done.signal(); });
    adder2.join();
    holder2.join();
    EXPECT_FALSE (leaf->isOnAir());
    EXPECT_EQ (offAir.handler.getNumProcessors(), 1);
}

TEST (ChainTest, RemoveWithoutDeletionAndClearAnnounceFirst)
{
    TestMainController mc;
    TestContainer chain (&mc, "chain");
    chain.setIsOnAir (true);
    RecordingChainListener listener;
    chain.handler.addListener (&listener);

    auto* a = new TestLeaf (&mc, "a");
    chain.handler.add (a, nullptr);
    chain.handler.add (new TestLeaf (&mc, "b"), nullptr);
    chain.handler.add (new TestLeaf (&mc, "c"), nullptr);
    listener.events.clear();

    // With `false` the processor is only detached. Ownership returns to the caller, which can
    // still read its flag and must delete it itself.
    chain.handler.remove (a, false);
    EXPECT_FALSE (a->isOnAir());
    EXPECT_EQ (ids (chain.handler), juce::StringArray ({ "b", "c" }));
    ASSERT_EQ (listener.events.size(), 1);
    EXPECT_EQ (listener.events[0].first, Chain::Handler::ProcessorDeleted);
    EXPECT_EQ (listener.events[0].second, "a");
    delete a;

    // One event is on record from the removal above, and the announcement of the clear makes it
    // two. Each remaining leaf checks for that count in its destructor, so a leaf deleted before
    // the announcement would see one and turn the flag false.
    bool deletedAfterAnnouncement = true;
    for (int i = 0; i < 2; ++i)
        dynamic_cast<TestLeaf*> (chain.handler.getProcessor (i))->onDestroy = [&] (TestLeaf&) {
            deletedAfterAnnouncement = deletedAfterAnnouncement && listener.events.size() == 2;
        };

    chain.handler.clear();
    ASSERT_EQ (listener.events.size(), 2);
    EXPECT_EQ (listener.events[1].first, Chain::Handler::Cleared);
    EXPECT_EQ (listener.events[1].second, "null");
    EXPECT_TRUE (deletedAfterAnnouncement);
    EXPECT_EQ (chain.handler.getNumProcessors(), 0);

    // Removed listeners and the second list are independent.
    RecordingChainListener post;
    chain.handler.addPostEventListener (&post);
    chain.handler.removeListener (&listener);
    chain.handler.add (new TestLeaf (&mc, "d"), nullptr);
    EXPECT_EQ (listener.events.size(), 2);
    EXPECT_EQ (post.events.size(), 0);
    // Post-event listeners hear nothing of the insertion above. They are reached by this explicit
    // call, which leaves the ordinary listeners alone.
    chain.handler.notifyPostEventListeners (Chain::Handler::ProcessorBypassed, chain.handler.getProcessor (0));
    ASSERT_EQ (post.events.size(), 1);
    EXPECT_EQ (post.events[0].first, 2);
}

TEST (ChainTest, ClearAsyncTakesTheChainOffAirAndDeletesOnTheMessageThread)
{
    TestMainController mc;
    TestContainer chain (&mc, "chain");
    chain.setIsOnAir (true);

    int numDeleted = 0;
    bool allOnMessageThread = true;
    for (auto name : { "a", "b", "c" })
    {
        auto* leaf = new TestLeaf (&mc, name);
        // The callback refers to locals of this test, so the leaves have to be deleted before it
        // returns. The pump at the end waits for that.
        leaf->onDestroy = [&] (TestLeaf& l) { ++numDeleted; allOnMessageThread = allOnMessageThread && l.destroyedOnMessageThread; };
        chain.handler.add (leaf, nullptr);
    }

    // From a worker, as a preset load does it.
    std::thread ([&] { chain.handler.clearAsync (&chain); }).join();

    // The worker has been joined but this thread has dispatched no messages yet. The chain is
    // therefore already empty and off air while its three former processors are still alive.
    EXPECT_FALSE (chain.isOnAir());
    EXPECT_EQ (chain.handler.getNumProcessors(), 0);
    EXPECT_EQ (numDeleted, 0);

    ASSERT_TRUE (pumpUntil ([&] { return numDeleted == 3; }));
    EXPECT_TRUE (allOnMessageThread);
}
} // namespace chainTest
