#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ovra
{
/** Limits of readValueTreeFromText, so that script-supplied text cannot exhaust the stack or
    memory: JUCE's readers allocate what the data claims (the base64 size prefix, a binary
    property's size, a child count) and recurse once per nesting level. */
namespace ValueTreeTextLimits
{
constexpr int maxTextLength = 64 * 1024 * 1024;           ///< characters of base64 text
constexpr int maxDecodedBytes = 48 * 1024 * 1024;         ///< bytes after base64
constexpr int maxDecompressedBytes = 64 * 1024 * 1024;    ///< bytes after GZIP
constexpr int maxDepth = 256;                             ///< tree levels plus nested var arrays
constexpr int maxElements = 1000000;                      ///< trees, properties and array elements
} // namespace ValueTreeTextLimits

/** Decodes JUCE's base64 ("size.text") and reads the bytes as GZIP-compressed binary ValueTree
    data. Text that does not decode, data that does not read, or input beyond the
    limits above give an invalid tree; nothing throws. Message and script threads. */
juce::ValueTree readValueTreeFromText (const juce::String& text);

/** The inverse, for tests and writers: GZIP-compressed binary data in JUCE's base64. */
juce::String writeValueTreeToText (const juce::ValueTree& v);
} // namespace ovra
