/*
 * Moves 16-bit little-endian interleaved frames out of byte memory into planar channels, scaling
 * or shifting them as the destination needs. The stream function seeks once, then passes
 * fixed-size chunks to the sample-buffer copier, which does the bounds checks; the copier for
 * reader destinations does none, so its caller must supply room for destOffset + numFrames values
 * per channel.
 */
#include "codec/zorv/UncompressedStreamCopy.h"

#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/SampleConversions.h"
#include "codec/zorv/ZorvConstants.h"

#include <cstring>

namespace zorv
{
namespace uncompressed
{
namespace
{
inline int16_t sampleAt (const uint8_t* frames, int index) noexcept
{
    // Built byte by byte, so neither alignment nor the host's byte order matters: FE FF gives
    // 0xFFFE, which is -2.
    return (int16_t) (uint16_t) (frames[2 * index] | (frames[2 * index + 1] << 8));
}
} // namespace

void framesToDestinations (const uint8_t* frames, int sourceChannels, int numFrames, int* const* dest,
                           int numDest, int destOffset, bool asFloat) noexcept
{
    const float k = conversions::int16ToFloatFactor();

    for (int c = 0; c < numDest; ++c)
    {
        if (dest[c] == nullptr)
            continue;

        int* out = dest[c] + destOffset;

        if (c >= sourceChannels)
        {
            // Stereo sources clear further channels; mono sources leave them to the caller.
            if (sourceChannels == 2)
                std::memset (out, 0, sizeof (int) * (size_t) numFrames);
            continue;
        }

        if (asFloat)
        {
            // JUCE passes float destinations as int pointers; the 32-bit slots are the same, only
            // their content differs.
            auto* f = reinterpret_cast<float*> (out);
            for (int i = 0; i < numFrames; ++i)
                f[i] = (float) sampleAt (frames, i * sourceChannels + c) * k;
        }
        else
        {
            // Shifted as unsigned, because left-shifting a negative int is not portable: -2
            // becomes 0xFFFE0000, which is -131072.
            for (int i = 0; i < numFrames; ++i)
                out[i] = (int) ((uint32_t) (uint16_t) sampleAt (frames, i * sourceChannels + c) << 16);
        }
    }
}

void framesToSampleBuffer (const uint8_t* frames, int sourceChannels, int numFrames, CodecSampleBuffer& target,
                           int offset, int targetChannels) noexcept
{
    // Frames that would run past the target's end are dropped silently.
    numFrames = juce::jmin (numFrames, target.getNumSamples() - offset);

    if (numFrames <= 0 || offset < 0)
        return;

    const float k = conversions::int16ToFloatFactor();
    const int channels = juce::jmin (2, targetChannels);

    for (int c = 0; c < channels; ++c)
    {
        const int sourceChannel = sourceChannels == 2 ? c : 0;
        void* d = target.getWritePointer (c, offset);

        if (d == nullptr)
            continue;

        if (target.isFloatingPointBuffer())
        {
            auto* f = static_cast<float*> (d);
            for (int i = 0; i < numFrames; ++i)
                f[i] = (float) sampleAt (frames, i * sourceChannels + sourceChannel) * k;
        }
        else
        {
            auto* s = static_cast<int16_t*> (d);
            // A 16-bit channel has its own size, so it limits the copy again; a negative room
            // simply copies nothing.
            const int room = juce::jmin (numFrames, target.getChannelBuffer (c).getSize() - offset);
            for (int i = 0; i < room; ++i)
                s[i] = sampleAt (frames, i * sourceChannels + sourceChannel);
        }
    }
}
} // namespace uncompressed

bool readUncompressedIntoSampleBuffer (juce::InputStream& stream, CodecSampleBuffer& target, int offset,
                                       int targetChannels, int64_t start, int sourceChannels, int count)
{
    if (count <= 0)
        return true;

    sourceChannels = juce::jlimit (1, 2, sourceChannels);
    const int frameBytes = 2 * sourceChannels;

    // The frames begin at byte 1: stereo frame 10 lies at 4 * 10 + 1 = 41. The int64_t start keeps
    // the product 64-bit.
    if (! stream.setPosition (frameBytes * start + 1))
        return false;

    uint8_t chunk[constants::uncompressedChunkBytes];
    const int framesPerChunk = constants::uncompressedChunkBytes / frameBytes;

    while (count > 0)
    {
        const int frames = juce::jmin (count, framesPerChunk);
        const int wanted = frames * frameBytes;
        // A negative result counts as nothing read, so the zero fill starts inside the chunk. Past
        // the end of the stream the loop goes on writing silence, and the function still returns
        // true.
        const int got = juce::jmax (0, stream.read (chunk, wanted));

        if (got < wanted)
            std::memset (chunk + got, 0, (size_t) (wanted - got));

        uncompressed::framesToSampleBuffer (chunk, sourceChannels, frames, target, offset, targetChannels);
        offset += frames;
        count -= frames;
    }

    return true;
}
} // namespace zorv
