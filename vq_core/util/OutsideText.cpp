#include "vq_core/util/OutsideText.h"

#include <cstring>
#include <limits>
#include <string>

namespace ovra::OutsideText
{
namespace
{
bool isContinuation (unsigned char c) noexcept { return (c & 0xC0) == 0x80; }

/** The length of the valid UTF-8 sequence at p (at most `left` bytes), or 0 when none begins there. */
size_t validSequenceLength (const unsigned char* p, size_t left) noexcept
{
    const auto c = p[0];

    if (c < 0x80)
        return 1;

    // The allowed range of the second byte narrows for E0, ED, F0 and F4 (no overlong forms, no
    // surrogates, nothing above U+10FFFF).
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;

    if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    }
    else
        return 0;

    if (left < length || p[1] < low || p[1] > high)
        return 0;

    for (size_t i = 2; i < length; ++i)
        if (! isContinuation (p[i]))
            return 0;

    return length;
}

/** The bytes as UTF-8, each byte that starts no valid sequence replaced by U+FFFD. */
juce::String fromUtf8Repaired (const unsigned char* p, size_t numBytes)
{
    if (isValidUtf8 (p, numBytes))
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (p), (int) numBytes);

    std::string repaired;
    repaired.reserve (numBytes + numBytes / 4);

    for (size_t i = 0; i < numBytes;)
    {
        if (const auto n = validSequenceLength (p + i, numBytes - i); n > 0)
        {
            repaired.append (reinterpret_cast<const char*> (p + i), n);
            i += n;
        }
        else
        {
            repaired.append ("\xEF\xBF\xBD");
            ++i;
        }
    }

    return juce::String::fromUTF8 (repaired.data(), (int) juce::jmin (repaired.size(), (size_t) std::numeric_limits<int>::max()));
}
} // namespace

bool isValidUtf8 (const void* data, size_t numBytes) noexcept
{
    const auto* p = static_cast<const unsigned char*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const auto n = validSequenceLength (p + i, numBytes - i);

        if (n == 0)
            return false;

        i += n;
    }

    return true;
}

juce::String fromBytes (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    const auto* p = static_cast<const unsigned char*> (data);

    // UTF-16 with its byte-order mark: JUCE reads it by whole 16-bit units and stays inside.
    if (numBytes >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)))
        return juce::String::createStringFromData (data, (int) juce::jmin (numBytes, (size_t) std::numeric_limits<int>::max()));

    if (numBytes >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
    {
        p += 3;
        numBytes -= 3;
    }

    // A NUL ends the text; nothing after it is decoded.
    for (size_t i = 0; i < numBytes; ++i)
    {
        if (p[i] == 0)
        {
            numBytes = i;
            break;
        }
    }

    if (numBytes > (size_t) std::numeric_limits<int>::max())
        numBytes = (size_t) std::numeric_limits<int>::max();

    return fromUtf8Repaired (p, numBytes);
}

juce::String repaired (const juce::String& text)
{
    const auto* raw = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const auto numBytes = std::strlen (reinterpret_cast<const char*> (raw));
    return isValidUtf8 (raw, numBytes) ? text : fromUtf8Repaired (raw, numBytes);
}

juce::String fromFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! file.loadFileAsData (data))
        return {};

    return fromBytes (data.getData(), data.getSize());
}

juce::String fromStream (juce::InputStream& stream)
{
    juce::MemoryOutputStream out;
    out << stream;
    return fromBytes (out.getData(), out.getDataSize());
}
double toDouble (const juce::String& text)
{
    auto bytes = repaired (text).toStdString();

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != 'e' && bytes[i] != 'E')
            continue;

        size_t digits = i + 1;

        if (digits < bytes.size() && (bytes[digits] == '+' || bytes[digits] == '-'))
            ++digits;

        size_t end = digits;

        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;

        size_t significant = digits;

        while (significant < end && bytes[significant] == '0')
            ++significant;

        if (end - significant > 6)
            bytes.replace (digits, end - digits, "999");
    }

    return juce::String (juce::CharPointer_UTF8 (bytes.c_str())).getDoubleValue();
}
} // namespace ovra::OutsideText
