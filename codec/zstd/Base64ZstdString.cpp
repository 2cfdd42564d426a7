#include "codec/zstd/Base64ZstdString.h"

#include "codec/zstd/ZCompressor.h"

namespace ovra
{
namespace
{
using Compressor = zstd::ZCompressor<zstd::NoDictionaryProvider<void>>;

// juce::MemoryBlock::fromBase64Encoding sizes its block from the digits before the dot before it
// reads a character, so "2000000000." would allocate gigabytes and "-1." wraps around. The stated
// size may not exceed what the characters behind the dot can fill.
bool readBase64 (const juce::String& data, juce::MemoryBlock& bytes)
{
    const int dot = data.indexOfChar ('.');

    if (dot < 0)
        return false;

    const auto stated = data.substring (0, dot).getLargeIntValue();
    const auto available = ((juce::int64) (data.length() - dot - 1) * 6 + 7) / 8;

    if (stated < 0 || stated > available)
        return false;

    return bytes.fromBase64Encoding (data);
}
} // namespace

juce::Result decodeBase64ZstdString (const juce::String& data, juce::String& text)
{
    text = {};

    if (data.startsWithChar ('{'))
    {
        text = data;
        return juce::Result::ok();
    }

    juce::MemoryBlock bytes;

    if (! readBase64 (data, bytes))
    {
        text = data;
        return juce::Result::ok();
    }

    Compressor compressor (zstd::Budgets::animation);

    if (auto r = compressor.expandInPlace (bytes); r.failed())
        return r;

    juce::String decoded;

    if (auto r = compressor.convert (bytes, decoded); r.failed())
        return r;

    text = decoded;
    return juce::Result::ok();
}

juce::String decodeBase64ZstdString (const juce::String& data)
{
    juce::String text;
    decodeBase64ZstdString (data, text);
    return text;
}

juce::String encodeBase64ZstdString (const juce::String& text)
{
    Compressor compressor;
    juce::MemoryBlock frame;

    if (compressor.compress (text, frame).failed())
        return {};

    return frame.toBase64Encoding();
}
} // namespace ovra
