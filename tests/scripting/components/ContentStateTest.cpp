/*
 * Drives a script's content through its whole state cycle: values restored from a value tree,
 * exported again, and stored as preset files on disk. Each test compiles a small script, changes
 * or restores control values, and then compares the components, the callbacks the script recorded,
 * and the console messages. The probe and the console queue are shared by all steps of a test, so
 * they are emptied just before the step whose output is checked. The later tests add a home folder
 * and read the written XML back from disk. Refused input is tested as closely as accepted input:
 * what was there before must survive it.
 */
#include "tests/scripting/components/ComponentTestHelpers.h"
#include "pools/PoolFileHandler.h"
#include "tests/support/TestPaths.h"

#include "vq_core/synth/MacroControlBroadcaster.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <csignal>
#include <limits>
#include <string>
#include <sys/resource.h>

namespace ContentStateTest
{
using namespace ovra;
using namespace ovra::test;
using Content = ScriptingApi::Content;

// Pops messages until the queue is empty, so a second call returns just what was printed since the
// first. Many tests call it once and drop the result, to keep earlier output out of the next
// check.
juce::StringArray drainConsole (MainController& mc)
{
    juce::StringArray texts;
    MainController::CodeHandler::ConsoleMessage m;

    while (mc.getConsoleHandler().popMessage (m))
        texts.add (MainController::CodeHandler::getDisplayText (m));

    return texts;
}

/** A content state with one "Control" per (id, value). */
juce::ValueTree stateOf (std::initializer_list<std::pair<const char*, juce::var>> controls)
{
    juce::ValueTree state ("Content");

    for (auto& [id, value] : controls)
    {
        juce::ValueTree c ("Control");
        // The same type is written for each control, which fits because the scripts restored from
        // such a state add nothing but knobs.
        c.setProperty ("type", "ScriptSlider", nullptr);
        c.setProperty ("id", id, nullptr);
        c.setProperty ("value", value, nullptr);
        state.appendChild (c, nullptr);
    }

    return state;
}

/** onControl records the component's name, then the value. */
const char* const namesAndValues = "function onControl(number, value)\n{\n\tProbe.record(number.get(\"text\"));\n\tProbe.record(value);\n}\n";

// Adds readers for what the compiled script reports. callbacks() relies on namesAndValues: that
// onControl makes two records per call, name first, so the entries are read in pairs. A script
// with another onControl would pair them wrongly.
struct ContentState : public ContentFixture
{
    /** What the callbacks received, as "name=value" (objects as JSON). */
    juce::StringArray callbacks() const
    {
        juce::StringArray lines;
        const auto entries = p->probe.get();

        // The bound i + 1 leaves out a last entry without a partner, and an empty probe gives an
        // empty list.
        for (int i = 0; i + 1 < entries.size(); i += 2)
        {
            const auto& v = entries[i + 1].value;
            // Objects are written as JSON on one line, so a whole run of callbacks can be compared
            // as a single string, such as K=0.5 Obj={"a": 1}.
            lines.add (entries[i].value.toString() + "=" + (v.isObject() ? juce::JSON::toString (v, true) : v.toString()));
        }

        return lines;
    }

    // Reads the component in single precision, which is why the tests compare it with
    // EXPECT_FLOAT_EQ and not with an exact double.
    float value (const char* name) { return component (name)->getValueAsFloat(); }
};

namespace BoundedJsonFixture
{
// The returned var holds a counted reference to the new object, so the object lives as long as
// some var refers to it and needs no delete.
juce::var object (const char* a)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("a", a);
    return juce::var (o);
}
} // namespace BoundedJsonFixture

