// The one check every audio reader goes through: hostile headers and containers refused by what
// they claim before a reader allocates for them, files that are no regular files refused without
// being opened, and the audio-file pool keeping the sound it had, with the file and the reason on
// the console.
#include <gtest/gtest.h>
#include "tests/support/DebugLogRecords.h"

#include "codec/zorv/FlacStreamCheck.h"
#include "pools/AudioFileCheck.h"
#include "pools/PoolLoaders.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/support/TestPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace audioFileCheckTest
{
using namespace ovra;

juce::String consoleLinesWith (test::TestMainController& mc, const juce::String& text)
{
    juce::String found;

    for (const auto& m : ovra::test::takeLoggedTexts (getDebugLogger (mc)))
        if (m.contains (text))
            found << m << "\n";

    return found;
}

TEST (AudioFileCheck, EveryHostileFileIsRefusedByWhatItClaims)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : test::hostileAudio::files())
    {
        SCOPED_TRACE (c.name);
        ASSERT_LT (c.bytes.getSize(), (size_t) 8192);

        juce::String problem;
        auto reader = AudioFileCheck::openStream (formats, std::make_unique<juce::MemoryInputStream> (c.bytes, false), problem);

        if (c.isImpulse)
        {
            EXPECT_NE (reader, nullptr) << problem; // a sound file: only the convolution refuses its rate
            continue;
        }

        // Samples are only judged once they are read (the pool's whole-file load).
        if (juce::String (c.reason) == "audio lies within")
        {
            ASSERT_NE (reader, nullptr) << problem;
            juce::AudioBuffer<float> b ((int) reader->numChannels, (int) reader->lengthInSamples);
            reader->read (&b, 0, b.getNumSamples(), 0, true, true);
            const auto r = AudioFileCheck::checkSamples (b, b.getNumSamples());
            EXPECT_TRUE (r.failed());
            EXPECT_TRUE (r.getErrorMessage().contains (c.reason)) << r.getErrorMessage();
            continue;
        }

        // Each fixture is a file some format reads: the refusal is ours, by its reason.
        EXPECT_EQ (reader, nullptr);
        EXPECT_TRUE (problem.contains (c.reason)) << problem;
    }
}

TEST (AudioFileCheck, SoundFilesAtTheBoundsStillLoadWithTheirLoops)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    test::ScopedTempDir temp;

    // 1,000 markers (within the bound) with the sustain loop on the last two: the metadata walk
    // finds them wherever they are. (No label texts: JUCE's writer looks each one up per marker.)
    juce::StringPairArray metadata;
    constexpr int numCues = 1000;
    metadata.set ("MidiUnityNote", "60");
    metadata.set ("NumCuePoints", juce::String (numCues));

    for (int i = 0; i < numCues; ++i)
    {
        metadata.set ("Cue" + juce::String (i) + "Identifier", juce::String (i + 1));
        metadata.set ("Cue" + juce::String (i) + "Offset", juce::String (i * 3));
    }

    metadata.set ("Loop0Type", "1");
    metadata.set ("Loop0StartIdentifier", juce::String (numCues - 1));
    metadata.set ("Loop0EndIdentifier", juce::String (numCues));

    const auto file = temp.dir.getChildFile ("markers.aif");
    {
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (aiff.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> b (1, 4000);
        b.clear();
        writer->writeFromAudioSampleBuffer (b, 0, 4000);
    }

    juce::AudioBuffer<float> buffer;
    juce::var loaded;
    const auto r = loadAudioFileWithMetadata (formats, file.createInputStream().release(), 0, buffer, &loaded);
    ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (buffer.getNumSamples(), 4000);
    EXPECT_TRUE ((bool) loaded[AudioFileMetadataIds::LoopEnabled]);
    EXPECT_EQ ((int) loaded[AudioFileMetadataIds::LoopStart], (numCues - 2) * 3);
    EXPECT_EQ ((int) loaded[AudioFileMetadataIds::LoopEnd], (numCues - 1) * 3);

    // Samples at the edge of the range are audio; a float file may exceed 1.
    const auto edge = test::hostileAudio::floatWave ({ -16.0f, 16.0f, 0.0f, 1.5f });
    const auto e = loadAudioFileWithMetadata (formats, new juce::MemoryInputStream (edge, true), 0, buffer, nullptr);
    ASSERT_TRUE (e.wasOk()) << e.getErrorMessage();
    EXPECT_EQ (buffer.getSample (0, 0), -16.0f);
    EXPECT_EQ (buffer.getSample (0, 3), 1.5f);
}

