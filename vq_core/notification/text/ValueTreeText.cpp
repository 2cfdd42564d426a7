#include "vq_core/notification/text/ValueTreeText.h"

#include <vector>

namespace ovra
{
namespace
{
namespace Limits = ValueTreeTextLimits;

/** The size prefix of JUCE's base64 must be plain digits, within the limit and consistent with
    the text after it, before MemoryBlock::fromBase64Encoding allocates it. */
bool base64PrefixIsSane (const juce::String& text)
{
    const int dot = text.indexOfChar ('.');

    if (dot <= 0 || dot > 10)
        return false;

    const auto prefix = text.substring (0, dot);

    if (! prefix.containsOnly ("0123456789"))
        return false;

    const auto claimed = prefix.getLargeIntValue();
    const auto available = ((juce::int64) (text.length() - dot - 1) * 6 + 7) / 8;

    return claimed <= Limits::maxDecodedBytes && claimed <= available;
}

bool decompress (const juce::MemoryBlock& compressed, juce::MemoryBlock& out)
{
    juce::MemoryInputStream source (compressed, false);
    juce::GZIPDecompressorInputStream gzip (source);
    juce::MemoryOutputStream result (out, false);

    char buffer[16384];

    for (;;)
    {
        const int n = gzip.read (buffer, (int) sizeof (buffer));

        if (n <= 0)
            break;

        if ((juce::int64) result.getDataSize() + n > Limits::maxDecompressedBytes)
            return false;

        result.write (buffer, (size_t) n);
    }

    result.flush();
    out.setSize (result.getDataSize());
    return true;
}

/** Walks JUCE's binary ValueTree format (ValueTree::writeToStream, var::writeToStream) without
    recursion and refuses data that would make JUCE's reader allocate beyond the bytes present,
    nest too deeply or build too many elements. Truncated or corrupt structure is refused too. */
class BinaryTreeValidator
{
public:
    BinaryTreeValidator (const void* d, size_t n) : data (static_cast<const juce::uint8*> (d)), size (n) {}

    bool isAcceptable()
    {
        std::vector<int> childrenLeft; // one entry per open tree: the children still to read

        if (! readTreeHeader())
            return false;

        childrenLeft.push_back (pendingChildren);

        while (! childrenLeft.empty())
        {
            if (childrenLeft.back() == 0)
            {
                childrenLeft.pop_back();
                continue;
            }

            --childrenLeft.back();

            if (! readTreeHeader())
                return false;

            childrenLeft.push_back (pendingChildren);

            if ((int) childrenLeft.size() > Limits::maxDepth)
                return false;
        }

        return true;
    }

private:
    size_t remaining() const noexcept { return size - pos; }

    bool readByte (juce::uint8& b) noexcept
    {
        if (pos >= size)
            return false;

        b = data[pos++];
        return true;
    }

    bool readCompressedInt (int& value) noexcept
    {
        juce::uint8 sizeByte = 0;

        if (! readByte (sizeByte))
            return false;

        if (sizeByte == 0)
        {
            value = 0;
            return true;
        }

        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4 || remaining() < (size_t) numBytes)
            return false;

        juce::uint32 v = 0;

        for (int i = 0; i < numBytes; ++i)
            v |= (juce::uint32) data[pos++] << (8 * i);

        const auto num = (int) v;
        value = (sizeByte >> 7) ? -num : num;
        return true;
    }

    /** A zero-terminated string; false when unterminated. empty tells whether it has no bytes. */
    bool readString (bool& empty) noexcept
    {
        const auto start = pos;

        while (pos < size)
            if (data[pos++] == 0)
            {
                empty = (pos - start) == 1;
                return true;
            }

        return false;
    }

    bool skip (size_t n) noexcept
    {
        if (remaining() < n)
            return false;

        pos += n;
        return true;
    }

    /** Type, properties and child count of one tree; sets pendingChildren. */
    bool readTreeHeader()
    {
        if (++elements > Limits::maxElements)
            return false;

        bool empty = true;

        if (! readString (empty) || empty)
            return false;

        int numProps = 0;

        if (! readCompressedInt (numProps) || numProps < 0 || (size_t) numProps > remaining())
            return false;

        for (int i = 0; i < numProps; ++i)
        {
            if (++elements > Limits::maxElements)
                return false;

            bool nameEmpty = true;

            if (! readString (nameEmpty) || nameEmpty)
                return false;

            int arrayCount = -1;

            if (! readVar (arrayCount))
                return false;

            if (arrayCount > 0 && ! readArrayIteratively (arrayCount))
                return false;
        }

        int numChildren = 0;

        // Each child needs at least three bytes (type, its terminator, two counts of zero).
        if (! readCompressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > remaining() / 3)
            return false;

        pendingChildren = numChildren;
        return true;
    }

    /** One var; for an array, arrayCount receives its element count (elements follow). */
    bool readVar (int& arrayCount)
    {
        arrayCount = -1;
        int numBytes = 0;

        if (! readCompressedInt (numBytes))
            return false;

        if (numBytes <= 0)
            return true;

        juce::uint8 marker = 0;

        if (! readByte (marker))
            return false;

        switch (marker)
        {
            case 1: return skip (4); // int
            case 6: return skip (8); // int64
            case 2:
            case 3: return true; // bools
            case 4: return skip (8); // double
            case 5:                  // string
            case 8:                  // binary: JUCE allocates numBytes - 1 first
                return skip ((size_t) numBytes - 1);
            case 7:
            {
                int count = 0;

                if (! readCompressedInt (count) || count < 0 || (size_t) count > remaining())
                    return false;

                arrayCount = count;
                return true;
            }
            default: return skip ((size_t) numBytes - 1);
        }
    }

    /** The elements of an array that is a property, with an explicit stack. */
    bool readArrayIteratively (int count)
    {
        std::vector<int> stack { count };

        while (! stack.empty())
        {
            if (stack.back() == 0)
            {
                stack.pop_back();
                continue;
            }

            --stack.back();

            if (++elements > Limits::maxElements)
                return false;

            int nested = -1;

            if (! readVar (nested))
                return false;

            if (nested > 0)
            {
                stack.push_back (nested);

                if ((int) stack.size() > Limits::maxDepth)
                    return false;
            }
        }

        return true;
    }

    const juce::uint8* data;
    size_t size;
    size_t pos = 0;
    int elements = 0;
    int pendingChildren = 0;
};
} // namespace

juce::ValueTree readValueTreeFromText (const juce::String& text)
{
    if (text.length() > Limits::maxTextLength || ! base64PrefixIsSane (text))
        return {};

    juce::MemoryBlock compressed;

    if (! compressed.fromBase64Encoding (text))
        return {};

    juce::MemoryBlock raw;

    if (! decompress (compressed, raw) || raw.getSize() == 0)
        return {};

    if (! BinaryTreeValidator (raw.getData(), raw.getSize()).isAcceptable())
        return {};

    return juce::ValueTree::readFromData (raw.getData(), raw.getSize());
}

juce::String writeValueTreeToText (const juce::ValueTree& v)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream gzip (out, 9);
        v.writeToStream (gzip);
    }
    return out.getMemoryBlock().toBase64Encoding();
}
} // namespace ovra