TEST_F (ContentState, RestoreDeliversValuesAndObjectsAndLeavesUnsavedComponentsAlone)
{
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
const var obj = Content.addKnob("Obj", 0, 0);
const var quiet = Content.addKnob("Quiet", 0, 0);
quiet.set("saveInPreset", false);
const var missing = Content.addKnob("Missing", 0, 0);
missing.set("defaultValue", 0.25);
)",
             namesAndValues);

    // Both start values differ from the stored value and from the default, so the three outcomes
    // can be told apart: Quiet at 0.7 was skipped, at 0.1 restored; Missing at 0.25 was reset, at
    // 0.9 forgotten.
    component ("Quiet")->setValue (0.7);
    component ("Missing")->setValue (0.9);
    p->probe.clear();

    // K is stored as the text "0.5" and Obj as JSON text behind the prefix "JSON"; Missing has no
    // entry at all. The callbacks are expected in the order in which the script added the
    // components.
    content().restoreAllControlsFromPreset (stateOf ({ { "K", "0.5" }, { "Obj", "JSON{\"a\": 1}" }, { "Quiet", 0.1 } }));

    EXPECT_EQ (callbacks().joinIntoString (" "), "K=0.5 Obj={\"a\": 1} Missing=0.25")
        << "a text that reads as a number goes through the attribute, an object through the callback, a missing one is reset";
    EXPECT_FLOAT_EQ (value ("K"), 0.5f);
    EXPECT_FLOAT_EQ (value ("Quiet"), 0.7f) << "not saved in presets: neither value nor callback";
    EXPECT_TRUE (component ("Obj")->getValue().isObject());
}

TEST_F (ContentState, AStoredValueThatCannotBeReadRefusesTheStateAndAValueThatHoldsItselfIsNotSaved)
{
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
const var obj = Content.addKnob("Obj", 0, 0);
)",
             namesAndValues);

    component ("K")->setValue (0.3);
    // A nested value is set first, so that the check after the refusal can show the old object
    // itself is still there, and not merely some object.
    component ("Obj")->setValue (BoundedJsonFixture::object ("kept"));
    p->probe.clear();
    drainConsole (mc);

    // 300,000 "[" in one control value (host states, .kvx presets and restoreScriptControls all
    // arrive here): the whole state is refused before any control changes.
    const auto deep = "JSON" + juce::String::repeatedString ("[", 300000);
    // K comes first and its 0.9 is valid, yet it must stay at 0.3. This fails if values are
    // applied one by one while the state is still being checked.
    content().restoreAllControlsFromPreset (stateOf ({ { "K", "0.9" }, { "Obj", deep } }));
    EXPECT_FLOAT_EQ (value ("K"), 0.3f);
    EXPECT_EQ (component ("Obj")->getValue()["a"].toString(), "kept");
    EXPECT_TRUE (callbacks().isEmpty());
    EXPECT_TRUE (drainConsole (mc).joinIntoString ("\n").contains ("The stored value of Obj is refused: JSON nested more than 256 levels deep"));

    // A value that holds itself: the state is saved without it, and the console says why.
    auto* cyclic = new juce::DynamicObject();
    // The var takes a reference and keeps the object alive, so the raw pointer stays usable down
    // to the end of the test.
    juce::var c (cyclic);
    cyclic->setProperty ("self", c);
    component ("Obj")->setValue (c);
    const auto saved = content().exportAsValueTree();
    // The property has to be absent, not empty: the entry of Obj is still in the tree, while K
    // next to it is exported as usual.
    EXPECT_FALSE (saved.getChildWithProperty ("id", "Obj").hasProperty ("value"));
    EXPECT_NEAR ((double) saved.getChildWithProperty ("id", "K")["value"], 0.3, 1e-6);
    EXPECT_TRUE (drainConsole (mc).joinIntoString ("\n").contains ("Obj: The value refers to itself and cannot be written as JSON"));
    // Breaks the cycle. An object that holds a reference to itself keeps its own count above zero
    // and would not be freed when the last outside reference goes.
    cyclic->removeProperty ("self");
}

TEST_F (ContentState, AStoredObjectOf400000KeysIsRestoredAndSavedAgain)
{
    // 8 MB of control value in a host state: read once to check the state, once to restore it.
    compile ("const var obj = Content.addKnob(\"Obj\", 0, 0);", namesAndValues);
    std::string text = "JSON{";

    // 7919 shares no factor with 400000, so the products modulo 400000 hit each key from k0 to
    // k399999 exactly once, in scrambled order: k0, k7919, k15838 and so on. A reader that sorts
    // its keys would therefore be noticed. The LL is needed because 399999 * 7919 is
    // 3,167,592,081, more than a 32-bit int can hold.
    for (int i = 0; i < 400000; ++i)
        text += (i > 0 ? ",\"k" : "\"k") + std::to_string ((i * 7919LL) % 400000) + "\":" + std::to_string (i);

    text += "}";
    content().restoreAllControlsFromPreset (stateOf ({ { "Obj", juce::String (text) } }));

    const auto v = component ("Obj")->getValue();
    ASSERT_TRUE (v.isObject());
    EXPECT_EQ (v.getDynamicObject()->getProperties().size(), 400000);
    // Key k7919 was written at i = 1, so its value is 1.
    EXPECT_EQ ((int) v["k7919"], 1);

    const auto saved = content().exportAsValueTree().getChildWithProperty ("id", "Obj")["value"].toString();
    EXPECT_TRUE (saved.startsWith ("JSON{\"k0\": 0, \"k7919\": 1, ")) << saved.substring (0, 40);
    EXPECT_TRUE (saved.endsWith (": 399999}")) << "every key, in the order read";
}

