/*
 * Loads WAV files written to a temporary user folder into a script's audio-file object and checks
 * what its buffer, its script-visible content and its listeners see. A load goes through the pool
 * by reference; the object works on its own copy of the samples, and a range is a view into that
 * copy. Change messages arrive when the message loop runs, so a test delivers them before it looks
 * at the counter. Position reports come from the UI updater's timer, which the tests tick by hand.
 * A refused file must leave the previous one in place.
 */
#include "scripting/api/ScriptDataObjects.h"
#include "tests/support/DebugLogRecords.h"
#include "devtools/DebugLogger.h"
#include "pools/PoolCollection.h"
#include "pools/PoolFileHandler.h"
#include "pools/SharedPool.h"
#include "tests/scripting/processors/ScriptProcessorTestHelpers.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/support/TestPaths.h"
#include "vq_core/chains/MidiProcessorChain.h"
#include "vq_core/data/VariantBuffer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace AudioFileObjectTest
{
using namespace ovra;
using namespace ovra::test;
using AudioFile = ScriptingObjects::ScriptAudioFile;

/** Counts content messages. */
struct Counter : public AudioFile::Listener
{
    void contentChanged() override { ++changes; }
    void playbackPositionChanged (double p) override { positions.add (p); }
    int changes = 0;
    // Kept in order of arrival, so a test can see repeated or missing reports as well as wrong
    // values.
    juce::Array<double> positions;
};

/** WAV files in the user's audio-file folder, a script processor, and its audio-file object. */
struct AudioFiles : public ::testing::Test
{
    AudioFiles()
    {
        p = new TestScriptProcessor (&mc);
        // The processor joins a real synth's chain before the file object is made for it.
        mc.synth->getMidiProcessorChain()->getHandler()->add (p, nullptr);
        file = new AudioFile (p);
        file->addListener (&counter);
    }

    /** A ramp per channel (channel c holds c + i / length), written at the given rate. */
    juce::String write (const char* name, int numChannels, int length, double rate = 48000.0)
    {
        // juce::FileOutputStream appends to a file that already exists, so a test should write
        // each name only once.
        auto f = home.appData().getChildFile ("AudioFiles").getChildFile (name);
        f.getParentDirectory().createDirectory();
        juce::WavAudioFormat wav;
        // The writer takes over the stream. It goes out of scope when the function returns, which
        // completes the WAV header, so the file is ready by the time the caller uses the
        // reference.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (f), rate, (unsigned int) numChannels, 24, {}, 0));
        juce::AudioBuffer<float> b (numChannels, length);

        // Sample i of channel c is 0.5 * i / length - 0.1 * c. In a file of 500 samples, the last
        // one of channel 1 is 0.499 - 0.1 = 0.399. The tests work out their expected values from
        // this.
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, 0.5f * (float) i / (float) length - 0.1f * (float) c);

        writer->writeFromAudioSampleBuffer (b, 0, length);
        return juce::String ("{AUDIO_FILES}") + name;
    }

    /** Delivers the pending content message. */
    void deliver() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    // Declared first so that the temporary home exists before the controller is built and is
    // removed after everything that uses it.
    ScopedHome home;
    AudioTestController mc;
    TestScriptProcessor* p = nullptr;
    // Declared before the file, so it is still alive when the fixture lets go of the object that
    // has it as a listener.
    Counter counter;
    AudioFile::Ptr file;
};

TEST_F (AudioFiles, LoadingNotifiesOnceAndReportsTheFile)
{
    // Without a file the object reports no samples, no channels and a rate of 44100, which the
    // load below changes to the file's 48000.
    EXPECT_EQ (file->getNumSamples(), 0);
    EXPECT_EQ (file->getSampleRate(), 44100.0);
    EXPECT_EQ (file->getContent().size(), 0);

    const auto ref = write ("stereo.wav", 2, 1000);
    file->loadFile (ref);
    file->loadFile (ref);
    deliver();

    EXPECT_EQ (counter.changes, 1) << "the same reference twice loads once";
    EXPECT_EQ (file->getNumSamples(), 1000);
    EXPECT_EQ (file->getSampleRate(), 48000.0);
    EXPECT_EQ (file->getCurrentlyLoadedFile(), ref);

    file->loadFile ("{AUDIO_FILES}missing.wav");
    EXPECT_EQ (file->getCurrentlyLoadedFile(), ref) << "a file the pool cannot load changes nothing";
}

TEST_F (AudioFiles, ANewRangeLeavesTheBufferAReaderHoldsAlone)
{
    file->loadFile (write ("held.wav", 1, 1000));
    // Keeps a reference to the current buffer, as a reader in the middle of its work would.
    const auto held = file->getBuffer();
    const auto* heldSamples = held->ranged.getReadPointer (0);

    // The new range must arrive as a new buffer object: changing the held one would move the
    // samples under its reader.
    file->setRange (200, 300);

    EXPECT_EQ (held->range, juce::Range<int> (0, 1000));
    EXPECT_EQ (held->ranged.getNumSamples(), 1000);
    EXPECT_EQ (held->ranged.getReadPointer (0), heldSamples);
    EXPECT_EQ (file->getBuffer()->range, juce::Range<int> (200, 300));
    EXPECT_EQ (file->getBuffer()->ranged.getReadPointer (0), heldSamples + 200) << "the same samples, no copy";
}

