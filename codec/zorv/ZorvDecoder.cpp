/*
 * Decodes a range of samples by walking the blocks it touches, unpacking each channel's block into
 * 16-bit scratch and handing the wanted part to a sink that knows the destination's format. The
 * public reads pick the sink and deal with negative starts; decode then loops over blocks,
 * moveToBlock sets the input position and byte limit, and decodeBlock rebuilds 4096 samples from
 * sub-blocks. The sub-block decoders share the reference, work and read buffers, so their steps
 * must keep their order. A failure goes through fail, which records the text and returns false,
 * and decode fills what is left with silence.
 */
#include "codec/zorv/ZorvDecoder.h"

#include "codec/zorv/CodecSampleBuffer.h"
#include "codec/zorv/DiffInterpolation.h"
#include "codec/zorv/SampleConversions.h"
#include "codec/zorv/ZorvConstants.h"

#include <cstring>

namespace zorv
{
using namespace constants;

//==============================================================================
/** Where decoded samples go. Positions are relative to the start of the read. */
struct ZorvDecoder::Sink
{
    virtual ~Sink() = default;
    /** n samples of one channel, from position `from` inside the block, to read position dst.
        relativeBlock counts the blocks of this read from 0. */
    virtual void deliver (int channel, const int16_t* block, uint32_t amountWord, int relativeBlock,
                          int from, int n, int dst) noexcept = 0;
    // Zeroes n samples of one channel at read position dst. decode uses it for positions past the
    // stream's end and for whatever follows a failed block.
    virtual void silence (int channel, int dst, int n) noexcept = 0;
};

namespace
{
// The word holds one shift per byte, with chunk 0 in the lowest: position 2500 lies in chunk 2, so
// bits 16 to 23 are taken. positionInBlock must stay below 4096, since a larger one would shift a
// 32-bit word by 32 or more.
inline uint8_t amountOf (uint32_t word, int positionInBlock) noexcept
{
    const int chunk = positionInBlock / chunkSize;
    const auto shift = (uint8_t) (word >> (8 * chunk));
    return shift <= 8 ? shift : 0; // a stored shift above 8 would not come from an encoder
}

/** Calls f (positionInBlock, count, shift) for the chunk pieces of [from, from + n). */
template <typename F>
void forEachChunkPiece (uint32_t word, int from, int n, F&& f)
{
    int pos = from;
    const int end = from + n;

    while (pos < end)
    {
        // A piece ends at the next chunk border or at the end of the range, so that one shift
        // holds for all of it. From 1000 with n = 100, f gets (1000, 24) and then (1024, 76).
        const int pieceEnd = juce::jmin (end, (pos / chunkSize + 1) * chunkSize);
        f (pos, pieceEnd - pos, amountOf (word, pos));
        pos = pieceEnd;
    }
}
} // namespace

// Float targets receive true levels, with the shift applied piece by piece. 16-bit targets receive
// the stored samples unchanged, so their shifts must be kept in the normalisation tables or the
// level of a shifted chunk would be lost.
struct ZorvDecoder::BufferSink final : Sink
{
    BufferSink (CodecSampleBuffer& t, bool normalised) : target (t), keepAmounts (normalised) {}

    void deliver (int channel, const int16_t* block, uint32_t word, int relativeBlock, int from, int n, int dst) noexcept override
    {
        // The word describes a whole block, so it is filed under the block's place in the read and
        // not under dst. A read from sample 5000 files the word of block 1 at 0 and that of block
        // 2 at 4096.
        if (channel < 2 && keepAmounts)
            target.getNormalisationTable (channel).setAmountWord (relativeBlock * blockSize, (int32_t) word);

        if (target.isFloatingPointBuffer())
        {
            if (auto* d = static_cast<float*> (target.getWritePointer (channel, dst)))
                forEachChunkPiece (word, from, n, [&] (int pos, int num, uint8_t shift)
                                   { conversions::int16ToFloatWithShift (d + (pos - from), block + pos, num, shift); });
            return;
        }

        if (auto* d = static_cast<int16_t*> (target.getWritePointer (channel, dst)))
        {
            // The copy is cut to what the channel's own buffer holds after dst; a result of zero
            // or less means there is nothing to write.
            const int room = juce::jmin (n, target.getChannelBuffer (channel).getSize() - dst);
            if (room > 0)
                std::memcpy (d, block + from, sizeof (int16_t) * (size_t) room);
        }
    }

