/*
 * Loads sample maps into a sampler inside a temporary home and checks what comes out: the sounds,
 * the shared sample pool, the messages to listeners, and the overlay and console text after a
 * failure. Typically a test makes a MapFixture, copies or builds a map tree, changes it, loads it
 * and compares. The loaded tree stays connected to the sounds, so later edits to it are tested as
 * well. Order matters there: sample range edits wait for flushCollector(), and listener calls wait
 * for a turn of the message loop.
 */
#include "expansions/Expansion.h"
#include "expansions/ExpansionHandler.h"
#include "frontend/files/FrontendHandler.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "sampler/ModulatorSampler.h"
#include "sampler/ModulatorSamplerSound.h"
#include "sampler/ModulatorSamplerSoundPool.h"
#include "sampler/SampleMap.h"
#include "sampler/SamplePaths.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/vq_core/processor/TestProcessorTree.h"
#include "vq_core/main/CodeHandler.h"
#include "vq_core/main/SampleManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace SampleMapTest
{
using namespace ovra;

/** A temporary home whose default sample folder holds a monolith set "Strings/Long" of four
    recordings, a main controller and a sampler. */
struct MapFixture
{
    // The sample location is set and the monolith written before the sampler exists, so a test
    // starts with the files in place and nothing loaded. set.sampleMap is the tree that describes
    // them; tests load copies of it, so that it stays as written.
    MapFixture()
    {
        samples = home.defaultSamples();
        FrontendHandler::setSampleLocation (samples);
        set = fixtures::writeMonolithSet (samplerFixtures::recordings (1), samples, "Strings/Long", fixtures::MonolithLayout::onePart);
        sampler = std::make_unique<ModulatorSampler> (&mc, "Sampler", 0);
    }

    // The sampler goes first, while the controller it was given still exists; the message loop
    // then runs briefly so that messages already posted are handled before the other members are
    // destroyed.
    ~MapFixture()
    {
        sampler.reset();
        test::runMessageLoopFor (10);
    }

    SampleMap& map() { return *sampler->getSampleMap(); }
    ModulatorSamplerSoundPool& pool() { return *map().getSamplePool(); }
    // The index is a child's position only straight after a load: a child inserted later gets the
    // last index, wherever it stands in the tree.
    ModulatorSamplerSound* sound (int i) { return sampler->getSamplerSound (i); }

    test::ScopedHome home;
    juce::File samples;
    fixtures::MonolithSet set;
    test::TestMainController mc;
    std::unique_ptr<ModulatorSampler> sampler;
};

struct Recorder : public SampleMap::Listener
{
    void onSampleMapChanged (const PoolReference&) override { ++mapChanged; }
    void onSamplePropertyChanged (ModulatorSamplerSound* s, const juce::Identifier& id, const juce::var& v) override
    {
        ++propertyChanged;
        lastSound = s;
        lastId = id;
        lastValue = v;
    }
    void onSampleAmountChanged() override { ++amountChanged; }
    void onSampleMapCleared() override { ++mapCleared; }
    void reset()
    {
        mapChanged = propertyChanged = amountChanged = mapCleared = 0;
        // The last id and value stay as they were. Clearing the sound is enough to make a later
        // comparison fail when no new message came.
        lastSound = nullptr;
    }

    int mapChanged = 0, propertyChanged = 0, amountChanged = 0, mapCleared = 0;
    ModulatorSamplerSound* lastSound = nullptr;
    juce::Identifier lastId;
    juce::var lastValue;
};

// The expected names follow a few patterns: "C:\Samples\a.wav" keeps the file name alone,
// "/home/u/Strings/c.wav" keeps its last folder too, and "/c.wav", which has no folder to keep,
// comes back whole. A path that isn't absolute is returned unchanged, placeholder included.
TEST (SamplePaths, AbsolutePathsAndTheirRelativeNames)
{
    struct Case { const char* path; bool absolute; const char* relative; };
    const Case cases[] = { { "C:\\Samples\\a.wav", true, "a.wav" },   { "\\\\server\\x\\b.wav", true, "b.wav" },
                           { "/home/u/Strings/c.wav", true, "Strings/c.wav" }, { "/c.wav", true, "/c.wav" },
                           { "{PROJECT_FOLDER}d.wav", false, "{PROJECT_FOLDER}d.wav" }, { "e.wav", false, "e.wav" } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isAbsoluteSamplePath (c.path), c.absolute) << c.path;
        EXPECT_EQ (getRelativeSampleName (c.path), juce::String (c.relative)) << c.path;
    }
}

TEST (SampleMap, AMonolithMapLoadsFromAPoolReferenceAndEmbeddedWithOneSoundPerChild)
{
    MapFixture f;
    ASSERT_FALSE (samplerFixtures::recordings (1).empty());
    const int numChildren = f.set.sampleMap.getNumChildren();

    const auto xml = f.home.temp.dir.getChildFile ("Long.xml");
    ASSERT_TRUE (xml.replaceWithText (f.set.sampleMap.toXmlString()));

    f.map().load (PoolReference (&f.mc, xml.getFullPathName(), 2));
    ASSERT_EQ (f.sampler->getNumSamplerSounds(), numChildren);
    ASSERT_NE (f.map().getCurrentMonolith(), nullptr);
    auto* firstMonolith = f.map().getCurrentMonolith();

    for (int i = 0; i < numChildren; ++i)
    {
        auto* s = f.sound (i);
        ASSERT_NE (s, nullptr);
        EXPECT_TRUE (s->getReferenceToSound()->isMonolithic());
        EXPECT_TRUE (s->allFilesExist());
        EXPECT_EQ (s->getSampleIndex(), i);
        EXPECT_EQ (s->getReferenceToSound()->getSampleLength(), (int) f.set.sampleMap.getChild (i).getProperty ("MonolithLength"));
    }

    // The same tree embedded reuses the cached monolith instead of opening the files again.
    f.map().loadFromValueTree (f.set.sampleMap.createCopy());
    EXPECT_EQ (f.sampler->getNumSamplerSounds(), numChildren);
    EXPECT_EQ (f.map().getCurrentMonolith(), firstMonolith);
    EXPECT_EQ (f.pool().getNumMonoliths(), 1);
    // The embedded load must also drop the reference the first load left, or the map would still
    // name a pooled file it no longer comes from.
    EXPECT_TRUE (f.map().getReference().getReferenceString().isEmpty());
}