TEST_F (ContentState, AStoredValueThatIsNotAFiniteNumberKeepsTheValueTheSoundAndTheNextSavedState)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\nconst var j = Content.addKnob(\"J\", 0, 0);", namesAndValues);
    // 0.375 is 3/8 and exact in single and double precision, so the exported value can be compared
    // with EXPECT_EQ after passing through a float.
    component ("K")->setValue (0.375);
    // Sets the processor's own attribute for the first control as well, since the test later reads
    // the component and the attribute separately.
    p->setAttribute (0, 0.375f, juce::dontSendNotification);

    struct Case
    {
        const char* name;
        juce::var stored;
    };

    // 1.0e300 is finite as a double but exceeds the largest float, about 3.4e38, so narrowing it
    // would give infinity. The text "1e999" is too large even for a double. The two texts show
    // that the check has to cover values that become numbers only when they are read.
    const Case cases[] = {
        { "NaN", std::numeric_limits<double>::quiet_NaN() },
        { "infinity", std::numeric_limits<double>::infinity() },
        { "minus infinity", -std::numeric_limits<double>::infinity() },
        { "beyond single precision", 1.0e300 },
        { "a text beyond single precision", "1e999" },
        { "a text that reads as NaN", "nan" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The cases share one processor, so the messages and callbacks of the previous case have
        // to go first. Otherwise an old refusal message could satisfy the check.
        drainConsole (mc);
        p->probe.clear();

        // A preset restore, then a host state restore (which compiles again and hands the stored
        // values to the new controls); J shows the rest of the state still arrives.
        content().restoreAllControlsFromPreset (stateOf ({ { "K", c.stored }, { "J", 0.5 } }));
        EXPECT_FLOAT_EQ (value ("K"), 0.375f);
        EXPECT_FLOAT_EQ (value ("J"), 0.5f);
        EXPECT_EQ (callbacks().joinIntoString (" "), "J=0.5") << "no callback and no attribute for the refused value";
        EXPECT_TRUE (drainConsole (mc).joinIntoString ("\n").contains ("of K is not a finite number and was refused"));

        // The host state's path: the processor takes the stored values, then the compile the
        // restore asks for makes the controls again from them.
        juce::ValueTree hostState ("Processor");
        // J gets 0.25 here after 0.5 in the preset restore, so the later check proves that its
        // value came through this second path.
        hostState.appendChild (stateOf ({ { "K", c.stored }, { "J", 0.25 } }), nullptr);
        p->restoreContentValues (hostState);
        compile ("const var k = Content.addKnob(\"K\", 0, 0);\nconst var j = Content.addKnob(\"J\", 0, 0);", namesAndValues);
        EXPECT_FLOAT_EQ (p->getAttribute (0), 0.375f) << "the sound";
        EXPECT_FLOAT_EQ (value ("J"), 0.25f);
        // The console was emptied by the check after the preset restore, so this message must stem
        // from the host state's path.
        EXPECT_TRUE (drainConsole (mc).joinIntoString ("\n").contains ("of K is not a finite number and was refused"));

        const auto saved = content().exportAsValueTree().getChildWithProperty ("id", "K");
        // K is back at exactly 0.375 here, which is also the starting point the next case relies
        // on.
        EXPECT_EQ ((double) saved["value"], 0.375) << "the next saved state: " << saved["value"].toString();
    }
}