    void silence (int channel, int dst, int n) noexcept override
    {
        if (target.isFloatingPointBuffer())
        {
            if (auto* d = static_cast<float*> (target.getWritePointer (channel, dst)))
                juce::FloatVectorOperations::clear (d, n);
            return;
        }

        if (auto* d = static_cast<int16_t*> (target.getWritePointer (channel, dst)))
        {
            const int room = juce::jmin (n, target.getChannelBuffer (channel).getSize() - dst);
            if (room > 0)
                std::memset (d, 0, sizeof (int16_t) * (size_t) room);
        }
    }

    CodecSampleBuffer& target;
    bool keepAmounts;
};

// An absent or null destination makes channel() return nullptr and the samples are dropped. The
// block has been decoded all the same, because the next channel's data follows it in the input.
struct ZorvDecoder::FloatArraySink final : Sink
{
    FloatArraySink (float* const* d, int num, int offset) : dest (d), numDest (num), destOffset (offset) {}

    float* channel (int c) const noexcept { return c < numDest && dest[c] != nullptr ? dest[c] + destOffset : nullptr; }

    void deliver (int c, const int16_t* block, uint32_t word, int, int from, int n, int dst) noexcept override
    {
        if (auto* d = channel (c))
            forEachChunkPiece (word, from, n, [&] (int pos, int num, uint8_t shift)
                               { conversions::int16ToFloatWithShift (d + dst + (pos - from), block + pos, num, shift); });
    }

    void silence (int c, int dst, int n) noexcept override
    {
        if (auto* d = channel (c))
            juce::FloatVectorOperations::clear (d + dst, n);
    }

    float* const* dest;
    int numDest, destOffset;
};

// Writes the 16-bit value into the upper half of each int. Unshifted pieces are converted in one
// call, shifted ones sample by sample after their true value has been worked out.
struct ZorvDecoder::IntArraySink final : Sink
{
    IntArraySink (int* const* d, int num, int offset) : dest (d), numDest (num), destOffset (offset) {}

    int* channel (int c) const noexcept { return c < numDest && dest[c] != nullptr ? dest[c] + destOffset : nullptr; }

    void deliver (int c, const int16_t* block, uint32_t word, int, int from, int n, int dst) noexcept override
    {
        if (auto* d = channel (c))
            forEachChunkPiece (word, from, n, [&] (int pos, int num, uint8_t shift)
                               {
                                   int* out = d + dst + (pos - from);

                                   if (shift == 0)
                                   {
                                       conversions::int16ToFixedPoint (out, block + pos, num);
                                       return;
                                   }

                                   // The casts go through unsigned types so that moving a negative
                                   // value up by 16 bits is well defined: a true value of -2
                                   // becomes 0xFFFE0000.
                                   for (int i = 0; i < num; ++i)
                                       out[i] = (int) ((uint32_t) (uint16_t) conversions::trueInt16Value (block[pos + i], shift) << 16);
                               });
    }

    void silence (int c, int dst, int n) noexcept override
    {
        if (auto* d = channel (c))
            std::memset (d + dst, 0, sizeof (int) * (size_t) n);
    }

