#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zorv
{
class CodecSampleBuffer;

/** Copying of uncompressed codec frames (16-bit little-endian, one or two channels interleaved)
    into JUCE reader destinations and into sample buffers. Shared by the stream reader, the
    memory-mapped reader and the sub-section reader. Allocation-free. */
namespace uncompressed
{
/** Frames to reader destinations: floats (C1) or JUCE's 32-bit integer form. Stereo sources fill
    destinations 0 and 1 and clear the others; mono sources fill destination 0 only. */
void framesToDestinations (const uint8_t* frames, int sourceChannels, int numFrames, int* const* dest,
                           int numDest, int destOffset, bool asFloat) noexcept;

/** Frames to a sample buffer at offset: a mono source fills channel 0, and channel 1 too when
    the target has two channels; a stereo source is split. 16-bit targets get the values as they
    are, float targets the C1 conversion. */
void framesToSampleBuffer (const uint8_t* frames, int sourceChannels, int numFrames, CodecSampleBuffer& target,
                           int offset, int targetChannels) noexcept;
} // namespace uncompressed

/** Reads uncompressed frames [start, start + count) from a codec stream (positioned at
    2 * channels * start + 1) into a sample buffer in 5760-byte chunks; a short read is
    zero-filled. */
bool readUncompressedIntoSampleBuffer (juce::InputStream& stream, CodecSampleBuffer& target, int offset,
                                       int targetChannels, int64_t start, int sourceChannels, int count);
} // namespace zorv