TEST_F (ContentState, RestoreByFileNameFindsThisProcessorsStateOrResetsEverySavedControl)
{
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
k.set("defaultValue", 0.25);
)",
             namesAndValues);

    juce::ValueTree collection ("Collection");
    juce::ValueTree file ("File");
    file.setProperty ("FileName", "Stored", nullptr);

    // The other processor's entry is placed first, with a different value: taking the first entry
    // of the file without comparing "Processor" would give 0.4 and not 0.9.
    auto other = stateOf ({ { "K", 0.4 } });
    other.setProperty ("Processor", "Someone else", nullptr);
    auto own = stateOf ({ { "K", 0.9 } });
    own.setProperty ("Processor", p->getId(), nullptr);
    file.appendChild (other, nullptr);
    file.appendChild (own, nullptr);
    collection.appendChild (file, nullptr);
    mc.getMainFileHandler().setPresetCollection (collection);

    content().restoreAllControlsFromPreset (juce::String ("Stored"));
    EXPECT_FLOAT_EQ (value ("K"), 0.9f) << "the entry of this processor";

    p->probe.clear();
    // K stands at 0.9 from the step before, so 0.25 can only come from the reset.
    content().restoreAllControlsFromPreset (juce::String ("stored"));
    EXPECT_FLOAT_EQ (value ("K"), 0.25f) << "names compare case-sensitively; no entry resets to the default";
    EXPECT_EQ (callbacks().joinIntoString (" "), "K=0.25");
    // Nothing was drained earlier in this test, so the compile and both restores together must
    // have left the console empty.
    EXPECT_TRUE (drainConsole (mc).isEmpty()) << "a preset that is not found is no error";
}

TEST_F (ContentState, MacrosReceiveThePositionInTheRangeAndZeroForAnEmptyRange)
{
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
k.set("max", 10);
k.set("macroControl", "Macro 3");
const var flat = Content.addKnob("Flat", 0, 0);
flat.set("min", 5);
flat.set("max", 5);
flat.set("macroControl", "Macro 4");
)");

    // The expected macro value is the position in the range scaled to 127. With K running from 0
    // to 10, 2.5 gives 0.25 * 127 = 31.75; 20.0 lies above the range and ends at 127, -1.0 lies
    // below it and ends at 0.
    struct Case
    {
        double value;
        float expectedMacro;
    };

    for (auto c : { Case { 2.5, 31.75f }, Case { 20.0, 127.0f }, Case { -1.0, 0.0f } })
    {
        content().restoreAllControlsFromPreset (stateOf ({ { "K", c.value }, { "Flat", 5.0 } }));
        // Macro data is counted from zero, so "Macro 3" is index 2 and "Macro 4" is index 3.
        EXPECT_FLOAT_EQ (mc.root->getMacroControlData (2)->getCurrentValue(), c.expectedMacro) << c.value;
        // With min and max both 5 the range has no width, and a plain division by it would yield
        // NaN. The exact comparison with 0 rules that out.
        EXPECT_EQ (mc.root->getMacroControlData (3)->getCurrentValue(), 0.0f) << "min equals max";
    }
}

TEST_F (ContentState, SanitisingTurnsNumericPropertiesIntoFiniteNumbersAndLeavesTheRest)
{
    juce::ValueTree root ("ContentProperties");
    juce::ValueTree node ("Component");
    node.setProperty ("x", "12", nullptr);
    node.setProperty ("width", std::numeric_limits<double>::infinity(), nullptr);
    node.setProperty ("text", "12", nullptr);
    juce::ValueTree child ("Component");
    child.setProperty ("fontSize", 14, nullptr);
    child.setProperty ("max", 1.0e-40, nullptr);
    node.appendChild (child, nullptr);
    root.appendChild (node, nullptr);

    // Changes the tree in place. ValueTree objects are handles to shared data, so node and child
    // show the result without being fetched again. Expected are "12" as the double 12.0, infinity
    // as 0, and 1.0e-40 as 0, since the smallest normal float is about 1.2e-38.
    Content::sanitizeNumberProperties (root);

    EXPECT_TRUE (node["x"].isDouble());
    EXPECT_EQ ((double) node["x"], 12.0);
    EXPECT_TRUE (node["width"].isDouble());
    EXPECT_EQ ((double) node["width"], 0.0);
    EXPECT_TRUE (node["text"].isString()) << "not a numeric property";
    EXPECT_TRUE (child["fontSize"].isDouble()) << "children too";
    EXPECT_EQ ((double) child["max"], 0.0) << "subnormal in single precision";
}

