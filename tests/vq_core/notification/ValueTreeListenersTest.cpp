#include "tests/support/MessageLoop.h"
#include "vq_core/notification/valuetree/ValueTreeListeners.h"

#include <gtest/gtest.h>

#include <thread>

namespace valueTreeListenersTest
{

using namespace ovra::valuetree;
using juce::Identifier;
using juce::ValueTree;
using juce::var;

namespace
{
const Identifier a ("a"), b ("b"), c ("c");

struct PropertyCall
{
    juce::String id;
    var value;
};

/** Lets the JUCE async updaters run. */
void deliver()
{
    ovra::test::runMessageLoopFor (20);
}
} // namespace

//==============================================================================
TEST (PropertyListener, UnregisteredAfterConstruction)
{
    PropertyListener l;
    EXPECT_EQ (l.getMode(), AsyncMode::Unregistered);
}

TEST (PropertyListener, SynchronousSetCallbackAnnouncesAllIdsInOrder)
{
    ValueTree t ("T");
    t.setProperty (a, 1, nullptr);
    t.setProperty (b, 2, nullptr);
    std::vector<PropertyCall> calls;
    PropertyListener l;
    l.setCallback (t, { b, a, c }, AsyncMode::Synchronously, [&] (const Identifier& id, const var& v) { calls.push_back ({ id.toString(), v }); });
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0].id, "b");
    EXPECT_EQ ((int) calls[0].value, 2);
    EXPECT_EQ (calls[1].id, "a");
    EXPECT_TRUE (calls[2].value.isVoid()); // c is missing: undefined

    calls.clear();
    t.setProperty (a, 5, nullptr);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ ((int) calls[0].value, 5);

    t.setProperty ("unlisted", 1, nullptr);
    EXPECT_EQ (calls.size(), 1u);
}

TEST (PropertyListener, AsynchronousAnnouncementComesOnNextDelivery)
{
    ValueTree t ("T");
    int calls = 0;
    PropertyListener l;
    l.setCallback (t, { a, b }, AsyncMode::Asynchronously, [&] (const Identifier&, const var&) { ++calls; });
    EXPECT_EQ (calls, 0);
    deliver();
    EXPECT_EQ (calls, 2);
}

TEST (PropertyListener, SwitchedFromSynchronousToAsynchronousDeliversLater)
{
    // A listener made synchronous has no updater until it turns asynchronous.
    ValueTree t ("T");
    int calls = 0;
    PropertyListener l;
    l.setCallback (t, { a }, AsyncMode::Synchronously, [&] (const Identifier&, const var&) { ++calls; });
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (l.isUpdatePending());

    l.setCallback (t, { a }, AsyncMode::Coallescated, [&] (const Identifier&, const var&) { ++calls; });
    t.setProperty (a, 1, nullptr);
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (l.isUpdatePending());
    deliver();
    EXPECT_EQ (calls, 2);
}

TEST (PropertyListener, AsynchronousDeliversEachIdOnceWithItsCurrentValue)
{
    ValueTree t ("T");
    std::vector<PropertyCall> calls;
    PropertyListener l;
    l.setCallback (t, { a, b }, AsyncMode::Asynchronously, [&] (const Identifier& id, const var& v) { calls.push_back ({ id.toString(), v }); });
    deliver();
    calls.clear();

    t.setProperty (a, 1, nullptr);
    t.setProperty (a, 2, nullptr);
    t.setProperty (b, 10, nullptr);
    t.setProperty (a, 3, nullptr);
    EXPECT_TRUE (calls.empty());
    deliver();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].id, "a");
    EXPECT_EQ ((int) calls[0].value, 3);
    EXPECT_EQ (calls[1].id, "b");
    EXPECT_EQ ((int) calls[1].value, 10);
}

TEST (PropertyListener, CoalescedGivesOneCallWithTheMarker)
{
    ValueTree t ("T");
    std::vector<PropertyCall> calls;
    PropertyListener l;
    l.setCallback (t, { a, b }, AsyncMode::Coallescated, [&] (const Identifier& id, const var& v) { calls.push_back ({ id.toString(), v }); });
    deliver();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].id, "Coallescated");
    calls.clear();

    t.setProperty (a, 1, nullptr);
    t.setProperty (a, 2, nullptr);
    t.setProperty (b, 3, nullptr);
    deliver();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].id, "Coallescated");
    EXPECT_TRUE (calls[0].value.isVoid());
}

