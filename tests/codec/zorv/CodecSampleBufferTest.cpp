/*
 * Converts between int16 and float samples while keeping track of quiet passages stored at a
 * raised level. A normalisation table holds one shift per chunk of 1024 samples; flushing turns
 * the tables of a sample buffer into a map of sample ranges with a left and a right shift.
 * Conversion to float divides each range back down by its shift, and flattening does the same in
 * place and empties the map. The tests take these layers from the bottom up, then cover reversing,
 * views and borrowed memory.
 */
#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/SampleConversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Found by argument-dependent lookup, so it lives with the type.
namespace zorv
{
inline bool operator== (const zorv::NormalisationMap::Entry& a, const zorv::NormalisationMap::Entry& b)
{
    return a.leftAmount == b.leftAmount && a.rightAmount == b.rightAmount && a.start == b.start && a.end == b.end;
}
} // namespace zorv

namespace codecSampleBufferTest
{

using namespace zorv;

namespace
{
// The map promises no order here, so entries are sorted by start before comparing. Starts are
// distinct as long as entries do not overlap, which makes the sorted order definite.
std::vector<NormalisationMap::Entry> entriesOf (const NormalisationMap& m)
{
    std::vector<NormalisationMap::Entry> v;
    for (int i = 0; i < m.getNumEntries(); ++i)
        v.push_back (m.getEntry (i));
    std::sort (v.begin(), v.end(), [] (auto& a, auto& b) { return a.start < b.start; });
    return v;
}

// Amounts are shifts in bits, and the range runs from s up to but not including e.
NormalisationMap::Entry entry (uint8_t l, uint8_t r, int s, int e)
{
    NormalisationMap::Entry x;
    x.leftAmount = l; x.rightAmount = r; x.start = s; x.end = e;
    return x;
}
} // namespace

TEST (SampleConversions, Int16ToFloatUsesTheNearestFloatToOneOver32767InBothForms)
{
    const float k = conversions::int16ToFloatFactor();
    uint32_t bits;
    std::memcpy (&bits, &k, 4);
    // 1/32767 is about 2^-15 * (1 + 2^-15): the exponent field is 127 - 15 = 112, giving
    // 0x38000000, and the fraction 2^-15 of 2^23 adds 0x100.
    EXPECT_EQ (bits, 0x38000100u);

    alignas (16) int16_t src[1000];
    alignas (16) float a[1000], b[1000];
    juce::Random r (3);
    for (auto& v : src)
        v = (int16_t) (r.nextInt (65536) - 32768);

    conversions::int16ToFloatScalar (a, src, 1000);
    conversions::int16ToFloatVector (b, src, 1000);
    // A byte comparison is stricter than comparing floats, as it also tells 0.0 from -0.0.
    EXPECT_EQ (std::memcmp (a, b, sizeof (a)), 0);
}

// The shift is 16 minus the width the chunk's peak needs, at most 8, and 0 when it falls below the
// threshold given to setMode. A peak of 2000 needs 12 bits with its sign, so it is shifted by 4 to
// 32000, which still fits int16.
TEST (NormalisationTable, PerChunkShiftsFollowTheChunkWidth)
{
    // Four chunks: silent, peak 1 (shift 8), needing 13 bits (shift 3 < threshold: 0), 12 bits (shift 4).
    std::vector<float> src (4096, 0.0f);
    src[1024 + 5] = 1.0f / 32767.0f;
    src[2048 + 7] = 4000.0f / 32767.0f;
    src[3072 + 9] = -2000.0f / 32767.0f;

    NormalisationTable t;
    t.setMode (NormalisationTable::Mode::PerChunk, 4);
    // The filler 77 shows that a silent chunk is written too and not skipped.
    std::vector<int16_t> dst (4096, 77);
    t.normalise (src.data(), dst.data(), 4096);

    EXPECT_EQ (t.getAmounts()[0], 0);
    EXPECT_EQ (t.getAmounts()[1], 8);
    EXPECT_EQ (t.getAmounts()[2], 0);
    EXPECT_EQ (t.getAmounts()[3], 4);
    EXPECT_EQ (dst[0], 0);
    // The expected value repeats the same float steps, because the cast cuts off the fraction: a
    // product just under 256 becomes 255.
    EXPECT_EQ (dst[1024 + 5], (int16_t) (int) ((256.0f * src[1024 + 5]) * 32767.0f));
    EXPECT_NEAR (dst[1024 + 5], 256, 1);
    EXPECT_EQ (dst[2048 + 7], 4000);
    EXPECT_EQ (dst[3072 + 9], (int16_t) (int) ((16.0f * (-2000.0f / 32767.0f)) * 32767.0f));

    // Converting back undoes the shift: the true level comes out.
    std::vector<float> back (4096);
    t.convertToFloat (back.data(), dst.data(), 0, 4096);
    EXPECT_NEAR (back[1024 + 5], 1.0f / 32767.0f, 1.0e-9f);
    EXPECT_NEAR (back[3072 + 9], -2000.0f / 32767.0f, 1.0e-7f);
}

TEST (NormalisationTable, OffsetGridAndStorage)
{
    NormalisationTable t;
    t.setOffset (5000);
    // The offset is kept modulo a block of 4096: 5000 - 4096 = 904. Position 119 then lies at
    // 1023, the last sample of the first chunk, and position 120 opens the second.
    EXPECT_EQ (t.getOffset(), 904);
    t.getAmounts()[0] = 1;
    t.getAmounts()[1] = 2;
    EXPECT_EQ (t.getAmountForPosition (119), 1);
    EXPECT_EQ (t.getAmountForPosition (120), 2);

    // Storage grows in whole blocks of four amounts: 16384 samples are four blocks, and one more
    // sample starts a fifth.
    t.allocate (16384);
    EXPECT_EQ (t.getNumAmounts(), 16);
    t.allocate (16385);
    EXPECT_EQ (t.getNumAmounts(), 20);

    // Storing a block's amounts where they do not fit stores nothing.
    t.setAmountWord (17 * 1024, 0x01010101);
    // Chunk 17 would need amounts 17 to 20, but the last index is 19. The zeros at 0 and 1 also
    // show that allocate cleared the amounts set earlier.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (t.getAmounts()[i], 0);
    // The word holds four amounts, lowest byte first, so chunk 4 gets 1 and chunk 7 gets 4.
    t.setAmountWord (4 * 1024, 0x04030201);
    EXPECT_EQ (t.getAmounts()[4], 1);
    EXPECT_EQ (t.getAmounts()[7], 4);
    EXPECT_TRUE (t.isActive());
}

TEST (NormalisationMap, ClearRangeAndCopyKeepTheAmountsAroundTheSpan)
{
    NormalisationMap m;
    m.addOrJoin (entry (3, 0, 0, 8192));
    m.clearRange ({ 1000, 2000 });
    EXPECT_EQ (entriesOf (m), (std::vector<NormalisationMap::Entry> { entry (3, 0, 0, 1000), entry (3, 0, 2000, 8192) }));

    // An empty range clears the whole map, so a caller whose span may be empty must not pass it on
    // expecting nothing to happen.
    m.clearRange ({ 5, 5 });
    EXPECT_EQ (m.getNumEntries(), 0);

    NormalisationMap dst, src;
    dst.addOrJoin (entry (2, 2, 0, 4096));
    src.addOrJoin (entry (5, 1, 0, 1024));
    // The source entry is cut to 0 to 100 and moved by 1000; the entry already there is split
    // around the new one.
    dst.copyEntries (src, { 0, 100 }, { 1000, 1100 });
    EXPECT_EQ (entriesOf (dst), (std::vector<NormalisationMap::Entry> {
                                    entry (2, 2, 0, 1000), entry (5, 1, 1000, 1100), entry (2, 2, 1100, 4096) }));

    // Growing past the inline entries keeps every entry.
    NormalisationMap big;
    // Gaps of five samples and alternating amounts keep addOrJoin from merging neighbours.
    for (int i = 0; i < 40; ++i)
        big.addOrJoin (entry ((uint8_t) (1 + i % 2), 0, i * 10, i * 10 + 5));
    ASSERT_EQ (big.getNumEntries(), 40);
    EXPECT_EQ (big.getEntry (39).start, 390);
}

TEST (CodecSampleBuffer, FlushBuildsRangesFromTheTables)
{
    CodecSampleBuffer b (false, 1, 4096);
    ASSERT_TRUE (b.isMonoBuffer());
    b.allocateNormalisationTables (0);
    // Read from the lowest byte, the chunks have shifts 2, 2, 0 and 5. The first two join into one
    // range, the zero gives none, and the last covers 3072 to 4096, hence two entries.
    b.getNormalisationTable (0).setAmountWord (0, 0x05000202);
    EXPECT_EQ (b.flushNormalisationInfo (4096), 2);
    EXPECT_EQ (entriesOf (b.getNormalisationMap()),
               (std::vector<NormalisationMap::Entry> { entry (2, 0, 0, 2048), entry (5, 0, 3072, 4096) }));

    CodecSampleBuffer big (false, 2, 20000);
    big.allocateNormalisationTables (0);
    // 20000 frames span 20 chunks and could need as many entries, more than the 16 that are enough
    // for 10000 frames.
    EXPECT_EQ (big.getNormalisationMap().getCapacity(), 22);
    CodecSampleBuffer small (false, 2, 10000);
    small.allocateNormalisationTables (0);
    EXPECT_EQ (small.getNormalisationMap().getCapacity(), 16);
}

TEST (CodecSampleBuffer, ConvertToFloatAppliesTheMapAndServesMonoToBothOutputs)
{
    CodecSampleBuffer b (false, 1, 2048);
    auto* d = static_cast<int16_t*> (b.getWritePointer (0));
    for (int i = 0; i < 2048; ++i)
        d[i] = (int16_t) (i - 1000);
    b.allocateNormalisationTables (0);
    // Byte 1 is 3, so the samples from 1024 on count as raised by three bits and come out divided
    // by 8, while index 10 stays unscaled.
    b.getNormalisationTable (0).setAmountWord (0, 0x0300);
    b.flushNormalisationInfo (2048);

    std::vector<float> l (2048), r (2048);
    float* dst[2] = { l.data(), r.data() };
    b.convertToFloat (dst, 2, 0, 2048);

    EXPECT_EQ (l, r);
    const float k = conversions::int16ToFloatFactor();
    EXPECT_EQ (l[10], (float) (10 - 1000) * k);
    EXPECT_EQ (l[1500], (float) (1500 - 1000) * k / 8.0f);

    // Flattening applies the shift to the samples and drops the map.
    b.flattenNormalisation();
    EXPECT_EQ (b.getNormalisationMap().getNumEntries(), 0);
    // The pointer taken before is still valid, as flattening works in place. 500 / 8 is 62.5 and
    // the cast drops the fraction, so the level is restored but the low bits are lost.
    EXPECT_EQ (d[1500], (int16_t) (int) ((float) 500 * k / 8.0f * 32767.0f));
}

// Flattening works through a small block at a time: entries that start and end inside those
// blocks, and buffers of odd lengths, must come out as one pass over the whole buffer gives them.
TEST (CodecSampleBuffer, FlatteningMatchesAWholeBufferConversion)
{
    for (const int channels : { 1, 2 })
        for (const int size : { 1, 255, 257, 1500 })
        {
            SCOPED_TRACE (std::to_string (channels) + " channels, " + std::to_string (size) + " frames");
            CodecSampleBuffer b (false, channels, size);
            for (int c = 0; c < channels; ++c)
            {
                auto* d = static_cast<int16_t*> (b.getWritePointer (c));
                // The sum is never negative and stays below 12 million, so nothing overflows and
                // the remainder spreads the samples over the full int16 range.
                for (int i = 0; i < size; ++i)
                    d[i] = (int16_t) ((i * 7919 + c * 104729) % 65536 - 32768);
            }

            // The entries include two that touch, two of a single frame and one added out of
            // order. They are clipped to the buffer: with 255 frames the first covers 100 to 255,
            // and with one frame just the last remains.
            for (auto e : { entry (3, 1, 100, 700), entry (5, 0, 700, 701), entry (8, 4, 1000, 1500), entry (2, 2, 0, 1) })
                if (e.start < size)
                {
                    e.end = std::min (e.end, size);
                    b.getNormalisationMap().addOrJoin (e);
                }

            std::vector<float> l ((size_t) size), r ((size_t) size);
            float* dst[2] = { l.data(), channels == 2 ? r.data() : nullptr };
            // The reference has to be made first, since flattening overwrites the samples and
            // drops the map. Mono passes a null second output.
            b.convertToFloat (dst, channels, 0, size);
            std::vector<int16_t> wanted[2] = { std::vector<int16_t> ((size_t) size), std::vector<int16_t> ((size_t) size) };
            conversions::flattenToInt16 (wanted[0].data(), l.data(), size);
            conversions::flattenToInt16 (wanted[1].data(), r.data(), size);

            b.flattenNormalisation();
            EXPECT_EQ (b.getNormalisationMap().getNumEntries(), 0);
            for (int c = 0; c < channels; ++c)
            {
                const auto* d = static_cast<const int16_t*> (b.getReadPointer (c));
                for (int i = 0; i < size; ++i)
                    ASSERT_EQ (d[i], wanted[c][(size_t) i]) << "channel " << c << ", frame " << i;
            }
        }
}

// After reversing, the second half is faded out. Frame 990 has a gain of about 10/500, so 1000
// becomes about 20. The marker 7 moves from the front to the end and is cut to 0, while the float
// form shows that the last gain is 1/500 and not zero.
TEST (CodecSampleBuffer, ReverseFadesTheEnd)
{
    CodecSampleBuffer b (false, 1, 1000);
    auto* d = static_cast<int16_t*> (b.getWritePointer (0));
    for (int i = 0; i < 1000; ++i)
        d[i] = 1000;
    d[0] = 7;
    b.reverse (1000);
    EXPECT_EQ (d[0], 1000);
    EXPECT_EQ (d[499], 1000);
    EXPECT_LT (d[990], 100);
    EXPECT_EQ (d[999], 0);

    CodecSampleBuffer f (true, 1, 1000);
    f.getFloatBuffer().clear();
    for (int i = 0; i < 1000; ++i)
        f.getFloatBuffer().setSample (0, i, 1.0f);
    f.reverse (1000);
    EXPECT_NEAR (f.getFloatBuffer().getSample (0, 999), 1.0f / 500.0f, 1.0e-5f);
}

// Borrowed arrays and views point into memory held elsewhere, so that memory has to outlive them.
TEST (CodecSampleBuffer, ViewsAndBorrowedArraysShareMemory)
{
    std::vector<int16_t> left (100, 1), right (100, 2);
    int16_t* chans[2] = { left.data(), right.data() };
    CodecSampleBuffer borrowed (chans, 2, 100);
    EXPECT_EQ (borrowed.getWritePointer (1, 5), right.data() + 5);

    CodecSampleBuffer owner (false, 2, 100);
    CodecSampleBuffer view (owner, 40);
    EXPECT_EQ (view.getNumSamples(), 60);
    EXPECT_EQ (view.getWritePointer (0), owner.getWritePointer (0, 40));
    CodecSampleBuffer past (owner, 100);
    // A view starting at the very end has no samples and gives a null pointer.
    EXPECT_EQ (past.getWritePointer (0), nullptr);

    CodecSampleBuffer floats (true, 2, 10);
    CodecSampleBuffer noView (floats, 2);
    // A float buffer can not be viewed this way; the result is an int16 buffer without channels,
    // which a caller has to check for.
    EXPECT_FALSE (noView.isFloatingPointBuffer());
    EXPECT_EQ (noView.getNumChannels(), 0);
}
} // namespace codecSampleBufferTest
