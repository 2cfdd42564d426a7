#include "vq_core/notification/text/BoundedTreeReader.h"
#include "vq_core/util/OutsideText.h"

#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace ovra::BoundedTreeReader
{
namespace
{
/** Counts nodes and properties and the distinct names JUCE will pool as identifiers. */
class NameBudget
{
public:
    explicit NameBudget (int elementLimit = Limits::maxElements) : maxElements (elementLimit) {}

    const char* addElement()
    {
        if (++elements <= maxElements)
            return nullptr;

        return maxElements == Limits::maxElements ? "it holds more than 1000000 nodes, properties and array elements"
                                                  : "it holds more nodes, properties and array elements than its reader allows";
    }

    const char* addName (std::string_view name)
    {
        if (names.size() < (size_t) Limits::maxDistinctNames)
            names.insert (name);
        else if (names.count (name) == 0)
            return "it uses more than 8192 different names";

        return nullptr;
    }

private:
    int maxElements;
    int elements = 0;
    std::unordered_set<std::string_view> names;
};

// The type markers of juce::var's binary form.
enum Marker : juce::uint8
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

/** Walks JUCE's binary ValueTree form with an explicit stack (no recursion), checking every count
    and size against the bytes that follow it. */
class BinaryWalker
{
public:
    BinaryWalker (const void* d, size_t n, const Bounds& b = {})
        : start (static_cast<const juce::uint8*> (d)), p (start), end (start + n), bounds (b), budget (b.maxElements)
    {
    }

    juce::Result walk()
    {
        if (start == nullptr || p == end)
            return fail ("there is no data");

        if ((size_t) (end - start) > bounds.maxBytes)
            return fail (bounds.maxBytes == Limits::maxBytes ? "it is larger than 64 MB" : "it is larger than its reader allows");

        if (! beginTree())
            return failed();

        while (! stack.empty() && ! ended)
        {
            auto& top = stack.back();

            if (top.kind == Frame::Properties)
            {
                if (top.left == 0)
                {
                    juce::int64 numChildren = 0;

                    // A child takes at least four bytes: a type, its terminator and two counts.
                    if (! compressedInt (numChildren) || numChildren < 0 || numChildren > remaining() / 4)
                        return fail ("a child count claims more nodes than the data holds");

                    top.kind = Frame::Children;
                    top.left = numChildren;
                    continue;
                }

                --top.left;

                if (! countElement() || ! name() || ! beginVar (end))
                    return failed();
            }
            else if (top.kind == Frame::Children)
            {
                if (top.left == 0)
                {
                    stack.pop_back();
                    continue;
                }

                --top.left;

                if (! beginTree())
                    return failed();
            }
            else
            {
                if (top.left == 0)
                {
                    if (p != top.arrayEnd)
                        return fail ("an array's size does not match its elements");

                    stack.pop_back();
                    continue;
                }

                --top.left;

                // beginVar may push a frame: top is not to be used after it.
                if (! countElement() || ! beginVar (top.arrayEnd))
                    return failed();
            }
        }

        return juce::Result::ok();
    }

private:
    struct Frame
    {
        enum Kind
        {
            Properties,
            Children,
            Array
        } kind;
        juce::int64 left;
        const juce::uint8* arrayEnd;
    };

    juce::int64 remaining() const noexcept { return end - p; }

    juce::Result fail (const char* why)
    {
        reason = why;
        return failed();
    }

    juce::Result failed() const
    {
        return juce::Result::fail (juce::String (reason) + " (at byte " + juce::String ((juce::int64) (p - start)) + ")");
    }

    bool setReason (const char* why)
    {
        reason = why;
        return false;
    }

    bool countElement()
    {
        if (auto* why = budget.addElement())
            return setReason (why);

        return true;
    }

    bool push (Frame f)
    {
        if ((int) stack.size() >= Limits::maxDepth)
            return setReason ("it nests deeper than 256 levels");

        stack.push_back (f);
        return true;
    }

    /** The compressed integer form: a size byte (top bit: negative) and up to four bytes. At the
        very end of the data JUCE's reader reads 0, and so does this. */
    bool compressedInt (juce::int64& value) noexcept
    {
        if (p >= end)
        {
            ended = true;
            value = 0;
            return true;
        }

        const auto sizeByte = *p++;
        const int numBytes = sizeByte & 0x7f;

        if (numBytes > 4 || remaining() < numBytes)
            return setReason ("a number is damaged or cut off");

        juce::uint32 v = 0;

        for (int i = 0; i < numBytes; ++i)
            v |= (juce::uint32) p[i] << (8 * i);

        p += numBytes;
        const auto n = (juce::int64) (juce::int32) v;
        value = (sizeByte & 0x80) != 0 ? -n : n;
        return true;
    }

    /** A zero-terminated, non-empty name (JUCE's reader treats an empty one as damage). */
    bool name()
    {
        const auto* zero = static_cast<const juce::uint8*> (std::memchr (p, 0, (size_t) remaining()));

        if (zero == p || (zero == nullptr && p == end))
            return setReason ("a name is empty");

        if (zero == nullptr)
        {
            // JUCE's reader takes a name cut off by the end of the data as it is; everything
            // after it reads as nothing, so the tree ends there.
            ended = true;
            zero = end;
        }

        const std::string_view text (reinterpret_cast<const char*> (p), (size_t) (zero - p));
        p = zero == end ? end : zero + 1;

        // JUCE turns a name into an Identifier by decoding it as UTF-8: broken bytes come out as
        // other characters (a NUL among them), so the tree would not write back as it read.
        if (! OutsideText::isValidUtf8 (text.data(), text.size()))
            return setReason ("a name is not valid UTF-8");

        if (auto* why = budget.addName (text))
            return setReason (why);

        return true;
    }

    bool skip (juce::int64 n) noexcept
    {
        if (remaining() < n)
            return setReason ("a value claims more bytes than the data holds");

        p += n;
        return true;
    }

    /** A node's type and property count; pushes its frame. */
    bool beginTree()
    {
        if (! countElement() || ! name())
            return false;

        juce::int64 numProperties = 0;

        // A property takes at least three bytes: a name, its terminator and a value size.
        if (! compressedInt (numProperties) || numProperties < 0 || numProperties > remaining() / 3)
            return setReason ("a property count claims more properties than the data holds");

        if (numProperties > Limits::maxPropertiesPerNode)
            return setReason ("a node has more than 1024 properties");

        return push ({ Frame::Properties, numProperties, nullptr });
    }

    /** One value that must end by limit (the end of the data or of its array); an array pushes a
        frame for its elements. */
    bool beginVar (const juce::uint8* limit)
    {
        juce::int64 numBytes = 0;

        if (! compressedInt (numBytes))
            return false;

        if (numBytes <= 0)
            return true; // void

        if (numBytes > limit - p)
            return setReason ("a value claims more bytes than the data holds");

        const auto* valueEnd = p + numBytes;
        const auto marker = *p++;
        const auto payload = numBytes - 1;

        switch (marker)
        {
            case markerInt: return payload == 4 ? skip (4) : setReason ("a number has the wrong size");
            case markerInt64:
            case markerDouble: return payload == 8 ? skip (8) : setReason ("a number has the wrong size");
            case markerTrue:
            case markerFalse: return payload == 0 ? true : setReason ("a bool has the wrong size");
            case markerArray:
            {
                juce::int64 count = 0;

                if (! compressedInt (count) || count < 0 || count > valueEnd - p)
                    return setReason ("an array claims more elements than the data holds");

                if (count == 0)
                    return p == valueEnd ? true : setReason ("an array's size does not match its elements");

                return push ({ Frame::Array, count, valueEnd });
            }
            case markerString:
            case markerBinary:
            default: return skip (payload);
        }
    }

    const juce::uint8* start;
    const juce::uint8* p;
    const juce::uint8* end;
    std::vector<Frame> stack;
    Bounds bounds;
    NameBudget budget;
    const char* reason = "";
    bool ended = false; ///< the data ended where JUCE's reader stops reading (a cut-off tail)
};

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

    return claimed <= (juce::int64) Limits::maxCompressedBytes && claimed <= available;
}

/** Scans XML text for its structure without recursion. Anything it does not understand is
    refused: a preset file is plain elements, attributes and text. */
class XmlScanner
{
public:
    explicit XmlScanner (const juce::String& t) : text (t.toRawUTF8()), p (text), end (text + t.getNumBytesAsUTF8()) {}

    juce::Result scan()
    {
        if ((size_t) (end - p) > Limits::maxBytes)
            return juce::Result::fail ("it is larger than 64 MB");

        int depth = 0;

        while (p < end)
        {
            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith ("<?"))
            {
                if (! skipPast ("?>"))
                    return fail ("a processing instruction is not closed");
            }
            else if (startsWith ("<!--"))
            {
                if (! skipPast ("-->"))
                    return fail ("a comment is not closed");
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast ("]]>"))
                    return fail ("a CDATA section is not closed");
            }
            else if (startsWith ("<!"))
            {
                if (! skipDeclaration())
                    return fail ("a declaration is not closed");
            }
            else if (startsWith ("</"))
            {
                if (! skipPast (">"))
                    return fail ("a closing tag is not closed");

                --depth;
            }
            else
            {
                bool selfClosing = false;

                if (! openingTag (selfClosing))
                    return failed();

                if (! selfClosing && ++depth > Limits::maxDepth)
                    return fail ("it nests deeper than 256 levels");
            }
        }

        return juce::Result::ok();
    }

