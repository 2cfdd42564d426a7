// Binding a processor to pooled audio files of the user's "AudioFiles" folder (HOME points at a
// fresh folder): loading once, unbinding, ranges and loops, reloads, and an audio thread reading
// the buffer under the file lock while the file changes.
#include <gtest/gtest.h>
#include "tests/support/DebugLogRecords.h"

#include "expansions/ExpansionHandler.h"
#include "pools/AudioSampleProcessor.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/HostileAudioFiles.h"

#include <atomic>
#include <thread>

namespace audioSampleProcessorTest
{
using namespace ovra;

// Plays the part of a sound module for the tests below: the fixture's player binds pooled files
// through its AudioSampleProcessor half, while renderOnce() reads the bound buffer as an audio
// callback would. Both sides meet at fileLock, which getFileLock() hands out and renderOnce()
// tries. The reader never waits; it skips a block when the lock is taken. Each fileChanged() call
// raises filesChanged, so a test can tell a real change of file from a call that left everything
// as it was.
class FilePlayer : public test::TestLeaf,
                   public AudioSampleProcessor
{
public:
    // Bases are built in the order they are declared, so the TestLeaf half exists before the
    // AudioSampleProcessor half receives this.
    explicit FilePlayer (MainController* mc) : test::TestLeaf (mc, "Player"), AudioSampleProcessor (this) {}

    juce::CriticalSection& getFileLock() const override { return fileLock; }
    void fileChanged() override { ++filesChanged; }

    /** What an audio callback does: try the lock, and read the samples only when it got it. */
    double renderOnce()
    {
        const juce::ScopedTryLock sl (fileLock);

        // A block that misses the lock returns 0.0, the same as silence. A test that compares sums
        // must therefore call this while no other thread holds the lock.
        if (! sl.isLocked())
            return 0.0;

        const auto& buffer = getAudioSampleBuffer();
        double sum = 0.0;
        // Read under the same lock as the buffer, so the range and the samples belong to one file.
        const auto range = getRange();

        // One sample in 64 is enough to touch the whole range: 44100 samples take 690 reads a
        // channel. The smaller of range end and buffer length bounds the index, and an unbound
        // player has no samples to read, so the sum stays 0.0.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = range.getStart(); i < juce::jmin (range.getEnd(), buffer.getNumSamples()); i += 64)
                sum += buffer.getSample (c, i);

        return sum;
    }

    // Mutable because getFileLock() is const but gives out a reference that callers lock.
    mutable juce::CriticalSection fileLock;
    int filesChanged = 0;
};

struct ProcessorFixture : public ::testing::Test
{
    // Members are built in this order and destroyed in reverse: HOME is redirected before the
    // controller starts and put back only after the player and the controller are gone.
    test::ScopedHome home;
    test::TestMainController mc;
    FilePlayer player { &mc };

    // Writes a mono file at 44100 Hz. Calling it again with the same name rewrites the file, which
    // the reload test uses.
    juce::File audioFile (const juce::String& name, int numSamples, const juce::StringPairArray& metadata = {})
    {
        return test::writeWave (home.appData().getChildFile ("AudioFiles").getChildFile (name), 1, numSamples, 44100.0, metadata);
    }

