/*
 * Drives a holder through rebuilds and checks what processors and listeners get to see, in which
 * order, at which progress and on which thread. TestHolder supplies a source folder and a cache
 * folder on disk and records the calls made to its overrides; Processor and Listener count theirs.
 * A rebuild first makes the tree, from generators or from content.dat, then serves the processors
 * and tells the listeners. Off the message thread that second part is handed over, so those tests
 * must run the message loop before they see a result. Cache files of many broken kinds, update
 * messages and page templates are checked as well.
 */
#include "codec/zstd/ZCompressor.h"
#include "docs/markdown/MarkdownContentProcessor.h"
#include "docs/markdown/MarkdownDatabaseHolder.h"
#include "docs/markdown/MarkdownLinkResolvers.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace MarkdownDatabaseHolderTest
{
using ovra::MarkdownContentProcessor;
using ovra::MarkdownDataBase;
using ovra::MarkdownDatabaseHolder;
using ovra::MarkdownLink;

// Creates the folder as well as naming it. The random suffix keeps holders built one after
// another, or by parallel runs, from sharing files.
juce::File makeTempFolder (const juce::String& name)
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("ovra-holder-" + name + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    f.createDirectory();
    return f;
}

struct TempFolder
{
    explicit TempFolder (const juce::String& name) : folder (makeTempFolder (name)) {}
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder;
};

/** A holder over a source folder "guide" under its root and a cache folder, recording what it is
    asked and where the progress stood. */
struct TestHolder : MarkdownDatabaseHolder
{
    // Fills the sources before anything can be rebuilt: a folder "Guide" with one headline and one
    // page. The holder gets the plain address of the counter and writes its progress there.
    TestHolder() : docs ("docs"), cache ("cache")
    {
        docs.folder.getChildFile ("guide").createDirectory();
        docs.folder.getChildFile ("guide/Readme.md").replaceWithText ("---\nkeywords: Guide\n---\n## Intro\n");
        docs.folder.getChildFile ("guide/child.md").replaceWithText ("---\nkeywords: Child\n---\nText\n");
        setProgressCounter (&progress);
    }

    // The base class outlives the members of this one, so its pointer to progress is taken back
    // before the counter is destroyed.
    ~TestHolder() override { setProgressCounter (nullptr); }

    void installResolvers (MarkdownContentProcessor& p) override
    {
        // Installing touches the processor, which belongs to the message thread. A rebuild on
        // another thread that came here directly would stop at this check in a debug build.
        jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());
        installed.add (&p);
        // Read at the moment of the call, so the recorded value shows that the holder advances the
        // progress before it installs and not after.
        progressAtInstall.add (progress.load());
        p.addLinkResolver (new ovra::MarkdownParser::FileLinkResolver (docs.folder));
    }

    void createItemGenerators (MarkdownDataBase& target) override
    {
        progressAtGenerators.add (progress.load());

        // Despite the name these replace the guide generator and do not add to it. An empty
        // function that adds nothing therefore leaves the cache as the only possible source.
        if (extraGenerators)
            extraGenerators (target);
        else
            target.addItemGenerator (new MarkdownDataBase::DirectoryItemGenerator (docs.folder.getChildFile ("guide"), {}));
    }

    juce::File getCachedDocFolder() const override { return cache.folder; }
    // The folder "gone" is never created, so with sourceMissing set the root is a path that does
    // not exist.
    juce::File getDatabaseRootDirectory() const override { return sourceMissing ? docs.folder.getChildFile ("gone") : docs.folder; }

    TempFolder docs, cache;
    bool sourceMissing = false;
    // Starts outside the range 0 to 1, so a progress that was not written cannot pass for one that
    // was.
    std::atomic<double> progress { -1.0 };
    std::function<void (MarkdownDataBase&)> extraGenerators;
    // The pointers serve for comparison only and are not followed, so an entry may outlive its
    // processor.
    juce::Array<MarkdownContentProcessor*> installed;
    juce::Array<double> progressAtInstall, progressAtGenerators;
};

struct Processor : MarkdownContentProcessor
{
    using MarkdownContentProcessor::MarkdownContentProcessor;
    void resolversUpdated() override { ++updated; }
    void databaseWasRebuilt() override
    {
        ++rebuilt;
        // Once false it stays false: a single call from a wrong thread is still visible after many
        // correct ones.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
    }
    int updated = 0, rebuilt = 0;
    bool onMessageThread = true;
};

