/*
 * Turns value trees into compressed base64 text and back.
 */
#include "vq_core/notification/text/ValueTreeText.h"

namespace ovra
{
juce::ValueTree readValueTreeFromText (const juce::String& text)
{
    auto result = juce::Result::ok();
    return BoundedTreeReader::readCompressedText (text, result);
}

juce::String writeValueTreeToText (const juce::ValueTree& v)
{
    juce::MemoryOutputStream out;
    {
        // Destroyed before out is read, since its destructor flushes the last compressed bytes.
        juce::GZIPCompressorOutputStream gzip (out, 9);
        v.writeToStream (gzip);
    }
    return out.getMemoryBlock().toBase64Encoding();
}
} // namespace ovra
