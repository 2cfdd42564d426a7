/*
 * Drives script components from the outside, through control values, host parameters and
 * properties, and checks where each change ends up: in the script's callback, another component, a
 * macro or a processor's attribute. Each test compiles an onInit that builds its components,
 * changes a value and then reads the probe, which holds what the script recorded. The probe has to
 * be cleared between setup and the change under test, since its whole content is compared. The
 * later tests cover saved state and the rules for component properties.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/modulation/Modulation.h"
#include "vq_core/modulation/ModulatorChain.h"

namespace ContentBridgeTest
{
using namespace ovra;
using namespace ovra::test;
using KSH = MainController::KillStateHandler;

/** The test processor inside the sine generator's MIDI chain of a controller whose audio has not
    started: control changes on the message thread run their script at once. */
struct Bridge : public ::testing::Test
{
    Bridge()
    {
        p = new TestScriptProcessor (&mc);
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
    }

    // Compiles onInit together with an onControl that records into the probe, then drops whatever
    // the compile itself recorded. A failed ASSERT_TRUE leaves only this function, so the calling
    // test still runs on.
    void compile (const juce::String& onInit)
    {
        ASSERT_TRUE (p->compileNow ({ onInit, "", "", recordingOnControl() }).result.wasOk())
            << p->getLastCompileResult().getErrorMessage();
        p->probe.clear();
    }

    float valueOf (const juce::String& name) { return p->component (name)->getValueAsFloat(); }

    AudioTestController mc;
    // Handed to the MIDI chain in the constructor, so no test deletes it.
    TestScriptProcessor* p = nullptr;
};

TEST_F (Bridge, RadioGroupsClearTheOtherButtonsOfTheirGroup)
{
    compile (R"(
const var a = Content.addButton("A", 0, 0);
const var b = Content.addButton("B", 0, 0);
const var c = Content.addButton("C", 0, 0);
const var d = Content.addButton("D", 0, 0);
const var e = Content.addButton("E", 0, 0);
a.set("radioGroup", 2);
b.set("radioGroup", 2);
c.set("radioGroup", 2);
e.set("radioGroup", 3);
)");

    struct Case
    {
        float value;
        const char* expected; // values of A B C D E afterwards
    };

    // Setting A to 1 clears B and C, which share group 2; D has no group and E is in group 3, so
    // both stay at 1. A value of 0.4 does not count as switched on, so A keeps it and nobody is
    // cleared.
    const Case cases[] = { { 1.0f, "1 0 0 1 1" }, { 0.4f, "0.4 1 1 1 1" } };

    for (auto& c : cases)
    {
        // setValue leaves the group alone, which is why all five can be at 1 before each case;
        // only setControlValue below clears the others.
        for (auto* name : { "A", "B", "C", "D", "E" })
            p->component (name)->setValue (1);

        p->probe.clear();
        p->setControlValue (p->indexOf ("A"), c.value);

        juce::StringArray values;

        for (auto* name : { "A", "B", "C", "D", "E" })
            values.add (juce::String (valueOf (name)));

        EXPECT_EQ (values.joinIntoString (" "), c.expected) << c.value;
        EXPECT_EQ (p->probe.values(), "A") << "one callback, for the button that was set";
    }
}

TEST_F (Bridge, ALinkedComponentTakesTheHostsChange)
{
    compile (R"(
const var target = Content.addKnob("Target", 0, 0);
const var follower = Content.addKnob("Follower", 0, 0);
target.set("max", 10);
follower.set("linkedTo", "Target");
)");

    // Only Target was given a maximum of 10, and before the link was made, so Follower can have it
    // from the link alone.
    EXPECT_DOUBLE_EQ ((double) p->component ("Follower")->getScriptObjectPropertyById ("max"), 10.0) << "the range is taken over";

    // The change enters at Follower as a host would send it, but lands in Target, and the script
    // hears of Target only.
    p->getContentParameterHandler().setParameter (p->indexOf ("Follower"), 6.0f);
    EXPECT_FLOAT_EQ (valueOf ("Target"), 6.0f);
    EXPECT_EQ (p->probe.values(), "Target");

    // A value of the target is passed on to its followers, not the other way round.
    p->component ("Target")->setValue (2.0);
    EXPECT_FLOAT_EQ (valueOf ("Follower"), 2.0f);
}