// Key and velocity ranges at the edges of the 128 notes and across the 32-note words, set in
// either order: every note and velocity inside plays, none outside.
TEST (SampleMap, KeyAndVelocityRangesCoverExactlyTheirNotes)
{
    MapFixture f;
    // With 32 notes to a word, 31..32 and 63..64 set the last bit of one word and the first of the
    // next, 32..95 fills the two middle words exactly, and 96..127 the last. 0..0 and 127..127 are
    // single notes at either end.
    const std::pair<int, int> ranges[] = { { 0, 127 }, { 0, 0 }, { 127, 127 }, { 31, 32 }, { 32, 95 }, { 1, 126 }, { 63, 64 }, { 96, 127 } };

    for (const auto& [low, high] : ranges)
        for (bool highFirst : { false, true })
        {
            SCOPED_TRACE (std::to_string (low) + ".." + std::to_string (high) + (highFirst ? ", high end first" : ""));
            auto tree = f.set.sampleMap.createCopy();
            auto s = tree.getChild (0);

            // Setting a property that is already there keeps its old place in a ValueTree, so the
            // four are removed first; otherwise the order chosen below would have no effect.
            for (const char* drop : { "LoKey", "HiKey", "LoVel", "HiVel" })
                s.removeProperty (drop, nullptr);

            // Named arrays: the ternary of two braced lists would leave the loop reading the lists'
            // arrays after they end.
            static constexpr const char* highOrder[] = { "HiKey", "LoKey", "HiVel", "LoVel" };
            static constexpr const char* lowOrder[] = { "LoKey", "HiKey", "LoVel", "HiVel" };

            for (const char* id : highFirst ? highOrder : lowOrder)
                s.setProperty (id, juce::String (id).startsWith ("Lo") ? low : high, nullptr);

            f.map().loadFromValueTree (tree);
            // Fetched anew after each load, since loading replaces the sounds of the previous
            // round.
            auto* sound = f.sound (0);
            ASSERT_NE (sound, nullptr);

            for (int n = 0; n < 128; ++n)
            {
                ASSERT_EQ (sound->appliesToNote (n), n >= low && n <= high) << "note " << n;
                ASSERT_EQ (sound->appliesToVelocity (n), n >= low && n <= high) << "velocity " << n;
            }
        }
}

