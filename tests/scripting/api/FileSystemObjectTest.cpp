// The "FileSystem" object: folders by kind, listings, the machine identifier and the dialogs,
// through scripts of a MIDI script processor in a temporary home folder.
#include "tests/scripting/api/ScriptApiTestHelpers.h"

#include "scripting/api/ScriptFileObjects.h"
#include "scripting/api/ScriptingApiFileSystem.h"

namespace FileSystemObjectTest
{
using namespace ovra;
using namespace ovra::test;

juce::String pathOf (const juce::var& v)
{
    auto* f = ScriptingObjects::ScriptFile::fromVar (v);
    return f != nullptr ? f->getFile().getFullPathName() : juce::String ("<none>");
}

TEST (FileSystemObject, FoldersByKind)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    const auto home = t.home.temp.dir;
    const auto audioFiles = t.home.appData().getChildFile ("AudioFiles");

    // The kinds run from 0 to 8, as the constants further down show, so 9 and -1 lie just past
    // either end.
    EXPECT_TRUE (t.eval ("FileSystem.getFolder(9)").isVoid());
    EXPECT_TRUE (t.eval ("FileSystem.getFolder(-1)").isVoid());
    // Void because the temporary home has no such folder yet; the same kind is asked again once
    // the test has made it.
    EXPECT_TRUE (t.eval ("FileSystem.getFolder(FileSystem.Downloads)").isVoid());
    EXPECT_TRUE (t.eval ("FileSystem.getFolder(FileSystem.UserPresets)").isVoid()); // not created

    // "AudioFiles" is made on demand; a text that is no number means that kind too.
    ASSERT_FALSE (audioFiles.exists());
    EXPECT_EQ (pathOf (t.eval ("FileSystem.getFolder(FileSystem.AudioFiles)")), audioFiles.getFullPathName());
    EXPECT_TRUE (audioFiles.isDirectory());
    // AudioFiles has the value 0, which is also what a juce::var holding text without digits
    // yields when read as a number.
    EXPECT_EQ (pathOf (t.eval ("FileSystem.getFolder(\"abc\")")), audioFiles.getFullPathName());

    // From here on the same call that gave void must give a folder, so the answer follows the disk
    // at the time of the call.
    ASSERT_TRUE (home.getChildFile ("Downloads").createDirectory());

    const std::pair<const char*, juce::File> cases[] = {
        { "FileSystem.Downloads", home.getChildFile ("Downloads") },
        { "FileSystem.UserHome", home },
        { "FileSystem.AppData", t.home.appData() },
    };

    for (const auto& [kind, folder] : cases)
        EXPECT_EQ (pathOf (t.eval ("FileSystem.getFolder(" + juce::String (kind) + ")")), folder.getFullPathName()) << kind;

    // The array is written in the order of the values, so comparing each entry with its index pins
    // the numbering that scripts using plain numbers rely on.
    const auto constants = t.eval ("[FileSystem.AudioFiles, FileSystem.Expansions, FileSystem.Samples, FileSystem.UserPresets,"
                                   " FileSystem.AppData, FileSystem.UserHome, FileSystem.Documents, FileSystem.Desktop, FileSystem.Downloads]");
    ASSERT_EQ (constants.size(), 9);

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (constants[i], juce::var (i));

    EXPECT_EQ (t.eval ("FileSystem.getFolder(FileSystem.AppData).toString(0)").toString(), t.home.appData().getFullPathName());
}

TEST (FileSystemObject, FindFilesListsEntriesOfAFolderOnly)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    const auto root = t.home.appData().getChildFile ("AudioFiles");
    // create() also makes the missing parent folders, so this line brings both "AudioFiles" and
    // "sub" into being.
    ASSERT_TRUE (root.getChildFile ("sub/deep.wav").create());
    ASSERT_TRUE (root.getChildFile ("a.wav").create());
    ASSERT_TRUE (root.getChildFile (".hidden.wav").create());
    ASSERT_TRUE (root.getChildFile ("b.txt").create());

    t.run ("var f = FileSystem.getFolder(FileSystem.AudioFiles);");
    EXPECT_EQ (t.eval ("FileSystem.findFiles(f, \"*\", false).length"), juce::var (4)); // sub, a, .hidden, b
    // Without recursion the pattern matches a.wav and .hidden.wav, giving 2. With recursion
    // sub/deep.wav joins them, giving 3.
    EXPECT_EQ (t.eval ("FileSystem.findFiles(f, \"*.wav\", false).length"), juce::var (2));
    EXPECT_EQ (t.eval ("FileSystem.findFiles(f, \"*.wav\", true).length"), juce::var (3));
    // A file object that is no folder lists nothing. The next check shows that a plain path string
    // lists nothing either, even when it names an existing folder: findFiles wants a file object.
    EXPECT_EQ (t.eval ("FileSystem.findFiles(f.getChildFile(\"a.wav\"), \"*\", true).length"), juce::var (0));
    EXPECT_EQ (t.eval ("FileSystem.findFiles(\"" + root.getFullPathName() + "\", \"*\", true).length"), juce::var (0));
    // The call must raise a script error that quotes the offending path, so the text is read from
    // the last result instead of the returned value.
    t.eval ("f.getChildFile(\"../escape\")");
    EXPECT_TRUE (t.lastResult.getErrorMessage().contains ("\"../escape\"")) << t.lastResult.getErrorMessage();
}