TEST_F (Bridge, AMacroConnectedComponentSetsItsMacroWithoutRecursion)
{
    compile (R"(
const var m = Content.addKnob("M", 0, 0);
m.set("max", 127);
m.set("macroControl", "Macro 2");
)");
    // Macro names count from 1 and indexes from 0, so "Macro 2" is index 1.
    ASSERT_EQ (p->component ("M")->getMacroIndex(), 1);

    // The macro drives the component back through the processor's attribute.
    mc.root->addControlledParameter (1, p->getId(), p->indexOf ("M"), "M", { 0.0, 127.0 }, false);

    // The value goes out to the macro and comes back as the processor's attribute for M. Both
    // ranges are 0 to 127, so 64 is still 64 after the round trip. The recursion flag must be down
    // again once this returns.
    p->setControlValue (p->indexOf ("M"), 64.0f);

    EXPECT_FLOAT_EQ (mc.root->getMacroControlData (1)->getCurrentValue(), 64.0f);
    EXPECT_FLOAT_EQ (valueOf ("M"), 64.0f);
    EXPECT_FALSE (p->component ("M")->isMacroRecursionActive());
    EXPECT_EQ (p->probe.values(), "M") << "only the change that came back from the macro reaches the script";
}

TEST_F (Bridge, ConnectedParameterIndexesDriveTheProcessor)
{
    auto* envelope = mc.synth->getGainModulatorChain()->getChildProcessor (0);
    // The checks below use the result of this cast without testing it, so a child of another type
    // has to end the test here.
    ASSERT_NE (dynamic_cast<Modulation*> (envelope), nullptr);

    compile ("const var k = Content.addKnob(\"K\", 0, 0);\n");
    auto* k = p->component ("K");
    const int index = p->indexOf ("K");

    struct Case
    {
        juce::String processorId, parameterId;
        float value;
        std::function<bool()> check;
    };

    // The cases run in order on one synth. From the second to the fifth, each expects the opposite
    // of the bypass state the one before left, so none can pass on a leftover. "Enabled" is
    // "Bypass" inverted: 0.2 means off for both, which bypasses the synth only through "Enabled".
    // The floats 0.25 and 0.5 are exact in binary, so == is enough.
    const Case cases[] = {
        { envelope->getId(), "Intensity", 0.25f, [&] { return dynamic_cast<Modulation*> (envelope)->getIntensity() == 0.25f; } },
        { "Sine", "Bypass", 1.0f, [&] { return mc.synth->isBypassed(); } },
        { "Sine", "Bypass", 0.2f, [&] { return ! mc.synth->isBypassed(); } },
        { "Sine", "Enabled", 0.2f, [&] { return mc.synth->isBypassed(); } },
        { "Sine", "Enabled", 1.0f, [&] { return ! mc.synth->isBypassed(); } },
        { "Sine", mc.synth->getIdentifierForParameterIndex (0).toString(), 0.5f,
          [&] { return mc.synth->getAttribute (0) == 0.5f; } },
    };

    for (auto& c : cases)
    {
        k->applyScriptObjectProperty ("processorId", c.processorId, juce::sendNotification);
        k->applyScriptObjectProperty ("parameterId", c.parameterId, juce::sendNotification);
        ASSERT_NE (k->getConnectedProcessor(), nullptr) << c.processorId;

        p->probe.clear();
        p->setControlValue (index, c.value);
        EXPECT_TRUE (c.check()) << c.processorId << " " << c.parameterId << " " << c.value;
        EXPECT_EQ (p->probe.size(), 0) << "a connected component does not call the script";
    }

    // Without a parameter the change goes to the script again.
    k->applyScriptObjectProperty ("processorId", " ", juce::sendNotification);
    // The blank processor id has undone the connection, and -1 stands for no parameter.
    EXPECT_EQ (k->getConnectedParameterIndex(), -1);
    p->setControlValue (index, 0.3f);
    EXPECT_EQ (p->probe.values(), "K");
}