TEST (AudioFileCheck, ThePoolKeepsTheSoundItHadAndNamesTheFileAndTheReason)
{
    test::ScopedTempDir temp;
    test::TestMainController mc;
    test::FolderFileHandler handler { temp.dir };
    AudioSampleBufferPool pool (&mc, &handler);

    for (const auto& c : test::hostileAudio::files())
    {
        if (c.isImpulse)
            continue;

        SCOPED_TRACE (c.name);
        const auto file = test::writeWave (temp.dir.getChildFile (c.name), 2, 300);
        const PoolReference ref (&mc, file.getFullPathName(), PoolFileHandler::AudioFiles);
        auto handle = pool.loadFromReference (ref, AudioSampleBufferPool::FindOrLoadStrong);
        ASSERT_NE (handle.getData(), nullptr);
        const juce::AudioBuffer<float> before (*handle.getData());
        ASSERT_EQ (before.getNumSamples(), 300);
        ovra::test::takeLoggedTexts (getDebugLogger (mc));

        // The file changes under the same name to hostile bytes, and is loaded again.
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        auto again = pool.loadFromReference (ref, AudioSampleBufferPool::ReloadStrong);
        test::deliverPoolMessages();

        ASSERT_NE (again.getData(), nullptr);
        EXPECT_EQ (again.getData()->getNumChannels(), 2);
        ASSERT_EQ (again.getData()->getNumSamples(), 300);
        EXPECT_EQ (again.getData()->getSample (1, 299), before.getSample (1, 299));

        const auto lines = consoleLinesWith (mc, c.name);
        EXPECT_TRUE (lines.contains (c.reason)) << lines;
    }
}

