#include "scripting/engine/Utf8Text.h"

#include <cstring>

namespace ovra::Utf8Text
{
namespace
{
constexpr juce::uint64 highBits = 0x8080808080808080ull;

bool isAsciiBlock (const char* p) noexcept
{
    juce::uint64 w;
    std::memcpy (&w, p, sizeof (w));
    return (w & highBits) == 0;
}

/** One character on, as juce::CharPointer_UTF8's increment steps (by its lead byte). */
const char* nextCharacter (const char* p, const char* end) noexcept
{
    const auto n = (juce::uint8) *p++;

    if ((n & 0x80) != 0)
        for (juce::uint8 bit = 0x40; (n & bit) != 0 && bit > 0x8 && p < end; bit = (juce::uint8) (bit >> 1))
            ++p;

    return p;
}

/** The number of characters in [p, end), counted as juce::CharPointer_UTF8::length counts them. */
int countCharacters (const char* p, const char* end) noexcept
{
    int count = 0;

    while (p < end)
    {
        if (end - p >= 8 && isAsciiBlock (p))
        {
            p += 8;
            count += 8;
            continue;
        }

        const auto n = (juce::uint8) *p++;

        if ((n & 0x80) != 0)
            while (p < end && ((juce::uint8) *p & 0xc0) == 0x80)
                ++p;

        ++count;
    }

    return count;
}
} // namespace

int length (const juce::String& text) noexcept
{
    const auto* bytes = text.toRawUTF8();
    return countCharacters (bytes, bytes + std::strlen (bytes));
}

size_t byteOffsetOf (const char* bytes, size_t numBytes, int charIndex) noexcept
{
    const char* p = bytes;
    const char* end = bytes + numBytes;

    while (charIndex > 0 && p < end)
    {
        if (charIndex >= 8 && end - p >= 8 && isAsciiBlock (p))
        {
            p += 8;
            charIndex -= 8;
            continue;
        }

        p = nextCharacter (p, end);
        --charIndex;
    }

    return (size_t) (p - bytes);
}

int indexOf (const juce::String& text, const juce::String& needle) noexcept
{
    if (needle.isEmpty())
        return 0;

    const auto* bytes = text.toRawUTF8();
    const auto* found = std::strstr (bytes, needle.toRawUTF8());

    // A valid needle begins with a lead byte, so a byte match starts on a character.
    return found != nullptr ? countCharacters (bytes, found) : -1;
}

int lastIndexOf (const juce::String& text, const juce::String& needle) noexcept
{
    if (needle.isEmpty())
        return -1;

    const auto* bytes = text.toRawUTF8();
    const auto* n = needle.toRawUTF8();
    const char* last = nullptr;

    for (const char* p = std::strstr (bytes, n); p != nullptr; p = std::strstr (p + 1, n))
        last = p;

    return last != nullptr ? countCharacters (bytes, last) : -1;
}

juce::String substring (const juce::String& text, int start, int end)
{
    start = juce::jmax (0, start);

    if (end <= start)
        return {};

    const auto* bytes = text.toRawUTF8();
    const auto numBytes = std::strlen (bytes);
    const auto from = byteOffsetOf (bytes, numBytes, start);

    if (from == numBytes)
        return {};

    const auto to = from + byteOffsetOf (bytes + from, numBytes - from, end - start);

    if (start == 0 && to == numBytes)
        return text;

    return juce::String (juce::CharPointer_UTF8 (bytes + from), juce::CharPointer_UTF8 (bytes + to));
}

juce::Array<juce::var> split (const juce::String& text, juce::juce_wchar separator)
{
    juce::Array<juce::var> pieces;
    const auto* bytes = text.toRawUTF8();
    const auto numBytes = std::strlen (bytes);

    if (numBytes == 0)
        return pieces;

    auto add = [&pieces] (const char* from, const char* to)
    { pieces.add (juce::String (juce::CharPointer_UTF8 (from), juce::CharPointer_UTF8 (to))); };

    const char* end = bytes + numBytes;

    if (separator > 0 && separator < 0x80)
    {
        // An ASCII byte is never part of a longer character: the byte search finds exactly the
        // characters.
        const char* start = bytes;

        for (auto* p = static_cast<const char*> (std::memchr (start, (int) separator, (size_t) (end - start))); p != nullptr;
             p = static_cast<const char*> (std::memchr (start, (int) separator, (size_t) (end - start))))
        {
            add (start, p);
            start = p + 1;
        }

        add (start, end);
        return pieces;
    }

    const char* start = bytes;

    for (const char* p = bytes; p < end;)
    {
        const auto* next = nextCharacter (p, end);

        if (juce::CharPointer_UTF8 (p).operator*() == separator)
        {
            add (start, p);
            start = next;
        }

        p = next;
    }

    add (start, end);
    return pieces;
}
} // namespace ovra::Utf8Text
