// The script function manager in a real script processor: the "Callback" property, lookups after
// property changes and compilations, failed calls, and the audio-thread entry by try-lock.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include "nodegraph/nodes/ScriptFunctionManager.h"
#include "vq_core/threading/LockHelpers.h"

#include <thread>

namespace ScriptFunctionManagerTest
{
using namespace vennet;
using namespace vennet::test;

// Each script that t compiles starts with this line, so the script itself asks for the network
// "fx" again on each compilation; the script of the other processor below does without it.
const juce::String networkLine = "const var n = Engine.createDspNetwork(\"fx\");\n";

/** A node of the rig's network with a bound manager, its first lookup delivered. */
struct ManagerRig : public NetworkRig
{
    // ASSERT_ macros return from the function they stand in and cannot be used in a constructor,
    // so a failed binding is recorded here and the test body still runs.
    ManagerRig()
    {
        node = add ("test.params", "shaper");
        EXPECT_TRUE (manager.initialise (node, nullptr));
        ovra::test::runMessageLoopFor (50);
    }

    // Writes only the stored property. The manager takes the name over through the message loop,
    // so the loop is pumped until it reports the new name; a call made before that could still use
    // the previous function.
    void setCallback (const juce::String& name)
    {
        manager.getPropertyTree().setProperty (PropertyIds::Value, name, nullptr);
        ovra::test::pumpUntil ([&] { return manager.getFunctionName().toString() == name; });
    }

