#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace zorv
{
/** The header of a codec stream: version, check word, flags, block count and block-offset
    table (offsets counted from the end of the header). Uncompressed streams have a one-byte
    header. Reading checks the header against the stream's length, so a reader never follows an
    offset outside the stream; a header that fails any check is invalid and says why.

    Plain data; used by the thread that owns its reader or writer. */
class ZorvHeader
{
public:
    /** An empty, invalid header (before read()). */
    ZorvHeader();

    /** A compressed (version 3) header for writing, with a zeroed table of numBlocks entries that
        the writer fills. Rates other than 48000, 88200 and 96000 are recorded as 44100. */
    ZorvHeader (bool flagA, uint8_t flagAValue, double sampleRate, int numChannels, int bitsPerSample,
                bool flagB0, uint32_t numBlocks);

    /** Reads and checks the header; the stream is left after it. Returns isValid(). */
    bool read (juce::InputStream& input);

    /** Writes the header with a fresh check word; false when a write fails. */
    bool write (juce::OutputStream& output) const;

    /** A check word: bits 0-15 a fresh v (2 <= v <= 65534), bits 16-31 (v >> 8) * (v & 0xFF). */
    static uint32_t createCheckWord();
    static bool isValidCheckWord (uint32_t word) noexcept;

    bool isValid() const noexcept { return valid; }
    bool isUncompressed() const noexcept { return uncompressed; }
    /** Why the header is invalid (empty when valid). */
    const juce::String& getError() const noexcept { return error; }

    uint8_t getVersion() const noexcept { return version; }
    double getSampleRate() const noexcept;
    int getBitsPerSample() const noexcept;
    int getNumChannels() const noexcept;
    uint32_t getNumBlocks() const noexcept { return numBlocks; }
    /** Bytes of the header; the first block starts here. */
    int64_t getHeaderSize() const noexcept { return headerSize; }
    /** Bytes of block data after the header that the table was checked against (-1 unknown). */
    int64_t getDataLength() const noexcept { return dataLength; }

    /** Offset of the block holding sample s (plus the header size when asked for a stream
        position); 0 when that block does not exist. */
    int64_t getOffsetForSample (int64_t s, bool asStreamPosition) const noexcept;
    /** Stream position of the block after the one holding s; 0 when that is the last. */
    int64_t getOffsetForNextBlock (int64_t s) const noexcept;
    /** Offset of block b counted from the end of the header (b < getNumBlocks()). */
    uint32_t getBlockOffset (uint32_t b) const noexcept { return offsets[b]; }
    /** End of block b counted from the end of the header: the next offset, or the data length
        for the last block (-1 when the data length is unknown). */
    int64_t getBlockEnd (uint32_t b) const noexcept;

    uint32_t* getOffsetTable() noexcept { return offsets.get(); }

private:
    void setInvalid (const juce::String& why);
    bool checkTable();

    uint8_t version = 0;
    uint8_t flagsA = 0;
    uint8_t flagsB = 0;
    uint32_t numBlocks = 0;
    juce::HeapBlock<uint32_t> offsets;
    bool valid = false;
    bool uncompressed = false;
    int64_t headerSize = 0;
    int64_t dataLength = -1;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZorvHeader)
};
} // namespace zorv
