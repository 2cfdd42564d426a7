#include "codec/zstd/ZCompressor.h"

#include "vq_core/notification/text/BoundedTreeReader.h"
#include "codec/zstd/ZStdUnitTests.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>
#include <new>

namespace zstd
{
namespace
{
juce::String errorName (size_t code)
{
    return juce::String (ZSTD_getErrorName (code));
}

// The largest content a frame of this many bytes can possibly describe: an RLE block of 4 bytes
// (3-byte header and the repeated byte) stands for at most one full block. A header that claims
// more is corrupt; refusing it keeps a damaged header from asking for an absurd allocation.
juce::uint64 largestPossibleContent (size_t frameSize)
{
    constexpr juce::uint64 maxBlockSize = 128 * 1024;
    return (juce::uint64 (frameSize) / 4 + 1) * maxBlockSize;
}

size_t contentSizeOf (const void* frame, size_t size)
{
    const auto contentSize = ZSTD_getFrameContentSize (frame, size);

    if (contentSize == ZSTD_CONTENTSIZE_ERROR || contentSize == ZSTD_CONTENTSIZE_UNKNOWN)
        throw juce::String (Messages::cantResolveContentSize);

    return contentSize;
}

// The declared content size, refused as corrupt when no frame of this size could hold that much,
// and above the budget before anyone allocates for it.
size_t plausibleContentSize (const void* frame, size_t available, size_t frameSize, size_t budget)
{
    const auto contentSize = contentSizeOf (frame, available);

    if (contentSize > largestPossibleContent (frameSize) || contentSize > std::numeric_limits<size_t>::max() / 2)
        throw juce::String (ZSTD_getErrorString (ZSTD_error_corruption_detected));

    if (contentSize > (juce::uint64) budget)
        throw juce::String (Messages::contentSizeAboveLimit);

    return (size_t) contentSize;
}

size_t decompress (void* output, size_t capacity, const void* frame, size_t frameSize, ZSTD_DCtx_s* context,
                   const ZDictionary<juce::MemoryBlock>* dictionary)
{
    const auto written = dictionary != nullptr
                             ? ZSTD_decompress_usingDDict (context, output, capacity, frame, frameSize,
                                                           dictionary->getDecompressionDictionary())
                             : ZSTD_decompressDCtx (context, output, capacity, frame, frameSize);

    if (ZSTD_isError (written))
        throw errorName (written);

    return written;
}

// The one-call functions above take their frame parameters from the level alone; a checksum is
// a parameter of the context, set afresh for each frame (the content size is still recorded).
size_t compressWithChecksum (juce::MemoryBlock& scratch, detail::ByteView input, ZSTD_CCtx_s* context,
                             const ZDictionary<juce::MemoryBlock>* dictionary, int level)
{
    ZSTD_CCtx_reset (context, ZSTD_reset_session_and_parameters);

    for (const auto set : { ZSTD_CCtx_setParameter (context, ZSTD_c_compressionLevel, level),
                            ZSTD_CCtx_setParameter (context, ZSTD_c_checksumFlag, 1),
                            ZSTD_CCtx_refCDict (context, dictionary != nullptr ? dictionary->getCompressionDictionary() : nullptr) })
        if (ZSTD_isError (set))
            return set;

    const auto frameSize = ZSTD_compress2 (context, scratch.getData(), scratch.getSize(), input.data, input.size);
    ZSTD_CCtx_reset (context, ZSTD_reset_session_and_parameters);
    return frameSize;
}
} // namespace

// Registered with JUCE's unit tests here, in the file every compressor user links, so that the
// self-test is present wherever the wrapper is.
static ZStdUnitTests zstdUnitTests;

juce::uint64 getDecompressedSize (const juce::MemoryBlock& frame)
{
    return contentSizeOf (frame.getData(), frame.getSize());
}

size_t decompressBlock (const juce::MemoryBlock& frame, size_t frameSize, juce::MemoryBlock& output,
                        ZSTD_DCtx_s* context, const ZDictionary<juce::MemoryBlock>* dictionary, size_t budget)
{
    jassert (frameSize <= frame.getSize());
    const auto contentSize = plausibleContentSize (frame.getData(), frame.getSize(), frameSize, budget);

    if (output.getSize() < contentSize)
        output.setSize ((size_t) contentSize);

    return decompress (output.getData(), output.getSize(), frame.getData(), frameSize, context, dictionary);
}

bool copyFileToStream (const juce::File& file, juce::OutputStream& output)
{
    if (! file.exists())
        return true;

    if (file.isDirectory())
        return false;

    juce::FileInputStream input (file);

    if (! input.openedOk())
        return false;

    const auto expected = file.getSize();
    return output.writeFromInputStream (input, -1) == expected;
}

bool readValueTreeFromMemory (const juce::MemoryBlock& data, juce::ValueTree& target)
{
    return readValueTreeFromMemory (data.getData(), data.getSize(), target);
}

bool readValueTreeFromMemory (const void* data, size_t size, juce::ValueTree& target)
{
    auto result = juce::Result::ok();
    target = ovra::BoundedTreeReader::readBinary (data, size, result);
    return result.wasOk();
}

namespace detail
{
bool toBytes (const juce::ValueTree& source, juce::MemoryOutputStream& output)
{
    source.writeToStream (output);
    return true;
}

bool toBytes (const juce::File& source, juce::MemoryOutputStream& output)
{
    return copyFileToStream (source, output);
}

bool fromBytes (ByteView bytes, juce::MemoryBlock& target)
{
    // Copying an empty block hands memcpy a null pointer inside JUCE.
    if (bytes.size == 0)
        target.reset();
    else
        target.replaceAll (bytes.data, bytes.size);

    return true;
}

bool fromBytes (ByteView bytes, juce::String& target)
{
    // Empty content is not a text (and must not reach memchr as a null pointer).
    if (bytes.size == 0)
        return false;

    const auto* data = static_cast<const char*> (bytes.data);
    const auto* end = static_cast<const char*> (std::memchr (data, 0, bytes.size));
    const auto length = end != nullptr ? (size_t) (end - data) : bytes.size;

    // JUCE's UTF-8 reader stops at a zero byte but may otherwise look up to three bytes past a
    // broken sequence, so the text is read where a zero follows it: in place when one does, else
    // from a copy that ends in zeros.
    juce::HeapBlock<char> copy;

    if (end == nullptr && ! bytes.zeroPadded)
    {
        copy.calloc (length + paddingBytes);
        std::memcpy (copy.get(), data, length);
        data = copy.get();
    }

    if (! juce::CharPointer_UTF8::isValidString (data, (int) length))
    {
        target = {};
        return false;
    }

    target = juce::String (juce::CharPointer_UTF8 (data));
    return target.isNotEmpty();
}

bool fromBytes (ByteView bytes, juce::ValueTree& target)
{
    return readValueTreeFromMemory (bytes.data, bytes.size, target);
}

bool fromBytes (ByteView bytes, juce::File& target)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    if (bytes.size == 0)
        return target.deleteFile();

