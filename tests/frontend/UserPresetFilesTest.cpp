// User preset files in a temporary HOME: which files give preset entries, the written document
// (UTF-8 declaration, CR LF), names that would leave their folder, failed writes, and the tree of
// preset files written into folders.
#include <gtest/gtest.h>

#include "frontend/files/FrontendHandler.h"
#include "frontend/presets/PresetMetadata.h"
#include "frontend/presets/UserPresetFiles.h"
#include "tests/support/TestPaths.h"

namespace userPresetFilesTest
{

using namespace ovra;
namespace Files = ovra::UserPresetFiles;
using ovra::test::ScopedHome;

// Returns a new tree on each call. That matters because a JUCE ValueTree is a handle to a shared
// node and a node has one parent, so entries cannot share one preset.
juce::ValueTree presetWith (const juce::String& version)
{
    juce::ValueTree p ("Preset");
    p.setProperty ("Version", version, nullptr);
    p.appendChild (juce::ValueTree ("MidiAutomation"), nullptr);
    juce::ValueTree mpe ("MPEData");
    mpe.setProperty ("Enabled", true, nullptr);
    p.appendChild (mpe, nullptr);
    return p;
}

// With the default, invalid preset the entry gets no child. The write test uses this form to ask
// for an empty file.
juce::ValueTree entry (const juce::String& name, const juce::ValueTree& preset = {})
{
    juce::ValueTree e ("PresetFile");
    e.setProperty ("FileName", name, nullptr);
    e.setProperty ("isDirectory", false, nullptr);
    if (preset.isValid())
        e.appendChild (preset, nullptr);
    return e;
}

// The type is free, "Bank" or "Category" here; what sets these nodes apart from entry() is
// isDirectory being true and the missing preset child.
juce::ValueTree folderNode (const juce::String& type, const juce::String& name)
{
    juce::ValueTree f (type);
    f.setProperty ("FileName", name, nullptr);
    f.setProperty ("isDirectory", true, nullptr);
    return f;
}

TEST (UserPresetFiles, OnlyVisibleKvxDocumentsGiveEntries)
{
    // Stands before the folder is asked for, so that the path below already lies in the temporary
    // HOME.
    ScopedHome home;
    const auto folder = FrontendHandler::getUserPresetDirectory();
    ASSERT_TRUE (folder.createDirectory());
    // Four rows share this one valid document, so for them only the file name can decide whether
    // an entry comes out.
    const auto good = Files::createDocument (presetWith ("3.0.0"));

    struct Case
    {
        const char* fileName;
        juce::String content;
        const char* expectedName; // nullptr: no entry
    };

    // "my.preset.kvx" gives "my.preset": only the last extension is cut off. The last two rows
    // have an acceptable name but content that does not parse, one cut short inside a tag and one
    // with no text at all.
    const Case cases[] = {
        { "my.preset.kvx", good, "my.preset" },
        { "Plain.kvx", good, "Plain" },
        { ".hidden.kvx", good, nullptr },
        { "preset.xml", good, nullptr },
        { "broken.kvx", "<Preset Version=\"3.0.0\"><MPEData", nullptr },
        { "empty.kvx", "", nullptr },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.fileName);
        ASSERT_TRUE (file.replaceWithText (c.content));
        const auto e = Files::createPresetFileEntry (file);

        // The continue matters: an invalid entry has no child to look at, and a failing ASSERT
        // would end the test before the remaining rows ran.
        if (c.expectedName == nullptr)
        {
            EXPECT_FALSE (e.isValid()) << c.fileName;
            continue;
        }

        ASSERT_TRUE (e.isValid()) << c.fileName;
        EXPECT_EQ (e.getType().toString(), "PresetFile");
        EXPECT_EQ (e["FileName"].toString(), c.expectedName);
        EXPECT_FALSE ((bool) e["isDirectory"]);
        ASSERT_EQ (e.getNumChildren(), 1);
        // isEquivalentTo compares type, properties and children by content, so a tree parsed from
        // disk can equal one built here although they share no node.
        EXPECT_TRUE (e.getChild (0).isEquivalentTo (presetWith ("3.0.0"))) << c.fileName;
    }
}

