/*
 * Registers script functions on the look-and-feel object that scripts share through the main
 * controller, then calls them from C++ by name. A compile of styleScript fills the object;
 * functionDefined and callDefinedFunction then look names up through the same controller and
 * answer false or an empty var when no function can run. The tests cover replaced and failing
 * functions, a script lock held by another thread, and a recompile that keeps the object while
 * dropping its functions.
 */
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/ScriptedLookAndFeel.h"

#include <thread>

namespace ScriptedLookAndFeelTest
{
using namespace ovra;
using namespace ovra::test;
using Object = ScriptingObjects::ScriptedLookAndFeel;

// Holds the kinds of registration the tests need: a number in place of a function, two functions
// under one name, and a function that compiles but fails when called because it uses an undefined
// name.
const char* const styleScript = "const var laf = Engine.createGlobalScriptLookAndFeel();\n"
                                "const var again = Engine.createGlobalScriptLookAndFeel();\n"
                                "laf.registerFunction(\"drawRotarySlider\", 5);\n"
                                "laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { obj.fontSize = 1; return obj; });\n"
                                "laf.registerFunction(\"getAlertWindowMarkdownStyleData\", function(obj) { obj.fontSize = 20; obj.textColour = Colours.red; return obj; });\n"
                                "laf.registerFunction(\"drawComboBox\", function(g, obj) { return notDefinedAnywhere(obj); });\n";

juce::var styleObject()
{
    // Each call gets a fresh object, since the script function writes into the one it receives.
    // The starting 14 differs from the 1 and 20 set by the two functions, so the result shows
    // which of them ran.
    auto* o = new juce::DynamicObject();
    o->setProperty ("fontSize", 14);
    o->setProperty ("textColour", 0);
    return juce::var (o);
}

TEST (ScriptedLookAndFeel, OneObjectPerMainControllerWhoseFunctionsAnswerThroughCallDefinedFunction)
{
    ApiScriptTree t;
    const auto outcome = t.compile (styleScript);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

    auto* current = Object::getCurrent (t.mc);
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (t.eval ("laf").getObject(), current);
    EXPECT_EQ (t.eval ("again").getObject(), current);

    // The name was registered with the number 5, which does not count as a function.
    EXPECT_FALSE (Object::functionDefined (t.mc, "drawRotarySlider"));
    EXPECT_TRUE (Object::functionDefined (t.mc, "drawComboBox"));
    EXPECT_FALSE (Object::functionDefined (t.mc, "drawToggleButton"));

    // The second function replaced the first.
    const auto style = Object::callDefinedFunction (t.mc, "getAlertWindowMarkdownStyleData", styleObject());
    EXPECT_EQ ((int) style["fontSize"], 20);
    EXPECT_EQ ((juce::int64) style["textColour"], (juce::int64) 0xFFFF0000);

    // An error inside the function gives the empty var.
    EXPECT_TRUE (Object::callDefinedFunction (t.mc, "drawComboBox", styleObject()).isVoid());
    EXPECT_TRUE (Object::callDefinedFunction (t.mc, "drawToggleButton", styleObject()).isVoid());

    // The font starts as JUCE's default at 14.
    EXPECT_EQ (current->getFont(), juce::Font (14.0f));
    ASSERT_TRUE (t.run ("laf.setGlobalFont(\"Oxygen\", 18);").wasOk());
    EXPECT_EQ (current->getFont().getHeight(), 18.0f);
}

TEST (ScriptedLookAndFeel, ABusyInterpreterLeavesTheDrawingToTheBaseLookAndFeel)
{
    ApiScriptTree t;
    const auto outcome = t.compile (styleScript);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();

    std::atomic<bool> held { false }, release { false };
    std::thread busy ([&]
    {
        auto& lock = LockHelpers::getLockUnchecked (&t.mc, LockHelpers::ScriptLock);
        const juce::ScopedLock sl (lock);
        held.store (true);

        while (! release.load())
            juce::Thread::sleep (1);
    });

    // Without this wait the calls below could run before the other thread has taken the lock.
    while (! held.load())
        juce::Thread::sleep (1);

    // Both calls have to return without waiting for the lock. The other thread lets go of it after
    // release is set below, so a blocking call would hang the test here.
    const auto whileBusy = Object::callDefinedFunction (t.mc, "getAlertWindowMarkdownStyleData", styleObject());
    const bool definedWhileBusy = Object::functionDefined (t.mc, "drawComboBox");
    release.store (true);
    busy.join();

    EXPECT_TRUE (whileBusy.isVoid());
    EXPECT_FALSE (definedWhileBusy);
    EXPECT_EQ ((int) Object::callDefinedFunction (t.mc, "getAlertWindowMarkdownStyleData", styleObject())["fontSize"], 20);
}

TEST (ScriptedLookAndFeel, ARecompileKeepsTheObjectButNotTheOldInterpretersFunctions)
{
    ApiScriptTree t;
    const auto outcome = t.compile (styleScript);
    ASSERT_TRUE (outcome.result.wasOk()) << outcome.result.getErrorMessage();
    auto* first = Object::getCurrent (t.mc);

    // This script fetches the same object again but registers nothing, so a name that is still
    // defined afterwards would come from the earlier compile.
    ASSERT_TRUE (t.compile ("const var laf = Engine.createGlobalScriptLookAndFeel();").result.wasOk());
    EXPECT_EQ (Object::getCurrent (t.mc), first);
    EXPECT_FALSE (Object::functionDefined (t.mc, "getAlertWindowMarkdownStyleData"));
    EXPECT_TRUE (Object::callDefinedFunction (t.mc, "getAlertWindowMarkdownStyleData", styleObject()).isVoid());

    ASSERT_TRUE (t.run ("laf.registerFunction(\"drawToggleButton\", function(g, obj) {});").wasOk());
    EXPECT_TRUE (Object::functionDefined (t.mc, "drawToggleButton"));
    EXPECT_FALSE (Object::functionDefined (t.mc, "getAlertWindowMarkdownStyleData"));
}
} // namespace ScriptedLookAndFeelTest
