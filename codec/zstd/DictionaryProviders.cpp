/*
 * Copies each embedded array into a new juce::MemoryBlock, taking the length from the constant
 * declared beside it because the array's declared type carries no size; an array paired with
 * another's length would be truncated or overread.
 */
#include "codec/zstd/DictionaryProviders.h"

#include "codec/zstd/EmbeddedDictionaries.h"

namespace ovra
{
juce::MemoryBlock PresetDictionaryProvider::createDictionaryData()
{
    return { zstd::embedded::presetDictionary, zstd::embedded::presetDictionarySize };
}

juce::MemoryBlock JavascriptDictionaryProvider::createDictionaryData()
{
    return { zstd::embedded::javascriptDictionary, zstd::embedded::javascriptDictionarySize };
}

juce::MemoryBlock UserPresetDictionaryProvider::createDictionaryData()
{
    return { zstd::embedded::userpresetDictionary, zstd::embedded::userpresetDictionarySize };
}

juce::MemoryBlock SampleMapDictionaryProvider::createDictionaryData()
{
    return { zstd::embedded::samplemapDictionary, zstd::embedded::samplemapDictionarySize };
}
} // namespace ovra
