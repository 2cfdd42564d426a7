// The typed pools over real files in a temporary folder, with the message loop pumped for the
// asynchronous notifications: load modes, entries and handles, messages, the shared cache, the
// load-all operation and the additional data of each type.
#include <gtest/gtest.h>
#include "tests/support/DebugLogRecords.h"

#include <atomic>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/pools/PoolTestHelpers.h"

namespace sharedPoolTest
{
using namespace ovra;
using ovra::test::deliverPoolMessages;

struct PoolFixture : public ::testing::Test
{
    test::ScopedTempDir temp;
    test::TestMainController mc;
    test::FolderFileHandler handler { temp.dir };

    PoolReference absolute (const juce::File& f, int type) { return PoolReference (&mc, f.getFullPathName(), type); }

    void SetUp() override { ovra::test::takeLoggedTexts (getDebugLogger (mc)); }
};

TEST_F (PoolFixture, FindOrLoadSharesOneEntryAndDropsItWithTheLastHandle)
{
    AudioSampleBufferPool pool (&mc, &handler);
    test::PoolEventRecorder events;
    pool.addListener (&events);
    const auto r = absolute (test::writeWave (temp.dir.getChildFile ("a.wav"), 2, 1000), PoolFileHandler::AudioFiles);

    auto first = pool.loadFromReference (r, AudioSampleBufferPool::FindOrLoadWeak);
    ASSERT_NE (first.get(), nullptr);
    EXPECT_TRUE (first.isStrong());
    EXPECT_EQ (first.getData()->getNumSamples(), 1000);
    deliverPoolMessages();
    EXPECT_EQ (events.added, 1);

    {
        auto second = pool.loadFromReference (r, AudioSampleBufferPool::FindOrLoadWeak);
        EXPECT_EQ (second.get(), first.get());
        deliverPoolMessages();
        EXPECT_EQ (events.added, 1);
        EXPECT_GE (events.changed, 1);
        // Releasing one of two handles keeps the entry.
    }
    EXPECT_EQ (pool.getNumLoadedFiles(), 1);

    first.clear();
    deliverPoolMessages();
    EXPECT_EQ (pool.getNumLoadedFiles(), 0);
    EXPECT_EQ (events.removed, 1);

    // Mode 1 keeps the entry after its handle goes.
    pool.loadFromReference (r, AudioSampleBufferPool::FindOrLoadStrong);
    EXPECT_EQ (pool.getNumLoadedFiles(), 1);
    EXPECT_EQ (pool.getReference (0), r);
    EXPECT_EQ (pool.getReference (-1).getMode(), PoolReference::Invalid);
    EXPECT_EQ (pool.getReference (1).getMode(), PoolReference::Invalid);
    EXPECT_EQ (pool.getTableRowTexts (0)[0], r.getReferenceString());
    EXPECT_EQ (pool.getTableRowTexts (0)[1], "7.8 kB");
    EXPECT_TRUE (pool.getStatisticsText().startsWith ("Size: 1 ("));
    pool.removeListener (&events);
}

TEST_F (PoolFixture, FindOnlyLoadNewAndReloadModes)
{
    ImagePool pool (&mc, &handler);
    pool.setUseSharedCache (false);
    test::PoolEventRecorder events;
    pool.addListener (&events);
    const auto file = test::writePng (temp.dir.getChildFile ("knob.png"), 100, 50);
    const auto r = absolute (file, PoolFileHandler::Images);

    // Mode 6 on a reference that is not loaded.
    EXPECT_EQ (pool.loadFromReference (r, ImagePool::FindOnly).get(), nullptr);
    EXPECT_EQ (pool.getNumLoadedFiles(), 0);

    auto first = pool.loadFromReference (r, ImagePool::FindOrLoadStrong);
    EXPECT_EQ (pool.loadFromReference (r, ImagePool::FindOnly).get(), first.get());

    // Mode 4 makes a second entry with the same hash; indexOf finds the first.
    auto duplicate = pool.loadFromReference (r, ImagePool::LoadNewWeak);
    ASSERT_NE (duplicate.get(), nullptr);
    EXPECT_NE (duplicate.get(), first.get());
    EXPECT_EQ (pool.getNumLoadedFiles(), 2);
    EXPECT_EQ (pool.indexOf (r), 0);
    EXPECT_EQ (pool.getWeakHandle (r).get(), first.get());
    duplicate.clear();

    // Mode 2 reads the file again into the same entry; listeners hear it before the call returns.
    test::writePng (file, 30, 20);
    deliverPoolMessages();
    const auto reloadsBefore = events.reloaded;
    auto reloaded = pool.loadFromReference (r, ImagePool::ReloadWeak);
    EXPECT_EQ (events.reloaded, reloadsBefore + 1);
    EXPECT_EQ (events.last, r);
    EXPECT_EQ (reloaded.get(), first.get());
    EXPECT_EQ (first.getData()->getWidth(), 30);
    EXPECT_EQ (first.getAdditionalData()["Size"].toString(), "30 px x 20 px");

    // An Added message arrives only later, on the message thread.
    const auto addedBefore = events.added;
    auto other = pool.loadFromReference (absolute (test::writePng (temp.dir.getChildFile ("b.png"), 8, 8), 1), ImagePool::FindOrLoadWeak);
    EXPECT_EQ (events.added, addedBefore);
    deliverPoolMessages();
    EXPECT_EQ (events.added, addedBefore + 1);
    pool.removeListener (&events);
}

TEST_F (PoolFixture, MissingFilesAndInvalidReferencesLogOneLineAndGiveTheEmptyHandle)
{
    SampleMapPool pool (&mc, &handler);
    test::PoolEventRecorder events;
    pool.addListener (&events);

    const auto missing = absolute (temp.dir.getChildFile ("none.xml"), PoolFileHandler::SampleMaps);
    EXPECT_EQ (pool.loadFromReference (missing, SampleMapPool::FindOrLoadWeak).get(), nullptr);
    EXPECT_EQ (test::notFoundLines (mc), juce::StringArray (missing.getReferenceString() + " wasn't found."));

    EXPECT_EQ (pool.loadFromReference (PoolReference(), SampleMapPool::FindOrLoadWeak).get(), nullptr);
    EXPECT_EQ (test::notFoundLines (mc), juce::StringArray (" wasn't found."));

    // An embedded name the pool data does not hold fails silently.
    EXPECT_EQ (pool.loadFromReference (PoolReference (&mc, "MyMap", PoolFileHandler::SampleMaps), 0).get(), nullptr);
    EXPECT_TRUE (test::notFoundLines (mc).isEmpty());

    deliverPoolMessages();
    EXPECT_EQ (events.total(), 0);
    EXPECT_EQ (pool.getNumLoadedFiles(), 0);
    pool.removeListener (&events);
}

TEST_F (PoolFixture, AHostileSampleMapFileIsRefusedWithoutCrashing)
{
    // JUCE's XML parser recurses per element: this nesting would overflow the stack.
    const auto text = "<?xml version=\"1.0\"?>" + juce::String::repeatedString ("<a>", 100000);
    const auto file = temp.dir.getChildFile ("Deep.xml");
    ASSERT_TRUE (file.replaceWithText (text));

    SampleMapPool pool (&mc, &handler);
    const auto handle = pool.loadFromReference (absolute (file, PoolFileHandler::SampleMaps), SampleMapPool::FindOrLoadWeak);
    if (handle.get() != nullptr)
    {
        EXPECT_FALSE (handle.getData()->isValid());
    }
}

TEST_F (PoolFixture, ClearingSendsOneRemovedMessage)
{
    MidiFilePool pool (&mc, &handler);
    for (int i = 0; i < 3; ++i)
        pool.loadFromReference (absolute (test::writeMidi (temp.dir.getChildFile ("m" + juce::String (i) + ".mid"), 4), 3),
                                MidiFilePool::FindOrLoadStrong);
    deliverPoolMessages();

    test::PoolEventRecorder events;
    pool.addListener (&events);
    pool.clearData();
    EXPECT_EQ (pool.getNumLoadedFiles(), 0);
    deliverPoolMessages();
    EXPECT_EQ (events.removed, 1);
    EXPECT_EQ (events.total(), 1);
    EXPECT_EQ (events.last.getHashCode(), 0);
    pool.removeListener (&events);
}

TEST_F (PoolFixture, ADestroyedListenerIsSkipped)
{
    TextFilePool pool (&mc, &handler);
    auto events = std::make_unique<test::PoolEventRecorder>();
    pool.addListener (events.get());

    const auto file = temp.dir.getChildFile ("a.js");
    ASSERT_TRUE (file.replaceWithText ("var x = 1;"));
    auto handle = pool.loadFromReference (absolute (file, PoolFileHandler::AdditionalSourceCode), 0);
    ASSERT_NE (handle.get(), nullptr);
    EXPECT_EQ (handle.getData()->getFile(), "var x = 1;");

    events.reset();
    deliverPoolMessages(); // the pending Added finds no listener
    SUCCEED();
}

TEST_F (PoolFixture, ADeletedFileLeavesItsItemUntilTheClear)
{
    AudioSampleBufferPool pool (&mc, &handler);
    const auto file = test::writeWave (temp.dir.getChildFile ("gone.wav"), 1, 100);
    auto handle = pool.loadFromReference (absolute (file, 0), AudioSampleBufferPool::FindOrLoadWeak);
    ASSERT_TRUE (file.deleteFile());

    handle.clear();
    EXPECT_EQ (pool.getNumLoadedFiles(), 1);
    EXPECT_EQ (pool.getReference (0).getMode(), PoolReference::Invalid);
    pool.clearData();
    EXPECT_EQ (pool.getNumLoadedFiles(), 0);
}

TEST_F (PoolFixture, LoadingTheProjectFolderSendsOneAddedAndKeepsEveryFileOutsideTheCache)
{
    ImagePool pool (&mc, &handler);
    pool.setUseSharedCache (true);
    const auto images = temp.dir.getChildFile ("Images");
    test::writePng (images.getChildFile ("a.png"), 10, 10);
    test::writePng (images.getChildFile ("b.png"), 12, 10);
    test::writePng (images.getChildFile ("sub/c.png"), 14, 10);
    ASSERT_TRUE (images.getChildFile (".hidden.png").replaceWithText ("x"));
    ASSERT_TRUE (images.getChildFile ("broken.png").replaceWithText ("no picture")) << "refused: no row of its own";

    const auto cachedBefore = ImagePool::getNumCachedEntries();
    test::PoolEventRecorder events;
    pool.addListener (&events);
    pool.loadAllFilesFromProjectFolder();
    deliverPoolMessages();

    EXPECT_EQ (events.added, 1);
    EXPECT_EQ (events.total(), 1);
    EXPECT_EQ (pool.getNumLoadedFiles(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (pool.getReference (i).getFile().getFileName() == "broken.png");
    EXPECT_TRUE (pool.allFilesLoaded());
    EXPECT_TRUE (pool.isUsingSharedCache());
    EXPECT_EQ (ImagePool::getNumCachedEntries(), cachedBefore);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (pool.getTableRowTexts (i)[2], "1") << "kept by the strong list only";
    pool.removeListener (&events);
}

TEST_F (PoolFixture, TheSharedCacheServesASecondInstanceWithoutReadingTheFile)
{
    ImagePool first (&mc, &handler), second (&mc, &handler);
    first.setUseSharedCache (true);
    second.setUseSharedCache (true);
    const auto file = test::writePng (temp.dir.getChildFile ("shared.png"), 6, 4);
    const auto r = absolute (file, PoolFileHandler::Images);

    auto a = first.loadFromReference (r, ImagePool::FindOrLoadWeak);
    ASSERT_NE (a.get(), nullptr);
    ASSERT_TRUE (file.deleteFile());

    auto b = second.loadFromReference (r, ImagePool::FindOrLoadWeak);
    EXPECT_EQ (b.get(), a.get());
    EXPECT_EQ (first.getNumLoadedFiles(), 0);
}

TEST_F (PoolFixture, AdditionalDataOfImagesAndSampleMaps)
{
    ImagePool images (&mc, &handler);
    images.setUseSharedCache (false);
    const auto even = images.loadFromReference (absolute (test::writePng (temp.dir.getChildFile ("e.png"), 100, 50), 1), 1);
    const auto odd = images.loadFromReference (absolute (test::writePng (temp.dir.getChildFile ("o.png"), 101, 50), 1), 1);

    EXPECT_EQ (even.getAdditionalData()["Size"].toString(), "100 px x 50 px");
    EXPECT_EQ (even.getAdditionalData()["Non-retina size: "].toString(), "50 px x 25 px");
    EXPECT_EQ (odd.getAdditionalData()["Size"].toString(), "101 px x 50 px");
    EXPECT_FALSE (odd.getAdditionalData().hasProperty ("Non-retina size: "));

    SampleMapPool maps (&mc, &handler);
    const auto monolith = maps.loadFromReference (absolute (test::writeSampleMap (temp.dir.getChildFile ("Mono.xml"), 12, 2), 2), 0);
    ASSERT_NE (monolith.get(), nullptr);
    const auto data = monolith.getAdditionalData();
    EXPECT_EQ (data["ID"].toString(), "Mono");
    EXPECT_EQ (data["Sample Mode"].toString(), "Monolith");
    EXPECT_EQ ((int) data["Samples"], 12);
    EXPECT_EQ ((int) data["Round Robin Groups"], 2);
    EXPECT_EQ (data["Mic Positions"].toString(), ";");

    const auto single = maps.loadFromReference (absolute (test::writeSampleMap (temp.dir.getChildFile ("Single.xml"), 1, 0), 2), 0);
    EXPECT_EQ (single.getAdditionalData()["Sample Mode"].toString(), "Single files");
}
// A loading thread releases and reloads while the message thread looks up, lists and loads the
// same files (a missing sample looked for in the pool while a sample map is replaced). The lists
// stay whole: every lookup answers a live entry or nothing, two threads loading one file share one
// entry, and the pool ends with the files still held. ThreadSanitizer reads the same run for races.
TEST_F (PoolFixture, LookupsOnOneThreadAndReleasesOnAnotherKeepTheListsWhole)
{
    AudioSampleBufferPool pool (&mc, &handler);
    juce::Array<PoolReference> refs;

    for (int i = 0; i < 4; ++i)
        refs.add (absolute (test::writeWave (temp.dir.getChildFile ("r" + juce::String (i) + ".wav"), 1, 64 + i), PoolFileHandler::AudioFiles));

    std::atomic<bool> wrong { false };
    constexpr int rounds = 300;

    std::thread loader ([&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            std::vector<AudioSampleBufferPool::Handle> held;

            for (const auto& r : refs)
                held.push_back (pool.loadFromReference (r, AudioSampleBufferPool::FindOrLoadWeak));

            for (size_t i = 0; i < held.size(); ++i)
                if (held[i].getData() == nullptr || held[i].getData()->getNumSamples() != 64 + (int) i)
                    wrong = true;
            // The handles go here, each one removing its entry from the lists.
        }
    });

    for (int round = 0; round < rounds; ++round)
    {
        const auto& r = refs[round % refs.size()];

        if (auto found = pool.loadFromReference (r, AudioSampleBufferPool::FindOnly))
            if (found.getData()->getNumSamples() != 64 + round % refs.size())
                wrong = true;

        auto loaded = pool.loadFromReference (r, AudioSampleBufferPool::FindOrLoadWeak);

        if (loaded.getData() == nullptr || pool.indexOf (r) < 0)
            wrong = true;

        pool.getReferenceStrings();
        pool.getStatisticsText();
        pool.getTableRowTexts (0);
    }

    loader.join();
    EXPECT_FALSE (wrong.load());
    EXPECT_EQ (pool.getNumLoadedFiles(), 0);

    // Two loads of one file from two threads share one entry.
    AudioSampleBufferPool::Handle a, b;
    std::thread other ([&] { a = pool.loadFromReference (refs[0], AudioSampleBufferPool::FindOrLoadWeak); });
    b = pool.loadFromReference (refs[0], AudioSampleBufferPool::FindOrLoadWeak);
    other.join();
    EXPECT_EQ (a.get(), b.get());
    EXPECT_EQ (pool.getNumLoadedFiles(), 1);
}
} // namespace sharedPoolTest

namespace sharedPoolTest
{
/** One kind of pool over one file of its kind: the message thread loads the file, two holder
    threads get copies of its handle, and all three let go at once, so that any of them can be
    the last. Whoever is last, the entry leaves the list with Removed as the round's message (the
    pool's messages are coalesced, so a Changed last would mean the list missed the end) and no
    dead item stays listed. The message thread reads the lists meanwhile; ThreadSanitizer checks
    the run for races on the entries' ends. */
template <class Pool>
void holdersOnOtherThreadsEndEntriesCleanly (PoolFixture& f, const juce::File& file, int kind)
{
    SCOPED_TRACE (PoolFileHandler::getIdentifier (kind));
    Pool pool (&f.mc, &f.handler);
    test::PoolEventRecorder events;
    pool.addListener (&events);
    const auto r = f.absolute (file, kind);
    constexpr int rounds = 40;

    for (int round = 0; round < rounds; ++round)
    {
        auto handle = pool.loadFromReference (r, Pool::FindOrLoadWeak);
        ASSERT_TRUE (handle);
        std::atomic<int> ready { 0 };
        std::atomic<bool> go { false };
        std::vector<std::thread> holders;

        for (int i = 0; i < 2; ++i)
            holders.emplace_back ([copy = handle, &ready, &go] () mutable
            {
                ++ready;
                while (! go.load())
                    std::this_thread::yield();
                copy.clear();
            });

        while (ready.load() < 2)
            std::this_thread::yield();

        go = true;
        handle.clear();
        pool.indexOf (r);
        pool.getReferenceStrings();
        pool.getStatisticsText();
        pool.getTableRowTexts (0);

        for (auto& h : holders)
            h.join();

        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return events.total() > round; })) << "round " << round;
        ASSERT_EQ (events.removed, round + 1) << "round " << round;
        ASSERT_EQ (pool.getNumLoadedFiles(), 0) << "round " << round;
    }

    EXPECT_EQ (events.total(), rounds);
    pool.removeListener (&events);
}

