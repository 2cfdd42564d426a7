#pragma once

#include "codec/zorv/BitCompressors.h"
#include "codec/zorv/ZorvHeader.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zorv
{
class CodecSampleBuffer;

/** Decodes compressed codec streams from any sample position, block by block through the
    header's offset table. Each codec reader owns one. Sequential reads that continue at a block
    boundary need no seek; other reads seek to the block holding the first wanted sample.

    The stream is checked as it is read: widths, "Diff" lengths, sub-block totals and the block's
    byte range. A corrupt block stops the read with false, leaves silence in the rest of the
    requested range and sets getLastError(); nothing is read or written out of bounds.

    One read at a time (no lock inside): the owner serialises reads. No allocation per block; the
    buffers are allocated by reset(). */
class ZorvDecoder
{
public:
    ZorvDecoder();
    ~ZorvDecoder();

    /** Allocates and zeroes the working buffers and clears the counters. */
    void reset();

    /** The input (not owned) and the bias added to table offsets to get input positions: the
        header size for a whole-file stream, or header size - first byte for a stream over a
        mapped part of the file. */
    void setInput (juce::InputStream* input, int64_t positionBias) noexcept;
    juce::InputStream* getInput() const noexcept { return input; }

    ZorvHeader& getHeader() noexcept { return header; }
    const ZorvHeader& getHeader() const noexcept { return header; }

    /** Float results (true) or 16-bit results (false) for readSamples. */
    void setFloatOutput (bool shouldBeFloat) noexcept { floatOutput = shouldBeFloat; }
    bool isFloatOutput() const noexcept { return floatOutput; }

    /** The reader interface's read. Float output writes floats into the arrays; 16-bit output
        writes JUCE's 32-bit integer form (the 16-bit value in the upper half), with normalised
        chunks brought back to their true values. Null destinations drop their channel. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDest,
                      int64_t startSampleInFile, int numSamples);

    /** Decodes into a sample buffer, keeping 16-bit samples with their normalisation. A negative
        start clears the part before 0. */
    bool readIntoSampleBuffer (CodecSampleBuffer& target, int numStreamChannels, int offsetInTarget,
                               int64_t startSample, int numSamples);

    /** Checks the stream without decoding it whole: every block within reach, with the
        normalisation amounts and check word an encoder writes at its start, and the last block
        decoded to its end (a cut inside it moves no offset). The error ("Corrupt codec stream:
        ...") or empty; uncompressed streams hold no structure and always pass. A whole file of
        random bytes behind a valid-looking header, or a damaged block start, fails here. The next
        read seeks. */
    juce::String checkBlocks();

    /** The sample position at which the input stands (a block start), -1 after an error. */
    int64_t getPosition() const noexcept { return position; }
    const juce::String& getLastError() const noexcept { return lastError; }

private:
    struct Sink;
    struct BufferSink;
    struct FloatArraySink;
    struct IntArraySink;

    bool decode (Sink& sink, int64_t start, int count);
    bool moveToBlock (uint32_t block);
    bool readBlockWords (uint32_t& amountWord);
    bool decodeBlock (int16_t* out, uint32_t& amountWord);
    bool decodePlainSubBlock (uint8_t h, int n, int16_t* out);
    bool decodeDiffSubBlock (uint8_t h, uint16_t l, int16_t* out, int& n);
    bool readBytes (void* dst, int numBytes);
    bool fail (const juce::String& why);

    juce::InputStream* input = nullptr;
    int64_t positionBias = 0;
    int64_t blockLimit = -1; // input position the current block must not read past (-1: none)
    BitCompressors::PackerTable packers;

    juce::HeapBlock<int16_t> referenceStorage, workStorage, blockStorage;
    int16_t* reference = nullptr; // 16-byte aligned views into the storage
    int16_t* work = nullptr;
    int16_t* blockOut = nullptr;
    juce::HeapBlock<uint8_t> readBuffer;

    int64_t position = 0;
    uint8_t version = 0;
    ZorvHeader header;
    bool floatOutput = true;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvDecoder)
};
} // namespace zorv
