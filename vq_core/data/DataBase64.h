#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** JUCE's own base64 form of binary state ("<byte count>.<6-bit characters>", as written by
    juce::MemoryBlock::toBase64Encoding), which stored tables, slider packs and presets depend on
    byte for byte. Any thread. */
struct DataBase64
{
    /** The text of the block, exactly as juce::MemoryBlock::toBase64Encoding writes it. */
    static juce::String encode (const juce::MemoryBlock& block);

    /** Decodes text written by encode into block, as juce::MemoryBlock::fromBase64Encoding does.
        Returns false, leaving block empty, for text without a byte count or whose byte count is
        negative or larger than its characters can carry, so that stored text can never make the
        decoder allocate an arbitrary amount of memory. */
    static bool decode (const juce::String& text, juce::MemoryBlock& block);
};

} // namespace ovra
