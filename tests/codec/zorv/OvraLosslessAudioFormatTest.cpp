/*
 * Encodes 16-bit audio through the JUCE format classes and decodes it again from memory or from a
 * file. The writer gathers samples into blocks of 4096, pads the last one when flushed and then
 * takes no more; the reader decodes whole blocks, so lengths come out as multiples of 4096. The
 * tests compare decoded samples with the input for many starts and piece sizes. They also cover
 * the uncompressed form, the temporary file for large outputs and the decoder's direct reads into
 * sample buffers.
 */
#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/OvraLosslessAudioFormatWriter.h"
#include "tests/codec/zorv/ZorvTestHelpers.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

namespace ovraLosslessAudioFormatTest
{

using namespace zorv;
using namespace zorv::test;

TEST (OvraLosslessAudioFormat, RecognisesItsExtensions)
{
    OvraLosslessAudioFormat f;
    EXPECT_EQ (f.getFormatName(), "ZORV");
    EXPECT_TRUE (f.canHandleFile (juce::File ("/tmp/a.zorv")));
    EXPECT_TRUE (f.canHandleFile (juce::File ("/tmp/a.pfv3")));
    // Extensions are matched with regard to case, so .ZORV is refused.
    EXPECT_FALSE (f.canHandleFile (juce::File ("/tmp/a.ZORV")));
    EXPECT_FALSE (f.canHandleFile (juce::File ("/tmp/a.wav")));
    EXPECT_EQ (f.getQualityOptions(), juce::StringArray ("EncodeMode"));
    EXPECT_EQ (f.getPossibleBitDepths(), juce::Array<int> (16));
}

TEST (OvraLosslessAudioFormat, RoundTripGivesThe16BitInputBackFromAnyStart)
{
    for (int channels : { 1, 2 })
    {
        // Loud, quiet, smooth and noisy passages, so every packer and both forms appear.
        juce::Random r (channels);
        // 21714 samples fill five blocks and part of a sixth, so the reader reports 6 * 4096 =
        // 24576.
        const int n = 5 * 4096 + 1234;
        const auto input = makeInt16Buffer (channels, n, [&] (int c, int i)
        {
            const int section = i / 4096;
            const double t = i / 44100.0;
            switch (section)
            {
                case 0: return (int) std::lround (20000 * std::sin (t * 2000 + c));
                case 1: return r.nextInt (9) - 4;
                // The noise runs from -32767 to 32767 and leaves out -32768.
                case 2: return r.nextInt (65535) - 32767;
                case 3: return (int) std::lround (300 * std::sin (t * 300)) + r.nextInt (3);
                default: return (int) std::lround (8000 * std::sin (t * 5000)) + r.nextInt (201) - 100;
            }
        });

        const auto stream = encodeWithWriter (input);
        auto reader = makeReader (stream);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, (unsigned int) channels);
        EXPECT_EQ (reader->lengthInSamples, 6 * 4096);

        // The starts lie at and next to block borders: 4095 and 20479 are the last samples of
        // their blocks. One reader serves them all, so start 1 goes back after 0 to 2999 were
        // read. The read at 24000 is cut to 576 samples and lies wholly in the padding after the
        // input.
        for (juce::int64 start : { 0, 1, 4095, 4096, 5000, 9000, 20479, 24000 })
        {
            const int count = (int) juce::jmin ((juce::int64) 3000, 6 * 4096 - start);
            const auto out = readInt16 (*reader, start, count);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ (out[(size_t) c][(size_t) i], expected16 (input, c, (int) start + i))
                        << "channels " << channels << " start " << start << " i " << i;
        }

        // Floats come out as v * (1/32767).
        juce::AudioBuffer<float> f (channels, 100);
        reader->read (&f, 0, 100, 7000, true, true);
        EXPECT_EQ (f.getSample (0, 3), (float) expected16 (input, 0, 7003) * (1.0f / 32767.0f));
    }
}

TEST (OvraLosslessAudioFormat, WritesInPiecesGiveTheSameStreamAsOneWrite)
{
    // Pieces that do not end on block boundaries are carried over, never padded inside.
    const auto input = makeSignal (2, 3 * 4096 + 500, 3);
    const auto whole = encodeWithWriter (input);
    // The first three pieces fill exactly one block, the fourth is one sample longer than a block,
    // and all six add up to the 12788 samples of the input.
    const auto pieces = encodeWithWriter (input, 44100.0, {}, { 1000, 3000, 96, 4097, 4000, 595 });
    // Sizes are compared here and the content after decoding, because the check words keep the
    // bytes from being equal.
    ASSERT_EQ (whole.getSize(), pieces.getSize());

    auto a = makeReader (whole), b = makeReader (pieces);
    EXPECT_EQ (a->lengthInSamples, b->lengthInSamples);
    const auto x = readInt16 (*a, 0, (int) a->lengthInSamples), y = readInt16 (*b, 0, (int) b->lengthInSamples);
    EXPECT_EQ (x, y);
    for (int i = 0; i < input.getNumSamples(); i += 7)
        ASSERT_EQ (y[1][(size_t) i], expected16 (input, 1, i));
}

