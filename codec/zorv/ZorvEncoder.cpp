/*
 * Turns float audio into compressed blocks of 4096 samples per channel and notes where each block
 * begins. encode cuts the buffer into blocks; each channel's block is converted to 16 bits, split
 * into plain or Diff sub-blocks and written behind its amounts and check word. A shorter remainder
 * is filled up with a silent sub-block. byteCount and numBlocks run on from one encode call to the
 * next until reset(), and the offsets are right only while byteCount matches the bytes written.
 * The work, scratch and pack buffers are shared by the helpers, so their contents last only until
 * the next helper runs.
 */
#include "codec/zorv/ZorvEncoder.h"

#include "codec/zorv/DiffInterpolation.h"
#include "codec/zorv/SampleConversions.h"
#include "codec/zorv/ZorvConstants.h"
#include "codec/zorv/ZorvHeader.h"

#include <cstring>

namespace zorv
{
using namespace constants;

// With these settings a full block is cut into four sub-blocks of 1024 samples, and a block that
// needs 4 bits or fewer is written without trying Diff.
ZorvEncoder::Options ZorvEncoder::getWriterOptions() noexcept
{
    Options o;
    o.compress = true;
    o.fixedSubBlockLength = (int16_t) fixedSubBlockLength;
    o.normalisationMode = 0;
    o.normalisationThreshold = 4;
    o.bitDepthThreshold = 4;
    o.diff = true;
    return o;
}

ZorvEncoder::ZorvEncoder() : blockStream (blockSize * 2 + 1)
{
    reset();
}

ZorvEncoder::~ZorvEncoder() = default;

void ZorvEncoder::reset()
{
    converted.calloc (blockSize);
    work.calloc (blockSize);
    scratch.calloc (blockSize);
    packBuffer.calloc (rawBlockBytes + 16);
    blockStream.reset();
    positionInBlock = 0;
    byteCount = 0;
    numBlocks = 0;
    currentBitDepth = 0;
    lastError = {};
}

// The amounts are cleared first so that none of the previous block's shifts reach the output. A
// short input is followed by zeros, which removes what the previous block left in converted.
void ZorvEncoder::convert (const float* samples, int n)
{
    table.clearAmounts();

    if (options.normalisationMode == (uint8_t) NormalisationTable::Mode::PerChunk)
    {
        table.setMode (NormalisationTable::Mode::PerChunk, options.normalisationThreshold);
        table.normalise (samples, converted, n);
    }
    else
    {
        table.setMode (NormalisationTable::Mode::Off, options.normalisationThreshold);
        conversions::floatToInt16 (converted, samples, n);
    }

    if (n < blockSize)
        std::memset (converted + n, 0, sizeof (int16_t) * (size_t) (blockSize - n));
}

bool ZorvEncoder::writeWithCheckWord (juce::OutputStream& output)
{
    if (! output.writeInt ((int) ZorvHeader::createCheckWord()))
        return false;

    byteCount += 4;
    return true;
}

// Writes the width with rawFlag, the 16-bit sample count and the packed values. For 1024 samples
// at width 16 the header bytes are 0x30, 0x00, 0x04. If the values need no packed bytes, the
// header alone stands for them.
bool ZorvEncoder::writePlainSubBlock (const int16_t* values, int n, juce::MemoryOutputStream& output)
{
    if (n <= 0)
        return true;

    const auto* packer = packers.getPackerForValues (values, n);
    const auto width = packer->getBitWidth();

    if (! output.writeByte ((char) (width | rawFlag)) || ! output.writeShort ((short) n))
        return false;

    const int numBytes = packer->getNumBytesForValues (n);

    if (numBytes > 0)
    {
        // Clears what an earlier sub-block left in the shared buffer before the new values are
        // packed.
        std::memset (packBuffer.get(), 0, (size_t) numBytes);
        packer->compress (packBuffer.get(), values, n);
        return output.write (packBuffer.get(), (size_t) numBytes);
    }

    return true;
}

// n must be a power of two, since only its exponent is stored: with residual width 8 and n = 1024
// the second field is 0x080A. x must not point into work or scratch, which are overwritten here.
bool ZorvEncoder::writeDiffSubBlock (const int16_t* x, int n, juce::MemoryOutputStream& output)
{
    const int numAnchors = diff::numAnchors (n);
    const int numResiduals = diff::numResiduals (n);
    int16_t* anchors = work;
    int16_t* residuals = work + numAnchors;

    diff::gatherAnchors (anchors, x, n);
    // Interpolates from the anchors alone, as the decoder does when it gets no residuals. The
    // residuals are then measured against that result, so rounding in the interpolation is covered
    // by them.
    diff::reconstructScalar (scratch, anchors, nullptr, n);
    diff::computeResiduals (residuals, scratch, x, n);

    const auto* anchorPacker = packers.getPackerForValues (anchors, numAnchors);
    const auto* residualPacker = packers.getPackerForValues (residuals, numResiduals);
    const int log2n = juce::findHighestSetBit ((uint32_t) n);

    if (! output.writeByte ((char) (anchorPacker->getBitWidth() | diffFlags))
        || ! output.writeShort ((short) ((residualPacker->getBitWidth() << 8) | (log2n & 0xF))))
        return false;

    auto writePacked = [this, &output] (const BitCompressors::Base* packer, const int16_t* values, int count)
    {
        const int numBytes = packer->getNumBytesForValues (count);

        if (numBytes <= 0)
            return true;

        std::memset (packBuffer.get(), 0, (size_t) numBytes);
        packer->compress (packBuffer.get(), values, count);
        return output.write (packBuffer.get(), (size_t) numBytes);
    };

    return writePacked (anchorPacker, anchors, numAnchors) && writePacked (residualPacker, residuals, numResiduals);
}

// Estimates the packed size of a Diff sub-block without its header, using scratch. It needs at
// least 5 samples: for a length of 4 the division (4 - 5) / 4 gives 0, so the loop would still run
// once and read x[4].
int32_t ZorvEncoder::estimateDiffSize (const int16_t* x, int length, uint8_t bitDepth)
{
    int16_t* copy = scratch;
    std::memcpy (copy, x, sizeof (int16_t) * (size_t) length);

    for (int j = 0; j <= (length - 5) / 4; ++j)
    {
        // Fills the three samples between two anchors four apart. Between 100 and 200 they become
        // 125, 150 and 175.
        const int32_t p = x[4 * j], q = x[4 * j + 4];
        copy[4 * j + 1] = (int16_t) ((3 * p) / 4 + q / 4);
        copy[4 * j + 2] = (int16_t) (q / 2 + p / 2);
        copy[4 * j + 3] = (int16_t) ((3 * q) / 4 + p / 4);
    }

    // The last group has no anchor after it, so the final sample serves as one and the two between
    // are set at thirds. For 1024 samples that makes 257 anchors and 767 residuals.
    const int32_t p = x[length - 4], q = x[length - 1];
    copy[length - 3] = (int16_t) ((2 * p) / 3 + q / 3);
    copy[length - 2] = (int16_t) ((2 * q) / 3 + p / 3);

    for (int i = 0; i < length; ++i)
        copy[i] = (int16_t) (uint16_t) (copy[i] - x[i]);

    const uint8_t residualDepth = getRequiredBitWidth (copy, length);

    return packers.getNumBytesForWidth (bitDepth, (length - 4) / 4 + 2)
           + packers.getNumBytesForWidth (residualDepth, (3 * length - 12) / 4 + 2);
}

// Tries each cycle length from 100 to 1023 that fits twice into the rest and looks for the one
// whose second cycle differs from the first by the fewest bits. On a tie the shorter length stays.
// If none gets below 16 bits the result is 0, and compressBlock takes the whole rest as one run.
int ZorvEncoder::findCycleLength (const int16_t* x, int rest)
{
    int best = 0;
    uint8_t bestDepth = 16;

    for (int i = 100; i <= 1023 && 2 * i <= rest; ++i)
    {
        for (int k = 0; k < i; ++k)
            scratch[k] = (int16_t) (uint16_t) (x[k] - x[k + i]);

        const uint8_t depth = getRequiredBitWidth (scratch, i);

        if (depth < bestDepth)
        {
            bestDepth = depth;
            best = i;
        }
    }

    return best > 0 ? best + 1 : 0;
}

// Returns the sub-blocks of one full block, without amounts or check word. An empty result means
// failure; a successful one holds at least a sub-block header, so encodeBlock can tell them apart.
juce::MemoryBlock ZorvEncoder::compressBlock (const int16_t* x)
{
    blockStream.reset();
    positionInBlock = 0;
    currentBitDepth = getRequiredBitWidth (x, blockSize);
    const int fixed = options.fixedSubBlockLength;

    auto failed = [this]
    {
        lastError = "Writing a sub-block failed";
        return juce::MemoryBlock();
    };

    if ((int32_t) currentBitDepth <= options.bitDepthThreshold)
    {
        if (fixed > 0)
        {
            while (positionInBlock < blockSize)
            {
                const int n = juce::jmin (fixed, blockSize - positionInBlock);
                if (! writePlainSubBlock (x + positionInBlock, n, blockStream))
                    return failed();
                positionInBlock += n;
            }
        }
        else if (! writePlainSubBlock (x, blockSize, blockStream))
        {
            return failed();
        }
    }
    else
    {
        while (positionInBlock < blockSize)
        {
            const int rest = blockSize - positionInBlock;
            const int16_t* run = x + positionInBlock;

            // estimateDiffSize needs five samples, so a tail of four or fewer is written plain.
            if (rest <= 4)
            {
                if (! writePlainSubBlock (run, rest, blockStream))
                    return failed();
                positionInBlock += rest;
                continue;
            }

            const int c = fixed > 0 ? fixed : findCycleLength (run, rest);
            const int length = (c == 0 || c >= rest) ? rest : c;
            const uint8_t b = getRequiredBitWidth (run, length);
            bool useDiff = false;

            if (options.diff)
            {
                const int32_t estimate = estimateDiffSize (run, length, b);
                const int32_t plain = packers.getNumBytesForWidth (b, length);
                // The header can express only powers of two from 32 to 4096 as a Diff length; a
                // run of any other length has to be plain.
                const bool diffLength = juce::isPowerOfTwo (length) && length >= (1 << minDiffLog2) && length <= blockSize;
                useDiff = diffLength && estimate != plain;
            }

            positionInBlock += length;
            const bool ok = useDiff ? writeDiffSubBlock (run, length, blockStream)
                                    : writePlainSubBlock (run, length, blockStream);
            if (! ok)
                return failed();
        }
    }

    return juce::MemoryBlock (blockStream.getData(), blockStream.getDataSize());
}

// The decoder expects amounts, check word and sub-blocks in this order. Compression comes before
// the check word is written because its result also decides which form the block takes.
bool ZorvEncoder::encodeBlock (const float* samples, juce::OutputStream& output)
{
    convert (samples, blockSize);

    byteCount += 4;
    if (! table.writeAmounts (output))
        return false;

    const auto packed = compressBlock (converted);

    if (packed.isEmpty())
        return false;

    if (! writeWithCheckWord (output))
        return false;

    // Sub-block headers can push a block past its raw size: four plain sub-blocks at 16 bits take
    // 4 * (3 + 2048) = 8204 bytes, while one raw sub-block for the whole block takes 8195.
    if ((int) packed.getSize() > rawBlockBytes)
    {
        output.writeByte ((char) (rawFlag | 16));
        output.writeShort ((short) blockSize);
        const auto* raw = packers.getPackerForWidth (16);
        raw->compress (packBuffer.get(), converted, blockSize);
        byteCount += 3 + rawBlockBytes;
        return output.write (packBuffer.get(), (size_t) rawBlockBytes);
    }

    byteCount += (int64_t) packed.getSize();
    return output.write (packed.getData(), packed.getSize());
}

// r must lie between 1 and 4095. The samples go out in plain sub-blocks only, with no Diff
// attempt.
bool ZorvEncoder::encodeLastBlock (const float* samples, int r, juce::OutputStream& output)
{
    convert (samples, r);

    byteCount += 4;
    table.writeAmounts (output);

    if (! writeWithCheckWord (output))
        return false;

    blockStream.reset();
    const int fixed = options.fixedSubBlockLength;

    if (fixed > 0)
    {
        for (int pos = 0; pos < r;)
        {
            const int n = juce::jmin (fixed, r - pos);
            if (! writePlainSubBlock (converted + pos, n, blockStream))
                return false;
            pos += n;
        }
    }
    else if (! writePlainSubBlock (converted, r, blockStream))
    {
        return false;
    }

    // rawFlag with width 0 makes the decoder write silence, with no data behind the header. For r
    // = 1000 it covers 3096 samples, which brings the block to the 4096 the decoder insists on.
    blockStream.writeByte ((char) rawFlag);
    blockStream.writeShort ((short) (blockSize - r));

    byteCount += (int64_t) blockStream.getDataSize();
    return output.write (blockStream.getData(), blockStream.getDataSize());
}

// Must run before the block's first byte is written, as the offset is the byte count so far. The
// first entry after reset() is therefore 0, and the entries count from the first block, not from a
// header. Both limits are tested before the table is touched.
bool ZorvEncoder::recordOffset (uint32_t* offsetTable, uint32_t capacity)
{
    if (numBlocks >= capacity)
    {
        lastError = "The stream holds too many blocks";
        return false;
    }

    if (byteCount > (int64_t) 0xFFFFFFFFu)
    {
        lastError = "The stream is too large for 32-bit block offsets";
        return false;
    }

    offsetTable[numBlocks++] = (uint32_t) byteCount;
    return true;
}

// For 10000 samples this writes two full blocks and a last one with 1808 samples. Channels
// alternate within a block and share its offset; channels after the second are ignored. When audio
// comes in several calls, those before the last should pass multiples of 4096, because a remainder
// is padded with silence at once.
bool ZorvEncoder::encode (const juce::AudioBuffer<float>& buffer, juce::OutputStream& output,
                          uint32_t* offsetTable, uint32_t capacity)
{
    const int numChannels = juce::jmin (2, buffer.getNumChannels());
    const int numSamples = buffer.getNumSamples();
    int pos = 0;

    for (; pos + blockSize <= numSamples; pos += blockSize)
    {
        if (! recordOffset (offsetTable, capacity))
            return false;

        for (int c = 0; c < numChannels; ++c)
            if (! encodeBlock (buffer.getReadPointer (c, pos), output))
                return false;
    }

    const int remainder = numSamples - pos;

    if (remainder > 0)
    {
        if (! recordOffset (offsetTable, capacity))
            return false;

        for (int c = 0; c < numChannels; ++c)
            if (! encodeLastBlock (buffer.getReadPointer (c, pos), remainder, output))
                return false;
    }

    return true;
}
} // namespace zorv