private:
    juce::Result fail (const char* why)
    {
        reason = why;
        return failed();
    }

    juce::Result failed() const
    {
        return juce::Result::fail (juce::String (reason) + " (at byte " + juce::String ((juce::int64) (p - text)) + ")");
    }

    bool setReason (const char* why)
    {
        reason = why;
        return false;
    }

    bool startsWith (const char* s) const noexcept
    {
        const auto n = std::strlen (s);
        return (size_t) (end - p) >= n && std::memcmp (p, s, n) == 0;
    }

    bool skipPast (const char* s) noexcept
    {
        const std::string_view rest (p, (size_t) (end - p));
        const auto at = rest.find (s);

        if (at == std::string_view::npos)
            return false;

        p += at + std::strlen (s);
        return true;
    }

    /** <!DOCTYPE ...> with an optional internal subset in brackets. */
    bool skipDeclaration() noexcept
    {
        int brackets = 0;

        for (++p; p < end; ++p)
        {
            if (*p == '[')
                ++brackets;
            else if (*p == ']')
                --brackets;
            else if (*p == '>' && brackets <= 0)
            {
                ++p;
                return true;
            }
        }

        return false;
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    std::string_view nameHere() noexcept
    {
        const auto* from = p;

        while (p < end && ! isSpace (*p) && *p != '>' && *p != '/' && *p != '=')
            ++p;

        return { from, (size_t) (p - from) };
    }

    bool openingTag (bool& selfClosing)
    {
        ++p; // '<'

        if (auto* why = budget.addElement())
            return setReason (why);

        const auto tag = nameHere();

        if (tag.empty())
            return setReason ("an element has no name");

        if (auto* why = budget.addName (tag))
            return setReason (why);

        int attributes = 0;

        for (;;)
        {
            while (p < end && isSpace (*p))
                ++p;

            if (p >= end)
                return setReason ("the text ends inside a tag");

            if (*p == '>')
            {
                ++p;
                return true;
            }

            if (*p == '/')
            {
                if (p + 1 >= end || p[1] != '>')
                    return setReason ("a tag is damaged");

                p += 2;
                selfClosing = true;
                return true;
            }

            const auto attribute = nameHere();

            if (attribute.empty())
                return setReason ("a tag is damaged");

            if (++attributes > Limits::maxPropertiesPerNode)
                return setReason ("an element has more than 1024 attributes");

            if (auto* why = budget.addElement())
                return setReason (why);

            if (auto* why = budget.addName (attribute))
                return setReason (why);

            while (p < end && isSpace (*p))
                ++p;

            if (p >= end || *p != '=')
                return setReason ("an attribute has no value");

            ++p;

            while (p < end && isSpace (*p))
                ++p;

            if (p >= end || (*p != '"' && *p != '\''))
                return setReason ("an attribute value is not quoted");

            const auto* close = static_cast<const char*> (std::memchr (p + 1, *p, (size_t) (end - p - 1)));

            if (close == nullptr)
                return setReason ("an attribute value is not closed");

            p = close + 1;
        }
    }

    const char* text;
    const char* p;
    const char* end;
    NameBudget budget;
    const char* reason = "";
};
} // namespace

