// The file, folder and cache objects the SOUL node hands its loader library: names, paths,
// parents and children of embedded and disk files, folders that give nothing outside themselves,
// reads at an offset, and the cache's size answers, freshness and purge.
#include <gtest/gtest.h>

#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"

#include "pools/PoolFileHandler.h"
#include "vq_modules/nodes/soul/SoulCompilerCache.h"
#include "vq_modules/nodes/soul/SoulPatchFiles.h"

#include <vector>

namespace SoulPatchFilesTest
{
using namespace vennet;
using soul::patch::RefCountingPtr;

// The references in these tests are all made with this one pool type, as is the folder object.
constexpr int sourceKind = ovra::PoolFileHandler::AdditionalSourceCode;

juce::String take (soul::patch::String* s)
{
    const auto owned = RefCountingPtr<soul::patch::String>::adopt (s);
    return owned != nullptr ? juce::String::fromUTF8 (owned->getCharPointer()) : juce::String ("<none>");
}

// Does the same for files and folders: adopt() takes the reference over without adding one, so the
// object goes when the result leaves its scope.
RefCountingPtr<soul::patch::VirtualFile> own (soul::patch::VirtualFile* f)
{
    return RefCountingPtr<soul::patch::VirtualFile>::adopt (f);
}

struct Files
{
    Files()
    {
        folder = home.temp.dir.getChildFile ("patches");
        // Creates "patches" on the way, as createDirectory() also makes missing parents.
        folder.getChildFile ("sub").createDirectory();
        // Twelve plain characters make twelve bytes, the size the tests below count on.
        folder.getChildFile ("twelve.bin").replaceWithText ("0123456789AB");
    }

    RefCountingPtr<VirtualFolder> makeFolder() { return RefCountingPtr<VirtualFolder> (new VirtualFolder (&mc, folder, sourceKind)); }

