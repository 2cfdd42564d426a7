/*
 * Checks the entries an event object offers for its properties and the search for inline functions
 * that fit as callbacks. The first test reads the list of names in order, then asks for single
 * entries by name and compares their texts. The second runs a script first, because the search
 * works on the namespaces an executed script leaves in the engine, and then collects names with
 * and without a limit on the parameter count.
 */
#include "tests/scripting/engine/ScriptTestHelpers.h"

#include "scripting/engine/ManualEventObject.h"
#include "scripting/engine/RootObject.h"
#include "scripting/engine/ScriptFunctions.h"
#include "scripting/engine/ScriptNamespaces.h"

namespace ManualEventObjectTest
{
using namespace ovra;

TEST (ManualEventObject, ListsTheNineteenEventPropertiesWithTheirEntries)
{
    ManualEventObject event;
    EXPECT_EQ (event.getObjectName().toString(), "event");
    EXPECT_EQ (event.getInstanceName().toString(), "event");

    juce::Array<juce::Identifier> names;
    event.getAllConstants (names);
    ASSERT_EQ (names.size(), 19);
    // Sampled positions pin the order as well as the names: an entry added before result would
    // move it from index 13 even if the total were adjusted.
    EXPECT_EQ (names[0].toString(), "mouseDownX");
    EXPECT_EQ (names[13].toString(), "result");
    EXPECT_EQ (names[14].toString(), "itemText");
    EXPECT_EQ (names[18].toString(), "ctrlDown");

    std::unique_ptr<DebugInformationBase> entry (event.createChildInformation ("mouseDownX"));
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getType(), 2);
    EXPECT_EQ (entry->getTextForName(), "event.mouseDownX");
    EXPECT_EQ (entry->getCodeToInsert(), "event.mouseDownX");
    EXPECT_EQ (entry->getTextForDataType(), "int");
    EXPECT_EQ (entry->getCategory(), "Event Callback property");
    EXPECT_EQ (entry->getDescription().getText(), "\nThe x - position of the mouse click");
    ASSERT_EQ (entry->getDescription().getNumAttributes(), 1);
    EXPECT_EQ (entry->getDescription().getAttribute (0).font.getHeight(), 14.0f);
    EXPECT_EQ (entry->getTextForValue(), "");

    std::unique_ptr<DebugInformationBase> text (event.createChildInformation ("itemText"));
    ASSERT_NE (text, nullptr);
    EXPECT_EQ (text->getTextForDataType(), "String");

    // A name outside the list gives a null pointer, so callers have to test the result before
    // using it.
    EXPECT_EQ (event.createChildInformation ("position"), nullptr);
}

TEST (ManualEventObject, CallbackCandidatesAreTheOneParameterInlineFunctions)
{
    test::RecordingOwner owner;
    OvraJavascriptEngine engine (&owner);
    ASSERT_TRUE (engine.execute ("inline function a(x) { return x; }\n"
                                 "inline function z(x, y) { return x; }\n"
                                 "namespace N { inline function b(x) { return x; }\n"
                                 "              inline function c(x, y) { return x; } }\n")
                     .wasOk());

    // z and N.c drop out because they take two parameters; b is listed with its namespace prefix.
    EXPECT_EQ (getInlineCallbackCandidates (engine).joinIntoString (","), "a,N.b");

    // Any number of parameters (-1), one namespace at a time.
    auto* root = engine.getRoot();
    ASSERT_NE (root, nullptr);
    juce::StringArray all;
    addInlineCallbackNames (-1, *root->specialData, all);
    // N.b and N.c are absent because only the root's own data was passed in.
    EXPECT_EQ (all.joinIntoString (","), "a,z");
}
} // namespace ManualEventObjectTest
