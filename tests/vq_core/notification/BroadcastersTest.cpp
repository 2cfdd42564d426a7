/*
 * Exercises two broadcasters by registering recording listeners, sending, and reading what the
 * listeners stored. Overlay messages are delivered later, from the message loop, so those tests
 * send, pump the loop until a counter moves, and then check counts and the last message. Script
 * compile messages reach their listeners inside the send call, so those tests check straight after
 * it. Listeners in both groups can append their name to a shared log, which turns call order into
 * a comparable list. One test in each group brings in extra threads.
 */
#include "tests/support/MessageLoop.h"
#include "vq_core/notification/broadcasters/GlobalScriptCompileBroadcaster.h"
#include "vq_core/notification/broadcasters/OverlayMessageBroadcaster.h"

#include <gtest/gtest.h>

#include <thread>

namespace broadcastersTest
{

using ovra::GlobalScriptCompileBroadcaster;
using ovra::GlobalScriptCompileListener;
using ovra::OverlayMessageBroadcaster;

namespace
{
struct OverlayListener : public OverlayMessageBroadcaster::Listener
{
    void overlayMessageSent (int state, const juce::String& message) override
    {
        ++calls;
        lastState = state;
        lastMessage = message;
        if (log != nullptr)
            log->add (name);
    }
    // The start value -1 differs from the states sent here (8, 10 and 11), so an undelivered
    // message cannot pass for a real one.
    int calls = 0, lastState = -1;
    juce::String lastMessage, name;
    // Not owned and optional; several listeners may point at one array to record their relative
    // order.
    juce::StringArray* log = nullptr;
};

// Pumps the loop until the listener has at least the expected calls, and returns false if the
// limit runs out first. The test for "at least" lets a surplus call end the wait, so callers check
// the exact count themselves.
bool deliverOverlay (OverlayListener& l, int expectedCalls)
{
    return ovra::test::runMessageLoopUntil ([&] { return l.calls >= expectedCalls; }, 2000);
}
} // namespace

TEST (OverlayMessageBroadcaster, SeveralSendsGiveOneDeliveryWithTheLast)
{
    OverlayMessageBroadcaster b;
    OverlayListener l1, l2;
    b.addOverlayListener (&l1);
    b.addOverlayListener (&l2);
    b.sendOverlayMessage (11, "first");
    b.sendOverlayMessage (10, "samples");
    b.sendOverlayMessage (11, "The buffer size is bad");
    // Waits on l2 because it was added last: once it has its call, l1 has had its own.
    EXPECT_TRUE (deliverOverlay (l2, 1));
    // Keeps the loop running a little longer, so that a second, unmerged delivery would show up in
    // the counts below.
    ovra::test::runMessageLoopFor (30);
    EXPECT_EQ (l1.calls, 1);
    EXPECT_EQ (l2.calls, 1);
    EXPECT_EQ (l1.lastState, 11);
    EXPECT_EQ (l1.lastMessage, "The buffer size is bad");
}

TEST (OverlayMessageBroadcaster, CriticalErrorStaysOnScreen)
{
    OverlayMessageBroadcaster b;
    OverlayListener l;
    b.addOverlayListener (&l);
    b.sendOverlayMessage (8, "critical");
    // Sent before anything was delivered: the pending state 8 must not be overwritten by the 11,
    // although the last send wins among ordinary states.
    b.sendOverlayMessage (11, "later");
    EXPECT_TRUE (deliverOverlay (l, 1));
    EXPECT_EQ (l.lastState, 8);
    EXPECT_EQ (l.lastMessage, "critical");
    // The same rule after delivery: state 8 is still current, so this send must neither change it
    // nor cause another call.
    b.sendOverlayMessage (11, "even later");
    ovra::test::runMessageLoopFor (40);
    EXPECT_EQ (l.calls, 1);
    EXPECT_EQ (b.getCurrentOverlayState(), 8);
}

TEST (OverlayMessageBroadcaster, DeadListenerIsRemovedAndOthersStillCalledInOrder)
{
    OverlayMessageBroadcaster b;
    juce::StringArray log;
    OverlayListener first, last;
    first.name = "first";
    last.name = "last";
    first.log = last.log = &log;
    b.addOverlayListener (&first);
    {
        // Destroyed while still registered, between two live entries. The broadcaster has to
        // notice this by itself and carry on with the entry after it.
        OverlayListener dead;
        b.addOverlayListener (&dead);
    }
    b.addOverlayListener (&last);
    // The dead entry still counts at this point; it is dropped in the course of the delivery,
    // which takes the number from 3 to 2.
    EXPECT_EQ (b.getNumOverlayListeners(), 3);
    b.sendOverlayMessage (11, "x");
    EXPECT_TRUE (deliverOverlay (last, 1));
    EXPECT_EQ (log, juce::StringArray ("first", "last"));
    EXPECT_EQ (b.getNumOverlayListeners(), 2);
}

TEST (OverlayMessageBroadcaster, AddingTwiceCallsOnce)
{
    OverlayMessageBroadcaster b;
    OverlayListener l;
    b.addOverlayListener (&l);
    b.addOverlayListener (&l);
    b.sendOverlayMessage (11, "x");
    EXPECT_TRUE (deliverOverlay (l, 1));
    ovra::test::runMessageLoopFor (30);
    EXPECT_EQ (l.calls, 1);
    // One removal is enough to empty the list, so the second add left no extra entry behind.
    b.removeOverlayListener (&l);
    EXPECT_EQ (b.getNumOverlayListeners(), 0);
}

TEST (OverlayMessageBroadcasterThreading, SendsFromSeveralThreads)
{
    OverlayMessageBroadcaster b;
    OverlayListener l;
    b.addOverlayListener (&l);
    std::vector<std::thread> threads;
    // Out of 2000 sends just one carries state 8: the last of thread 3. Sends of state 11 from
    // other threads may come after it and must not replace it.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t] {
            for (int i = 0; i < 500; ++i)
                b.sendOverlayMessage (t == 3 && i == 499 ? 8 : 11, "thread " + juce::String (t));
        });
    // Pumps the loop between joins so that deliveries overlap with the threads still sending.
    // Joining goes from the back, so thread 3 is the first to be waited for.
    while (! threads.empty())
    {
        ovra::test::runMessageLoopFor (2);
        threads.back().join();
        threads.pop_back();
    }
    EXPECT_TRUE (ovra::test::runMessageLoopUntil ([&] { return l.lastState == 8; }));
    // State and text must arrive as a pair: state 8 with the text of another thread would mean
    // that two sends were mixed. The number of calls is left unchecked because it depends on
    // timing.
    EXPECT_EQ (l.lastMessage, "thread 3");
}

