/*
 * Registers small wrapper functions and constants on a test object, then looks them up and calls
 * them, both directly and from scripts run by an engine. A registration lands in the table for its
 * argument count, and a lookup hands back a slot index and that count, which together select the
 * wrapper to call. The wrappers write to counters on the object, so a test can tell a call that
 * arrived from one that was refused. Scripts reach the object either as a registered global,
 * resolved while parsing, or as a property of a holder object, resolved when the call runs.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"
#include "tests/support/AllocationCounter.h"
#include "scripting/engine/ScriptingObject.h"

namespace ApiClassTest
{
using namespace ovra;
using ovra::test::describe;
using ovra::test::run;

/** An object with a configurable table: counts and records the calls that reach its wrappers. */
struct Recorder : public ConstScriptingObject
{
    // Passes the number of constants to declare; a constant added beyond that number is dropped.
    explicit Recorder (int numConstants = 0) : ConstScriptingObject (nullptr, numConstants) {}

    juce::Identifier getObjectName() const override { return "Recorder"; }

    // The cast is unchecked, so these wrappers may be registered only on a Recorder or a class
    // derived from it.
    static Recorder& self (ApiClass* a) { return *static_cast<Recorder*> (a); }

    static juce::var one (ApiClass* a, juce::var x)
    {
        // Counting inside the wrapper makes a refused call visible: the counter stays where it was
        // even if the caller got a plausible value back.
        self (a).calls++;
        return x;
    }

    static juce::var zero (ApiClass* a)
    {
        self (a).calls++;
        return "zero";
    }

    static juce::var two (ApiClass* a, juce::var x, juce::var y)
    {
        auto& r = self (a);
        r.calls++;
        // The arguments are kept as they arrive, so a test can see what the engine filled in or
        // cut off when a script passed the wrong number.
        r.lastArgs[0] = x;
        r.lastArgs[1] = y;
        r.numArgsSeen = 2;
        return juce::var();
    }

    // Grows with each wrapper call and is not reset, so a test compares it with the total of its
    // calls so far.
    int calls = 0;
    int numArgsSeen = 0;
    juce::var lastArgs[2];
};

/** The tables an API class offers a real engine, through a global name and through variables. */
TEST (ApiClassTables, FullTablesDropFurtherMethodsOfThatCountOnly)
{
    // Held by a counted pointer because the juce::var given to the engine takes a reference too;
    // an object on the stack would be deleted when the last reference went.
    juce::ReferenceCountedObjectPtr<Recorder> r (new Recorder());

    // A table has 48 slots, so m0 to m47 fill the one for single arguments and m48, the 49th name,
    // is dropped.
    for (int i = 0; i < 49; ++i)
        r->addFunction1 ("m" + juce::String (i), Recorder::one);

    // This goes to the table for no arguments, which is still empty, so the full table beside it
    // does not matter.
    r->addFunction ("zero", Recorder::zero);

    // Both start at 0, a valid result, so the -1 expected below proves that a failed lookup writes
    // both outputs.
    int index = 0, numArgs = 0;
    r->getIndexAndNumArgsForFunction ("m48", index, numArgs);
    EXPECT_EQ (index, -1);
    EXPECT_EQ (numArgs, -1);

    test::RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    engine.setGlobalObject ("holder", new juce::DynamicObject());
    // As a property of a plain object, r is reached through a variable and its methods are looked
    // up by name at run time, unlike the registered global further down.
    engine.evaluate ("holder").getDynamicObject()->setProperty ("r", juce::var (r.get()));

    EXPECT_EQ (describe (run (engine, "const var obj = holder.r;\nvar a = obj.m47(5);\nvar b = obj.m48(6);\nvar c = obj.zero();",
                              "[a, b, c]")),
               "array:[5, null, \"zero\"]");
    // m47 and zero ran; m48 was reported to the owner without reaching a wrapper, and the script
    // carried on to the next statement.
    EXPECT_EQ (r->calls, 2);
    EXPECT_TRUE (owner.messages.contains ("function not found"));

    // Through a registered global the parser refuses the missing method at once.
    engine.registerApiClass (r.get());
    auto result = engine.execute ("Recorder.m48(1);");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.getErrorMessage().contains ("Function / constant not found: Recorder.m48")) << result.getErrorMessage();
    // 3 from the first slot plus 4 from the last usable one gives 7, so both ends of the full
    // table work through the global too.
    EXPECT_EQ (describe (run (engine, "var g = Recorder.m0(3) + Recorder.m47(4);", "g")), "int64:7");
}