TEST_F (AudioFiles, RangesClampKeepOrClear)
{
    file->loadFile (write ("mono.wav", 1, 1000));

    // Both ends are clamped to the 1000 samples of the file.
    file->setRange (-10, 1010);
    EXPECT_EQ (file->getBuffer()->range, juce::Range<int> (0, 1000));

    // An end before the start is raised to the start, which gives an empty range at 100. The file
    // stays loaded, so a later range can show samples again.
    file->setRange (100, 50);
    EXPECT_EQ (file->getBuffer()->range, juce::Range<int> (100, 100));
    EXPECT_FALSE (file->getBuffer()->isEmpty) << "the content stays";
    EXPECT_EQ (file->getNumSamples(), 0);

    file->setRange (200, 300);
    auto content = file->getContent();
    ASSERT_EQ (content.size(), 1);
    auto* channel = juce::VariantBuffer::getBuffer (content[0]);
    ASSERT_NE (channel, nullptr);
    EXPECT_EQ (channel->getNumSamples(), 100);
    // The view's first sample is number 200 of the file, 0.5 * 200 / 1000 = 0.1; the tolerance
    // covers the 24-bit rounding.
    EXPECT_NEAR (channel->getReadPointer()[0], 0.5f * 200.0f / 1000.0f, 1e-4f) << "the view starts at the range";

    // Equal ends are a request to clear: unlike the reversed range above, this also drops the file
    // reference.
    file->setRange (5, 5);
    EXPECT_EQ (file->getNumSamples(), 0);
    EXPECT_EQ (file->getCurrentlyLoadedFile(), "");
}

TEST_F (AudioFiles, ContentIsTheObjectsOwnCopyAndOutlivesALaterLoad)
{
    const auto ref = write ("stereo.wav", 2, 500);
    file->loadFile (ref);
    auto content = file->getContent();
    ASSERT_EQ (content.size(), 2);
    EXPECT_EQ (juce::VariantBuffer::getBuffer (content[1])->getNumSamples(), 500);

    (*juce::VariantBuffer::getBuffer (content[0]))[10] = 0.75f;
    // The write through the content shows up in the object's buffer, so the two share memory.
    EXPECT_FLOAT_EQ (file->getBuffer()->all.getSample (0, 10), 0.75f);

    auto* pools = mc.getMainFileHandler().getPoolCollection();
    ASSERT_NE (pools, nullptr);
    // Fetches the same reference straight from the pool to compare it with the object's changed
    // copy.
    auto pooled = pools->getAudioSampleBufferPool().loadFromReference (PoolReference (&mc, ref, PoolFileHandler::AudioFiles),
                                                                       AudioSampleBufferPool::FindOrLoadWeak);
    ASSERT_NE (pooled.getData(), nullptr);
    EXPECT_NE (pooled.getData()->getSample (0, 10), 0.75f) << "the pool's entry is untouched";

    // The buffers keep the audio they view after the object has let it go.
    file->loadFile ("");
    file->loadFile (write ("other.wav", 1, 50));
    auto* kept = juce::VariantBuffer::getBuffer (content[1]);
    // Reads the last sample of the first file after two further loads; the content's buffer alone
    // must keep that memory valid.
    EXPECT_FLOAT_EQ ((*kept)[499], 0.5f * 499.0f / 500.0f - 0.1f);
}

TEST_F (AudioFiles, AFileOfMoreThanSixteenChannelsIsRefused)
{
    const auto ref = write ("stereo.wav", 2, 100);
    file->loadFile (ref);
    const auto wide = write ("wide.wav", 17, 100);
    // Loading through the pool first shows that the file itself is readable, so the refusal below
    // comes from the object's own limit of 16 channels.
    auto pooled = mc.getMainFileHandler().getPoolCollection()->getAudioSampleBufferPool().loadFromReference (
        PoolReference (&mc, wide, PoolFileHandler::AudioFiles), AudioSampleBufferPool::FindOrLoadWeak);
    ASSERT_NE (pooled.getData(), nullptr);
    ASSERT_EQ (pooled.getData()->getNumChannels(), 17) << "the pool itself loads it";

    file->loadFile (wide);
    EXPECT_EQ (file->getCurrentlyLoadedFile(), ref);
    EXPECT_EQ (file->getBuffer()->all.getNumChannels(), 2);

    // The limit is inclusive: 16 channels load and all of them appear in the content.
    file->loadFile (write ("sixteen.wav", 16, 100));
    EXPECT_EQ (file->getContent().size(), 16);
}