    int* const* dest;
    int numDest, destOffset;
};

//==============================================================================
namespace
{
// Rounds the address up to a multiple of 16, which moves it by 15 bytes at most. The 8 extra
// samples that reset() allocates are 16 bytes, so 4096 samples still fit behind the rounded
// address.
int16_t* align16 (juce::HeapBlock<int16_t>& storage) noexcept
{
    const auto p = reinterpret_cast<uintptr_t> (storage.get());
    return reinterpret_cast<int16_t*> ((p + 15) & ~(uintptr_t) 15);
}
} // namespace

ZorvDecoder::ZorvDecoder()
{
    reset();
}

ZorvDecoder::~ZorvDecoder() = default;

// The aligned pointers are taken after the allocations because calloc replaces the storage they
// point into. Input, bias and header are left as they are.
void ZorvDecoder::reset()
{
    referenceStorage.calloc (blockSize + 8);
    workStorage.calloc (blockSize + 8);
    blockStorage.calloc (blockSize + 8);
    reference = align16 (referenceStorage);
    work = align16 (workStorage);
    blockOut = align16 (blockStorage);
    readBuffer.calloc (readBufferSize);
    position = 0;
    lastError = {};
}

void ZorvDecoder::setInput (juce::InputStream* newInput, int64_t bias) noexcept
{
    input = newInput;
    positionBias = bias;
    position = -1; // the next read positions the input itself
}

// Returns false so that a caller can write "return fail (...)". The position becomes -1 because
// the input may now stand anywhere inside a block.
bool ZorvDecoder::fail (const juce::String& why)
{
    lastError = "Corrupt codec stream: " + why;
    position = -1;
    return false;
}

// Reads exactly numBytes or fails. The limit is tested before the read, so a damaged length cannot
// take bytes from the following block. Zero bytes count as success, for sub-blocks that carry no
// packed data.
bool ZorvDecoder::readBytes (void* dst, int numBytes)
{
    if (numBytes <= 0)
        return true;

    if (blockLimit >= 0 && input->getPosition() + numBytes > blockLimit)
        return fail ("a sub-block runs past the end of its block");

    if (input->read (dst, numBytes) != numBytes)
        return fail ("the stream ends inside a block");

    return true;
}

// Must come before the first readBytes of a block, as it sets the limit readBytes tests against.
// With a table offset of 500 and a bias of 43 the block starts at input position 543. The limit is
// the smaller of the block's end and the input's length when both are known, and -1 when neither
// is. It spans both channels, since the table has one offset per block.
bool ZorvDecoder::moveToBlock (uint32_t block)
{
    const int64_t start = (int64_t) header.getBlockOffset (block) + positionBias;
    const int64_t end = header.getBlockEnd (block);
    const int64_t total = input->getTotalLength();

    blockLimit = end >= 0 ? end + positionBias : -1;

    if (total >= 0)
        blockLimit = blockLimit >= 0 ? juce::jmin (blockLimit, total) : total;

    if (start < 0 || (total >= 0 && start >= total))
        return fail ("block " + juce::String (block) + " is not in the readable part of the stream");

    // The input's own position decides whether to seek, not the position member, so consecutive
    // blocks are read straight on.
    if (input->getPosition() != start && ! input->setPosition (start))
        return fail ("block " + juce::String (block) + " cannot be reached");

    return true;
}

// Handles two kinds of sub-block. With rawFlag the packed values are the samples; without it they
// are differences from the samples held in reference. The caller has limited n to what is left of
// the block, so the packed bytes fit readBuffer and the values fit reference and work.
bool ZorvDecoder::decodePlainSubBlock (uint8_t h, int n, int16_t* out)
{
    const uint8_t width = h & widthMask;

    if (! BitCompressors::PackerTable::isStoredWidth (width))
        return fail ("unknown packer width " + juce::String (width));

    const auto* packer = packers.getPackerForWidth (width);
    const int numBytes = packer->getNumBytesForValues (n);

    if (! readBytes (readBuffer.get(), numBytes))
        return false;

    const bool raw = (h & rawFlag) != 0;

    if (raw)
    {
        // Raw values are unpacked into reference first and copied from there, because a later
        // difference sub-block adds to them. Width 0 means silence and leaves reference untouched.
        if (width > 0)
        {
            packer->decompress (reference, readBuffer.get(), n);
            std::memcpy (out, reference, sizeof (int16_t) * (size_t) n);
        }
        else
        {
            std::memset (out, 0, sizeof (int16_t) * (size_t) n);
        }
    }
    else if (width == 0)
    {
        // Width 0 without rawFlag means no difference at all, so the reference is repeated as it
        // stands.
        std::memcpy (out, reference, sizeof (int16_t) * (size_t) n);
    }
    else
    {
        packer->decompress (work, readBuffer.get(), n);

        // The sum is cut to 16 bits and wraps: 32767 + 1 gives -32768. reference itself is not
        // changed here, so several difference sub-blocks in a row build on the same samples.
        for (int i = 0; i < n; ++i)
            out[i] = (int16_t) (uint16_t) (work[i] + reference[i]);
    }

    return true;
}

// Here l is not a sample count: its low 5 bits are the exponent of the length and bits 8 to 12 the
// residual width. For l = 0x080A that is 2^10 = 1024 samples with residuals of width 8. h carries
// the anchor width. The length goes back through n, and the caller must already have checked that
// it fits the block.
bool ZorvDecoder::decodeDiffSubBlock (uint8_t h, uint16_t l, int16_t* out, int& n)
{
    const int log2n = l & 0x1F;

    if (log2n < minDiffLog2 || log2n > maxDiffLog2)
        return fail ("a Diff sub-block of 2^" + juce::String (log2n) + " samples");

    n = 1 << log2n;
    const uint8_t anchorWidth = h & widthMask;
    const auto residualWidth = (uint8_t) ((l >> 8) & widthMask);

    if (! BitCompressors::PackerTable::isStoredWidth (anchorWidth) || ! BitCompressors::PackerTable::isStoredWidth (residualWidth))
        return fail ("unknown packer width in a Diff sub-block");

    const int numAnchors = diff::numAnchors (n);
    const int numResiduals = diff::numResiduals (n);
    int16_t* anchors = work;
    int16_t* residuals = work + numAnchors; // anchors + residuals = n <= 4096

    const auto* anchorPacker = packers.getPackerForWidth (anchorWidth);

    if (! readBytes (readBuffer.get(), anchorPacker->getNumBytesForValues (numAnchors)))
        return false;

    // The anchors have to be unpacked before the residuals are read, since both go through the
    // same readBuffer.
    anchorPacker->decompress (anchors, readBuffer.get(), numAnchors);

    if (residualWidth != 0)
    {
        const auto* residualPacker = packers.getPackerForWidth (residualWidth);

        if (! readBytes (readBuffer.get(), residualPacker->getNumBytesForValues (numResiduals)))
            return false;

        residualPacker->decompress (residuals, readBuffer.get(), numResiduals);
    }

    // A residual width of 0 has no packed bytes behind it and is passed on as a null pointer. The
    // result is built in reference, so that a following difference sub-block can refer to it just
    // as it does to a raw one.
    diff::reconstruct (reference, anchors, residualWidth != 0 ? residuals : nullptr, n);
    std::memcpy (out, reference, sizeof (int16_t) * (size_t) n);
    return true;
}

// Reads what stands before the sub-blocks of each channel: the four shifts, from versionNormalised
// on, then the check word. For version 2 the amount word stays 0, which the sinks take as no
// shift.
bool ZorvDecoder::readBlockWords (uint32_t& amountWord)
{
    uint8_t fields[4];
    amountWord = 0;

    if (header.getVersion() >= versionNormalised)
    {
        if (! readBytes (fields, 4))
            return false;

        amountWord = juce::ByteOrder::littleEndianInt (fields);

        // A shift above 8 is refused here, so the blocks that reach a sink hold shifts from 0 to
        // 8.
        for (int i = 0; i < 4; ++i)
            if (fields[i] > 8)
                return fail ("a normalisation shift of " + juce::String (fields[i]));
    }

    // Every encoder writes a check word before each channel's block: bytes that are not one are
    // not a block (random or shifted data), whatever the sub-blocks after them would decode to.
    if (! readBytes (fields, 4))
        return false;

    if (! ZorvHeader::isValidCheckWord (juce::ByteOrder::littleEndianInt (fields)))
        return fail ("a block's check word is wrong");

    return true;
}

// Decodes one channel's block, with the input at its first byte. The sub-block lengths must add up
// to exactly 4096; after that the input stands at the next channel's data or at the next block.
bool ZorvDecoder::decodeBlock (int16_t* out, uint32_t& amountWord)
{
    if (! readBlockWords (amountWord))
        return false;

    int counter = 0;

    while (counter < blockSize)
    {
        uint8_t subHeader[3];

        if (! readBytes (subHeader, 3))
            return false;

        const uint8_t h = subHeader[0];
        const auto l = (uint16_t) (subHeader[1] | (subHeader[2] << 8));
        int n = 0;

        if ((h & diffFlags) != 0)
        {
            // Check the length before anything is unpacked into the block.
            const int log2n = l & 0x1F;
            // With 3072 samples done, 1024 are left, so an exponent of 11 (2048 samples) is
            // refused. An exponent outside 5 to 12 passes this test and is turned down by
            // decodeDiffSubBlock before it unpacks anything.
            if (log2n >= minDiffLog2 && log2n <= maxDiffLog2 && (1 << log2n) > blockSize - counter)
                return fail ("sub-blocks add up to more than a block");

            if (! decodeDiffSubBlock (h, l, out + counter, n))
                return false;
        }
        else
        {
            n = l;

            // An empty sub-block would leave the counter where it is, so it is treated as damage.
            if (n == 0 || n > blockSize - counter)
                return fail (n == 0 ? juce::String ("an empty sub-block") : juce::String ("sub-blocks add up to more than a block"));

            if (! decodePlainSubBlock (h, n, out + counter))
                return false;
        }

        counter += n;
    }

    return true;
}

// start must not be negative; both public reads cut that part off first. Samples past the stream's
// end become silence without counting as an error, while a missing input, a bad header or a
// corrupt block makes the result false.
bool ZorvDecoder::decode (Sink& sink, int64_t start, int count)
{
    const int numChannels = juce::jlimit (1, 2, header.getNumChannels());
    const int64_t streamLength = (int64_t) header.getNumBlocks() * blockSize;
    const int64_t firstBlock = start >> blockShift;
    bool ok = input != nullptr && header.isValid();

    if (input == nullptr)
        lastError = "No input stream";
    else if (! header.isValid())
        lastError = "Invalid codec stream: " + header.getError();

    int done = 0;

    while (done < count)
    {
        // Blocks are decoded whole even when a few samples are wanted. For start 5000 and count
        // 4000 the first pass takes block 1 from sample 904 (3192 samples), the second takes block
        // 2 from 0 (808 samples).
        const int64_t s = start + done;
        const int64_t block = s >> blockShift;
        const int from = (int) (s - (block << blockShift));
        const int n = juce::jmin (count - done, blockSize - from);

        if (ok && s < streamLength)
        {
            // Sets the block's byte range; seeks only when the input is not already there.
            ok = moveToBlock ((uint32_t) block);

            for (int c = 0; ok && c < numChannels; ++c)
            {
                uint32_t word = 0;
                ok = decodeBlock (blockOut, word);

                if (ok)
                    sink.deliver (c, blockOut, word, (int) (block - firstBlock), from, n, done);
            }

            if (ok)
            {
                position = (block + 1) << blockShift;
                done += n;
                continue;
            }
        }

        // Runs for all channels, so a first channel that was delivered before the second one
        // failed is overwritten with silence too. As ok stays false, the later passes come
        // straight here without touching the input.
        for (int c = 0; c < numChannels; ++c)
            sink.silence (c, done, n);

        done += n;
    }

    // The limit belongs to the last block visited and must not apply to anything read later.
    blockLimit = -1;
    return ok;
}

juce::String ZorvDecoder::checkBlocks()
{
    if (! header.isValid())
        return "Invalid codec stream: " + header.getError();

    if (header.isUncompressed())
        return {};

    if (input == nullptr)
        return "No input stream";

    const int numChannels = juce::jlimit (1, 2, header.getNumChannels());
    const auto numBlocks = header.getNumBlocks();
    bool ok = true;

    for (uint32_t block = 0; ok && block < numBlocks; ++block)
    {
        ok = moveToBlock (block);

        // A cut inside the last block leaves every offset in the stream; only decoding it shows
        // the cut.
        if (ok && block + 1 == numBlocks)
        {
            // All channels have to be decoded, because the last channel's data comes at the very
            // end of the stream.
            for (int c = 0; ok && c < numChannels; ++c)
            {
                uint32_t word = 0;
                ok = decodeBlock (blockOut, word);
            }
        }
        else if (ok)
        {
            // For the other blocks the words of the first channel are enough: they show whether
            // the offset leads to a block start, at the cost of a few bytes.
            uint32_t word = 0;
            ok = readBlockWords (word);
        }

        // Adds the block number to the text that fail has just set.
        if (! ok)
            lastError << " (block " << juce::String (block) << ")";
    }

    blockLimit = -1;
    position = -1; // the next read positions the input itself
    return ok ? juce::String() : lastError;
}

//==============================================================================
bool ZorvDecoder::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDest,
                               int64_t startSampleInFile, int numSamples)
{
    if (numSamples <= 0)
        return true;

    if (startSampleInFile < 0)
    {
        // A read of 512 samples from -100 writes 100 zeros and goes on with 412 samples from
        // stream position 0. The zeros also serve float output, since 0.0f has all bits clear.
        const int silence = (int) juce::jmin ((int64_t) numSamples, -startSampleInFile);

        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::memset (destChannels[c] + startOffsetInDest, 0, sizeof (int) * (size_t) silence);

        startOffsetInDest += silence;
        numSamples -= silence;
        startSampleInFile = 0;

        if (numSamples <= 0)
            return true;
    }

    if (floatOutput)
    {
        // In float mode the caller's int pointers really lead to float arrays of the same element
        // size, so only the pointer type changes.
        FloatArraySink sink (reinterpret_cast<float* const*> (destChannels), numDestChannels, startOffsetInDest);
        return decode (sink, startSampleInFile, numSamples);
    }

    IntArraySink sink (destChannels, numDestChannels, startOffsetInDest);
    return decode (sink, startSampleInFile, numSamples);
}