    ovra::test::ScopedHome home;
    ovra::test::TestMainController mc;
    juce::File folder;
};

// An embedded file lives in the project and not at a place on disk, so whatever needs a location
// or a stream answers with an empty value instead of failing.
TEST (SoulPatchFiles, AnEmbeddedReferenceHasItsNameButNoPathParentOrStream)
{
    Files f;
    RefCountingPtr<VirtualOvraFile> file (new VirtualOvraFile (&f.mc, ovra::PoolReference (&f.mc, "{PROJECT_FOLDER}soul/patch.soulpatch", sourceKind)));

    EXPECT_TRUE (file->isEmbedded());
    // The name keeps the sub folder and loses just the {PROJECT_FOLDER} wildcard.
    EXPECT_EQ (take (file->getName()), "soul/patch.soulpatch");
    EXPECT_EQ (take (file->getAbsolutePath()), "");
    EXPECT_EQ (file->getParent(), nullptr);
    EXPECT_EQ (file->getChildFile ("x"), nullptr);
    EXPECT_FALSE (file->hasStream());
    // -1 stands for no size, which a caller can tell from an empty file with size 0.
    EXPECT_EQ (file->getSize(), -1);

    char buffer[4] {};
    EXPECT_EQ (file->read (0, buffer, 4), 0);
}

TEST (SoulPatchFiles, ADiskFileHasItsNameAndItsFolderAsParent)
{
    Files f;
    const auto path = f.folder.getChildFile ("twelve.bin");
    // An absolute path outside the project makes this a reference to a file on disk, in contrast
    // to the wildcard above.
    RefCountingPtr<VirtualOvraFile> file (new VirtualOvraFile (&f.mc, ovra::PoolReference (&f.mc, path.getFullPathName(), sourceKind)));

    ASSERT_TRUE (file->hasStream());
    EXPECT_EQ (take (file->getName()), "twelve.bin");
    EXPECT_EQ (take (file->getAbsolutePath()), path.getFullPathName());
    EXPECT_EQ (file->getSize(), 12);
    // The file was written a moment ago, so 0 means that the object reports no modification time.
    EXPECT_EQ (file->getLastModificationTime(), 0);

    const auto parent = own (file->getParent());
    ASSERT_NE (parent, nullptr);
    // A folder's name is its full path, while a file's name is its last part.
    EXPECT_EQ (take (parent->getName()), f.folder.getFullPathName());
    EXPECT_EQ (take (parent->getAbsolutePath()), f.folder.getFullPathName());
    EXPECT_EQ (parent->getSize(), -1);

    // Going up with getParent() isn't confined to the starting folder. The limits tested below
    // apply to getChildFile().
    const auto grandParent = own (parent->getParent());
    EXPECT_EQ (take (grandParent->getAbsolutePath()), f.folder.getParentDirectory().getFullPathName());

    struct Read
    {
        std::uint64_t start, count;
        std::int64_t result;
        const char* bytes;
    };

    // Start 4 with count 10 asks beyond the end: 12 - 4 leaves 8 bytes, and 8 is the result.
    // Starting right at the end, at 12, gives 0 and no error.
    for (const auto& r : { Read { 4, 10, 8, "456789AB" }, Read { 0, 12, 12, "0123456789AB" }, Read { 12, 4, 0, "" } })
    {
        char buffer[16] {};
        EXPECT_EQ (file->read (r.start, buffer, r.count), r.result) << r.start;
        EXPECT_EQ (juce::String (buffer, (size_t) juce::jmax ((std::int64_t) 0, r.result)), r.bytes);
    }
}

// A child is judged by where its path really leads, not by how it is spelled, so dots are fine as
// long as the result is inside, and a link that leads out is refused.
TEST (SoulPatchFiles, AFoldersChildrenStayInsideIt)
{
    Files f;
    const auto outside = f.home.temp.dir.getChildFile ("secret.txt");
    outside.replaceWithText ("secret");
    // The link itself lies inside the folder and its target outside, so a check of the path alone
    // would let it through.
    ASSERT_TRUE (outside.createSymbolicLink (f.folder.getChildFile ("link.txt"), true));
    auto folder = f.makeFolder();

    // A path inside the folder with nothing on disk still gives a file object, but one without a
    // stream. A null pointer is the answer for paths the folder refuses.
    enum Kind
    {
        none,
        fileWithStream,
        fileWithoutStream,
        subFolder
    };

    // "sub/../twelve.bin" leaves the sub folder but not the folder, so it is accepted.
    // "../patches/../secret.txt" passes through the folder's own name and still ends outside. The
    // empty name would mean the folder itself.
    const std::pair<const char*, Kind> children[] = {
        { "twelve.bin", fileWithStream },
        { "sub", subFolder },
        { "sub/../twelve.bin", fileWithStream },
        { "missing.soul", fileWithoutStream },
        { "../x", none },
        { "../patches/../secret.txt", none },
        { "/etc/passwd", none },
        { "link.txt", none },
        { "", none },
    };

    for (const auto& [path, kind] : children)
    {
        SCOPED_TRACE (path);
        const auto child = own (folder->getChildFile (path));

        if (kind == none)
        {
            EXPECT_EQ (child, nullptr);
            continue;
        }

        ASSERT_NE (child, nullptr);
        auto* asFile = dynamic_cast<VirtualOvraFile*> (child.get());
        auto* asFolder = dynamic_cast<VirtualFolder*> (child.get());

        EXPECT_EQ (asFolder != nullptr, kind == subFolder);
        EXPECT_EQ (asFile != nullptr && asFile->hasStream(), kind == fileWithStream);
        // The one file on disk that can be reached here has 12 bytes. Sub folders and files
        // without a stream answer -1.
        EXPECT_EQ (child->getSize(), kind == fileWithStream ? 12 : -1);
    }

    EXPECT_EQ (folder->getChildFile (nullptr), nullptr);
    // A folder has no bytes to give and must return before it touches the null buffer.
    EXPECT_EQ (folder->read (0, nullptr, 10), 0);
}

// ---------------------------------------------------------------------------------------------

struct Cache
{
    Cache() : folder (home.temp.dir.getChildFile ("cache")) { folder.createDirectory(); }