// Invalid index and count pairs must yield void before a table or the argument array is read. Only
// slot 0 for one argument is filled: -1 and 48 lie outside the 48 slots, 6 and -1 name no table,
// slot 1 is empty, and slot 0 for no arguments is empty too.
TEST (ApiClassTables, CallsOutsideTheTablesCallNothing)
{
    Recorder r;
    r.addFunction1 ("one", Recorder::one);
    juce::var args[5] = { 1, 2, 3, 4, 5 };

    struct Case { int index, numArgs; };

    for (auto c : { Case { -1, 1 }, Case { 48, 1 }, Case { 0, 6 }, Case { 0, -1 }, Case { 1, 1 }, Case { 0, 0 } })
        EXPECT_TRUE (r.callFunction (c.index, args, c.numArgs).isVoid()) << c.index << ", " << c.numArgs;

    EXPECT_EQ (r.calls, 0);
    // The counterpart with a valid pair: it returns the first argument, so the void results above
    // come from the refusals and not from a broken registration.
    EXPECT_EQ ((int) r.callFunction (0, args, 1), 1);
}

// The search tries one slot in all tables before moving to the next slot. A name registered with
// two argument counts therefore resolves to the lower slot, even when the other table takes fewer
// arguments.
TEST (ApiClassTables, LookupGoesSlotBySlotAcrossTheTables)
{
    Recorder r;
    r.addFunction ("first", Recorder::zero);
    r.addFunction ("same", Recorder::zero);   // slot 1 of the 0-argument table
    r.addFunction1 ("same", Recorder::one);   // slot 0 of the 1-argument table: the lower slot wins
    r.addFunction2 ("pair", Recorder::two);

    int index = 0, numArgs = 0;
    r.getIndexAndNumArgsForFunction ("same", index, numArgs);
    EXPECT_EQ (index, 0);
    EXPECT_EQ (numArgs, 1);

    r.getIndexAndNumArgsForFunction ("pair", index, numArgs);
    EXPECT_EQ (index, 0);
    EXPECT_EQ (numArgs, 2);
}

TEST (ApiClassTables, VariableCallsPassTheRegisteredNumberOfArguments)
{
    juce::ReferenceCountedObjectPtr<Recorder> r (new Recorder());
    r->addFunction2 ("pair", Recorder::two);

    test::RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    engine.setGlobalObject ("holder", new juce::DynamicObject());
    engine.evaluate ("holder").getDynamicObject()->setProperty ("r", juce::var (r.get()));
    ASSERT_TRUE (engine.execute ("var obj = holder.r;").wasOk());

    // The call still goes ahead with one argument missing: the wrapper gets void in its place and
    // the owner gets a message about the mismatch.
    ASSERT_TRUE (engine.execute ("obj.pair(1);").wasOk());
    ASSERT_EQ (r->numArgsSeen, 2);
    EXPECT_EQ ((int) r->lastArgs[0], 1);
    EXPECT_TRUE (r->lastArgs[1].isVoid());
    EXPECT_TRUE (owner.messages.contains ("argument amount mismatch: 1, Expected: 2"));

    // The surplus 9 is cut off and the wrapper sees 7 and 8.
    ASSERT_TRUE (engine.execute ("obj.pair(7, 8, 9);").wasOk());
    EXPECT_EQ (describe (juce::var (juce::Array<juce::var> { r->lastArgs[0], r->lastArgs[1] })), "array:[7, 8]");

    // A name the table lacks calls nothing and yields void.
    EXPECT_TRUE (engine.evaluate ("obj.missing(1)").isVoid());
    EXPECT_EQ (r->calls, 2);
}