TEST (SampleMap, TreeValuesAreAppliedToTheSounds)
{
    MapFixture f;
    auto tree = f.set.sampleMap.createCopy();
    tree.setProperty ("RRGroupAmount", 3, nullptr);

    // Each sample is rebuilt with its own properties in a chosen order.
    auto setProps = [&tree] (int i, std::initializer_list<std::pair<const char*, juce::var>> props)
    {
        auto s = tree.getChild (i);
        for (const char* drop : { "Root", "LoKey", "HiKey", "LoVel", "HiVel", "RRGroup" })
            s.removeProperty (drop, nullptr);
        for (auto& p : props)
            s.setProperty (p.first, p.second, nullptr);
    };

    // Sample 0 has its high velocity before its low one and sample 1 the other way round; both
    // must play 20..100. Sample 0 also gives a low key and no high key, sample 1 a high key and no
    // low key.
    setProps (0, { { "HiVel", 100 }, { "LoVel", 20 }, { "LoKey", 40 }, { "RRGroup", 5 }, { "Volume", 6 } });
    setProps (1, { { "LoVel", 20 }, { "HiVel", 100 }, { "Pitch", 100 }, { "Pan", -100 }, { "Root", 60 }, { "HiKey", 70 } });
    // Key 97 lies 37 semitones above root 60, a ratio of 2^(37/12) or about 8.48. Being past 8,
    // this makes the sample load as a whole, while sample 1, with key 70 ten semitones above its
    // root, keeps a partial preload.
    setProps (2, { { "Root", 60 }, { "HiKey", 97 }, { "LoKey", 60 }, { "Volume", -100 } });
    setProps (3, { { "LoVel", 40 }, { "LowerVelocityXFade", 10 } });

    // The smallest preload, set before loading, keeps the recordings from being held in full
    // anyway, so that isEntireSampleLoaded() tells the wide key range apart from an ordinary one.
    f.sampler->setAttribute (ModulatorSampler::PreloadSize, (float) StreamingSamplerSound::minimumPreloadSize, juce::dontSendNotification);
    f.map().loadFromValueTree (tree);
    ASSERT_EQ (f.sampler->getNumSamplerSounds(), 4);

    for (int i : { 0, 1 })
    {
        auto* s = f.sound (i);
        EXPECT_FALSE (s->appliesToVelocity (19)) << i;
        EXPECT_TRUE (s->appliesToVelocity (20)) << i;
        EXPECT_TRUE (s->appliesToVelocity (100)) << i;
        EXPECT_FALSE (s->appliesToVelocity (101)) << i;
    }

    auto* s0 = f.sound (0);
    EXPECT_TRUE (s0->appliesToNote (40));
    EXPECT_FALSE (s0->appliesToNote (41));
    EXPECT_EQ ((int) s0->getSoundProperty ("HiKey"), 127);
    // The loaded map raises the sampler's group amount to its largest group; with 3 groups
    // the sound plays in group 3.
    EXPECT_EQ (f.sampler->getNumRRGroups(), 5);
    f.sampler->changeRRGroupAmount (3);
    EXPECT_EQ (s0->getRRGroup(), 3);
    // Raising the limit to 8 brings group 5 back, so the earlier 3 was a limit on playing and not
    // a change to the stored group.
    s0->setMaxRRGroupIndex (8);
    EXPECT_EQ (s0->getRRGroup(), 5);
    // Worked values: 6 dB is 10^(6/20), about 1.995; below, a pitch of 100 cents is 2^(100/1200),
    // about 1.0595, and a pan of -100 gives one side the square root of 2 and the other 0.
    EXPECT_NEAR (s0->getGain(), 1.995f, 1e-3f);
    EXPECT_EQ (s0->formatPropertyForDisplay ("Volume"), "6.0 dB");

    auto* s1 = f.sound (1);
    EXPECT_NEAR (s1->getPitchFactor(), 1.0595, 1e-4);
    EXPECT_NEAR (s1->getBalance (false), std::sqrt (2.0f), 1e-5f);
    EXPECT_NEAR (s1->getBalance (true), 0.0f, 1e-5f);
    EXPECT_EQ (s1->formatPropertyForDisplay ("Pan"), "100 L");

    auto* s2 = f.sound (2);
    EXPECT_EQ (s2->getGain(), 0.0f);
    EXPECT_GT (s2->getMaxPitchRatio(), 8.0);
    EXPECT_TRUE (s2->getReferenceToSound()->isEntireSampleLoaded());
    EXPECT_FALSE (f.sound (1)->getReferenceToSound()->isEntireSampleLoaded());
    EXPECT_EQ (s2->formatPropertyForDisplay ("Root"), "C3");

    auto* s3 = f.sound (3);
    // The fade-in rises from the low velocity over the fade's width: (45 - 40) / 10 = 0.5,
    // reaching full gain at 50.
    EXPECT_FLOAT_EQ (s3->getGainValueForVelocityXFade (40), 0.0f);
    EXPECT_FLOAT_EQ (s3->getGainValueForVelocityXFade (45), 0.5f);
    EXPECT_FLOAT_EQ (s3->getGainValueForVelocityXFade (50), 1.0f);
    EXPECT_EQ (s3->getVelocityRange(), juce::Range<int> (40, 128));

    // The fade-out ends below "HiVel": the top velocity itself plays at full gain again.
    s3->applyProperty ("LowerVelocityXFade", 0);
    s3->applyProperty ("HiVel", 90);
    s3->applyProperty ("LoVel", 0);
    s3->applyProperty ("UpperVelocityXFade", 10);
    // Over the last 10 steps the gain is (90 - velocity) / 10, which gives 1 at 80, 0.5 at 85 and
    // 0.1 at 89.
    const std::pair<int, float> fadeOut[] = { { 80, 1.0f }, { 85, 0.5f }, { 89, 0.1f }, { 90, 1.0f } };
    for (auto [velocity, expected] : fadeOut)
        EXPECT_NEAR (s3->getGainValueForVelocityXFade (velocity), expected, 1e-5f) << velocity;
}

TEST (SampleMap, LoadedSoundsPlayInTheGroupTheirTreeAndTheLargestGroupGive)
{
    // The reference rule: the amount becomes the largest stored group (at least 1), and every
    // sound plays in its stored group (0 when it has none) held to that amount.
    struct Case
    {
        int mapAmount;                  // 0: the map stores none
        std::vector<int> groups;        // -1: the sample stores none
    };

    // In the row with amount 3 and groups 3, 5, 1, 2 the amount grows to 5; in the row with amount
    // 4 and groups 2, 3, 1, 1 it falls to 3. With no groups at all, amount 6 becomes 1 and the
    // sounds report group 0.
    for (const auto& c : { Case { 0, { 1, 1, 1, 1 } }, Case { 0, { 1, -1, 1, 1 } }, Case { 4, { 2, 3, 1, 1 } },
                           Case { 3, { 3, 5, 1, 2 } }, Case { 3, { 1, 3, 2, 3 } }, Case { 2, { 1, 2, -1, 2 } },
                           Case { 6, { -1, -1, -1, -1 } } })
    {
        MapFixture f;
        auto tree = f.set.sampleMap.createCopy();
        ASSERT_EQ (tree.getNumChildren(), (int) c.groups.size());

        if (c.mapAmount > 0)
            tree.setProperty ("RRGroupAmount", c.mapAmount, nullptr);

        int largest = 1;
        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            if (c.groups[(size_t) i] < 0)
                tree.getChild (i).removeProperty ("RRGroup", nullptr);
            else
                tree.getChild (i).setProperty ("RRGroup", c.groups[(size_t) i], nullptr);

            largest = juce::jmax (largest, c.groups[(size_t) i]);
        }

        std::string where = "map amount " + std::to_string (c.mapAmount) + ", groups";
        for (int g : c.groups)
            where += " " + std::to_string (g);

        f.map().loadFromValueTree (tree);
        ASSERT_EQ (f.sampler->getNumSamplerSounds(), (int) c.groups.size()) << where;
        EXPECT_EQ (f.sampler->getNumRRGroups(), largest) << where;

        for (int i = 0; i < f.sampler->getNumSamplerSounds(); ++i)
            EXPECT_EQ (f.sound (i)->getRRGroup(), juce::jmin (largest, juce::jmax (0, c.groups[(size_t) i]))) << where << ", sound " << i;
    }
}

