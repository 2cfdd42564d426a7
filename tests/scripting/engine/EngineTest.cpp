#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "scripting/api/ApiClass.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "vq_core/util/ThreadCpuTime.h"

#include <atomic>
#include <thread>

namespace ovra::test
{

TEST (ScriptEngine, ErrorFormsOfTheEntryPoints)
{
    OvraJavascriptEngine engine;
    engine.addCallback ("onInit", 0, 0.0);
    engine.addCallback ("onTimer", 0, 1.0);

    ASSERT_TRUE (engine.execute ("var o = {};\nfunction onTimer()\n{\n    [o, o].sort();\n}\n"
                                 "function thrower() { return [[1], [2]].sort(); }\n").wasOk());

    juce::Result r = juce::Result::ok();
    engine.executeCallback (1, &r);
    EXPECT_EQ (r.getErrorMessage(), "onTimer() - Line 4, column 16: Can't compare arrays or objects ");

    auto f = engine.evaluate ("thrower");
    EXPECT_TRUE (engine.callExternalFunction (f, ScriptCallArguments(), &r).isVoid());
    EXPECT_EQ (r.getErrorMessage(), "Line 6, column 44: Can't compare arrays or objects ");

    // A plain value is no function: void and an ok result.
    EXPECT_TRUE (engine.callExternalFunction (5, ScriptCallArguments(), &r).isVoid());
    EXPECT_TRUE (r.wasOk());

    // Errors of onInit have no callback prefix.
    OvraJavascriptEngine other;
    other.addCallback ("onInit", 0, 0.0);
    ASSERT_TRUE (other.execute ("function onInit() { [[1], [2]].sort(); }").wasOk());
    other.executeCallback (0, &r);
    EXPECT_EQ (r.getErrorMessage(), "Line 1, column 36: Can't compare arrays or objects ");

    // With the call stack switched on, the callback is named on a line of its own.
    engine.setCallStackEnabled (true);
    engine.executeCallback (1, &r);
    EXPECT_EQ (r.getErrorMessage(), "Can't compare arrays or objects \n:\t\t\tonTimer() - Line 4, column 16\t\n");
}

TEST (ScriptEngine, ForeverLoopsStopWithinTheirLimitAndTheEngineStaysUsable)
{
    OvraJavascriptEngine engine;
    engine.executionTimeLimit = 0.2;
    engine.addCallback ("onNoteOn", 0, 1.0);

    ASSERT_TRUE (engine.execute ("reg n = 0;\nfunction onNoteOn()\n{\n  while (true) { n++; }\n}\n"
                                 "function spin() { do { continue; } while (true); }\n"
                                 "function recurse(x) { return recurse(x + 1); }\n").wasOk());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Result r = juce::Result::ok();
    engine.executeCallback (0, &r);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().startsWith ("onNoteOn() - Line 4, column ")) << r.getErrorMessage();
    EXPECT_TRUE (r.getErrorMessage().contains ("Execution timed out")) << r.getErrorMessage();
    EXPECT_LT (elapsed, 5000.0);

    EXPECT_TRUE (engine.callExternalFunction (engine.evaluate ("spin"), ScriptCallArguments(), &r).isVoid());
    EXPECT_TRUE (r.getErrorMessage().contains ("Execution timed out")) << r.getErrorMessage();

    // Unbounded recursion ends with an error instead of exhausting the native stack, long before
    // any time limit (one a sanitizer's slowdown would otherwise reach first).
    engine.executionTimeLimit = 60.0;
    juce::var arg (0);
    engine.callExternalFunction (engine.evaluate ("recurse"), ScriptCallArguments ({}, &arg, 1), &r);
    EXPECT_TRUE (r.getErrorMessage().contains ("Stack overflow")) << r.getErrorMessage();

    // The engine still runs scripts afterwards.
    EXPECT_EQ (describe (engine.evaluate ("1 + 2")), "int64:3");
    EXPECT_TRUE (engine.execute ("var after = 5;").wasOk());
}

TEST (ScriptEngine, ExtendTimeoutMovesTheDeadline)
{
    struct Extender : public ApiClass
    {
        Extender (OvraJavascriptEngine& e) : ApiClass (0), engine (e)
        {
            addFunction ("extendTimeOut", [] (ApiClass* self, juce::var ms) -> juce::var
            {
                static_cast<Extender*> (self)->engine.extendTimeout ((int) ms);
                return juce::var::undefined();
            });

            // The thread's processor milliseconds, the clock of the limit, so the script runs for
            // a fixed time of its own whatever the speed of the build (sanitizers slow the
            // interpreter down many times) and however busy the machine is.
            addFunction ("now", [] (ApiClass*) -> juce::var { return threadCpuMilliseconds(); });

            // Time the thread spends without running, as when a loaded system preempts it.
            addFunction ("sleep", [] (ApiClass*, juce::var ms) -> juce::var
            {
                juce::Thread::sleep ((int) ms);
                return juce::var::undefined();
            });
        }

        juce::Identifier getObjectName() const override { return "Engine"; }
        OvraJavascriptEngine& engine;
    };

    OvraJavascriptEngine engine;
    engine.executionTimeLimit = 0.05;
    engine.registerApiClass (new Extender (engine));

    // Runs 300 ms: past the 50 ms limit, well inside the extended one.
    auto script = "Engine.extendTimeOut(5000);\n"
                  "var start = Engine.now(); while (Engine.now() - start < 300) { }";
    auto r = engine.execute (script);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();

    // Without the extension the same loop times out.
    auto r2 = engine.execute ("var start2 = Engine.now(); while (Engine.now() - start2 < 300) { }");
    EXPECT_TRUE (r2.getErrorMessage().contains ("Execution timed out")) << r2.getErrorMessage();
    // Time the thread did not run is no time the script ran: four times the limit asleep, then
    // enough checks of the deadline (every call and loop) that one comes after it.
    auto r3 = engine.execute ("for (i = 0; i < 4; i++) Engine.sleep(50);\n"
                              "var n = 0; for (j = 0; j < 1000; j++) { n++; }");
    EXPECT_TRUE (r3.wasOk()) << r3.getErrorMessage();
}

