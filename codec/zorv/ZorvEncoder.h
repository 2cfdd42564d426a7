#pragma once

#include "codec/zorv/BitCompressors.h"
#include "codec/zorv/NormalisationTable.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>

namespace zorv
{
/** Turns float audio into the blocks of a compressed codec stream: per 4096-sample block and
    channel it converts to 16 bits (optionally normalising quiet quarters), measures bit depths,
    chooses per sub-block between the plain and the "Diff" form and per block between packed
    sub-blocks and the raw 16-bit fallback, and records each block's offset.

    Used by the one thread that drives its writer. The working buffers are allocated once by
    reset(); encoding allocates nothing per block. */
class ZorvEncoder
{
public:
    struct Options
    {
        bool compress = true;
        int16_t fixedSubBlockLength = -1;
        uint8_t normalisationMode = 0;
        uint8_t normalisationThreshold = 4;
        int32_t bitDepthThreshold = 6;
        bool diff = false;
    };

    /** The options every writer installs. */
    static Options getWriterOptions() noexcept;

    ZorvEncoder();
    ~ZorvEncoder();

    /** Allocates and zeroes the buffers and clears the counters. */
    void reset();
    void setOptions (const Options& newOptions) noexcept { options = newOptions; }
    const Options& getOptions() const noexcept { return options; }

    /** Encodes the whole buffer (one or two channels): full blocks, then a padded last block for a
        remainder. Offsets go into the table (capacity entries); false when a write fails or the
        table or the 32-bit offsets would overflow. */
    bool encode (const juce::AudioBuffer<float>& buffer, juce::OutputStream& output, uint32_t* offsetTable, uint32_t tableCapacity);

    /** One channel's 4096 samples. */
    bool encodeBlock (const float* samples, juce::OutputStream& output);
    /** One channel's last r samples (0 < r < 4096), padded with a zero sub-block. */
    bool encodeLastBlock (const float* samples, int r, juce::OutputStream& output);

    /** Sub-blocks of 4096 converted samples; empty after a write failure. */
    juce::MemoryBlock compressBlock (const int16_t* samples);

    bool writePlainSubBlock (const int16_t* values, int n, juce::MemoryOutputStream& output);
    bool writeDiffSubBlock (const int16_t* x, int n, juce::MemoryOutputStream& output);

    /** Estimated size of the Diff form of L samples of bit depth b. */
    int32_t estimateDiffSize (const int16_t* x, int length, uint8_t bitDepth);
    /** Length of a repeating cycle (found period + 1), or 0. */
    int findCycleLength (const int16_t* x, int rest);

    uint32_t getNumBlocks() const noexcept { return numBlocks; }
    int64_t getByteCount() const noexcept { return byteCount; }
    const juce::String& getLastError() const noexcept { return lastError; }

private:
    void convert (const float* samples, int n);
    bool writeWithCheckWord (juce::OutputStream& output);
    bool recordOffset (uint32_t* table, uint32_t capacity);

    BitCompressors::PackerTable packers;
    juce::HeapBlock<int16_t> converted, work, scratch;
    juce::HeapBlock<uint8_t> packBuffer;
    juce::MemoryOutputStream blockStream;
    NormalisationTable table;

    int positionInBlock = 0;
    int64_t byteCount = 0;
    uint32_t numBlocks = 0;
    uint8_t currentBitDepth = 0;
    Options options;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvEncoder)
};
} // namespace zorv