namespace
{
// Inflates the whole stream, handing each piece to the sink; the size it inflates to, or -1 when
// that passes maxBytes (nothing past the limit is handed on).
template <typename Sink>
juce::int64 inflateInPieces (const void* data, size_t numBytes, Sink&& sink)
{
    juce::MemoryInputStream source (data, numBytes, false);
    juce::GZIPDecompressorInputStream unzipper (&source, false, juce::GZIPDecompressorInputStream::zlibFormat);
    char buffer[16384];
    juce::int64 size = 0;

    for (;;)
    {
        const int n = unzipper.read (buffer, (int) sizeof (buffer));

        if (n <= 0)
            return size;

        if (size + n > (juce::int64) Limits::maxBytes)
            return -1;

        sink (buffer, (size_t) n, size);
        size += n;
    }
}
} // namespace

juce::Result inflate (const void* data, size_t numBytes, juce::MemoryBlock& out)
{
    if (numBytes > Limits::maxCompressedBytes)
        return juce::Result::fail ("the compressed data is larger than 48 MB");

    // zlib states no inflated size, and a block grown as the bytes come is copied whole at each
    // reallocation that cannot stay in place (always under AddressSanitizer): near the limit that
    // held twice the limit at once. Inflating twice, first only counting, takes the block once at
    // its exact size, and a bomb is refused before anything is taken for it.
    const auto size = inflateInPieces (data, numBytes, [] (const char*, size_t, juce::int64) {});

    if (size < 0)
        return juce::Result::fail ("it inflates to more than 64 MB");

    if (size == 0)
        return juce::Result::fail ("the compressed data does not inflate");

    out.setSize ((size_t) size);
    auto* target = static_cast<char*> (out.getData());
    const auto written = inflateInPieces (data, numBytes, [target, size] (const char* piece, size_t n, juce::int64 offset) {
        if (offset + (juce::int64) n <= size)
            std::memcpy (target + offset, piece, n);
    });

    if (written != size)
        return juce::Result::fail ("the compressed data does not inflate");

    return juce::Result::ok();
}

