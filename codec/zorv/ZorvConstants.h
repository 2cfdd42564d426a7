#pragma once

#include <cstdint>

// The fixed numbers of the codec stream, in one place: block geometry, header layout and limits.
namespace zorv::constants
{
/** Samples per channel in one compressed block. */
constexpr int blockSize = 4096;
constexpr int blockShift = 12;
/** Samples per normalisation chunk (four per block). */
constexpr int chunkSize = 1024;
constexpr int chunksPerBlock = blockSize / chunkSize;
/** Length of the sub-blocks every writer cuts a block into. */
constexpr int fixedSubBlockLength = 1024;
/** Bytes of packed data one sub-block can hold at most (4096 samples at 16 bits). */
constexpr int readBufferSize = 8192;
/** Raw size of one channel-block; a packed block larger than this is stored raw. */
constexpr int rawBlockBytes = 2 * blockSize;

/** Stream versions (byte 0). */
constexpr uint8_t versionUncompressedStereo = 0;
constexpr uint8_t versionUncompressedMono = 1;
constexpr uint8_t versionCompressed = 2;
constexpr uint8_t versionNormalised = 3;

/** Fixed part of a compressed header: version, check word, two flag bytes, block count. */
constexpr int headerFixedBytes = 11;
/** Most blocks one stream (and one writer's offset table) can hold: 2^32 samples per channel. */
constexpr uint32_t maxBlocks = 1048576;

/** Sample rates a header can record, by index (bits 6-7 of flags B). */
constexpr double headerSampleRates[4] = { 44100.0, 48000.0, 88200.0, 96000.0 };
constexpr double uncompressedSampleRate = 44100.0;

/** Sub-block header bits. */
constexpr uint8_t widthMask = 0x1F;
constexpr uint8_t rawFlag = 0x20;
constexpr uint8_t diffFlags = 0xC0;
/** Diff sub-block lengths: 2^5 to 2^12 samples. */
constexpr int minDiffLog2 = 5;
constexpr int maxDiffLog2 = 12;

/** Uncompressed streams are read in chunks of this many bytes. */
constexpr int uncompressedChunkBytes = 5760;
} // namespace zorv::constants
