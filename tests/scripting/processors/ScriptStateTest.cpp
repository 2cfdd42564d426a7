/*
 * Checks what a script processor writes into a state tree and how it rebuilds itself from one.
 * Some trees are saved by one processor and restored into another; others are built by hand, so
 * that a single property such as the device type or an external reference decides the outcome.
 * Script and interface travel through saveScriptState and restoreScriptState, control values
 * through saveContentValues and restoreContentValues. The tests that restore a hand-built tree
 * keep an AnsweringDialogs alive for their whole duration.
 */
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"

namespace ScriptStateTest
{
using namespace ovra;
using namespace ovra::test;

const juce::String oneKnob = "const var knob = Content.addKnob(\"Knob\", 0, 0);\n";
// Built from oneKnob, which must stay above it: objects at namespace scope in one file are
// initialised in the order of their definition.
const juce::String twoKnobs = oneKnob + "const var other = Content.addKnob(\"Other\", 0, 50);\n";

// Builds a UIData tree with one ContentProperties child for each pair, in the given order.
// Component ids are the device name plus an index from 0, so { "iPad", 2 } yields iPad0 and iPad1,
// and the id of the first component alone tells which layout was chosen.
juce::ValueTree uiData (std::initializer_list<std::pair<const char*, int>> devices)
{
    juce::ValueTree ui ("UIData");

    for (auto& [name, numComponents] : devices)
    {
        juce::ValueTree c ("ContentProperties");
        c.setProperty ("DeviceType", name, nullptr);

        for (int i = 0; i < numComponents; ++i)
        {
            juce::ValueTree k ("Component");
            k.setProperty ("type", "ScriptSlider", nullptr);
            k.setProperty ("id", juce::String (name) + juce::String (i), nullptr);
            c.appendChild (k, nullptr);
        }

        ui.appendChild (c, nullptr);
    }

    return ui;
}

TEST (ScriptState, RoundTripsScriptInterfaceDataControlValuesAndDataCounts)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    ASSERT_TRUE (p.compileNow ({ oneKnob, "function onNoteOn()\n{\n\tProbe.record(1);\n}\n" }).result.wasOk());
    p.setControlValue (0, 0.3f);
    // Asking for an index that does not exist yet creates it: indices 0 and 1 make two slider
    // packs, index 0 one table. Audio files are never asked for, so their count stays 0.
    p.getOrCreateSliderPackData (0);
    p.getOrCreateSliderPackData (1);
    p.getOrCreateTableData (0);

    juce::ValueTree saved ("Processor");
    p.saveScriptState (saved);
    p.saveContentValues (saved);

    EXPECT_EQ ((int) saved["NumSliderPacks"], 2);
    EXPECT_EQ ((int) saved["NumTables"], 1);
    EXPECT_FALSE (saved.hasProperty ("NumAudioFiles")) << "an empty array writes nothing";
    ASSERT_TRUE (saved.getChildWithName ("Content").isValid());

    // This processor has compiled nothing before the restore, so the text, the value and the
    // counts found in it later can only come from the tree.
    TestScriptProcessor q (&mc, "Restored");
    q.restoreScriptState (saved);
    q.restoreContentValues (saved);
    // No texts are passed, so this compiles what the restore put into the snippets. The control
    // value is checked afterwards and must survive the compile as well.
    ASSERT_TRUE (q.compileNow ({}).result.wasOk());

    juce::String a, b;
    p.joinSnippets (a, {});
    q.joinSnippets (b, {});
    EXPECT_EQ (a, b);
    EXPECT_FLOAT_EQ (q.getControlValue (0), 0.3f);
    EXPECT_EQ (q.getNumSliderPacks(), 2);
    EXPECT_EQ (q.getNumTables(), 1);
    EXPECT_EQ (q.getNumAudioFiles(), 0);
    EXPECT_TRUE (q.getInterfaceDataTree().isEquivalentTo (p.getInterfaceDataTree()));
}

TEST (ScriptState, AnExportedStateNeverChangesWithLaterEditsOrExports)
{
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);
    ASSERT_TRUE (p.compileNow ({ oneKnob }).result.wasOk());

    juce::ValueTree first ("Processor");
    p.saveScriptState (first);
    // Has to be a deep copy. A ValueTree variable only refers to shared data, so a plain
    // assignment would change together with first and the comparison below would prove nothing.
    const auto firstCopy = first.createCopy();

    // Takes the live interface data from one component to two. Had the first export handed out the
    // live tree, it would now show two components as well.
    ASSERT_TRUE (p.compileNow ({ twoKnobs }).result.wasOk());
    juce::ValueTree second ("Processor");
    p.saveScriptState (second);

    EXPECT_TRUE (first.isEquivalentTo (firstCopy));
    EXPECT_EQ (first.getChildWithName ("UIData").getChild (0).getNumChildren(), 1);
    EXPECT_EQ (second.getChildWithName ("UIData").getChild (0).getNumChildren(), 2);
}

