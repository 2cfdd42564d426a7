#include "scripting/engine/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #define OVRA_UTF8_TEXT_SSE2 1
#else
 #define OVRA_UTF8_TEXT_SSE2 0
#endif

// Bytes are read through getCharPointer(), which is inlined; the library's toRawUTF8 is a call.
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

/** The number of bytes before the first one with the high bit set (numBytes when there is none).
    Texts are mostly ASCII and often hundreds of bytes long: with SSE2 one test covers 64 bytes and
    the byte sought is found from the test's mask, with no loop over the last bytes (the last 16
    are read as one block that ends at the end, so nothing past it is read). */
size_t asciiPrefix (const char* bytes, size_t numBytes) noexcept
{
    const char* p = bytes;
    const char* end = bytes + numBytes;

   #if OVRA_UTF8_TEXT_SSE2
    if (numBytes >= 16)
    {
        auto load = [] (const char* at) { return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (at)); };
        auto firstSet = [bytes] (const char* at, unsigned int mask) { return (size_t) (at - bytes) + (size_t) __builtin_ctz (mask); };

        for (; end - p >= 64; p += 64)
            if (_mm_movemask_epi8 (_mm_or_si128 (_mm_or_si128 (load (p), load (p + 16)), _mm_or_si128 (load (p + 32), load (p + 48)))) != 0)
                break;

        for (; end - p >= 16; p += 16)
            if (const auto mask = (unsigned int) _mm_movemask_epi8 (load (p)); mask != 0)
                return firstSet (p, mask);

        if (p == end)
            return numBytes;

        // The block ending at the end, of which only the bytes from p on are new.
        const auto mask = (unsigned int) _mm_movemask_epi8 (load (end - 16)) >> (16 - (end - p));
        return mask != 0 ? firstSet (p, mask) : numBytes;
    }
   #endif

    for (; end - p >= 8 && isAsciiBlock (p); p += 8)
    {
    }

    while (p < end && ((juce::uint8) *p & 0x80) == 0)
        ++p;

    return (size_t) (p - bytes);
}

