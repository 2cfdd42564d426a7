// The Engine's user presets, macros, module states, tags and expansion switch, through scripts of
// a MIDI script processor in a real tree, in a temporary home folder.
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "vq_core/synth/MacroControlBroadcaster.h"
#include "frontend/presets/UserPresetHandler.h"
#include "expansions/ExpansionHandler.h"
#include "vq_core/synth/ModulatorSynthChain.h"

namespace EngineUserPresetsTest
{
using namespace ovra;
using namespace ovra::test;
using Handler = MainController::UserPresetHandler;

// Goes through a script call rather than the handler, so the tests compare what a script would
// see; with no preset loaded this is the empty string.
juce::String presetName (ApiScriptTree& t) { return t.eval ("Engine.getCurrentUserPresetName()").toString(); }

TEST (EngineUserPresets, ListingFindsKvxFilesBelowTheRootAsRelativeNames)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    EXPECT_EQ (t.eval ("Engine.getUserPresetList().length"), juce::var (0)); // no root yet

    const auto root = Handler::getUserPresetRoot();
    // createDirectory also makes missing parents, so this one call brings the root into being
    // along with Bank.
    ASSERT_TRUE (root.getChildFile ("Bank").createDirectory());
    ASSERT_TRUE (root.getChildFile ("Bank/Pads.kvx").replaceWithText ("x"));
    ASSERT_TRUE (root.getChildFile ("Lead.kvx").replaceWithText ("x"));
    // The negative case: a file in the root with another extension, which would make the list
    // three entries long if it were counted.
    ASSERT_TRUE (root.getChildFile ("Old.preset").replaceWithText ("x"));

    const auto list = t.eval ("Engine.getUserPresetList()");
    ASSERT_TRUE (list.isArray());
    // The size is checked first and the names by contains, so the test doesn't depend on the order
    // in which the folder is scanned. A name keeps its subfolder and loses its extension:
    // Bank/Pads.kvx becomes "Bank/Pads".
    EXPECT_EQ (list.size(), 2);
    EXPECT_TRUE (list.getArray()->contains ("Bank/Pads"));
    EXPECT_TRUE (list.getArray()->contains ("Lead"));
}

TEST (EngineUserPresets, SavingByNameIsDelayedAndLoadingWaitsForInitialisation)
{
    ApiScriptTree t;
    AnsweringDialogs dialogs;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    t.p->addToFront (true);

    const auto root = Handler::getUserPresetRoot();
    const auto lead = root.getChildFile ("Lead.kvx");

    // With no current preset the name is saved in the user-preset root, later on the message thread.
    t.run ("Engine.saveUserPreset(\"Lead\");");
    // Has to be checked before the message loop runs again: a file that exists here would mean the
    // save ran inside the script call.
    EXPECT_FALSE (lead.existsAsFile());
    ASSERT_TRUE (pumpUntil ([&] { return lead.existsAsFile(); }));
    EXPECT_EQ (presetName (t), "Lead");

    // A name that is no single file name writes nothing.
    t.run ("Engine.saveUserPreset(\"../Evil\"); Engine.saveUserPreset(\"a/b\");");
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time.
    // Checking at once would pass even if a delayed write were still pending.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    EXPECT_FALSE (root.getSiblingFile ("Evil.kvx").exists());
    EXPECT_FALSE (root.getChildFile ("a/b.kvx").exists());

    ASSERT_TRUE (root.getChildFile ("Bank").createDirectory());
    ASSERT_TRUE (lead.copyFileTo (root.getChildFile ("Bank/Pads.kvx")));
    // A copy of a real preset, placed beside the root. When "../Outside" is refused further down,
    // the reason is therefore its location and not unreadable contents.
    ASSERT_TRUE (lead.copyFileTo (root.getSiblingFile ("Outside.kvx")));

    // The load below has to be asked for before the first audio block, which is what initialises
    // the handler here. The name stays "Lead", and it is still "Lead" after that block, so the
    // early request has not been caught up on by then.
    ASSERT_FALSE (t.mc.getKillStateHandler().isInitialised());
    t.run ("Engine.loadUserPreset(\"Bank/Pads\");");
    EXPECT_EQ (presetName (t), "Lead");

    t.at.block (512);
    ASSERT_TRUE (t.mc.getKillStateHandler().isInitialised());

    // Missing files and names that leave the root load nothing; nothing is reported.
    t.takeConsoleMessages();
    t.run ("Engine.loadUserPreset(\"Missing\"); Engine.loadUserPreset(\"../Outside\");");
    EXPECT_EQ (presetName (t), "Lead");
    // Earlier messages were taken and dropped just before the two calls, so an empty list here
    // speaks for those loads alone.
    EXPECT_TRUE (t.takeConsoleMessages().isEmpty());

    t.run ("Engine.loadUserPreset(\"Bank/Pads\");");
    EXPECT_EQ (presetName (t), "Pads");

    // An absolute path is accepted as well as a name relative to the root.
    t.run ("Engine.loadUserPreset(\"" + lead.getFullPathName() + "\");");
    EXPECT_EQ (presetName (t), "Lead");

    // A name saves beside the current preset.
    t.run ("Engine.loadUserPreset(\"Bank/Pads\"); Engine.saveUserPreset(\"Keys\");");
    // Pads was loaded from Bank, so "Keys" becomes Bank/Keys.kvx. The first save of this test used
    // the same call with no current preset and wrote to the root instead.
    EXPECT_TRUE (pumpUntil ([&] { return root.getChildFile ("Bank/Keys.kvx").existsAsFile(); }));
}

