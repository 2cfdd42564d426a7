// Hand-made streams with every sub-block form, read through the JUCE reader interface.
#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/OvraLosslessAudioFormatReader.h"
#include "codec/zorv/ZorvHeader.h"
#include "tests/codec/zorv/ZorvTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorvStreamFormatTest
{

using namespace zorv;
using namespace zorv::test;

namespace
{
// Uses EXPECT and an early return because a gtest ASSERT needs a function that returns void.
std::vector<int> decodeMono (const juce::MemoryBlock& stream, juce::int64 start, int n)
{
    auto reader = makeReader (stream);
    EXPECT_NE (reader, nullptr);
    if (reader == nullptr)
        return {};
    return readInt16 (*reader, start, n)[0];
}

/** The interpolation written out independently: floor for early groups, toward zero for the last
    eight, thirds in the final group. */
std::vector<int> interpolate (const std::vector<int16_t>& a, int n)
{
    // Group j runs from anchor j towards anchor j + 1, so n samples need n / 4 + 1 anchors: 9 of
    // them for n = 32.
    std::vector<int> y ((size_t) n);
    const int groups = n / 4;
    for (int j = 0; j < groups - 1; ++j)
    {
        const double a0 = a[(size_t) j], a1 = a[(size_t) j + 1];
        // The roundings differ only for negative sums that do not divide evenly. With a0 = 1 and
        // a1 = -2 the middle sample is -1 / 2, which floor makes -1 and trunc makes 0. For n = 32
        // there are just 8 groups, so j < 0 never holds and every group truncates.
        auto div = [&] (double v, double d) { return (int) (j < groups - 8 ? std::floor (v / d) : std::trunc (v / d)); };
        y[(size_t) (4 * j)] = (int) a0;
        y[(size_t) (4 * j + 1)] = div (a1 + 3 * a0, 4);
        y[(size_t) (4 * j + 2)] = div (a1 + a0, 2);
        y[(size_t) (4 * j + 3)] = div (a0 + 3 * a1, 4);
    }
    // The last group ends exactly on its right anchor, which leaves three steps between the two
    // anchors, not four: p = 0 and q = 9 give 0, 3, 6, 9.
    const double p = a[(size_t) groups - 1], q = a[(size_t) groups];
    y[(size_t) n - 4] = (int) p;
    y[(size_t) n - 3] = (int) std::trunc ((q + 2 * p) / 3);
    y[(size_t) n - 2] = (int) std::trunc ((p + 2 * q) / 3);
    y[(size_t) n - 1] = (int) q;
    return y;
}
} // namespace

TEST (ZorvStreamFormat, PlainFormsRawSilenceDeltaAndRepeat)
{
    // The values run from -1800 to 1863 and the deltas from -3 to 3, so they fit the 12-bit and
    // 4-bit widths used below.
    std::vector<int16_t> raw (100);
    for (int i = 0; i < 100; ++i)
        raw[(size_t) i] = (int16_t) (i * 37 - 1800);
    std::vector<int16_t> delta (100);
    for (int i = 0; i < 100; ++i)
        delta[(size_t) i] = (int16_t) (i % 7 - 3);

    ChannelBlockBuilder cb;
    // The low five bits of each header byte are the bit width. Bit 0x20 marks values that stand by
    // themselves; without it they are added to the reference run. The four counts, 100 + 100 + 100
    // + 3796, must add up to one block of 4096.
    cb.plain (0x20 | 12, raw)                  // raw: becomes the reference run
      .plain (0x00 | 4, delta)                 // delta on the reference
      .plain (0x00, {}, 100)                   // repeat of the reference
      .plain (0x20, {}, 3996 - 200);           // silence to the end of the block

    StreamBuilder sb;
    sb.blocks.push_back (cb.get());
    const auto out = decodeMono (sb.build(), 0, 4096);

    // The third run equals the raw values, not raw plus delta, so a delta run must not replace the
    // reference.
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (out[(size_t) i], raw[(size_t) i]);
        ASSERT_EQ (out[(size_t) i + 100], raw[(size_t) i] + delta[(size_t) i]);
        ASSERT_EQ (out[(size_t) i + 200], raw[(size_t) i]);
    }
    for (int i = 300; i < 4096; ++i)
        ASSERT_EQ (out[(size_t) i], 0);
}

TEST (ZorvStreamFormat, ZeroWidthRawSubBlockIsThreeBytesOfSilence)
{
    ChannelBlockBuilder cb;
    cb.plain (0x20 | 8, { 5, -5, 6, -6 }, 100).plain (0x20, {}, 3996);
    const auto bytes = cb.get();
    // The 8 bytes are the normalisation field and the check word. Then come a 3-byte sub-block
    // header, 100 values of one byte each, and the silent sub-block, which is a header and nothing
    // else.
    EXPECT_EQ (bytes.getSize(), 8u + 3 + 100 + 3);
    StreamBuilder sb;
    sb.blocks.push_back (bytes);
    const auto out = decodeMono (sb.build(), 0, 4096);
    EXPECT_EQ (out[1], -5);
    EXPECT_EQ (out[99], 0);
    EXPECT_EQ (out[4095], 0);
}