TEST (OvraLosslessAudioFormat, EncodeModeDoesNotChangeTheStreamAndFlushWritesOnce)
{
    const auto input = makeSignal (1, 5000, 4);
    juce::StringPairArray block;
    block.set ("EncodeMode", "Block");
    const auto a = encodeWithWriter (input), b = encodeWithWriter (input, 44100.0, block);
    ASSERT_EQ (a.getSize(), b.getSize());
    // Equal apart from the check words: decode both.
    EXPECT_EQ (readInt16 (*makeReader (a), 0, 8192), readInt16 (*makeReader (b), 0, 8192));

    juce::MemoryBlock out;
    OvraLosslessAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (out, false), 44100, 1, 16, block, 0));
    EXPECT_EQ (static_cast<OvraLosslessAudioFormatWriter&> (*writer).getEncodeMode(), 0);
    writer->writeFromAudioSampleBuffer (input, 0, 5000);
    // This flush pads the 904 samples left over after the first block and ends the stream. Another
    // flush succeeds without adding a byte, later writes are refused, and destroying the writer
    // adds nothing either.
    EXPECT_TRUE (writer->flush());
    const auto size = out.getSize();
    EXPECT_TRUE (writer->flush());
    EXPECT_EQ (out.getSize(), size);
    EXPECT_FALSE (writer->writeFromAudioSampleBuffer (input, 0, 10));
    writer.reset();
    EXPECT_EQ (out.getSize(), size);

    // Refused writers leave the stream with the caller (JUCE's rule).
    juce::MemoryOutputStream unused;
    // Three channels are refused. The stream is a local object, so a refusal that deleted it would
    // break the program.
    EXPECT_EQ (format.createWriterFor (&unused, 44100, 3, 16, {}, 0), nullptr);
}

TEST (OvraLosslessAudioFormat, UncompressedWriterFollowsTheChannelsItIsGiven)
{
    juce::MemoryBlock out;
    {
        OvraLosslessAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (out, false), 44100, 2, 16, {}, 0));
        auto options = ZorvEncoder::getWriterOptions();
        options.compress = false;
        // The options are set before the first write, so they hold for the whole stream. The
        // writer was opened for two channels but is handed a mono buffer.
        static_cast<OvraLosslessAudioFormatWriter&> (*writer).setOptions (options);
        const auto mono = makeInt16Buffer (1, 3, [] (int, int i) { return i * 100 - 100; });
        writer->writeFromAudioSampleBuffer (mono, 0, 3);
    }
    // One leading byte and three samples of two bytes make seven. The writer's scope has to end
    // first, so that everything has reached out.
    ASSERT_EQ (out.getSize(), 7u);
    EXPECT_EQ (static_cast<const uint8_t*> (out.getData())[0], 1);
    auto reader = makeReader (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (readInt16 (*reader, 0, 3)[0], (std::vector<int> { -100, 0, 100 }));
}

TEST (OvraLosslessAudioFormat, PreallocationPlan)
{
    // The estimate is two thirds of the raw 16-bit size: 403000000 * 2 * 2 * 2 / 3 is 1074666666,
    // with the fraction dropped. The second request would come to about 1.6 billion bytes and is
    // answered with -1, meaning no reservation in memory.
    EXPECT_EQ (OvraLosslessAudioFormatWriter::getBytesToReserve (403000000, 2), 1074666666);
    EXPECT_EQ (OvraLosslessAudioFormatWriter::getBytesToReserve (604000000, 2), -1);
}

