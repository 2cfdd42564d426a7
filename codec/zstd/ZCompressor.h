#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "codec/zstd/DictionaryProvider.h"
#include "codec/zstd/ZDictionary.h"

#include <type_traits>

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

namespace zstd
{
/** The texts of the failures a compressor reports (besides zstd's own error names). */
namespace Messages
{
inline constexpr const char* stringTargetForCompression = "Can't use String as target for compression";
inline constexpr const char* valueTargetForCompression = "Can't use Value as target for compression";
inline constexpr const char* stringTargetForValue = "Can't use String as target for Value";
inline constexpr const char* writingToMemoryFailed = "Writing to memory failed";
inline constexpr const char* creationFromMemoryFailed = "Creation from memory failed";
inline constexpr const char* cantResolveContentSize = "Can't resolve content size";
inline constexpr const char* contentSizeAboveLimit = "Content size above limit";
} // namespace Messages

/** The largest content ZCompressor::expandInPlace accepts unless the caller states another limit. */
inline constexpr size_t defaultMaxInPlaceContentSize = (size_t) 256 * 1024 * 1024;

/** The level every compressor uses. */
inline constexpr int compressionLevel = 19;

/** The content size recorded in a zstd frame's header (0 for a skippable frame). Throws the
    juce::String "Can't resolve content size" when the block is not a frame, is too short for a
    frame header or its frame does not record the content size. */
juce::uint64 getDecompressedSize (const juce::MemoryBlock& frame);

/** Decompresses a frame in one call into output (grown to the content size if smaller), with the
    prepared dictionary or none. Returns the number of bytes written; throws zstd's error name. */
size_t decompressBlock (const juce::MemoryBlock& frame, size_t frameSize, juce::MemoryBlock& output,
                        ZSTD_DCtx_s* context, const ZDictionary<juce::MemoryBlock>* dictionary);

/** Appends a file's whole content to the stream. A missing file counts as empty; fails when the
    number of bytes copied differs from the file's size. */
bool copyFileToStream (const juce::File& file, juce::OutputStream& output);

/** Parses the bytes as one binary ValueTree stream into target; false (and an invalid target) when
    no valid tree results. Malformed streams whose counts cannot fit the data are refused before
    parsing, so corrupt input never makes the parser allocate or recurse without bound. */
bool readValueTreeFromMemory (const juce::MemoryBlock& data, juce::ValueTree& target);

namespace detail
{
template <class T>
inline constexpr bool isConvertible = std::is_same_v<T, juce::MemoryBlock> || std::is_same_v<T, juce::String>
                                      || std::is_same_v<T, juce::ValueTree> || std::is_same_v<T, juce::File>;

// Source into bytes: false when the source cannot be turned into bytes.
bool toBytes (const juce::MemoryBlock& source, juce::MemoryOutputStream& output);
bool toBytes (const juce::String& source, juce::MemoryOutputStream& output);
bool toBytes (const juce::ValueTree& source, juce::MemoryOutputStream& output);
bool toBytes (const juce::File& source, juce::MemoryOutputStream& output);

// Bytes into target: false when the bytes cannot be turned into the target.
bool fromBytes (const juce::MemoryBlock& bytes, juce::MemoryBlock& target);
bool fromBytes (const juce::MemoryBlock& bytes, juce::String& target);
bool fromBytes (const juce::MemoryBlock& bytes, juce::ValueTree& target);
bool fromBytes (const juce::MemoryBlock& bytes, juce::File& target);

ZSTD_CCtx_s* createCompressionContext();
ZSTD_DCtx_s* createDecompressionContext();
void freeContexts (ZSTD_CCtx_s* compression, ZSTD_DCtx_s* decompression) noexcept;

juce::MemoryBlock compressWithScratch (juce::MemoryBlock& scratch, const juce::MemoryBlock& input, ZSTD_CCtx_s* context,
                                       const ZDictionary<juce::MemoryBlock>* dictionary, int level);
juce::MemoryBlock expandWithScratch (juce::MemoryBlock& scratch, const juce::MemoryBlock& frame, ZSTD_DCtx_s* context,
                                     const ZDictionary<juce::MemoryBlock>* dictionary);

template <class Source>
juce::Result sourceToBytes (const Source& source, juce::MemoryBlock& bytes)
{
    juce::MemoryOutputStream output (256);

    if (! toBytes (source, output))
        return juce::Result::fail (Messages::writingToMemoryFailed);

    bytes = output.getMemoryBlock();
    return juce::Result::ok();
}
} // namespace detail

/** Polymorphic base of every compressor. */
class ZCompressorBase
{
public:
    virtual ~ZCompressorBase() = default;
};

/** Compresses a juce::ValueTree, juce::String, juce::File or juce::MemoryBlock into one zstd frame
    at level 19 and back, with the dictionary of Provider (or none for NoDictionaryProvider<void>).

    Trees are stored as binary ValueTree streams, text as UTF-8 followed by one zero byte. Every
    operation returns a juce::Result; the compressor stays usable after any failure. A juce::File
    target is written through a temporary file beside it and replaced only on success.

    A compressor keeps a scratch buffer and its zstd contexts between calls: one thread at a time.
    Construction prepares the dictionary, so keep one compressor for many items of one kind.
*/
template <class Provider>
class ZCompressor : public ZCompressorBase
{
public:
    static_assert (std::is_base_of_v<DictionaryProviderBase<void>, Provider>, "Provider must supply dictionaries");