TEST (AudioFileCheck, FilesThatAreNoRegularFilesAreRefusedUnopenedWithTheirReason)
{
    test::ScopedTempDir temp;
    const auto dir = temp.dir;
    const auto good = test::writeWave (dir.getChildFile ("good.wav"), 1, 100);

    ASSERT_EQ (::mkfifo (dir.getChildFile ("fifo.wav").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (dir.getChildFile ("folder.wav").createDirectory());
    ASSERT_EQ (::symlink ("/nowhere/at/all.wav", dir.getChildFile ("dangling.wav").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::symlink ("/dev/zero", dir.getChildFile ("zero.wav").getFullPathName().toRawUTF8()), 0);

    struct Case
    {
        const char* name;
        const char* reason;
    };

    // A name that climbs out of the temporary folder to /etc/passwd, wherever the checkout sits.
    std::string outToPasswd;
    for (int i = 0; i < juce::StringArray::fromTokens (dir.getFullPathName(), "/", {}).size(); ++i)
        outToPasswd += "../";
    outToPasswd += "etc/passwd";

    const Case cases[] = { { "fifo.wav", "is not a regular file" },  { "folder.wav", "is a folder" },
                           { "dangling.wav", "is a link to nothing" }, { "zero.wav", "is not a regular file" },
                           { "missing.wav", "does not exist" },        { outToPasswd.c_str(), "no audio format" } };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    test::TestMainController mc;
    test::FolderFileHandler handler { dir };
    AudioSampleBufferPool pool (&mc, &handler);
    ovra::test::takeLoggedTexts (getDebugLogger (mc));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = dir.getChildFile (c.name);

        juce::String problem;
        EXPECT_EQ (AudioFileCheck::openFile (formats, file, problem), nullptr);
        EXPECT_TRUE (problem.contains (c.reason)) << problem;

        auto handle = pool.loadFromReference (PoolReference (&mc, file.getFullPathName(), PoolFileHandler::AudioFiles),
                                              AudioSampleBufferPool::FindOrLoadStrong);
        test::deliverPoolMessages();
        EXPECT_TRUE (handle.getData() == nullptr || handle.getData()->getNumSamples() == 0);

        const auto lines = consoleLinesWith (mc, file.getFileName());
        EXPECT_TRUE (lines.contains (c.reason)) << lines;
    }

    juce::String problem;
    EXPECT_NE (AudioFileCheck::openFile (formats, good, problem), nullptr) << problem;
}
TEST (AudioFileCheck, AValidFileTooLargeToLoadWholeIsRefusedByTheBudgetBeforeItsBufferIsTaken)
{
    // 2^30 frames of mono: 4 GB as floats, beyond the budget. The WAV is 2 GB on disk (sparse), the
    // FLAC 900 KB of silent frames that pass every header and frame check.
    test::ScopedTempDir temp;
    const auto flacBytes = test::hostileAudio::silentFlac ((juce::uint64) 1 << 30);
    const auto flac = temp.dir.getChildFile ("two-to-the-30-frames.flac");
    ASSERT_TRUE (flac.replaceWithData (flacBytes.getData(), flacBytes.getSize()));
    const juce::File files[] = { test::hostileAudio::sparseWave (temp.dir.getChildFile ("two-to-the-30-frames.wav"), (juce::int64) 1 << 30), flac };

    rusage before {};
    getrusage (RUSAGE_SELF, &before);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    test::TestMainController mc;
    test::FolderFileHandler handler { temp.dir };
    AudioSampleBufferPool pool (&mc, &handler);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        ASSERT_TRUE (file.existsAsFile());

        // The header and the frames are what they claim: the reader opens the file.
        juce::String problem;
        auto reader = AudioFileCheck::openFile (formats, file, problem);
        ASSERT_NE (reader, nullptr) << problem;
        EXPECT_EQ (reader->lengthInSamples, (juce::int64) 1 << 30);
        reader.reset();

        juce::AudioBuffer<float> buffer (1, 10);
        const auto direct = loadAudioFileWithMetadata (formats, new juce::FileInputStream (file), 0, buffer, nullptr);
        EXPECT_TRUE (direct.failed());
        EXPECT_TRUE (direct.getErrorMessage().contains ("whole-file load")) << direct.getErrorMessage();
        EXPECT_EQ (buffer.getNumSamples(), 10) << "the buffer it had stays";

        // Through the pool, as scripts and impulses load: refused with the file and the reason.
        const PoolReference ref (&mc, file.getFullPathName(), PoolFileHandler::AudioFiles);
        auto handle = pool.loadFromReference (ref, AudioSampleBufferPool::FindOrLoadStrong);
        test::deliverPoolMessages();
        EXPECT_TRUE (handle.getData() == nullptr || handle.getData()->getNumSamples() == 0);
        const auto lines = consoleLinesWith (mc, file.getFileName());
        EXPECT_TRUE (lines.contains ("1024 MB a whole-file load may take")) << lines;
    }

    rusage after {};
    getrusage (RUSAGE_SELF, &after);
    EXPECT_LT ((after.ru_maxrss - before.ru_maxrss) * 1024, AudioFileCheck::maxWholeLoadBytes) << "the claim was allocated";
}

// The silent FLAC the budget test uses is a real stream: libFLAC decodes every frame of a short one
// (frame checksums, sync) and finds the number of frames its header states.
TEST (AudioFileCheck, TheGeneratedSilentFlacIsAStreamLibFlacDecodesWhole)
{
    const juce::uint64 frames = 3 * 16384 + 1000;
    juce::MemoryInputStream in (test::hostileAudio::silentFlac (frames), true);
    zorv::FlacStreamCheck::StreamInfo info;
    const auto r = zorv::FlacStreamCheck::check (in, info);
    EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
    EXPECT_EQ (info.numFrames, (juce::int64) frames);
    EXPECT_EQ (info.numChannels, 1);
}
} // namespace audioFileCheckTest
