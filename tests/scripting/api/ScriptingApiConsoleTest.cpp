/*
 * Exercises the console methods by two routes: in a compiled script, where the calls do not
 * interrupt the flow, and directly on a Console object through callFunction. For the direct route
 * a method name is turned into an index and an argument count, the call is made, and the messages
 * collected since the last takeConsoleMessages are compared with the expected text. The second
 * test covers the static number and type checks and the start time.
 */
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/ScriptingApiConsole.h"

namespace ScriptingApiConsoleTest
{
using namespace ovra;
using namespace ovra::test;

TEST (ScriptingApiConsole, EveryMethodReturnsAndFailuresReachTheConsole)
{
    ApiScriptTree t;

    // In scripts the parser removes console calls after checking them: the script goes on.
    const auto outcome = t.compile ("Console.print(\"hello\");\nConsole.start();\nConsole.stop();\nConsole.clear();\n"
                                    "Console.assertTrue(0);\nConsole.assertEqual(1, 2);\nConsole.assertIsDefined(undefined);\n"
                                    "Console.assertIsObjectOrArray(5);\nConsole.assertLegalNumber(1e39);\nConsole.breakInDebugger();\n"
                                    "Probe.record(\"went on\");\n");
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    EXPECT_EQ (t.p->probe.values(), "went on");
    // Collects whatever the script left, so that the first table row starts with no messages
    // pending.
    t.takeConsoleMessages();

    // Called directly (as compiled processors do), prints and failures reach the console.
    juce::ReferenceCountedObjectPtr<ScriptingApi::Console> console (new ScriptingApi::Console (t.p));

    // Arrays nested deeper than any bound: printing and comparing them must not recurse through them.
    const auto nested = []
    {
        // Starts with [1] and wraps it 1000 times, which gives 1001 levels and passes both the
        // 200-level bound for comparing and the 256-level bound for printing.
        juce::var v = juce::Array<juce::var> { 1 };

        for (int i = 0; i < 1000; ++i)
            v = juce::Array<juce::var> { v };

        return v;
    };

    struct Case
    {
        const char* method;
        juce::Array<juce::var> args;
        juce::String message; // empty: nothing is written
    };

    const Case cases[] = {
        { "print", { "hello" }, "hello" },
        { "print", { juce::JSON::parse ("{\"a\": 1}") }, "{\"a\": 1}" },
        { "start", {}, {} },
        { "stop", {}, {} },
        { "breakInDebugger", {}, {} },
        { "assertTrue", { 0 }, "Assertion failure: condition is false" },
        { "assertTrue", { 1 }, {} },
        { "assertEqual", { 1, 2 }, "Assertion failure: values are unequal" },
        { "assertEqual", { 3, 3 }, {} },
        { "assertEqual", { nested(), nested() }, "Assertion failure: Arrays nested more than 200 levels deep cannot be compared" },
        { "print", { nested() }, "The value is nested more than 256 levels deep and cannot be written as JSON" },
        { "assertIsDefined", { juce::var::undefined() }, "Assertion failure: value is undefined" },
        { "assertIsObjectOrArray", { 5 }, "Assertion failure: value is not object or array. Type: number" },
        { "assertIsObjectOrArray", { juce::var (juce::Array<juce::var>()) }, {} },
        { "assertLegalNumber", { "abc" }, "Assertion failure: value is not a number. Type: string Value: abc" },
        { "assertLegalNumber", { 1e39 }, "Assertion failure: value is not a legal number. Value: " + juce::var (1e39).toString() },
        { "assertLegalNumber", { 0 }, {} },
        { "clear", {}, {} },
    };

    for (const auto& c : cases)
    {
        int index = -1, numArgs = -1;
        console->getIndexAndNumArgsForFunction (c.method, index, numArgs);
        ASSERT_EQ (numArgs, c.args.size()) << c.method;

        auto args = c.args;
        EXPECT_TRUE (console->callFunction (index, args.getRawDataPointer(), numArgs).isUndefined()) << c.method;

        const auto messages = t.takeConsoleMessages();
        // Joining with a separator makes a second, unexpected message show up as a mismatch.
        EXPECT_EQ (messages.joinIntoString ("|"), c.message) << c.method;
    }

    // clear writes no message; it leaves a request on the handler, set here by the table's last
    // row.
    EXPECT_TRUE (t.mc.getConsoleHandler().isClearRequested());

    juce::Array<juce::Identifier> names;
    console->getAllFunctionNames (names);
    // The table above calls each of these ten names at least once, so a new method needs a row as
    // well as a new count.
    EXPECT_EQ (names.size(), 10);
}

TEST (ScriptingApiConsole, LegalNumbersAndTypeNames)
{
    struct Case
    {
        juce::var value;
        int numFailures;
        const char* typeName;
    };

    // 1e39 is finite as a double but beyond the largest float, about 3.4e38, and 1e-40 lies below
    // the smallest normal float, about 1.2e-38. The text "1e39" fails twice, for being a string
    // and for its converted value, whereas "abc" converts to 0 and fails once.
    const Case cases[] = {
        { 0, 0, "number" },
        { 1.5, 0, "number" },
        { true, 0, "number" },
        { (juce::int64) 1 << 40, 0, "number" },
        { 1e39, 1, "number" },
        { 1e-40, 1, "number" },
        { std::numeric_limits<double>::quiet_NaN(), 1, "number" },
        { "abc", 1, "string" },
        { "1e39", 2, "string" },
        { juce::var(), 1, "void" },
        { juce::var::undefined(), 1, "undefined" },
        { juce::var (new juce::DynamicObject()), 1, "object" },
        { juce::var (juce::Array<juce::var>()), 1, "object" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ScriptingApi::Console::getLegalNumberFailures (c.value).size(), c.numFailures) << c.value.toString();
        EXPECT_EQ (ScriptingApi::Console::getTypeName (c.value), c.typeName) << c.value.toString();
    }

    ScriptingApi::Console console (nullptr);
    console.start();
    const auto first = console.getStartTime();
    // The pause lets the clock move on, so the second start has to replace the first time with a
    // later one.
    juce::Thread::sleep (2);
    console.start();
    EXPECT_GT (console.getStartTime(), first);
}
} // namespace ScriptingApiConsoleTest
