// Sub-folders of a file handler, their "LW" redirections and the questions they raise, against a
// handler rooted in a temporary folder.
#include <gtest/gtest.h>

#include "frontend/files/FileHandlerBase.h"
#include "frontend/files/LinkFile.h"
#include "tests/support/TestPaths.h"
#include "vq_core/util/ModalDialogs.h"

#include <thread>

namespace fileHandlerBaseTest
{

using ovra::FileHandlerBase;

namespace
{
// The base class is constructed before root is set, so the folder overrides below give a usable
// path only once the whole object exists.
struct TempHandler : FileHandlerBase
{
    explicit TempHandler (const juce::File& r) : FileHandlerBase (nullptr), root (r) {}
    juce::File getRootFolder() const override { return root; }
    // Lies under the root so that a test can work out where a link to the global sample folder
    // must lead. Nothing here creates the folder.
    juce::File getGlobalSampleFolder() const override { return root.getChildFile ("Global Samples"); }
    juce::File root;
};

// Takes the place of the modal windows. Each yes/no question is kept as title|text|type, so a test
// can check both that it was asked and how it was worded, and the answer is NO until a test sets
// yes.
struct Answers : ovra::ModalDialogs::Handler
{
    void showMessage (const juce::String&, const juce::String&, int) override {}
    bool askYesNo (const juce::String& title, const juce::String& text, int type) override
    {
        questions.add (title + "|" + text + "|" + juce::String (type));
        return yes;
    }
    juce::String askForName (const juce::String&, const juce::String&, const juce::String&) override { return {}; }

