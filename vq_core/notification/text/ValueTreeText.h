#pragma once

#include "vq_core/notification/text/BoundedTreeReader.h"

namespace ovra
{
/** readValueTreeFromText reads through BoundedTreeReader and has its limits. */
namespace ValueTreeTextLimits
{
constexpr int maxDepth = BoundedTreeReader::Limits::maxDepth;
constexpr size_t maxDecompressedBytes = BoundedTreeReader::Limits::maxBytes;
} // namespace ValueTreeTextLimits

/** Decodes JUCE's base64 ("size.text") and reads the bytes as GZIP-compressed binary ValueTree
    data. Text that does not decode, data that does not read, or input beyond the
    limits above give an invalid tree; nothing throws. Message and script threads. */
juce::ValueTree readValueTreeFromText (const juce::String& text);

/** The inverse, for tests and writers: GZIP-compressed binary data in JUCE's base64. */
juce::String writeValueTreeToText (const juce::ValueTree& v);
} // namespace ovra