TEST (SampleMap, SamplesNamingOneFileShareAStreamingSoundAndDeadEntriesAreCleanedUp)
{
    MapFixture f;
    fixtures::writeWavFile (samplerFixtures::recordings (1)[0], f.samples.getChildFile ("a.wav"));

    // Builds a new tree for each load, because loading writes "Duplicate" into the tree it is
    // given, and the sounds stay tied to that tree.
    auto makeTree = [] {
        juce::ValueTree tree ("samplemap");
        tree.setProperty ("ID", "Plain", nullptr);
        for (int i = 0; i < 2; ++i)
        {
            juce::ValueTree s ("sample");
            s.setProperty ("FileName", "{PROJECT_FOLDER}a.wav", nullptr);
            s.setProperty ("LoKey", 60, nullptr);
            s.setProperty ("HiKey", 64, nullptr);
            tree.appendChild (s, nullptr);
        }
        return tree;
    };

    auto tree = makeTree();
    f.map().loadFromValueTree (tree);
    ASSERT_EQ (f.sampler->getNumSamplerSounds(), 2);
    // Both sounds give the same address: one streaming sound, one pool entry. The first child
    // counts as the owner and only the second is marked as a duplicate.
    EXPECT_EQ (f.sound (0)->getReferenceToSound(), f.sound (1)->getReferenceToSound());
    EXPECT_FALSE ((bool) tree.getChild (0).getProperty ("Duplicate"));
    EXPECT_TRUE ((bool) tree.getChild (1).getProperty ("Duplicate"));
    EXPECT_EQ (f.pool().getNumLoadedFiles(), 1);
    EXPECT_TRUE (f.sound (0)->allFilesExist());

    // Edited through child 0 and read through sound 1, which works only because they share the
    // streaming sound. The flush is needed, as range edits wait in the collector.
    tree.getChild (0).setProperty ("SampleStart", 100, nullptr);
    f.map().getNotifier().flushCollector();
    EXPECT_EQ (f.sound (1)->getReferenceToSound()->getSampleStart(), 100);

    const auto memory = f.pool().getTotalSampleMemory();
    EXPECT_GT (memory, 0);
    // While preloading is on, the pool reports 0. The size read before is kept, to show further
    // down that two separate sounds take more than one shared one.
    f.mc.getSampleManager().setPreloading (true);
    EXPECT_EQ (f.pool().getTotalSampleMemory(), 0);
    f.mc.getSampleManager().setPreloading (false);

    // Sharing off: two streaming sounds, two entries, the first in the place of the entry the
    // cleared map left dead (so reloading never piles entries up before the cleaner runs).
    f.pool().setAllowDuplicateSamples (false);
    f.map().loadFromValueTree (makeTree());
    EXPECT_NE (f.sound (0)->getReferenceToSound(), f.sound (1)->getReferenceToSound());
    EXPECT_EQ (f.pool().getNumLoadedFiles(), 2);
    EXPECT_GT (f.pool().getTotalSampleMemory(), memory);

    // Two periods leave room for at least one cleaner run. Both entries are in use, so neither may
    // go.
    test::runMessageLoopFor (2 * ModulatorSamplerSoundPool::cleanerPeriodMs);
    EXPECT_EQ (f.pool().getNumLoadedFiles(), 2);
    EXPECT_TRUE (f.pool().getReference (-1).getReferenceString().isEmpty());
    EXPECT_TRUE (f.pool().getReference (5).getReferenceString().isEmpty());

    // Loaded again and again before the cleaner runs (sharing on): the new sound takes the place
    // of the first entry, which the cleared map left dead, so the pool does not grow per load.
    f.pool().setAllowDuplicateSamples (true);

    for (int i = 0; i < 3; ++i)
    {
        f.map().loadFromValueTree (makeTree());
        EXPECT_EQ (f.sound (0)->getReferenceToSound(), f.sound (1)->getReferenceToSound());
        EXPECT_EQ (f.pool().getNumLoadedFiles(), 2) << "load " << i << " (the second entry stays dead until the cleaner runs)";
    }

    test::runMessageLoopFor (2 * ModulatorSamplerSoundPool::cleanerPeriodMs);
    EXPECT_EQ (f.pool().getNumLoadedFiles(), 1);
    EXPECT_EQ (f.pool().getReference (0).getReferenceString(), "{PROJECT_FOLDER}a.wav");
}