//==============================================================================
namespace
{
// Counts compile messages and keeps the last processor pointer without using what it points to.
// The optional callback runs last, when the count and log are already up to date, so it may change
// the broadcaster's lists.
struct CompileListener : public GlobalScriptCompileListener
{
    void scriptWasCompiled (ovra::JavascriptProcessor* p) override
    {
        ++calls;
        last = p;
        if (log != nullptr)
            log->add (name);
        if (onCompile)
            onCompile();
    }
    int calls = 0;
    ovra::JavascriptProcessor* last = nullptr;
    juce::String name;
    juce::StringArray* log = nullptr;
    std::function<void()> onCompile;
};

// A made-up address that serves only for comparison. It must not be dereferenced, so the tests
// depend on the broadcaster just handing it on.
auto* fakeProcessor = reinterpret_cast<ovra::JavascriptProcessor*> (0x1234);
} // namespace

TEST (GlobalScriptCompileBroadcaster, ListATheListBEachAddOnce)
{
    GlobalScriptCompileBroadcaster b;
    juce::StringArray log;
    CompileListener inB, inA;
    inB.name = "B";
    inA.name = "A";
    inB.log = inA.log = &log;
    // B is registered first on purpose: the expected order "A", "B" can then only come from list A
    // being served before list B, not from the order of adding.
    b.addScriptListener (&inB, false);
    b.addScriptListener (&inA, true);
    b.addScriptListener (&inA, true);
    EXPECT_EQ (b.getNumScriptListeners (true), 1);
    b.sendScriptCompileMessage (fakeProcessor);
    EXPECT_EQ (log, juce::StringArray ("A", "B"));
    EXPECT_EQ (inA.last, fakeProcessor);
}

TEST (GlobalScriptCompileBroadcaster, DisabledCompileMessagesSendNothing)
{
    GlobalScriptCompileBroadcaster b;
    EXPECT_TRUE (b.isCompileMessagesEnabled());
    CompileListener l;
    b.addScriptListener (&l);
    b.setEnableCompileMessages (false);
    b.sendScriptCompileMessage (fakeProcessor);
    EXPECT_EQ (l.calls, 0);
}

