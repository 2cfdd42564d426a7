/*
 * Checks the properties that script components share: what their property tree stores, how
 * parents, processors, macros and links are resolved, and how property editors are registered.
 * Most tests compile a script that does the work and then inspect the components from C++; values
 * seen while the script ran come back through Probe.record in the order of the calls. Refused
 * changes are checked by the unchanged state and, for links, by their console messages.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"
#include "vq_core/main/CodeHandler.h"

#include "vq_core/main/CodeHandler.h"

namespace ScriptComponentTest
{
using namespace ovra;
using namespace ovra::test;
using Component = ScriptingApi::Content::ScriptComponent;

using Properties = ContentFixture;

juce::StringArray drainConsole (MainController& mc)
{
    juce::StringArray texts;
    MainController::CodeHandler::ConsoleMessage m;

    while (mc.getConsoleHandler().popMessage (m))
        texts.add (MainController::CodeHandler::getDisplayText (m));

    return texts;
}

TEST_F (Properties, TheTreeHoldsWhatDiffersPositionsAlwaysAndParentsStayConsistent)
{
    compile (R"(
const var k = Content.addKnob("K", 5, 6);
k.set("text", "other");
k.set("text", "K");
k.set("x", 5);
k.set("visible", false);
k.set("visible", true);
k.set("noSuchProperty", 1);
Probe.record(k.get("noSuchProperty"));
k["text"] = "Quiet";
k["parentComponent"] = "nowhere";
k["noSuchProperty"] = 3;

const var outer = Content.addPanel("Outer", 5, 0);
const var inner = Content.addPanel("Inner", 100, 0);
inner.set("parentComponent", "Outer");
const var deep = Content.addKnob("Deep", 10, 0);
deep.set("parentComponent", "Inner");
Probe.record(deep.getGlobalPositionX());

outer.set("parentComponent", "Outer");
outer.set("parentComponent", "Deep");
Probe.record(outer.get("parentComponent"));
inner.set("parentComponent", "");
)");

    // K ends up with the text stored by subscript. Its "visible" was set to false and back to its
    // default, so it has left the tree again, whereas x stays stored although 5 is the position K
    // was created with.
    auto* k = component ("K");
    const auto tree = k->getPropertyTree();
    EXPECT_EQ (tree["text"].toString(), "Quiet") << "a subscript stores without side effects";
    EXPECT_EQ ((int) tree["x"], 5) << "a position stays even at its default";
    EXPECT_FALSE (tree.hasProperty ("visible"));
    EXPECT_FALSE (tree.hasProperty ("noSuchProperty"));
    EXPECT_EQ (tree["parentComponent"].toString(), "nowhere");
    // The subscript stored a parent name without acting on it. Using set instead does move the
    // tree, as Inner shows below.
    EXPECT_EQ (tree.getParent(), content().getContentProperties()) << "the subscript did not move it";
    EXPECT_EQ (k->getCachedIndex ("noSuchProperty"), -1);

    // The records follow the script: the unknown property, the global x of Deep, and the parent of
    // Outer. The x adds up all levels: 10 for Deep, 100 for Inner and 5 for Outer make 115.
    const auto records = p->probe.get();
    ASSERT_EQ (records.size(), 3);
    EXPECT_TRUE (records[0].value.isVoid());
    EXPECT_EQ ((int) records[1].value, 115);
    EXPECT_EQ (records[2].value.toString(), "") << "naming itself or its child changes nothing";

    EXPECT_EQ (component ("Outer")->getPropertyTree().getParent(), content().getContentProperties());
    EXPECT_EQ (component ("Inner")->getPropertyTree().getParent(), content().getContentProperties()) << "\"\" moves it under the root";
    // Inner was moved to the root after Deep had been put into it, and Deep moved along as its
    // child.
    EXPECT_EQ (component ("Deep")->getParentScriptComponent(), component ("Inner"));
}

TEST_F (Properties, DuringOnInitAStoredPropertyChangesWithoutTellingTheTree)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\nk.set(\"tooltip\", \"a\");\n");

    struct Counter : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++calls; }
        int calls = 0;
    } counter;

    // JUCE keeps listeners per ValueTree object, not per shared node. This copy has to stay alive
    // while changes are expected, and the listener is removed through the same object.
    auto tree = component ("K")->getPropertyTree();
    tree.addListener (&counter);

    // Puts the content into the state it has during onInit without running a script. The value
    // must still arrive in the tree, just without a notification; after endInitialization the same
    // call notifies once.
    content().beginInitialization();
    component ("K")->setScriptObjectProperty ("tooltip", "b");
    EXPECT_EQ (counter.calls, 0);
    EXPECT_EQ (tree["tooltip"].toString(), "b");
    content().endInitialization();

    component ("K")->setScriptObjectProperty ("tooltip", "c");
    EXPECT_EQ (counter.calls, 1);
    tree.removeListener (&counter);
}

TEST_F (Properties, ConnectionsToProcessorsAndMacros)
{
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
k.set("parameterId", "Bypass");
Probe.record(1);
)");
    auto* k = component ("K");
    EXPECT_EQ (k->getConnectedParameterIndex(), Component::bypassedParameter) << "without a processor too";

    k->setScriptObjectProperty ("processorId", "Sine");
    EXPECT_EQ (k->getConnectedProcessor(), mc.synth);
    EXPECT_TRUE (k->getOptionsFor ("parameterId").contains ("Bypass"));
    EXPECT_FALSE (k->getOptionsFor ("processorId").contains (p->getId())) << "never its own processor";

    // A blank id disconnects the processor and clears parameterId with it, so the "Bypass" set by
    // the script does not survive for a later connection.
    k->setScriptObjectProperty ("processorId", " ");
    EXPECT_EQ (k->getConnectedProcessor(), nullptr);
    EXPECT_EQ (k->getConnectedParameterIndex(), Component::noParameter);
    EXPECT_EQ (k->getScriptObjectPropertyById ("parameterId").toString(), "");

    // addToMacroControl: macros 0 to 7, anything else none; "macroControl" stays as it was.
    const std::pair<int, int> macros[] = { { 2, 2 }, { 7, 7 }, { 8, -1 }, { -3, -1 } };

    // 7 is the last macro and 8 the first number past it; both 8 and -3 give -1 and do not keep
    // the 7 set before.
    for (auto [given, expected] : macros)
    {
        k->setMacroIndex (given);
        EXPECT_EQ (k->getMacroIndex(), expected) << given;
    }

    EXPECT_EQ ((int) k->getScriptObjectPropertyById ("macroControl"), -1);
    EXPECT_EQ (k->getOptionsFor ("parentComponent"), juce::StringArray ("")) << "the first component has no candidates";
}

TEST_F (Properties, LinkingCopiesTheRangeHidesTheEntriesFollowsTheValueAndRefusesCycles)
{
    compile (R"(
const var target = Content.addKnob("Target", 0, 0);
target.setRange(10, 20, 1);
target.setValue(12);
const var follower = Content.addKnob("Follower", 0, 0);
follower.set("linkedTo", "Target");
Probe.record(follower.getValue());
target.set("linkedTo", "Follower");
follower.set("linkedTo", "Follower");
)");

    auto* target = component ("Target");
    auto* follower = component ("Follower");
    // Moves the target first and the follower second. If the follower's value went back to its
    // target, the target would read 11 below instead of 15.
    target->setValue (15);
    follower->setValue (11);

    EXPECT_EQ ((double) p->probe.get()[0].value, 12.0) << "linking copies the value once";
    EXPECT_EQ ((double) follower->getScriptObjectPropertyById ("min"), 10.0);
    EXPECT_EQ ((double) follower->getScriptObjectPropertyById ("max"), 20.0);
    EXPECT_EQ ((double) target->getValue(), 15.0) << "the follower's own value does not go back";
    EXPECT_EQ ((double) follower->getValue(), 11.0);

    // While linked, these entries are left out of the property list, although a value such as
    // "min" can still be read by its id, as the checks above do.
    for (auto* hidden : { "min", "max", "saveInPreset", "macroControl", "processorId", "parameterId", "mode", "stepSize" })
        EXPECT_FALSE (follower->getAllPropertyNames().contains (hidden)) << hidden;

    // Both cycles were refused with a message; the links stand as they were.
    EXPECT_EQ (target->getLinkedComponent(), nullptr);
    EXPECT_EQ (follower->getLinkedComponent(), target);
    EXPECT_EQ (target->getScriptObjectPropertyById ("linkedTo").toString(), "");
    // The script tries two cycles: Target linked to its own follower, and Follower linked to
    // itself. Each must print one message.
    int cycleMessages = 0;

    for (auto& m : drainConsole (mc))
        cycleMessages += m.contains ("circular link") ? 1 : 0;

    EXPECT_EQ (cycleMessages, 2);

    // The link still works after the follower was set by hand: the target's next change replaces
    // its 11 with 18.
    target->setValue (18);
    EXPECT_EQ ((double) follower->getValue(), 18.0);

    // Clearing the link brings the hidden entries back and takes the follower off the target's
    // list, but does not restore the range it had before linking: the maximum of 20 copied from
    // the target remains.
    follower->setScriptObjectProperty ("linkedTo", "");
    EXPECT_TRUE (follower->getAllPropertyNames().contains ("min"));
    EXPECT_TRUE (follower->getAllPropertyNames().contains ("isPluginParameter")) << "a slider shows it again";
    EXPECT_EQ ((double) follower->getScriptObjectPropertyById ("max"), 20.0) << "the copied values stay";
    EXPECT_EQ (target->getNumLinkedFollowers(), 0);
}

TEST (PropertyEditorTypes, AnIdIsFiledOncePerKindAndTheLastSliderRangeWins)
{
    using C = Component;
    // The registry is reached through static functions and needs no fixture, so the ids are made
    // up for this test to keep apart from those of real components.
    C::registerPropertyEditorType (C::ToggleEditor, "testToggle");
    C::registerPropertyEditorType (C::ToggleEditor, "testToggle");
    C::registerPropertyEditorType (C::NoEditor, "testNothing");
    C::registerPropertyEditorType (C::SliderEditor, "testSlider", 0.0, 10.0, 1.0);
    C::registerPropertyEditorType (C::SliderEditor, "testSlider", 0.0, 20.0, 0.5);

    EXPECT_TRUE (C::hasPropertyEditorType (C::ToggleEditor, "testToggle"));
    EXPECT_FALSE (C::hasPropertyEditorType (C::NoEditor, "testNothing"));
    double step = 0.0;
    // The second registration replaces the first as a whole, both the range up to 20 and the step
    // of 0.5, which comes back through the pointer.
    EXPECT_EQ (C::getSliderEditorRange ("testSlider", &step), juce::Range<double> (0.0, 20.0));
    EXPECT_EQ (step, 0.5);
}
} // namespace ScriptComponentTest