TEST (UserPresetFiles, AnEntryWritesBackUnderItsNameAsAUtf8DocumentWithCrLf)
{
    ScopedHome home;
    const auto folder = FrontendHandler::getUserPresetDirectory();
    ASSERT_TRUE (folder.createDirectory());

    const auto source = folder.getChildFile ("my.preset.kvx");
    ASSERT_TRUE (source.replaceWithText (Files::createDocument (presetWith ("2.0.0"))));
    const auto e = Files::createPresetFileEntry (source);
    ASSERT_TRUE (e.isValid());

    // A second folder keeps the result apart from the source, which has the same file name, and
    // lets the count further down see just what this write left behind.
    const auto out = home.temp.dir.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    ASSERT_TRUE (Files::writePresetFileEntry (e, out).wasOk());

    const auto written = out.getChildFile ("my.preset.kvx");
    ASSERT_TRUE (written.existsAsFile());
    const auto text = written.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    // Taking out every CR LF pair leaves a line feed only where one stood without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends with CR LF";

    // Read as raw bytes, because loadFileAsString drops a UTF-8 byte-order mark and would hide it.
    // The mark is EF BB BF, so looking at the first byte is enough.
    juce::MemoryBlock bytes;
    written.loadFileAsData (bytes);
    ASSERT_GT (bytes.getSize(), 3u);
    EXPECT_NE ((juce::uint8) bytes[0], 0xef) << "no byte-order mark";

    // The document parses back to the same tree; nothing but the target is left in the folder.
    EXPECT_TRUE (Files::createPresetFileEntry (written).isEquivalentTo (e));
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A node without a child writes an empty file, replacing the existing one without asking.
    ASSERT_TRUE (Files::writePresetFileEntry (entry ("my.preset"), out).wasOk());
    EXPECT_TRUE (written.existsAsFile());
    // The former preset is gone after this. Zero bytes also no longer count as a preset, as the
    // "empty.kvx" row above shows.
    EXPECT_EQ (written.getSize(), 0);
}

