#pragma once

#include <cstddef>

/** The bytes of the four trained zstd dictionaries, embedded at build time from
    codec/dictionaries/<name>.dict (see codec/CMakeLists.txt). Read-only; any thread. */
namespace zstd::embedded
{
extern const unsigned char presetDictionary[];
extern const std::size_t presetDictionarySize;
extern const unsigned char javascriptDictionary[];
extern const std::size_t javascriptDictionarySize;
extern const unsigned char userpresetDictionary[];
extern const std::size_t userpresetDictionarySize;
extern const unsigned char samplemapDictionary[];
extern const std::size_t samplemapDictionarySize;
} // namespace zstd::embedded