TEST (ScriptState, InterfaceDataIsChosenByDeviceType)
{
    AnsweringDialogs dialogs; // a state without "Script" does not split
    struct Case
    {
        juce::ValueTree ui;
        int device;
        const char* expected; // id of the first component of the chosen layout
    };

    // Device 1 finds its layout by name. Device 3 has none of its own in the tree and falls back
    // to Desktop.
    const Case cases[] = {
        { uiData ({ { "Desktop", 1 }, { "iPad", 2 } }), 1, "iPad0" },
        { uiData ({ { "Desktop", 1 }, { "iPad", 2 } }), 3, "Desktop0" },
        { uiData ({ { "iPad", 2 }, { "iPhone", 3 } }), 0, "iPad0" }, // no Desktop: the first child
    };

    for (const auto& c : cases)
    {
        AudioTestController mc (false);
        TestScriptProcessor p (&mc);
        // Must be set before the restore, which already builds the content from the layout for
        // this device.
        p.deviceType = c.device;

        juce::ValueTree state ("Processor");
        state.appendChild (c.ui.createCopy(), nullptr);
        p.restoreScriptState (state);

        EXPECT_EQ (p.getInterfaceDataForDevice (c.device).getChild (0)["id"].toString(), c.expected) << c.device;
        ASSERT_GT (p.getContent()->getNumComponents(), 0);
        EXPECT_EQ (p.getContent()->getComponent (0)->getName().toString(), c.expected) << "the content shows the chosen layout";
    }

    AudioTestController mc (false);
    TestScriptProcessor none (&mc);
    juce::ValueTree empty ("Processor");
    // A UIData node without children offers no matching device, no Desktop and no first child, so
    // the lookup gives an invalid tree.
    empty.appendChild (juce::ValueTree ("UIData"), nullptr);
    none.restoreScriptState (empty);
    EXPECT_FALSE (none.getInterfaceDataForDevice (0).isValid());
}

TEST (ScriptState, AnOldContentPropertiesStateBecomesTheDesktopInterface)
{
    AnsweringDialogs dialogs;
    AudioTestController mc (false);
    TestScriptProcessor p (&mc);

    juce::ValueTree state ("Processor");
    // A node can have only one parent, so it is copied out of the UIData tree it was built in.
    // Without its DeviceType it has the old form, a single layout directly below the state.
    state.appendChild (uiData ({ { "Desktop", 2 } }).getChild (0).createCopy(), nullptr);
    state.getChild (0).removeProperty ("DeviceType", nullptr);
    p.restoreScriptState (state);

    ASSERT_EQ (p.getInterfaceDataTree().getNumChildren(), 1);
    EXPECT_EQ (p.getInterfaceDataTree().getChild (0)["DeviceType"].toString(), "Desktop");
    EXPECT_EQ (p.getContent()->getNumComponents(), 2);

    // Saving writes the new form alone, so one load and save converts an old state.
    juce::ValueTree saved ("Processor");
    p.saveScriptState (saved);
    EXPECT_TRUE (saved.getChildWithName ("UIData").isValid());
    EXPECT_FALSE (saved.getChildWithName ("ContentProperties").isValid());
}

TEST (ScriptState, AnExternalScriptReferenceLoadsFromTheCollectionAndIsSavedBack)
{
    // Holds the callback headers because a text that lacks one is refused as a whole. What stands
    // before onNoteOn becomes the first snippet, the part compared below.
    const juce::String script = "Probe.record(\"outside\");\nfunction onNoteOn()\n{\n}\nfunction onNoteOff()\n{\n}\nfunction onControl(number, value)\n{\n}\n";

    struct Case
    {
        juce::String reference;
        juce::String fileName;
        juce::String content;
        int device;
        bool loads;
    };

    // {DEVICE} is replaced by the name of the device before the lookup, so device 1 turns
    // Main_{DEVICE}.js into Main_iPad.js. The extension is compared with its case: Packed.CJS is
    // found, but its packed text is not unpacked and has no callback headers to split at.
    const Case cases[] = {
        { "Main.js", "Main.js", script, 0, true },
        { "Main_{DEVICE}.js", "Main_iPad.js", script, 1, true },
        { "Main_{DEVICE}.js", "Main_iPad.js", script, 0, false }, // looked up as Main_Desktop.js
        { "Packed.cjs", "Packed.cjs", JavascriptProcessor::compressScriptText (script), 0, true },
        { "Packed.CJS", "Packed.CJS", JavascriptProcessor::compressScriptText (script), 0, false }, // not compressed: split as text
    };

    AnsweringDialogs dialogs;

    for (const auto& c : cases)
    {
        AudioTestController mc (false);
        juce::ValueTree files ("ExternalScripts");
        juce::ValueTree f ("File");
        f.setProperty ("FileName", c.fileName, nullptr);
        f.setProperty ("Content", c.content, nullptr);
        files.appendChild (f, nullptr);
        // The collection has to be in place before the restore, which looks the reference up at
        // once.
        mc.setExternalScriptData (files);

        TestScriptProcessor p (&mc);
        p.deviceType = c.device;

        juce::ValueTree state ("Processor");
        state.setProperty ("Script", "{EXTERNAL_SCRIPT}" + c.reference, nullptr);
        p.restoreScriptState (state);

        // getSnippetText answers with the template while a snippet counts as inactive, so the
        // activity is worked out again from the new text first.
        p.snippetAt (0)->updateActiveState();
        EXPECT_EQ (p.snippetAt (0)->getSnippetText() == "Probe.record(\"outside\");\n", c.loads) << c.reference;

        juce::ValueTree saved ("Processor");
        p.saveScriptState (saved);
        // A reference that loads is saved, not its text; one whose text cannot be used is refused
        // and the script that was there stays (and is saved).
        if (c.loads)
            EXPECT_EQ (saved["Script"].toString(), "{EXTERNAL_SCRIPT}" + c.reference) << "the reference is saved, not the text";
        else
            EXPECT_FALSE (saved["Script"].toString().startsWith ("{EXTERNAL_SCRIPT}")) << c.reference;
    }
}
} // namespace ScriptStateTest
