/*
 * Exercises C++ objects that scripts can call: handles to removable modules, a timer, function
 * descriptions and an API method that stops at a breakpoint. The fakes carry a plain flag that a
 * test flips between script calls, and the effect is read from the script result, the object
 * itself or the owner's recorded messages. The breakpoint test instead follows an exception from a
 * native method to the listener, the error text and the variables left readable afterwards.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "scripting/engine/ScriptingObject.h"

namespace ovra::test
{

/** A module handle whose module can be removed. */
struct FakeHandle : public ConstScriptingObject
{
    FakeHandle (ScriptObjectOwner* owner) : ConstScriptingObject (owner, 1)
    {
        addConstant ("LEVEL", 3);
        // The lambda captures nothing and gets its object as self. The cast is valid because the
        // function is registered on, and called for, a FakeHandle.
        addFunction ("getValue", [] (ApiClass* self) -> juce::var
        {
            auto* h = static_cast<FakeHandle*> (self);

            // With exists false this check reports the missing module to the engine's owner and
            // the script gets undefined instead of a stale value.
            if (! h->checkValidObject())
                return juce::var::undefined();

            return h->value;
        });
    }

    juce::Identifier getObjectName() const override { return "Modulator"; }
    // Both answers derive from one flag, so they cannot contradict each other when a test flips
    // it.
    bool objectExists() const override { return exists; }
    bool objectDeleted() const override { return ! exists; }

    bool exists = true;
    int value = 42;
};

struct FakeTimer : public DynamicScriptingObject
{
    using DynamicScriptingObject::DynamicScriptingObject;
    juce::Identifier getObjectName() const override { return "Timer"; }
    bool objectDeleted() const override { return false; }
    bool objectExists() const override { return alive; }
    bool alive = true;
};

TEST (ScriptingObjects, HandlesOfRemovedModulesReturnTheirEmptyResult)
{
    // Declared before the engine, which holds a pointer to it, so that it is destroyed after the
    // engine.
    RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    ScriptObjectOwner processor;

    juce::ReferenceCountedObjectPtr<FakeHandle> handle (new FakeHandle (&processor));
    engine.setGlobalObject ("holder", new juce::DynamicObject());
    ASSERT_TRUE (engine.execute ("const var m = 0;").wasOk());
    engine.getRoot();

    auto* h = handle.get();
    h->name = "LFO1";
    EXPECT_EQ (h->getInstanceName().toString(), "LFO1");
    // Without a name of its own, the instance name falls back to getObjectName().
    h->name = {};
    EXPECT_EQ (h->getInstanceName().toString(), "Modulator");

    // Reached through a constant, the method is bound by index and the constant by name.
    auto script = "const var mod = holder.handle;\nvar v = mod.getValue();\nvar level = mod.LEVEL;";
    // The property has to be set before the script runs, because the script reads holder.handle
    // into its constant at that point.
    engine.evaluate ("holder").getDynamicObject()->setProperty ("handle", juce::var (h));
    EXPECT_EQ (describe (run (engine, script, "[v, level]")), "array:[42, 3]");

    // The script is not run again: the constant mod still refers to the same handle, and only the
    // check made during the call changes the outcome.
    h->exists = false;
    h->name = "LFO1";
    EXPECT_TRUE (engine.evaluate ("mod.getValue()").isUndefined());
    EXPECT_TRUE (owner.messages.contains ("Modulator LFO1 does not exist."));

    EXPECT_EQ (handle->getScriptProcessor(), &processor);
}

TEST (ScriptingObjects, OwnersAreHeldWeaklyAndTimersAnswerExists)
{
    OvraJavascriptEngine engine;
    auto processor = std::make_unique<ScriptObjectOwner>();
    juce::ReferenceCountedObjectPtr<FakeTimer> timer (new FakeTimer (processor.get()));
    engine.setGlobalObject ("t", timer.get());

    EXPECT_EQ (describe (engine.evaluate ("t.exists()")), "bool:true");
    timer->alive = false;
    EXPECT_EQ (describe (engine.evaluate ("t.exists()")), "bool:false");

    // This destroys the only owner. The timer must then answer null rather than keep a dangling
    // pointer or prolong the owner's life.
    processor.reset();
    EXPECT_EQ (timer->getScriptProcessor(), nullptr);
}

TEST (ScriptingObjects, FunctionDescriptionRuns)
{
    auto s = createFunctionDescription ("Adds.", { "a", "b" });
    EXPECT_EQ (s.getText(), "Description: Adds.\nParameters: a, b");
    ASSERT_EQ (s.getNumAttributes(), 6);
    EXPECT_EQ (s.getAttribute (3).colour, juce::Colours::darkblue);
    EXPECT_EQ (s.getAttribute (5).colour, juce::Colours::darkblue);
    // An empty parameter list still leaves the label, with nothing after it.
    EXPECT_EQ (createFunctionDescription ("None.", {}).getText(), "Description: None.\nParameters: ");
}

TEST (ScriptingObjects, BreakpointsReachTheListenersWithTheirLocals)
{
    struct BreakingApi : public ApiClass
    {
        BreakingApi() : ApiClass (0)
        {
            // The breakpoint leaves the native function as a C++ exception, which the engine turns
            // into a failed result. Its index counts from 0 while the message counts from 1, so
            // index 0 reads "Breakpoint 1".
            addFunction ("stopHere", [] (ApiClass*) -> juce::var
            {
                OvraJavascriptEngine::Breakpoint bp;
                bp.index = 0;
                bp.lineNumber = 3;
                bp.columnNumber = 2;
                throw bp;
            });
        }

        juce::Identifier getObjectName() const override { return "Debug"; }
    };

    struct Listener : public OvraJavascriptEngine::Breakpoint::Listener
    {
        void onBreakpointHit (int index) override { hits.add (index); }
        juce::Array<int> hits;
    };

    OvraJavascriptEngine engine;
    Listener listener;
    engine.addBreakpointListener (&listener);
    engine.registerApiClass (new BreakingApi());
    engine.addCallback ("onNoteOn", 1, 1.0);

    ASSERT_TRUE (engine.execute ("function onNoteOn(note) { local l = note + 1; Debug.stopHere(); }\n"
                                 "inline function f(a) { Debug.stopHere(); }").wasOk());

    engine.setCallbackParameter (0, 0, 60);
    juce::Result r = juce::Result::ok();
    engine.executeCallback (0, &r);
    EXPECT_EQ (r.getErrorMessage(), "onNoteOn() - Line 3, column 2: Breakpoint 1 was hit ");
    EXPECT_EQ (listener.hits.size(), 1);
    // Arguments and locals stay readable after the callback has stopped: note is 60, so l is 61.
    EXPECT_EQ (describe (engine.evaluate ("[args.note, locals.l]")), "array:[60, 61]");

    engine.executeFunctionObject (engine.getInlineFunction ("f"), { 7 }, &r);
    EXPECT_EQ (r.getErrorMessage(), "Line 3, column 2: Breakpoint 1 was hit ");
    // The second hit replaces the values of the first, so args now belongs to f. The kind is int
    // because the 7 came from C++; whole-number literals in scripts are int64.
    EXPECT_EQ (describe (engine.evaluate ("args.a")), "int:7");
    EXPECT_EQ (listener.hits.size(), 2);
}

} // namespace ovra::test
