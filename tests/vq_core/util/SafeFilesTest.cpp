// Files named by outside data: FIFOs and folders are refused without blocking, confinement follows
// links to where they lead, and listings neither list nor follow links (a link loop stays finite).
#include "tests/support/TestPaths.h"

#include "vq_core/util/SafeFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace safeFilesTest
{
using namespace ovra;

// symlink() stores the target's path as text and doesn't need the target to exist, which the
// dangling link further down relies on. False means that the link could not be made.
bool makeLink (const juce::File& target, const juce::File& link)
{
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

TEST (SafeFiles, OnlyRegularFilesAreRead)
{
    test::ScopedTempDir temp;
    const auto text = temp.dir.getChildFile ("a.json");
    ASSERT_TRUE (text.replaceWithText ("[1]"));
    // Nobody ever opens this FIFO for writing, so a plain blocking open for reading would hang the
    // test instead of failing it.
    const auto fifo = temp.dir.getChildFile ("fifo.wav");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    // Named like a JSON file on purpose: the decision has to rest on what the link leads to, not
    // on the extension or on the link itself.
    const auto linkToFifo = temp.dir.getChildFile ("link.json");
    ASSERT_TRUE (makeLink (fifo, linkToFifo));
    const auto linkToText = temp.dir.getChildFile ("text-link.json");
    ASSERT_TRUE (makeLink (text, linkToText));

    struct Case
    {
        const char* name;
        juce::File file;
        // Doubles as the expected outcome: an empty part means that the read succeeds, otherwise
        // it has to occur in the error message.
        const char* messagePart; // empty: read
    };

    const Case cases[] = {
        { "a text file", text, "" },
        { "a link to a text file", linkToText, "" },
        { "a FIFO", fifo, "is not a regular file" },
        { "a link to a FIFO", linkToFifo, "is not a regular file" },
        { "a folder", temp.dir, "is not a regular file" },
        { "a device", juce::File ("/dev/zero"), "is not a regular file" },
        { "nothing", temp.dir.getChildFile ("missing"), "can't be opened" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts with old text to show that a refused read clears the string rather than leaving
        // stale content for the caller.
        juce::String content = "old";
        const auto r = SafeFiles::readText (c.file, content);
        const bool expectRead = juce::String (c.messagePart).isEmpty();
        EXPECT_EQ (r.wasOk(), expectRead) << r.getErrorMessage();
        EXPECT_EQ (SafeFiles::isRegularFile (c.file), expectRead);
        EXPECT_EQ (content, expectRead ? juce::String ("[1]") : juce::String());
        // Holds for the successful rows as well, because contains() is true for an empty string.
        EXPECT_TRUE (r.getErrorMessage().contains (c.messagePart));
    }

    juce::MemoryBlock data;
    // The file has 3 bytes and the limit is 2. It is refused as a whole, and data stays empty
    // instead of holding the first 2 bytes.
    const auto tooLarge = SafeFiles::readBytes (text, data, 2);
    EXPECT_TRUE (tooLarge.getErrorMessage().contains ("is larger than 2 bytes"));
    EXPECT_EQ (data.getSize(), 0u);
}

TEST (SafeFiles, ConfinementComparesWhereLinksLead)
{
    test::ScopedTempDir temp;
    const auto folder = temp.dir.getChildFile ("appdata");
    const auto outside = temp.dir.getChildFile ("outside");
    // Creates "appdata" along with "sub", so the links below have a folder to stand in.
    ASSERT_TRUE (folder.getChildFile ("sub").createDirectory());
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (makeLink (outside, folder.getChildFile ("escape")));
    ASSERT_TRUE (makeLink (folder.getChildFile ("sub"), folder.getChildFile ("inner")));
    // The target's folder exists but the file doesn't. Writing through "ghost" would create it
    // outside, so a dangling link must be judged by its target and not be taken for a plain new
    // name.
    ASSERT_TRUE (makeLink (outside.getChildFile ("not-yet"), folder.getChildFile ("ghost")));

    // A folder reached through a link of its own is the same folder.
    const auto linkedFolder = temp.dir.getChildFile ("linked-appdata");
    ASSERT_TRUE (makeLink (folder, linkedFolder));

    struct Case
    {
        const char* name;
        juce::File file;
        bool inside;
    };

    // A path needn't exist to count as inside, as "new/deeper/a.txt" shows. The folder itself
    // doesn't count, only what lies below it. "inner" and "escape" are both links in the same
    // folder and differ only in where they lead.
    const Case cases[] = {
        { "a file", folder.getChildFile ("a.txt"), true },
        { "a new file in a new folder", folder.getChildFile ("new/deeper/a.txt"), true },
        { "through a link inside", folder.getChildFile ("inner/a.txt"), true },
        { "through a link that leads out", folder.getChildFile ("escape/a.txt"), false },
        { "the link that leads out itself", folder.getChildFile ("escape"), false },
        { "a dangling link to a file outside, not made yet", folder.getChildFile ("ghost"), false },
        { "below a dangling link that leads out", folder.getChildFile ("ghost/a.txt"), false },
        { "the folder itself", folder, false },
        { "beside the folder", outside.getChildFile ("a.txt"), false },
        { "through the folder's own link", linkedFolder.getChildFile ("a.txt"), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (SafeFiles::isInside (c.file, folder), c.inside);
    }

    // The reverse of the last row: here the confining folder is given through its link and the
    // file by its real path, so both sides have to be resolved before they are compared.
    EXPECT_TRUE (SafeFiles::isInside (folder.getChildFile ("a.txt"), linkedFolder));
}

TEST (SafeFiles, ListingsSkipLinksSoALinkLoopStaysFinite)
{
    test::ScopedTempDir temp;
    const auto root = temp.dir.getChildFile ("presets");
    ASSERT_TRUE (root.getChildFile ("A").createDirectory());
    ASSERT_TRUE (root.getChildFile ("A/one.kvx").replaceWithText ("x"));
    ASSERT_TRUE (root.getChildFile ("two.kvx").replaceWithText ("x"));
    ASSERT_TRUE (root.getChildFile ("note.txt").replaceWithText ("x"));

    // Two links to their own folder: a listing that follows links grows exponentially.
    ASSERT_TRUE (makeLink (juce::File ("."), root.getChildFile ("A/self")));
    ASSERT_TRUE (makeLink (juce::File ("."), root.getChildFile ("A/self2")));
    // Leads to a real file and matches the pattern by its name, so a listing that counted links
    // would return three files below.
    ASSERT_TRUE (makeLink (root.getChildFile ("two.kvx"), root.getChildFile ("alias.kvx")));

    // The semicolon separates patterns, and a file needs to match just one of them; "*.none"
    // matches nothing here and does no harm. "note.txt" fits neither pattern.
    const auto files = SafeFiles::findChildFiles (root, juce::File::findFiles, true, "*.kvx;*.none");
    ASSERT_EQ (files.size(), 2);
    EXPECT_EQ (files[0], root.getChildFile ("A/one.kvx"));
    EXPECT_EQ (files[1], root.getChildFile ("two.kvx"));

    // Without recursion only "two.kvx" is left, as "one.kvx" lies in "A".
    EXPECT_EQ (SafeFiles::findChildFiles (root, juce::File::findFiles, false, "*.kvx").size(), 1);
    EXPECT_EQ (SafeFiles::findChildFiles (root, juce::File::findDirectories, true).size(), 1);
    // The folder "A", "one.kvx", "two.kvx" and "note.txt" make 4; counting the three links too
    // would give 7.
    EXPECT_EQ (SafeFiles::findChildFiles (root, juce::File::findFilesAndDirectories, true).size(), 4);
}
} // namespace safeFilesTest