bool ZorvDecoder::readIntoSampleBuffer (CodecSampleBuffer& target, int numStreamChannels, int offset,
                                        int64_t start, int count)
{
    juce::ignoreUnused (numStreamChannels); // the header's channel count decides what is decoded

    // An offset equal to the target's length is allowed; it leaves a count of 0 and the read
    // succeeds without decoding.
    if (offset < 0 || offset > target.getNumSamples())
    {
        lastError = "Read outside the target buffer";
        return false;
    }

    // A negative count asks for the rest of the target.
    count = count < 0 ? target.getNumSamples() - offset : juce::jmin (count, target.getNumSamples() - offset);

    // After this, offset may no longer be 0 even if the caller passed 0, so the choice between the
    // ways of decoding below has to come later.
    if (start < 0 && count > 0)
    {
        const int s = (int) juce::jmin ((int64_t) count, -start);
        target.clear (offset, s);
        offset += s;
        count -= s;
        start = 0;
    }

    if (count <= 0)
        return true;

    const bool normalised = header.getVersion() >= versionNormalised;

    // The order matters: old normalisation goes first, the tables must exist and be empty before
    // deliver files amount words in them, and the flush needs the words of all delivered blocks.
    auto decodeInto = [&] (CodecSampleBuffer& t, int n)
    {
        t.clearNormalisation ({ 0, n });

        if (normalised)
        {
            t.allocateNormalisationTables (start);
            t.getNormalisationTable (0).clearAmounts();
            t.getNormalisationTable (1).clearAmounts();
        }

        BufferSink sink (t, normalised);
        const bool ok = decode (sink, start, n);

        if (normalised)
            t.flushNormalisationInfo (n);

        return ok;
    };

    if (offset == 0)
        return decodeInto (target, count);

    // A sink counts positions from the start of the read, so an offset needs a view whose sample 0
    // is the target's sample at offset. The view gathers its own normalisation, which is then
    // copied back to the target at that offset.
    if (! target.isFloatingPointBuffer())
    {
        CodecSampleBuffer view (target, offset);
        const bool ok = decodeInto (view, count);
        target.copyNormalisationFrom (view, offset);
        return ok;
    }

    // Float targets hold the true levels already; only the samples are needed.
    float* channels[2] = { static_cast<float*> (target.getWritePointer (0, offset)),
                           target.getNumChannels() > 1 ? static_cast<float*> (target.getWritePointer (1, offset)) : nullptr };
    CodecSampleBuffer floatView (channels, target.getNumChannels(), count);
    BufferSink sink (floatView, false);
    return decode (sink, start, count);
}
} // namespace zorv
