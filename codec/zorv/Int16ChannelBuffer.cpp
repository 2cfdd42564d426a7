/*
 * Holds one channel of 16-bit samples, either in an aligned block it owns and frees or in borrowed
 * memory it never frees. Size is 0 when there is no memory, which the sample operations rely on to
 * do nothing. They also clamp their ranges to it, and the conversion from floats leaves its
 * scaling data in the table.
 */
#include "codec/zorv/Int16ChannelBuffer.h"

#include <cstdlib>
#include <cstring>

namespace zorv
{
namespace
{
int16_t* allocateAligned (int n)
{
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 5 samples take
    // 10 bytes and get 16.
    const size_t bytes = ((sizeof (int16_t) * (size_t) n) + 15) & ~(size_t) 15;
    auto* p = static_cast<int16_t*> (std::aligned_alloc (16, bytes));

    if (p != nullptr)
        std::memset (p, 0, bytes);

    return p;
}
} // namespace

Int16ChannelBuffer::Int16ChannelBuffer (int newSize)
{
    if (newSize > 0)
    {
        ownedData = allocateAligned (newSize);
        size = ownedData != nullptr ? newSize : 0;
    }
}

Int16ChannelBuffer::Int16ChannelBuffer (int16_t* data, int newSize) noexcept
    : size (data != nullptr ? newSize : 0), externalData (data)
{
}

// Makes a window that shares the other buffer's memory, which must outlive it; the table is not
// carried over. Offset 90 into 100 samples with newSize 20 gives 10 samples.
Int16ChannelBuffer::Int16ChannelBuffer (const Int16ChannelBuffer& other, int offset, int newSize) noexcept
{
    if (offset >= 0 && offset < other.size && other.getData() != nullptr)
    {
        externalData = const_cast<int16_t*> (other.getData()) + offset;
        size = juce::jmin (newSize, other.size - offset);
    }
}

Int16ChannelBuffer::Int16ChannelBuffer (const juce::AudioBuffer<float>& source, NormalisationTable::Mode mode, uint8_t threshold)
    : Int16ChannelBuffer (source.getNumSamples())
{
    if (size == 0 || source.getNumChannels() == 0)
        return;

    if (mode != NormalisationTable::Mode::Off)
        table.setMode (mode, threshold);

    table.normalise (source.getReadPointer (0), ownedData, size);
}

// The assignment frees ownedData first, so this relies on that member starting out null.
Int16ChannelBuffer::Int16ChannelBuffer (Int16ChannelBuffer&& other) noexcept
{
    *this = std::move (other);
}

Int16ChannelBuffer& Int16ChannelBuffer::operator= (Int16ChannelBuffer&& other) noexcept
{
    if (this != &other)
    {
        freeOwned();
        size = other.size;
        ownedData = other.ownedData;
        externalData = other.externalData;
        table = std::move (other.table);
        // The source must let go of the block, or both destructors would free it.
        other.size = 0;
        other.ownedData = nullptr;
        other.externalData = nullptr;
    }

    return *this;
}

Int16ChannelBuffer::~Int16ChannelBuffer()
{
    freeOwned();
}

void Int16ChannelBuffer::freeOwned() noexcept
{
    std::free (ownedData);
    ownedData = nullptr;
}

void Int16ChannelBuffer::copyFrom (const Int16ChannelBuffer& other, int dstStart, int srcStart, int n) noexcept
{
    n = juce::jmin (n, size - dstStart, other.size - srcStart);

    if (n <= 0 || dstStart < 0 || srcStart < 0 || getData() == nullptr || other.getData() == nullptr)
        return;

    // memmove, because two views may overlap in the same memory.
    std::memmove (getData() + dstStart, other.getData() + srcStart, sizeof (int16_t) * (size_t) n);
}

void Int16ChannelBuffer::applyGainRamp (int n, float startGain, float endGain) noexcept
{
    int16_t* d = getData();
    const int num = juce::jmin (size, n);

    if (d == nullptr || num <= 0)
        return;

    // Dividing by n - 1 puts endGain on sample n - 1: 0 to 1 over 5 samples steps by 0.25. If n
    // exceeds size, the ramp is cut off before reaching endGain.
    const float step = n > 1 ? (endGain - startGain) / (float) (n - 1) : 0.0f;
    float gain = startGain;

    for (int i = 0; i < num; ++i)
    {
        d[i] = (int16_t) (int32_t) ((float) d[i] * gain);
        gain += step;
    }
}

void Int16ChannelBuffer::reverse (int n) noexcept
{
    int16_t* d = getData();
    n = juce::jmin (n, size);

    if (d == nullptr || n <= 0)
        return;

    for (int i = 0; i < n / 2; ++i)
        std::swap (d[i], d[n - 1 - i]);

    // Fades out the new end over at most 500 samples: n = 1000 fades 500 to 999. For n of 1 or 2
    // there is no ramp, as m - 1 would not be a usable divisor, and just the last sample is
    // zeroed.
    const int m = juce::jmin (n - 1, 500);

    if (m <= 1)
    {
        d[n - 1] = 0;
        return;
    }

    const float step = 1.0f / (float) (m - 1);
    float gain = 1.0f;

    for (int i = n - m; i < n; ++i)
    {
        d[i] = (int16_t) (int32_t) ((float) d[i] * gain);
        gain -= step;
    }

    d[n - 1] = 0; // the ramp ends at exactly 0 whatever the rounding of the steps
}
} // namespace zorv
