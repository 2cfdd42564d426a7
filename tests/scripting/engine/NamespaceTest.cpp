/*
 * Runs small scripts to pin how names are found and kept: constants, registers, globals,
 * namespaces, callback parameters and included files. Most tests execute a script, then evaluate
 * an expression in the same engine, which still holds what the script declared. Where scripts or
 * messages must pass through the host, a recording owner is handed to the engine; it supplies
 * include texts by path and keeps reported messages. Callbacks and API classes are registered
 * before the script that uses them, since the parser has to know them.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "scripting/api/ApiClass.h"
#include "scripting/engine/ScriptTokeniser.h"

namespace ovra::test
{

/** A tiny API class standing in for the console object, so its calls can be stripped. */
struct FakeConsole : public ApiClass
{
    // The lambda takes one value besides the object, and that is the count the parser holds calls
    // of Console.print to.
    FakeConsole() : ApiClass (0)
    {
        addFunction ("print", [] (ApiClass*, juce::var v) -> juce::var
        {
            ++numPrints;
            return v;
        });
    }

    juce::Identifier getObjectName() const override { return "Console"; }
    // Static, so a test can read it without keeping a pointer to the instance it gave to the
    // engine. The value survives from one test to the next, so it has to be reset before counting.
    static inline int numPrints = 0;
};

TEST (ScriptNamespaces, ConstantsRegistersAndQualifiedNames)
{
    OvraJavascriptEngine engine;
    auto script = "namespace N { const var x = 5; reg r = 2; inline function twice(v) { return v * 2; } var inside = x + N.x; }\n"
                  "const var x = 1;\n"
                  "var outer = [N.x, x, root.x, N.r, N.twice(3)];";
    EXPECT_EQ (describe (run (engine, script, "outer")), "array:[5, 1, 1, 2, 6]");
    // Inside N the bare x means N.x, so the sum is 5 + 5 and not 1 + 5. The var itself is found
    // without a prefix although it was declared in the namespace.
    EXPECT_EQ (describe (engine.evaluate ("inside")), "int64:10");
    EXPECT_EQ (engine.getInlineFunctionNames().joinIntoString (","), "N.twice");
}

TEST (ScriptNamespaces, ConstantStatesThroughCompileAndRun)
{
    OvraJavascriptEngine engine;
    auto script = "var before = c;\nconst var c = 5;\nvar after = c;";
    // The parser already knows c when the first line runs, but its value is not set yet, so before
    // receives the text \"uninitialised\" instead of undefined.
    EXPECT_EQ (describe (run (engine, script, "[before, after]")), "array:[\"uninitialised\", 5]");

    // Constants cannot be assigned.
    RecordingOwner owner;
    OvraJavascriptEngine engine2 (&owner);
    // The refused assignment leaves 3 in place and is reported as a message, which is why this
    // engine needs an owner.
    EXPECT_EQ (describe (run (engine2, "const var k = 3; k = 4;", "k")), "int64:3");
    EXPECT_TRUE (owner.messages.contains ("Can't assign to this expression!"));
}

TEST (ScriptNamespaces, DeclarationListsOnlyRegisterTheFirstName)
{
    OvraJavascriptEngine engine;
    EXPECT_EQ (describe (run (engine, "const var a = 1, b = 2;\nreg r = 0, s = 1;", "[a, b, r, s]")), "array:[1, 2, 0, 1]");
    // b and s became plain variables (root properties), so declaring them as variables again is fine.
    EXPECT_TRUE (engine.execute ("var b = 3; var s = 4;").wasOk());
    // a is a constant, r a register.
    EXPECT_EQ (engine.execute ("var a = 3;").getErrorMessage(), "Line 1, column 5: Identifier a is already defined as const variable ");
    EXPECT_EQ (engine.execute ("var r = 3;").getErrorMessage(), "Line 1, column 5: Identifier r is already defined as register variable ");
}

TEST (ScriptNamespaces, ThirtyThreeRegistersFail)
{
    juce::String script;

    for (int i = 0; i < 33; ++i)
        script << "reg r" << i << " = " << i << ";\n";

    OvraJavascriptEngine engine;
    EXPECT_EQ (engine.execute (script).getErrorMessage(), "Line 33, column 5: root.r32: error at definition ");

    OvraJavascriptEngine engine2;
    // Cutting the text before r32 leaves r0 to r31, and these 32 still fit.
    EXPECT_TRUE (engine2.execute (script.upToLastOccurrenceOf ("reg r32", false, false)).wasOk());
}

TEST (ScriptNamespaces, GlobalsAreSharedAndShadowCallbackParameters)
{
    juce::DynamicObject::Ptr globals (new juce::DynamicObject());

    OvraJavascriptEngine a, b;
    a.setGlobalVariableObject (globals.get());
    b.setGlobalVariableObject (globals.get());
    b.addCallback ("onNoteOn", 1, 1.0);

    ASSERT_TRUE (a.execute ("global g = 7;").wasOk());
    // Only a has run a script so far; b finds g through the object both engines were given.
    EXPECT_EQ (describe (b.evaluate ("g")), "int64:7");

    ASSERT_TRUE (b.execute ("var seen; function onNoteOn(g) { seen = g; }").wasOk());
    b.setCallbackParameter (0, 0, 99);
    juce::Result r = juce::Result::ok();
    b.executeCallback (0, &r);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    // The argument 99 never reaches seen: in the body, g resolves to the shared global 7 before
    // the parameter of the same name.
    EXPECT_EQ (describe (b.evaluate ("seen")), "int64:7");
}

