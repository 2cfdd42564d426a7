/*
 * Walks a serialised value tree byte by byte and answers only whether its structure holds
 * together; no values are kept. One cursor moves forward through the block, and each reading step
 * either advances it within the bounds or returns false, which ends the whole walk. Trees recurse
 * into their properties and then their children, and array values recurse into their elements. The
 * order of the reads is the stream format itself, so it cannot be rearranged.
 */
#include "vq_modules/synthesisers/wavetable/ValueTreeStreamCheck.h"

#include <cstdint>
#include <cstring>

namespace ovra
{

namespace
{
// The var type markers of the stream format.
enum Marker : std::uint8_t
{
    markerInt = 1,
    markerTrue = 2,
    markerFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

struct Reader
{
    // p stays at or before end; remaining() depends on this, as a negative difference would turn
    // into a huge size.
    const std::uint8_t* p;
    const std::uint8_t* end;

    size_t remaining() const noexcept { return (size_t) (end - p); }

    bool byte (std::uint8_t& b) noexcept
    {
        if (p >= end)
            return false;
        b = *p++;
        return true;
    }

    /** The compressed integer form: a size byte (top bit: negative) and up to four bytes. */
    bool compressedInt (std::int64_t& value) noexcept
    {
        std::uint8_t sizeByte;
        if (! byte (sizeByte))
            return false;

        const int numBytes = sizeByte & 0x7f;

        // The length is tested before the bytes are read. A size byte of 0 is valid and gives the
        // value 0.
        if (numBytes > 4 || remaining() < (size_t) numBytes)
            return false;

        std::uint32_t v = 0;
        for (int i = 0; i < numBytes; ++i)
            v |= (std::uint32_t) p[i] << (8 * i);

        p += numBytes;
        // The sign sits in the size byte and the other bytes hold the magnitude: 02 E8 03 reads as
        // 1000 and 81 05 as -5. Widening before the negation keeps the smallest 32-bit value from
        // overflowing.
        value = (sizeByte & 0x80) != 0 ? -(std::int64_t) (std::int32_t) v : (std::int64_t) (std::int32_t) v;
        return true;
    }

    /** A zero-terminated string; empty strings are refused (the parser treats them as damage). */
    bool nonEmptyString() noexcept
    {
        const auto* zero = static_cast<const std::uint8_t*> (std::memchr (p, 0, remaining()));

        if (zero == nullptr || zero == p)
            return false;

        p = zero + 1;
        return true;
    }

    bool skip (size_t n) noexcept
    {
        if (remaining() < n)
            return false;
        p += n;
        return true;
    }

    bool var (int depth) noexcept
    {
        std::int64_t numBytes;
        if (! compressedInt (numBytes))
            return false;

        if (numBytes <= 0)
            return true; // a void value with nothing after it

        if ((size_t) numBytes > remaining() || depth > ValueTreeStreamCheck::maximumDepth)
            return false;

        // The declared size covers the marker byte too, so the payload is one byte shorter.
        const auto* valueEnd = p + numBytes;
        const auto marker = *p++; // numBytes >= 1 fits in what is left
        const auto payload = (size_t) numBytes - 1;

        switch (marker)
        {
            case markerInt:    return payload == 4 && skip (4);
            case markerInt64:
            case markerDouble: return payload == 8 && skip (8);
            case markerTrue:
            case markerFalse:  return payload == 0;

            case markerArray:
            {
                std::int64_t count;
                // Each element takes at least its size byte, so a count above the bytes left in
                // this value cannot be genuine and is refused before the loop.
                if (! compressedInt (count) || count < 0 || (size_t) count > (size_t) (valueEnd - p))
                    return false;

                for (std::int64_t i = 0; i < count; ++i)
                    if (! var (depth + 1) || p > valueEnd)
                        return false;

                // The elements must fill the declared size exactly; leftover bytes would put the
                // next read out of step.
                return p == valueEnd;
            }

            // Contents are not examined here: strings, binary blocks and unknown markers are
            // stepped over by their size.
            case markerString:
            case markerBinary:
            default:
                return skip (payload);
        }
    }

    bool tree (int depth) noexcept
    {
        if (depth > ValueTreeStreamCheck::maximumDepth || ! nonEmptyString())
            return false;

        std::int64_t numProperties;
        // A property needs at least a one-letter name, its zero and a size byte, so half the
        // remaining bytes is a generous upper limit: 20 bytes left allow a count of 10 at most.
        if (! compressedInt (numProperties) || numProperties < 0 || (size_t) numProperties > remaining() / 2)
            return false;

        for (std::int64_t i = 0; i < numProperties; ++i)
            if (! nonEmptyString() || ! var (depth + 1))
                return false;

        std::int64_t numChildren;
        if (! compressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > remaining() / 2)
            return false;

        // The root is at depth 0, so a tree at depth 32 still passes and one at 33 fails, which
        // bounds the stack use.
        for (std::int64_t i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }
};
} // namespace

bool ValueTreeStreamCheck::isWellFormed (const void* data, size_t size) noexcept
{
    if (data == nullptr || size == 0)
        return false;

    Reader r { static_cast<const std::uint8_t*> (data), static_cast<const std::uint8_t*> (data) + size };
    return r.tree (0);
}

} // namespace ovra