// Only handles and the pool's own lists may count as an entry's holders: an entry passed on as a
// plain counted object would be ended by whoever drops it, outside the pool's list lock.
static_assert (! std::is_convertible_v<PoolEntry<juce::AudioBuffer<float>>*, juce::ReferenceCountedObject*>);
static_assert (! std::is_convertible_v<PoolEntry<juce::Image>*, juce::ReferenceCountedObject*>);

TEST_F (PoolFixture, HoldersOnOtherThreadsEndEntriesWithOneRemovedAndNothingLeftListed)
{
    holdersOnOtherThreadsEndEntriesCleanly<AudioSampleBufferPool> (*this, test::writeWave (temp.dir.getChildFile ("h.wav"), 2, 500),
                                                                   PoolFileHandler::AudioFiles);
    holdersOnOtherThreadsEndEntriesCleanly<ImagePool> (*this, test::writePng (temp.dir.getChildFile ("h.png"), 16, 8), PoolFileHandler::Images);
    holdersOnOtherThreadsEndEntriesCleanly<SampleMapPool> (*this, test::writeSampleMap (temp.dir.getChildFile ("h.xml"), 3, 0),
                                                           PoolFileHandler::SampleMaps);
    holdersOnOtherThreadsEndEntriesCleanly<MidiFilePool> (*this, test::writeMidi (temp.dir.getChildFile ("h.mid"), 4), PoolFileHandler::MidiFiles);
}
} // namespace sharedPoolTest
