#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "codec/zstd/ContentBudgets.h"
#include "codec/zstd/DictionaryProvider.h"
#include "codec/zstd/ZDictionary.h"

#include <new>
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
inline constexpr const char* outOfMemory = "Not enough memory for the content";
} // namespace Messages


/** The level every compressor uses. */
inline constexpr int compressionLevel = 19;

/** The content size recorded in a zstd frame's header (0 for a skippable frame). Throws the
    juce::String "Can't resolve content size" when the block is not a frame, is too short for a
    frame header or its frame does not record the content size. */
juce::uint64 getDecompressedSize (const juce::MemoryBlock& frame);

/** Decompresses a frame in one call into output (grown to the content size if smaller), with the
    prepared dictionary or none. Returns the number of bytes written; throws zstd's error name, or
    "Content size above limit" (before the output grows) when the frame declares more than budget. */
size_t decompressBlock (const juce::MemoryBlock& frame, size_t frameSize, juce::MemoryBlock& output,
                        ZSTD_DCtx_s* context, const ZDictionary<juce::MemoryBlock>* dictionary,
                        size_t budget = Budgets::standard);

/** Appends a file's whole content to the stream. A missing file counts as empty; fails when the
    number of bytes copied differs from the file's size. */
bool copyFileToStream (const juce::File& file, juce::OutputStream& output);

/** Parses the bytes as one binary ValueTree stream into target; false (and an invalid target) when
    no valid tree results. Malformed streams whose counts cannot fit the data are refused before
    parsing, so corrupt input never makes the parser allocate or recurse without bound. */
bool readValueTreeFromMemory (const juce::MemoryBlock& data, juce::ValueTree& target);

/** readValueTreeFromMemory for bytes that are not in a juce::MemoryBlock. */
bool readValueTreeFromMemory (const void* data, size_t size, juce::ValueTree& target);

