/*
 * Checks the editor's component selection: what may be selected together, which listeners hear of
 * a change and how often, and on which thread. The fixture builds a panel with two children and
 * one separate knob, and registers a listener that records its calls. Most checks compare running
 * totals, so each count includes the steps since the last reset.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"

#include "scripting/components/ScriptComponentSelection.h"

#include <thread>

namespace ScriptComponentSelectionTest
{
using namespace ovra;
using namespace ovra::test;
using Selection = ScriptComponentSelection;

// Writes each property change as one text such as "K.tooltip=Hello", so a single string comparison
// covers component, property, value and order. The inherited constructor takes the processor the
// listener belongs to.
struct RecordingListener : public Selection::Listener
{
    using Selection::Listener::Listener;

    void selectionChanged() override { ++changes; }

    void selectedPropertyChanged (Selection::ScriptComponent* c, const juce::Identifier& id, const juce::var& v) override
    {
        properties.add (c->getName().toString() + "." + id.toString() + "=" + v.toString());
    }

    int changes = 0;
    juce::StringArray properties;
};

struct EditSelection : public ContentFixture
{
    EditSelection()
    {
        compile (R"(
const var panel = Content.addPanel("P", 0, 0);
const var a = Content.addKnob("A", 0, 0);
a.set("parentComponent", "P");
const var b = Content.addButton("B", 0, 0);
b.set("parentComponent", "P");
const var k = Content.addKnob("K", 0, 0);
)");
        // Registered after the compile, so that building the components is not counted. It is not
        // removed by hand, since the selection drops listeners that have been destroyed.
        selection().addListener (&listener);
    }

    Selection& selection() { return mc.getScriptComponentSelection(); }

    juce::String selected()
    {
        juce::StringArray names;

        for (auto* c : selection().getSelection())
            names.add (c->getName().toString());

        return names.joinIntoString (" ");
    }

    RecordingListener listener { p };
};

TEST_F (EditSelection, ParentsAndChildrenAreNeverSelectedTogether)
{
    selection().addToSelection (component ("P"));
    selection().addToSelection (component ("A"));
    EXPECT_EQ (selected(), "P") << "a child of a selected parent is not added";
    EXPECT_EQ (listener.changes, 1);

    // Replacing P with A counts as one change, not a removal plus an addition. With P and B added
    // once each, the total below is 3.
    selection().setSelection (component ("A"));
    selection().addToSelection (component ("B"));
    selection().addToSelection (component ("B"));
    EXPECT_EQ (selected(), "A B");
    EXPECT_EQ (listener.changes, 3) << "the second add of B changes nothing";

    listener.changes = 0;
    selection().addToSelection (component ("P"));
    EXPECT_EQ (selected(), "P") << "the parent takes the place of its selected children";
    EXPECT_EQ (listener.changes, 1);

    // Each of the two calls sends a message, so the count goes from 1 to 3.
    selection().setSelection (nullptr);
    selection().setSelection (nullptr);
    EXPECT_EQ (selected(), "");
    EXPECT_EQ (listener.changes, 3) << "emptying tells the listeners even when nothing was selected";
    EXPECT_EQ (selection().getProcessor(), p);
}

TEST_F (EditSelection, OnlyLiveListenersOfTheSelectedProcessorAreTold)
{
    auto* other = new FrontScriptProcessor (&mc, "Other");
    mc.synth->getMidiProcessorChain()->getHandler()->add (other, nullptr);
    RecordingListener otherListener (other);
    auto gone = std::make_unique<RecordingListener> (p);
    selection().addListener (&otherListener);
    selection().addListener (gone.get());
    // Destroyed while still registered and before any change is sent, so the messages below must
    // skip it.
    gone.reset();

    selection().addToSelection (component ("K"));
    selection().addToSelection (component ("B"));
    // K is named, but the change goes to the whole selection. The calls come in the order of
    // selection, K before B, although the script creates B first.
    selection().setComponentProperty (component ("K"), "tooltip", "Hello", true);

    EXPECT_EQ (listener.changes, 2);
    EXPECT_EQ (listener.properties.joinIntoString (" "), "K.tooltip=Hello B.tooltip=Hello") << "once per selected component";
    EXPECT_EQ (component ("K")->getScriptObjectPropertyById ("tooltip").toString(), "Hello");
    EXPECT_EQ (otherListener.changes, 0);
    EXPECT_TRUE (otherListener.properties.isEmpty());
    EXPECT_EQ (selection().getNumListeners(), 2) << "the deleted listener was dropped";

    selection().removeListener (&otherListener);
}

TEST_F (EditSelection, TheDebuggerSelectsOneComponentAndARebuildEmptiesTheSelection)
{
    selection().addToSelection (component ("A"));
    selection().addToSelection (component ("B"));
    listener.changes = 0;

    // Through the processor's debug list, as a debug view double-clicks the record of "k".
    auto* engine = p->getScriptEngine();
    DebugInformationBase* record = nullptr;

    // The record carries the script variable's name, the lower-case "k", while the component
    // itself is called "K".
    for (int i = 0; i < engine->getNumDebugObjects(); ++i)
        if (auto* r = engine->getDebugInformation (i); r->getTextForName() == "k")
            record = r;

    ASSERT_NE (record, nullptr);
    EXPECT_EQ (record->getObject(), static_cast<DebugableObjectBase*> (component ("K")));

    juce::Component shown;
    // The 2 is the click count and the closing false says that the mouse was not dragged.
    const juce::MouseEvent doubleClick (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                        0.0f, &shown, &shown, juce::Time(), {}, juce::Time(), 2, false);
    record->doubleClickCallback (doubleClick, &shown);
    EXPECT_EQ (selected(), "K");
    EXPECT_EQ (listener.changes, 1) << "emptied without a message, then added";

    content().rebuildComponentListFromValueTree();
    EXPECT_EQ (selected(), "") << "no component of the old list stays selected";
    EXPECT_EQ (listener.changes, 2);

    // Selecting K brings the count to 3, and the recompile that empties the selection brings it to
    // 4.
    selection().addToSelection (component ("K"));
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\n");
    EXPECT_EQ (selected(), "") << "a recompile empties it too";
    EXPECT_EQ (listener.changes, 4);
}

TEST_F (EditSelection, AChangeFromAnotherThreadReachesTheListenersOnTheMessageThread)
{
    selection().addToSelection (component ("K"));
    listener.changes = 0;

    // Joining at once means the selection is already empty in the next line, while the message to
    // the listeners still waits for the message loop that pumpUntil runs.
    std::thread ([this] { selection().clearSelection (true); }).join();
    EXPECT_EQ (selected(), "");
    EXPECT_EQ (listener.changes, 0) << "not on the clearing thread";
    EXPECT_TRUE (pumpUntil ([this] { return listener.changes == 1; }));
}
} // namespace ScriptComponentSelectionTest