    bool yes = false;
    juce::StringArray questions;
};

// Writes the raw text straight into the link file, so a test can store a relative path or a
// placeholder as well as a real folder. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void writeLink (const juce::File& folder, const juce::String& text)
{
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (ovra::LinkFile::inFolder (folder).replaceWithText (text));
}
} // namespace

TEST (FileHandlerBase, FolderNamesAndWildcardsByKind)
{
    EXPECT_EQ (FileHandlerBase::getIdentifier (FileHandlerBase::AudioFiles), "AudioFiles/");
    EXPECT_EQ (FileHandlerBase::getIdentifier (FileHandlerBase::Samples), "Samples/");
    EXPECT_EQ (FileHandlerBase::getIdentifier (FileHandlerBase::XMLPresetBackups), "XmlPresetBackups/");
    EXPECT_EQ (FileHandlerBase::getIdentifier (FileHandlerBase::Documentation), "Documentation/");
    // Compared with the wildcard of kind 0 instead of a literal, so the two kinds must agree
    // whatever the pattern is.
    EXPECT_EQ (FileHandlerBase::getWildcardForFiles (FileHandlerBase::Samples), FileHandlerBase::getWildcardForFiles (0));
    EXPECT_EQ (FileHandlerBase::getWildcardForFiles (FileHandlerBase::UserPresets), "*.kvx");

    // A kind with no folder must still give a usable answer: an empty name and the pattern that
    // matches everything.
    for (int unknown : { -1, 12, 99 })
    {
        EXPECT_EQ (FileHandlerBase::getIdentifier (unknown), "");
        EXPECT_EQ (FileHandlerBase::getWildcardForFiles (unknown), "*.*");
    }
}

TEST (FileHandlerBase, SubFoldersFollowTheirLinks)
{
    ovra::test::ScopedTempDir temp;
    const auto root = temp.dir;
    TempHandler handler (root);
    Answers answers;
    // Declared after answers and so destroyed before it, which keeps the recorder alive for as
    // long as it is installed.
    ovra::ModalDialogs::ScopedHandler scoped (answers);

    const auto elsewhere = temp.dir.getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (root.getChildFile ("Images").createDirectory());
    writeLink (root.getChildFile ("Samples"), elsewhere.getFullPathName());
    writeLink (root.getChildFile ("Scripts"), "{GLOBAL_SAMPLE_FOLDER}");
    writeLink (root.getChildFile ("MidiFiles"), "not/absolute");
    // A plain file takes the name, so the folder can neither be used nor created, and the entry is
    // expected to stay empty.
    ASSERT_TRUE (root.getChildFile ("Binaries").replaceWithText ("a file where a folder belongs"));
    // A link made on Windows: its "\" is read as "/".
    writeLink (root.getChildFile ("Presets"), elsewhere.getFullPathName().replaceCharacter ('/', '\\'));

    EXPECT_TRUE (handler.getSubDirectory (FileHandlerBase::Images) == juce::File()) << "empty before the check";
    handler.checkSubDirectories();

    struct Case
    {
        int kind;
        juce::File folder;
        bool isReference;
    };
    // isReference tells that a link file is there, not that it was followed: MidiFiles keeps its
    // own folder because its link is relative, yet still counts as a reference. AudioFiles has
    // neither folder nor link and gets its plain path.
    const Case cases[] {
        { FileHandlerBase::Images, root.getChildFile ("Images"), false },
        { FileHandlerBase::Samples, elsewhere, true },
        { FileHandlerBase::Scripts, root.getChildFile ("Global Samples"), true },
        { FileHandlerBase::MidiFiles, root.getChildFile ("MidiFiles"), true }, // link ignored
        { FileHandlerBase::AudioFiles, root.getChildFile ("AudioFiles"), false }, // missing: the plain path
        { FileHandlerBase::Binaries, juce::File(), false },
        { FileHandlerBase::Presets, elsewhere, true },
    };

    // The entries are indexed by kind in the loop below, so their number is asserted first.
    ASSERT_EQ (handler.getSubDirectoryEntries().size(), FileHandlerBase::numSubDirectories);
    for (const auto& c : cases)
    {
        EXPECT_EQ (handler.getSubDirectory (c.kind), c.folder) << FileHandlerBase::getIdentifier (c.kind);
        EXPECT_EQ (handler.getSubDirectoryEntries()[c.kind].isReference, c.isReference) << c.kind;
    }
    // The global sample folder that Scripts points to does not exist either, yet no question is
    // raised for it.
    EXPECT_TRUE (answers.questions.isEmpty());
}

TEST (FileHandlerBase, DanglingLinkAsksForANewSampleFolder)
{
    ovra::test::ScopedTempDir temp;
    TempHandler handler (temp.dir);
    Answers answers;
    ovra::ModalDialogs::ScopedHandler scoped (answers);

    // Only a path: it is never created, which is what makes the link dangle.
    const auto gone = temp.dir.getChildFile ("Unplugged Drive");
    writeLink (temp.dir.getChildFile ("SampleMaps"), gone.getFullPathName());

    // NO: the stored target is used although it does not exist.
    EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::SampleMaps), gone);
    // Asserted before the first question is read, since an empty list would make the comparison
    // below meaningless.
    ASSERT_EQ (answers.questions.size(), 1);
    EXPECT_EQ (answers.questions[0], "Missing Sample Folder|The sample relocation folder does not exist. Press OK to choose a "
                                     "new location or Cancel to ignore this.|1");

    // YES and a cancelled chooser: the same.
    answers.yes = true;
    // An empty File is how the chooser reports that the user cancelled.
    handler.setFolderChooser ([] (const juce::String&) { return juce::File(); });
    EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::SampleMaps), gone);

    // YES and a chosen folder: that folder, recorded in the root's sample link.
    const auto chosen = temp.dir.getChildFile ("New Place");
    ASSERT_TRUE (chosen.createDirectory());
    juce::String titleSeen;
    handler.setFolderChooser ([&] (const juce::String& title) { titleSeen = title; return chosen; });
    EXPECT_EQ (handler.resolveSubDirectory (FileHandlerBase::SampleMaps), chosen);
    EXPECT_EQ (titleSeen, "Redirect sample folder to the following location");
    // The question came from SampleMaps, but the new location is stored in the link of the Samples
    // folder, which did not exist until now.
    EXPECT_EQ (ovra::LinkFile::read (temp.dir.getChildFile ("Samples/LW")), chosen.getFullPathName());
    // Falling back to the stored target must not create it.
    EXPECT_FALSE (gone.exists());
}

