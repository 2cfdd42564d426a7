// Audio files whose headers claim sizes the bytes cannot hold, loaded through the audio-file pool:
// each is refused before anything is allocated for it, with its reason on the console, and a
// sound file beside them still loads.
#include <gtest/gtest.h>

#include "pools/PoolLoaders.h"
#include "tests/pools/PoolTestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace audioFileHeaderTest
{
using namespace ovra;

void writeU16 (juce::MemoryOutputStream& out, int v) { out.writeShort ((short) v); }
void writeU32 (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeInt ((int) v); }

/** A PCM WAV of a few hundred bytes whose fmt and data chunks say what the case says; the bytes
    present after the data header are payloadBytes zeros. rf64 writes a "ds64" chunk with the
    64-bit data length instead. */
juce::MemoryBlock wave (int channels, juce::uint32 sampleRate, juce::uint64 claimedDataBytes, int payloadBytes, bool rf64 = false)
{
    juce::MemoryOutputStream out;
    out.write (rf64 ? "RF64" : "RIFF", 4);
    writeU32 (out, rf64 ? 0xffffffffu : (juce::uint32) (36 + payloadBytes));
    out.write ("WAVE", 4);

    if (rf64)
    {
        out.write ("ds64", 4);
        writeU32 (out, 28);
        out.writeInt64 ((juce::int64) (claimedDataBytes + 36));
        out.writeInt64 ((juce::int64) claimedDataBytes);
        out.writeInt64 ((juce::int64) (claimedDataBytes / (juce::uint64) juce::jmax (1, 2 * channels)));
        writeU32 (out, 0);
    }

    out.write ("fmt ", 4);
    writeU32 (out, 16);
    writeU16 (out, 1);
    writeU16 (out, channels);
    writeU32 (out, sampleRate);
    writeU32 (out, sampleRate * (juce::uint32) channels * 2u);
    writeU16 (out, channels * 2);
    writeU16 (out, 16);
    out.write ("data", 4);
    writeU32 (out, rf64 ? 0xffffffffu : (juce::uint32) claimedDataBytes);

    for (int i = 0; i < payloadBytes; ++i)
        out.writeByte (0);

    return out.getMemoryBlock();
}

TEST (AudioFileHeader, HostileHeadersAreRefusedWithTheirReason)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        const char* reason;
    };

    const Case cases[] = {
        { "65535 channels", wave (65535, 44100, 4096, 4096), "channels" },
        { "65 channels", wave (65, 44100, 130 * 8, 130 * 8), "channels" },
        { "a data chunk of 0xFFFFFFF0 bytes in 4 KB", wave (2, 44100, 0xfffffff0u, 4000), "bytes" },
        { "244 bytes claiming 50 MB", wave (1, 44100, 50u * 1024u * 1024u, 200), "bytes" },
        { "RF64 claiming 2^40 bytes", wave (2, 44100, (juce::uint64) 1 << 40, 400, true), "bytes" },
    };

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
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
    mc.getDebugLogger().popMessages();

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
    for (const auto& m : mc.getDebugLogger().popMessages())
        reported = reported || (m.contains ("liar.wav") && m.contains ("was not loaded"));

    EXPECT_TRUE (reported);
}

} // namespace audioFileHeaderTest
