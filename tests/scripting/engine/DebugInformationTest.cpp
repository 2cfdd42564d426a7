/*
 * Tests the records an engine builds about its variables, functions and objects for debugging
 * displays. A script is executed first, then rebuildDebugInformation() makes the list, and the
 * tests read it by index, by name or through token lookups and hover texts. Records are handled as
 * plain pointers that the engine's list owns, so what they point to is tied to the life of that
 * list; the last test examines that across threads.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "tests/support/JobThread.h"
#include "tests/support/MessageLoop.h"

#include "scripting/api/ApiClass.h"

namespace ovra::test
{

// Joins the records as "type number:name" in list order, so a single comparison covers the order,
// the kinds and the namespace prefixes.
static juce::String listing (const OvraJavascriptEngine& engine)
{
    juce::StringArray lines;

    for (int i = 0; i < engine.getNumDebugObjects(); ++i)
    {
        auto* r = engine.getDebugInformation (i);
        lines.add (juce::String (r->getType()) + ":" + r->getTextForName());
    }

    return lines.joinIntoString (" ");
}

// Returns the first record with exactly this name, or null. Names can repeat: the first test has
// two records called g, and the earlier one, the global, is found. The caller does not own the
// result.
static DebugInformationBase* findRecord (const OvraJavascriptEngine& engine, const juce::String& name)
{
    for (int i = 0; i < engine.getNumDebugObjects(); ++i)
        if (auto* r = engine.getDebugInformation (i); r->getTextForName() == name)
            return r;

    return nullptr;
}

/** An API class that tells when it is gone, with texts of its own. */
struct Probe : public ApiClass
{
    // The flag is optional; when given, it must outlive the object, because the destructor writes
    // to it.
    explicit Probe (std::atomic<bool>* goneFlag = nullptr) : ApiClass (0), gone (goneFlag) {}
    ~Probe() override
    {
        if (gone != nullptr)
            gone->store (true);
    }

    juce::Identifier getObjectName() const override { return "Probe"; }
    juce::String getDebugDataType() const override { return "Tool"; }
    juce::String getDebugValue() const override { return "on"; }

    std::atomic<bool>* gone;
};

TEST (ScriptDebugInformation, RecordsInTheirOrderWithKindsAndNamespacePrefixes)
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

    // The number before each colon is the record's type, for example 2 for constants and 3 for
    // inline functions, whose names include their parameters. Members of N follow the record of N
    // itself and carry its prefix.
    EXPECT_EQ (listing (engine),
               "2:c 0:r 6:Math 4:g 1:Array 1:String 1:v "
               "8:N 0:N.a 0:N.b 3:N.f(x) 2:N.k1 2:N.k2 2:N.k3 3:root1() 5:onNoteOn() 0:g 0:event");

    // Variables at fixed places read the live value; the records carry where they were declared.
    auto* reg = findRecord (engine, "r");
    ASSERT_NE (reg, nullptr);
    EXPECT_EQ (reg->getTextForDataType(), "int");
    EXPECT_EQ (reg->getTextForValue(), "2");
    EXPECT_EQ (reg->getTextForType(), "int");
    ASSERT_TRUE (engine.execute ("r = 7;", false).wasOk());
    // The record was fetched before the assignment and no rebuild has happened since, so a value
    // copied at rebuild time would still show 2.
    EXPECT_EQ (reg->getTextForValue(), "7");
    // The name starts at character 21, four after the keyword reg at 17, so a location pointing at
    // the start of the statement would fail.
    EXPECT_EQ (reg->getLocation().charNumber, juce::String (script).indexOf ("r = 2")) << "the place of the name";

    auto* ns = findRecord (engine, "N");
    ASSERT_NE (ns, nullptr);
    EXPECT_EQ (ns->getTextForDataType(), "Namespace");
    EXPECT_EQ (ns->getTextForType(), "undefined") << "object records watch no value";
    ASSERT_NE (ns->getObject(), nullptr);
    EXPECT_EQ (ns->getObject()->getLocation().charNumber, juce::String (script).indexOf ("N {"));

    auto* callback = findRecord (engine, "onNoteOn()");
    ASSERT_NE (callback, nullptr);
    EXPECT_EQ (callback->getTextForDataType(), "Callback");
    EXPECT_EQ (getVarType (juce::var (dynamic_cast<juce::DynamicObject*> (callback->getObject()))), "Callback");

    // The value is still 4 because onNoteOn, which would set it to 5, is only defined and never
    // called.
    EXPECT_EQ (findRecord (engine, "v")->getTextForValue(), "4");
    EXPECT_EQ (findRecord (engine, "g")->getTextForDataType(), "int") << "the global, not the graphics record";
    // Indices just outside the range at both ends give null instead of a record.
    EXPECT_EQ (engine.getDebugInformation (-1), nullptr);
    EXPECT_EQ (engine.getDebugInformation (engine.getNumDebugObjects()), nullptr);

    // Clearing empties the list, so the record pointers taken above are not used after this point.
    engine.clearDebugInformation();
    EXPECT_EQ (engine.getNumDebugObjects(), 0);
}

