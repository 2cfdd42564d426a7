/*
 * Writes audio buffers as WAV files into a configurable dump folder and times how fast such a file
 * decodes. The folder is a static setting shared by the whole process, so each test first points
 * it at a temporary directory through a guard object, which puts the old setting back at the end.
 * One test covers naming, replacing and refused paths; the other feeds a dumped file to the
 * benchmark and checks its errors.
 */
#include "codec/zorv/CodecDebug.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace codecDebugTest
{

using namespace zorv;

namespace
{
struct DumpFolder
{
    DumpFolder() : previous (CodecDebug::getDumpFolder()) { CodecDebug::setDumpFolder (tmp.dir.getChildFile ("dumps")); }
    // The destructor body runs before the members are destroyed, so the setting no longer names
    // the temporary directory when tmp goes.
    ~DumpFolder() { CodecDebug::setDumpFolder (previous); }
    juce::File folder() const { return CodecDebug::getDumpFolder(); }

    ovra::test::ScopedTempDir tmp;
    juce::File previous;
};

// The channels differ on purpose: the constant right channel can be checked at any index, and
// swapped channels would show.
juce::AudioBuffer<float> stereo (int n)
{
    juce::AudioBuffer<float> b (2, n);
    for (int i = 0; i < n; ++i)
    {
        b.setSample (0, i, 0.5f * std::sin ((float) i * 0.01f));
        b.setSample (1, i, -0.25f);
    }
    return b;
}
} // namespace

TEST (CodecDebug, DumpsGoIntoTheDumpFolderOnly)
{
    DumpFolder dumps;
    const auto b = stereo (1000);

    // Without a name a fresh file is chosen on each call, whereas a given name overwrites the file
    // already there.
    EXPECT_EQ (CodecDebug::dumpBuffer (b, {}), dumps.folder().getChildFile ("dump.wav"));
    EXPECT_EQ (CodecDebug::dumpBuffer (b, {}), dumps.folder().getChildFile ("dump2.wav"));
    EXPECT_EQ (CodecDebug::dumpBuffer (b, "out.wav"), dumps.folder().getChildFile ("out.wav"));
    EXPECT_EQ (CodecDebug::dumpBuffer (stereo (10), "out.wav"), dumps.folder().getChildFile ("out.wav")); // replaced

    const auto inside = dumps.folder().getChildFile ("sub/abs.wav");
    EXPECT_EQ (CodecDebug::dumpBuffer (b, inside.getFullPathName()), inside);

    // Names that lead out of the folder are refused and write nothing.
    const auto outside = dumps.tmp.dir.getChildFile ("escaped.wav");
    // Both attempts lead to the same place, since the dump folder lies directly under tmp.dir, so
    // one look at that file covers them. A refusal is reported as an empty juce::File, not by an
    // exception.
    EXPECT_EQ (CodecDebug::dumpBuffer (b, outside.getFullPathName()), juce::File());
    EXPECT_EQ (CodecDebug::dumpBuffer (b, "../escaped.wav"), juce::File());
    EXPECT_FALSE (outside.exists());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (dumps.folder().getChildFile ("dump.wav").createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 1000);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    EXPECT_EQ (reader->sampleRate, 44100.0);

    std::unique_ptr<juce::AudioFormatReader> replaced (wav.createReaderFor (dumps.folder().getChildFile ("out.wav").createInputStream().release(), true));
    EXPECT_EQ (replaced->lengthInSamples, 10);
}

TEST (CodecDebug, BenchmarkDecodingLoadsAndMeasures)
{
    DumpFolder dumps;
    const auto file = CodecDebug::dumpBuffer (stereo (44100), "bench.wav");

    double factor = 0.0;
    const auto loaded = CodecDebug::benchmarkDecoding (file, factor);
    EXPECT_EQ (loaded.getNumChannels(), 2);
    EXPECT_EQ (loaded.getNumSamples(), 44100);
    // The file holds 16-bit samples, so -0.25 comes back rounded; the tolerance is about three
    // steps of 1/32768.
    EXPECT_NEAR (loaded.getSample (1, 500), -0.25f, 1.0e-4f);
    EXPECT_GT (factor, 0.0);

    // The elapsed time is in milliseconds: 44100 samples at 44100 Hz last 1000 ms, and 1000 / 10
    // is 100.
    EXPECT_DOUBLE_EQ (CodecDebug::computeRealtimeFactor (44100, 44100.0, 10.0), 100.0);
    EXPECT_EQ (CodecDebug::formatPerformanceMessage (100.0), "PCM Decoding Performance: 100.0x realtime");

    // Errors are thrown as juce::String, which a handler for std::exception would not catch. The
    // empty result stands for no exception and so fails the comparisons below.
    auto thrown = [] (const juce::File& f)
    {
        try
        {
            double x;
            CodecDebug::benchmarkDecoding (f, x);
        }
        catch (const juce::String& s)
        {
            return s;
        }
        return juce::String();
    };

    // The path exists but is a folder, which gets the same message as a missing file.
    EXPECT_EQ (thrown (dumps.tmp.dir), "File " + dumps.tmp.dir.getFullPathName() + " does not exist");
    const auto text = dumps.tmp.dir.getChildFile ("notes.txt");
    text.replaceWithText ("not audio at all, just words");
    EXPECT_EQ (thrown (text), "File " + text.getFullPathName() + " can not be opened");
}
} // namespace codecDebugTest