bool isAscii (const char* p, size_t numBytes) noexcept
{
    return asciiPrefix (p, numBytes) == numBytes;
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

/** The number of characters in [p, end), counted as juce::CharPointer_UTF8::length counts them:
    after a byte with the high bit set it passes over every continuation byte, so exactly the
    continuation bytes that follow such a byte are not characters of their own. An ASCII start is
    one character per byte and is crossed at once; after it, the count has no branches, so the
    compiler does many bytes at once. The first byte after the ASCII start follows an ASCII byte
    (or begins the text), so it is never passed over and the count may begin there. */
int countCharacters (const char* p, const char* end) noexcept
{
    const auto numAscii = asciiPrefix (p, (size_t) (end - p));
    const auto* b = reinterpret_cast<const juce::uint8*> (p + numAscii);
    const auto n = (size_t) (end - p) - numAscii;
    unsigned int passedOver = 0;

    for (size_t i = 1; i < n; ++i)
        passedOver += (unsigned int) ((b[i] & 0xc0) == 0x80) & (unsigned int) (b[i - 1] >> 7);

    return (int) (numAscii + n - passedOver);
}

/** Where juce::String keeps the size of its storage, and whether that could be confirmed. */
struct StorageLayout
{
    bool known = false;
};

const StorageLayout& storageLayout() noexcept
{
    // juce::String's storage is a reference count and the allocated size just before the first
    // character; confirmed on two texts of known sizes before it is relied on.
    static const StorageLayout layout = []
    {
        StorageLayout result;
        juce::String a, b;
        a.preallocateBytes (1000);
        b.preallocateBytes (37);
        auto sizeBefore = [] (const juce::String& t)
        {
            size_t size;
            std::memcpy (&size, t.getCharPointer().getAddress() - sizeof (size_t), sizeof (size));
            return size;
        };
        result.known = sizeBefore (a) >= 1001 && sizeBefore (a) <= 1008 && sizeBefore (b) >= 38 && sizeBefore (b) <= 44;
        return result;
    }();

    return layout;
}

/** A text of its own of the bytes, copied at once. */
juce::String newText (const char* bytes, size_t numBytes)
{
    juce::String text;
    text.preallocateBytes (numBytes);
    auto* data = const_cast<char*> (text.getCharPointer().getAddress());
    std::memcpy (data, bytes, numBytes);
    data[numBytes] = 0;
    return text;
}

/** Short ASCII texts (the pieces of a split list, numbers, keys) are kept in a small table per
    thread: a text made again, as a list split again and again makes it, is shared instead of
    allocated. The table holds at most 2048 texts of up to 8 bytes. */
juce::String shortText (const char* bytes, size_t numBytes)
{
    struct Entry
    {
        juce::uint64 key = 0;
        size_t size = 0;
        juce::String text;
    };

    thread_local std::array<Entry, 2048> table;

    juce::uint64 key = 0;
    std::memcpy (&key, bytes, numBytes);
    auto& entry = table[(size_t) (((key + numBytes) * 0x9e3779b97f4a7c15ull) >> 53)];

    if (entry.size != numBytes || entry.key != key)
    {
        entry.text = newText (bytes, numBytes);
        entry.key = key;
        entry.size = numBytes;
    }

    return entry.text;
}

/** The texts of one ASCII character, made once: substring and charAt give them without allocating. */
const juce::String& asciiCharacter (char c)
{
    static const auto table = []
    {
        std::array<juce::String, 128> t;

        for (int i = 1; i < 128; ++i)
            t[(size_t) i] = juce::String::charToString ((juce::juce_wchar) i);

        return t;
    }();

    return table[(size_t) (juce::uint8) c & 0x7f];
}

/** A text of ASCII bytes (not empty), shared where it is one character or short. */
juce::String asciiText (const char* bytes, size_t numBytes)
{
    if (numBytes == 1 && bytes[0] != 0)
        return asciiCharacter (bytes[0]);

    if (numBytes <= sizeof (juce::uint64))
        return shortText (bytes, numBytes);

    return newText (bytes, numBytes);
}
} // namespace

int length (const juce::String& text) noexcept
{
    const auto* bytes = text.getCharPointer().getAddress();
    return countCharacters (bytes, bytes + std::strlen (bytes));
}

size_t byteOffsetOf (const char* bytes, size_t numBytes, int charIndex) noexcept
{
    // Every character takes at least one byte, and the bytes of an ASCII start are characters.
    if (charIndex <= 0)
        return 0;

    if ((size_t) charIndex >= numBytes)
        return numBytes;

    const auto numAscii = asciiPrefix (bytes, (size_t) charIndex);

    if (numAscii == (size_t) charIndex)
        return numAscii;

    const char* p = bytes + numAscii;
    const char* end = bytes + numBytes;
    charIndex -= (int) numAscii;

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

    const auto* bytes = text.getCharPointer().getAddress();
    const auto* found = std::strstr (bytes, needle.getCharPointer().getAddress());

    // A valid needle begins with a lead byte, so a byte match starts on a character.
    return found != nullptr ? countCharacters (bytes, found) : -1;
}

int lastIndexOf (const juce::String& text, const juce::String& needle) noexcept
{
    if (needle.isEmpty())
        return -1;

    const auto* bytes = text.getCharPointer().getAddress();
    const auto* n = needle.getCharPointer().getAddress();
    const char* last = nullptr;

    for (const char* p = std::strstr (bytes, n); p != nullptr; p = std::strstr (p + 1, n))
        last = p;

    return last != nullptr ? countCharacters (bytes, last) : -1;
}

size_t capacityOf (const juce::String& text) noexcept
{
    if (! storageLayout().known || text.isEmpty())
        return 0;

    size_t size;
    std::memcpy (&size, text.getCharPointer().getAddress() - sizeof (size_t), sizeof (size));
    return size;
}