juce::Result checkBinary (const void* data, size_t numBytes)
{
    return BinaryWalker (data, numBytes).walk();
}

juce::Result checkBinary (const void* data, size_t numBytes, const Bounds& bounds)
{
    return BinaryWalker (data, numBytes, bounds).walk();
}

juce::ValueTree readBinary (const void* data, size_t numBytes, juce::Result& result)
{
    return readBinary (data, numBytes, result, Bounds());
}

juce::ValueTree readBinary (const void* data, size_t numBytes, juce::Result& result, const Bounds& bounds)
{
    result = checkBinary (data, numBytes, bounds);

    if (result.failed())
        return {};

    auto tree = juce::ValueTree::readFromData (data, numBytes);

    if (! tree.isValid())
        result = juce::Result::fail ("the data is not a value tree");

    return tree;
}

juce::ValueTree readCompressed (const void* data, size_t numBytes, juce::Result& result)
{
    juce::MemoryBlock raw;
    result = inflate (data, numBytes, raw);

    if (result.failed())
        return {};

    return readBinary (raw.getData(), raw.getSize(), result);
}

namespace
{
juce::Result decodeBase64 (const juce::String& text, juce::MemoryBlock& compressed)
{
    if (! base64PrefixIsSane (text) || ! compressed.fromBase64Encoding (text) || compressed.isEmpty())
        return juce::Result::fail ("the text is not base64 data");

    return juce::Result::ok();
}
} // namespace

juce::Result inflateBase64 (const juce::String& text, juce::MemoryBlock& out)
{
    juce::MemoryBlock compressed;

    if (const auto decoded = decodeBase64 (text, compressed); decoded.failed())
        return decoded;

    return inflate (compressed.getData(), compressed.getSize(), out);
}

juce::ValueTree readCompressedText (const juce::String& text, juce::Result& result)
{
    juce::MemoryBlock compressed;
    result = decodeBase64 (text, compressed);

    if (result.failed())
        return {};

    return readCompressed (compressed.getData(), compressed.getSize(), result);
}

juce::Result checkXml (const juce::String& text)
{
    return XmlScanner (text).scan();
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, juce::Result& result)
{
    result = checkXml (text);

    if (result.failed())
        return {};

    juce::XmlDocument doc (text);
    auto xml = doc.getDocumentElement();

    if (xml == nullptr)
        result = juce::Result::fail ("it is not XML: " + doc.getLastParseError());

    return xml;
}

juce::ValueTree readXml (const juce::String& text, juce::Result& result)
{
    if (auto xml = parseXml (text, result))
        return juce::ValueTree::fromXml (*xml);

    return {};
}
} // namespace ovra::BoundedTreeReader