TEST (EngineUserPresets, SavingToAFileObjectRunsOnTheMessageThread)
{
    ApiScriptTree t;
    AnsweringDialogs dialogs;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    t.p->addToFront (true);

    const auto target = Handler::getUserPresetRoot().getChildFile ("ByFile.kvx");
    // A fresh home has no preset root, so it is made here; otherwise a missing folder could be the
    // reason that no file appears.
    ASSERT_TRUE (target.getParentDirectory().createDirectory());

    t.run ("Engine.saveUserPreset(FileSystem.getFolder(FileSystem.UserPresets).getChildFile(\"ByFile.kvx\"));");
    EXPECT_FALSE (target.existsAsFile()); // posted, not written on the script's thread
    ASSERT_TRUE (pumpUntil ([&] { return target.existsAsFile(); }));
    EXPECT_EQ (presetName (t), "ByFile");
}

TEST (EngineUserPresets, CurrentPresetNameIsTheLastComponentWithoutItsExtension)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    struct Case
    {
        const char* path;
        const char* name;
    };

    // The files need not exist, as just the path is used. The second case has a dot in the folder
    // name, which must not be taken for an extension; the third has two in the file name, where
    // just the last part goes: "a.b.kvx" gives "a.b".
    const Case cases[] = { { "/tmp/Bank/Pads.kvx", "Pads" }, { "/tmp/my.bank/Pads", "Pads" }, { "/tmp/a.b.kvx", "a.b" } };

    for (const auto& c : cases)
    {
        t.mc.getUserPresetHandler().setCurrentlyLoadedFile (juce::File (c.path));
        EXPECT_EQ (presetName (t), c.name) << c.path;
    }

    t.mc.getUserPresetHandler().setCurrentlyLoadedFile ({});
    EXPECT_EQ (presetName (t), "");
}

TEST (EngineUserPresets, MacroNamesAndTheFrontEndSwitch)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    auto* chain = t.mc.getMainSynthChain();

    // Fills the slots with names first, so that a slot that was cleared can be told from one that
    // was never touched.
    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        chain->getMacroControlData (i)->setMacroName ("old" + juce::String (i));

    t.run ("Engine.setFrontendMacros([\"Cutoff\"]);");
    EXPECT_TRUE (t.mc.isFrontendMacrosEnabled());
    EXPECT_EQ (chain->getMacroControlData (0)->getMacroName(), "Cutoff");

    // The array had one element, so the slots from 1 on have no entry in it and must change from
    // "old1", "old2" and so on to empty.
    for (int i = 1; i < MacroControlBroadcaster::numMacros; ++i)
        EXPECT_EQ (chain->getMacroControlData (i)->getMacroName(), "") << i;

    // Scripts count macros from 1 while the chain counts from 0: getMacroName(1) reads slot 0,
    // "Cutoff". A valid but unnamed macro gives "", which differs from the "Undefined" of a number
    // out of range.
    const std::pair<const char*, const char*> names[] = {
        { "Engine.getMacroName(1)", "Cutoff" }, { "Engine.getMacroName(2)", "" },
        { "Engine.getMacroName(0)", "Undefined" }, { "Engine.getMacroName(9)", "Undefined" },
        { "Engine.getMacroName(-1)", "Undefined" },
    };

    for (const auto& [expression, expected] : names)
        EXPECT_EQ (t.eval (expression).toString(), expected) << expression;

    // Not an array: switched off, names kept. An empty array: off, every name empty.
    t.run ("Engine.setFrontendMacros(5);");
    EXPECT_FALSE (t.mc.isFrontendMacrosEnabled());
    EXPECT_EQ (chain->getMacroControlData (0)->getMacroName(), "Cutoff");

    // The first call switches the macros on and names two of them. Without it the switch would
    // still be off from the call before, and the empty array would prove nothing.
    t.run ("Engine.setFrontendMacros([\"A\", \"B\"]); Engine.setFrontendMacros([]);");
    EXPECT_FALSE (t.mc.isFrontendMacrosEnabled());

    for (int i = 0; i < MacroControlBroadcaster::numMacros; ++i)
        EXPECT_EQ (chain->getMacroControlData (i)->getMacroName(), "") << i;
}

TEST (EngineUserPresets, TagsModuleStatesAndTheExpansionSwitch)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());

    t.run ("Engine.setUserPresetTagList([\"Pad\", 2]);");
    EXPECT_EQ (t.mc.getUserPresetHandler().getTagList(), juce::StringArray ({ "Pad", "2" }));
    t.run ("Engine.setUserPresetTagList(\"Lead\");");
    // A plain string is not an array, so the call leaves the earlier list in place instead of
    // making "Lead" the single tag.
    EXPECT_EQ (t.mc.getUserPresetHandler().getTagList(), juce::StringArray ({ "Pad", "2" }));

    // The script processor has no child modules; the sine generator has chains; "Nope" is no module.
    t.run ("Engine.addModuleStateToUserPreset(\"Script\"); Engine.addModuleStateToUserPreset(\"Script\");"
           "Engine.addModuleStateToUserPreset(\"Sine\"); Engine.addModuleStateToUserPreset(\"Nope\");");
    // "Script" was added twice and is listed once.
    EXPECT_EQ (t.p->moduleStateIds, juce::StringArray ({ "Script" }));
    t.run ("Engine.addModuleStateToUserPreset(\"\");");
    EXPECT_TRUE (t.p->moduleStateIds.isEmpty());

    // An empty name means no expansion and succeeds even when none is current, while an unknown
    // name fails. Neither call leaves an expansion selected.
    EXPECT_EQ (t.eval ("Engine.setCurrentExpansion(\"\")"), juce::var (true));
    EXPECT_EQ (t.eval ("Engine.setCurrentExpansion(\"Nope\")"), juce::var (false));
    EXPECT_EQ (t.mc.getExpansionHandler().getCurrentExpansion(), nullptr);
}
} // namespace EngineUserPresetsTest