TEST (PropertyListener, IgnoresChangesOfDescendants)
{
    ValueTree t ("T"), child ("C");
    t.appendChild (child, nullptr);
    int calls = 0;
    PropertyListener l;
    l.setCallback (t, { a }, AsyncMode::Synchronously, [&] (const Identifier&, const var&) { ++calls; });
    calls = 0;
    child.setProperty (a, 1, nullptr);
    EXPECT_EQ (calls, 0);
}

TEST (PropertyListener, EmptyIdsIgnoreEverything)
{
    ValueTree t ("T");
    int calls = 0;
    PropertyListener l;
    l.setCallback (t, {}, AsyncMode::Synchronously, [&] (const Identifier&, const var&) { ++calls; });
    t.setProperty (a, 1, nullptr);
    EXPECT_EQ (calls, 0);
}

TEST (PropertyListener, DestroyedWithUndeliveredChangesCallsNothing)
{
    ValueTree t ("T");
    int calls = 0;
    {
        PropertyListener l;
        l.setCallback (t, { a }, AsyncMode::Asynchronously, [&] (const Identifier&, const var&) { ++calls; });
        t.setProperty (a, 1, nullptr);
    }
    deliver();
    EXPECT_EQ (calls, 0);
    t.setProperty (a, 2, nullptr); // no longer registered
}

TEST (PropertyListener, SetCallbackMovesToTheNewTree)
{
    ValueTree t1 ("T1"), t2 ("T2");
    int calls = 0;
    PropertyListener l;
    l.setCallback (t1, { a }, AsyncMode::Synchronously, [&] (const Identifier&, const var&) { ++calls; });
    l.setCallback (t2, { a }, AsyncMode::Synchronously, [&] (const Identifier&, const var&) { ++calls; });
    calls = 0;
    t1.setProperty (a, 1, nullptr);
    EXPECT_EQ (calls, 0);
    t2.setProperty (a, 1, nullptr);
    EXPECT_EQ (calls, 1);
}

TEST (PropertyListener, CallbackChangingTheTreeReachesTheNextDelivery)
{
    ValueTree t ("T");
    std::vector<int> seen;
    PropertyListener l;
    l.setCallback (t, { a }, AsyncMode::Asynchronously, [&] (const Identifier&, const var& v) {
        seen.push_back ((int) v);
        if ((int) v == 1)
            t.setProperty (a, 2, nullptr); // re-enters the recording step on the message thread
    });
    deliver();
    seen.clear();
    t.setProperty (a, 1, nullptr);
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return seen.size() == 2; }));
    EXPECT_EQ (seen, (std::vector<int> { 1, 2 }));
}

TEST (PropertyListenerThreading, ChangesFromAnotherThreadAreDeliveredOnTheMessageThread)
{
    ValueTree t ("T");
    const auto messageThread = juce::Thread::getCurrentThreadId();
    std::atomic<bool> offThread { false };
    int lastValue = -1;
    PropertyListener l;
    l.setCallback (t, { a }, AsyncMode::Asynchronously, [&] (const Identifier&, const var& v) {
        offThread = offThread || juce::Thread::getCurrentThreadId() != messageThread;
        lastValue = (int) v;
    });
    deliver();

    // The tree is changed on one worker (value trees themselves are not thread-safe); the listener
    // records under its lock while the message thread delivers.
    std::thread worker ([&] {
        for (int i = 1; i <= 200; ++i)
        {
            {
                const juce::MessageManagerLock mml; // the tree is read by the delivery
                t.setProperty (a, i, nullptr);
            }
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return lastValue == 200; }, 10000));
    worker.join();
    EXPECT_FALSE (offThread.load());
}

