#include "vq_core/data/DataBase64.h"

namespace ovra
{

juce::String DataBase64::encode (const juce::MemoryBlock& block)
{
    return block.toBase64Encoding();
}

bool DataBase64::decode (const juce::String& text, juce::MemoryBlock& block)
{
    block.reset();

    const int dot = text.indexOfChar ('.');

    if (dot <= 0)
        return false;

    const auto countText = text.substring (0, dot).trim();

    if (! countText.containsOnly ("0123456789"))
        return false;

    const auto numBytes = countText.getLargeIntValue();
    const auto numChars = (juce::int64) (text.length() - dot - 1);

    // Every character carries 6 bits; a count beyond that cannot have been written by encode.
    if (numBytes < 0 || numBytes > (numChars * 6 + 7) / 8)
        return false;

    return block.fromBase64Encoding (text);
}

} // namespace ovra
