/*
 * Builds, parses and writes the header that precedes the block data of a codec stream. Reading
 * takes the version byte first, then the check word, then flags and block count, and finally the
 * offset table, with each stage verified before the next one is trusted with sizes. Every failure
 * while reading goes through setInvalid(), which leaves an empty table and a reason. The lookup
 * methods turn a sample number into a block index by shifting, then into an offset from that
 * table. Offsets are relative to the end of the header, so stream positions come from adding
 * headerSize.
 */
#include "codec/zorv/ZorvHeader.h"

#include "codec/zorv/ZorvConstants.h"

namespace zorv
{
namespace
{
// The comparison is exact, so 48000.5 counts as unlisted and gets index 0. The result is at most 3
// and so fits the two top bits of flagsB.
uint8_t sampleRateIndex (double rate) noexcept
{
    for (uint8_t i = 1; i < 4; ++i)
        if (rate == constants::headerSampleRates[i])
            return i;

    return 0;
}
} // namespace

ZorvHeader::ZorvHeader() = default;

// Packs the format into flagsB: rate index in bits 6-7, channels in bits 2-5, 24-bit marker in bit
// 1 and flagB0 in bit 0. A stereo 24-bit stream with rate index 1 and flagB0 false gives 0x40 |
// 0x08 | 0x02 = 0x4A. Any bit depth other than 24 is recorded as 16.
ZorvHeader::ZorvHeader (bool flagA, uint8_t flagAValue, double sampleRate, int numChannels, int bitsPerSample,
                        bool flagB0, uint32_t blocks)
    : version (constants::versionNormalised),
      flagsA ((uint8_t) ((flagA ? 0x80 : 0) | (flagAValue & 0x0F))),
      flagsB ((uint8_t) ((sampleRateIndex (sampleRate) << 6) | ((numChannels & 0x0F) << 2)
                         | (bitsPerSample == 24 ? 2 : 0) | (flagB0 ? 1 : 0))),
      numBlocks (blocks),
      valid (true),
      headerSize (constants::headerFixedBytes + 4 * (int64_t) blocks)
{
    // At least one entry is allocated, so getOffsetTable() has storage to point at even for zero
    // blocks.
    offsets.calloc (juce::jmax ((size_t) 1, (size_t) blocks));
}

uint32_t ZorvHeader::createCheckWord()
{
    juce::Random r;
    r.setSeedRandomly();
    const auto v = (uint32_t) (r.nextInt (65533) + 2);
    // The largest product is 255 * 255 = 65025, which fits 16 bits. For v = 0x1234 it is 0x12 *
    // 0x34 = 0x03A8, giving the word 0x03A81234.
    const uint32_t product = ((v >> 8) * (v & 0xFF)) & 0xFFFF;
    return v | (product << 16);
}

bool ZorvHeader::isValidCheckWord (uint32_t word) noexcept
{
    const uint32_t v = word & 0xFFFF;
    // Zero needs its own test: its product is also 0, so a run of zero bytes would otherwise pass.
    return word != 0 && (word >> 16) == (((v >> 8) * (v & 0xFF)) & 0xFFFF);
}

// With the flags cleared getNumChannels() gives 0, and with numBlocks at 0 the sample lookups
// return before they touch the freed table.
void ZorvHeader::setInvalid (const juce::String& why)
{
    valid = false;
    numBlocks = 0;
    flagsA = 0;
    flagsB = 0;
    offsets.free();
    error = why;
}

// The input must stand at the very start of the stream, because its position after the table is
// taken as the header size.
bool ZorvHeader::read (juce::InputStream& input)
{
    valid = false;
    uncompressed = false;
    error = {};
    numBlocks = 0;
    offsets.free();

    uint8_t v = 0;

    if (input.read (&v, 1) != 1)
    {
        setInvalid ("the stream is empty");
        return false;
    }

    version = v;

    // Versions below the compressed ones have no further header fields: the samples start at byte
    // 1, and format questions are answered from the version alone.
    if (version < constants::versionCompressed)
    {
        uncompressed = true;
        valid = true;
        flagsA = flagsB = 0;
        headerSize = 1;
        dataLength = input.getTotalLength() >= 0 ? input.getTotalLength() - 1 : -1;
        return true;
    }

    // Higher version numbers are read with the newest layout known here.
    if (version > constants::versionNormalised)
        version = constants::versionNormalised;

    uint8_t fixed[10];

    if (input.read (fixed, 4) != 4)
    {
        setInvalid ("the header is truncated");
        return false;
    }

    const auto checkWord = juce::ByteOrder::littleEndianInt (fixed);

    if (! isValidCheckWord (checkWord))
    {
        setInvalid ("the header's check word is wrong");
        return false;
    }

    if (input.read (fixed + 4, 6) != 6)
    {
        setInvalid ("the header is truncated");
        return false;
    }

    flagsA = fixed[4];
    flagsB = fixed[5];
    const auto blocks = juce::ByteOrder::littleEndianInt (fixed + 6);

    const int channels = (flagsB >> 2) & 0x0F;

    if (channels != 1 && channels != 2)
    {
        setInvalid ("the header gives " + juce::String (channels) + " channels");
        return false;
    }

    const int64_t total = input.getTotalLength();
    const int64_t tableStart = input.getPosition();
    const int64_t available = total >= 0 ? total - tableStart : -1;

    // Checked before allocating, so a damaged count cannot request gigabytes. The product is
    // formed in 64 bits because four times a 32-bit count can exceed 32 bits. A stream of unknown
    // length has nothing to compare with, so a fixed limit applies.
    if ((available >= 0 && (int64_t) blocks * 4 > available) || (available < 0 && blocks > constants::maxBlocks))
    {
        setInvalid ("the block count " + juce::String (blocks) + " does not fit the stream");
        return false;
    }

    numBlocks = blocks;
    offsets.calloc (juce::jmax ((size_t) 1, (size_t) blocks));

    if (blocks > 0)
    {
        const auto bytes = (int) (4 * blocks);
        if (input.read (offsets.get(), bytes) != bytes)
        {
            setInvalid ("the block-offset table is truncated");
            return false;
        }

        for (uint32_t i = 0; i < blocks; ++i)
            offsets[i] = juce::ByteOrder::swapIfBigEndian (offsets[i]);
    }

    headerSize = input.getPosition();
    dataLength = total >= 0 ? total - headerSize : -1;
    valid = true;

    return checkTable();
}

// Requires the first offset to be 0 and every block to be at least minBlockBytes long, which also
// forces the offsets to rise. With the last block measured against dataLength, no offset can then
// lie outside a stream of known length.
bool ZorvHeader::checkTable()
{
    // The smallest possible block: per channel the fields and one sub-block header.
    const int64_t fieldBytes = (version >= constants::versionNormalised ? 8 : 4) + 3;
    // In the normalised version this is 8 + 3 = 11 bytes for mono and 22 for stereo; in the
    // earlier compressed one it is 7 and 14.
    const int64_t minBlockBytes = fieldBytes * getNumChannels();

    for (uint32_t i = 0; i < numBlocks; ++i)
    {
        if (i == 0 && offsets[0] != 0)
        {
            setInvalid ("the first block offset is not 0");
            return false;
        }

        const int64_t end = getBlockEnd (i);

        // A negative end means the data length is unknown, which happens only for the last block;
        // its size is then left unchecked.
        if (end >= 0 && end - (int64_t) offsets[i] < minBlockBytes)
        {
            setInvalid ("block " + juce::String (i) + " has an impossible offset or lies outside the stream");
            return false;
        }
    }

    return true;
}

bool ZorvHeader::write (juce::OutputStream& output) const
{
    if (! output.writeByte ((char) version))
        return false;

    if (version < constants::versionCompressed)
        return true;

    output.writeInt ((int) createCheckWord());
    output.writeByte ((char) flagsA);
    output.writeByte ((char) flagsB);
    output.writeInt ((int) numBlocks);

    for (uint32_t i = 0; i < numBlocks; ++i)
        if (! output.writeInt ((int) offsets[i]))
            return false;

    return true;
}

double ZorvHeader::getSampleRate() const noexcept
{
    if (uncompressed)
        return constants::uncompressedSampleRate;

    return constants::headerSampleRates[(flagsB >> 6) & 3];
}

int ZorvHeader::getBitsPerSample() const noexcept
{
    if (uncompressed)
        return 16;

    return (flagsB & 2) != 0 ? 24 : 16;
}

int ZorvHeader::getNumChannels() const noexcept
{
    if (uncompressed)
        return version == constants::versionUncompressedStereo ? 2 : 1;

    return (flagsB >> 2) & 0x0F;
}

// Without the header size, 0 is also the genuine offset of the first block, so that result alone
// does not show that a block is absent.
int64_t ZorvHeader::getOffsetForSample (int64_t s, bool asStreamPosition) const noexcept
{
    const int64_t block = s >> constants::blockShift;

    if (s < 0 || block >= (int64_t) numBlocks)
        return 0;

    return (int64_t) offsets[block] + (asStreamPosition ? headerSize : 0);
}

// With 4096-sample blocks, sample 5000 lies in block 1, so this gives the start of block 2, or 0
// if the stream has only two blocks.
int64_t ZorvHeader::getOffsetForNextBlock (int64_t s) const noexcept
{
    const int64_t next = (s >> constants::blockShift) + 1;

    if (s < 0 || next >= (int64_t) numBlocks)
        return 0;

    return (int64_t) offsets[next] + headerSize;
}

int64_t ZorvHeader::getBlockEnd (uint32_t b) const noexcept
{
    if (b + 1 < numBlocks)
        return offsets[b + 1];

    return dataLength;
}
} // namespace zorv