//==============================================================================
TEST (RecursivePropertyListener, ReachesChangesOfDescendants)
{
    ValueTree t ("T"), child ("C"), grandChild ("G");
    t.appendChild (child, nullptr);
    child.appendChild (grandChild, nullptr);
    std::vector<std::pair<ValueTree, juce::String>> calls;
    RecursivePropertyListener l;
    l.setCallback (t, { a }, AsyncMode::Synchronously, [&] (ValueTree v, const Identifier& id) { calls.push_back ({ v, id.toString() }); });
    EXPECT_TRUE (calls.empty()); // no initial announcement

    grandChild.setProperty (a, 1, nullptr);
    t.setProperty (a, 2, nullptr);
    child.setProperty (b, 3, nullptr); // unlisted
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].first, grandChild);
    EXPECT_EQ (calls[1].first, t);
}

TEST (RecursivePropertyListener, AsynchronousDeliversEveryChangeInOrder)
{
    ValueTree t ("T"), child ("C");
    t.appendChild (child, nullptr);
    std::vector<ValueTree> calls;
    RecursivePropertyListener l;
    l.setCallback (t, { a }, AsyncMode::Asynchronously, [&] (ValueTree v, const Identifier&) { calls.push_back (v); });
    child.setProperty (a, 1, nullptr);
    t.setProperty (a, 1, nullptr);
    child.setProperty (a, 2, nullptr);
    EXPECT_TRUE (calls.empty());
    deliver();
    ASSERT_EQ (calls.size(), 3u); // no duplicate check
    EXPECT_EQ (calls[0], child);
    EXPECT_EQ (calls[1], t);
    EXPECT_EQ (calls[2], child);
}

TEST (RecursivePropertyListener, CoalescedModeIsNotHonoured)
{
    ValueTree t ("T");
    int calls = 0;
    RecursivePropertyListener l;
    l.setCallback (t, { a }, AsyncMode::Coallescated, [&] (ValueTree, const Identifier&) { ++calls; });
    t.setProperty (a, 1, nullptr);
    deliver();
    EXPECT_EQ (calls, 0);
}

//==============================================================================
namespace
{
struct ChildCall
{
    ValueTree child;
    bool added;
};
} // namespace

TEST (ChildListener, SynchronousReportsExistingChildrenThenChanges)
{
    ValueTree t ("T"), c1 ("C1"), c2 ("C2");
    t.appendChild (c1, nullptr);
    std::vector<ChildCall> calls;
    ChildListener l;
    l.setCallback (t, AsyncMode::Synchronously, [&] (ValueTree ch, bool added) { calls.push_back ({ ch, added }); });
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].child, c1);
    EXPECT_TRUE (calls[0].added);

    t.appendChild (c2, nullptr);
    t.removeChild (c1, nullptr);
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[1].child, c2);
    EXPECT_TRUE (calls[1].added);
    EXPECT_EQ (calls[2].child, c1);
    EXPECT_FALSE (calls[2].added);
}

TEST (ChildListener, SynchronousAnnouncementMayChangeTheTree)
{
    ValueTree t ("T");
    t.appendChild (ValueTree ("C"), nullptr);
    int calls = 0;
    ChildListener l;
    l.setCallback (t, AsyncMode::Synchronously, [&] (ValueTree ch, bool added) {
        ++calls;
        if (added && calls == 1)
            ch.setProperty ("seen", true, nullptr);
    });
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE ((bool) t.getChild (0)["seen"]);
}

TEST (ChildListener, AsynchronousMergesSameChildAndFlag)
{
    ValueTree t ("T"), child ("C");
    std::vector<ChildCall> calls;
    ChildListener l;
    l.setCallback (t, AsyncMode::Asynchronously, [&] (ValueTree ch, bool added) { calls.push_back ({ ch, added }); });
    deliver();
    EXPECT_TRUE (calls.empty());

    t.appendChild (child, nullptr);
    t.removeChild (child, nullptr);
    t.appendChild (child, nullptr);
    deliver();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].child, child);
    EXPECT_TRUE (calls[0].added);
    EXPECT_EQ (calls[1].child, child);
    EXPECT_FALSE (calls[1].added);
}