TEST (FileSystemObject, SystemIdIsASaltedHashOfTheMachineId)
{
    const auto id = ScriptingApi::FileSystem::getSystemId();
    const auto machineId = juce::File ("/etc/machine-id").loadFileAsString().trim();

    // With an empty id the later check would fail for no reason, since every string contains the
    // empty one.
    if (machineId.isEmpty())
        GTEST_SKIP() << "this machine names no machine id";

    // 64 hexadecimal digits carry 256 bits, at 4 bits each.
    EXPECT_EQ (id.length(), 64);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef"));
    EXPECT_FALSE (id.containsIgnoreCase (machineId));
    // Asked twice, the identifier must stay the same; otherwise nothing could be tied to it.
    EXPECT_EQ (id, ScriptingApi::FileSystem::getSystemId());
}

/** Answers the folder chooser too, recording where it started. */
struct BrowsingDialogs : public AnsweringDialogs
{
    // Takes the next answer from the front of the queue. An empty queue answers with an empty
    // juce::File.
    juce::File chooseFolder (const juce::String& title, const juce::File& folder, const juce::String&) override
    {
        questions.add (title + " [in " + folder.getFullPathName() + "]");
        return folders.isEmpty() ? juce::File() : folders.removeAndReturn (0);
    }

    juce::Array<juce::File> folders;
};

TEST (FileSystemObject, DialogAnswersReachTheScriptOnTheScriptThread)
{
    ApiScriptTree t;
    ASSERT_TRUE (t.compile ("").result.wasOk());
    // One rendered block sets audio going before any dialog opens, which gives the thread check
    // below its meaning.
    t.at.block (512);

    BrowsingDialogs dialogs;
    const auto chosen = t.home.temp.dir.getChildFile ("picked.txt");
    dialogs.files.add (juce::File()); // cancelled
    dialogs.files.add (chosen);
    dialogs.folders.add (t.home.temp.dir);

    t.run ("FileSystem.browse(FileSystem.Documents, true, \"*.txt\", function(f) { Probe.record(f); });");
    // Waiting for each answer before asking the next question keeps record i paired with question
    // i.
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 1; }));
    t.run ("FileSystem.browse(FileSystem.Documents, false, \"*.txt\", function(f) { Probe.record(f); });");
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 2; }));
    t.run ("FileSystem.browseForDirectory(\"not a folder\", function(f) { Probe.record(f); });");
    ASSERT_TRUE (pumpUntil ([&] { return t.p->probe.size() == 3; }));

    const auto records = t.p->probe.get();
    // Cancelling still calls the callback, with a void value, so a script can tell that the dialog
    // is over.
    EXPECT_TRUE (records[0].value.isVoid());
    EXPECT_EQ (pathOf (records[1].value), chosen.getFullPathName());
    EXPECT_EQ (pathOf (records[2].value), t.home.temp.dir.getFullPathName());

    for (const auto& r : records)
        EXPECT_EQ (r.threadKind, (int) MainController::KillStateHandler::ScriptingThread);

    // The name of this folder depends on the machine and its language, so it is looked up here
    // instead of being written into the expected texts.
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFileName();
    ASSERT_EQ (dialogs.questions.size(), 3);
    EXPECT_EQ (dialogs.questions[0], "Save file [*.txt save in " + documents + "]");
    EXPECT_EQ (dialogs.questions[1], "Open file [*.txt open in " + documents + "]");
    EXPECT_EQ (dialogs.questions[2], "Browse for directory [in ]"); // a string starts nowhere in particular

    // A callback that is no function: the dialog is still shown.
    t.run ("FileSystem.browse(0, false, \"*\", 5);");
    // The number 5 can't be called and so leaves no record; the fourth question is the only sign
    // to wait for.
    EXPECT_TRUE (pumpUntil ([&] { return dialogs.questions.size() == 4; }));
}
} // namespace FileSystemObjectTest