TEST (ApiClassTables, ConstantsStayWithinTheDeclaredCountAndNeedHeapOnlyBeyondEight)
{
    {
        // Counting starts before the object is built, so an allocation in the constructor would
        // show.
        test::ScopedAllocationCount count;
        Recorder eight (8);
        EXPECT_EQ (test::allocationCount.load(), 0);
        EXPECT_FALSE (eight.hasHeapConstants());
    }

    {
        test::ScopedAllocationCount count;
        Recorder nine (9);
        EXPECT_EQ (test::allocationCount.load(), 1);
        EXPECT_TRUE (nine.hasHeapConstants());

        // Ten constants are offered to nine places: C0 to C8 take indices 0 to 8 and C9 is
        // dropped, although the storage is on the heap.
        for (int i = 0; i < 10; ++i)
            nine.addConstant ("C" + juce::String (i), i);

        EXPECT_EQ (nine.getConstantIndex ("C8"), 8);
        EXPECT_EQ (nine.getConstantIndex ("C9"), -1);
    }

    juce::ReferenceCountedObjectPtr<Recorder> three (new Recorder (3));

    for (auto* name : { "A", "B", "C", "D" })
        three->addConstant (name, juce::String (name).toLowerCase());

    EXPECT_EQ (three->getNumConstants(), 3);
    EXPECT_EQ (three->getConstantIndex ("D"), -1);
    EXPECT_EQ (three->getConstantName (2).toString(), "C");
    // An index outside the declared count, on either side, gives a null name or a void value
    // instead of reading past the storage.
    EXPECT_TRUE (three->getConstantName (3).isNull());
    EXPECT_TRUE (three->getConstantValue (3).isVoid());
    EXPECT_TRUE (three->getConstantValue (-1).isVoid());

    OvraJavascriptEngine engine;
    engine.setGlobalObject ("holder", new juce::DynamicObject());
    engine.evaluate ("holder").getDynamicObject()->setProperty ("t", juce::var (three.get()));
    EXPECT_EQ (describe (run (engine, "const var t = holder.t;", "[t.A, t.C, t.D]")), "array:[\"a\", \"c\", undefined]");
}

TEST (ApiClassTables, DebuggerListsSortedMethodsAndConstantsInOrder)
{
    Recorder r (2);

    r.addFunction2 ("setValue", Recorder::two);
    r.addFunction ("clear", Recorder::zero);
    r.addFunction1 ("Zoom", Recorder::one);
    r.addFunction1 ("getIndex", Recorder::one);
    r.addConstant ("Zeta", 1);
    r.addConstant ("Alpha", 2);

    juce::Array<juce::Identifier> functions, constants;
    r.getAllFunctionNames (functions);
    r.getAllConstants (constants);

    juce::StringArray f, c;
    for (auto& id : functions) f.add (id.toString());
    for (auto& id : constants) c.add (id.toString());

    // Methods are sorted across the argument tables with case taken into account, so the capital Z
    // comes before every lower-case name. Constants keep the order of registration, since their
    // position is also their index.
    EXPECT_EQ (f.joinIntoString (","), "Zoom,clear,getIndex,setValue");
    EXPECT_EQ (c.joinIntoString (","), "Zeta,Alpha");
    EXPECT_EQ (r.getDebugName(), "Recorder");
    EXPECT_EQ ((int) static_cast<DebugableObjectBase&> (r).getConstantValue (1), 2);
}

/** Objects of one class share their tables, yet each sees only what it registered itself: one
    that registered a shorter list, or a different method at some slot, keeps its own view. */
