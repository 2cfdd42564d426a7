#pragma once

#include "codec/zstd/DictionaryProvider.h"

/** The providers of the four dictionaries carried in the library. Each dictionary was trained on
    data of its kind (codec/dictionaries/); a frame made with one expands only with the same one.
    Any thread. */
namespace ovra
{
/** Binary ValueTree streams of processor-tree presets: the embedded preset, expansion data trees. */
class PresetDictionaryProvider : public zstd::DictionaryProviderBase<void>
{
public:
    juce::MemoryBlock createDictionaryData() override;
};

/** Interface-script text: the embedded script tree, scripts of expansions and compressed script text. */
class JavascriptDictionaryProvider : public zstd::DictionaryProviderBase<void>
{
public:
    juce::MemoryBlock createDictionaryData() override;
};

/** User-preset XML text: the factory user presets and the user presets of expansions. */
class UserPresetDictionaryProvider : public zstd::DictionaryProviderBase<void>
{
public:
    juce::MemoryBlock createDictionaryData() override;
};

/** Binary ValueTree streams of sample maps: the sample maps of the sample-map pool. */
class SampleMapDictionaryProvider : public zstd::DictionaryProviderBase<void>
{
public:
    juce::MemoryBlock createDictionaryData() override;
};
} // namespace ovra
