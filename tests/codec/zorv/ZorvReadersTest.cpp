/*
 * Reads encoded files back through a memory-mapped reader, and through a reader that presents one
 * range of another reader as a complete source. Each test stores a known signal in a temporary
 * folder, opens it with mapped() and compares the samples that come back with the input. A mapped
 * reader must be given a mapping before its reads succeed. The section reader works on a raw
 * pointer, so its source has to outlive it.
 */
#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/ZorvMemoryMappedAudioFormatReader.h"
#include "codec/zorv/ZorvSubSectionReader.h"
#include "tests/codec/zorv/ZorvTestHelpers.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace zorvReadersTest
{

using namespace zorv;
using namespace zorv::test;

namespace
{
juce::File writeFile (const juce::File& f, const juce::MemoryBlock& data)
{
    f.replaceWithData (data.getData(), data.getSize());
    return f;
}

// The caller owns the reader. A null from the format stays null through the static cast.
std::unique_ptr<ZorvMemoryMappedAudioFormatReader> mapped (const juce::File& f)
{
    OvraLosslessAudioFormat format;
    return std::unique_ptr<ZorvMemoryMappedAudioFormatReader> (
        static_cast<ZorvMemoryMappedAudioFormatReader*> (format.createMemoryMappedReader (f)));
}
} // namespace

TEST (ZorvMemoryMappedReader, MapsWholeMonolithsAndDecodesFromTheMapping)
{
    ovra::test::ScopedTempDir tmp;
    const auto input = makeSignal (2, 3 * 4096 - 50, 12);
    const auto file = writeFile (tmp.dir.getChildFile ("a.pfv1"), encodeWithWriter (input));

    auto reader = mapped (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_FALSE (reader->isUncompressed());

    juce::AudioBuffer<float> b (2, 100);
    EXPECT_FALSE (reader->read (&b, 0, 100, 0, true, true)); // nothing mapped yet

    ASSERT_TRUE (reader->mapEntireFile());
    // The 12238 input samples fill two blocks and part of a third, so the length is rounded up to
    // 3 * 4096 = 12288.
    EXPECT_EQ (reader->getMappedSection(), juce::Range<juce::int64> (0, 12288));
    EXPECT_EQ (reader->getDataStart(), reader->getDecoder().getHeader().getHeaderSize());

    reader->setTargetAudioDataType (false);
    // Samples 8000 to 8299 span the block boundary at 8192, so the output of two blocks has to
    // join without a gap.
    const auto out = readInt16 (*reader, 8000, 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (out[1][(size_t) i], expected16 (input, 1, 8000 + i));

    // A part of the file: block 1 only; block 0 is then not readable.
    ASSERT_TRUE (reader->mapSectionOfFile ({ 5000, 6000 }));
    // Sample 5000 lies in the block from 4096 to 8191. Mapping works in whole blocks, so the start
    // moves down to 4096.
    EXPECT_EQ (reader->getMappedSection().getStart(), 4096);
    const auto part = readInt16 (*reader, 5000, 100);
    EXPECT_EQ (part[0][10], expected16 (input, 0, 5010));
    std::vector<int> l (10), r (10);
    int* dest[] = { l.data(), r.data(), nullptr };
    EXPECT_FALSE (reader->read (dest, 2, 100, 10, false));
}

TEST (ZorvSubSectionReader, ReadsOneSampleOfAMonolith)
{
    ovra::test::ScopedTempDir tmp;
    const auto input = makeSignal (2, 20000, 13);
    const auto file = writeFile (tmp.dir.getChildFile ("m.pfv2"), encodeWithWriter (input));
    auto source = mapped (file);
    ASSERT_TRUE (source->mapEntireFile());
    source->setTargetAudioDataType (false);

    ZorvSubSectionReader section (source.get(), 10000, 5000);
    EXPECT_EQ (section.lengthInSamples, 5000);
    // The 20000 samples occupy five blocks, 20480 samples with padding. A longer request is cut to
    // the 480 that are left, and a start past the end gives length 0, not a negative one.
    EXPECT_EQ (ZorvSubSectionReader (source.get(), 20000, 100000).lengthInSamples, 20480 - 20000);
    EXPECT_EQ (ZorvSubSectionReader (source.get(), 30000, 100).lengthInSamples, 0);

    CodecSampleBuffer target (false, 2, 4096);
    ASSERT_TRUE (section.readIntoSampleBuffer (target, 0, 4096, 0));
    // Section sample 0 is source sample 10000, in block 2, and the last one read is 14095, in
    // block 3. The decoder therefore stops at the end of block 3, at 16384.
    EXPECT_EQ (source->getDecoder().getPosition(), 4 * 4096); // blocks 2 and 3
    for (int i = 0; i < 4096; i += 13)
    {
        ASSERT_EQ (static_cast<const int16_t*> (target.getReadPointer (0))[i], expected16 (input, 0, 10000 + i));
        ASSERT_EQ (static_cast<const int16_t*> (target.getReadPointer (1))[i], expected16 (input, 1, 10000 + i));
    }
    EXPECT_FALSE (target.isMonoBuffer());

    // Reads stay inside the section: the part beyond its end is silence.
    CodecSampleBuffer tail (false, 2, 200);
    ASSERT_TRUE (section.readIntoSampleBuffer (tail, 0, 200, 4900));
    // Index 99 is section sample 4999, the last one. The source does have a sample 15000, but it
    // lies outside the section, so index 100 must be 0.
    EXPECT_EQ (static_cast<const int16_t*> (tail.getReadPointer (0))[99], expected16 (input, 0, 14999));
    EXPECT_EQ (static_cast<const int16_t*> (tail.getReadPointer (0))[100], 0);

    const auto viaJuce = readInt16 (section, 4990, 20);
    EXPECT_EQ (viaJuce[0][9], expected16 (input, 0, 14999));
    EXPECT_EQ (viaJuce[0][10], 0);
}

TEST (ZorvSubSectionReader, MonoSourcesFillStereoTargets)
{
    ovra::test::ScopedTempDir tmp;

    // Uncompressed mono: both channels get the samples; the target is not marked mono.
    juce::MemoryOutputStream raw;
    raw.writeByte (1);
    for (int i = 0; i < 300; ++i)
        raw.writeShort ((short) (i * 3 - 400));
    const auto rawFile = writeFile (tmp.dir.getChildFile ("u.pfv1"), raw.getMemoryBlock());
    auto rawSource = mapped (rawFile);
    ASSERT_NE (rawSource, nullptr);
    ASSERT_TRUE (rawSource->mapEntireFile());
    ZorvSubSectionReader rawSection (rawSource.get(), 100, 100);
    CodecSampleBuffer t1 (false, 2, 50);
    t1.setMono (false);
    ASSERT_TRUE (rawSection.readIntoSampleBuffer (t1, 0, 50, 10));
    // Section start 100 plus read start 10 gives source sample 110, with value -70. Index 49 is
    // sample 159, with value 77.
    EXPECT_EQ (static_cast<const int16_t*> (t1.getReadPointer (0))[0], 110 * 3 - 400);
    EXPECT_EQ (static_cast<const int16_t*> (t1.getReadPointer (1))[49], 159 * 3 - 400);
    EXPECT_FALSE (t1.isMonoBuffer());

    // The same through a stream reader.
    OvraLosslessAudioFormat format;
    // The reader takes over the stream, hence release(). The true flag has the stream deleted if
    // no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> streamReader (format.createReaderFor (rawFile.createInputStream().release(), true));
    ZorvSubSectionReader streamSection (streamReader.get(), 100, 100);
    CodecSampleBuffer t2 (false, 2, 50);
    ASSERT_TRUE (streamSection.readIntoSampleBuffer (t2, 0, 50, 10));
    EXPECT_EQ (static_cast<const int16_t*> (t2.getReadPointer (1))[0], 110 * 3 - 400);

    // Compressed mono marks the target mono.
    const auto input = makeSignal (1, 5000, 14);
    const auto file = writeFile (tmp.dir.getChildFile ("c.pfv1"), encodeWithWriter (input));
    auto source = mapped (file);
    ASSERT_TRUE (source->mapEntireFile());
    ZorvSubSectionReader section (source.get(), 0, 5000);
    CodecSampleBuffer t3 (false, 2, 100);
    // Cleared first, so that a set flag afterwards can only come from the read.
    t3.setMono (false);
    ASSERT_TRUE (section.readIntoSampleBuffer (t3, 0, 100, 4050));
    EXPECT_TRUE (t3.isMonoBuffer());
    // Index 60 is sample 4110, past the block boundary at 4096. In a buffer marked mono the right
    // pointer must give the samples of the single channel.
    EXPECT_EQ (static_cast<const int16_t*> (t3.getReadPointer (1))[60], expected16 (input, 0, 4110));
}
} // namespace zorvReadersTest
