// The global scope: its classes as symbols of the root namespace, log targets, the host's
// buffers and the reset of the buffers when a class scope is made.
#include "jit/compiler/NamespaceHandler.h"
#include "jit/scopes/ClassScope.h"
#include "jit/scopes/GlobalScope.h"

#include <gtest/gtest.h>

namespace GlobalScopeTest
{
using namespace tumo;
using namespace tumo::jit;

// Checks a GlobalScope through small doubles that record what reaches them: one log target stores
// its messages, and one buffer handler counts how often it is told to register. Each test that
// needs a GlobalScope builds its own, so no registered class, target or buffer carries over to the
// next. The buffer test first tries a plain BufferHandler alone, then hands a counting one to the
// scope and creates class scopes to trigger it. The last test reads the records of an object's
// member functions without calling them.
QualifiedId qid (const char* text) { return QualifiedId::fromString (text); }

struct CountingTarget : public DebugHandler
{
    void logMessage (const juce::String& text) override { messages.add (text); }
    juce::StringArray messages;
};

struct CountingBuffers : public BufferHandler
{
    // Asks for table 0 with its own four floats as the initial value. The first call creates the
    // entry and later ones find it, so registrations grows while the number of entries stays at
    // one.
    void registerExternalItems() override { ++registrations; getData (getBufferId (0, true), TypedValue (block (table, 4))); }
    float table[4] = { 1.0f, 2.0f, 3.0f, 4.0f };
    int registrations = 0;
};

TEST (GlobalScope, ClassesAsRootSymbols)
{
    GlobalScope global;
    EXPECT_EQ (global.getScopeType(), BaseScope::Global);
    EXPECT_EQ (global.getNumObjectClasses(), 1);
    EXPECT_NE (global.getGlobalFunctionClass (qid ("Console")), nullptr);
    EXPECT_EQ (global.getGlobalFunctionClass (qid ("Math")), nullptr);   // a sub-class, no object class
    EXPECT_TRUE (global.hasFunction (qid ("Console")));
    EXPECT_TRUE (global.hasFunction (qid ("Math")));
    EXPECT_FALSE (global.hasFunction (qid ("Other::f")));

    NamespaceHandler handler;
    // A nested namespace is made current first, to show that registration puts its symbols in the
    // root and leaves the current namespace as it found it.
    handler.setCurrentNamespace (qid ("A::B"));
    global.registerGlobalSymbols (handler);

    EXPECT_EQ (handler.getCurrentNamespaceId().toString(), "A::B");

    for (const char* id : { "Console", "Math" })
    {
        EXPECT_EQ (handler.getSymbolType (qid (id)), NamespaceHandler::StaticFunctionClass) << id;
        const auto t = handler.getTypeInfo (qid (id), { NamespaceHandler::StaticFunctionClass });
        EXPECT_TRUE (t.isConst);
        EXPECT_FALSE (t.isRef);
        EXPECT_EQ (t.type, Types::Pointer);
    }
}

TEST (GlobalScope, LogTargets)
{
    GlobalScope global;
    CountingTarget kept;
    auto gone = std::make_unique<CountingTarget>();

    // Adding a target twice must not log twice: kept ends up with exactly one "hello". Null
    // targets are accepted and must not break the logging.
    global.addDebugHandler (&kept);
    global.addDebugHandler (&kept);
    global.addDebugHandler (gone.get());
    global.addDebugHandler (nullptr);
    global.addDebugHandler (nullptr);
    // Destroyed while still registered, so logMessage has to notice that the target is gone
    // instead of calling into it.
    gone.reset();

    global.logMessage ("hello");
    EXPECT_EQ (kept.messages, juce::StringArray ("hello"));
}

TEST (GlobalScope, Buffers)
{
    EXPECT_EQ (BufferHandler::getBufferId (3, false).toString(), "AudioFile3");
    EXPECT_EQ (BufferHandler::getBufferId (0, true).toString(), "Table0");

    float first[2] = {}, second[8] = {};
    BufferHandler h;
    const auto a = h.getData ("Table0", TypedValue (block (first, 2)));
    // The id is already taken, so the second block is ignored: both results have size 2 and point
    // at first, not at the 8 floats of second.
    const auto b = h.getData ("Table0", TypedValue (block (second, 8)));
    EXPECT_EQ (h.getNumEntries(), 1);

    for (const auto& v : { a, b })
    {
        EXPECT_EQ (v.getType(), Types::Block);
        EXPECT_EQ (v.toBlock().size(), 2);
        EXPECT_EQ (v.getPointer(), static_cast<void*> (first));
    }

    // Each outermost class scope lets the host register its buffers again; earlier ones stay.
    GlobalScope global;
    auto owned = std::make_unique<CountingBuffers>();
    // Ownership moves to the global scope below, so this plain pointer is kept to read the counter
    // afterwards.
    auto* buffers = owned.get();
    global.setBufferHandler (std::move (owned));
    global.addOptimizationPass ("Inlining");
    global.addOptimizationPass ("Inlining");
    EXPECT_EQ (global.getOptimizationList().size(), 1);

    ClassScope one (&global, qid ("A"));
    ClassScope two (&global, qid ("B"));
    // Its parent is a class scope, so it neither triggers a third registration nor replaces two as
    // the current class scope.
    ClassScope nested (&two, qid ("B::S"));
    EXPECT_EQ (buffers->registrations, 2);
    EXPECT_EQ (buffers->getNumEntries(), 1);
    EXPECT_EQ (global.getCurrentClassScope(), &two);
    // The empty value is not used as a default here, since the entry exists: the 4 floats of the
    // table come back.
    EXPECT_EQ (global.getBufferHandler().getData ("Table0", {}).toBlock().size(), 4);
}

struct TestObject : public JitCallableObject
{
    TestObject() : JitCallableObject (QualifiedId::fromString ("Thing")) {}

    void registerAllObjectFunctions (GlobalScope*) override
    {
        addFunction (createMemberFunction (Types::Float, "mix", { Types::Float, Types::Integer }));
        // Set between the two registrations on purpose: the call text takes the name as it is when
        // createMemberFunction runs, so mix gets ".mix()" and reset gets "thing.reset()".
        objectName = "thing";
        addFunction (createMemberFunction (Types::Void, "reset", {}));
    }
};

TEST (GlobalScope, MemberFunctionsOfObjectClasses)
{
    TestObject o;
    o.registerAllObjectFunctions (nullptr);
    ASSERT_EQ (o.getNumFunctions(), 2);

    const auto* mix = o.getFunction (0);
    EXPECT_EQ (mix->id.toString(), "Thing::mix");
    EXPECT_EQ (mix->objectPointer, static_cast<void*> (&o));
    EXPECT_EQ (mix->functionPointer, nullptr);
    EXPECT_EQ (mix->codeToInsert, ".mix()");
    EXPECT_EQ (mix->returnType.type, Types::Float);
    ASSERT_EQ (mix->args.size(), 2);
    // Parameters are named by their index from zero, so the second one is Param1.
    EXPECT_EQ (mix->args[1].id.toString(), "Thing::mix::Param1");
    EXPECT_EQ (mix->args[1].typeInfo.type, Types::Integer);
    EXPECT_EQ (o.getFunction (1)->codeToInsert, "thing.reset()");
}

} // namespace GlobalScopeTest