TEST_F (AudioFiles, HostileAndUnreadableFilesLeaveTheFileBeforeAndAreNamedWithTheirReason)
{
    const auto ref = write ("good.wav", 2, 1000);
    file->loadFile (ref);
    deliver();
    // Read after the delivery, since the message of the good load would otherwise arrive during
    // the first case and count as a change.
    const int changes = counter.changes;
    const auto folder = home.appData().getChildFile ("AudioFiles");

    struct Case
    {
        juce::String name, reason;
    };

    std::vector<Case> cases;

    for (const auto& c : hostileAudio::files())
    {
        // Only the other entries become cases, as each case has to be refused with its reason.
        if (c.isImpulse)
            continue;

        ASSERT_TRUE (folder.getChildFile (c.name).replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        cases.push_back ({ c.name, c.reason });
    }

    // Opening a pipe for reading can wait forever for a writer, and /dev/zero has no end, so the
    // kind of file must be found out before it is opened or read. The link cases also check that
    // the target is judged and not the link.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("folder.wav").createDirectory());
    ASSERT_EQ (::symlink ("/nowhere.wav", folder.getChildFile ("dangling.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/dev/zero", folder.getChildFile ("zero.wav").getFullPathName().toRawUTF8()), 0);
    cases.push_back ({ "fifo.wav", "is not a regular file" });
    cases.push_back ({ "folder.wav", "is a folder" });
    cases.push_back ({ "dangling.wav", "is a link to nothing" });
    cases.push_back ({ "zero.wav", "is not a regular file" });
    cases.push_back ({ "missing.wav", "does not exist" });
    cases.push_back ({ "../../../../../../../../etc/passwd", "names no file inside its folder" });
    // Empties the log, so the first case reads only its own messages.
    ovra::test::takeLoggedTexts (getDebugLogger (mc));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        file->loadFile ("{AUDIO_FILES}" + c.name);
        deliver();

        EXPECT_EQ (file->getCurrentlyLoadedFile(), ref);
        EXPECT_EQ (file->getNumSamples(), 1000);
        EXPECT_EQ (counter.changes, changes);

        const auto console = ovra::test::takeLoggedTexts (getDebugLogger (mc)).joinIntoString ("\n");
        // The console is searched for the last part of the path, "passwd" in the case that climbs
        // out of the folder. A name without a slash stays whole.
        const auto shortName = c.name.fromLastOccurrenceOf ("/", false, false);
        EXPECT_TRUE (console.contains (shortName) && console.contains (c.reason)) << console;
    }
}

TEST_F (AudioFiles, PositionChangesAreReportedOncePerChange)
{
    file->loadFile (write ("mono.wav", 1, 100));
    auto* updater = mc.getGlobalUIUpdater();
    file->setPlaybackPosition (0.25);
    // Two ticks follow one change and must give one report; the second finds the position as it
    // was.
    updater->timerCallback();
    updater->timerCallback();
    file->setPlaybackPosition (0.5);
    updater->timerCallback();
    EXPECT_EQ (counter.positions, juce::Array<double> ({ 0.25, 0.5 }));
}

TEST_F (AudioFiles, LoadsOnAnotherThreadStartAndStopThePositionReportsOnTheMessageThread)
{
    // The updater's timer list belongs to the message thread: a load elsewhere hands the start
    // and the stop to the next content message, and neither is lost on the way.
    auto* updater = mc.getGlobalUIUpdater();
    const auto ref = write ("threaded.wav", 1, 100);
    // Joining at once means the load has finished before the next statement, so a test needs no
    // further waiting but still loads off the message thread.
    const auto onOtherThread = [] (std::function<void()> f) { std::thread (std::move (f)).join(); };

    onOtherThread ([&] { file->loadFile (ref); });
    // Without this delivery the start of the reports would still be pending and the tick below
    // would report nothing.
    deliver();
    file->setPlaybackPosition (0.5);
    updater->timerCallback();
    EXPECT_EQ (counter.positions, juce::Array<double> ({ 0.5 }));

    onOtherThread ([&] { file->loadFile (""); });
    deliver();
    // Set while nothing is loaded, this position is not reported by the tick, but the object may
    // still hand it on after the next load.
    file->setPlaybackPosition (0.75);
    updater->timerCallback();
    EXPECT_EQ (counter.positions, juce::Array<double> ({ 0.5 })) << "unloaded: no reports";

    onOtherThread ([&] { file->loadFile (ref); });
    deliver();
    file->setPlaybackPosition (0.875);
    updater->timerCallback();

    // The dispatch loop runs the updater's real timer too: a tick inside it may report the
    // position set while nothing was loaded before the new one arrives.
    ASSERT_GE (counter.positions.size(), 2);
    ASSERT_LE (counter.positions.size(), 3);
    EXPECT_EQ (counter.positions.getFirst(), 0.5);
    EXPECT_EQ (counter.positions.getLast(), 0.875) << "loaded again: reports again";

    // With three reports, the middle one can only be the position set while unloaded: 0.5, 0.75,
    // 0.875.
    if (counter.positions.size() == 3)
    {
        EXPECT_EQ (counter.positions[1], 0.75);
    }
}
} // namespace AudioFileObjectTest
