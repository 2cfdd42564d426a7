// zstd frames that decompress to value trees (the embedded preset, user presets, pool indexes),
// with the preset dictionary.
#include "codec/zstd/DictionaryProviders.h"
#include "codec/zstd/ZCompressor.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static zstd::ZCompressor<ovra::PresetDictionaryProvider> compressor;

    juce::ValueTree tree;
    const auto result = compressor.expand (juce::MemoryBlock (data, size), tree);

    if (result.wasOk() && ! tree.isValid())
        std::abort();

    return 0;
}