TEST (SampleMap, LoadFailuresReportTheOverlayTextAndLeaveNoSounds)
{
    struct Case
    {
        const char* name;
        // Runs after the fixture has written its files, so a case can spoil either the disk or the
        // tree.
        std::function<void (MapFixture&, juce::ValueTree&)> prepare;
        const char* message;
    };

    // In the third case both kinds of separator become underscores, so "..\Strings/Long" turns
    // into the plain file name ".._Strings_Long.pfv1", with no folder part left in it.
    const Case cases[] = {
        { "no sample folder", [] (MapFixture& f, juce::ValueTree&) { f.samples.deleteRecursively(); }, "The sample directory does not exist" },
        { "missing part", [] (MapFixture& f, juce::ValueTree&) { f.samples.getChildFile ("Strings_Long.pfv1").deleteFile(); },
          "The sample Strings_Long.pfv1 wasn't found" },
        { "name leaving the folder", [] (MapFixture&, juce::ValueTree& t) { t.setProperty ("MonolithReference", "..\\Strings/Long", nullptr); },
          "The sample .._Strings_Long.pfv1 wasn't found" },
        { "bad layout", [] (MapFixture&, juce::ValueTree& t) { t.getChild (0).removeProperty ("MonolithOffset", nullptr); }, "Error at loading sample" },
    };

    for (const auto& c : cases)
    {
        MapFixture f;
        auto tree = f.set.sampleMap.createCopy();
        c.prepare (f, tree);

        // The result text is the same for each case; the cause is told apart only by the overlay,
        // compared by its beginning.
        EXPECT_EQ (f.map().loadFromValueTree (tree).getErrorMessage(), "Can't find monolith") << c.name;
        EXPECT_EQ (f.sampler->getNumSamplerSounds(), 0) << c.name;
        EXPECT_EQ (f.map().getCurrentMonolith(), nullptr) << c.name;
        EXPECT_TRUE (f.mc.getCurrentOverlayMessage().startsWith (c.message)) << c.name << ": " << f.mc.getCurrentOverlayMessage();
    }
}

// A pooled map that is missing or that the reader refuses leaves the sampler empty and says why:
// the result, the overlay and the console (with the sampler's name) carry the reason, and nothing
// is thrown at the caller.
TEST (SampleMap, RefusedPooledMapsReportOnTheOverlayAndTheConsole)
{
    // Tags that are opened and never closed, 100,000 levels in 300,000 characters, to show that
    // extreme depth ends in a refusal with a message.
    const auto deep = juce::String::repeatedString ("<a>", 100000);

    struct Case
    {
        const char* name;
        juce::String text; // empty: no file
        const char* reason;
    };

    const Case cases[] = {
        { "missing", {}, "wasn't found" },
        { "not XML", "this is not a sample map {", "was refused" },
        { "100,000 levels deep", "<?xml version=\"1.0\"?>\n<samplemap>" + deep, "was refused" },
        { "another tree", "<?xml version=\"1.0\"?>\n<Preset/>", "it is not a sample map" },
    };

    for (const auto& c : cases)
    {
        MapFixture f;
        // A good map goes in first: only then does finding no sounds afterwards show that the
        // refused load emptied the sampler.
        ASSERT_TRUE (f.sampler->getSampleMap()->loadFromValueTree (f.set.sampleMap.createCopy()).wasOk());
        ASSERT_GT (f.sampler->getNumSamplerSounds(), 0);
        MainController::CodeHandler::ConsoleMessage m;
        // Empties the console queue, so that the text gathered later comes from the refused load
        // alone.
        while (f.mc.getConsoleHandler().popMessage (m))
            continue;

        const auto file = f.home.temp.dir.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + ".xml");
        if (c.text.isNotEmpty())
        {
            ASSERT_TRUE (file.replaceWithText (c.text));
        }

        const auto result = f.sampler->loadSampleMap (PoolReference (&f.mc, file.getFullPathName(), 2));
        EXPECT_TRUE (result.failed()) << c.name;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << c.name << ": " << result.getErrorMessage();
        EXPECT_EQ (f.sampler->getNumSamplerSounds(), 0) << c.name;
        EXPECT_EQ (f.mc.getCurrentOverlayState(), OverlayMessageBroadcaster::CustomErrorState) << c.name;
        EXPECT_EQ (f.mc.getCurrentOverlayMessage(), result.getErrorMessage()) << c.name;

        juce::String console;
        while (f.mc.getConsoleHandler().popMessage (m))
            console << MainController::CodeHandler::getDisplayText (m) << "\n";
        EXPECT_TRUE (console.contains ("Sampler: the sample map could not be loaded: " + result.getErrorMessage())) << c.name << ": " << console;
    }
}

// A "{EXP::" reference loads from the expansion's own sample-map pool, and its monolith from the
// expansion's sample folder.
TEST (SampleMap, ExpansionReferencesLoadFromTheExpansionsPool)
{
    MapFixture f;
    auto& handler = f.mc.getExpansionHandler();
    // Must be set before createNewExpansions(), which is what turns the folder made below into an
    // expansion.
    handler.setCreateFunction ([&f] (const juce::File& folder) { return std::make_unique<Expansion> (&f.mc, folder); });

    const auto folder = handler.getExpansionFolder().getChildFile ("Strings");
    ASSERT_TRUE (folder.getChildFile ("SampleMaps").createDirectory());
    folder.getChildFile ("expansion_info.xml").replaceWithText ("");
    const auto set = fixtures::writeMonolithSet (samplerFixtures::recordings (1), folder.getChildFile ("Samples"), "Strings/Solo",
                                                 fixtures::MonolithLayout::onePart);
    ASSERT_TRUE (folder.getChildFile ("SampleMaps/Solo.xml").replaceWithText (set.sampleMap.toXmlString()));

    // The project's sample folder holds no such monolith: only the expansion's can serve it.
    ASSERT_FALSE (f.samples.getChildFile ("Strings_Solo.pfv1").exists());

    handler.createNewExpansions();
    auto* strings = handler.getExpansion (0);
    ASSERT_NE (strings, nullptr);
    auto& expansionPool = strings->getPoolCollection()->getSampleMapPool();
    auto& projectPool = f.mc.getMainFileHandler().getPoolCollection()->getSampleMapPool();
    // Taken before the load, so that an unchanged count later shows that the project's pool was
    // left out.
    const int projectFiles = projectPool.getNumLoadedFiles();

    // The name after the colons is the expansion's, and the rest is a path within its "SampleMaps"
    // folder.
    const auto result = f.sampler->loadSampleMap (PoolReference (&f.mc, "{EXP::Strings}Solo.xml", PoolFileHandler::SampleMaps));
    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_EQ (f.sampler->getNumSamplerSounds(), set.sampleMap.getNumChildren());
    EXPECT_EQ (f.map().getReference().getReferenceString(), "{EXP::Strings}Solo.xml");
    EXPECT_GE (expansionPool.getNumLoadedFiles(), 1);
    EXPECT_EQ (projectPool.getNumLoadedFiles(), projectFiles);
    ASSERT_NE (f.map().getCurrentMonolith(), nullptr);
    // Both sides are compared as pointers to the base class, since the address of a base part can
    // differ from that of the whole object.
    EXPECT_EQ (&f.map().getOwningFileHandler(), static_cast<PoolFileHandler*> (strings));
}