/** A script object with texts of its own. */
struct Tool : public juce::DynamicObject,
              public DebugableObjectBase
{
    // The object calls itself Probe although it is registered as Tool, which lets the test tell a
    // lookup by the object's own name from one by evaluating a script name.
    juce::Identifier getObjectName() const override { return "Probe"; }
    juce::String getDebugDataType() const override { return "Tool"; }
    juce::String getDebugValue() const override { return "on"; }
};

TEST (ScriptDebugInformation, LookupsAndHoverTextsByToken)
{
    OvraJavascriptEngine engine;
    engine.setGlobalObject ("Tool", new Tool());
    ASSERT_TRUE (engine.execute ("var list = [1, 2];\nvar text = \"abc\";\nreg p = Tool;\nreg r = 7;\nconst var x = 5;").wasOk());
    engine.rebuildDebugInformation();

    // The default lookup by object name, then by what the token evaluates to.
    auto* probe = engine.getDebugObject ("Probe");
    ASSERT_NE (probe, nullptr);
    // No object is named p, so this goes through evaluation and must arrive at the very same
    // object, not at a copy or wrapper.
    EXPECT_EQ (engine.getDebugObject ("p"), probe);

    auto* array = engine.getDebugObject ("list");
    ASSERT_NE (array, nullptr);
    // Arrays and texts are not debug objects themselves, yet the lookup hands back an object that
    // is named after their type.
    EXPECT_EQ (array->getObjectName().toString(), "Array");
    auto* string = engine.getDebugObject ("text");
    ASSERT_NE (string, nullptr);
    EXPECT_EQ (string->getObjectName().toString(), "String");

    EXPECT_EQ (engine.getDebugObject (""), nullptr);
    EXPECT_EQ (engine.getDebugObject ("x"), nullptr) << "a number is no object";
    EXPECT_EQ (engine.getDebugObject ("nothing +"), nullptr) << "a failing evaluation";

    // The engine's hover text is the token and the value's text ...
    EXPECT_EQ (engine.getHoverString ("r"), "r: 7");
    EXPECT_EQ (engine.getHoverString ("7"), "");
    // An expression that cannot be evaluated gives an empty hover text, with no error reaching the
    // caller.
    EXPECT_EQ (engine.getHoverString ("r +"), "");

    // ... and the provider's default one is type, name and value of the object the token finds.
    EXPECT_EQ (engine.ApiProviderBase::getHoverString ("p"), "Tool Probe: on");
    EXPECT_EQ (engine.ApiProviderBase::getHoverString ("r"), "");
    EXPECT_EQ (engine.getNumSkippedInspections(), 0);
}

/** A rebuild away from the message thread leaves the old records (and what they show) to the
    message thread, which may still be reading them: even the engine's destruction does not free
    them under it. */
TEST (ScriptDebugInformation, OldRecordsAreReleasedOnTheMessageThread)
{
    // Atomic because the probe may be destroyed on another thread than the one reading the flag,
    // and declared before the engine so that it outlives it.
    std::atomic<bool> probeGone { false };
    auto engine = std::make_unique<OvraJavascriptEngine>();
    engine->registerApiClass (new Probe (&probeGone));
    ASSERT_TRUE (engine->execute ("namespace N { const var k = 1; }").wasOk());
    engine->rebuildDebugInformation();

    // Both pointers are taken before the rebuild, so from here on they refer to records of the old
    // list.
    auto* probeRecord = findRecord (*engine, "Probe");
    auto* namespaceRecord = findRecord (*engine, "N");
    ASSERT_NE (probeRecord, nullptr);
    ASSERT_NE (namespaceRecord, nullptr);

    JobThread scripting ("Scripting");
    // The checks below depend on call() returning only after the job has run.
    scripting.call ([&] { engine->rebuildDebugInformation(); });
    EXPECT_NE (engine->getDebugInformation (0), nullptr);
    EXPECT_EQ (probeRecord->getTextForName(), "Probe") << "the old record still answers";

    // The engine is destroyed on the scripting thread, and afterwards the test may touch only the
    // old records, not the engine.
    scripting.call ([&] { engine.reset(); });
    // The message loop has not run since the rebuild, so the old list must still be waiting for
    // release, and reading its records is still valid.
    EXPECT_FALSE (probeGone.load()) << "the old list keeps its objects alive";
    EXPECT_EQ (probeRecord->getTextForDataType(), "Tool");
    EXPECT_EQ (namespaceRecord->getTextForName(), "N");

    // Running the loop lets the pending release happen, which destroys the probe and sets the
    // flag. The record pointers must not be used after this.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return probeGone.load(); }));
}

} // namespace ovra::test