TEST_F (Bridge, ParametersCountEveryComponentAndOutOfRangeReadsAreOne)
{
    compile (R"(
const var a = Content.addPanel("A", 0, 0);
const var b = Content.addKnob("B", 0, 0);
const var c = Content.addButton("C", 0, 0);
const var d = Content.addKnob("D", 0, 0);
const var e = Content.addKnob("E", 0, 0);
d.set("parentComponent", "A");
e.set("parentComponent", "A");
)");
    p->component ("E")->setValue (0.5);

    auto& handler = p->getContentParameterHandler();
    EXPECT_EQ (handler.getNumParameters(), 5);
    // D and E were moved into A, so the root keeps A, B and C, yet all five count as parameters.
    // Indexes follow the order of creation, not the tree: walking the tree would give A D E B C,
    // but index 4 is still E.
    EXPECT_EQ (p->getContent()->getContentProperties().getNumChildren(), 3);
    EXPECT_EQ (handler.getParameterId (4).toString(), "E");
    EXPECT_FLOAT_EQ (handler.getParameter (4), 0.5f);

    // 5 is the first index past the end.
    for (int index : { -1, 5, 100 })
        EXPECT_FLOAT_EQ (handler.getParameter (index), 1.0f) << index;

    p->probe.clear();
    p->setControlValue (5, 0.2f);
    p->setControlValue (-1, 0.2f);
    EXPECT_EQ (p->probe.size(), 0) << "an index outside the components changes nothing";

    AudioTestController other (false);
    TestScriptProcessor bare (&other);
    // Without an engine there are no parameters, and reading one gives the same 1.0 as a bad
    // index.
    bare.releaseEngine();
    EXPECT_FLOAT_EQ (bare.getControlValue (0), 1.0f);
    EXPECT_EQ (bare.getNumContentParameters(), 0);
}

TEST_F (Bridge, AComponentCallbackReplacesOnControl)
{
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
inline function onK(component, value) { Probe.record("own " + value); }
k.setControlCallback(onK);
)");

    p->setControlValue (0, 0.5f);
    // The whole probe is compared, so a further record from onControl would show up here.
    EXPECT_EQ (p->probe.values(), "own 0.5");
    EXPECT_TRUE (p->getLastCompileResult().wasOk());

    // A recompile clears it; onInit sets it again.
    p->probe.clear();
    // Only onInit is passed. The "K" expected below relies on onControl still having the recording
    // code of the first compile.
    ASSERT_TRUE (p->compileNow ({ "const var k = Content.addKnob(\"K\", 0, 0);" }).result.wasOk());
    p->probe.clear();
    p->setControlValue (0, 0.25f);
    EXPECT_EQ (p->probe.values(), "K");
}