struct Listener : MarkdownDatabaseHolder::DatabaseListener
{
    explicit Listener (std::function<void()> f = {}) : onRebuilt (std::move (f)) {}
    void databaseWasRebuilt() override
    {
        ++rebuilt;
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();

        if (onRebuilt)
            onRebuilt();
    }
    std::function<void()> onRebuilt;
    std::atomic<int> rebuilt { 0 };
    std::atomic<bool> onMessageThread { true };
};

// ------------------------------------------------------------------------------------ rebuilds

TEST (MarkdownDatabaseHolder, ProgressAndProcessorServing)
{
    {
        // A holder without processors, in a scope of its own so that it is gone before the second
        // one starts.
        TestHolder holder;
        holder.setCacheForced (false); // a change: rebuilds from the sources
        // The generators start at 0 and making the tree accounts for the first half. The second
        // half is shared out among the processors, and with none it is not used.
        EXPECT_EQ (holder.progressAtGenerators, juce::Array<double> ({ 0.0 }));
        EXPECT_DOUBLE_EQ (holder.progress.load(), 0.5) << "no processor: ends at 0.5";
        ASSERT_EQ (holder.getDatabase().getRootItem().children.size(), 1u);
        EXPECT_EQ (holder.getDatabase().getRootItem().children[0].tocString, "Guide");

        holder.setCacheForced (false);
        EXPECT_EQ (holder.progressAtGenerators.size(), 1) << "no change, no rebuild";
    }

    TestHolder holder;
    holder.setCacheForced (false);

    Processor first (holder), second (holder);
    // Built on the holder but not added as a content processor yet. It counts as a database
    // listener all the same, because a processor becomes one on construction.
    auto gone = std::make_unique<Processor> (holder);
    holder.addContentProcessor (&first);
    holder.addContentProcessor (&second);
    holder.addContentProcessor (&first);
    EXPECT_EQ (holder.installed.size(), 3) << "installed when added";
    // Installed twice by now, with TestHolder adding one resolver per call; without the clearing
    // there would be two.
    EXPECT_EQ (first.linkResolvers.size(), 1) << "cleared before each install";

    Listener listener;
    holder.addDatabaseListener (&listener);
    holder.addDatabaseListener (&listener);
    auto goneListener = std::make_unique<Listener>();
    holder.addDatabaseListener (goneListener.get());
    // Destroyed without being removed. Its entry stays in the list and in the count below, and the
    // rebuild has to skip it.
    goneListener.reset();
    EXPECT_EQ (holder.getNumDatabaseListeners(), 5) << "three processors, the listener once, the dead one";

    // The installs made while adding were recorded too; they are dropped so that the lists show
    // the rebuild alone.
    holder.installed.clear();
    holder.progressAtInstall.clear();
    holder.rebuildDatabase();
    EXPECT_EQ (holder.installed, juce::Array<MarkdownContentProcessor*> ({ &first, &second, &first }));
    ASSERT_EQ (holder.progressAtInstall.size(), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR (holder.progressAtInstall[i], 0.5 + (i + 1) * 0.5 / 3, 1e-12);

    // Both calls come from the rebuild, one for each entry in the list. Adding a processor
    // installs its resolvers but does not call resolversUpdated().
    EXPECT_EQ (first.updated, 2) << "served twice";
    EXPECT_EQ (listener.rebuilt.load(), 1);
    EXPECT_EQ (first.rebuilt, 1) << "a processor is a listener once";

    holder.removeContentProcessor (&first);
    EXPECT_EQ (holder.getNumContentProcessors(), 1) << "one call removes both entries";

    // Two entries, one dead: the dead one still counts for the steps and is skipped.
    holder.addContentProcessor (gone.get());
    gone.reset();
    holder.installed.clear();
    holder.progressAtInstall.clear();
    holder.rebuildDatabase();
    EXPECT_EQ (holder.installed, juce::Array<MarkdownContentProcessor*> ({ &second }));
    // Two entries give steps of 0.25. The living one is first and reads 0.75; the dead one takes
    // no step, so the progress ends there and not at 1.
    EXPECT_EQ (holder.progressAtInstall, juce::Array<double> ({ 0.75 }));
    EXPECT_DOUBLE_EQ (holder.progress.load(), 0.75);
    EXPECT_EQ (listener.rebuilt.load(), 2);
}

TEST (MarkdownDatabaseHolder, TwoProcessorsReadQuarterSteps)
{
    TestHolder holder;
    holder.setCacheForced (false);
    Processor a (holder), b (holder);
    holder.addContentProcessor (&a);
    holder.addContentProcessor (&b);
    // Drops the records of the first build and of the two adds, so that the lists hold one
    // rebuild.
    holder.progressAtInstall.clear();
    holder.progressAtGenerators.clear();

    holder.rebuildDatabase();
    EXPECT_EQ (holder.progressAtGenerators, juce::Array<double> ({ 0.0 }));
    // Half of the range split in two: 0.5 + 0.25, then 0.5 + 0.5. These are exact in binary, so
    // they can be compared directly.
    EXPECT_EQ (holder.progressAtInstall, juce::Array<double> ({ 0.75, 1.0 }));
    EXPECT_DOUBLE_EQ (holder.progress.load(), 1.0);
}

// ------------------------------------------------------------------------------------ caches

juce::MemoryBlock compress (const juce::MemoryBlock& raw)
{
    zstd::ZCompressor<zstd::NoDictionaryProvider<void>> compressor;
    return compressor.compressBlock (raw);
}

// Puts a tree into the form a cache file has: JUCE's binary tree stream inside a zstd frame. The
// helpers below write the same stream themselves.
juce::MemoryBlock compressTree (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return compress (out.getMemoryBlock());
}

/** Binary tree streams written by hand: no recursion and no big tree in memory to make them. */
juce::MemoryBlock nestedItems (int depth)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < depth; ++i)
    {
        // A node is its type name, the number of properties and the number of children, followed
        // by the children. Announcing one child and then writing the next node nests it, so a
        // depth of 3 writes the child counts 1, 1, 0.
        out.writeString ("Item");
        out.writeCompressedInt (0);
        out.writeCompressedInt (i == depth - 1 ? 0 : 1);
    }

    return compress (out.getMemoryBlock());
}