TEST (OvraLosslessAudioFormat, LargeStreamsGoThroughATemporaryFileNextToTheOutput)
{
    ovra::test::ScopedTempDir tmp;
    const auto target = tmp.dir.getChildFile ("big.zorv");
    const auto input = makeSignal (2, 10000, 8);
    {
        OvraLosslessAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (target.createOutputStream().release(), 44100, 2, 16, {}, 0));
        auto& w = static_cast<OvraLosslessAudioFormatWriter&> (*writer);
        // The large length is just announced, before the first write; it is enough to switch to
        // the temporary file, so the test itself writes 10000 samples.
        w.preallocateMemory (604000000, 2);
        EXPECT_TRUE (w.usesTemporaryFile());
        writer->writeFromAudioSampleBuffer (input, 0, 10000);
        // While writing, the output and the temporary file lie side by side; flush leaves the
        // output alone in the folder.
        EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles), 2);
        EXPECT_TRUE (writer->flush());
        EXPECT_EQ (tmp.dir.getNumberOfChildFiles (juce::File::findFiles), 1);
    }
    auto reader = std::unique_ptr<juce::AudioFormatReader> (OvraLosslessAudioFormat().createReaderFor (target.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    const auto out = readInt16 (*reader, 9990, 10);
    EXPECT_EQ (out[0][5], expected16 (input, 0, 9995));
}

TEST (OvraLosslessAudioFormat, DecoderSeeksOnlyWhenAReadDoesNotContinue)
{
    const auto input = makeSignal (2, 3 * 4096, 5);
    const auto stream = encodeWithWriter (input);
    auto reader = makeReader (stream);
    auto& decoder = static_cast<OvraLosslessAudioFormatReader&> (*reader).getDecoder();

    readInt16 (*reader, 5000, 100);
    // Samples 5000 to 5099 lie in the second block, which is decoded whole, so the decoder stands
    // at 8192, where the third block begins. Reading on from there moves it to 12288, and the read
    // at 5100 has to go back.
    EXPECT_EQ (decoder.getPosition(), 8192);
    const auto before = reader->input->getPosition();
    EXPECT_EQ (before, decoder.getHeader().getOffsetForSample (8192, true));
    readInt16 (*reader, 8192, 10);
    EXPECT_EQ (decoder.getPosition(), 12288);
    const auto back = readInt16 (*reader, 5100, 10);
    EXPECT_EQ (back[0][0], expected16 (input, 0, 5100));

    // Past the end: silence.
    const auto past = readInt16 (*reader, 12280, 100);
    // The input is exactly three blocks long, so index 7 is its last sample, 12287, and index 8 is
    // the first one past the end.
    EXPECT_EQ (past[1][7], expected16 (input, 1, 12287));
    EXPECT_EQ (past[1][8], 0);
    EXPECT_EQ (past[1][99], 0);
}

TEST (OvraLosslessAudioFormat, ReadIntoSampleBufferHandlesNegativeStartsOffsetsAndShortTargets)
{
    const auto input = makeSignal (2, 9000, 6);
    const auto stream = encodeWithWriter (input);
    auto reader = makeReader (stream);
    auto& decoder = static_cast<OvraLosslessAudioFormatReader&> (*reader).getDecoder();

    CodecSampleBuffer target (false, 2, 200);
    auto* l = static_cast<int16_t*> (target.getWritePointer (0));
    std::fill (l, l + 200, (int16_t) 99);
    // The arguments after the channel count are the target offset, the source start and the
    // length. Ten frames lie before sample 0, so frames 50 to 59 are silenced, frame 60 gets
    // sample 0 and frame 149 gets sample 89. The filler 99 on both sides shows that nothing
    // outside the request is touched.
    ASSERT_TRUE (decoder.readIntoSampleBuffer (target, 2, 50, -10, 100));
    EXPECT_EQ (l[49], 99);
    EXPECT_EQ (l[50], 0);
    EXPECT_EQ (l[59], 0);
    EXPECT_EQ (l[60], expected16 (input, 0, 0));
    EXPECT_EQ (l[149], expected16 (input, 0, 89));
    EXPECT_EQ (l[150], 99);

    // A target shorter than the request stops at its end.
    CodecSampleBuffer small (false, 2, 30);
    ASSERT_TRUE (decoder.readIntoSampleBuffer (small, 2, 0, 4090, 100));
    // 30 of the 100 requested frames fit; the last is 4090 + 29 = 4119, past the block border at
    // 4096.
    EXPECT_EQ (static_cast<const int16_t*> (small.getReadPointer (1))[29], expected16 (input, 1, 4119));

    // Float targets get the float conversion, at an offset too.
    CodecSampleBuffer floats (true, 2, 64);
    ASSERT_TRUE (decoder.readIntoSampleBuffer (floats, 2, 32, 100, 32));
    EXPECT_EQ (floats.getFloatBuffer().getSample (1, 32), (float) expected16 (input, 1, 100) * (1.0f / 32767.0f));
    // The frames before the target offset keep their zeros.
    EXPECT_EQ (floats.getFloatBuffer().getSample (1, 0), 0.0f);
}
} // namespace ovraLosslessAudioFormatTest
