// Byte layouts the writer produces, checked against streams built by hand (the random check
// words are compared by their relation only).
#include "codec/zorv/DiffInterpolation.h"
#include "codec/zorv/ZorvEncoder.h"
#include "codec/zorv/ZorvHeader.h"
#include "tests/codec/zorv/ZorvTestHelpers.h"

#include <gtest/gtest.h>

namespace zorvEncoderTest
{

using namespace zorv;
using namespace zorv::test;

namespace
{
const uint8_t* bytesOf (const juce::MemoryBlock& b) { return static_cast<const uint8_t*> (b.getData()); }

uint32_t wordAt (const juce::MemoryBlock& b, size_t pos)
{
    return juce::ByteOrder::littleEndianInt (bytesOf (b) + pos);
}

/** Compares two streams, treating 4-byte check words at the given positions as equal when both
    are valid. */
void expectSameStream (const juce::MemoryBlock& actual, const juce::MemoryBlock& expected, std::vector<size_t> checkWordPositions)
{
    // Equal sizes come first because the same positions are cleared in both copies. A failed
    // ASSERT leaves only this helper, and the calling test runs on.
    ASSERT_EQ (actual.getSize(), expected.getSize());
    juce::MemoryBlock a (actual), e (expected);
    for (auto pos : checkWordPositions)
    {
        // Only the actual stream's word is tested, since the expected one is a zero written by
        // hand. Both are then cleared so that the byte loop cannot trip over them.
        ASSERT_TRUE (ZorvHeader::isValidCheckWord (wordAt (a, pos))) << "check word at " << pos;
        std::memset (static_cast<uint8_t*> (a.getData()) + pos, 0, 4);
        std::memset (static_cast<uint8_t*> (e.getData()) + pos, 0, 4);
    }
    for (size_t i = 0; i < a.getSize(); ++i)
        ASSERT_EQ (bytesOf (a)[i], bytesOf (e)[i]) << "byte " << i;
}

// Builds the stream header: a 4-byte check word at byte 1 (left 0), rate index and channel count
// packed into byte 6, the block count at 7 and one 4-byte offset per block from 11. Its size is
// therefore 11 + 4 * blocks.
juce::MemoryBlock header (int channels, std::vector<uint32_t> offsets, uint8_t rateIndex = 0)
{
    juce::MemoryOutputStream out;
    out.writeByte (3);
    out.writeInt (0);
    out.writeByte (0);
    out.writeByte ((char) ((rateIndex << 6) | (channels << 2) | 1));
    out.writeInt ((int) offsets.size());
    for (auto o : offsets)
        out.writeInt ((int) o);
    return out.getMemoryBlock();
}
} // namespace

TEST (ZorvEncoder, SilentStereoBlockIsFourEmptySubBlocksPerChannel)
{
    const auto stream = encodeWithWriter (makeInt16Buffer (2, 4096, [] (int, int) { return 0; }));

    juce::MemoryOutputStream expected;
    expected << header (2, { 0 });
    for (int c = 0; c < 2; ++c)
    {
        expected.writeInt (0); // normalisation field
        expected.writeInt (0); // check word
        // A silent quarter is a sub-block of width 0: a flag byte and a count, with no data after
        // them, so 3 bytes.
        for (int s = 0; s < 4; ++s)
        {
            expected.writeByte (0x20);
            expected.writeShort (1024);
        }
    }
    // 15-byte header, then 20 bytes per channel-block.
    expectSameStream (stream, expected.getMemoryBlock(), { 1, 15 + 4, 15 + 20 + 4 });
}

TEST (ZorvEncoder, ShortLastBlockIsPaddedWithAZeroSubBlock)
{
    // 4100 samples stereo: block 1 holds 4 samples per channel and a zero sub-block for the rest.
    const auto buffer = makeInt16Buffer (2, 4100, [] (int c, int i) { return i >= 4096 ? (c == 0 ? i - 4096 : -(i - 4096)) : 0; });
    const auto stream = encodeWithWriter (buffer);

    PackerTable table;
    const uint32_t silentChannelBlock = 20;
    juce::MemoryOutputStream expected;
    // Offsets count from the end of the header: the second block starts after two silent
    // channel-blocks of 20 bytes, at 40.
    expected << header (2, { 0, 2 * silentChannelBlock });
    for (int c = 0; c < 2; ++c)
    {
        expected.writeInt (0);
        expected.writeInt (0);
        for (int s = 0; s < 4; ++s)
        {
            expected.writeByte (0x20);
            expected.writeShort (1024);
        }
    }
    const int16_t last[2][4] = { { 0, 1, 2, 3 }, { 0, -1, -2, -3 } };
    for (int c = 0; c < 2; ++c)
    {
        expected.writeInt (0);
        expected.writeInt (0);
        // The width comes from the packer table rather than from a number fixed here, so the
        // expected bytes follow the table.
        auto* p = table.getPackerForValues (last[c], 4);
        expected.writeByte ((char) (0x20 | p->getBitWidth()));
        expected.writeShort (4);
        std::vector<uint8_t> packed ((size_t) p->getNumBytesForValues (4), 0);
        p->compress (packed.data(), last[c], 4);
        expected.write (packed.data(), packed.size());
        expected.writeByte (0x20);
        expected.writeShort (4092);
    }

    const size_t h = 19; // 11 + 4 * 2
    const size_t b1 = h + 2 * silentChannelBlock;
    // Halving is valid because both channel-blocks have the same size: four values each, one
    // channel being the other negated.
    const size_t lastBlockSize = (expected.getDataSize() - b1) / 2;
    expectSameStream (stream, expected.getMemoryBlock(), { 1, h + 4, h + 24, b1 + 4, b1 + lastBlockSize + 4 });
}

TEST (ZorvEncoder, FullScaleNoiseFallsBackToRawSamples)
{
    juce::Random r (9);
    const auto buffer = makeInt16Buffer (1, 4096, [&] (int, int) { return r.nextInt (65535) - 32767; });
    const auto stream = encodeWithWriter (buffer);

    // One sub-block covers the whole block instead of four quarters: 15 bytes of header, 8 of
    // channel-block fields, 3 of sub-block header and 4096 * 2 of samples.
    ASSERT_EQ (stream.getSize(), 15u + 8 + 3 + 8192);
    const auto* b = bytesOf (stream);
    EXPECT_EQ (b[15 + 8], 0x30);
    EXPECT_EQ (b[15 + 9] | (b[15 + 10] << 8), 4096);
    for (int i = 0; i < 4096; i += 97)
        EXPECT_EQ ((int16_t) (b[15 + 11 + 2 * i] | (b[15 + 12 + 2 * i] << 8)), (int16_t) std::lround (buffer.getSample (0, i) * 32767.0f));
}

TEST (ZorvEncoder, SmoothSignalsUseTheDiffFormAndQuietBlocksNeverDo)
{
    // A slow ramp: the Diff estimate is far below the plain size; an exactly linear run leaves no
    // residuals at all.
    const auto ramp = makeInt16Buffer (1, 4096, [] (int, int i) { return i * 4 - 8000; });
    const auto stream = encodeWithWriter (ramp);
    const auto* b = bytesOf (stream);
    // The first sub-block follows the 15-byte header and the 8 bytes of channel-block fields. The
    // loop then steps from one sub-block to the next by computed size.
    size_t pos = 15 + 8;
    for (int s = 0; s < 4; ++s)
    {
        ASSERT_EQ (b[pos] & 0xC0, 0xC0) << "sub-block " << s;
        const int l = b[pos + 1] | (b[pos + 2] << 8);
        EXPECT_EQ (l & 0x1F, 10);
        EXPECT_EQ ((l >> 8) & 0x1F, 0); // no residuals
        PackerTable t;
        // With no residuals, only the 3 header bytes and 257 packed anchors are skipped. A wrong
        // size would send the next pass to the wrong byte, and the final position must equal the
        // stream size.
        pos += 3 + (size_t) t.getNumBytesForWidth (b[pos] & 0x1F, 257);
    }
    EXPECT_EQ (pos, stream.getSize());

    // Bit depth 4 or less: plain sub-blocks only.
    const auto quiet = makeInt16Buffer (1, 4096, [] (int, int i) { return (i % 15) - 7; });
    // Values from -7 to 7 fit in 4 signed bits, so each quarter's 1024 samples pack into 512
    // bytes.
    const auto q = encodeWithWriter (quiet);
    EXPECT_EQ (bytesOf (q)[15 + 8], 0x20 | 4);
    EXPECT_EQ (q.getSize(), 15u + 8 + 4 * (3 + 512));
}

TEST (ZorvEncoder, PlainWhenTheDiffEstimateEqualsThePlainSize)
{
    ZorvEncoder encoder;
    encoder.setOptions (ZorvEncoder::getWriterOptions());
    // Alternating full-range values: interpolation helps nothing, both sizes are 16-bit sized.
    std::vector<int16_t> x (1024);
    juce::Random r (2);
    for (auto& v : x)
        v = (int16_t) (r.nextInt (65535) - 32767);
    PackerTable t;
    const int plain = t.getNumBytesForWidth (16, 1024);
    // At 16 bits the split saves nothing: 257 anchors and 767 residuals are again 1024 values, so
    // the two sizes tie.
    const int estimate = encoder.estimateDiffSize (x.data(), 1024, 16);
    EXPECT_EQ (estimate, t.getNumBytesForWidth (16, 257) + t.getNumBytesForWidth (16, 767));
    EXPECT_EQ (estimate, plain);

    std::vector<int16_t> block (4096);
    // Each quarter repeats the same 1024 values, so the tie holds in all four and the encoder has
    // to settle for the plain form.
    for (int i = 0; i < 4096; ++i)
        block[(size_t) i] = x[(size_t) (i % 1024)];
    const auto packed = encoder.compressBlock (block.data());
    EXPECT_EQ (static_cast<const uint8_t*> (packed.getData())[0], 0x20 | 16);
}

TEST (ZorvEncoder, PerQuarterNormalisationShifts)
{
    ZorvEncoder encoder;
    auto options = ZorvEncoder::getWriterOptions();
    options.normalisationMode = 2;
    encoder.setOptions (options);

    // Quarters of bit depth 12 (shift 4), 13 (3 is below the threshold: 0), silent, and 16.
    std::vector<float> samples (4096, 0.0f);
    // One sample sets the peak of its quarter. 2000 needs 12 signed bits, giving a shift of 16 -
    // 12 = 4; 4000 needs 13, giving 3; 30000 needs all 16, giving 0.
    samples[10] = 2000.0f / 32767.0f;
    samples[1024 + 10] = 4000.0f / 32767.0f;
    samples[3072 + 10] = 30000.0f / 32767.0f;

    juce::MemoryOutputStream out;
    ASSERT_TRUE (encoder.encodeBlock (samples.data(), out));
    // The first quarter's shift of 4 sits in the lowest bits of the normalisation field, and the
    // other three quarters add 0.
    EXPECT_EQ (wordAt (out.getMemoryBlock(), 0), 0x00000004u);
}

TEST (ZorvEncoder, DiffResidualsReconstructExactly)
{
    juce::Random r (4);
    std::vector<int16_t> x (1024), anchors (257), residuals (767), y (1024), back (1024);
    for (int i = 0; i < 1024; ++i)
        x[(size_t) i] = (int16_t) (std::lround (9000.0 * std::sin (i * 0.05)) + r.nextInt (21) - 10);

    diff::gatherAnchors (anchors.data(), x.data(), 1024);
    // Null residuals give the bare interpolation between anchors. The residuals are taken against
    // exactly that curve, so the decoding side must interpolate identically or x does not come
    // back.
    diff::reconstructScalar (y.data(), anchors.data(), nullptr, 1024);
    diff::computeResiduals (residuals.data(), y.data(), x.data(), 1024);
    diff::reconstruct (back.data(), anchors.data(), residuals.data(), 1024);
    EXPECT_EQ (back, x);

    // Vector and scalar interpolation agree bit for bit, with and without residuals.
    for (int n : { 32, 64, 128, 1024, 4096 })
    {
        // Anchors and residuals together always make n values: for n = 32 that is 9 + 23, for 1024
        // it is 257 + 767.
        std::vector<int16_t> a ((size_t) n / 4 + 1), res ((size_t) (n - n / 4 - 1)), s ((size_t) n), v ((size_t) n);
        // The full 16-bit range is used, so the two versions must also agree on extreme
        // neighbouring values, not just on smooth signals.
        for (auto& e : a) e = (int16_t) (r.nextInt (65536) - 32768);
        for (auto& e : res) e = (int16_t) (r.nextInt (65536) - 32768);
        for (const int16_t* rp : { (const int16_t*) nullptr, (const int16_t*) res.data() })
        {
            diff::reconstructScalar (s.data(), a.data(), rp, n);
            diff::reconstructVector (v.data(), a.data(), rp, n);
            ASSERT_EQ (s, v) << n;
        }
    }
}
} // namespace zorvEncoderTest