    // Written beside the target and moved over it only once complete, so a failed write keeps the
    // old file.
    target.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream output (temporary.getFile());

        if (! output.openedOk() || ! output.write (bytes.data, bytes.size))
            return false;

        output.flush();

        if (output.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

ZSTD_CCtx_s* createCompressionContext()
{
    if (auto* context = ZSTD_createCCtx())
        return context;

    throw std::bad_alloc();
}

ZSTD_DCtx_s* createDecompressionContext()
{
    if (auto* context = ZSTD_createDCtx())
        return context;

    throw std::bad_alloc();
}

void freeContexts (ZSTD_CCtx_s* compression, ZSTD_DCtx_s* decompression) noexcept
{
    ZSTD_freeCCtx (compression);
    ZSTD_freeDCtx (decompression);
}

size_t compressIntoScratch (juce::MemoryBlock& scratch, ByteView input, ZSTD_CCtx_s* context,
                            const ZDictionary<juce::MemoryBlock>* dictionary, int level, bool withChecksum)
{
    // The bound of zstd's worst case, so that every input fits, however incompressible. The
    // buffer keeps its size between calls, so items of similar size never reallocate.
    const auto capacity = juce::jmax (ZSTD_compressBound (input.size), (size_t) 256);

    if (scratch.getSize() < capacity)
        scratch.setSize (capacity);

    const auto frameSize = withChecksum ? compressWithChecksum (scratch, input, context, dictionary, level)
                           : dictionary != nullptr
                               ? ZSTD_compress_usingCDict (context, scratch.getData(), scratch.getSize(), input.data,
                                                           input.size, dictionary->getCompressionDictionary())
                               : ZSTD_compressCCtx (context, scratch.getData(), scratch.getSize(), input.data,
                                                    input.size, level);

    if (ZSTD_isError (frameSize))
        throw errorName (frameSize);

    return frameSize;
}

size_t expandInto (juce::MemoryBlock& output, ByteView frame, Fit fit, ZSTD_DCtx_s* context,
                   const ZDictionary<juce::MemoryBlock>* dictionary, size_t budget)
{
    const auto size = plausibleContentSize (frame.data, frame.size, frame.size, budget);

    if (fit == Fit::exact)
    {
        if (output.getSize() != size)
            output.setSize (size);
    }
    else
    {
        if (output.getSize() < size + paddingBytes)
            output.setSize (size + paddingBytes);

        std::memset (output.begin() + size, 0, paddingBytes);
    }

    // Usually the bytes are exactly one frame: one call then decompresses them. Otherwise (bytes
    // after the frame, which are not part of this item, or a broken frame) the first frame alone
    // decides, measured and decompressed on its own.
    if (size > 0)
    {
        const auto written = dictionary != nullptr
                                 ? ZSTD_decompress_usingDDict (context, output.getData(), size, frame.data, frame.size,
                                                               dictionary->getDecompressionDictionary())
                                 : ZSTD_decompressDCtx (context, output.getData(), size, frame.data, frame.size);

        if (! ZSTD_isError (written) && written == size)
            return size;
    }

    try
    {
        const auto frameSize = ZSTD_findFrameCompressedSize (frame.data, frame.size);

        if (ZSTD_isError (frameSize))
            throw errorName (frameSize);

        plausibleContentSize (frame.data, frame.size, frameSize, budget);

        if (size > 0)
            decompress (output.getData(), size, frame.data, frameSize, context, dictionary);
    }
    catch (...)
    {
        if (fit == Fit::exact)
            output.reset();

        throw;
    }

    return size;
}
} // namespace detail
} // namespace zstd
