#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{
/** Animation data comes in two text forms: the JSON text itself, or that text compressed into one
    zstd frame (no dictionary) and written as juce::MemoryBlock base-64 text ("<bytes>.<digits>").
    Any thread; each call uses a compressor of its own. */

/** The JSON text of either form: text whose first character is "{" is the JSON itself; other text
    is read as base-64 text of a frame. Text that is not base-64 text comes back unchanged. A frame
    that does not decompress, or whose header claims more than the compressor's content limit (a
    few bytes may claim gigabytes), fails and leaves text empty. */
juce::Result decodeBase64ZstdString (const juce::String& data, juce::String& text);

/** decodeBase64ZstdString, the empty text on failure. */
juce::String decodeBase64ZstdString (const juce::String& data);

/** The compressed form of a text: one zstd frame of it (level 19, no dictionary) as base-64 text;
    empty when compressing fails. */
juce::String encodeBase64ZstdString (const juce::String& text);
} // namespace ovra
