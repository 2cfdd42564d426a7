#include "vq_core/util/OutsideText.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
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
    const auto valid = repaired (text);
    auto p = valid.getCharPointer();
    return readDouble (p);
}

double readDouble (juce::CharPointer_UTF8& text) noexcept
{
    const auto start = text.findEndOfWhitespace();
    auto p = start;
    bool negative = false;

    if (*p == '-')
    {
        negative = true;
        ++p;
    }
    else if (*p == '+')
        ++p;

    // "nan" and "inf" hold no digits to misread: JUCE's own reading of them stays.
    if (*p == 'n' || *p == 'N' || *p == 'i' || *p == 'I')
    {
        text = start;
        return juce::CharacterFunctions::readDoubleValue (text);
    }

    // 800 significant digits decide the nearest double of any decimal (a halfway point between
    // two doubles has at most 767); a non-zero digit beyond them is kept as one more digit, so
    // that a value just above a halfway point does not round as the halfway point itself.
    constexpr int maxDigits = 800;
    char buffer[maxDigits + 32];
    int numDigits = 0;
    bool droppedNonZero = false, anyDigit = false, point = false;
    juce::int64 exponent = 0; // the value is the kept digits as an integer times 10^exponent

    for (;;)
    {
        if (p.isDigit())
        {
            const auto c = (char) p.getAndAdvance();
            anyDigit = true;

            if (numDigits == 0 && c == '0')
            {
                if (point)
                    --exponent;
            }
            else if (numDigits < maxDigits)
            {
                buffer[numDigits++] = c;

                if (point)
                    --exponent;
            }
            else
            {
                droppedNonZero = droppedNonZero || c != '0';

                if (! point)
                    ++exponent;
            }
        }
        else if (*p == '.' && ! point)
        {
            point = true;
            ++p;
        }
        else
            break;
    }

    if (! anyDigit)
    {
        text = start;
        return 0.0;
    }

    if (*p == 'e' || *p == 'E')
    {
        auto q = p;
        ++q;
        bool negativeExponent = false;

        if (*q == '-')
        {
            negativeExponent = true;
            ++q;
        }
        else if (*q == '+')
            ++q;

        if (q.isDigit())
        {
            // Far beyond any exponent a double reaches, the rest of the digits change nothing.
            juce::int64 written = 0;

            while (q.isDigit())
            {
                const auto digit = (juce::int64) (q.getAndAdvance() - '0');

                if (written < 1000000000)
                    written = written * 10 + digit;
            }

            exponent += negativeExponent ? -written : written;
            p = q;
        }
    }

    text = p;

    if (numDigits == 0)
        return negative ? -0.0 : 0.0;

    // The leading digit's power of ten: beyond the largest double (1.8e308) or below half the
    // smallest (4.9e-324) the answer needs no reading.
    const auto leadingPower = exponent + numDigits - 1;

    if (leadingPower > 309)
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    if (leadingPower < -325)
        return negative ? -0.0 : 0.0;

    if (droppedNonZero)
    {
        buffer[numDigits++] = '1';
        --exponent;
    }

    std::snprintf (buffer + numDigits, sizeof (buffer) - (size_t) numDigits, "e%lld", (long long) exponent);

    // In the C locale whatever the process's locale is, as JUCE reads numbers.
    static const locale_t cLocale = newlocale (LC_ALL_MASK, "C", locale_t {});
    const auto magnitude = strtod_l (buffer, nullptr, cLocale);
    return negative ? -magnitude : magnitude;
}
} // namespace ovra::OutsideText