TEST (ApiClassTables, ObjectsOfOneClassShareTablesButSeeOnlyTheirOwnMethods)
{
    // Local to this test, so no other test creates objects of this class.
    struct Shared : public Recorder
    {
    };

    // Returns "index/argument count", with "-1/-1" for a name the object does not have.
    const auto find = [] (const ApiClass& a, const char* name)
    {
        int index = 0, numArgs = 0;
        a.getIndexAndNumArgsForFunction (name, index, numArgs);
        return juce::String (index) + "/" + juce::String (numArgs);
    };

    Shared full, prefix, other;

    for (auto* name : { "a", "b", "c" })
        full.addFunction1 (name, Recorder::one);

    prefix.addFunction1 ("a", Recorder::one);

    // This object parts from the first one at slot 1, with x in place of b, and meets it again at
    // slot 2 with c.
    other.addFunction1 ("a", Recorder::one);
    other.addFunction1 ("x", Recorder::one);
    other.addFunction1 ("c", Recorder::one);
    other.addFunction ("zero", Recorder::zero);

    // Made after the others: it takes the tables the first object filled.
    Shared late;

    for (auto* name : { "a", "b", "c" })
        late.addFunction1 (name, Recorder::one);

    EXPECT_EQ (find (full, "c"), "2/1");
    EXPECT_EQ (find (full, "x"), "-1/-1");
    EXPECT_EQ (find (full, "zero"), "-1/-1");
    EXPECT_EQ (find (prefix, "a"), "0/1");
    EXPECT_EQ (find (prefix, "b"), "-1/-1") << "a slot the class filled but this object did not";
    EXPECT_EQ (find (other, "x"), "1/1");
    EXPECT_EQ (find (other, "b"), "-1/-1");
    EXPECT_EQ (find (other, "zero"), "0/0");
    EXPECT_EQ (find (late, "b"), "1/1");
    EXPECT_EQ (late.getMethodNames().joinIntoString (","), "a,b,c");
    EXPECT_EQ (prefix.getMethodNames().joinIntoString (","), "a");
    EXPECT_EQ (other.getMethodNames().joinIntoString (","), "a,c,x,zero");

    juce::var args[1] = { 5 };
    // Slot 1 holds b for the class, but this object registered one method, so a call by index is
    // refused just as the lookup by name is.
    EXPECT_TRUE (prefix.callFunction (1, args, 1).isVoid()) << "beyond its own methods";
    EXPECT_EQ ((int) late.callFunction (2, args, 1), 5);
    EXPECT_EQ (late.calls, 1);

    // The tables live outside the objects: an object is a few hundred bytes, not six tables of
    // 48 names and pointers.
    EXPECT_LT (sizeof (ApiClass), (size_t) (ApiClass::numTables * ApiClass::numSlots * sizeof (void*)));
}

/** Global API calls and calls through a constant reference allocate nothing once warmed up. */
TEST (ApiClassTables, CallsFromCallbacksAllocateNothing)
{
    juce::ReferenceCountedObjectPtr<Recorder> r (new Recorder());
    r->addFunction1 ("one", Recorder::one);
    r->addFunction2 ("pair", Recorder::two);

    OvraJavascriptEngine engine;
    engine.registerApiClass (r.get());
    engine.setGlobalObject ("holder", new juce::DynamicObject());
    engine.evaluate ("holder").getDynamicObject()->setProperty ("r", juce::var (r.get()));
    engine.addCallback ("onNoteOn", 0, 1.0);

    // The callback makes three wrapper calls in each of 32 rounds, 96 in all, mixing the global,
    // the constant reference, and integer and double arguments.
    ASSERT_TRUE (engine.execute ("const var obj = holder.r;\nreg s = 0;\n"
                                 "function onNoteOn() { for (i = 0; i < 32; i++) { s = s + Recorder.one(i); obj.pair(i, 2.5); obj.one(1); } }")
                     .wasOk());

    juce::Result result = juce::Result::ok();
    // This first run is the warm-up and must come before the counting starts.
    engine.executeCallback (0, &result);
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

    test::ScopedAllocationCount count;
    engine.executeCallback (0, &result);
    EXPECT_EQ (test::allocationCount.load(), 0);
    // A run that stopped early with an error could also allocate nothing, so success is checked as
    // well.
    EXPECT_TRUE (result.wasOk());
}
} // namespace ApiClassTest
