/*
 * Checks the names, kinds, texts and objects that debug records answer, and the value formatting
 * behind them. A table of factories builds the records and puts the same questions to each, also
 * when the object behind a record is already destroyed. Further tests follow a mouse action from a
 * record to the object in its value, list a dynamic object's members through a wrapper, and format
 * single values, including a callback taken from a real engine.
 */
#include "devtools/debug/DebugInformation.h"
#include "scripting/engine/OvraJavascriptEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

namespace DebugInformationTest
{
using namespace ovra;

/** An object with a kind of its own and texts that tell it apart from the default words. */
struct Kind2 : public DebugableObjectBase
{
    juce::Identifier getObjectName() const override { return "Kind2"; }
    // getDebugDataType() is not overridden, and its default answers with the instance name. That
    // is why the table expects "k" as the data type text too.
    juce::Identifier getInstanceName() const override { return "k"; }
    juce::String getDebugValue() const override { return "v"; }
    // A record built with kind -1 asks the object for this number, while one built with 5 keeps 5.
    int getTypeNumber() const override { return 2; }
};

// The result holds its array by reference count, so copies of the returned var share one array
// instead of duplicating the elements.
juce::var array (std::initializer_list<juce::var> values)
{
    juce::Array<juce::var> a;

    for (auto& v : values)
        a.add (v);

    return a;
}

juce::DynamicObject::Ptr objectWith (const juce::Identifier& id, const juce::var& value)
{
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setProperty (id, value);
    return o;
}

// Records take the address of these values, so they live at namespace scope, where they outlast
// every record built in the tests.
const juce::var three (3);
const juce::var oneToFive = array ({ 1, 2, 3, 4, 5 });
const juce::var emptyArray = juce::Array<juce::var>();

TEST (DebugRecords, EveryRecordAnswersItsTexts)
{
    struct Case
    {
        const char* what;
        // A factory instead of a finished record, because the rows about a gone object need a
        // local that is destroyed as the factory returns, before the record is questioned.
        std::function<std::unique_ptr<DebugInformationBase>()> make;
        int kind;
        const char* name;
        const char* code;
        const char* dataType;
        const char* value;
        const char* typeText;
    };

    // Rows whose object must still be there keep it in a static, or hand it to an owning holder.
    // Once the object is gone, kind -1 falls back to 0, while an explicit 5 stays. A namespace is
    // put before the name with a dot, "ns" and "x" giving "ns.x", and a null namespace adds no
    // dot. The array of five writes out its first four elements and then "(...)" for the rest.
    const Case cases[] = {
        { "an empty settable record", [] { return std::make_unique<SettableDebugInfo>(); }, 0, "", "", "", "", "" },
        { "an object record with kind 5", [] { static Kind2 o; return std::make_unique<ObjectDebugInformation> (&o, 5); },
          5, "k", "k", "k", "v", "unknown" },
        { "an object record with the object's kind", [] { static Kind2 o; return std::make_unique<ObjectDebugInformation> (&o, -1); },
          2, "k", "k", "k", "v", "unknown" },
        { "an object record after its object went",
          [] { auto o = std::make_unique<Kind2>(); return std::make_unique<ObjectDebugInformation> (o.get(), -1); },
          0, "undefined", "", "undefined", "empty", "unknown" },
        { "a gone object keeps the record's own kind",
          [] { auto o = std::make_unique<Kind2>(); return std::make_unique<ObjectDebugInformation> (o.get(), 5); },
          5, "undefined", "", "undefined", "empty", "unknown" },
        { "an owning holder", [] { return std::make_unique<ManualDebugObject::Holder> (new Kind2()); }, 2, "k", "k", "k", "v", "unknown" },
        { "a fixed value in a namespace",
          [] { return std::make_unique<FixedVarPointerInformation> (&three, "x", "ns", 0, DebugableObjectBase::Location()); },
          0, "ns.x", "ns.x", "int", "3", "int" },
        { "a fixed value without namespace",
          [] { return std::make_unique<FixedVarPointerInformation> (&three, "x", juce::Identifier(), 2, DebugableObjectBase::Location()); },
          2, "x", "x", "int", "3", "int" },
        { "an array of five",
          [] { return std::make_unique<FixedVarPointerInformation> (&oneToFive, "a", juce::Identifier(), 0, DebugableObjectBase::Location()); },
          0, "a", "a", "Array", "[1, 2, 3, 4, (...)]", "Array" },
        { "an empty array",
          [] { return std::make_unique<FixedVarPointerInformation> (&emptyArray, "e", juce::Identifier(), 0, DebugableObjectBase::Location()); },
          0, "e", "e", "Array", "[]", "Array" },
        { "a dynamic property", [] { return std::make_unique<DynamicObjectDebugInformation> (objectWith ("s", "text"), "s", 1); },
          1, "s", "s", "String", "text", "String" },
        { "a dynamic property without object", [] { return std::make_unique<DynamicObjectDebugInformation> (nullptr, "s", 4); },
          4, "s", "s", "dangling", "", "undefined" },
        { "an object shown with its namespace",
          [] { static Kind2 o; return std::make_unique<DebugableObjectInformation> (&o, "k", 8, "N"); },
          8, "N.k", "N.k", "k", "v", "undefined" },
    };

    for (const auto& c : cases)
    {
        auto r = c.make();
        EXPECT_EQ (r->getType(), c.kind) << c.what;
        EXPECT_EQ (r->getTextForName(), c.name) << c.what;
        EXPECT_EQ (r->getCodeToInsert(), c.code) << c.what;
        EXPECT_EQ (r->getTextForDataType(), c.dataType) << c.what;
        EXPECT_EQ (r->getTextForValue(), c.value) << c.what;
        EXPECT_EQ (r->getTextForType(), c.typeText) << c.what;
        // No row supplies a category, a description or a location of its own; those with a
        // location parameter pass a default one. The same answers therefore hold for the whole
        // table.
        EXPECT_EQ (r->getCategory(), "") << c.what;
        EXPECT_EQ (r->getDescription().getText(), "") << c.what;
        EXPECT_EQ (r->getLocation().fileName, "") << c.what;
        EXPECT_EQ (r->getLocation().charNumber, 0) << c.what;
    }
}

TEST (DebugRecords, ObjectsBehindRecordsAndMouseActions)
{
    // A settable record has no object: the mouse actions do nothing.
    juce::Component shown;
    // Built by hand with a click count of 2 and no drag. One event serves both the double and the
    // right click calls, as the handlers in Clicked do not read it.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &shown, &shown, juce::Time(), {}, juce::Time(), 2, false);
    SettableDebugInfo empty;
    empty.doubleClickCallback (click, &shown);
    empty.rightClickCallback (click, &shown);
    EXPECT_EQ (empty.getObject(), nullptr);

    // A double click reaches the value's object through a value record; a right click does not.
    struct Clicked : public juce::DynamicObject,
                     public DebugableObjectBase
    {
        juce::Identifier getObjectName() const override { return "Clicked"; }
        void doubleClickCallback (const juce::MouseEvent&, juce::Component* c) override { notified = c; }
        void rightClickCallback (const juce::MouseEvent&, juce::Component*) override { ++rightClicks; }
        // Keeps the component given to the handler, which shows that the record passed it on
        // unchanged.
        juce::Component* notified = nullptr;
        int rightClicks = 0;
    };

    juce::ReferenceCountedObjectPtr<Clicked> clicked (new Clicked());
    // The var and the pointer above each hold a count on the object. The record below takes only
    // the address of this var, so the var has to outlive it.
    const juce::var held (clicked.get());
    FixedVarPointerInformation record (&held, "c", {}, 1, { "Lib.js", 12 });
    // Clicked is itself a DebugableObjectBase, so the record gives out that very object and not a
    // wrapper.
    EXPECT_EQ (record.getObject(), static_cast<DebugableObjectBase*> (clicked.get()));
    // The cast selects the const getObject(), which answers null where the non-const call above
    // found the object.
    EXPECT_EQ (static_cast<const DebugInformationBase&> (record).getObject(), nullptr);
    EXPECT_EQ (record.getLocation().fileName, "Lib.js");
    EXPECT_EQ (record.getLocation().charNumber, 12);
    record.doubleClickCallback (click, &shown);
    record.rightClickCallback (click, &shown);
    EXPECT_EQ (clicked->notified, &shown);
    EXPECT_EQ (clicked->rightClicks, 0);

    // An object-valued property gives a fresh wrapper named by the property.
    DynamicObjectDebugInformation property (objectWith ("inner", juce::var (new juce::DynamicObject())), "inner", 1);
    auto* wrapper = property.getObject();
    ASSERT_NE (wrapper, nullptr);
    EXPECT_EQ (wrapper->getObjectName().toString(), "inner");
    EXPECT_EQ (wrapper->getInstanceName().toString(), "inner");
    EXPECT_EQ (property.getTextForDataType(), "Object");

    // A string has no object behind it, so getObject() gives null, yet the value can still be read
    // as a copy.
    DynamicObjectDebugInformation text (objectWith ("s", "abc"), "s", 1);
    EXPECT_EQ (text.getObject(), nullptr);
    EXPECT_EQ (text.getVariantCopy().toString(), "abc");
}

TEST (DebugRecords, DynamicObjectWrapperListsMethodsAndConstantsInPropertyOrder)
{
    // The method is set first on purpose for the index checks below: "f" is property 0, "a" is 1
    // and "b" is 2.
    juce::DynamicObject::Ptr o (new juce::DynamicObject());
    o->setMethod ("f", [] (const juce::var::NativeFunctionArgs&) { return juce::var(); });
    o->setProperty ("a", 1.5);
    o->setProperty ("b", 2);

    DynamicDebugableObjectWrapper w (o, "Obj", "obj");
    juce::Array<juce::Identifier> functions, constants;
    w.getAllFunctionNames (functions);
    w.getAllConstants (constants);
    EXPECT_EQ (functions, juce::Array<juce::Identifier> (juce::Identifier ("f")));
    EXPECT_EQ (constants, juce::Array<juce::Identifier> (juce::Identifier ("a"), juce::Identifier ("b")));
    // The index counts constants only. Index 0 is therefore "a" with 1.5, although the method "f"
    // comes before it among the properties.
    EXPECT_EQ ((double) w.getConstantValue (0), 1.5);
    EXPECT_EQ ((int) w.getConstantValue (1), 2);
    // An index past either end gives undefined: with two constants, 2 is the first one too high.
    EXPECT_TRUE (w.getConstantValue (2).isUndefined());
    EXPECT_TRUE (w.getConstantValue (-1).isUndefined());
    // Both texts come from the instance name "obj", not from the object name "Obj".
    EXPECT_EQ (w.getDebugName(), "obj");
    EXPECT_EQ (w.getDebugValue(), "obj");
}

TEST (DebugRecords, TypeAndValueTextsOfValues)
{
    // A script callback, from a real engine's list.
    OvraJavascriptEngine engine;
    engine.addCallback ("onNoteOn", 0, 1.0);
    ASSERT_TRUE (engine.execute ("var v = 0;\nfunction onNoteOn() { v = 1; }").wasOk());
    // The records are read only after this rebuild, which follows the script run that defines the
    // function.
    engine.rebuildDebugInformation();
    // Stays void if the loop finds no record of kind 5, and the "Callback" row below then fails.
    // Once assigned, it holds its own count on the callback object.
    juce::var callback;

    for (int i = 0; i < engine.getNumDebugObjects(); ++i)
        if (engine.getDebugInformation (i)->getType() == 5)
            callback = juce::var (dynamic_cast<juce::DynamicObject*> (engine.getDebugInformation (i)->getObject()));

    const juce::var method (juce::var::NativeFunction ([] (const juce::var::NativeFunctionArgs&) { return juce::var(); }));

    struct Case
    {
        juce::var value;
        const char* type;
    };

    // A void var and an explicit undefined share one word, and so do int and int64: 1 << 40 does
    // not fit in 32 bits but still reads "int".
    const Case types[] = { { 0.5, "double" }, { method, "function" }, { juce::var(), "undefined" },
                           { juce::var::undefined(), "undefined" }, { callback, "Callback" }, { true, "bool" },
                           { (juce::int64) 1 << 40, "int" }, { "s", "String" }, { oneToFive, "Array" },
                           { juce::var (new juce::DynamicObject()), "Object" } };

    for (const auto& c : types)
        EXPECT_EQ (getVarType (c.value), c.type) << c.value.toString();

    // A buffer's summary with three decimals.
    juce::VariantBuffer::Ptr buffer (new juce::VariantBuffer (4));
    // The other two samples are zero. Max goes by magnitude, so -1.0 gives 1.000, and RMS is the
    // root of (0.25 + 1) / 4 = 0.3125, which is 0.559.
    buffer->setSample (0, 0.5f);
    buffer->setSample (1, -1.0f);
    EXPECT_EQ (getValueText (juce::var (buffer.get())), "Buffer (size: 4), Max: 1.000, RMS: 0.559");

    // Nested arrays nest, elements of the interpreter show their names, and an array that holds
    // itself ends after a few levels instead of running out of stack.
    EXPECT_EQ (getShortArrayText (array ({ 1, array ({ 2, 3 }), "x" })), "[1, [2, 3], x]");
    EXPECT_EQ (getShortArrayText (array ({ callback })), "[onNoteOn()]");
    juce::var self = array ({ 1 });
    // The added copy shares the array it is put into, so element 1 of the array is the array
    // itself. Each level writes "[1, " and goes one deeper, until the depth limit puts "[(...)]"
    // in place of the contents.
    self.getArray()->add (self);
    EXPECT_TRUE (getValueText (self).startsWith ("[1, [1, [1, "));
    EXPECT_TRUE (getValueText (self).contains ("[(...)]"));
    // While the array holds a count on itself, that count cannot reach zero and the array would
    // never be freed.
    self.getArray()->clear(); // break the cycle
}

} // namespace DebugInformationTest