TEST (ScriptEngine, InlineFunctionsCalledFromOutside)
{
    OvraJavascriptEngine engine;
    ASSERT_TRUE (engine.execute ("inline function add(a, b) { return a + b; }\n"
                                 "inline function noReturn(a) { local x = a; }\n"
                                 "inline function bad(a) { return [a, [1]].sort(); }").wasOk());

    auto add = engine.getInlineFunction ("add");
    juce::Result r = juce::Result::ok();

    EXPECT_EQ (describe (engine.executeFunctionObject (add, { 2, 3 }, &r)), "int64:5");
    EXPECT_TRUE (r.wasOk());

    EXPECT_TRUE (engine.executeFunctionObject (add, { 2, 3 }, &r, 3).isVoid());
    EXPECT_EQ (r.getErrorMessage(), "Argument amount mismatch.");

    EXPECT_TRUE (engine.executeFunctionObject (5, {}, &r).isVoid());
    EXPECT_EQ (r.getErrorMessage(), "No valid function");

    // A shorter argument array than the parameters is never read past: the rest is undefined.
    EXPECT_EQ (describe (engine.executeFunctionObject (add, { 2 }, &r)), "int64:2");
    EXPECT_TRUE (r.wasOk());

    EXPECT_TRUE (engine.executeFunctionObject (engine.getInlineFunction ("noReturn"), { 1 }, &r).isUndefined());

    engine.executeFunctionObject (engine.getInlineFunction ("bad"), { 1 }, &r);
    EXPECT_EQ (r.getErrorMessage(), "Line 3, column 46: Can't compare arrays or objects ");

    EXPECT_TRUE (OvraJavascriptEngine::isJavascriptFunction (add));
    EXPECT_TRUE (OvraJavascriptEngine::isJavascriptFunction (engine.evaluate ("function(a) { return a; }")));
    EXPECT_FALSE (OvraJavascriptEngine::isJavascriptFunction (juce::var (3)));
}

TEST (ScriptEngine, FunctionObjectsThisAndArguments)
{
    OvraJavascriptEngine engine;
    auto script = "var o = {v: 4, get: function() { return this.v; }};\n"
                  "function two(a, b) { return isDefined(b); }\n"
                  "var literal = function(a) { return a * 3; };\n"
                  "var copy = literal.clone();";
    EXPECT_EQ (describe (run (engine, script, "[o.get(), two(1), two(1, 2), copy(2)]")), "array:[4, false, true, 6]");
    EXPECT_EQ (juce::JSON::toString (engine.evaluate ("literal"), true), "function (a) { return a * 3; }");

    // Two functions made from the same text are not identical.
    EXPECT_EQ (describe (engine.evaluate ("literal === literal.clone()")), "bool:false");
}

TEST (ScriptEngine, HoverTextsAndEvaluation)
{
    OvraJavascriptEngine engine;
    ASSERT_TRUE (engine.execute ("var x = 5;").wasOk());
    EXPECT_EQ (engine.getHoverString ("x"), "x: 5");
    EXPECT_EQ (engine.getHoverString ("5"), "");
    EXPECT_EQ (engine.getHoverString ("x +"), "");
    EXPECT_TRUE (engine.evaluate ("").isUndefined());

    // exec and eval run on the root only.
    EXPECT_EQ (describe (run (engine, "exec(\"var fromExec = 3;\");", "[fromExec, eval(\"fromExec + 1\")]")),
               "array:[3, 4]");
}

} // namespace ovra::test

namespace ovra::test
{

TEST (ScriptEngine, TwoThreadsNeverRunTheInterpreterAtOnce)
{
    OvraJavascriptEngine engine;
    engine.addCallback ("onTimer", 0, 1.0);
    ASSERT_TRUE (engine.execute ("reg count = 0;\nvar list = [];\nfunction onTimer() { for (i = 0; i < 100; i++) { count += 1; list.push(i); } }").wasOk());

    std::atomic<int> failures { 0 };

    auto work = [&]
    {
        for (int i = 0; i < 200; ++i)
        {
            juce::Result r = juce::Result::ok();
            engine.executeCallback (0, &r);

            if (r.failed())
                ++failures;
        }
    };

    std::thread a (work), b (work);
    a.join();
    b.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (describe (engine.evaluate ("[count, list.length]")), "array:[40000, 40000]");
}

} // namespace ovra::test