// Clearing a map tells its listeners that it was cleared; loading one does not.
TEST (SampleMap, ClearingSendsSampleMapCleared)
{
    MapFixture f;
    Recorder r;
    f.map().addListener (&r);
    f.map().loadFromValueTree (f.set.sampleMap.createCopy());
    test::runMessageLoopFor (100);
    EXPECT_GE (r.mapChanged, 1);
    EXPECT_EQ (r.mapCleared, 0);

    r.reset();
    f.map().clear (juce::sendNotificationAsync);
    test::runMessageLoopFor (100);
    EXPECT_EQ (r.mapChanged, 1);
    EXPECT_EQ (r.mapCleared, 1);
    EXPECT_EQ (f.sampler->getNumSamplerSounds(), 0);
    f.map().removeListener (&r);
}

TEST (SampleMap, EditsOfTheTreeReachTheRightSoundsAndListenersInBursts)
{
    MapFixture f;
    auto tree = f.set.sampleMap.createCopy();
    f.map().loadFromValueTree (tree);
    const int n = tree.getNumChildren();
    ASSERT_GE (n, 2);

    Recorder r1, r2;
    f.map().addListener (&r1);
    f.map().addListener (&r2);
    // r1 is added a second time, yet the count of 1 further down shows that a listener is told
    // once however often it was added.
    f.map().addListener (&r1);
    // Lets the messages of the load itself go out before the counters are set to zero.
    test::runMessageLoopFor (50);
    r1.reset();
    r2.reset();

    // Two loop-start changes before the collector runs: the newer one is applied.
    auto s1 = tree.getChild (1);
    auto* streaming = f.sound (1)->getReferenceToSound();
    const int start = streaming->getSampleStart();
    s1.setProperty ("LoopStart", start + 100, nullptr);
    s1.setProperty ("LoopStart", start + 200, nullptr);
    EXPECT_NE (streaming->getLoopStart(), start + 200);
    f.map().getNotifier().flushCollector();
    EXPECT_EQ (streaming->getLoopStart(), start + 200);

    // Other edits reach each listener once per burst; the root and microphone entries none.
    juce::ValueTree mic ("mic");
    // A child of a sample adds no sound: the count after the later insertion is n + 1.
    tree.getChild (0).appendChild (mic, nullptr);
    std::thread editor ([&] {
        tree.setProperty ("LoKey", 3, nullptr);
        s1.setProperty ("LoKey", 10, nullptr);
        s1.setProperty ("LoKey", 11, nullptr);
        mic.setProperty ("LoKey", 5, nullptr);
    });
    // Joined before the message loop runs, so the four edits lie in one burst and the two "LoKey"
    // edits of s1 come out as one message with the value 11.
    editor.join();
    test::runMessageLoopFor (100);
    EXPECT_EQ (r1.propertyChanged, 1);
    EXPECT_EQ (r2.propertyChanged, 1);
    EXPECT_EQ (r1.lastSound, f.sound (1));
    EXPECT_EQ ((int) r1.lastValue, 11);
    EXPECT_TRUE (f.sound (1)->appliesToNote (11));

    // A child inserted in the middle gets a sound at the end, and its edits reach that sound.
    auto inserted = tree.getChild (0).createCopy();
    inserted.removeAllChildren (nullptr);
    tree.addChild (inserted, 1, nullptr);
    ASSERT_EQ (f.sampler->getNumSamplerSounds(), n + 1);
    // ValueTree equality compares identity, not content, so the sound must hold this very tree.
    EXPECT_EQ (f.sound (n)->getData(), inserted);

    r1.reset();
    inserted.setProperty ("Volume", -6, nullptr);
    test::runMessageLoopFor (100);
    EXPECT_EQ (r1.lastSound, f.sound (n));
    EXPECT_NEAR (f.sound (n)->getGain(), 0.501f, 1e-3f);
    // The inserted tree now stands at child 1, but sound 1 keeps its gain: edits find their sound
    // by the tree they were made on and not by position.
    EXPECT_EQ (f.sound (1)->getGain(), 1.0f);

    tree.removeChild (inserted, nullptr);
    EXPECT_EQ (f.sampler->getNumSamplerSounds(), n);
    EXPECT_GE (r1.amountChanged, 0);

    f.map().clear (juce::sendNotificationAsync);
    test::runMessageLoopFor (100);
    EXPECT_EQ (f.sampler->getNumSamplerSounds(), 0);
    EXPECT_GE (r1.mapChanged, 1);
    EXPECT_EQ ((int) f.map().getValueTree().getProperty ("SaveMode"), 0);
}