namespace detail
{
template <class T>
inline constexpr bool isConvertible = std::is_same_v<T, juce::MemoryBlock> || std::is_same_v<T, juce::String>
                                      || std::is_same_v<T, juce::ValueTree> || std::is_same_v<T, juce::File>;

/** Bytes used where they lie (a source's own memory or a compressor's scratch buffer), so that no
    step copies them. zeroPadded: at least paddingBytes zero bytes follow them. */
struct ByteView
{
    const void* data = nullptr;
    size_t size = 0;
    bool zeroPadded = false;
};

inline constexpr size_t paddingBytes = 4;

// Source into bytes: false when the source cannot be turned into bytes.
bool toBytes (const juce::ValueTree& source, juce::MemoryOutputStream& output);
bool toBytes (const juce::File& source, juce::MemoryOutputStream& output);

// Bytes into target: false when the bytes cannot be turned into the target.
bool fromBytes (ByteView bytes, juce::MemoryBlock& target);
bool fromBytes (ByteView bytes, juce::String& target);
bool fromBytes (ByteView bytes, juce::ValueTree& target);
bool fromBytes (ByteView bytes, juce::File& target);

ZSTD_CCtx_s* createCompressionContext();
ZSTD_DCtx_s* createDecompressionContext();
void freeContexts (ZSTD_CCtx_s* compression, ZSTD_DCtx_s* decompression) noexcept;

/** Compresses input into one frame at the start of scratch and returns the frame's size. scratch
    grows to zstd's worst-case bound when smaller and never shrinks. withChecksum: the frame ends
    in zstd's content checksum, which every expansion verifies. Throws zstd's error name. */
size_t compressIntoScratch (juce::MemoryBlock& scratch, ByteView input, ZSTD_CCtx_s* context,
                            const ZDictionary<juce::MemoryBlock>* dictionary, int level, bool withChecksum = false);

/** How expandInto sizes its output. */
enum class Fit
{
    exact,  // the output becomes exactly the content (a target the caller owns)
    padded  // the output grows, never shrinks, to the content and paddingBytes zero bytes behind it
};

/** Decompresses the first frame of the bytes straight into output and returns the content size.
    Throws "Can't resolve content size", "Content size above limit" (a declared size above budget)
    or zstd's error name: a frame header that fails its checks leaves the output alone, a failure
    while decompressing leaves an exact output empty. */
size_t expandInto (juce::MemoryBlock& output, ByteView frame, Fit fit, ZSTD_DCtx_s* context,
                   const ZDictionary<juce::MemoryBlock>* dictionary, size_t budget);

/** Calls use with the source's bytes: a block or a text where it lies, a tree or a file written
    into memory first ("Writing to memory failed" when that fails). */
template <class Source, class Use>
juce::Result withSourceBytes (const Source& source, Use&& use)
{
    if constexpr (std::is_same_v<Source, juce::MemoryBlock>)
    {
        return use (ByteView { source.getData(), source.getSize() });
    }
    else if constexpr (std::is_same_v<Source, juce::String>)
    {
        // The text in UTF-8 and its terminating zero.
        return use (ByteView { source.toRawUTF8(), source.getNumBytesAsUTF8() + 1 });
    }
    else
    {
        juce::MemoryOutputStream output (256);

        if (! toBytes (source, output))
            return juce::Result::fail (Messages::writingToMemoryFailed);

        return use (ByteView { output.getData(), output.getDataSize() });
    }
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

    Every expansion is bounded by the compressor's budget (Budgets, one per kind of data): a frame
    that declares more content is refused with "Content size above limit" before anything is
    allocated, and an allocation that fails within the budget is refused too; no expansion throws.

    A compressor keeps a scratch buffer and its zstd contexts between calls: one thread at a time.
    Construction prepares the dictionary, so keep one compressor for many items of one kind.
*/
template <class Provider>
class ZCompressor : public ZCompressorBase
{
public:
    static_assert (std::is_base_of_v<DictionaryProviderBase<void>, Provider>, "Provider must supply dictionaries");

    static constexpr bool hasDictionary = ! std::is_same_v<Provider, NoDictionaryProvider<void>>;

    /** contentBudget: the most bytes one expansion may produce (see Budgets). */
    explicit ZCompressor (size_t contentBudget = Budgets::standard) : budget (contentBudget)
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
            return guarded ([&] {
                return detail::withSourceBytes (source, [&] (detail::ByteView bytes) {
                    const auto frameSize = detail::compressIntoScratch (scratch, bytes, compressionContext,
                                                                        compressionDictionary.get(), level, checksum);
                    return finish (detail::ByteView { scratch.getData(), frameSize }, target);
                });
            });
    }

    /** Reads one frame from source and stores its content in target. */
    template <class Source, class Target>
    juce::Result expand (const Source& source, Target& target)
    {
        static_assert (detail::isConvertible<Source> && detail::isConvertible<Target>);

        return guarded ([&] {
            return detail::withSourceBytes (source, [&] (detail::ByteView frame) {
                // A block target of its own receives the content directly; every other target
                // reads it from the scratch buffer, which ends in zeros for the text reader.
                if constexpr (std::is_same_v<Target, juce::MemoryBlock>)
                {
                    if (frame.data != target.getData())
                    {
                        detail::expandInto (target, frame, detail::Fit::exact, decompressionContext,
                                            decompressionDictionary.get(), budget);
                        return juce::Result::ok();
                    }
                }

                const auto size = detail::expandInto (scratch, frame, detail::Fit::padded, decompressionContext,
                                                      decompressionDictionary.get(), budget);
                return finish (detail::ByteView { scratch.getData(), size, true }, target);
            });
        });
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
            return detail::withSourceBytes (source, [&] (detail::ByteView bytes) { return finish (bytes, target); });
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
        claims more than the budget (or the smaller maxContentSize) is refused before anything is
        allocated: the data comes from presets and host chunks. On failure the result carries the
        error text and the block is unchanged. */
    juce::Result expandInPlace (juce::MemoryBlock& block) { return expandInPlace (block, budget); }

    juce::Result expandInPlace (juce::MemoryBlock& block, size_t maxContentSize)
    {
        return guarded ([&] {
            juce::MemoryBlock expanded;
            detail::expandInto (expanded, { block.getData(), block.getSize() }, detail::Fit::exact, decompressionContext,
                                decompressionDictionary.get(), juce::jmin (budget, maxContentSize));
            block.swapWith (expanded);
            return juce::Result::ok();
        });
    }

    /** One frame holding the input; throws zstd's error name as a juce::String. */
    juce::MemoryBlock compressBlock (const juce::MemoryBlock& input)
    {
        const auto frameSize = detail::compressIntoScratch (scratch, { input.getData(), input.getSize() },
                                                            compressionContext, compressionDictionary.get(), level, checksum);
        return { scratch.getData(), frameSize };
    }

    /** The content of the frame; throws a juce::String on failure (a declared size above the
        budget among them). */
    juce::MemoryBlock expandBlock (const juce::MemoryBlock& frame)
    {
        juce::MemoryBlock content;
        detail::expandInto (content, { frame.getData(), frame.getSize() }, detail::Fit::exact, decompressionContext,
                            decompressionDictionary.get(), budget);
        return content;
    }

    /** The most bytes one expansion may produce. */
    size_t getBudget() const noexcept { return budget; }

    /** Frames compressed from now on end in zstd's content checksum (files that travel, such as
        downloaded caches, so that a damaged copy is refused when it is expanded). Off by default:
        the embedded and stored formats carry none. */
    void setContentChecksum (bool shouldWrite) noexcept { checksum = shouldWrite; }

private:
    // A juce::String thrown by a step becomes the failure's text; an allocation that fails within
    // the budget is a refusal too, never an exception in the caller's thread.
    template <class Step>
    static juce::Result guarded (Step&& step)
    {
        try
        {
            return step();
        }
        catch (const juce::String& error)
        {
            return juce::Result::fail (error);
        }
        catch (const std::bad_alloc&)
        {
            return juce::Result::fail (Messages::outOfMemory);
        }
    }

    template <class Target>
    static juce::Result finish (detail::ByteView bytes, Target& target)
    {
        return detail::fromBytes (bytes, target) ? juce::Result::ok() : juce::Result::fail (Messages::creationFromMemoryFailed);
    }

    const int level = compressionLevel;
    const size_t budget;
    bool checksum = false;
    juce::MemoryBlock scratch;
    ZSTD_CCtx_s* compressionContext = nullptr;
    ZSTD_DCtx_s* decompressionContext = nullptr;
    ZDictionary<juce::MemoryBlock>::Ptr compressionDictionary;
    ZDictionary<juce::MemoryBlock>::Ptr decompressionDictionary;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZCompressor)
};
} // namespace zstd
