#pragma once

// Real zstd bombs for the tests of every reader that expands outside data: frames of RLE blocks,
// each four bytes standing for 128 kB of content.

#include <juce_core/juce_core.h>

namespace ovra::test
{
/** One zstd frame of contentSize zero bytes: RLE blocks of 128 kB (four bytes each) behind a frame
    header with a 128 kB window, declaring the size in eight bytes or not at all. A valid frame that
    any zstd decoder expands in full. */
inline juce::MemoryBlock rleFrame (juce::uint64 contentSize, bool declareSize)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) 0xFD2FB528);
    out.writeByte (declareSize ? (char) 0xc0 : (char) 0x00);
    out.writeByte ((char) 0x38);

    if (declareSize)
        out.writeInt64 ((juce::int64) contentSize);

    constexpr juce::uint64 blockSize = 128 * 1024;

    for (auto left = contentSize; left > 0;)
    {
        const auto n = (juce::uint32) juce::jmin (left, blockSize);
        left -= n;
        const auto header = (left == 0 ? 1u : 0u) | (1u << 1) | (n << 3);
        const char bytes[] = { (char) (header & 0xff), (char) ((header >> 8) & 0xff), (char) ((header >> 16) & 0xff), 0 };
        out.write (bytes, sizeof (bytes));
    }

    return out.getMemoryBlock();
}
} // namespace ovra::test