    NodeBase* node = nullptr;
    // Declared in the derived struct, so it is destroyed before NetworkRig and the network it is
    // bound to.
    ScriptFunctionManager manager;
};

TEST (ScriptFunctionManager, ANewNodeStoresAPublicUndefinedCallbackAndPassesValues)
{
    ManagerRig t;
    const auto tree = t.manager.getPropertyTree();
    EXPECT_EQ (tree[PropertyIds::ID].toString(), "Callback");
    EXPECT_EQ (tree[PropertyIds::Value].toString(), "undefined");
    EXPECT_TRUE ((bool) tree[PropertyIds::Public]);
    EXPECT_FALSE (t.manager.isValid());
    EXPECT_EQ (t.manager.callWithDouble (0.25), 0.25);
}

TEST (ScriptFunctionManager, FunctionsAreFoundByNameAndAgainAfterEveryCompilationOfTheirScript)
{
    ManagerRig t;
    ASSERT_TRUE (t.compile (networkLine + "inline function twice(x) { return x * 2; }\n"
                                          "inline function pair(a, b) { return a + b; }").result.wasOk());

    t.setCallback ("twice");
    ASSERT_TRUE (t.manager.isValid());
    EXPECT_EQ (t.manager.callWithDouble (0.25), 0.5);
    EXPECT_TRUE (t.manager.getLastResult().wasOk());

    t.setCallback ("pair");
    // The call passes one argument and pair() takes two. A failed call gives 0.0, not the input,
    // which tells it apart from an unbound or skipped call.
    EXPECT_EQ (t.manager.callWithDouble (0.25), 0.0);
    EXPECT_EQ (t.manager.getLastResult().getErrorMessage(), "Argument amount mismatch.");

    // Another processor's compilation leaves the binding alone.
    t.setCallback ("twice");
    ManagerRig other;
    ASSERT_TRUE (other.compile ("inline function twice(x) { return x * 3; }").result.wasOk());
    // The other script also has a twice(), but with factor 3: if the manager bound itself to it,
    // the next call would give 0.75 instead of 0.5.
    t.manager.onScriptCompiled (other.p);
    EXPECT_EQ (t.manager.callWithDouble (0.25), 0.5);

    // A plain top-level function works the same way.
    ASSERT_TRUE (t.compile (networkLine + "function thrice(x) { return x * 3; }\nfunction two(a, b) { return a; }").result.wasOk());
    t.setCallback ("thrice");
    EXPECT_EQ (t.manager.callWithDouble (0.5), 1.5);
    t.setCallback ("two");
    // two() would return its first argument, 0.5, if it ran; 0.0 shows that the argument count is
    // checked for plain functions as well.
    EXPECT_EQ (t.manager.callWithDouble (0.5), 0.0);
    EXPECT_EQ (t.manager.getLastResult().getErrorMessage(), "Argument amount mismatch.");
    // The script compiled last has no twice(). The name stays stored in the property, and the
    // compilations below look it up again without another setCallback().
    t.setCallback ("twice");

    // Recompiled without the function: values pass again.
    ASSERT_TRUE (t.compile (networkLine + "inline function pair(a, b) { return a + b; }").result.wasOk());
    EXPECT_FALSE (t.manager.isValid());
    EXPECT_EQ (t.manager.callWithDouble (0.25), 0.25);

    // And back again by the stored name.
    ASSERT_TRUE (t.compile (networkLine + "inline function twice(x) { return x * 4; }").result.wasOk());
    EXPECT_EQ (t.manager.callWithDouble (0.25), 1.0);
}

TEST (ScriptFunctionManager, WhileAnotherThreadHoldsTheInterpreterTheCallReturnsItsInputAndCountsTheSkip)
{
    ManagerRig t;
    ASSERT_TRUE (t.compile (networkLine + "inline function twice(x) { return x * 2; }").result.wasOk());
    t.setCallback ("twice");
    ASSERT_TRUE (t.manager.isValid());

    juce::WaitableEvent held, release;
    std::thread holder ([&]
                        {
                            // The lock lives until the lambda returns, that is until release is
                            // signalled, so the call below is certain to find it taken.
                            const ovra::LockHelpers::SafeLock sl (&t.mc, ovra::LockHelpers::ScriptLock);
                            held.signal();
                            release.wait (-1);
                        });

    held.wait (-1);
    // The answer is the input, not 0.5. These are EXPECT checks: a fatal one would leave the test
    // with the thread still joinable, and its destructor would end the program.
    EXPECT_EQ (t.manager.callWithDouble (0.25), 0.25);
    EXPECT_EQ (t.manager.getNumSkippedCalls(), 1);
    // Must come before join(), because the holder waits for it without a time limit.
    release.signal();
    holder.join();

    EXPECT_EQ (t.manager.callWithDouble (0.25), 0.5);
    EXPECT_EQ (t.manager.getNumSkippedCalls(), 1);
}

TEST (ScriptFunctionManager, AFunctionOverTheCallTimeLimitPassesTheValueAndCountsTheSkip)
{
    ManagerRig t;
    // The loop never ends by itself, so only the time limit can bring the call back.
    ASSERT_TRUE (t.compile (networkLine + "inline function slow(x) { var s = 0; while (true) { s = s + 1; } return s; }").result.wasOk());
    t.setCallback ("slow");
    ASSERT_TRUE (t.manager.isValid());

    EXPECT_EQ (t.manager.callWithDouble (0.25), 0.25);
    EXPECT_EQ (t.manager.getNumSkippedCalls(), 1);
    EXPECT_TRUE (t.manager.getLastResult().failed());

    // Suspended: later calls pass without entering the script, until it compiles again; the
    // console says which and where, once, from the message thread.
    EXPECT_TRUE (t.manager.isSuspended());
    EXPECT_EQ (t.manager.callWithDouble (0.5), 0.5);
    EXPECT_EQ (t.manager.getNumSkippedCalls(), 2);
    // The updater is ticked by hand to deliver the console message, as nothing pumps the message
    // loop here.
    t.node->getRootNetwork()->getUIUpdater()->timerCallback();
    EXPECT_TRUE (t.consoleHas ({ "shaper", "slow", "suspended until the script compiles again" }));

    ASSERT_TRUE (t.compile (networkLine + "inline function slow(x) { return x * 3; }").result.wasOk());
    EXPECT_FALSE (t.manager.isSuspended());
    EXPECT_EQ (t.manager.callWithDouble (0.5), 1.5);
    // Compiling lifts the suspension but does not reset the count: the two skips from before stay.
    EXPECT_EQ (t.manager.getNumSkippedCalls(), 2);
}
} // namespace ScriptFunctionManagerTest
