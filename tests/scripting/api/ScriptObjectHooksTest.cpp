/*
 * Tests what script objects and the engine offer to the code around them: argument and validity
 * checks, finding objects by name for debugging, telling editors about a rebuild, and the order of
 * the engine's teardown. Small local subclasses answer the virtual calls, and the results are seen
 * in the console queue, a list of recorded messages, a counter or a shared event log. Debug
 * information has to be rebuilt after a script has run and before objects are looked up by name.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/ScriptCallArguments.h"
#include "scripting/engine/ScriptingObject.h"
#include "vq_core/main/CodeHandler.h"

namespace ScriptObjectHooksTest
{
using namespace ovra;

/** A script processor as far as its objects see it: a processor of a real main controller. */
struct ProcessorOwner : public ScriptObjectOwner
{
    explicit ProcessorOwner (Processor* p) : processor (p) {}
    Processor* getOwnerAsProcessor() override { return processor; }
    // Not owned: the controller holding the processor has to outlive this object, so the test
    // declares it first.
    Processor* processor;
};

// A script object whose type name and internal flag the test picks. It overrides nothing about its
// validity, so checkValidObject reports it as not existing.
struct Handle : public ConstScriptingObject
{
    Handle (ScriptObjectOwner* owner, const juce::Identifier& type, bool internal)
        : ConstScriptingObject (owner, 0), objectType (type), internalObject (internal) {}

    juce::Identifier getObjectName() const override { return objectType; }
    bool isHiddenFromAutocomplete() const override { return internalObject; }

    juce::Identifier objectType;
    bool internalObject;
};

// Removes the messages it returns, so a second call would give only newer ones.
juce::StringArray drainConsole (MainController& mc)
{
    juce::StringArray texts;
    MainController::CodeHandler::ConsoleMessage m;

    while (mc.getConsoleHandler().popMessage (m))
        texts.add (MainController::CodeHandler::getDisplayText (m));

    return texts;
}

// The checks return a result and do not throw. Six of them are made here and only the four failing
// ones leave a message, so the final list also shows that passing checks stay silent.
TEST (ScriptObjectChecks, MisuseIsReportedToTheConsoleAndTheCallGoesOn)
{
    test::AudioTestController mc (false);
    ProcessorOwner owner (mc.root.get());
    Handle h (&owner, "Handle", false);
    EXPECT_EQ (h.getProcessor(), mc.root.get());

    EXPECT_TRUE (h.checkArguments ("external call", 2, 2));
    EXPECT_FALSE (h.checkArguments ("external call", 1, 2));

    juce::var defined[] = { 1, 2 };
    // Two undefined values, but only the first is reported: the result is index 1 and a single
    // message is written. A result of -1 means that all arguments are defined.
    juce::var withUndefined[] = { 1, juce::var::undefined(), juce::var::undefined() };
    EXPECT_EQ (h.checkValidArguments (ScriptCallArguments ({}, defined, 2)), -1);
    EXPECT_EQ (h.checkValidArguments (ScriptCallArguments ({}, withUndefined, 3)), 1);

    h.reportIllegalCall ("Message.getNoteNumber()", "midi");
    EXPECT_FALSE (h.checkValidObject());

    EXPECT_EQ (drainConsole (mc), juce::StringArray ({ "Master Chain: Call to external call - Too few arguments: 1, (Expected: 2)",
                                                       "Master Chain: Argument 1 is undefined!",
                                                       "Master Chain: Call of Message.getNoteNumber() outside of midi callback",
                                                       "Master Chain: Handle Handle does not exist." }));
}

TEST (ScriptObjectChecks, ObjectsWithoutAProcessorReportToTheRunningEngine)
{
    struct Checker : public ConstScriptingObject
    {
        // Without an owner there is no processor whose console could take the message, so it has
        // to go to the engine that is running the call.
        Checker() : ConstScriptingObject (nullptr, 0)
        {
            // The function gets the object as its base class. The cast back is valid because a
            // Checker registers it only for itself.
            addFunction ("check", [] (ApiClass* a) -> juce::var
            {
                return static_cast<Checker*> (a)->checkArguments ("check", 0, 1);
            });
        }

        juce::Identifier getObjectName() const override { return "Checker"; }
    };

    test::RecordingOwner engineOwner;
    OvraJavascriptEngine engine (&engineOwner);
    engine.registerApiClass (new Checker());

    // The script carries on after the failed check: the variable is assigned and holds false.
    EXPECT_EQ (test::describe (test::run (engine, "var ok = Checker.check();", "ok")), "bool:false");
    // The text has no processor name in front, unlike the console messages in the test above.
    EXPECT_EQ (engineOwner.messages, juce::StringArray ({ "Call to check - Too few arguments: 0, (Expected: 1)" }));
}