TEST (ScriptNamespaces, CallbacksParametersLocalsAndErrors)
{
    OvraJavascriptEngine engine;
    engine.addCallback ("onInit", 0, 0.0);
    // Order of registration gives the index used below: onInit is 0, onNoteOn is 1. The 2 is the
    // parameter count the script's function has to match.
    engine.addCallback ("onNoteOn", 2, 1.0);

    auto script = "var log = [];\n"
                  "function onNoteOn(note, velocity) {\n"
                  "  local doubled = note * 2;\n"
                  "  log.push(doubled + velocity);\n"
                  "  if (note == 0) [1, [2]].sort();\n"
                  "}\n";
    ASSERT_TRUE (engine.execute (script).wasOk());

    engine.setCallbackParameter (1, 0, 60);
    engine.setCallbackParameter (1, 1, 1);
    juce::Result r = juce::Result::ok();
    engine.executeCallback (1, &r);
    EXPECT_TRUE (r.wasOk());
    // 60 * 2 + 1 gives 121, and log keeps it after the callback has returned.
    EXPECT_EQ (describe (engine.evaluate ("log")), "array:[121]");

    engine.setCallbackParameter (1, 0, 0);
    engine.executeCallback (1, &r);
    // With note at 0 the sort has to compare 1 with [2], which fails. The location names the
    // callback first, and column 31 is the opening parenthesis of the sort call.
    EXPECT_EQ (r.getErrorMessage(), "onNoteOn() - Line 5, column 31: Can't compare arrays or objects ");

    // A callback without a body returns void and leaves the result as it was.
    r = juce::Result::ok();
    EXPECT_TRUE (engine.executeCallback (0, &r).isVoid());
    EXPECT_TRUE (r.wasOk());
    // An index beyond the two registered callbacks also yields void.
    EXPECT_TRUE (engine.executeCallback (7, &r).isVoid());
}

TEST (ScriptNamespaces, ConsoleCallsAreStrippedButOnlyThose)
{
    FakeConsole::numPrints = 0;
    OvraJavascriptEngine engine;
    engine.registerApiClass (new FakeConsole());

    auto script = "Console.print(1);\n"
                  "var s = \"Console\";\n"
                  "var t = Console.print(2) + 1;\n";
    ASSERT_TRUE (engine.execute (script).wasOk());
    EXPECT_EQ (describe (engine.evaluate ("s")), "string:Console");
    EXPECT_EQ (describe (engine.evaluate ("t")), "int64:3");
    // Only the print standing as a statement of its own is removed. The one inside the expression
    // runs, returns 2 and makes t 3, so the count is 1.
    EXPECT_EQ (FakeConsole::numPrints, 1);

    // The argument count of a stripped call is still checked.
    EXPECT_EQ (engine.execute ("Console.print();").getErrorMessage(),
               "Line 1, column 15: Call to Console.print(): argument number mismatch : 0 (Expected : 1) ");
}

TEST (ScriptNamespaces, IncludesAreResolvedDeduplicatedAndLocated)
{
    RecordingOwner owner;
    // The {DEVICE} part of the include path is replaced by Desktop before the owner is asked for
    // the script.
    owner.scripts["Desktop/ui.js"] = "const var fromInclude = 3;\ninline function inc(x) { return x + 1; }\n";
    owner.scripts["lib.js"] = "var libValue = 1;\n\nvar broken = ;\n";
    owner.scripts["a.js"] = "include(\"b.js\");\nvar aLoaded = 1;\n";
    owner.scripts["b.js"] = "include(\"a.js\");\nvar bLoaded = 1;\n";

    OvraJavascriptEngine engine (&owner);
    auto script = "include(\"{DEVICE}/ui.js\");\ninclude(\"{DEVICE}/ui.js\");\nvar r = inc(fromInclude);";
    EXPECT_EQ (describe (run (engine, script, "r")), "int64:4");
    EXPECT_EQ (engine.getNumIncludedFiles(), 1);

    // Files that include each other are followed once.
    OvraJavascriptEngine cyclic (&owner);
    // The request for a.js from within b.js is skipped because that file is already being
    // included, so both variables get set.
    EXPECT_EQ (describe (run (cyclic, "include(\"a.js\");", "[aLoaded, bLoaded]")), "array:[1, 1]");

    // An error inside an included file is located there and recorded.
    OvraJavascriptEngine failing (&owner);
    failing.addCallback ("onInit", 0, 0.0);

    try
    {
        // Calls the root object directly, so the error arrives as an exception with its location
        // still readable; the engine's own execute would return it as a Result.
        failing.getRoot()->execute ("include(\"lib.js\");", true);
        FAIL();
    }
    catch (const OvraJavascriptEngine::RootObject::Error& e)
    {
        EXPECT_EQ (e.getLocationString(), "lib.js (3)");
    }

    EXPECT_EQ (failing.getIncludedFileErrorMessage (0), "Found ';' when expecting an expression");
}

TEST (ScriptNamespaces, AbsoluteIncludesReadFilesOnce)
{
    ScopedTempDir temp;
    auto f = temp.dir.getChildFile ("lib.js");
    ASSERT_TRUE (f.replaceWithText ("var counter = counter + 1;\n"));

    OvraJavascriptEngine engine;
    auto path = f.getFullPathName();
    auto script = "var counter = 0;\ninclude(\"" + path + "\");\ninclude(\"" + path + "\");";
    // Each reading of the file would add one to counter, so 1 shows that the second include was
    // skipped; two readings would give 2.
    EXPECT_EQ (describe (run (engine, script, "counter")), "int64:1");
    EXPECT_EQ (engine.getIncludedFile (0), f);
}

} // namespace ovra::test