TEST (FileHandlerBase, FileListsLeaveOutHiddenFiles)
{
    ovra::test::ScopedTempDir temp;
    TempHandler handler (temp.dir);
    const auto images = temp.dir.getChildFile ("Images");

    // Each name tests one rule: sub-folders are searched, the extension matches in any case, names
    // with a leading dot are left out at both levels, and a text file is no image. create() also
    // makes the missing parent folders.
    for (auto* name : { "a.png", "sub/b.JPG", ".DS_Store", ".hidden.png", "sub/.c.png", "notes.txt" })
        ASSERT_TRUE (images.getChildFile (name).create());

    handler.checkSubDirectories();
    juce::StringArray names;
    for (const auto& f : handler.getFileList (FileHandlerBase::Images))
        names.add (f.getRelativePathFrom (images));
    // The order in which a file system lists its entries is not fixed, so the names are sorted
    // before they are compared.
    names.sort (false);

    EXPECT_EQ (names.joinIntoString (","), "a.png,sub/b.JPG");
}

TEST (FileHandlerBase, ReplacingALinkAsksOnTheMessageThread)
{
    ovra::test::ScopedTempDir temp;
    Answers answers;
    ovra::ModalDialogs::ScopedHandler scoped (answers);

    const auto folder = temp.dir.getChildFile ("Samples");
    const auto first = temp.dir.getChildFile ("First");
    const auto second = temp.dir.getChildFile ("Second");
    ASSERT_TRUE (first.createDirectory() && second.createDirectory());
    const auto link = ovra::LinkFile::inFolder (folder);

    // There is no link yet, so nothing can be lost and no question is due. The Samples folder
    // itself does not exist before this call.
    FileHandlerBase::createLinkFileInFolder (folder, first);
    EXPECT_EQ (ovra::LinkFile::read (link), first.getFullPathName());
    EXPECT_TRUE (answers.questions.isEmpty());

    FileHandlerBase::createLinkFileInFolder (folder, second);
    EXPECT_EQ (answers.questions, juce::StringArray ("Already there|Replace it?|2"));
    EXPECT_EQ (ovra::LinkFile::read (link), first.getFullPathName()) << "NO keeps the old link";

    answers.yes = true;
    FileHandlerBase::createLinkFileInFolder (folder, second);
    EXPECT_EQ (ovra::LinkFile::read (link), second.getFullPathName());
    EXPECT_EQ (link.loadFileAsString(), second.getFullPathName()) << "the whole text is the path";

    // Off the message thread the link is replaced without a question.
    answers.yes = false;
    // With the answer set to NO, a question asked here would have kept the second folder, so
    // finding the first one proves that none was asked. The join comes before the checks so that
    // the link and the list are not read while the worker runs.
    std::thread worker ([&] { FileHandlerBase::createLinkFileInFolder (folder, first); });
    worker.join();
    EXPECT_EQ (ovra::LinkFile::read (link), first.getFullPathName());
    // Still the two questions from the message thread, one answered NO and one YES.
    EXPECT_EQ (answers.questions.size(), 2);

    // A target that is not a folder removes the link.
    FileHandlerBase::createLinkFileInFolder (folder, temp.dir.getChildFile ("Nowhere"));
    EXPECT_FALSE (link.exists());
}

TEST (FileHandlerBase, RedirectingTheSampleFolderWritesItsLinkOnlyForAnExistingFolder)
{
    ovra::test::ScopedTempDir temp;
    TempHandler handler (temp.dir.getChildFile ("R"));
    const auto link = ovra::LinkFile::inFolder (temp.dir.getChildFile ("R/Samples"));
    // The folder is made beforehand, so a missing link below can only come from the refused
    // target.
    ASSERT_TRUE (link.getParentDirectory().createDirectory());

    handler.redirectSampleFolder (temp.dir.getChildFile ("Nowhere"));
    EXPECT_FALSE (link.exists()) << "a target that is not an existing folder writes no link";

    const auto target = temp.dir.getChildFile ("Elsewhere");
    ASSERT_TRUE (target.createDirectory());
    handler.redirectSampleFolder (target);
    ASSERT_TRUE (link.existsAsFile());
    EXPECT_EQ (link.loadFileAsString(), target.getFullPathName());
}
} // namespace fileHandlerBaseTest