    AudioSampleBufferPool& pool() { return mc.getMainFileHandler().getPoolCollection()->getAudioSampleBufferPool(); }
};

TEST_F (ProcessorFixture, TheSameTextLoadsOnceAndAnEmptyTextUnbinds)
{
    audioFile ("a.wav", 44100);
    test::PoolEventRecorder events;
    // Registered before the first load, so the recorder sees the file being added. It is a local
    // that dies before the fixture's pool, hence the removal at the end of the test.
    pool().addListener (&events);

    player.setLoadedFile ("{AUDIO_FILES}a.wav");
    test::deliverPoolMessages();
    ASSERT_EQ (player.getTotalLength(), 44100);
    EXPECT_EQ (player.getFileName(), "{AUDIO_FILES}a.wav");
    EXPECT_EQ (player.getSampleRateForLoadedFile(), 44100.0);
    EXPECT_EQ (player.getRange(), juce::Range<int> (0, 44100));
    EXPECT_EQ (player.getCurrentPool(), &pool());
    EXPECT_EQ (events.added, 1);

    // The address of the pool entry is kept, since an equal address afterwards shows that the
    // second call did not bind a new entry.
    const auto* entry = player.getLoadedFile().get();
    player.setLoadedFile ("{AUDIO_FILES}a.wav");
    test::deliverPoolMessages();
    EXPECT_EQ (player.getLoadedFile().get(), entry);
    EXPECT_EQ (events.total(), 1) << "the second call neither loads nor finds";
    EXPECT_EQ (player.filesChanged, 1);

    // An empty text counts as a change too, so filesChanged goes from 1 to 2. The pool drops to 0
    // files because the player was the last to hold the entry.
    player.setLoadedFile ("");
    EXPECT_EQ (player.getSampleRateForLoadedFile(), -1.0);
    EXPECT_EQ (player.getRange(), juce::Range<int>());
    EXPECT_EQ (player.getTotalLength(), 0);
    EXPECT_EQ (player.getAudioSampleBuffer().getNumSamples(), 0);
    EXPECT_EQ (player.getCurrentPool(), nullptr);
    EXPECT_EQ (pool().getNumLoadedFiles(), 0);
    EXPECT_EQ (player.filesChanged, 2);

    // A missing file unbinds as well.
    player.setLoadedFile ("{AUDIO_FILES}a.wav");
    // A file that does not exist clears the binding, unlike a file that exists but is refused,
    // which leaves the earlier one bound.
    player.setLoadedFile ("{AUDIO_FILES}missing.wav");
    EXPECT_EQ (player.getTotalLength(), 0);
    EXPECT_EQ (player.getSampleRateForLoadedFile(), -1.0);
    pool().removeListener (&events);
}

TEST_F (ProcessorFixture, ARefusedFileLeavesTheFileBeforeBoundAndPlaying)
{
    audioFile ("a.wav", 44100);
    player.setLoadedFile ("{AUDIO_FILES}a.wav");
    // The sum over the untouched file. The same samples added in the same order give the same
    // double, so the checks in the loop can compare exactly.
    const auto before = player.renderOnce();
    const int changes = player.filesChanged;
    const auto folder = home.appData().getChildFile ("AudioFiles");

    for (const auto& c : test::hostileAudio::files())
    {
        // The impulse is a sound file that would load and replace a.wav.
        if (c.isImpulse)
            continue;

        SCOPED_TRACE (c.name);
        ASSERT_TRUE (folder.getChildFile (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        // Empties the log first, so the console text checked below comes from this load alone.
        ovra::test::takeLoggedTexts (getDebugLogger (mc));
        player.setLoadedFile ("{AUDIO_FILES}" + juce::String (c.name));

        EXPECT_EQ (player.getLoadedFile().getReference().getReferenceString(), "{AUDIO_FILES}a.wav");
        EXPECT_EQ (player.getTotalLength(), 44100);
        EXPECT_EQ (player.renderOnce(), before);
        EXPECT_EQ (player.filesChanged, changes);

        const auto console = ovra::test::takeLoggedTexts (getDebugLogger (mc)).joinIntoString ("\n");
        EXPECT_TRUE (console.contains (c.name) && console.contains (c.reason)) << console;
    }
}

TEST_F (ProcessorFixture, RangesAndLoopsFollowTheFile)
{
    audioFile ("a.wav", 44100);
    player.setLoadedFile ("{AUDIO_FILES}a.wav");

    // Setting an empty range selects the whole file, and an end past the file is cut to its
    // length: 100..100 and 0..1000000 both give 0..44100.
    player.setRange ({ 100, 100 });
    EXPECT_EQ (player.getRange(), juce::Range<int> (0, 44100));
    player.setRange ({ 0, 1000000 });
    EXPECT_EQ (player.getRange(), juce::Range<int> (0, 44100));
    EXPECT_EQ (player.getSampleLength(), 44100);

    // A saved range goes back as saved, an empty one too, within the file.
    player.restoreSavedRange ({ 300, 300 });
    EXPECT_EQ (player.getRange(), juce::Range<int> (300, 300));
    EXPECT_EQ (player.getSampleLength(), 0);
    // Both ends are cut to 44100 and the range stays empty; it does not widen to the whole file as
    // it does with setRange().
    player.restoreSavedRange ({ 50000, 50000 });
    EXPECT_EQ (player.getRange(), juce::Range<int> (44100, 44100));
    player.restoreSavedRange ({ 0, 1000000 });
    EXPECT_EQ (player.getRange(), juce::Range<int> (0, 44100));

    // LoopEnd names the last sample inside the loop, while the loop range ends one past it: 1000
    // and 1999 become 1000..2000.
    auto loopTo = [this] (int start, int endInclusive) {
        auto* m = new juce::DynamicObject();
        m->setProperty ("LoopEnabled", true);
        m->setProperty ("LoopStart", start);
        m->setProperty ("LoopEnd", endInclusive);
        player.setLoopFromMetadata (juce::var (m));
    };

    loopTo (1000, 1999);
    EXPECT_EQ (player.getLoopRange(), juce::Range<int> (1000, 2000));
    EXPECT_EQ (player.getRange().getEnd(), 2000);
    EXPECT_TRUE (player.isLoopEnabled());

    // The loop is cut to the sample range. An end of 1500 shortens it to 1000..1500; an end of 800
    // lies before its start, so it collapses to the empty 800..800.
    player.setRange ({ 0, 1500 });
    EXPECT_EQ (player.getLoopRange(), juce::Range<int> (1000, 1500));
    player.setRange ({ 0, 800 });
    EXPECT_EQ (player.getLoopRange(), juce::Range<int> (800, 800));

    loopTo (1000, 1999);
    player.setRange ({ 0, 3000 });
    EXPECT_EQ (player.getLoopRange(), juce::Range<int> (1000, 2000));

    // A restored state keeps the file that is loaded; a reversed range is ignored.
    juce::ValueTree state ("Processor");
    player.saveToValueTree (state);
    EXPECT_EQ (state["FileName"].toString(), "{AUDIO_FILES}a.wav");
    EXPECT_EQ ((int) state["max"], 3000);
    // A start of 500 with an end of 200 is reversed, so the restore has to keep the range 0..3000
    // set above.
    state.setProperty ("min", 500, nullptr);
    state.setProperty ("max", 200, nullptr);
    const auto* entry = player.getLoadedFile().get();
    // The qualified name calls this base's own version, whatever a derived class overrides.
    player.AudioSampleProcessor::restoreFromValueTree (state);
    EXPECT_EQ (player.getLoadedFile().get(), entry);
    EXPECT_EQ (player.getRange(), juce::Range<int> (0, 3000));
}

TEST_F (ProcessorFixture, TheFilesLoopAndAReloadReachTheProcessor)
{
    juce::StringPairArray loop;
    loop.set ("NumSampleLoops", "1");
    loop.set ("Loop0Start", "1000");
    loop.set ("Loop0End", "1999");
    loop.set ("Loop0Type", "0");
    const auto file = audioFile ("looped.wav", 44100, loop);

    player.setLoadedFile ("{AUDIO_FILES}looped.wav");
    EXPECT_TRUE (player.isLoopEnabled());
    EXPECT_EQ (player.getLoopRange(), juce::Range<int> (1000, 2000));
    EXPECT_EQ (player.getRange(), juce::Range<int> (0, 2000));

    // The file is rewritten shorter and reloaded through the pool (the pool table's reload).
    audioFile ("looped.wav", 500);
    // Taken after the rewrite and before the reload, so the difference of one belongs to the
    // reload alone. No messages are delivered in between: the player must have heard of it when
    // loadFromReference() returns.
    const auto changesBefore = player.filesChanged;
    pool().loadFromReference (player.getLoadedFile().getReference(), AudioSampleBufferPool::ReloadWeak);
    EXPECT_EQ (player.filesChanged, changesBefore + 1);
    EXPECT_EQ (player.getTotalLength(), 500);
    EXPECT_EQ (player.getRange(), juce::Range<int> (0, 500));
    EXPECT_FALSE (player.isLoopEnabled());

    // Another holder finding the same file does not make the processor load it again.
    const auto* entry = player.getLoadedFile().get();
    auto other = pool().loadFromReference (player.getLoadedFile().getReference(), 0);
    // Delivers anything still queued, so a late notification would show up in the count below.
    test::deliverPoolMessages();
    EXPECT_EQ (player.getLoadedFile().get(), entry);
    EXPECT_EQ (player.filesChanged, changesBefore + 1);
}

TEST_F (ProcessorFixture, BindingWhileTheAudioThreadReadsIsClean)
{
    audioFile ("a.wav", 20000);
    audioFile ("b.wav", 30000);

    std::atomic<bool> running { true };
    std::atomic<int> renders { 0 };
    // The lambda uses the player and both atomics by reference, so the thread is joined before
    // they go out of scope.
    std::thread audio ([&] {
        while (running.load())
        {
            player.renderOnce();
            renders.fetch_add (1);
        }
    });

    // On a loaded machine the audio thread may start late: the bindings only race with it once it
    // renders.
    while (renders.load() == 0)
        std::this_thread::yield();

    // The sixty rounds go through a.wav, b.wav and no file, twenty times each. The range end moves
    // from 10000 to 10059, so each round asks for another range, also while nothing is bound.
    for (int i = 0; i < 60; ++i)
    {
        player.setLoadedFile (i % 3 == 0 ? "{AUDIO_FILES}a.wav" : (i % 3 == 1 ? "{AUDIO_FILES}b.wav" : ""));
        player.setRange ({ 0, 10000 + i });
    }

    running.store (false);
    audio.join();
    EXPECT_GT (renders.load(), 0);
}

TEST_F (ProcessorFixture, AnExpansionWildcardLoadsFromThatExpansionsOwnPool)
{
    auto& expansions = mc.getExpansionHandler();
    // Set before createNewExpansions(), and the folder with its info file and wave is in place by
    // then as well.
    expansions.setCreateFunction ([this] (const juce::File& f) { return std::make_unique<Expansion> (&mc, f); });
    const auto folder = expansions.getExpansionFolder().getChildFile ("Drums");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("expansion_info.xml").replaceWithText (""));
    test::writeWave (folder.getChildFile ("AudioFiles/kick.wav"), 1, 3000);
    expansions.createNewExpansions();
    auto* drums = expansions.getExpansionFromName ("Drums");
    ASSERT_NE (drums, nullptr);
    auto& own = drums->getPoolCollection()->getAudioSampleBufferPool();

    player.setLoadedFile ("{EXP::Drums}kick.wav");
    EXPECT_EQ (player.getTotalLength(), 3000);
    EXPECT_EQ (player.getCurrentPool(), &own);
    EXPECT_EQ (own.getNumLoadedFiles(), 1);
    EXPECT_EQ (pool().getNumLoadedFiles(), 0) << "the project's pool stays empty";

    // Back to a file of the project: the processor moves to the project's pool.
    audioFile ("a.wav", 100);
    player.setLoadedFile ("{AUDIO_FILES}a.wav");
    EXPECT_EQ (player.getCurrentPool(), &pool());
    EXPECT_EQ (player.getTotalLength(), 100);
    player.setLoadedFile ({});
}
} // namespace audioSampleProcessorTest