//==============================================================================
TEST (ScriptDebugProvider, ObjectsAreFoundByNameSkippingInternalOnes)
{
    OvraJavascriptEngine engine;
    juce::ReferenceCountedObjectPtr<Handle> internal (new Handle (nullptr, "Tools", true));
    juce::ReferenceCountedObjectPtr<Handle> visible (new Handle (nullptr, "Handle", false));
    // Gives the visible object the type name of the internal one. A search for "Tools" therefore
    // has two candidates and must skip the internal one.
    visible->name = "Tools";

    // A global object brings the two C++ objects into the script, which then binds them to
    // constants of its own.
    engine.setGlobalObject ("holder", new juce::DynamicObject());
    auto* holder = engine.evaluate ("holder").getDynamicObject();
    holder->setProperty ("a", juce::var (internal.get()));
    holder->setProperty ("b", juce::var (visible.get()));
    ASSERT_TRUE (engine.execute ("const var a = holder.a;\nconst var b = holder.b;").wasOk());
    // Must follow the script: the lookups below have to see the constants it has just defined.
    engine.rebuildDebugInformation();

    ApiProviderBase& provider = engine;
    EXPECT_EQ (provider.getDebugObject (""), nullptr);
    EXPECT_EQ (provider.getDebugObject ("Tools"), static_cast<DebugableObjectBase*> (visible.get()));
    // The same object answers to its own name and to its type name.
    EXPECT_EQ (provider.getDebugObject ("Handle"), static_cast<DebugableObjectBase*> (visible.get()));
    EXPECT_EQ (provider.getDebugObject ("Math"), provider.getDebugObject ("Math")); // a registered class
    EXPECT_NE (provider.getDebugObject ("Math"), nullptr);
    EXPECT_EQ (provider.getDebugObject ("Nothing"), nullptr);

    // Without an own mapping every type is white with the letter "U"; the engine has its letters.
    struct Plain : public ApiProviderBase
    {
        int getNumDebugObjects() const override { return 0; }
        DebugInformationBase* getDebugInformation (int) const override { return nullptr; }
    } plain;

    juce::Colour colour;
    char letter = 0;
    plain.getColourAndLetterForType (3, colour, letter);
    EXPECT_EQ (colour.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ (letter, 'U');
    provider.getColourAndLetterForType (3, colour, letter);
    EXPECT_EQ (letter, 'I');
}

TEST (ScriptDebugProvider, RebuildReachesTheEditorsStillAlive)
{
    struct Holder : public ApiProviderBase::Holder
    {
        ApiProviderBase* getProviderBase() override { return &engine; }
        OvraJavascriptEngine engine;
    } holder;

    struct Editor : public ApiProviderBase::ApiComponentBase
    {
        using ApiComponentBase::ApiComponentBase;
        void providerWasRebuilt() override { ++rebuilds; }
        int rebuilds = 0;
    };

    // The editors are declared after the holder and so are destroyed before it.
    Editor kept (&holder);
    kept.registerAtHolder();
    auto gone = std::make_unique<Editor> (&holder);
    // registerAtHolder was called for one editor only, yet both are listed: creating an editor
    // with a holder registers it, and registering again adds no second entry.
    EXPECT_EQ (holder.getRegisteredComponents().size(), 2);

    // Destroyed before the rebuild, so the holder must neither call this editor nor keep counting
    // it.
    gone.reset();
    holder.rebuild();
    EXPECT_EQ (kept.rebuilds, 1);
    EXPECT_EQ (holder.getRegisteredComponents().size(), 1);
}

//==============================================================================
/** The engine's teardown prepares the interface components before it lets go of its API classes,
    and weak references to it are null afterwards. */
TEST (ScriptEngineTeardown, ComponentsArePreparedBeforeTheTablesGo)
{
    // Shared, because the components and the API class write to it from their destructors.
    auto log = std::make_shared<juce::StringArray>();

    struct Component : public juce::ReferenceCountedObject
    {
        Component (juce::String n, std::shared_ptr<juce::StringArray> l) : name (n), events (l) {}
        ~Component() override { events->add ("gone " + name); }
        juce::String name;
        std::shared_ptr<juce::StringArray> events;
    };

    struct Content : public juce::DynamicObject,
                     public OvraJavascriptEngine::ComponentContent
    {
        int getNumComponentsToPrepare() const override { return components.size(); }
        juce::var getComponentToPrepare (int i) const override { return juce::var (components[i].get()); }

        void prepareComponentForRecompile (const juce::var& c) override
        {
            auto* component = dynamic_cast<Component*> (c.getObject());
            // The teardown holds its own reference during the call.
            component->events->add ("prepare " + component->name + " refs " + juce::String (component->getReferenceCount()));
        }

        juce::ReferenceCountedArray<Component> components;
    };

    struct Api : public ApiClass
    {
        explicit Api (std::shared_ptr<juce::StringArray> l) : ApiClass (0), events (l) {}
        ~Api() override { events->add ("api released"); }
        juce::Identifier getObjectName() const override { return "Api"; }
        std::shared_ptr<juce::StringArray> events;
    };

    auto engine = std::make_unique<OvraJavascriptEngine>();
    juce::WeakReference<OvraJavascriptEngine> weak (engine.get());

    // This pointer keeps the content and its components alive beyond the engine, so the comparison
    // at the end sees no "gone" entry.
    juce::DynamicObject::Ptr content (new Content());
    auto& c = dynamic_cast<Content&> (*content);
    c.components.add (new Component ("Knob1", log));
    c.components.add (new Component ("Knob2", log));
    // The only link the engine gets to the components.
    engine->setGlobalObject ("Content", content.get());
    // No other reference to this object is kept, so its destructor marks the moment the engine
    // lets go of its API classes.
    engine->registerApiClass (new Api (log));

    engine.reset();
    EXPECT_EQ (weak.get(), nullptr);
    // Two references each: one from the components array and one from the value passed to
    // prepareComponentForRecompile. Both components come before the release of the API class, in
    // the order they were added.
    EXPECT_EQ (*log, juce::StringArray ({ "prepare Knob1 refs 2", "prepare Knob2 refs 2", "api released" }));
}
} // namespace ScriptObjectHooksTest