TEST (ChildListener, CoalescedSetUpReportsEveryChildOnFirstDelivery)
{
    ValueTree t ("T");
    for (auto name : { "A", "B", "C" })
        t.appendChild (ValueTree (name), nullptr);
    std::vector<ChildCall> calls;
    ChildListener l;
    l.setCallback (t, AsyncMode::Coallescated, [&] (ValueTree ch, bool added) { calls.push_back ({ ch, added }); });
    EXPECT_TRUE (calls.empty());
    deliver();
    ASSERT_EQ (calls.size(), 3u);
    EXPECT_EQ (calls[0].child.getType().toString(), "A");
    EXPECT_EQ (calls[2].child.getType().toString(), "C");
    for (auto& call : calls)
        EXPECT_TRUE (call.added);
}

TEST (ChildListener, CoalescedAdditionIsAWholeTreeEntryAndRemovalIsPrecise)
{
    ValueTree t ("T"), x ("X"), y ("Y");
    t.appendChild (x, nullptr);
    std::vector<ChildCall> calls;
    ChildListener l;
    l.setCallback (t, AsyncMode::Coallescated, [&] (ValueTree ch, bool added) { calls.push_back ({ ch, added }); });
    deliver();
    calls.clear();

    t.appendChild (y, nullptr); // one whole-tree entry: every current child
    deliver();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].child, x);
    EXPECT_EQ (calls[1].child, y);
    calls.clear();

    t.removeChild (x, nullptr);
    t.removeChild (x, nullptr); // no-op
    deliver();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].child, x);
    EXPECT_FALSE (calls[0].added);
}

TEST (ChildListener, IgnoresGrandchildrenUnlessDescendantsIncluded)
{
    ValueTree t ("T"), child ("C");
    t.appendChild (child, nullptr);
    int calls = 0;
    ChildListener l;
    l.setCallback (t, AsyncMode::Synchronously, [&] (ValueTree, bool) { ++calls; });
    calls = 0;
    child.appendChild (ValueTree ("G"), nullptr);
    EXPECT_EQ (calls, 0);
}

TEST (ChildListener, DestroyedWithUndeliveredChangesCallsNothing)
{
    ValueTree t ("T");
    int calls = 0;
    {
        ChildListener l;
        l.setCallback (t, AsyncMode::Asynchronously, [&] (ValueTree, bool) { ++calls; });
        t.appendChild (ValueTree ("C"), nullptr);
    }
    deliver();
    EXPECT_EQ (calls, 0);
}

TEST (RecursiveTypedChildListener, OnlyParentsOfTheWatchedTypeCount)
{
    ValueTree root ("Root"), node ("Node"), other ("Other");
    root.appendChild (node, nullptr);
    root.appendChild (other, nullptr);
    std::vector<ChildCall> calls;
    RecursiveTypedChildListener l;
    l.setTypeToWatch ("Node");
    EXPECT_EQ (l.getTypeToWatch().toString(), "Node");
    l.setCallback (root, AsyncMode::Synchronously, [&] (ValueTree ch, bool added) { calls.push_back ({ ch, added }); });
    calls.clear(); // the announcement of root's own children is not filtered by type

    other.appendChild (ValueTree ("X"), nullptr);
    EXPECT_TRUE (calls.empty());

    ValueTree param ("Parameter");
    node.appendChild (param, nullptr);
    node.removeChild (param, nullptr);
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].child, param);
    EXPECT_TRUE (calls[0].added);
    EXPECT_FALSE (calls[1].added);

    root.appendChild (ValueTree ("Node"), nullptr); // parent is "Root"
    EXPECT_EQ (calls.size(), 2u);
}

TEST (RecursiveTypedChildListenerThreading, SetTypeToWatchWhileChangesAreReported)
{
    ValueTree root ("Root"), node ("Node");
    root.appendChild (node, nullptr);
    std::atomic<int> calls { 0 };
    RecursiveTypedChildListener l;
    l.setCallback (root, AsyncMode::Synchronously, [&] (ValueTree, bool) { ++calls; });

    std::atomic<bool> stop { false };
    std::thread changer ([&] {
        while (! stop.load())
            l.setTypeToWatch (calls.load() % 2 == 0 ? "Node" : "Other");
    });
    for (int i = 0; i < 500; ++i)
    {
        ValueTree p ("P");
        node.appendChild (p, nullptr);
        node.removeChild (p, nullptr);
    }
    stop = true;
    changer.join();
    SUCCEED();
}