// One parent with childless nodes in a row. A child takes seven bytes, five for the name with its
// terminator and one for each count, so a million of them are about 7 MB before compression.
juce::MemoryBlock wideItems (int numChildren)
{
    juce::MemoryOutputStream out;
    out.writeString ("Item");
    out.writeCompressedInt (0);
    out.writeCompressedInt (numChildren);

    for (int i = 0; i < numChildren; ++i)
    {
        out.writeString ("Item");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
    }

    return compress (out.getMemoryBlock());
}

/** A frame header claiming 4 GB of content, followed by one raw block of one byte. */
juce::MemoryBlock frameClaimingFourGigabytes()
{
    const juce::uint8 bytes[] = { 0x28, 0xb5, 0x2f, 0xfd, // magic
                                  0xe0,                   // 8-byte content size, single segment
                                  0, 0, 0, 0, 1, 0, 0, 0, // 2^32, little endian
                                  0x09, 0, 0,             // last raw block of 1 byte
                                  'x' };
    return { bytes, sizeof (bytes) };
}

TEST (MarkdownDatabaseHolder, CacheMissingAndHostileCaches)
{
    juce::ValueTree good ("Item");
    juce::ValueTree page ("Item");
    page.setProperty ("TocString", "Cached page", nullptr);
    page.setProperty ("URL", "/cached", nullptr);
    good.appendChild (page, nullptr);

    juce::ValueTree other ("Other");
    // A copy, because a ValueTree node can have one parent only and page already belongs to good.
    other.appendChild (page.createCopy(), nullptr);

    const auto goodFrame = compressTree (good);
    // The first half of a valid frame: it starts correctly and then breaks off, so the error shows
    // only while reading.
    const juce::MemoryBlock truncated (goodFrame.getData(), goodFrame.getSize() / 2);

    // What is put at the path of content.dat: nothing, a file with the bytes of the case, a named
    // pipe or a directory.
    enum class Kind
    {
        none,
        frame,
        fifo,
        folder
    };

    struct Case
    {
        const char* name;
        Kind kind;
        juce::MemoryBlock frame;
        // What isCacheMissing() has to answer. A cache that exists but cannot be used counts as
        // missing, just like one that is not there.
        bool missing;
    };

    const std::vector<Case> cases {
        { "no content.dat", Kind::none, {}, true },
        { "a good cache", Kind::frame, goodFrame, false },
        { "10,000 levels deep", Kind::frame, nestedItems (10000), true },
        { "a million children", Kind::frame, wideItems (1000000), true },
        { "a truncated frame", Kind::frame, truncated, true },
        { "a frame claiming 4 GB", Kind::frame, frameClaimingFourGigabytes(), true },
        { "a wrong root type", Kind::frame, compressTree (other), true },
        { "not a zstd frame", Kind::frame, juce::MemoryBlock ("Item", 4), true },
        { "a FIFO", Kind::fifo, {}, true },
        { "a folder", Kind::folder, {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new holder for each case, so no tree or cache file carries over from the one before.
        TestHolder holder;
        holder.extraGenerators = [] (MarkdownDataBase&) {}; // cache only, as the shipped holder
        const auto file = holder.getCachedDocFolder().getChildFile ("content.dat");

        if (c.kind == Kind::frame)
        {
            ASSERT_TRUE (file.replaceWithData (c.frame.getData(), c.frame.getSize()));
        }
        else if (c.kind == Kind::fifo)
        {
            // Opening a pipe for reading waits for a writer, and there is none. The holder must
            // see that this is no regular file before it opens it, or the test would hang here.
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        }
        else if (c.kind == Kind::folder)
        {
            ASSERT_TRUE (file.createDirectory().wasOk());
        }

        {
            // The scope encloses just the rebuild, so the test's own large frames are not
            // measured. The 4 GB case would go past the limit if the size in the header were
            // believed; the million children, at about 7 MB, stay below it.
            ovra::test::ScopedLargestAllocation largest;
            holder.rebuildDatabase(); // the cache is forced from construction
            EXPECT_LT (largest.get(), (size_t) 32 * 1024 * 1024) << "no allocation of the size a file claims";
        }

        EXPECT_EQ (holder.isCacheMissing(), c.missing);

        const auto& root = holder.getDatabase().getRootItem();

        if (c.missing)
        {
            // A cache that fails leaves an empty tree, not the part that was read before the
            // error.
            EXPECT_TRUE (root.children.empty());
        }
        else
        {
            ASSERT_EQ (root.children.size(), 1u);
            EXPECT_EQ (root.children[0].tocString, "Cached page");
        }

        // The sources in use: never missing.
        holder.setCacheForced (false);
        EXPECT_FALSE (holder.isCacheMissing());
    }

    TestHolder noSources;
    noSources.sourceMissing = true;
    noSources.setCacheForced (false);
    // The cache was switched off one line earlier, yet it is used, since there is no source folder
    // to build from. With no content.dat either, it is reported as missing.
    EXPECT_TRUE (noSources.shouldUseCachedData()) << "a source folder that does not exist means the cache";
    EXPECT_TRUE (noSources.isCacheMissing());
}

// ------------------------------------------------------------------------------------ threads

/** A thread that runs a job once. */
struct Worker : juce::Thread
{
    explicit Worker (std::function<void()> f) : juce::Thread ("rebuild"), job (std::move (f)) {}
    // Stopping belongs in this destructor and not in a base class: the thread runs job, a member
    // that is destroyed right after this body. The call asks the thread to exit and waits up to
    // ten seconds.
    ~Worker() override { stopThread (10000); }
    void run() override { job(); }
    std::function<void()> job;
};

TEST (MarkdownDatabaseHolder, StopRequestDuringGeneratorsReachesNoProcessorOrListener)
{
    struct Blocking : MarkdownDataBase::ItemGeneratorBase
    {
        // Tells the test when the build has got into a generator and keeps it there until
        // released, which gives a known moment for the stop request. The wait has a time limit, so
        // a failed test ends instead of hanging.
        Blocking (juce::WaitableEvent& e, juce::WaitableEvent& r, std::atomic<int>& c)
            : ItemGeneratorBase ({}, {}), entered (e), release (r), calls (c) {}

        MarkdownDataBase::Item createRootItem (MarkdownDataBase&) override
        {
            ++calls;
            entered.signal();
            release.wait (20000);
            return {};
        }

        juce::WaitableEvent &entered, &release;
        std::atomic<int>& calls;
    };

    TestHolder holder;
    Processor processor (holder);
    holder.addContentProcessor (&processor);
    Listener listener;
    holder.addDatabaseListener (&listener);

    juce::WaitableEvent entered, release;
    std::atomic<int> calls { 0 };
    // The cache is still forced from construction, but there is no content.dat, so the generators
    // are asked. Two are added because the stop has to take effect between them.
    holder.extraGenerators = [&] (MarkdownDataBase& target) {
        target.addItemGenerator (new Blocking (entered, release, calls));
        target.addItemGenerator (new Blocking (entered, release, calls));
    };
    holder.installed.clear();

    Worker worker ([&] { holder.rebuildDatabase(); });
    worker.startThread();
    ASSERT_TRUE (entered.wait (20000));
    // The order matters: the thread is known to be inside the first generator, the exit request is
    // set, and only then is the generator let go. Released earlier, the build could reach the
    // second one before the request was there.
    worker.signalThreadShouldExit();
    release.signal();
    ASSERT_TRUE (worker.waitForThreadToExit (20000));

    ovra::test::runMessageLoopFor (20); // a handover would have been posted before the thread ended
    EXPECT_EQ (calls.load(), 1) << "the second generator never ran";
    EXPECT_TRUE (holder.installed.isEmpty());
    EXPECT_EQ (processor.updated, 0);
    EXPECT_EQ (processor.rebuilt, 0);
    EXPECT_EQ (listener.rebuilt.load(), 0);
}

TEST (MarkdownDatabaseHolder, RebuildOffTheMessageThreadIsHandedOver)
{
    TestHolder holder;
    holder.setCacheForced (false);
    Processor processor (holder);
    holder.addContentProcessor (&processor);
    Listener listener;
    holder.addDatabaseListener (&listener);

    // A page added meanwhile: the rebuild off the message thread finds it, but the tree the
    // message thread reads changes only when the message thread takes the new one.
    holder.docs.folder.getChildFile ("guide/later.md").replaceWithText ("---\nkeywords: Later\n---\n");
    const auto countItems = [&holder] {
        int n = 0;
        holder.getDatabase().getRootItem().callRecursive ([&n] (const MarkdownDataBase::Item&) { ++n; return false; });
        return n;
    };
    // Taken after later.md was written but before any rebuild, so the new page is not in this
    // count.
    const auto before = countItems();

    constexpr int numRebuilds = 8;
    std::atomic<bool> done { false };
    Worker worker ([&] {
        // Looks for an exit request between rebuilds, so Worker's destructor can end the loop
        // early if the test fails.
        for (int i = 0; i < numRebuilds && ! juce::Thread::currentThreadShouldExit(); ++i)
            holder.rebuildDatabase();

        done = true;
    });
    worker.startThread();

    // The message thread keeps walking, asking and searching the tree while the rebuilds run.
    int walks = 0;
    const auto ok = ovra::test::runMessageLoopUntil ([&] {
        auto& db = holder.getDatabase();
        // The "&& false" runs the search on an item and still returns false, so the walk covers
        // the whole tree instead of ending at the first match.
        db.getRootItem().callRecursive ([] (const MarkdownDataBase::Item& i) { return i.matchesSearch ("child") && false; });
        juce::ignoreUnused (db.getLink ("/guide/child"), db.getFlatList().size(), db.createSearchIndex());
        ++walks;
        // All three are needed: the worker can be done before its last tree has been taken over,
        // and the new page shows that the tree really was swapped.
        return done.load() && listener.rebuilt.load() > 0 && countItems() == before + 1;
    });

    ASSERT_TRUE (ok);
    EXPECT_GT (walks, 0);
    EXPECT_TRUE (listener.onMessageThread.load());
    EXPECT_TRUE (processor.onMessageThread);
    // At least one and not eight: the test does not require a handover of its own for each
    // rebuild.
    EXPECT_GE (processor.updated, 1);
    EXPECT_EQ (holder.getDatabase().getLink ("/guide/later").getType(), MarkdownLink::PageLink);

    // Only the message thread swaps: right after a rebuild off it, the tree is the old one.
    holder.docs.folder.getChildFile ("guide/later.md").deleteFile();
    Worker once ([&] { holder.rebuildDatabase(); });
    once.startThread();
    ASSERT_TRUE (once.waitForThreadToExit (20000));
    // No message loop has run since the worker started, so the swap cannot have happened and the
    // deleted page is still in the tree. It disappears once the loop below runs.
    EXPECT_EQ (countItems(), before + 1);
    ASSERT_TRUE (ovra::test::runMessageLoopUntil ([&] { return countItems() == before; }));
}

// ------------------------------------------------------------------------------------ updates

TEST (MarkdownDatabaseHolder, ServerUpdateMessages)
{
    struct Update : MarkdownDatabaseHolder::ServerUpdateListener
    {
        void serverUpdateStarted() override { log.add ("started"); }
        void serverUpdateFinished (bool ok) override { log.add (ok ? "ok" : "failed"); }
        juce::StringArray log;
    };

    TestHolder holder;
    holder.sendServerUpdateMessage (true, false); // nobody listens

    Update a;
    auto gone = std::make_unique<Update>();
    holder.addServerUpdateListener (&a);
    // Added twice, but the log below holds each message once.
    holder.addServerUpdateListener (&a);
    holder.addServerUpdateListener (gone.get());
    // Destroyed while still registered: the three messages that follow must pass over it.
    gone.reset();

    holder.sendServerUpdateMessage (true, false);
    holder.sendServerUpdateMessage (false, true);
    // The first argument says whether the update is starting. Only when it is false does the
    // second one count, as the result.
    holder.sendServerUpdateMessage (false, false);
    EXPECT_EQ (a.log, juce::StringArray ({ "started", "ok", "failed" }));
}

// ------------------------------------------------------------------------------------ template

TEST (MarkdownDatabaseHolder, DocumentFromTemplate)
{
    TempFolder temp ("template");
    // Not created here: making the folder is left to createDocumentFromTemplate().
    const auto folder = temp.folder.getChildFile ("getting-started");

    // A page called "readme" stands for its folder, so its title is made from the folder name,
    // "getting-started" becoming "Getting Started". An empty summary is filled with the
    // placeholder. The lines end in CR LF.
    const auto readme = ovra::createDocumentFromTemplate (folder, "readme", {});
    ASSERT_EQ (readme, folder.getChildFile ("readme.md"));

    const auto today = juce::Time::getCurrentTime().formatted ("%d.%m.%Y");
    const juce::String expected = juce::String ("---\r\n")
                                  + "keywords: Getting Started\r\n"
                                  + "summary:  [Enter summary]\r\n"
                                  + "author:   " + ovra::defaultDocumentAuthor + "\r\n"
                                  + "modified: " + today + "\r\n"
                                  + "---\r\n"
                                  + "  \r\n"
                                  + "![warning](/images/icon_warning:64px)  \r\n"
                                  + "> Oops, this document has not been created yet. Luckily, you can help out. If you "
                                    "want to learn how to contribute to the documentation, please visit [this "
                                    "site](glossary/contributing#contributing) to learn more.  \r\n";
    EXPECT_EQ (readme.loadFileAsString(), expected);

    const auto page = ovra::createDocumentFromTemplate (folder, "My Page", "What it does");
    // Any other name is used as the title just as it was given, and the summary takes the place of
    // the placeholder.
    EXPECT_TRUE (page.loadFileAsString().contains ("keywords: My Page\r\nsummary:  What it does\r\n"));

    // An existing page comes back untouched.
    page.replaceWithText ("mine");
    EXPECT_EQ (ovra::createDocumentFromTemplate (folder, "My Page", "other"), page);
    EXPECT_EQ (page.loadFileAsString(), "mine");

    // Names from a link that are not one path component are refused and write nothing.
    for (const auto* name : { "../x", "..", ".", "", "a/b", "a\\b", "/tmp/x", " x" })
    {
        // "../x" and "/tmp/x" would lead out of the folder, because getChildFile() follows ".."
        // and takes an absolute path as it is. Both kinds of slash are refused whatever the
        // platform, and so is the leading space in " x". An empty File is the answer for a
        // refusal.
        EXPECT_EQ (ovra::createDocumentFromTemplate (folder, name, {}), juce::File()) << name;
    }

    // This is where "../x" would have ended up, one level above the folder.
    EXPECT_FALSE (temp.folder.getChildFile ("x.md").exists());

    // A failed write is no page: the parent folder cannot be made under a file.
    const auto blocker = temp.folder.getChildFile ("plain-file");
    blocker.replaceWithText ("x");
    EXPECT_EQ (ovra::createDocumentFromTemplate (blocker.getChildFile ("sub"), "page", {}), juce::File());

    // A folder of the page's name is not written over.
    folder.getChildFile ("taken.md").createDirectory();
    EXPECT_EQ (ovra::createDocumentFromTemplate (folder, "taken", {}), juce::File());
}
} // namespace MarkdownDatabaseHolderTest
