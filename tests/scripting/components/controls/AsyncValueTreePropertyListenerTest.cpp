// Property changes of a tree delivered later, once per property and in the order first changed,
// by ticks of an update dispatcher run by hand; changes from a worker thread while the ticks run.
#include "scripting/components/controls/AsyncValueTreePropertyListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace AsyncValueTreePropertyListenerTest
{
using namespace ovra;

/** Records "property=value" (or "child.property=value" for the child tree) for each call; with
    readTree off only the property's name. */
struct Recorder : public AsyncValueTreePropertyListener
{
    Recorder (juce::ValueTree t, UpdateDispatcher* d) : AsyncValueTreePropertyListener (t, d) {}

    void asyncValueTreePropertyChanged (juce::ValueTree& tree, juce::Identifier property) override
    {
        if (readTree)
        {
            const auto prefix = tree == getState() ? juce::String() : tree.getType().toString() + ".";
            calls.add (prefix + property.toString() + "=" + tree[property].toString());
        }
        else
        {
            calls.add (property.toString());
        }

        if (onCall)
            onCall (tree, property);
    }

    juce::String log() const { return calls.joinIntoString (" "); }

    juce::StringArray calls;
    std::function<void (juce::ValueTree&, juce::Identifier)> onCall;
    bool readTree = true;
};

/** A dispatcher whose ticks the test runs. */
struct Dispatcher : public UpdateDispatcher
{
    Dispatcher() : UpdateDispatcher (nullptr) { stopDispatching(); }
};

TEST (AsyncValueTreePropertyListener, DeliversEachChangedPropertyOnceInFirstOrder)
{
    using Changes = std::function<void (juce::ValueTree&)>;

    struct Case
    {
        const char* what;
        Changes changes;
        const char* delivered;
    };

    const Case cases[] = {
        { "100 sets of one property", [] (juce::ValueTree& t)
          {
              for (int i = 0; i < 100; ++i)
                  t.setProperty ("a", i, nullptr);
          },
          "a=99" },
        { "a, b, a", [] (juce::ValueTree& t)
          {
              t.setProperty ("a", 1, nullptr);
              t.setProperty ("b", 2, nullptr);
              t.setProperty ("a", 3, nullptr);
          },
          "a=3 b=2" },
        { "the same name in a child is its own pair", [] (juce::ValueTree& t)
          {
              t.setProperty ("a", 1, nullptr);
              t.getChild (0).setProperty ("a", 2, nullptr);
              t.setProperty ("a", 4, nullptr);
          },
          "a=4 child.a=2" },
        { "removal counts", [] (juce::ValueTree& t)
          {
              t.setProperty ("c", 5, nullptr);
              t.removeProperty ("x", nullptr);
          },
          "c=5 x=" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Dispatcher dispatcher;
        juce::ValueTree tree ("root");
        tree.setProperty ("x", 0, nullptr);
        tree.appendChild (juce::ValueTree ("child"), nullptr);
        Recorder listener (tree, &dispatcher);

        c.changes (tree);
        EXPECT_TRUE (listener.calls.isEmpty()) << "nothing before the tick";

        dispatcher.timerCallback();
        EXPECT_EQ (listener.log(), c.delivered);
        EXPECT_EQ (listener.getNumPendingChanges(), 0);

        dispatcher.timerCallback();
        EXPECT_EQ (listener.log(), c.delivered) << "each pair once";
    }
}

TEST (AsyncValueTreePropertyListener, ChangesMadeDuringDeliveryArriveInTheSamePass)
{
    Dispatcher dispatcher;
    juce::ValueTree tree ("root");
    Recorder listener (tree, &dispatcher);

    listener.onCall = [] (juce::ValueTree& t, juce::Identifier p)
    {
        if (p == juce::Identifier ("a"))
        {
            t.setProperty ("b", 7, nullptr);
            t.setProperty ("a", 8, nullptr); // a is being delivered: it is pending again
        }
    };

    tree.setProperty ("a", 1, nullptr);
    dispatcher.timerCallback();
    EXPECT_EQ (listener.log(), "a=1 b=7 a=8");
    EXPECT_EQ (listener.getNumPendingChanges(), 0);

    listener.onCall = nullptr;
    dispatcher.timerCallback();
    EXPECT_EQ (listener.calls.size(), 3) << "the trigger from inside the pass finds nothing left";
}

TEST (AsyncValueTreePropertyListener, WithoutADispatcherNothingIsDelivered)
{
    Dispatcher someDispatcher;
    juce::ValueTree tree ("root");
    Recorder listener (tree, nullptr);

    tree.setProperty ("a", 1, nullptr);
    tree.setProperty ("b", 1, nullptr);
    someDispatcher.timerCallback();
    EXPECT_TRUE (listener.calls.isEmpty());
    EXPECT_EQ (listener.getNumPendingChanges(), 2);

    // A dispatcher that goes first leaves its listeners with nothing to be called by.
    juce::StringArray log;
    {
        auto gone = std::make_unique<Dispatcher>();
        Recorder orphan (tree, gone.get());
        gone.reset();
        tree.setProperty ("c", 1, nullptr);
        EXPECT_EQ (orphan.getNumPendingChanges(), 1);
        log = orphan.calls;
    }
    EXPECT_TRUE (log.isEmpty());

    // A listener that goes before the tick is not called.
    Dispatcher dispatcher;
    {
        Recorder shortLived (tree, &dispatcher);
        tree.setProperty ("d", 1, nullptr);
    }
    dispatcher.timerCallback();
    tree.setProperty ("e", 1, nullptr); // the tree no longer knows the listener
}

TEST (AsyncValueTreePropertyListener, ChangesFromAWorkerThread)
{
    // A worker sets properties while the message thread runs ticks; every property arrives, and
    // the last pass sees nothing pending. Run clean under ThreadSanitizer.
    constexpr int numProperties = 16;
    constexpr int rounds = 2000;

    Dispatcher dispatcher;
    juce::ValueTree tree ("root");
    Recorder listener (tree, &dispatcher);
    listener.readTree = false; // the tree belongs to the worker while it runs

    juce::Array<juce::Identifier> ids;
    for (int i = 0; i < numProperties; ++i)
        ids.add (juce::Identifier ("p" + juce::String (i)));

    std::atomic<bool> done { false };
    std::thread worker ([&]
    {
        for (int r = 1; r <= rounds; ++r)
            tree.setProperty (ids[r % numProperties], r, nullptr);

        done = true;
    });

    while (! done.load())
    {
        dispatcher.timerCallback();
        std::this_thread::yield();
    }

    worker.join();
    dispatcher.timerCallback();

    juce::StringArray seen (listener.calls);
    seen.removeDuplicates (false);
    EXPECT_EQ (seen.size(), numProperties);
    EXPECT_EQ (listener.getNumPendingChanges(), 0);
    EXPECT_LE (listener.calls.size(), rounds);
}
} // namespace AsyncValueTreePropertyListenerTest
