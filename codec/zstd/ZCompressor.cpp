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

size_t plausibleContentSize (const juce::MemoryBlock& frame, size_t frameSize)
{
    const auto contentSize = getDecompressedSize (frame);

    if (contentSize > largestPossibleContent (frameSize) || contentSize > std::numeric_limits<size_t>::max() / 2)
        throw juce::String (ZSTD_getErrorString (ZSTD_error_corruption_detected));

    return (size_t) contentSize;
}
} // namespace

// Registered with JUCE's unit tests here, in the file every compressor user links, so that the
// self-test is present wherever the wrapper is.
static ZStdUnitTests zstdUnitTests;

juce::uint64 getDecompressedSize (const juce::MemoryBlock& frame)
{
    const auto size = ZSTD_getFrameContentSize (frame.getData(), frame.getSize());

    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN)
        throw juce::String (Messages::cantResolveContentSize);

    return size;
}

size_t decompressBlock (const juce::MemoryBlock& frame, size_t frameSize, juce::MemoryBlock& output,
                        ZSTD_DCtx_s* context, const ZDictionary<juce::MemoryBlock>* dictionary)
{
    jassert (frameSize <= frame.getSize());
    const auto contentSize = plausibleContentSize (frame, frameSize);

    if (output.getSize() < contentSize)
        output.setSize ((size_t) contentSize);

    const auto written = dictionary != nullptr
                             ? ZSTD_decompress_usingDDict (context, output.getData(), output.getSize(), frame.getData(),
                                                           frameSize, dictionary->getDecompressionDictionary())
                             : ZSTD_decompressDCtx (context, output.getData(), output.getSize(), frame.getData(), frameSize);

    if (ZSTD_isError (written))
        throw errorName (written);

    return written;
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
    auto result = juce::Result::ok();
    target = ovra::BoundedTreeReader::readBinary (data.getData(), data.getSize(), result);
    return result.wasOk();
}

namespace detail
{
bool toBytes (const juce::MemoryBlock& source, juce::MemoryOutputStream& output)
{
    return output.write (source.getData(), source.getSize());
}

bool toBytes (const juce::String& source, juce::MemoryOutputStream& output)
{
    return output.write (source.toRawUTF8(), source.getNumBytesAsUTF8() + 1);
}

bool toBytes (const juce::ValueTree& source, juce::MemoryOutputStream& output)
{
    source.writeToStream (output);
    return true;
}

bool toBytes (const juce::File& source, juce::MemoryOutputStream& output)
{
    return copyFileToStream (source, output);
}

bool fromBytes (const juce::MemoryBlock& bytes, juce::MemoryBlock& target)
{
    // Copying an empty block hands memcpy a null pointer inside JUCE.
    if (bytes.isEmpty())
        target.reset();
    else
        target = bytes;

    return true;
}

bool fromBytes (const juce::MemoryBlock& bytes, juce::String& target)
{
    // Empty content is not a text (and must not reach memchr as a null pointer).
    if (bytes.isEmpty())
        return false;

    const auto* data = static_cast<const char*> (bytes.getData());
    const auto* end = static_cast<const char*> (std::memchr (data, 0, bytes.getSize()));
    const auto length = end != nullptr ? (size_t) (end - data) : bytes.getSize();

    // JUCE's UTF-8 reader may look up to three bytes past a broken sequence, so the text is checked
    // and read from a copy that ends in zeros.
    juce::HeapBlock<char> text (length + 4, true);
    std::memcpy (text.get(), data, length);

    if (! juce::CharPointer_UTF8::isValidString (text.get(), (int) length))
    {
        target = {};
        return false;
    }

    target = juce::String (juce::CharPointer_UTF8 (text.get()));
    return target.isNotEmpty();
}

bool fromBytes (const juce::MemoryBlock& bytes, juce::ValueTree& target)
{
    return readValueTreeFromMemory (bytes, target);
}

bool fromBytes (const juce::MemoryBlock& bytes, juce::File& target)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    if (bytes.isEmpty())
        return target.deleteFile();

    // Written beside the target and moved over it only once complete, so a failed write keeps the
    // old file.
    target.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream output (temporary.getFile());

        if (! output.openedOk() || ! output.write (bytes.getData(), bytes.getSize()))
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

juce::MemoryBlock compressWithScratch (juce::MemoryBlock& scratch, const juce::MemoryBlock& input, ZSTD_CCtx_s* context,
                                       const ZDictionary<juce::MemoryBlock>* dictionary, int level)
{
    // The bound of zstd's worst case, so that every input fits, however incompressible.
    const auto capacity = juce::jmax (ZSTD_compressBound (input.getSize()), (size_t) 256);

    if (scratch.getSize() < capacity)
        scratch.setSize (capacity);

    const auto frameSize = dictionary != nullptr
                               ? ZSTD_compress_usingCDict (context, scratch.getData(), scratch.getSize(), input.getData(),
                                                           input.getSize(), dictionary->getCompressionDictionary())
                               : ZSTD_compressCCtx (context, scratch.getData(), scratch.getSize(), input.getData(),
                                                    input.getSize(), level);

    if (ZSTD_isError (frameSize))
        throw errorName (frameSize);

    scratch.setSize (frameSize);
    return scratch;
}

juce::MemoryBlock expandWithScratch (juce::MemoryBlock& scratch, const juce::MemoryBlock& frame, ZSTD_DCtx_s* context,
                                     const ZDictionary<juce::MemoryBlock>* dictionary)
{
    // Only the first frame counts; bytes after it are not part of this item.
    auto frameSize = ZSTD_findFrameCompressedSize (frame.getData(), frame.getSize());
    const auto size = plausibleContentSize (frame, ZSTD_isError (frameSize) ? frame.getSize() : frameSize);

    if (ZSTD_isError (frameSize))
        throw errorName (frameSize);

    if (scratch.getSize() < size)
        scratch.setSize (size);

    decompressBlock (frame, frameSize, scratch, context, dictionary);
    return juce::MemoryBlock (scratch.getData(), size);
}
} // namespace detail
} // namespace zstd