// ------------------------------------------------------------------------------------ preset files

struct PresetFiles : public ContentState
{
    // Lies under the folder of the home member, and is computed anew for each call. It does not
    // create the folder.
    juce::File presetFolder() const { return home.appData().getChildFile ("Quenthal Presets"); }

    // Parses the file from disk on each call, so it shows what was really written. Missing or
    // malformed XML gives an invalid tree, which the type and child count assertions then catch.
    juce::ValueTree readPreset (const juce::String& name) const
    {
        return juce::ValueTree::fromXml (presetFolder().getChildFile (name).loadFileAsString());
    }

    ScopedHome home;
};

TEST_F (PresetFiles, StoringWritesOneEntryPerProcessorAndReplacesItsControls)
{
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
k.setValue(0.3);
Content.storeAllControlsAsPreset("p.xml");
)");

    // The raw text is checked before any parsing, because a parser would hide the line ending
    // after the declaration and a byte order mark.
    const auto text = presetFolder().getChildFile ("p.xml").loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_FALSE (text.containsChar (0xfeff));

    auto preset = readPreset ("p.xml");
    ASSERT_TRUE (preset.hasType ("Preset"));
    ASSERT_EQ (preset.getNumChildren(), 1);
    EXPECT_EQ (preset.getChild (0).getType().toString(), "Content");
    EXPECT_EQ (preset.getChild (0)["Processor"].toString(), "Script");

    // The same name again with a changed knob and a control that was not there before.
    compile (R"(
const var k = Content.addKnob("K", 0, 0);
const var b = Content.addButton("B", 0, 0);
k.setValue(0.6);
Content.storeAllControlsAsPreset("p.xml");
)");

    preset = readPreset ("p.xml");
    ASSERT_EQ (preset.getNumChildren(), 1) << "one entry per processor";
    const auto entry = preset.getChild (0);
    EXPECT_EQ (entry.getNumChildren(), 2);
    // The script sets the knob before it stores, so 0.6 is already the current value when the file
    // is written during onInit.
    EXPECT_DOUBLE_EQ ((double) entry.getChildWithProperty ("id", "K")["value"], 0.6) << "the new value, not the one stored first";

    // A second processor adds its own entry and leaves the first one alone.
    auto* second = new FrontScriptProcessor (&mc, "Second");
    mc.synth->getMidiProcessorChain()->getHandler()->add (second, nullptr);
    // The first of the four strings is the onInit code, the last one onControl. The knob is again
    // called "K", so entries can be kept apart only by their "Processor" property.
    ASSERT_TRUE (second->compileNow ({ "const var k = Content.addKnob(\"K\", 0, 0);\nk.setValue(0.1);\nContent.storeAllControlsAsPreset(\"p.xml\");\n",
                                       "", "", "" })
                     .result.wasOk());

    preset = readPreset ("p.xml");
    ASSERT_EQ (preset.getNumChildren(), 2);
    EXPECT_EQ (preset.getChild (0)["Processor"].toString(), "Script");
    EXPECT_DOUBLE_EQ ((double) preset.getChild (0).getChildWithProperty ("id", "K")["value"], 0.6);
    EXPECT_EQ (preset.getChild (1)["Processor"].toString(), "Second");
    EXPECT_DOUBLE_EQ ((double) preset.getChild (1).getChildWithProperty ("id", "K")["value"], 0.1);
}