// Edits made on the message thread (a script or an editor going over every sample) reach the
// sounds at once and the listeners from the next turn of the message loop, one message per
// sound and property however often it changed; any edit marks the map changed until the next load.
TEST (SampleMap, MessageThreadEditsReachListenersOncePerSoundAndMarkTheMapChanged)
{
    MapFixture f;
    auto tree = f.set.sampleMap.createCopy();
    f.map().loadFromValueTree (tree);
    const int n = tree.getNumChildren();
    ASSERT_GE (n, 2);

    Recorder r;
    f.map().addListener (&r);
    test::runMessageLoopFor (50);
    r.reset();
    EXPECT_FALSE (f.map().hasUnsavedChanges());

    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i)
            tree.getChild (i).setProperty ("Volume", -6 - pass * 6, nullptr);
    tree.getChild (0).setProperty ("Pan", 50, nullptr);

    // Sounds and listeners are on different schedules: the gain has changed already while no
    // listener has been called.
    EXPECT_EQ (r.propertyChanged, 0);
    EXPECT_NEAR (f.sound (n - 1)->getGain(), juce::Decibels::decibelsToGain (-12.0f), 1e-4f);
    EXPECT_TRUE (f.map().hasUnsavedChanges());

    test::runMessageLoopFor (100);
    // With the fixture's four samples that is 9 edits and 5 messages: one volume message for each
    // sound and one for the pan of the first.
    EXPECT_EQ (r.propertyChanged, n + 1);

    // A later burst is told too.
    r.reset();
    tree.getChild (1).setProperty ("Volume", -3, nullptr);
    test::runMessageLoopFor (100);
    EXPECT_EQ (r.propertyChanged, 1);
    EXPECT_EQ (r.lastSound, f.sound (1));
    EXPECT_EQ ((int) r.lastValue, -3);

    f.map().loadFromValueTree (f.set.sampleMap.createCopy());
    EXPECT_FALSE (f.map().hasUnsavedChanges());
    f.map().removeListener (&r);
}
} // namespace SampleMapTest