TEST (ZorvStreamFormat, DiffSubBlocksInterpolateTheAnchorsAndSubtractResiduals)
{
    juce::Random r (5);
    for (int log2n : { 5, 6, 10, 12 })
    {
        const int n = 1 << log2n;
        std::vector<int16_t> anchors ((size_t) n / 4 + 1);
        for (auto& a : anchors)
            a = (int16_t) (r.nextInt (4001) - 2000); // odd and negative sums exercise both roundings

        // Anchors are stored exactly and get no residual. For n = 32 that leaves 32 - 9 = 23:
        // three for each of the first 7 groups and two for the last one.
        std::vector<int16_t> residuals ((size_t) (n - n / 4 - 1));
        for (auto& v : residuals)
            v = (int16_t) (r.nextInt (15) - 7);

        for (bool withResiduals : { false, true })
        {
            ChannelBlockBuilder cb;
            cb.diffBlock (12, withResiduals ? 4 : 0, log2n, anchors, residuals);
            // The sub-blocks must fill the block exactly. A diff sub-block of 4096 samples does so
            // alone, and smaller ones are followed by silence.
            if (n < 4096)
                cb.plain (0x20, {}, 4096 - n);

            if (! withResiduals)
            {
                // No residual bytes at all when the residual width is 0.
                PackerTable table;
                EXPECT_EQ (cb.get().getSize(), 8u + 3 + (size_t) table.getNumBytesForWidth (12, n / 4 + 1) + (n < 4096 ? 3 : 0));
            }

            StreamBuilder sb;
            sb.blocks.push_back (cb.get());
            const auto out = decodeMono (sb.build(), 0, n);
            auto expected = interpolate (anchors, n);

            if (withResiduals)
            {
                // Residuals are stored in sample order with the anchor positions left out. The
                // decoder subtracts them from the interpolated value, so each stored residual is
                // prediction minus sample.
                size_t k = 0;
                for (int j = 0; j < n / 4 - 1; ++j)
                    for (int m = 1; m <= 3; ++m)
                        expected[(size_t) (4 * j + m)] -= residuals[k++];
                expected[(size_t) n - 3] -= residuals[k++];
                expected[(size_t) n - 2] -= residuals[k++];
                EXPECT_EQ (k, residuals.size());
            }

            ASSERT_EQ (out, expected) << "n " << n << " residuals " << withResiduals;
        }
    }
}

TEST (ZorvStreamFormat, VersionTwoHasNoNormalisationFieldAndStereoFollowsLeftFirst)
{
    StreamBuilder sb;
    sb.version = 2;
    sb.channels = 2;
    // With false the builder leaves out the normalisation field, which has to agree with version 2
    // in the stream header.
    ChannelBlockBuilder left (false), right (false);
    left.plain (0x20 | 16, std::vector<int16_t> (4096, 1000));
    right.plain (0x20 | 16, std::vector<int16_t> (4096, -2000));
    juce::MemoryOutputStream block;
    // One stereo block is the complete left channel-block, with its own check word, followed by
    // the right one. The different constants would show swapped channels.
    block << left.get() << right.get();
    sb.blocks.push_back (block.getMemoryBlock());

    auto reader = makeReader (sb.build());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 4096);
    const auto out = readInt16 (*reader, 4000, 96);
    EXPECT_EQ (out[0][95], 1000);
    EXPECT_EQ (out[1][0], -2000);
}

TEST (ZorvStreamFormat, NormalisedChunksReadBackAtTheirTrueLevel)
{
    // One block whose second quarter is stored raised by 2^4.
    std::vector<int16_t> values (4096, 0);
    // The largest value is 490, well inside the 12-bit width. Index 1024 + 7 is 1031, and 1031 %
    // 50 = 31 gives the 310 checked below.
    for (int i = 0; i < 4096; ++i)
        values[(size_t) i] = (int16_t) ((i % 50) * 10);
    ChannelBlockBuilder cb (true, 0x00000400); // quarter 1: shift 4
    cb.plain (0x20 | 12, values);
    StreamBuilder sb;
    sb.blocks.push_back (cb.get());
    const auto stream = sb.build();

    auto reader = makeReader (stream);
    ASSERT_NE (reader, nullptr);

    // Floats: the shift is undone.
    juce::AudioBuffer<float> f (1, 4096);
    reader->read (&f, 0, 4096, 0, true, false);
    EXPECT_EQ (values[1024 + 7], 310);
    EXPECT_EQ (f.getSample (0, 1024 + 7), 310.0f / (16.0f * 32767.0f));
    // Quarter 0 has no shift, so its samples are scaled by 1 / 32767 alone.
    EXPECT_EQ (f.getSample (0, 7), 70.0f * (1.0f / 32767.0f));

    // 16-bit reads give the true values too, not the raised ones.
    static_cast<OvraLosslessAudioFormatReader&> (*reader).setTargetAudioDataType (false);
    const auto ints = readInt16 (*reader, 0, 4096);
    EXPECT_EQ (ints[0][7], 70);
    EXPECT_EQ (ints[0][1024 + 7], 19);  // round (310 / 16 = 19.4)
    // This case tells rounding from truncation, which would give 30. The 19 above rules out
    // rounding up.
    EXPECT_EQ (ints[0][1024 + 25], 31); // round (490 / 16 = 30.6)

    // The sample buffer keeps the stored values with their map.
    CodecSampleBuffer target (false, 1, 4096);
    auto& decoder = static_cast<OvraLosslessAudioFormatReader&> (*reader).getDecoder();
    // The reads above ran to the end of the block, so this one has to start again at sample 0.
    ASSERT_TRUE (decoder.readIntoSampleBuffer (target, 1, 0, 0, 4096));
    EXPECT_EQ (static_cast<const int16_t*> (target.getReadPointer (0))[1024 + 7], 310);
    // Quarters without a shift get no entry, so the only range listed is the second quarter.
    ASSERT_EQ (target.getNormalisationMap().getNumEntries(), 1);
    EXPECT_EQ (target.getNormalisationMap().getEntry (0).start, 1024);
    EXPECT_EQ (target.getNormalisationMap().getEntry (0).end, 2048);
    EXPECT_EQ (target.getNormalisationMap().getEntry (0).leftAmount, 4);
}