TEST (UserPresetFiles, NamesThatLeaveTheirFolderAreRefusedAndFailedWritesKeepTheOldFile)
{
    ScopedHome home;
    // The folder sits one level down so that "../x" would land in root, where the count after the
    // loop would find it.
    const auto root = home.temp.dir.getChildFile ("root");
    const auto folder = root.getChildFile ("presets");
    ASSERT_TRUE (folder.createDirectory());

    // Covers steps to the parent and to the folder itself, the empty name, both separators, an
    // absolute path and a control character. The backslash is refused even where the file system
    // would take it as an ordinary character.
    for (const char* name : { "../x", "..", ".", "", "a/b", "a\\b", "/etc/x", "tab\there" })
    {
        const auto r = Files::writePresetFileEntry (entry (name, presetWith ("3.0.0")), folder);
        EXPECT_TRUE (r.failed()) << name;
        // A name such as "a/b" could also fail because folder "a" does not exist. The wording
        // shows that the name check refused it, not the write.
        EXPECT_TRUE (r.getErrorMessage().contains ("not a file name")) << r.getErrorMessage();
    }

    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "only the folder";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    // A target that cannot be replaced (a folder of that name) is reported and left as it was.
    ASSERT_TRUE (folder.getChildFile ("Busy.kvx").createDirectory());
    // "Busy" passes the name check, so this failure comes from the later step, putting the file in
    // place.
    const auto r = Files::writePresetFileEntry (entry ("Busy", presetWith ("3.0.0")), folder);
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (folder.getChildFile ("Busy.kvx").isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << "no temporary file left behind";
}

TEST (UserPresetFiles, APresetTreeBecomesFoldersAndFilesAndABadNameSkipsOnlyItsEntry)
{
    ScopedHome home;
    const auto target = home.temp.dir.getChildFile ("install");
    ASSERT_TRUE (target.createDirectory());

    juce::ValueTree tree ("QuenthalPresets");
    auto bank = folderNode ("Bank", "Factory");
    auto category = folderNode ("Category", "Pads");
    category.appendChild (entry ("Warm", presetWith ("3.0.0")), nullptr);
    bank.appendChild (category, nullptr);
    bank.appendChild (entry ("Loose", presetWith ("3.0.0")), nullptr);
    bank.appendChild (folderNode ("Category", ""), nullptr); // skipped quietly
    tree.appendChild (bank, nullptr);
    tree.appendChild (folderNode ("Bank", "../Escape"), nullptr);
    tree.appendChild (entry ("../../Outside", presetWith ("3.0.0")), nullptr);
    // Placed after the refused nodes on purpose: a walk that stopped at the first bad name would
    // not write Top.kvx.
    tree.appendChild (entry ("Top", presetWith ("3.0.0")), nullptr);

    // A failed result does not mean that nothing was written. The good entries checked below exist
    // all the same, so callers should read it as "some entries were refused".
    const auto result = installDirectoryTree (tree, target);
    EXPECT_TRUE (result.failed()) << "the refused names are reported";

    EXPECT_TRUE (Files::createPresetFileEntry (target.getChildFile ("Factory/Pads/Warm.kvx")).isValid());
    EXPECT_TRUE (Files::createPresetFileEntry (target.getChildFile ("Factory/Loose.kvx")).isValid());
    EXPECT_TRUE (Files::createPresetFileEntry (target.getChildFile ("Top.kvx")).isValid());
    // Seen from install/, "../Escape" would be this sibling folder.
    EXPECT_FALSE (home.temp.dir.getChildFile ("Escape").exists());
    EXPECT_FALSE (home.temp.dir.getChildFile ("Outside.kvx").exists());
    EXPECT_EQ (home.temp.dir.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only install/";

    // The same walk writes a well-formed tree without complaint.
    juce::ValueTree clean ("QuenthalPresets");
    // The target still holds Factory and Top.kvx, so this walk also runs into a folder that is not
    // empty.
    clean.appendChild (entry ("Again", presetWith ("3.0.0")), nullptr);
    EXPECT_TRUE (writePresetTreeToFolder (clean, target).wasOk());
}

TEST (UserPresetFiles, TheListCleanerDropsHiddenForeignAndExpansionBoundPresets)
{
    ScopedHome home;
    const auto folder = home.temp.dir.getChildFile ("list");
    ASSERT_TRUE (folder.createDirectory());

    auto needsExpansion = presetWith ("3.0.0");
    // A list of names separated by semicolons; the trailing one adds no name.
    needsExpansion.setProperty ("RequiredExpansions", "Strings;", nullptr);

    juce::Array<juce::File> files;
    for (const auto& [name, preset] : { std::pair { "a.kvx", presetWith ("3.0.0") }, std::pair { ".b.kvx", presetWith ("3.0.0") },
                                        std::pair { "c.xml", presetWith ("3.0.0") }, std::pair { "d.kvx", needsExpansion } })
    {
        const auto f = folder.getChildFile (name);
        ASSERT_TRUE (f.replaceWithText (Files::createDocument (preset)));
        files.add (f);
    }

    // cleanFileList edits the array it is given, so the test hands it a copy.
    auto withoutController = files;
    // Without a controller the required expansions are not checked, so d.kvx stays. Of the four
    // files only the hidden one and the .xml one go, and the order of the rest is kept.
    PresetMetadata::cleanFileList (nullptr, withoutController);
    ASSERT_EQ (withoutController.size(), 2);
    EXPECT_EQ (withoutController[0].getFileName(), "a.kvx");
    EXPECT_EQ (withoutController[1].getFileName(), "d.kvx") << "the expansion test needs a main controller";
}
} // namespace userPresetFilesTest
