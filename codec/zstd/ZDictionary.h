#pragma once

#include <juce_core/juce_core.h>

struct ZSTD_CDict_s;
struct ZSTD_DDict_s;

namespace zstd
{
template <class DataType>
class ZDictionary;

/** One zstd dictionary prepared for one direction: compression (at a fixed level) or
    decompression. It keeps its own copy of the dictionary bytes.

    Immutable after construction, so compressors on different threads may share one; a compressor
    with a dictionary owns one object of each kind.
*/
template <>
class ZDictionary<juce::MemoryBlock> : public juce::ReferenceCountedObject
{
public:
    enum class Use
    {
        compression,
        decompression
    };

    using Ptr = juce::ReferenceCountedObjectPtr<ZDictionary>;

    /** Prepares the dictionary; throws std::bad_alloc when zstd cannot allocate it. */
    ZDictionary (const juce::MemoryBlock& dictionaryBytes, Use use, int compressionLevel);
    ~ZDictionary() override;

    const juce::MemoryBlock& getData() const noexcept { return data; }

    /** The prepared compression dictionary, or nullptr in a decompression dictionary. */
    ZSTD_CDict_s* getCompressionDictionary() const noexcept { return compressionDictionary; }

    /** The prepared decompression dictionary, or nullptr in a compression dictionary. */
    ZSTD_DDict_s* getDecompressionDictionary() const noexcept { return decompressionDictionary; }

private:
    juce::MemoryBlock data;
    ZSTD_CDict_s* compressionDictionary = nullptr;
    ZSTD_DDict_s* decompressionDictionary = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDictionary)
};
} // namespace zstd