TEST (ZorvStreamFormat, UncompressedStreams)
{
    // Mono, 9 bytes: 4 samples; version 0 with 9 bytes: 2 frames.
    juce::MemoryOutputStream mono;
    // The first byte selects the layout: 1 for mono, 0 for interleaved stereo. No sample rate is
    // stored here, and the reader reports 44100.
    mono.writeByte (1);
    for (short v : { 1, -2, 3, 32767 })
        mono.writeShort (v);
    auto reader = makeReader (mono.getMemoryBlock());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 4);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (readInt16 (*reader, 1, 3)[0], (std::vector<int> { -2, 3, 32767 }));

    juce::MemoryOutputStream stereo;
    stereo.writeByte (0);
    for (short v : { 10, -10, 20, -20 })
        stereo.writeShort (v);
    reader = makeReader (stereo.getMemoryBlock());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 2);
    // Four frames are requested but only two exist, so the last two must come back as zeros.
    const auto s = readInt16 (*reader, 0, 4);
    EXPECT_EQ (s[0], (std::vector<int> { 10, 20, 0, 0 }));
    EXPECT_EQ (s[1], (std::vector<int> { -10, -20, 0, 0 }));
}

TEST (ZorvHeader, CheckWordsAndSampleRates)
{
    // A valid word holds in its upper half the product of the two bytes of its lower half, as in 3
    // * 4 = 12. Zero would satisfy that rule too, yet it must be refused.
    EXPECT_FALSE (ZorvHeader::isValidCheckWord (0));
    EXPECT_TRUE (ZorvHeader::isValidCheckWord ((12u << 16) | (3u * 256 + 4)));
    EXPECT_FALSE (ZorvHeader::isValidCheckWord ((13u << 16) | (3u * 256 + 4)));
    for (int i = 0; i < 200; ++i)
    {
        const auto w = ZorvHeader::createCheckWord();
        ASSERT_TRUE (ZorvHeader::isValidCheckWord (w));
        ASSERT_GE (w & 0xFFFF, 2u);
        ASSERT_LE (w & 0xFFFF, 65534u);
    }

    struct Case { double written; double read; };
    // The header has two bits for the rate, enough for four values. 22050 is not one of them and
    // reads back as 44100.
    for (auto c : { Case { 22050, 44100 }, Case { 44100, 44100 }, Case { 48000, 48000 }, Case { 88200, 88200 }, Case { 96000, 96000 } })
    {
        auto reader = makeReader (encodeWithWriter (makeSignal (1, 100), c.written));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, c.read);
    }

    // A bad check word makes an invalid header and no reader.
    StreamBuilder sb;
    ChannelBlockBuilder cb;
    cb.plain (0x20, {}, 4096);
    sb.blocks.push_back (cb.get());
    auto bytes = sb.build();
    // The check word follows the version byte in little-endian order, so byte 3 is its third byte,
    // 0x0C. The flip makes it 0x4C, which no longer equals 3 * 4.
    static_cast<uint8_t*> (bytes.getData())[3] ^= 0x40;
    EXPECT_EQ (makeReader (bytes), nullptr);

    // makeReader gives only a null for a bad stream. Building the reader directly keeps the
    // object, so its empty state and its error text can be examined.
    OvraLosslessAudioFormatReader direct (new juce::MemoryInputStream (bytes, true));
    EXPECT_EQ (direct.numChannels, 0u);
    EXPECT_EQ (direct.lengthInSamples, 0);
    EXPECT_TRUE (direct.getLastError().contains ("check word"));
}
} // namespace zorvStreamFormatTest
