/*
 * Packs int16 samples into 0 to 16 bits each and reads them back. A packer table picks the packer
 * for a width; that packer states how many bytes a count of values takes, compresses into a zeroed
 * area of that size and decompresses from it. Small inputs are compared with bytes worked out by
 * hand, then random values within the range of a packer go through the whole trip. Last, the
 * scalar and vector unpacking kernels are called directly on the same bytes and must agree.
 */
#include "codec/zorv/BitCompressorKernels.h"
#include "codec/zorv/BitCompressors.h"
#include "codec/zorv/CpuFeatures.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <vector>

namespace bitCompressorsTest
{

using namespace zorv;
using namespace zorv::BitCompressors;

namespace
{
std::vector<uint8_t> pack (uint8_t width, const std::vector<int16_t>& values)
{
    PackerTable table;
    auto* p = table.getPackerForWidth (width);
    std::vector<uint8_t> bytes ((size_t) p->getNumBytesForValues ((int) values.size()), 0xEE);
    std::fill (bytes.begin(), bytes.end(), 0); // callers hand a zeroed area
    p->compress (bytes.data(), values.data(), (int) values.size());
    return bytes;
}

// Draws values a packer of this width can hold. Widths 2 to 14 use a symmetric range: at 6 bits m
// is 31, so values run from -31 to 31 and -32 is left out. Width 1 holds 0 and 1 without a sign,
// and width 16 takes the full int16 range.
std::vector<int16_t> randomInRange (juce::Random& r, int n, int width)
{
    std::vector<int16_t> v ((size_t) n);
    for (auto& x : v)
    {
        if (width == 0) x = 0;
        else if (width == 1) x = (int16_t) r.nextInt (2);
        else if (width == 16) x = (int16_t) (r.nextInt (65536) - 32768);
        else
        {
            const int m = (1 << (width - 1)) - 1;
            x = (int16_t) (r.nextInt (2 * m + 1) - m);
        }
    }
    return v;
}
} // namespace

// The width is the number of magnitude bits plus one for the sign: 127 needs 7 + 1 = 8, 128 needs
// 9. A set of zeros and ones is the exception and fits one bit, but a single -1 raises it to two.
TEST (BitCompressors, RequiredWidthFollowsTheMagnitudeRule)
{
    struct Case { std::vector<int16_t> values; uint8_t width; };
    const Case cases[] = {
        { {}, 0 }, { { 0, 0, 0 }, 0 }, { { 0, 1, 1 }, 1 }, { { 0, -1 }, 2 }, { { 3 }, 3 },
        { { 127 }, 8 }, { { 128 }, 9 }, { { -511, 511 }, 10 }, { { 16383 }, 15 }, { { 16384 }, 16 }, { { -32768 }, 16 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getRequiredBitWidth (c.values.data(), (int) c.values.size()), c.width);

    PackerTable table;
    // Odd widths above 1 have no packer of their own and take the next even one, so index 3 gives
    // 4 and index 15 gives 16.
    const uint8_t packerWidths[17] = { 0, 1, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16 };
    for (uint8_t w = 0; w <= 16; ++w)
        EXPECT_EQ (table.getPackerForWidth (w)->getBitWidth(), packerWidths[w]) << (int) w;
    // A width above 16 is answered with null, not with the widest packer.
    EXPECT_EQ (table.getPackerForWidth (17), nullptr);
    EXPECT_EQ (table.getPackerForWidth (31), nullptr);
    EXPECT_NE (table.getPackerForWidth (3), table.getPackerForWidth (4)); // each entry its own instance
}

// Narrow packers put the first value in the lowest bits: { 1, 0, 1 } sets bits 0 and 2, which is
// 0x05. The four-bit form stores sign and magnitude, so -3 is 8 + 3 = 0xB, where two's complement
// would give 0xD. Width 0 writes nothing, and its decompress fills zeros without needing a source.
TEST (BitCompressors, ByteLayoutsOfTheNarrowPackers)
{
    EXPECT_EQ (pack (1, { 1, 0, 1 }), (std::vector<uint8_t> { 0x05 }));
    EXPECT_EQ (pack (2, { 1, -1, 0, -1 }), (std::vector<uint8_t> { 0xCD }));
    EXPECT_EQ (pack (4, { -3, 5 }), (std::vector<uint8_t> { 0x5B }));
    EXPECT_EQ (pack (4, { -3 }), (std::vector<uint8_t> { 0x0B }));
    EXPECT_EQ (pack (8, { -1, 127 }), (std::vector<uint8_t> { 0xFF, 0x7F }));
    EXPECT_EQ (pack (16, { 1, -2, 3 }), (std::vector<uint8_t> { 0x01, 0x00, 0xFE, 0xFF, 0x03, 0x00 }));
    EXPECT_TRUE (pack (0, { 5, 6, 7 }).empty());

    PackerTable table;
    std::vector<int16_t> out (3, 99);
    table.getPackerForWidth (0)->decompress (out.data(), nullptr, 3);
    EXPECT_EQ (out, (std::vector<int16_t> { 0, 0, 0 }));
}

// A biased code is the value plus 2^(width - 1) - 1, which keeps it from going negative. At ten
// bits zero becomes 0111111111; the first word takes one code and the top six bits of the next,
// 0x7FDF, and is stored low byte first as DF 7F.
TEST (BitCompressors, BiasedPackersWriteMostSignificantBitFirstWords)
{
    // Eight zeros at ten bits: every code is 511.
    EXPECT_EQ (pack (10, std::vector<int16_t> (8, 0)),
               (std::vector<uint8_t> { 0xDF, 0x7F, 0xFD, 0xF7, 0x7F, 0xFF, 0xF7, 0xDF, 0xFF, 0xFD }));

    // Twelve bits, n = 6: one group (6 bytes), two raw tail values, one zero surplus byte.
    const auto twelve = pack (12, { 0, 1, -1, 2047, 0x1234 & 0x7FF, -5 });
    ASSERT_EQ (twelve.size(), 11u);
    // The tail values are plain little-endian int16: 0x1234 & 0x7FF is 0x234, whose low byte is
    // 0x34, and -5 is 0xFFFB, stored as FB FF.
    EXPECT_EQ (twelve[6], 0x34 & 0xFF);
    EXPECT_EQ (twelve[8], 0xFB);
    EXPECT_EQ (twelve[9], 0xFF);
    EXPECT_EQ (twelve[10], 0);
    // Codes 2047, 2048, 2046, 4094 -> words 0x7FF8, 0x00 7F.. built by hand:
    // w0 = u0 << 4 | u1 >> 8 = 0x7FF0 | 0x8 ; w1 = (u1 & 0xFF) << 8 | u2 >> 4 = 0x0000 | 0x7F ;
    // w2 = (u2 & 0xF) << 12 | u3 = 0xE000 | 0xFFE
    EXPECT_EQ (twelve[0], 0xF8); EXPECT_EQ (twelve[1], 0x7F);
    EXPECT_EQ (twelve[2], 0x7F); EXPECT_EQ (twelve[3], 0x00);
    EXPECT_EQ (twelve[4], 0xFE); EXPECT_EQ (twelve[5], 0xEF);
}

// Sizes do not grow steadily with the count. At 14 bits eight values take 14 bytes while seven
// take 26, so an area must be sized for the exact count, not for a larger one or by width times
// count.
TEST (BitCompressors, SizeFormulas)
{
    PackerTable t;
    struct Case { uint8_t width; int n; int bytes; };
    const Case cases[] = {
        { 0, 100, 0 }, { 1, 9, 2 }, { 2, 5, 2 }, { 4, 3, 2 }, { 6, 8, 6 }, { 6, 9, 8 }, { 8, 7, 7 },
        { 10, 8, 10 }, { 10, 3, 9 }, { 12, 6, 11 }, { 12, 5, 8 }, { 14, 8, 14 }, { 14, 7, 26 }, { 16, 3, 6 },
        { 16, 4096, 8192 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (t.getNumBytesForWidth (c.width, c.n), c.bytes) << (int) c.width << " " << c.n;
}

TEST (BitCompressors, EveryPackerRoundTripsInRangeValuesOfAnyLength)
{
    PackerTable table;
    juce::Random r (7);

    for (uint8_t w : { 0, 1, 2, 4, 6, 8, 10, 12, 14, 16 })
    {
        auto* p = table.getPackerForWidth (w);
        for (int n = 0; n < 70; ++n)
        {
            const auto values = randomInRange (r, n, w);
            // Sixteen more bytes than the packer asks for, so a write past its stated size shows
            // up as a nonzero byte.
            std::vector<uint8_t> bytes ((size_t) p->getNumBytesForValues (n) + 16, 0);
            p->compress (bytes.data(), values.data(), n);
            // The surplus after the filled bytes stays zero.
            for (size_t i = (size_t) p->getNumBytesForValues (n); i < bytes.size(); ++i)
                ASSERT_EQ (bytes[i], 0);
            // The spare element gives decompress a real address even when n is 0; it is dropped
            // before the comparison so that both lengths match.
            std::vector<int16_t> back ((size_t) n + 1, 1234);
            p->decompress (back.data(), bytes.data(), n);
            back.pop_back();
            ASSERT_EQ (back, values) << "width " << (int) w << " n " << n;
        }
    }
}

TEST (BitCompressors, VectorAndScalarUnpackingGiveIdenticalValues)
{
    // The check comes before any vector kernel is called, because running unsupported instructions
    // would end the whole test program.
    if (! cpu::hasVectorCodecSupport())
        GTEST_SKIP() << "no SSSE3/SSE4.1 on this processor";

    using Fn = void (*) (int16_t*, const uint8_t*, int32_t) noexcept;
    struct Pair { uint8_t width; Fn scalar; Fn vector; };
    const Pair pairs[] = {
        { 6, kernels::decompressSixBitScalar, kernels::decompressSixBitVector },
        { 10, kernels::decompressTenBitScalar, kernels::decompressTenBitVector },
        { 12, kernels::decompressTwelveBitScalar, kernels::decompressTwelveBitVector },
        { 14, kernels::decompressFourteenBitScalar, kernels::decompressFourteenBitVector },
    };

    PackerTable table;
    juce::Random r (11);

    for (const auto& pair : pairs)
    {
        // Counts on both sides of 8, 16, 64 and 1024 reach the full groups as well as the leftover
        // values.
        for (int n : { 1, 7, 8, 9, 15, 16, 17, 31, 63, 64, 65, 100, 257, 767, 1024, 1025, 4096 })
        {
            // Random bytes, not only packed values: the kernels must agree on any input.
            const int numBytes = table.getNumBytesForWidth (pair.width, n);
            std::vector<uint8_t> bytes ((size_t) numBytes);
            for (auto& b : bytes)
                b = (uint8_t) r.nextInt (256);

            std::vector<int16_t> a ((size_t) n), b ((size_t) n);
            pair.scalar (a.data(), bytes.data(), n);
            pair.vector (b.data(), bytes.data(), n);
            ASSERT_EQ (a, b) << "width " << (int) pair.width << " n " << n;
        }
    }
}
} // namespace bitCompressorsTest
