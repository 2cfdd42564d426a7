// The script engine as a provider of debug records while its script is compiled and run on other
// threads: the message thread's readers never meet a list being freed, and never wait for a
// script that is busy. Run under ThreadSanitizer as well.
#include "devtools/debug/ApiProvider.h"
#include "scripting/engine/OvraJavascriptEngine.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ProviderThreadingTest
{
using namespace ovra;

TEST (ProviderThreading, CompilingInALoopWhileTheMessageThreadWalksTheListAndAsksHoverTexts)
{
    OvraJavascriptEngine engine;
    engine.addCallback ("onInit", 0, 0.0);
    engine.addCallback ("onNoteOn", 0, 1.0);

    const juce::String script ("const var c = 1;\nreg r = 2;\nvar v = [1, 2, 3];\n"
                               "namespace N { reg a = 1; const var k = 2; inline function f(x) { return x; } }\n"
                               "inline function g() { return 1; }\nfunction onNoteOn() { v = 5; }\n");
    ASSERT_TRUE (engine.execute (script).wasOk());
    engine.rebuildDebugInformation();

    constexpr int numCompiles = 200;
    std::atomic<int> compiles { 0 };
    std::atomic<bool> failed { false };

    std::thread scripting ([&]
    {
        for (int i = 0; i < numCompiles; ++i)
        {
            // Each round adds a variable, so the tables grow (and move) while the list is read.
            const auto round = "r = 2;\nvar w" + juce::String (i) + " = [" + juce::String (i) + "];\nv = w" + juce::String (i) + ";\n";

            if (engine.execute (round).failed())
                failed = true;

            engine.rebuildDebugInformation();
            compiles.fetch_add (1);
        }
    });

    int walks = 0, answeredHovers = 0;
    juce::StringArray seenNames;

    while (compiles.load() < numCompiles)
    {
        for (int i = 0; i < engine.getNumDebugObjects(); ++i)
        {
            if (auto* r = engine.getDebugInformation (i))
            {
                seenNames.addIfNotAlreadyThere (r->getTextForName());
                (void) r->getType();
                (void) r->getCodeToInsert();
            }
        }

        // Empty only when the script was busy, and then counted.
        const int skippedBefore = engine.getNumSkippedInspections();
        const auto hover = engine.getHoverString ("r");

        if (hover.isNotEmpty())
            ++answeredHovers;
        else if (engine.getNumSkippedInspections() == skippedBefore)
            failed = true;

        (void) engine.getDebugObject ("N");
        ++walks;

        // The old lists are released here, between two walks.
        ovra::test::runMessageLoopFor (1);
    }

    scripting.join();
    ovra::test::runMessageLoopFor (20);

    for (int i = 0; i < engine.getNumDebugObjects(); ++i)
        seenNames.addIfNotAlreadyThere (engine.getDebugInformation (i)->getTextForName());

    EXPECT_FALSE (failed.load());
    EXPECT_GT (walks, 0);
    EXPECT_EQ (engine.getHoverString ("r"), "r: 2");
    EXPECT_TRUE (seenNames.contains ("N.f(x)")) << seenNames.joinIntoString (" ");
    EXPECT_TRUE (seenNames.contains ("onNoteOn()"));
    EXPECT_TRUE (seenNames.contains ("w" + juce::String (numCompiles - 1)));
    EXPECT_GT (answeredHovers, 0);
}

TEST (ProviderThreading, AHoverAskedWhileACallbackHoldsTheEngineReturnsAtOnce)
{
    OvraJavascriptEngine engine;
    engine.addCallback ("onNoteOn", 0, 1.0);

    juce::WaitableEvent release, inside;
    std::atomic<bool> left { false };

    auto* gate = new juce::DynamicObject();
    gate->setMethod ("hold", [&] (const juce::var::NativeFunctionArgs&) -> juce::var
    {
        inside.signal();
        release.wait (60000);
        return {};
    });
    engine.setGlobalObject ("Gate", gate);

    ASSERT_TRUE (engine.execute ("reg r = 3;\nfunction onNoteOn() { Gate.hold(); }").wasOk());
    engine.rebuildDebugInformation();
    ASSERT_EQ (engine.getHoverString ("r"), "r: 3");

    std::thread audio ([&]
    {
        juce::Result result = juce::Result::ok();
        engine.executeCallback (0, &result);
        left = true;
    });

    ASSERT_TRUE (inside.wait (60000));

    // The callback is inside the engine: the looks from the message thread give up at once.
    EXPECT_EQ (engine.getHoverString ("r"), "");
    EXPECT_EQ (engine.getDebugObject ("Gate"), nullptr);
    EXPECT_EQ (engine.getNumSkippedInspections(), 2);
    EXPECT_FALSE (left.load()) << "the hover did not wait for the callback";

    release.signal();
    audio.join();

    EXPECT_EQ (engine.getHoverString ("r"), "r: 3");
    EXPECT_EQ (engine.getNumSkippedInspections(), 2);
}
} // namespace ProviderThreadingTest