bool equal (const juce::String& a, const juce::String& b) noexcept
{
    const auto* x = a.getCharPointer().getAddress();
    const auto* y = b.getCharPointer().getAddress();

    if (x == y)
        return true;

    size_t i = 0;

    for (; x[i] == y[i]; ++i)
        if (x[i] == 0)
            return true;

    // Different ASCII characters after an ASCII start are different characters; after broken
    // UTF-8 the library's decoding may still find two different byte runs equal.
    if (((juce::uint8) x[i] | (juce::uint8) y[i]) < 0x80 && isAscii (x, i))
        return false;

    return a == b;
}

juce::String substring (const juce::String& text, int start, int end)
{
    start = juce::jmax (0, start);

    if (end <= start)
        return {};

    const auto* bytes = text.getCharPointer().getAddress();

    // Where the bytes up to the end are ASCII, the indices are byte offsets and the rest of the
    // text need not be measured: a short piece near the start of a long text reads only its start.
    if (const auto numNear = strnlen (bytes, (size_t) end); asciiPrefix (bytes, numNear) == numNear)
    {
        const auto from = (size_t) start;

        if (from >= numNear)
            return {};

        if (from == 0 && bytes[numNear] == 0)
            return text;

        return asciiText (bytes + from, numNear - from);
    }

    const auto numBytes = std::strlen (bytes);
    const auto from = byteOffsetOf (bytes, numBytes, start);

    if (from == numBytes)
        return {};

    const auto to = from + byteOffsetOf (bytes + from, numBytes - from, end - start);

    if (start == 0 && to == numBytes)
        return text;

    return fromBytes (bytes + from, to - from);
}

juce::String fromBytes (const char* bytes, size_t numBytes)
{
    if (numBytes == 0)
        return {};

    // juce::String's constructor re-encodes what it decodes, which is not always the same bytes for
    // a text that came in broken: only ASCII is copied as it stands.
    if (! isAscii (bytes, numBytes))
        return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + numBytes));

    return asciiText (bytes, numBytes);
}

size_t writeDecimal (char* digits, juce::int64 value) noexcept
{
    char reversed[maxDecimalBytes];
    size_t n = 0;
    // The magnitude as unsigned, so the smallest value has one too.
    auto magnitude = value < 0 ? (juce::uint64) 0 - (juce::uint64) value : (juce::uint64) value;

    do
    {
        reversed[n++] = (char) ('0' + (int) (magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);

    size_t length = 0;

    if (value < 0)
        digits[length++] = '-';

    while (n > 0)
        digits[length++] = reversed[--n];

    return length;
}

juce::Array<juce::var> split (const juce::String& text, juce::juce_wchar separator)
{
    juce::Array<juce::var> pieces;
    const auto* bytes = text.getCharPointer().getAddress();
    const auto numBytes = std::strlen (bytes);

    if (numBytes == 0)
        return pieces;

    // The pieces of an ASCII text are ASCII: tested once for the whole text, not for each piece.
    const bool asciiOnly = isAscii (bytes, numBytes);

    auto add = [&pieces, asciiOnly] (const char* from, const char* to)
    {
        const auto size = (size_t) (to - from);
        pieces.add (asciiOnly && size > 0 ? asciiText (from, size) : fromBytes (from, size));
    };

    const char* end = bytes + numBytes;

    if (separator > 0 && separator < 0x80)
    {
        // An ASCII byte is never part of a longer character: comparing bytes finds exactly the
        // characters. Counted first, so the pieces go into storage made once.
        pieces.ensureStorageAllocated (1 + (int) std::count (bytes, end, (char) separator));
        const char* start = bytes;

        // Pieces are mostly short: a plain loop beats a library search per piece.
        for (const char* p = bytes; p < end; ++p)
        {
            if (*p == (char) separator)
            {
                add (start, p);
                start = p + 1;
            }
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