TEST_F (PresetFiles, NamesOutsideTheUserPresetFolderAndUnreadableFilesWriteNothing)
{
    const auto absolute = home.temp.dir.getChildFile ("absolute.xml");
    // The folder has to exist before the unreadable file can be placed in it.
    presetFolder().createDirectory();
    const auto bad = presetFolder().getChildFile ("bad.xml");
    ASSERT_TRUE (bad.replaceWithText ("not xml <"));
    drainConsole (mc);

    // One script makes four attempts: a parent path, a path that enters a subfolder and then
    // climbs out of it, an absolute path, and the name of a file that is not XML. The second
    // resolves to q.xml beside the preset folder, so looking just at the start of the name would
    // not catch it.
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\n"
             "Content.storeAllControlsAsPreset(\"../p.xml\");\n"
             "Content.storeAllControlsAsPreset(\"sub/../../q.xml\");\n"
             "Content.storeAllControlsAsPreset(\""
             + absolute.getFullPathName()
             + "\");\n"
               "Content.storeAllControlsAsPreset(\"bad.xml\");\n");

    EXPECT_FALSE (home.appData().getChildFile ("p.xml").exists());
    EXPECT_FALSE (home.appData().getChildFile ("q.xml").exists());
    EXPECT_FALSE (absolute.exists());
    EXPECT_EQ (bad.loadFileAsString(), "not xml <") << "an unreadable file stays as it was";

    const auto messages = drainConsole (mc);
    // One message for each attempt, which also shows that a refused store does not stop the
    // script.
    EXPECT_EQ (messages.size(), 4) << messages.joinIntoString ("\n");
    EXPECT_TRUE (messages.joinIntoString ("\n").contains ("leaves the user-preset folder"));
    EXPECT_TRUE (messages.joinIntoString ("\n").contains ("is not a valid .xml file"));
}

TEST_F (PresetFiles, AFailedWriteKeepsTheOldFile)
{
    compile ("const var k = Content.addKnob(\"K\", 0, 0);\nk.setValue(0.3);\n");
    ASSERT_TRUE (content().storeAllControlsAsPreset ("p.xml").wasOk());
    const auto file = presetFolder().getChildFile ("p.xml");
    const auto before = file.loadFileAsString();

    // Files may grow to 16 bytes only: the new document cannot be written.
    rlimit old {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead, and the code under test can handle it.
    auto* oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    // Copying the old limits keeps the hard limit. Only the soft one is lowered, and a process may
    // raise that again without special rights.
    rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    // Makes the new document differ from the old one, so an unchanged file means that nothing of
    // the new one got through.
    component ("K")->setValue (0.8);
    const auto result = content().storeAllControlsAsPreset ("p.xml");

    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves lead to file output.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_TRUE (result.failed());
    EXPECT_EQ (file.loadFileAsString(), before);
    // The one file left is p.xml itself.
    EXPECT_EQ (presetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file is left";
}

// ------------------------------------------------------------------------------------ passwords

TEST_F (PresetFiles, APasswordLabelsTextStaysInsideTheComponent)
{
    compile (R"(
const var pw = Content.addLabel("Pw", 0, 0);
pw.set("saveInPreset", true);
)");

    auto* pw = component ("Pw");
    pw->setValue ("before");
    // Switching the style moves nothing out of the component: its value stays "before", while the
    // "text" property in its tree becomes empty.
    pw->setScriptObjectProperty ("fontStyle", "Password");
    EXPECT_EQ (pw->getValue().toString(), "before") << "the text set before the style became a password is kept";
    EXPECT_EQ (pw->getPropertyTree()["text"].toString(), "");
    pw->setValue ("secret");

    EXPECT_EQ (pw->getValue().toString(), "secret");
    EXPECT_EQ (pw->getScriptObjectPropertyById ("text").toString(), "secret") << "what the widget and scripts read";
    EXPECT_EQ (pw->getDebugValue(), "");
    // The label was set to be saved in presets, so the empty value is due to the password style
    // and not to the label being left out.
    EXPECT_EQ (content().exportAsValueTree().getChildWithProperty ("id", "Pw")["value"].toString(), "");
    EXPECT_FALSE (content().getContentProperties().toXmlString().contains ("secret"));
    // The earlier text is searched for too, since it was an ordinary property before the style
    // changed.
    EXPECT_FALSE (content().getContentProperties().toXmlString().contains ("before"));

    ASSERT_TRUE (content().storeAllControlsAsPreset ("p.xml").wasOk());
    EXPECT_FALSE (presetFolder().getChildFile ("p.xml").loadFileAsString().contains ("secret"));

    // Another style shows the text again.
    pw->setScriptObjectProperty ("fontStyle", "plain");
    // The value set under the password style was kept inside the component all along, so it
    // returns to the tree and to the exported state once the style is changed.
    EXPECT_EQ (pw->getPropertyTree()["text"].toString(), "secret");
    EXPECT_EQ (content().exportAsValueTree().getChildWithProperty ("id", "Pw")["value"].toString(), "secret");
}
} // namespace ContentStateTest
