/*
 * Holds audio as 16-bit integers in a left and a right channel, or as floats that are either owned
 * or borrowed from the caller. Integer samples may be stored scaled, with the normalisation map
 * telling which range has which amount. For these, allocateNormalisationTables comes first,
 * flushNormalisationInfo turns the tables into map entries, and convertToFloat applies them;
 * flattenNormalisation writes the applied result back and empties the map. Copying and adding do
 * nothing between an integer and a float buffer.
 */
#include "codec/zorv/CodecSampleBuffer.h"

#include "codec/zorv/SampleConversions.h"
#include "codec/zorv/ZorvConstants.h"

#include <cstring>

namespace zorv
{
CodecSampleBuffer::CodecSampleBuffer() = default;

CodecSampleBuffer::CodecSampleBuffer (bool floatingPoint, int channels, int newSize)
    : isMono (channels == 1), numChannels (channels), size (newSize), isFloatingPoint (floatingPoint)
{
    if (isFloatingPoint)
    {
        floatData.setSize (channels, newSize);
        floatData.clear();
    }
    else
    {
        // A mono buffer never reads or writes its second channel (as setSize leaves it empty).
        leftChannel = Int16ChannelBuffer (newSize);
        rightChannel = Int16ChannelBuffer (channels >= 2 ? newSize : 0);
    }
}

CodecSampleBuffer::CodecSampleBuffer (int16_t** channels, int channelCount, int newSize)
    : isMono (channelCount == 1), numChannels (channelCount), size (newSize), isFloatingPoint (false)
{
    if (channelCount >= 1)
        leftChannel = Int16ChannelBuffer (channels[0], newSize);

    if (channelCount >= 2)
        rightChannel = Int16ChannelBuffer (channels[1], newSize);
}

// Stores the pointers alone, so the caller's arrays must stay valid while this buffer uses them.
// The count is clamped to 2: given three channels, the first two are used.
CodecSampleBuffer::CodecSampleBuffer (float* const* channels, int channelCount, int newSize)
    : borrowsFloat (true), isMono (channelCount == 1), numChannels (juce::jlimit (0, 2, channelCount)), size (newSize)
{
    for (int c = 0; c < numChannels; ++c)
        borrowedFloat[c] = channels[c];
}

// Covers other from offset to its end: 1000 samples at offset 300 give 700, and an offset past the
// end gives 0. The map is not taken over, so entries made here count from this buffer's own start;
// copyNormalisationFrom can shift them back.
CodecSampleBuffer::CodecSampleBuffer (CodecSampleBuffer& other, int offset)
    : isFloatingPoint (false)
{
    if (other.isFloatingPoint)
        return;

    size = juce::jmax (0, other.size - offset);
    numChannels = other.numChannels;
    isMono = other.isMono;
    leftChannel = Int16ChannelBuffer (other.leftChannel, offset, size);
    rightChannel = Int16ChannelBuffer (other.rightChannel, offset, size);
}

CodecSampleBuffer& CodecSampleBuffer::operator= (CodecSampleBuffer&& other) noexcept
{
    isFloatingPoint = other.isFloatingPoint;
    leftChannel = std::move (other.leftChannel);
    rightChannel = std::move (other.rightChannel);
    floatData = std::move (other.floatData);
    borrowsFloat = other.borrowsFloat;
    borrowedFloat[0] = other.borrowedFloat[0];
    borrowedFloat[1] = other.borrowedFloat[1];
    numChannels = other.numChannels;
    size = other.size;
    isMono = other.isMono;
    return *this;
}

float* CodecSampleBuffer::floatChannel (int channel) noexcept
{
    if (channel < 0 || channel >= numChannels)
        return nullptr;

    if (borrowsFloat)
        return borrowedFloat[channel];

    // getWritePointer also drops JUCE's cleared flag, even when the caller only reads, so reverse
    // then takes its full path.
    return channel < floatData.getNumChannels() ? floatData.getWritePointer (channel) : nullptr;
}

void CodecSampleBuffer::setSize (int channels, int newSize)
{
    numChannels = channels;
    size = newSize;

    if (isFloatingPoint)
    {
        borrowsFloat = false;
        floatData.setSize (channels, newSize);
    }
    else
    {
        leftChannel = Int16ChannelBuffer (newSize);
        rightChannel = Int16ChannelBuffer (channels >= 2 ? newSize : 0);
    }
}

void CodecSampleBuffer::clear()
{
    if (isFloatingPoint)
    {
        for (int c = 0; c < numChannels; ++c)
            if (auto* d = floatChannel (c))
                juce::FloatVectorOperations::clear (d, size);
        return;
    }

    if (auto* d = leftChannel.getData())
        std::memset (d, 0, sizeof (int16_t) * (size_t) leftChannel.getSize());

    if (numChannels == 2)
        if (auto* d = rightChannel.getData())
            std::memset (d, 0, sizeof (int16_t) * (size_t) rightChannel.getSize());

    // Entries left behind would scale whatever is written here next.
    normalisationMap.clear();
}

void CodecSampleBuffer::clear (int start, int n)
{
    // Clamped before the test, so a start at or past the end leaves n <= 0 and returns. With size
    // 1000, start 900 and n 200, 100 samples are cleared.
    n = juce::jmin (n, size - start);

    if (n <= 0 || start < 0)
        return;

    if (isFloatingPoint)
    {
        for (int c = 0; c < numChannels; ++c)
            if (auto* d = floatChannel (c))
                juce::FloatVectorOperations::clear (d + start, n);
        return;
    }

    auto zero = [start, n] (Int16ChannelBuffer& ch)
    {
        const int num = juce::jmin (n, ch.getSize() - start);
        if (ch.getData() != nullptr && num > 0)
            std::memset (ch.getData() + start, 0, sizeof (int16_t) * (size_t) num);
    };

    zero (leftChannel);

    if (numChannels == 2)
        zero (rightChannel);

    normalisationMap.clearRange ({ start, start + n });
}

// Copies up to n samples, cut at the end of either buffer. Only the upper ends are limited, so
// both starts must be zero or more.
void CodecSampleBuffer::copyFrom (const CodecSampleBuffer& source, int dstStart, int srcStart, int n)
{
    if (n <= 0 || isFloatingPoint != source.isFloatingPoint)
        return;

    n = juce::jmin (n, size - dstStart, source.size - srcStart);

    if (n <= 0)
        return;

    // A mono source feeds both destination channels from its left one, even if it has a second
    // channel.
    const int sourceRight = (source.numChannels == 2 && ! source.isMono) ? 1 : 0;

    if (isFloatingPoint)
    {
        auto& src = const_cast<CodecSampleBuffer&> (source);
        if (auto* d = floatChannel (0))
            if (auto* s = src.floatChannel (0))
                std::memmove (d + dstStart, s + srcStart, sizeof (float) * (size_t) n);

        if (numChannels == 2)
            if (auto* d = floatChannel (1))
                if (auto* s = src.floatChannel (sourceRight))
                    std::memmove (d + dstStart, s + srcStart, sizeof (float) * (size_t) n);
        return;
    }

    leftChannel.copyFrom (source.leftChannel, dstStart, srcStart, n);

    if (numChannels == 2)
        rightChannel.copyFrom (sourceRight == 1 ? source.rightChannel : source.leftChannel, dstStart, srcStart, n);

    // The copied integers are still scaled, so their amounts must move with them: srcStart 100,
    // dstStart 0 and n 50 carry the entries of 100..150 over to 0..50.
    normalisationMap.copyEntries (source.normalisationMap, { srcStart, srcStart + n }, { dstStart, dstStart + n });
}

// The stored integers are summed as they stand and neither map is consulted, so samples with map
// entries need flattenNormalisation beforehand.
void CodecSampleBuffer::add (const CodecSampleBuffer& other, int n)
{
    if (n <= 0 || isFloatingPoint != other.isFloatingPoint)
        return;

    n = juce::jmin (n, size, other.size);
    const int otherRight = other.numChannels >= 2 ? 1 : 0;

    if (isFloatingPoint)
    {
        auto& src = const_cast<CodecSampleBuffer&> (other);
        if (auto* d = floatChannel (0))
            if (auto* s = src.floatChannel (0))
                juce::FloatVectorOperations::add (d, s, n);

        if (numChannels == 2)
            if (auto* d = floatChannel (1))
                if (auto* s = src.floatChannel (otherRight))
                    juce::FloatVectorOperations::add (d, s, n);
        return;
    }

    auto addChannel = [n] (Int16ChannelBuffer& dst, const Int16ChannelBuffer& src)
    {
        const int num = juce::jmin (n, dst.getSize(), src.getSize());
        int16_t* d = dst.getData();
        const int16_t* s = src.getData();

        if (d == nullptr || s == nullptr)
            return;

        // The sum is formed as int and wraps on the way back instead of clipping: 30000 + 10000 =
        // 40000 is stored as -25536.
        for (int i = 0; i < num; ++i)
            d[i] = (int16_t) (uint16_t) (d[i] + s[i]);
    };

    addChannel (leftChannel, other.leftChannel);

    if (numChannels == 2)
        addChannel (rightChannel, otherRight == 1 ? other.rightChannel : other.leftChannel);
}

const void* CodecSampleBuffer::getReadPointer (int channel, int sample) const noexcept
{
    auto& self = const_cast<CodecSampleBuffer&> (*this);

    if (isFloatingPoint)
    {
        if (numChannels <= 0)
            return nullptr;

        auto* d = self.floatChannel (channel % numChannels);
        return d != nullptr ? d + sample : nullptr;
    }

    const Int16ChannelBuffer* ch = nullptr;

    // Mono data answers for channel 1 as well, so a reader can treat it as stereo. Higher channels
    // give null.
    if (channel == 0 || (channel == 1 && (numChannels != 2 || isMono)))
        ch = &leftChannel;
    else if (channel == 1)
        ch = &rightChannel;

    return ch != nullptr && ch->getData() != nullptr ? ch->getData() + sample : nullptr;
}

// Unlike getReadPointer, this has no fallback to the left channel: a write meant for channel 1 of
// a mono buffer must not land in channel 0. Callers have to check for null.
void* CodecSampleBuffer::getWritePointer (int channel, int sample) noexcept
{
    if (isFloatingPoint)
    {
        auto* d = floatChannel (channel);
        return d != nullptr ? d + sample : nullptr;
    }

    if (channel == 0 && sample < leftChannel.getSize() && leftChannel.getData() != nullptr)
        return leftChannel.getData() + sample;

    if (channel == 1 && numChannels == 2 && sample < rightChannel.getSize() && rightChannel.getData() != nullptr)
        return rightChannel.getData() + sample;

    return nullptr;
}

void CodecSampleBuffer::applyGainRamp (int channel, int n, float startGain, float endGain)
{
    if (isFloatingPoint)
    {
        if (! borrowsFloat && channel >= 0 && channel < floatData.getNumChannels())
            floatData.applyGainRamp (channel, 0, juce::jmin (n, floatData.getNumSamples()), startGain, endGain);
        return;
    }

    if (channel == 0)
        leftChannel.applyGainRamp (n, startGain, endGain);
    else if (channel == 1 && numChannels == 2)
        rightChannel.applyGainRamp (n, startGain, endGain);
}

void CodecSampleBuffer::reverse (int n)
{
    if (isFloatingPoint)
    {
        if (borrowsFloat || floatData.hasBeenCleared())
            return;

        n = juce::jmin (n, floatData.getNumSamples());

        if (n <= 0)
            return;

        floatData.reverse (0, n);
        // Fades out the tail after reversing, over at most 500 samples: 2000 samples fade from
        // 1500 on, 300 fade throughout. The former start now ends the sound, and the ramp keeps it
        // from stopping abruptly.
        const int m = juce::jmin (n, 500);
        floatData.applyGainRamp (n - m, m, 1.0f, 0.0f);
        return;
    }

    leftChannel.reverse (n);

    if (numChannels > 1)
        rightChannel.reverse (n);
}

// Writes n floats to the start of each output, taken from position start here. The range is not
// clamped, so start + n must stay within the channels. A second output is filled only when numDst
// is exactly 2.
void CodecSampleBuffer::convertToFloat (float** dst, int numDst, int start, int n) const noexcept
{
    if (isFloatingPoint || n <= 0 || numDst <= 0 || dst[0] == nullptr)
        return;

    const juce::Range<int> range (start, start + n);
    const int16_t* left = leftChannel.getData();

    if (left == nullptr)
        return;

    conversions::int16ToFloat (dst[0], left + start, n);

    if (isMono)
    {
        // Applied before the copy, so the second output receives the scaled samples too.
        normalisationMap.applyTo (dst[0], nullptr, range);

        if (numDst == 2 && dst[1] != nullptr)
            std::memcpy (dst[1], dst[0], sizeof (float) * (size_t) n);
        return;
    }

    float* right = numDst == 2 ? dst[1] : nullptr;

    if (right != nullptr)
    {
        const int16_t* src = (numChannels == 1 || rightChannel.getData() == nullptr) ? left : rightChannel.getData();
        conversions::int16ToFloat (right, src + start, n);
    }

    normalisationMap.applyTo (dst[0], right, range);
}

void CodecSampleBuffer::allocateNormalisationTables (int64_t startInSource)
{
    // The tables are aligned to the source's blocks, not to this buffer's start. A start 100
    // samples into a block gives o = 100, and the tables then span 100 + size positions.
    const auto o = (int) (startInSource % constants::blockSize);
    leftChannel.getTable().setOffset (o);
    leftChannel.getTable().allocate (o + size);

    if (numChannels == 2)
    {
        rightChannel.getTable().setOffset (o);
        rightChannel.getTable().allocate (o + size);
    }

    normalisationMap.ensureCapacity (size / 1024 < 14 ? 16 : size / 1024 + 3);
}

// Walks the buffer in pieces cut at the tables' chunk borders and turns the amounts into map
// entries. Two positions run in step: pos counts in the tables and starts at their offset, p
// counts in this buffer from 0. With an offset of 100 and larger chunks, the first piece has at
// most chunkSize - 100 samples. Chunks past the end of a table count as amount 0.
int CodecSampleBuffer::flushNormalisationInfo (int n)
{
    const NormalisationTable& tl = leftChannel.getTable();
    const NormalisationTable& tr = isMono ? tl : rightChannel.getTable();

    int remaining = juce::jmin (size, n);
    int pos = tl.getOffset();
    int p = 0;
    int previousLeft = 128, previousRight = 128;
    int lastAdded = -1;

    while (remaining > 0)
    {
        const int len = juce::jmin (remaining, constants::chunkSize - pos % constants::chunkSize);
        const int chunk = pos / constants::chunkSize;
        const int aL = chunk < tl.getNumAmounts() ? tl.getAmounts()[chunk] : 0;
        const int aR = chunk < tr.getNumAmounts() ? tr.getAmounts()[chunk] : 0;
        const int pieceStart = p;
        p += len;
        pos += len;
        remaining -= len;

        // Equal neighbours extend the last entry, which keeps the map short. The lastAdded test
        // makes the first piece create an entry whatever its amounts are.
        if (aL == previousLeft && (isMono || aR == previousRight) && lastAdded >= 0)
        {
            normalisationMap.setEntryEnd (lastAdded, juce::jmin (p, n));
            continue;
        }

        NormalisationMap::Entry e;
        e.leftAmount = (uint8_t) aL;
        e.rightAmount = (uint8_t) (isMono ? 0 : aR);
        e.start = juce::jlimit (0, n, pieceStart);
        e.end = juce::jlimit (0, n, p);
        lastAdded = normalisationMap.addOrJoin (e);
        previousLeft = aL;
        previousRight = aR;
    }

    // Done after the walk, since removing entries earlier could shift the one that lastAdded
    // refers to.
    normalisationMap.removeEntriesWithoutEffect (isMono);
    return normalisationMap.getNumEntries();
}

void CodecSampleBuffer::clearNormalisation (juce::Range<int> range)
{
    if (range.getStart() == 0 && range.getEnd() == size)
        normalisationMap.clear();
    else
        normalisationMap.clearRange (range);
}

// Replaces the entries under the part with the part's own, shifted by offset: 0..1024 at offset
// 512 becomes 512..1536. Outside that span this buffer's entries are kept.
void CodecSampleBuffer::copyNormalisationFrom (const CodecSampleBuffer& part, int offset)
{
    if (offset == 0 && part.size == size)
        normalisationMap.clear();
    else
        normalisationMap.clearRange ({ offset, offset + part.size });

    const auto& source = part.getNormalisationMap();
    normalisationMap.ensureCapacity (normalisationMap.getNumEntries() + source.getNumEntries());

    for (int i = 0; i < source.getNumEntries(); ++i)
    {
        auto e = source.getEntry (i);
        e.start += offset;
        e.end += offset;
        normalisationMap.addOrJoin (e);
    }
}

// Turns scaled samples into plain ones: each block is converted with the map applied, then written
// back as integers over its own source.
void CodecSampleBuffer::flattenNormalisation()
{
    if (isFloatingPoint || leftChannel.getSize() == 0 || leftChannel.getData() == nullptr)
        return;

    // Through a small stack block at a time, so that the loading thread can flatten a buffer it
    // fills without allocating. Each frame is converted and rounded on its own, so the result
    // does not depend on the block length.
    constexpr int chunk = 256;
    float l[chunk], r[chunk];
    const bool stereo = numChannels >= 2;
    const bool hasRight = stereo && rightChannel.getSize() > 0 && rightChannel.getData() != nullptr;

    for (int start = 0; start < size; start += chunk)
    {
        const int n = juce::jmin (chunk, size - start);
        float* channels[2] = { l, stereo ? r : nullptr };
        convertToFloat (channels, stereo ? 2 : 1, start, n);

        if (const int k = juce::jmin (n, leftChannel.getSize() - start); k > 0)
            conversions::flattenToInt16 (leftChannel.getData() + start, l, k);

        if (hasRight)
            if (const int k = juce::jmin (n, rightChannel.getSize() - start); k > 0)
                conversions::flattenToInt16 (rightChannel.getData() + start, r, k);
    }

    // Comes last because each block's conversion reads the map; left in place, it would scale the
    // flattened samples a second time.
    normalisationMap.clear();
}
} // namespace zorv
