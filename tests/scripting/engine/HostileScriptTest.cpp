#include "tests/scripting/engine/ScriptTestHelpers.h"

namespace ovra::test
{

namespace
{
juce::String repeated (const juce::String& head, const juce::String& link, int count)
{
    juce::MemoryOutputStream s;
    s << head;

    for (int i = 0; i < count; ++i)
        s << link;

    return s.toString();
}
} // namespace

// Scripts a damaged or hostile file may hold: each ends in an error instead of reading past
// the text or exhausting the native stack.
TEST (HostileScripts, EndInLocatedErrors)
{
    const char commentWithTruncatedSequence[] = { '/', '*', (char) 0xea };

    struct Case
    {
        juce::String script;
        juce::String expectedError;
    };

    const std::vector<Case> cases = {
        { juce::String::fromUTF8 (commentWithTruncatedSequence, 3), "Unterminated '/*' comment" },
        { juce::String::fromUTF8 ("// \xea", 4) + "\nvar x = ;", "Found ';' when expecting an expression" },
        { repeated ("var x = 1", " + 1", 100000) + ";", "Script nesting too deep" },
        { repeated ("var x = 1", " - 1", 100000) + ";", "Script nesting too deep" },
        { repeated ("var x = 1", " && 1", 100000) + ";", "Script nesting too deep" },
        { repeated ("var a = {}; var x = a", ".a", 100000) + ";", "Script nesting too deep" },
        { repeated ("var a = [0]; var x = a", "[0]", 100000) + ";", "Script nesting too deep" },
        { repeated ("function f() { return f; } var x = f", "()", 100000) + ";", "Script nesting too deep" },
        { "var a = []; var b = [];\nfor (i = 0; i < 100000; i++) { a = [a]; b = [b]; }\nvar x = a == b;",
          "Arrays nested more than 200 levels deep cannot be compared" },
        { "var a = []; var b = [];\nfor (i = 0; i < 100000; i++) { a = [a]; b = [b]; }\nvar x = [b].contains (a);",
          "Arrays nested more than 200 levels deep cannot be compared" },
    };

    for (auto& c : cases)
    {
        // Each case ends in its own error long before any limit; a limit near the normal run time
        // would turn a loaded machine's slowness into a time-out instead.
        OvraJavascriptEngine engine;
        engine.executionTimeLimit = 120.0;
        auto r = engine.execute (c.script);
        ASSERT_TRUE (r.failed()) << c.script.substring (0, 60);
        EXPECT_TRUE (r.getErrorMessage().startsWith ("Line ")) << r.getErrorMessage();
        EXPECT_TRUE (r.getErrorMessage().contains (": " + juce::String (c.expectedError))) << r.getErrorMessage();
    }
}

TEST (HostileScripts, ChainsBelowTheLimitStillRun)
{
    OvraJavascriptEngine engine;
    EXPECT_EQ ((int) run (engine, repeated ("var x = 0", " + 1", 300) + ";", "x"), 300);
    EXPECT_EQ ((int) run (engine, "var a = [[[[[[1]]]]]]; var b = [[[[[[1]]]]]];", "a == b ? 1 : 0"), 1);
}

TEST (HostileScripts, RoundingOutOfRangeValuesIsDefined)
{
    OvraJavascriptEngine engine;
    EXPECT_EQ (describe (run (engine, "", "Math.round(1e308 * 10)")), "double:inf");
    EXPECT_EQ (describe (run (engine, "", "Math.round(-1e308 * 10)")), "double:-inf");
    EXPECT_EQ (describe (run (engine, "", "Math.round(5e9 + 0.4)")), "double:5000000000");
    EXPECT_EQ (describe (run (engine, "", "Math.round(2.5)")), "int:2");
}

// Objects that refer to themselves are released with the engine: nothing the script made outlives it.
TEST (HostileScripts, CyclesAreReleasedWithTheEngine)
{
    juce::DynamicObject::Ptr probe (new juce::DynamicObject());
    juce::DynamicObject::Ptr shared (new juce::DynamicObject());

    {
        OvraJavascriptEngine engine;
        engine.setGlobalObject ("probe", probe.get());
        engine.setGlobalObject ("shared", shared.get());
        ASSERT_TRUE (engine.execute ("var o = {}; o.self = o; o.p = probe;\n"
                                     "var a = [probe]; a.push (a); var b = {x: [a, o]}; b.x.push (b);\n"
                                     "var deep = []; for (i = 0; i < 100000; i++) deep = [deep, probe];\n"
                                     "deep.push (deep);\n"
                                     "var kept = {q: probe}; kept.me = kept; shared.kept = kept;").wasOk());
    }

    // The object the shared one still holds stays whole; everything else let go of the probe.
    auto kept = shared->getProperty ("kept");
    ASSERT_TRUE (kept.isObject());
    EXPECT_EQ (kept.getProperty ("q", {}).getObject(), probe.get());
    EXPECT_EQ (probe->getReferenceCount(), 2);

    // Break the test's own cycle so it does not leak either.
    kept.getDynamicObject()->clear();
    shared->clear();
    EXPECT_EQ (probe->getReferenceCount(), 1);
}

// One operation whose cost doubles each time still stops the script near its time limit.
TEST (HostileScripts, GrowingStringsStopTheScript)
{
    for (auto* script : { "var s = \"ab\"; while (true) s = s + s;", "var s = \"ab\"; while (true) s += s;",
                          "var s = \"ab\"; while (true) s = s.concat (s, s);" })
    {
        OvraJavascriptEngine engine;
        engine.executionTimeLimit = 1.0;
        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto r = engine.execute (script);
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

        ASSERT_TRUE (r.failed()) << script;
        EXPECT_TRUE (r.getErrorMessage().contains (": Execution timed out") || r.getErrorMessage().contains (": String too long"))
            << r.getErrorMessage();
        EXPECT_LT (elapsed, 3000.0) << script;
    }
}

} // namespace ovra::test
