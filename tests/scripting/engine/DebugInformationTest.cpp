#include "tests/scripting/engine/ScriptTestHelpers.h"

namespace ovra::test
{

static juce::String listing (const OvraJavascriptEngine& engine)
{
    juce::StringArray lines;

    for (int i = 0; i < engine.debugObjectCount(); ++i)
    {
        auto e = engine.debugObjectAt (i);
        lines.add (juce::String (e.type) + ":" + e.getDisplayName());
    }

    return lines.joinIntoString (" ");
}

TEST (ScriptDebugInformation, EntriesInTheirOrderWithNamespacePrefixes)
{
    OvraJavascriptEngine engine;
    engine.addCallback ("onInit", 0, 0.0);
    engine.addCallback ("onNoteOn", 0, 1.0);

    auto script = "const var c = 1;\nreg r = 2;\nglobal g = 3;\nvar v = 4;\n"
                  "namespace N { reg a = 1; reg b = 2; inline function f(x) { return x; } const var k1 = 1; const var k2 = 2; const var k3 = 3; }\n"
                  "inline function root1() { return 1; }\n"
                  "function onNoteOn() { v = 5; }\n"
                  "function onInit() {}\n";
    ASSERT_TRUE (engine.execute (script).wasOk());
    engine.rebuildDebugInformation();

    EXPECT_EQ (listing (engine),
               "2:c 0:r 6:Math 4:g 1:Array 1:String 1:v "
               "8:N 0:N.a 0:N.b 3:N.f(x) 2:N.k1 2:N.k2 2:N.k3 3:root1() 5:onNoteOn() 9:g 10:event");

    // Value entries read the live slot.
    auto regEntry = engine.debugObjectAt (1);
    EXPECT_EQ (describe (regEntry.getValue()), "int64:2");
    ASSERT_TRUE (engine.execute ("r = 7;", false).wasOk());
    EXPECT_EQ (describe (regEntry.getValue()), "int64:7");

    engine.clearDebugInformation();
    EXPECT_EQ (engine.debugObjectCount(), 0);
}

} // namespace ovra::test
