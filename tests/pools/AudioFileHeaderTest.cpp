// Audio files whose headers claim sizes the bytes cannot hold, loaded through the audio-file pool:
// each is refused before anything is allocated for it, with its reason on the console, and a
// sound file beside them still loads.
#include <gtest/gtest.h>
#include "tests/support/DebugLogRecords.h"

#include "pools/PoolLoaders.h"
#include "tests/pools/PoolTestHelpers.h"
#include "tests/support/HostileAudioFiles.h"
#include "tests/support/TestPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace audioFileHeaderTest
{
using namespace ovra;

using test::hostileAudio::wave;

TEST (AudioFileHeader, HostileHeadersAreRefusedWithTheirReason)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : test::hostileAudio::files())
    {
        if (c.isImpulse)
            continue; // a sound file; the convolution effect refuses its rate

        SCOPED_TRACE (c.name);
        ASSERT_LT (c.bytes.getSize(), (size_t) 8192);

        juce::AudioBuffer<float> buffer (1, 10);
        buffer.clear();
        juce::var metadata;
        const auto r = loadAudioFileWithMetadata (formats, new juce::MemoryInputStream (c.bytes, true), 0, buffer, &metadata);

        // A reader that refuses the header itself is as good as a refusal of ours.
        if (r.wasOk())
        {
            ADD_FAILURE() << "loaded " << buffer.getNumChannels() << " x " << buffer.getNumSamples();
        }
        else if (! r.getErrorMessage().startsWith ("no audio format"))
        {
            EXPECT_TRUE (r.getErrorMessage().contains (c.reason)) << r.getErrorMessage();
        }

        // The old content stays.
        EXPECT_EQ (buffer.getNumChannels(), 1);
        EXPECT_EQ (buffer.getNumSamples(), 10);
        EXPECT_TRUE (metadata.isVoid());
    }

    // A file that holds what it claims still loads, up to 64 channels.
    for (int channels : { 1, 64 })
    {
        juce::AudioBuffer<float> buffer;
        const auto r = loadAudioFileWithMetadata (formats, new juce::MemoryInputStream (wave (channels, 44100, (juce::uint64) channels * 200, channels * 200), true),
                                                  0, buffer, nullptr);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        EXPECT_EQ (buffer.getNumChannels(), channels);
        EXPECT_EQ (buffer.getNumSamples(), 100);
    }
}

TEST (AudioFileHeader, TheAudioFilePoolRefusesAHostileFileOnTheConsole)
{
    test::ScopedTempDir temp;
    test::TestMainController mc;
    test::FolderFileHandler handler { temp.dir };
    ovra::test::takeLoggedTexts (getDebugLogger (mc));

    const auto file = temp.dir.getChildFile ("liar.wav");
    ASSERT_TRUE (file.replaceWithData (wave (2, 44100, 0xfffffff0u, 4000).getData(), 4000 + 44));

    AudioSampleBufferPool pool (&mc, &handler);
    auto handle = pool.loadFromReference (PoolReference (&mc, file.getFullPathName(), PoolFileHandler::AudioFiles),
                                          AudioSampleBufferPool::FindOrLoadStrong);
    test::deliverPoolMessages();

    if (handle.get() != nullptr && handle.getData() != nullptr)
    {
        EXPECT_EQ (handle.getData()->getNumSamples(), 0);
    }

    bool reported = false;
    for (const auto& m : ovra::test::takeLoggedTexts (getDebugLogger (mc)))
        reported = reported || (m.contains ("liar.wav") && m.contains ("was not loaded"));

    EXPECT_TRUE (reported);
}

/** OVRA_WRITE_FUZZ_CORPUS=1 build/tests/pools_tests --gtest_filter='AudioFileHeader.WriteFuzzCorpus'
    writes the hostile files and two sound ones into the corpus of the AudioFile fuzz target. */
TEST (AudioFileHeader, WriteFuzzCorpus)
{
    if (std::getenv ("OVRA_WRITE_FUZZ_CORPUS") == nullptr)
        GTEST_SKIP() << "set OVRA_WRITE_FUZZ_CORPUS=1 to write the corpus";

    const auto corpus = test::sourceDir().getChildFile ("tests/fuzz/corpus/AudioFile");
    ASSERT_TRUE (corpus.createDirectory());
    const auto write = [&] (const juce::String& name, const juce::MemoryBlock& bytes) {
        ASSERT_TRUE (corpus.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize())) << name;
    };

    write ("sound-mono.wav", wave (1, 44100, 400, 400, false, true));
    write ("sound-stereo-48k.wav", wave (2, 48000, 800, 800, false, true));

    for (const auto& c : test::hostileAudio::files())
        write (c.name, c.bytes);
}

} // namespace audioFileHeaderTest