    // The prefix has to match the one CompilerCacheFolder uses, because the tests both plant items
    // for it and look up what it stored.
    juce::File item (const juce::String& key) const { return folder.getChildFile ("soul_patch_cache_" + key); }

    void writeItem (const juce::String& key, int numBytes, juce::Time modified)
    {
        juce::MemoryBlock data ((size_t) numBytes);

        // The pattern repeats after 256 bytes at the earliest, so a shifted or partly filled read
        // of 1000 bytes doesn't pass for a right one.
        for (int i = 0; i < numBytes; ++i)
            static_cast<char*> (data.getData())[i] = (char) (i * 7);

        item (key).replaceWithData (data.getData(), data.getSize());
        // Set after the write, which would otherwise stamp the file with the current time. The
        // purge goes by these times.
        item (key).setLastModificationTime (modified);
    }

    // Declared before folder, because the constructor builds folder from it and members are
    // initialised in this order.
    ovra::test::ScopedHome home;
    juce::File folder;
};

// A caller first asks for the size with a null destination and then reads into a buffer that holds
// it. A buffer that is too small gets the size again and is left untouched.
TEST (SoulCompilerCache, AReadAnswersTheSizeAndFillsOnlyADestinationThatHoldsIt)
{
    Cache c;
    // Whole seconds: the file system keeps no finer modification times here.
    const auto longAgo = juce::Time ((juce::Time::getCurrentTime() - juce::RelativeTime::hours (10)).toMilliseconds() / 1000 * 1000);
    // Starts out ten seconds older than "other", so the order of the two can be seen to change
    // later.
    c.writeItem ("big", 1000, longAgo);
    c.writeItem ("other", 10, longAgo + juce::RelativeTime::seconds (10));
    RefCountingPtr<soul::patch::CompilerCacheFolder> cache (new soul::patch::CompilerCacheFolder (c.folder, 32));

    std::vector<char> small (500, 'x'), exact (1000, 'x');
    EXPECT_EQ (cache->readItemFromCache ("big", nullptr, 0), 1000u);
    EXPECT_EQ (cache->readItemFromCache ("big", small.data(), small.size()), 1000u);
    EXPECT_EQ (std::count (small.begin(), small.end(), 'x'), 500) << "nothing read";
    // Neither the size query nor the refused read counts as a use, so the item hasn't moved in the
    // purge order.
    EXPECT_EQ (c.item ("big").getLastModificationTime(), longAgo);

    EXPECT_EQ (cache->readItemFromCache ("big", exact.data(), exact.size()), 1000u);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (exact[(size_t) i], (char) (i * 7)) << i;

    // The full read has renewed the time of "big", which puts it ahead of "other" and makes it one
    // of the last to be purged.
    EXPECT_GT (c.item ("big").getLastModificationTime(), c.item ("other").getLastModificationTime()) << "the newest";
    // 0 is the answer for a missing item, so it can't be told from an empty one.
    EXPECT_EQ (cache->readItemFromCache ("missing", exact.data(), exact.size()), 0u);
}

TEST (SoulCompilerCache, StoringBeyondTheLimitLeavesTheNewestItems)
{
    Cache c;
    const auto start = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    // Ten seconds between items give them a clear order by age: item0 is the oldest, and item32 is
    // still about 55 minutes older than anything stored below.
    for (int i = 0; i < 33; ++i)
        c.writeItem ("item" + juce::String (i), 16, start + juce::RelativeTime::seconds (10.0 * i));

    // Not an item: kept whatever the count.
    c.folder.getChildFile ("unrelated.txt").replaceWithText ("keep");
    c.folder.getChildFile ("sub").createDirectory();
    c.folder.getChildFile ("sub/soul_patch_cache_deep").replaceWithText ("keep");

    RefCountingPtr<soul::patch::CompilerCacheFolder> cache (new soul::patch::CompilerCacheFolder (c.folder, 33));
    const char data[] = "new item";
    cache->storeItemInCache ("new", data, sizeof (data));
    // With the new item there were 34, so a limit of 32 costs the two oldest, item0 and item1.
    // That leaves item2 to item32 and "new", 31 + 1 files.
    EXPECT_TRUE (cache->purgeCacheFiles (32));

    EXPECT_FALSE (c.item ("item0").exists());
    EXPECT_FALSE (c.item ("item1").exists());

    for (int i = 2; i < 33; ++i)
        EXPECT_TRUE (c.item ("item" + juce::String (i)).existsAsFile()) << i;

    EXPECT_EQ (c.item ("new").loadFileAsString(), juce::String (data, sizeof (data)));
    EXPECT_TRUE (c.folder.getChildFile ("unrelated.txt").existsAsFile());
    // It bears the prefix but lies in a sub folder, and the purge doesn't descend into those.
    EXPECT_TRUE (c.folder.getChildFile ("sub/soul_patch_cache_deep").existsAsFile());

    // A store alone purges too.
    RefCountingPtr<soul::patch::CompilerCacheFolder> limited (new soul::patch::CompilerCacheFolder (c.folder, 32));
    // The folder is exactly at the limit, so the next store has to push one item out, and item2 is
    // now the oldest.
    EXPECT_EQ (c.folder.getNumberOfChildFiles (juce::File::findFiles, "soul_patch_cache_*"), 32);
    limited->storeItemInCache ("newer", data, sizeof (data));
    EXPECT_EQ (c.folder.getNumberOfChildFiles (juce::File::findFiles, "soul_patch_cache_*"), 32);
    EXPECT_TRUE (c.item ("newer").existsAsFile());
    EXPECT_FALSE (c.item ("item2").exists());
}

// Keys become part of a file name, so one that could change the path is refused in both
// directions: the store writes nothing and the read answers 0, as for a missing item.
TEST (SoulCompilerCache, KeysThatAreNoPlainNameStoreNothingAndReadNothing)
{
    Cache c;
    // The cache sits one level down, so that a key which climbs out of it would meet the file "x"
    // and disturb the counts at the end.
    RefCountingPtr<soul::patch::CompilerCacheFolder> cache (new soul::patch::CompilerCacheFolder (c.folder.getChildFile ("inner"), 32));
    c.folder.getChildFile ("inner").createDirectory();
    c.folder.getChildFile ("x").replaceWithText ("outside");
    const char data[] = "payload";

    for (const char* key : { "../x", "..", ".", "", "a/b", "a\\b", "/etc/passwd", "tab\there" })
    {
        SCOPED_TRACE (key);
        cache->storeItemInCache (key, data, sizeof (data));
        char buffer[64] {};
        EXPECT_EQ (cache->readItemFromCache (key, buffer, sizeof (buffer)), 0u);
        EXPECT_EQ (cache->readItemFromCache (key, nullptr, 0), 0u);
    }

    EXPECT_EQ (cache->readItemFromCache (nullptr, nullptr, 0), 0u);
    // The letter itself is allowed, so this key is refused for its length of 201 characters.
    cache->storeItemInCache (juce::String::repeatedString ("k", 201).toRawUTF8(), data, sizeof (data));

    // Directories are counted too, since a key with a slash might have left a folder behind
    // instead of a file.
    EXPECT_EQ (c.folder.getChildFile ("inner").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (c.folder.getChildFile ("x").loadFileAsString(), "outside");
    EXPECT_EQ (c.folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // The counterpart to the refused keys: letters, an underscore, a hyphen and a digit are
    // accepted, so the zeros above come from the keys and not from a cache that can't store. The
    // size is 8, seven letters and the terminating zero.
    cache->storeItemInCache ("plain_key-1", data, sizeof (data));
    EXPECT_EQ (cache->readItemFromCache ("plain_key-1", nullptr, 0), sizeof (data));
}
} // namespace SoulPatchFilesTest
