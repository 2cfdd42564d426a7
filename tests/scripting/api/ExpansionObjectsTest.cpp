// The "ExpansionHandler" and "Expansion" script objects and the expansion folders of FileSystem,
// through scripts of a MIDI script processor in a real tree, on a temporary expansion folder.
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "expansions/ExpansionHandler.h"
#include "frontend/files/LinkFile.h"
#include "scripting/api/ScriptExpansionObjects.h"

namespace ExpansionObjectsTest
{
using namespace ovra;
using namespace ovra::test;

/** A tree whose handler makes expansions for folders, with "Keys" in the library. */
struct ExpansionTree : public ApiScriptTree
{
    // The order matters: the create function must be set before the handler makes expansions, the
    // folder must be on disk before it looks for them, and the script comes last because its
    // constant `keys` is resolved while it compiles.
    ExpansionTree()
    {
        handler().setCreateFunction ([this] (const juce::File& f) { return std::make_unique<Expansion> (&mc, f); });
        keys = addFolder ("Keys");
        keys.getChildFile ("SampleMaps").createDirectory();
        // The one sample map of the library, which the pool list test expects back as
        // "{EXP::Keys}Piano".
        keys.getChildFile ("SampleMaps/Piano.xml").replaceWithText ("<samplemap/>");
        handler().createNewExpansions();
        compile ("const var h = Engine.createExpansionHandler();\nconst var keys = h.getExpansion(\"Keys\");");
    }

    ExpansionHandler& handler() { return mc.getExpansionHandler(); }

    // Makes files only. The handler doesn't know of the folder until createNewExpansions or a
    // script's refreshExpansions runs.
    juce::File addFolder (const juce::String& name)
    {
        const auto folder = handler().getExpansionFolder().getChildFile (name);
        // create also makes the missing folders above the file. The info file stays empty, and the
        // expansion's Name still reads as the folder's name.
        folder.getChildFile ("expansion_info.xml").create();
        return folder;
    }

