// The script function manager between threads (meant to run under ThreadSanitizer as well): an
// audio thread calls while the message thread renames the callback and the script recompiles.
#include <gtest/gtest.h>

#include "tests/nodegraph/NodeGraphTestHelpers.h"

#include "nodegraph/nodes/ScriptFunctionManager.h"

#include <atomic>
#include <thread>

namespace ScriptFunctionManagerThreadsTest
{
using namespace vennet;
using namespace vennet::test;

TEST (ScriptFunctionManagerThreads, RenamingAndRecompilingWhileTheAudioThreadCallsGivesOnlyKnownResults)
{
    NetworkRig t;
    auto* node = t.add ("test.params", "shaper");
    ScriptFunctionManager manager;
    ASSERT_TRUE (manager.initialise (node, nullptr));

    const juce::String script = "const var n = Engine.createDspNetwork(\"fx\");\n"
                                "inline function twice(x) { return x * 2; }\n"
                                "function thrice(x) { return x * 3; }";
    ASSERT_TRUE (t.compile (script).result.wasOk());

    std::atomic<bool> stop { false };
    std::atomic<int> calls { 0 }, unknown { 0 };

    std::thread audio ([&]
                       {
                           // Every answer is the input passed (busy, unbound), doubled or tripled.
                           while (! stop.load())
                           {
                               const auto r = manager.callWithDouble (0.5);

                               if (r != 0.5 && r != 1.0 && r != 1.5)
                                   ++unknown;

                               ++calls;
                           }
                       });

    const char* names[] = { "twice", "thrice", "undefined", "missing" };

    // Deterministic stepping: a fixed number of renames and recompiles, each delivered.
    for (int i = 0; i < 40; ++i)
    {
        const juce::String name (names[i % 4]);
        manager.getPropertyTree().setProperty (PropertyIds::Value, name, nullptr);
        ovra::test::pumpUntil ([&] { return manager.getFunctionName().toString() == name; });

        if (i % 8 == 7)
        {
            EXPECT_TRUE (t.compile (script).result.wasOk()); // the audio thread must be joined below
        }
    }

    ovra::test::pumpUntil ([&] { return calls.load() > 100; });
    stop.store (true);
    audio.join();

    EXPECT_EQ (unknown.load(), 0);
    EXPECT_GT (calls.load(), 0);
}
} // namespace ScriptFunctionManagerThreadsTest