TEST (GlobalScriptCompileBroadcaster, RemoveWithNullPurgesExactlyTheDeadEntries)
{
    GlobalScriptCompileBroadcaster b;
    CompileListener aliveA, aliveB;
    {
        // One listener for each list, both destroyed without being removed.
        CompileListener deadA, deadB;
        b.addScriptListener (&deadA, true);
        b.addScriptListener (&deadB, false);
    }
    b.addScriptListener (&aliveA, true);
    b.addScriptListener (&aliveB, false);
    // Dead entries are still counted, so each list holds one dead and one live listener.
    EXPECT_EQ (b.getNumScriptListeners (true), 2);
    EXPECT_EQ (b.getNumScriptListeners (false), 2);
    // Null stands for entries whose listener is gone: each list shrinks from 2 to 1 and the live
    // listeners stay.
    b.removeScriptListener (nullptr);
    EXPECT_EQ (b.getNumScriptListeners (true), 1);
    EXPECT_EQ (b.getNumScriptListeners (false), 1);
}

TEST (GlobalScriptCompileBroadcaster, DeadEntriesAreRemovedDuringNotification)
{
    GlobalScriptCompileBroadcaster b;
    CompileListener alive;
    {
        CompileListener dead;
        b.addScriptListener (&dead, true);
    }
    b.addScriptListener (&alive, true);
    // The send itself purges the dead entry while still reaching the live one behind it.
    b.sendScriptCompileMessage (fakeProcessor);
    EXPECT_EQ (alive.calls, 1);
    EXPECT_EQ (b.getNumScriptListeners (true), 1);
}

TEST (GlobalScriptCompileBroadcaster, RemoveTakesFromBothListsAndMayHappenInACallback)
{
    GlobalScriptCompileBroadcaster b;
    CompileListener l;
    // Removes the listener from the lists while the broadcaster is in the middle of notifying
    // them.
    l.onCompile = [&] { b.removeScriptListener (&l); };
    b.addScriptListener (&l, true);
    b.addScriptListener (&l, false);
    b.sendScriptCompileMessage (fakeProcessor);
    b.sendScriptCompileMessage (fakeProcessor);
    EXPECT_EQ (l.calls, 1); // removed from both lists by its list-A call: not called from list B
    EXPECT_EQ (b.getNumScriptListeners (true) + b.getNumScriptListeners (false), 0);
}

TEST (GlobalScriptCompileBroadcaster, LookAndFeelReferenceAndObjects)
{
    struct Obj : public juce::ReferenceCountedObject
    {
    };
    GlobalScriptCompileBroadcaster b;
    EXPECT_EQ (b.getCurrentScriptLookAndFeel(), nullptr);
    juce::ReferenceCountedObjectPtr<Obj> laf (new Obj());
    b.setCurrentScriptLookAndFeel (laf.get());
    // One reference is held by laf and one by the broadcaster. Setting null gives the second back.
    EXPECT_EQ (laf->getReferenceCount(), 2);
    b.setCurrentScriptLookAndFeel (nullptr);
    EXPECT_EQ (laf->getReferenceCount(), 1);

    b.addReferencedObject (laf.get());
    // Adding the same object again must not take another entry, or clearing would have two
    // references to release.
    b.addReferencedObject (laf.get());
    EXPECT_EQ (b.getNumReferencedObjects(), 1);
    b.clearReferencedObjects();
    EXPECT_EQ (laf->getReferenceCount(), 1);
    EXPECT_FALSE (b.getEditingUndoManager().canUndo());
}

TEST (GlobalScriptCompileBroadcasterThreading, CompileMessagesFromTheScriptingThreadWhileRegistering)
{
    GlobalScriptCompileBroadcaster b;
    // Held by pointer so that growth of the vector does not move a listener whose address is
    // registered. They also stay alive until the compiler thread has been joined.
    std::vector<std::unique_ptr<CompileListener>> listeners;
    std::atomic<bool> stop { false };
    std::thread compiler ([&] {
        while (! stop.load())
            b.sendScriptCompileMessage (fakeProcessor);
    });
    for (int i = 0; i < 200; ++i)
    {
        listeners.push_back (std::make_unique<CompileListener>());
        b.addScriptListener (listeners.back().get(), (i % 2) == 0);
        // The index i / 2 is at most i, so it exists already: i = 0 removes the listener just
        // added, i = 6 removes number 3.
        if (i % 3 == 0)
            b.removeScriptListener (listeners[(size_t) (i / 2)].get());
    }
    // Must come before the join, since the thread loops until it sees the flag.
    stop = true;
    compiler.join();
    // How many messages each listener gets depends on timing, so the test only asks that both
    // threads get through.
    SUCCEED();
}
} // namespace broadcastersTest