    juce::File keys;
};

/** Calls a method of an API object from here, as a script would. */
juce::var callMethod (ApiClass& object, const char* name, juce::Array<juce::var> args = {})
{
    int index = -1, numArgs = -1;
    object.getIndexAndNumArgsForFunction (name, index, numArgs);
    // The argument count passed on is that of args, not the one looked up, and the two are not
    // compared: a caller must give exactly as many arguments as the method takes.
    return object.callFunction (index, args.getRawDataPointer(), args.size());
}

TEST (ExpansionObjects, TheHandlerListsFindsAndSwitches)
{
    ExpansionTree t;
    ASSERT_EQ (t.handler().getNumExpansions(), 1);

    // Fixes the numeric values behind the constants, since the plain 0 used with
    // setAllowedExpansionTypes further down stands for FileBased.
    EXPECT_EQ (t.eval ("[h.FileBased, h.Intermediate]"), juce::var (juce::Array<juce::var> { 0, 1 }));
    EXPECT_EQ (t.eval ("Engine.getExpansionList().length"), juce::var (1));
    EXPECT_EQ (t.eval ("h.getExpansionList()[0].getProperties().Name"), juce::var ("Keys"));
    EXPECT_TRUE (t.eval ("h.getExpansion(\"Nope\")").isUndefined());
    EXPECT_TRUE (t.eval ("h.getCurrentExpansion()").isUndefined());

    // Numbers name nothing; names and expansion objects do; "" clears.
    EXPECT_EQ (t.eval ("h.setCurrentExpansion(5)"), juce::var (false));
    EXPECT_EQ (t.handler().getCurrentExpansion(), nullptr);
    EXPECT_EQ (t.eval ("h.setCurrentExpansion(keys)"), juce::var (true));
    // The reference is the expansion's name in the wildcard braces followed by the relative path
    // as given; the file a/b.png doesn't exist and need not.
    EXPECT_EQ (t.eval ("h.getCurrentExpansion().getWildcardReference(\"a/b.png\")"), juce::var ("{EXP::Keys}a/b.png"));
    EXPECT_EQ (t.eval ("h.setCurrentExpansion(\"\")"), juce::var (true));
    EXPECT_EQ (t.handler().getCurrentExpansion(), nullptr);
    EXPECT_EQ (t.eval ("Engine.setCurrentExpansion(\"Keys\")"), juce::var (true));
    // Keys must be current from here on: the null pointer after the type restriction below shows
    // something only if an expansion was selected before it.
    EXPECT_NE (t.handler().getCurrentExpansion(), nullptr);

    // A new folder is found by a refresh; a non-array leaves the allowed types alone.
    t.addFolder ("Pads");
    EXPECT_EQ (t.eval ("h.refreshExpansions()"), juce::var (true));
    // The return value tells whether the list changed: Pads was new to the first refresh, and the
    // second found nothing more.
    EXPECT_EQ (t.eval ("h.refreshExpansions()"), juce::var (false));
    t.run ("h.setAllowedExpansionTypes(1);");
    EXPECT_EQ (t.handler().getNumExpansions(), 2);
    // Both folders hold expansions of type 0, so allowing just type 1 empties the list and also
    // deselects the current expansion.
    t.run ("h.setAllowedExpansionTypes([h.Intermediate]);");
    EXPECT_EQ (t.eval ("h.getExpansionList().length"), juce::var (0));
    EXPECT_EQ (t.handler().getCurrentExpansion(), nullptr);
    t.run ("h.setAllowedExpansionTypes([0]);");
    EXPECT_EQ (t.eval ("Engine.getExpansionList().length"), juce::var (2));

    EXPECT_EQ (t.eval ("h.getExpansion(\"Keys\").getExpansionType()"), juce::var (0));
    // `keys` was fetched when the script compiled and still answers after its expansion was shut
    // out and allowed again, so scripts can hold on to such a reference across a change of the
    // allowed types.
    EXPECT_EQ (t.eval ("keys.getRootFolder().toString()"), juce::var (t.keys.getFullPathName()));
}

TEST (ExpansionObjects, PoolListsKeepTheWildcardAndDropXml)
{
    ExpansionTree t;
    const auto images = t.keys.getChildFile ("Images");
    juce::Image image (juce::Image::ARGB, 2, 2, true);
    // The stream creates the file but not its folder, and the test doesn't make Images itself, so
    // the check below also fails if the expansion has not set up its subfolders.
    juce::FileOutputStream out (images.getChildFile ("bg.png"));
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    // The stream stays open until the end of the test, so its buffered bytes have to be written
    // out before the script looks at the folder.
    out.flush();

    EXPECT_EQ (t.eval ("keys.getSampleMapList()"), juce::var (juce::Array<juce::var> { "{EXP::Keys}Piano" }));
    EXPECT_EQ (t.eval ("keys.getImageList()"), juce::var (juce::Array<juce::var> { "{EXP::Keys}bg.png" }));
    // A pool without files gives an empty array rather than undefined, so a script can read its
    // length without a check.
    EXPECT_EQ (t.eval ("keys.getMidiFileList().length"), juce::var (0));
    EXPECT_EQ (t.eval ("keys.getAudioFileList().length"), juce::var (0));
}

TEST (ExpansionObjects, DataFilesRoundTripAndStayInTheirFolder)
{
    ExpansionTree t;
    const auto data = t.keys.getChildFile ("AdditionalSourceCode");

    EXPECT_EQ (t.eval ("keys.writeDataFile(\"cfg.json\", {\"a\": 1.5, \"b\": [1, 2]})"), juce::var (true));
    // The JSON is written with CRLF line ends, and the reads that follow show that the parser
    // takes them.
    EXPECT_TRUE (data.getChildFile ("cfg.json").loadFileAsString().contains ("\r\n"));
    EXPECT_EQ (t.eval ("keys.loadDataFile(\"cfg.json\").b[1]"), juce::var (2));
    EXPECT_EQ (t.eval ("keys.loadDataFile(\"cfg.json\").a"), juce::var (1.5));
    // The second write replaces the file instead of adding to it, and an array is as good a root
    // value as an object.
    EXPECT_EQ (t.eval ("keys.writeDataFile(\"cfg.json\", [3])"), juce::var (true));
    EXPECT_EQ (t.eval ("keys.loadDataFile(\"cfg.json\")[0]"), juce::var (3));

    // Names that leave the folder write and read nothing; missing or broken files give undefined.
    t.keys.getChildFile ("outside.json").replaceWithText ("[1]");
    // Seen from AdditionalSourceCode, "../" leads to the root of Keys, which is where the next
    // line looks for a stray file. The outside.json made above holds valid JSON, so its undefined
    // result comes from the refused path and not from a parse error.
    EXPECT_EQ (t.eval ("keys.writeDataFile(\"../escape.json\", [1])"), juce::var (false));
    EXPECT_FALSE (t.keys.getChildFile ("escape.json").exists());
    EXPECT_TRUE (t.eval ("keys.loadDataFile(\"../outside.json\")").isUndefined());
    EXPECT_TRUE (t.eval ("keys.loadDataFile(\"missing.json\")").isUndefined());
    data.getChildFile ("bad.json").replaceWithText ("{ nope");
    EXPECT_TRUE (t.eval ("keys.loadDataFile(\"bad.json\")").isUndefined());
    // A broken file is answered with undefined and doesn't raise a script error, so the script
    // goes on running.
    EXPECT_TRUE (t.lastResult.wasOk());
}

TEST (ExpansionObjects, TheSampleFolderMovesOnlyToAnExistingOtherFolder)
{
    ExpansionTree t;
    // This file records a sample folder that was moved. It must stay absent through the refused
    // calls and appear with the first accepted one.
    const auto link = LinkFile::inFolder (t.keys.getChildFile ("Samples"));
    const auto moved = t.home.temp.dir.getChildFile ("MovedSamples");

    // Three refusals: the folder already in use, a path whose folder doesn't exist at this point,
    // and a file object for a missing folder.
    EXPECT_EQ (t.eval ("keys.setSampleFolder(keys.getSampleFolder())"), juce::var (false));
    EXPECT_EQ (t.eval ("keys.setSampleFolder(\"" + moved.getFullPathName() + "\")"), juce::var (false));
    t.run ("var missing = keys.getRootFolder().getChildFile(\"Nowhere\");");
    EXPECT_EQ (t.eval ("keys.setSampleFolder(missing)"), juce::var (false));
    EXPECT_FALSE (link.exists());

    ASSERT_TRUE (moved.createDirectory());
    // Two levels up from Keys is the folder that holds the expansion library. It exists and
    // differs from the current sample folder, which is what the call requires.
    t.run ("var movedFolder = keys.getRootFolder().getParentDirectory().getParentDirectory();");
    // The same folder worked out in C++, so the expected path doesn't come from the script under
    // test.
    const auto target = t.keys.getParentDirectory().getParentDirectory();
    EXPECT_EQ (t.eval ("keys.setSampleFolder(movedFolder)"), juce::var (true));
    EXPECT_TRUE (link.existsAsFile());
    EXPECT_EQ (t.eval ("keys.getSampleFolder().toString()"), juce::var (target.getFullPathName()));

    // FileSystem names the library and, while an expansion is current, its sample folder.
    EXPECT_EQ (t.eval ("FileSystem.getFolder(FileSystem.Expansions).toString()"), juce::var (t.handler().getExpansionFolder().getFullPathName()));
    const auto projectSamples = t.eval ("FileSystem.getFolder(FileSystem.Samples)");
    t.run ("h.setCurrentExpansion(\"Keys\");");
    // With Keys current, the general Samples constant follows the moved folder and not the Samples
    // folder inside Keys.
    EXPECT_EQ (t.eval ("FileSystem.getFolder(FileSystem.Samples).toString()"), juce::var (target.getFullPathName()));
    juce::ignoreUnused (projectSamples);
}

TEST (ExpansionObjects, PackagesNeedAFileAndAnExistingSampleFolder)
{
    ExpansionTree t;
    ASSERT_TRUE (t.home.appData().getChildFile ("Pack.vka").replaceWithText ("x"));
    t.run ("var pack = FileSystem.getFolder(FileSystem.AppData).getChildFile(\"Pack.vka\");"
           "var nowhere = FileSystem.getFolder(FileSystem.AppData).getChildFile(\"Nowhere\");");

    // Not a file object, or no existing sample folder: false, and nothing changes.
    const auto before = t.handler().getExpansionFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size();
    // A file name as text is not accepted in place of a file object. The three calls after it pass
    // a real one and fail on the second argument: an unknown number, a missing folder and a text.
    EXPECT_EQ (t.eval ("h.installExpansionFromPackage(\"Pack.vka\", 1)"), juce::var (false));
    EXPECT_EQ (t.eval ("h.installExpansionFromPackage(pack, 7)"), juce::var (false));
    EXPECT_EQ (t.eval ("h.installExpansionFromPackage(pack, nowhere)"), juce::var (false));
    EXPECT_EQ (t.eval ("h.installExpansionFromPackage(pack, \"text\")"), juce::var (false));
    EXPECT_EQ (t.handler().getExpansionFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    // The missing sample folder must not be created as a side effect of naming it.
    EXPECT_FALSE (t.home.appData().getChildFile ("Nowhere").exists());
    EXPECT_EQ (t.handler().getNumExpansions(), 1);
    EXPECT_TRUE (t.lastResult.wasOk());
}

TEST (ExpansionObjects, AnObjectWhoseExpansionWentAnswersEmpty)
{
    ExpansionTree t;
    // Made directly and not through the handler, so the test owns the expansion and can delete it
    // while the script object still refers to it.
    auto gone = std::make_unique<Expansion> (&t.mc, t.home.temp.dir.getChildFile ("Gone"));
    gone->initialise();
    ScriptExpansionReference::Ptr ref (new ScriptExpansionReference (t.p, gone.get()));
    EXPECT_TRUE (ref->objectExists());
    EXPECT_EQ (ref->getObjectName().toString(), "Expansion");
    // The reference doesn't own the expansion: after this the object lives on by itself, and each
    // method must notice that its target is gone.
    gone.reset();

    EXPECT_FALSE (ref->objectExists());
    EXPECT_TRUE (ref->objectDeleted());
    // -1 lies outside the valid types 0 and 1, so a script can tell a vanished expansion from a
    // file based one.
    EXPECT_EQ (callMethod (*ref, "getExpansionType"), juce::var (-1));
    EXPECT_EQ (callMethod (*ref, "getWildcardReference", { "x" }), juce::var (""));

    for (auto* name : { "getImageList", "getSampleMapList", "getDataFileList", "getProperties", "getRootFolder", "getSampleFolder" })
        EXPECT_TRUE (callMethod (*ref, name).isUndefined()) << name;

    EXPECT_TRUE (callMethod (*ref, "loadDataFile", { "a.json" }).isUndefined());
    const auto written = callMethod (*ref, "writeDataFile", { "a.json", 1 });
    EXPECT_FALSE ((bool) written);
    // False alone would not show that nothing was written, so the path the file would have had is
    // checked as well.
    EXPECT_FALSE (t.home.temp.dir.getChildFile ("Gone/AdditionalSourceCode/a.json").exists());

    // Switching to it changes nothing and says that no expansion was found.
    ASSERT_TRUE (t.handler().setCurrentExpansion ("Keys"));
    ScriptExpansionHandler::Ptr h (new ScriptExpansionHandler (t.p));
    EXPECT_EQ (h->getObjectName().toString(), "ExpansionHandler");
    t.takeConsoleMessages();
    EXPECT_EQ (h->setCurrentExpansion (juce::var (ref.get())), false);
    // Keys was selected beforehand, so a pointer that is not null shows that the failed switch
    // left the selection alone instead of clearing it as "" does.
    EXPECT_NE (t.handler().getCurrentExpansion(), nullptr);
    EXPECT_EQ (t.takeConsoleMessages(), juce::StringArray ("can't find expansion"));

    // So does any value that is neither a text nor an expansion object.
    EXPECT_EQ (h->setCurrentExpansion (juce::var (2.5)), false);
    EXPECT_EQ (t.takeConsoleMessages(), juce::StringArray ("can't find expansion"));
}

// One expected row of a help tree. The texts are compared character by character, including the
// blank at the end of each description, so a change of wording in the API has to be made here too.
struct HelpCase
{
    const char* name;
    const char* arguments;
    const char* description;
};

/** Checks one object's help tree against the expected table: every entry, in order, and every
    method the object registers but those it keeps undocumented. */
void expectHelp (ApiClass& object, const juce::ValueTree& tree, const std::vector<HelpCase>& expected,
                 const juce::StringArray& undocumented)
{
    EXPECT_EQ (tree.getType(), object.getObjectName());
    // Must hold before the loop pairs rows by index. A failed ASSERT leaves this helper only, and
    // the calling test goes on to its next object.
    ASSERT_EQ (tree.getNumChildren(), (int) expected.size());

    juce::StringArray documented;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto m = tree.getChild ((int) i);
        const auto& c = expected[i];
        EXPECT_EQ (m.getType().toString(), "method");
        EXPECT_EQ (m["name"].toString(), juce::String (c.name)) << i;
        EXPECT_EQ (m["arguments"].toString(), juce::String (c.arguments)) << c.name;
        EXPECT_EQ (m["description"].toString(), juce::String (c.description)) << c.name;
        EXPECT_TRUE (m["description"].toString().endsWithChar (' ')) << c.name;
        documented.add (c.name);
    }

    // The loop above checks the rows of the table; this part finds methods that were registered
    // without help. Such a method fails the comparison unless it is named in `undocumented`.
    auto registered = object.getMethodNames();
    for (const auto& name : undocumented)
        registered.removeString (name);
    // StringArray equality depends on order, and the order of registration may differ from that of
    // the table, so both sides are sorted.
    registered.sort (false);
    documented.sort (false);
    EXPECT_EQ (registered, documented);
}

TEST (ExpansionObjects, EveryMethodCarriesItsHelpText)
{
    ExpansionTree t;
    ScriptExpansionHandler::Ptr h (new ScriptExpansionHandler (t.p));
    ScriptExpansionReference::Ptr ref (new ScriptExpansionReference (t.p, t.handler().getExpansion (0)));

    // The rows must stand in the order of the tree's entries. installExpansionFromPackage is
    // registered but has no help entry, so it is passed as the exception.
    expectHelp (*h, ScriptExpansionHandler::createDocumentationTree(),
                {
                    { "setErrorFunction", "(var newErrorFunction)", "Sets a error function that will be executed. " },
                    { "setErrorMessage", "(String errorMessage)", "Calls the error function specified with setErrorFunction. " },
                    { "getExpansionList", "()", "Returns a list of all available expansions. " },
                    { "getExpansion", "(var name)", "Returns the expansion with the given name " },
                    { "setExpansionCallback", "(var expansionLoadedCallback)", "Set a function that will be called whenever a expansion is being loaded. " },
                    { "setCurrentExpansion", "(var expansionName)", "Sets the current expansion as active expansion. " },
                    { "refreshExpansions", "()", "Call this to refresh the expansion list. " },
                    { "setAllowedExpansionTypes", "(var typeList)", "Sets a list of allowed expansion types that can be loaded. " },
                    { "getCurrentExpansion", "()", "Returns the currently active expansion (if there is one). " },
                },
                { "installExpansionFromPackage" });

    // No exceptions here: each method the expansion object registers needs a row.
    expectHelp (*ref, ScriptExpansionReference::createDocumentationTree(),
                {
                    { "getAudioFileList", "()", "Returns a list of all available audio files in the expansion. " },
                    { "getDataFileList", "()", "Returns a list of all available data files in the expansion. " },
                    { "getExpansionType", "()", "returns the expansion type. Use the constants of ExpansionHandler to resolve the integer number. " },
                    { "getImageList", "()", "Returns a list of all available images in the expansion. " },
                    { "getMidiFileList", "()", "Returns a list of all available MIDI files in the expansion. " },
                    { "getProperties", "()", "Returns an object containing all properties of the expansion. " },
                    { "getRootFolder", "()", "Returns the root folder for this expansion. " },
                    { "getSampleFolder", "()", "Returns the folder where this expansion looks for samples. " },
                    { "getSampleMapList", "()", "Returns a list of all available sample maps in the expansion. " },
                    { "getWildcardReference", "(var relativePath)", "Returns a valid wildcard reference ((`{EXP::Name}relativePath`) for the expansion. " },
                    { "loadDataFile", "(var relativePath)", "Attempts to parse a JSON file in the AdditionalSourceCode directory of the expansion. " },
                    { "setSampleFolder", "(var newSampleFolder)", "Changes the sample folder of that particular expansion. " },
                    { "writeDataFile", "(var relativePath, var dataToWrite)", "Writes the given data into the file in the AdditionalSourceCode directory of the expansion. " },
                },
                {});
}

TEST (ExpansionObjects, CallbacksRunOnTheScriptingThread)
{
    ExpansionTree t;
    t.at.block (512);
    // The two 5s are no functions and are ignored. The first must not break the later
    // registration, and the second must not remove the callback installed between them, or the
    // waits below would time out.
    t.run ("h.setExpansionCallback(5);"
           "h.setExpansionCallback(function(e) { Probe.record(e == undefined ? \"none\" : e.getProperties().Name); });"
           "h.setExpansionCallback(5);"
           "h.setErrorFunction(function(m, critical) { Probe.record([m, critical]); });");

    t.run ("h.setCurrentExpansion(\"Keys\");");
    // Each trigger is waited for before the next one is sent, so the positions in the record list
    // can be matched to the calls.
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 1; }));
    t.run ("h.setCurrentExpansion(\"\");");
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 2; }));
    t.run ("h.setErrorMessage(\"Oops\");");
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 3; }));

    const auto records = t.p->probe.get();
    EXPECT_EQ (records[0].value, juce::var ("Keys"));
    // Clearing the selection also runs the callback, with undefined in place of an expansion,
    // which the script records as "none".
    EXPECT_EQ (records[1].value, juce::var ("none"));
    EXPECT_EQ (records[2].value[0], juce::var ("Oops"));
    // The second element is the `critical` argument: a message sent with setErrorMessage arrives
    // as not critical.
    EXPECT_FALSE ((bool) records[2].value[1]);

    // The thread is stored with each record, so this covers both expansion callbacks and the error
    // function.
    for (const auto& r : records)
        EXPECT_EQ (r.threadKind, (int) MainController::KillStateHandler::ScriptingThread);
}
} // namespace ExpansionObjectsTest