namespace SampleMapTest
{
// A monolith sample's preload is read once, after the map has set its size and purge state:
// each state of the sampler must still give the preload it gave when the preload was read twice.
TEST (SampleMap, AMonolithSamplesPreloadFollowsTheSamplersStateAsItLoads)
{
    struct Case { const char* name; bool purged, reversed, wideRange; };
    const Case cases[] = { { "plain", false, false, false }, { "purged", true, false, false },
                           { "reversed", false, true, false }, { "pitched over 8", false, false, true } };

    for (const auto& c : cases)
    {
        MapFixture f;
        // Set before the load, because what is checked is how a sample takes on the sampler's
        // state while it loads.
        f.sampler->setAttribute (ModulatorSampler::Purged, c.purged ? 1.0f : 0.0f, juce::dontSendNotification);
        f.sampler->setAttribute (ModulatorSampler::Reversed, c.reversed ? 1.0f : 0.0f, juce::dontSendNotification);
        ASSERT_EQ (f.sampler->isPurged(), c.purged) << c.name;
        ASSERT_EQ (f.sampler->isReversed(), c.reversed) << c.name;

        auto tree = f.set.sampleMap.createCopy();
        // 37 semitones above the root give a ratio of about 8.48, just over the 8 past which the
        // whole sample is held in memory.
        if (c.wideRange)
            tree.getChild (0).setProperty ("HiKey", (int) tree.getChild (0).getProperty ("Root") + 37, nullptr);

        f.map().loadFromValueTree (tree);
        auto* s = f.sound (0)->getReferenceToSound();
        // The buffer itself is measured, as its length is what differs: nothing when purged, the
        // whole sample when reversed or pitched over 8, and otherwise at least the effective
        // preload size but less than the sample.
        const int preload = s->getPreloadBuffer().getNumSamples();

        EXPECT_EQ (s->isPurged(), c.purged) << c.name;
        EXPECT_EQ (s->isReversed(), c.reversed) << c.name;

        if (c.purged)
            EXPECT_EQ (preload, 0) << c.name;
        else if (c.reversed || c.wideRange)
        {
            EXPECT_TRUE (s->isEntireSampleLoaded()) << c.name;
            EXPECT_GE (preload, s->getSampleLength()) << c.name;
        }
        else
        {
            EXPECT_FALSE (s->isEntireSampleLoaded()) << c.name;
            EXPECT_GE (preload, f.sampler->getEffectivePreloadSize()) << c.name;
            EXPECT_LT (preload, s->getSampleLength()) << c.name;
        }
    }
}

TEST (SamplerSound, SampleRangeStateAndNormalisationValues)
{
    MapFixture f;
    auto tree = f.set.sampleMap.createCopy();
    f.map().loadFromValueTree (tree);
    auto* sound = f.sound (0);
    auto* s = sound->getReferenceToSound();
    const int start = s->getSampleStart();

    // LoopEnabled 2 counts as off; 1 with a loop start below the sample start moves it up.
    sound->applySampleRangeProperty ("LoopEnabled", 0);
    sound->applySampleRangeProperty ("SampleStart", start + 50);
    // The sample now begins at start + 50, so a loop start of start + 10 is held to start + 50,
    // even with the loop off.
    sound->applySampleRangeProperty ("LoopStart", start + 10);
    EXPECT_EQ (s->getLoopStart(), start + 50);
    sound->applySampleRangeProperty ("LoopEnabled", 2);
    EXPECT_FALSE (s->isLoopEnabled());
    sound->applySampleRangeProperty ("LoopEnabled", 1);
    EXPECT_TRUE (s->isLoopEnabled());
    EXPECT_GE (s->getLoopStart(), s->getSampleStart());

    // While looping, an end before the loop end is ignored.
    const int end = s->getSampleEnd();
    // One sample short of the loop end is enough to have the new end refused; the old one stays.
    sound->applySampleRangeProperty ("SampleEnd", s->getLoopEnd() - 1);
    EXPECT_EQ (s->getSampleEnd(), end);

    // Only 1 purges; 2 counts as not purged, like 0. The second 1 makes sure that 2 has a purged
    // state to undo.
    const std::pair<int, bool> states[] = { { 1, true }, { 0, false }, { 1, true }, { 2, false } };
    for (auto [state, purged] : states)
    {
        sound->applySampleRangeProperty ("SampleState", state);
        EXPECT_EQ (sound->isPurged(), purged) << state;
        EXPECT_EQ (s->isPurged(), purged) << state;
        // A purged sound turns down even its root note, so it can't be started without its
        // samples.
        EXPECT_EQ (sound->appliesToNote ((int) tree.getChild (0).getProperty ("Root")), ! purged) << state;
    }

    // Normalising measures the peak once and stores the gain in the tree.
    const float peak = s->calculatePeakValue();
    ASSERT_GT (peak, 0.0f);
    sound->applyProperty ("Normalized", 1);
    // The gain is 1 / peak held between 1 and 1024: a peak of 0.5 gives 2, a peak of 2 stays at 1,
    // and one of 0.0001 stops at 1024. Normalising therefore never lowers the level.
    const float expected = 1.0f / peak < 1.0f ? 1.0f : juce::jmin (1024.0f, 1.0f / peak);
    EXPECT_NEAR (sound->getNormalizationGain(), expected, 1e-4f);
    EXPECT_NEAR ((double) tree.getChild (0).getProperty ("NormalizedPeak"), expected, 1e-4);
    sound->applyProperty ("Normalized", 0);
    EXPECT_EQ (sound->getNormalizationGain(), 1.0f);

    // Reversed twice and undone once: the call sets a state and neither toggles nor counts.
    sound->setReversed (true);
    sound->setReversed (true);
    EXPECT_TRUE (s->isReversed());
    sound->setReversed (false);
    EXPECT_FALSE (s->isReversed());
}

TEST (SampleMap, LoadsOnAWorkerWhileTheMessageThreadEditsAnotherMapAndTheCleanerRuns)
{
    MapFixture f;
    ModulatorSampler other (&f.mc, "Other", 0);
    auto otherTree = f.set.sampleMap.createCopy();
    other.getSampleMap()->loadFromValueTree (otherTree);

    // The pool is found before the loader starts: the loading map's own pool reference is the
    // loader's to write, and this thread stands for the message thread editing the other map.
    auto& pool = f.pool();

    std::atomic<bool> done { false };
    std::thread loader ([&] {
        // Each round loads its own copy, so the two threads never edit the same tree; the source
        // is only read.
        for (int i = 0; i < 10; ++i)
            f.map().loadFromValueTree (f.set.sampleMap.createCopy());
        done = true;
    });

    int edits = 0;
    while (! done.load())
    {
        // A sample's volume differs from one visit to the next (child 0 of four gets 0, -4, -8,
        // then 0 again), as setting an equal value would send no change.
        otherTree.getChild (edits % otherTree.getNumChildren()).setProperty ("Volume", -(edits % 12), nullptr);
        pool.markForCleanup();
        pool.getTotalSampleMemory();
        // Runs the loop on this thread, which gives the cleaner and the listener messages their
        // turn between edits.
        test::runMessageLoopFor (5);
        ++edits;
    }

    loader.join();
    // The counts are read only after the join, and after time for a cleaner run to drop entries
    // the ten loads left dead.
    test::runMessageLoopFor (2 * ModulatorSamplerSoundPool::cleanerPeriodMs);
    EXPECT_EQ (f.sampler->getNumSamplerSounds(), f.set.sampleMap.getNumChildren());
    // One entry per recording, though two samplers hold them: the maps share the pool's streaming
    // sounds.
    EXPECT_EQ (f.pool().getNumLoadedFiles(), f.set.sampleMap.getNumChildren());
}
} // namespace SampleMapTest

namespace SampleMapTest
{
TEST (SampleMap, ReloadingThePooledEntryRebuildsTheSounds)
{
    MapFixture f;
    const auto xml = f.home.temp.dir.getChildFile ("Long.xml");
    ASSERT_TRUE (xml.replaceWithText (f.set.sampleMap.toXmlString()));
    const PoolReference ref (&f.mc, xml.getFullPathName(), 2);

    f.map().load (ref);
    const int n = f.set.sampleMap.getNumChildren();
    ASSERT_EQ (f.sampler->getNumSamplerSounds(), n);

    auto shorter = f.set.sampleMap.createCopy();
    shorter.removeChild (n - 1, nullptr);
    // The new file has one sample fewer, which makes a rebuilt sampler easy to tell from an
    // untouched one.
    ASSERT_TRUE (xml.replaceWithText (shorter.toXmlString()));

    auto& pool = f.mc.getMainFileHandler().getPoolCollection()->getSampleMapPool();
    // Only the pool is called here: the map holding the entry rebuilds its sounds in answer,
    // before the call returns, and keeps its reference.
    pool.loadFromReference (ref, SampleMapPool::ReloadStrong);
    EXPECT_EQ (f.sampler->getNumSamplerSounds(), n - 1);
    EXPECT_EQ (f.map().getReference().getHashCode(), ref.getHashCode());
}
} // namespace SampleMapTest