    static constexpr bool hasDictionary = ! std::is_same_v<Provider, NoDictionaryProvider<void>>;

    ZCompressor()
    {
        try
        {
            compressionContext = detail::createCompressionContext();
            decompressionContext = detail::createDecompressionContext();

            if constexpr (hasDictionary)
            {
                const auto bytes = Provider().createDictionaryData();
                using Dictionary = ZDictionary<juce::MemoryBlock>;
                compressionDictionary = new Dictionary (bytes, Dictionary::Use::compression, level);
                decompressionDictionary = new Dictionary (bytes, Dictionary::Use::decompression, level);
            }
        }
        catch (...)
        {
            detail::freeContexts (compressionContext, decompressionContext);
            throw;
        }
    }

    ~ZCompressor() override { detail::freeContexts (compressionContext, decompressionContext); }

    /** Compresses source into one frame stored in target. A juce::String or juce::ValueTree target
        is refused. */
    template <class Source, class Target>
    juce::Result compress (const Source& source, Target& target)
    {
        static_assert (detail::isConvertible<Source> && detail::isConvertible<Target>);

        if constexpr (std::is_same_v<Target, juce::String>)
            return juce::Result::fail (Messages::stringTargetForCompression);
        else if constexpr (std::is_same_v<Target, juce::ValueTree>)
            return juce::Result::fail (Messages::valueTargetForCompression);
        else
            return transform (source, target, [this] (const juce::MemoryBlock& bytes) { return compressBlock (bytes); });
    }

    /** Reads one frame from source and stores its content in target. */
    template <class Source, class Target>
    juce::Result expand (const Source& source, Target& target)
    {
        static_assert (detail::isConvertible<Source> && detail::isConvertible<Target>);
        return transform (source, target, [this] (const juce::MemoryBlock& frame) { return expandBlock (frame); });
    }

    /** Converts between the types without compressing. Between equal types this is a plain
        assignment: a juce::File target then names the source file and nothing is copied. */
    template <class Source, class Target>
    juce::Result convert (const Source& source, Target& target) const
    {
        static_assert (detail::isConvertible<Source> && detail::isConvertible<Target>);

        if constexpr (std::is_same_v<Source, Target>)
        {
            target = source;
            return juce::Result::ok();
        }
        else if constexpr (std::is_same_v<Source, juce::ValueTree> && std::is_same_v<Target, juce::String>)
        {
            return juce::Result::fail (Messages::stringTargetForValue);
        }
        else
        {
            juce::MemoryBlock bytes;
            auto result = detail::sourceToBytes (source, bytes);

            if (result.wasOk() && ! detail::fromBytes (bytes, target))
                result = juce::Result::fail (Messages::creationFromMemoryFailed);

            return result;
        }
    }

    /** Replaces the block's content with its compressed form. On failure the result carries
        zstd's error text and the block is unchanged. */
    juce::Result compressInPlace (juce::MemoryBlock& block)
    {
        try
        {
            auto compressed = compressBlock (block);
            block.swapWith (compressed);
            return juce::Result::ok();
        }
        catch (const juce::String& error)
        {
            return juce::Result::fail (error);
        }
    }

    /** Replaces the block's content with the content of the frame it holds. A frame whose header
        claims more than maxContentSize bytes is refused before anything is allocated: the data
        comes from presets and host chunks. On failure the result carries the error text and the
        block is unchanged. */
    juce::Result expandInPlace (juce::MemoryBlock& block, size_t maxContentSize = defaultMaxInPlaceContentSize)
    {
        try
        {
            if (getDecompressedSize (block) > (juce::uint64) maxContentSize)
                return juce::Result::fail (Messages::contentSizeAboveLimit);

            auto expanded = expandBlock (block);
            block.swapWith (expanded);
            return juce::Result::ok();
        }
        catch (const juce::String& error)
        {
            return juce::Result::fail (error);
        }
    }

    /** One frame holding the input; throws zstd's error name as a juce::String. */
    juce::MemoryBlock compressBlock (const juce::MemoryBlock& input)
    {
        return detail::compressWithScratch (scratch, input, compressionContext, compressionDictionary.get(), level);
    }

    /** The content of the frame; throws a juce::String on failure. */
    juce::MemoryBlock expandBlock (const juce::MemoryBlock& frame)
    {
        return detail::expandWithScratch (scratch, frame, decompressionContext, decompressionDictionary.get());
    }

private:
    template <class Source, class Target, class Step>
    juce::Result transform (const Source& source, Target& target, Step&& step)
    {
        try
        {
            juce::MemoryBlock bytes;
            auto result = detail::sourceToBytes (source, bytes);

            if (result.failed())
                return result;

            if (! detail::fromBytes (step (bytes), target))
                return juce::Result::fail (Messages::creationFromMemoryFailed);

            return juce::Result::ok();
        }
        catch (const juce::String& error)
        {
            return juce::Result::fail (error);
        }
    }

    const int level = compressionLevel;
    juce::MemoryBlock scratch;
    ZSTD_CCtx_s* compressionContext = nullptr;
    ZSTD_DCtx_s* decompressionContext = nullptr;
    ZDictionary<juce::MemoryBlock>::Ptr compressionDictionary;
    ZDictionary<juce::MemoryBlock>::Ptr decompressionDictionary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZCompressor)
};
} // namespace zstd
