/*
 * Turns the stored copy of the bytes into one zstd object for the requested direction and frees it
 * on destruction.
 */
#include "codec/zstd/ZDictionary.h"

#include <zstd.h>

#include <new>

namespace zstd
{
ZDictionary<juce::MemoryBlock>::ZDictionary (const juce::MemoryBlock& dictionaryBytes, Use use, int compressionLevel)
    : data (dictionaryBytes)
{
    if (use == Use::compression)
        compressionDictionary = ZSTD_createCDict (data.getData(), data.getSize(), compressionLevel);
    else
        decompressionDictionary = ZSTD_createDDict (data.getData(), data.getSize());

    // The other direction's pointer stays null, so both are null only if the chosen creation
    // failed.
    if (compressionDictionary == nullptr && decompressionDictionary == nullptr)
        throw std::bad_alloc();
}

ZDictionary<juce::MemoryBlock>::~ZDictionary()
{
    ZSTD_freeCDict (compressionDictionary);
    ZSTD_freeDDict (decompressionDictionary);
}
} // namespace zstd