//==============================================================================
TEST (RemoveListener, CalledWhenItsTreeIsRemovedNotASibling)
{
    ValueTree parent ("P"), watched ("W"), sibling ("S");
    parent.appendChild (watched, nullptr);
    parent.appendChild (sibling, nullptr);
    std::vector<ValueTree> calls;
    RemoveListener l;
    l.setCallback (watched, [&] (ValueTree v) { calls.push_back (v); });
    EXPECT_EQ (l.getMode(), AsyncMode::Synchronously);
    EXPECT_TRUE (l.isAttached());

    parent.removeChild (sibling, nullptr);
    EXPECT_TRUE (calls.empty());
    parent.removeChild (watched, nullptr);
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0], watched);
}

TEST (RemoveListener, TreeWithoutParentIsAttachedLaterOnTheMessageThread)
{
    ValueTree parent ("P"), watched ("W");
    int calls = 0;
    RemoveListener l;
    l.setCallback (watched, [&] (ValueTree) { ++calls; });
    EXPECT_FALSE (l.isAttached());
    parent.appendChild (watched, nullptr);
    deliver();
    EXPECT_TRUE (l.isAttached());
    parent.removeChild (watched, nullptr);
    EXPECT_EQ (calls, 1);
}

TEST (RemoveListener, DeletedBeforeThePostedSetupRunsIsSafe)
{
    ValueTree watched ("W");
    {
        RemoveListener l;
        l.setCallback (watched, [] (ValueTree) {});
    }
    deliver();
    SUCCEED();
}

//==============================================================================
TEST (PropertySyncer, KeepsListedPropertiesEqualWithoutEcho)
{
    ValueTree x ("X"), y ("Y");
    juce::UndoManager um;
    PropertySyncer s (x, y, { a }, &um);

    int yChanges = 0;
    struct Count : public juce::ValueTree::Listener
    {
        explicit Count (int& n) : count (n) {}
        void valueTreePropertyChanged (ValueTree&, const Identifier&) override { ++count; }
        int& count;
    } counter (yChanges);
    y.addListener (&counter);

    x.setProperty (a, 5, nullptr);
    EXPECT_EQ ((int) y[a], 5);
    EXPECT_EQ (yChanges, 1);

    y.setProperty (a, 7, nullptr);
    EXPECT_EQ ((int) x[a], 7);

    x.setProperty (b, 1, nullptr); // unlisted
    EXPECT_FALSE (y.hasProperty (b));

    EXPECT_TRUE (um.canUndo()); // the synced writes went through the undo manager
    y.removeListener (&counter);
}

TEST (PropertySyncer, RemovedPropertyIsWrittenAsUndefined)
{
    ValueTree x ("X"), y ("Y");
    PropertySyncer s (x, y, { a });
    x.setProperty (a, 1, nullptr);
    x.removeProperty (a, nullptr);
    EXPECT_TRUE (y.hasProperty (a));
    EXPECT_TRUE (y[a].isVoid());
}

//==============================================================================
TEST (ValueTreeForEach, StopsAtTheFirstMatchInPreOrder)
{
    ValueTree root ("R"), c1 ("C1"), g1 ("G1"), c2 ("C2");
    root.appendChild (c1, nullptr);
    c1.appendChild (g1, nullptr);
    root.appendChild (c2, nullptr);

    std::vector<juce::String> visited;
    EXPECT_TRUE (forEach (root, [&] (ValueTree& v) {
        visited.push_back (v.getType().toString());
        return v.getType().toString() == "G1"; // the third node in pre-order
    }));
    EXPECT_EQ (visited, (std::vector<juce::String> { "R", "C1", "G1" }));

    visited.clear();
    EXPECT_FALSE (forEach (root, [&] (ValueTree& v) {
        visited.push_back (v.getType().toString());
        return false;
    }));
    EXPECT_EQ (visited.size(), 4u);
}
} // namespace valueTreeListenersTest