TEST_F (Bridge, ContentStateExportsSavedComponentsOnly)
{
    compile (R"(
const var k = Content.addKnob("K", 10, 20);
const var l = Content.addLabel("L", 0, 0);
const var panel = Content.addPanel("P", 0, 0);
k.setValue(0.1);
l.setValue("0.5");
Content.setHeight(900);
Content.setWidth(1280);
)");

    const auto state = p->getContent()->exportAsValueTree();
    ASSERT_EQ (state.getNumChildren(), 1) << "labels and panels are not saved in presets by default";
    EXPECT_EQ (state.getChild (0).getProperty ("type").toString(), "ScriptSlider");
    EXPECT_EQ (state.getChild (0).getProperty ("id").toString(), "K");

    // The refused 900 leaves the height as it was, while the width is taken.
    EXPECT_EQ (p->getContent()->getContentHeight(), 50) << "a height above 800 is refused";
    EXPECT_EQ (p->getContent()->getContentWidth(), 1280);

    struct Case
    {
        juce::var stored;
        bool isLabel;
        juce::var expected;
    };

    // Numbers pass through float, so 0.1 comes back as (double) 0.1f, which is not the double 0.1.
    // Text holding a number becomes a number except for a label, and text after the prefix "JSON"
    // is parsed, with an empty var if that fails.
    const Case cases[] = { { 0.1, false, (double) 0.1f }, { "0.5", false, 0.5 }, { "0.5", true, "0.5" },
                           { "JSON[1, 2]", false, juce::JSON::parse ("[1, 2]") }, { "JSONnot json", false, juce::var() } };

    for (auto& c : cases)
    {
        const auto v = ScriptingApi::Content::valueFromSavedState (c.stored, c.isLabel);
        // A var holding the text "0.5" equals one holding the number 0.5, so isString has to tell
        // them apart.
        EXPECT_TRUE (v == c.expected && v.isString() == c.expected.isString()) << c.stored.toString() << " -> " << v.toString();
    }

    // After onInit no component can be added.
    ASSERT_TRUE (p->compileNow ({}).result.wasOk());
    EXPECT_EQ (p->getContent()->addComponent ("ScriptSlider", "Late", 0, 0), nullptr);
    // The empty compile ran the same onInit again, so K, L and the panel are there and the refused
    // component added nothing.
    EXPECT_EQ (p->getContent()->getNumComponents(), 3);
}
TEST_F (Bridge, ComponentPropertiesStoreWhatDiffersAndKeepTheirTreeConsistent)
{
    compile (R"(
const var panel = Content.addPanel("P", 0, 0);
const var k = Content.addKnob("K", 5, 6);
k.set("parentComponent", "P");
)");
    auto* k = p->component ("K");
    auto* panel = p->component ("P");

    // Position properties stay even at their defaults; others only while they differ.
    k->setScriptObjectProperty ("text", "other");
    EXPECT_TRUE (k->getPropertyTree().hasProperty ("text"));
    // A knob's default text is its name, so "K" is the default again and the stored property goes.
    // The x of 5 below also equals its starting value but stays stored.
    k->setScriptObjectProperty ("text", "K");
    EXPECT_FALSE (k->getPropertyTree().hasProperty ("text"));
    k->setScriptObjectProperty ("x", 5);
    EXPECT_TRUE (k->getPropertyTree().hasProperty ("x"));
    k->setScriptObjectProperty ("noSuchProperty", 1);
    EXPECT_FALSE (k->getPropertyTree().hasProperty ("noSuchProperty"));

    // A valid name gives its number minus one, and the entry for no macro gives -1. Text that
    // matches neither gives -2, be it a number out of range or a bare "3".
    const std::pair<const char*, int> macros[] = { { "Macro 3", 2 }, { "No MacroControl", -1 }, { "Macro 9", -2 }, { "3", -2 } };

    for (auto& [text, index] : macros)
    {
        k->setScriptObjectProperty ("macroControl", text);
        EXPECT_EQ (k->getMacroIndex(), index) << text;
    }

    // A parent inside the component itself is refused; "" moves it back under the root.
    EXPECT_EQ (k->getParentScriptComponent(), panel);
    // K sits inside P, so this move would close a loop in the tree; P stays under the root.
    panel->setScriptObjectProperty ("parentComponent", "K");
    EXPECT_EQ (panel->getPropertyTree().getParent(), p->getContent()->getContentProperties());
    k->setScriptObjectProperty ("parentComponent", "");
    EXPECT_FALSE (k->hasParentComponent());
    // Moving components about neither loses nor duplicates a parameter.
    EXPECT_EQ (p->getNumContentParameters(), 2);
}

} // namespace ContentBridgeTest
