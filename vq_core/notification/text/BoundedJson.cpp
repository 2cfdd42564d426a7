#include "vq_core/notification/text/BoundedJson.h"

#include "vq_core/util/OutsideText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace ovra::BoundedJson
{
namespace
{
/** Whether the text is the word null alone, between JSON white space: what the writer gives for a
    void value, which the reader gives for empty text. */
bool isBareNull (const std::string& bytes)
{
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    size_t start = 0, end = bytes.size();

    while (start < end && isSpace (bytes[start]))
        ++start;

    while (end > start && isSpace (bytes[end - 1]))
        --end;

    return bytes.compare (start, end - start, "null") == 0;
}
juce::String tooDeep (int maxDepth)
{
    return "JSON nested more than " + juce::String (maxDepth) + " levels deep is refused";
}

juce::String tooLong()
{
    return "JSON text longer than " + juce::String ((juce::int64) (Limits::maxTextBytes / (1024 * 1024))) + " MB is refused";
}

/** The depth-counted walk of a value before it is written. Recursion is bounded by maxDepth, so
    its frames stay small; the chain of containers from the root is kept to recognise a cycle. */
struct ValueWalk
{
    std::vector<const void*> ancestors;
    int numContainers = 0;
    size_t numBytes = 0;
    juce::String error;

    bool visit (const juce::var& v)
    {
        const void* identity = nullptr;

        if (auto* array = v.getArray())
            identity = array;
        else if (auto* object = v.getDynamicObject())
            identity = object;

        if (identity == nullptr)
        {
            // A scalar: its text, and room for the number or the quotes around it.
            numBytes += (v.isString() ? (size_t) v.toString().getNumBytesAsUTF8() : 0) + 24;
            return checkBytes();
        }

        if (std::find (ancestors.begin(), ancestors.end(), identity) != ancestors.end())
            return fail ("The value refers to itself and cannot be written as JSON");

        if ((int) ancestors.size() >= Limits::maxDepth)
            return fail ("The value is nested more than " + juce::String (Limits::maxDepth) + " levels deep and cannot be written as JSON");

        if (++numContainers > Limits::maxContainers)
            return fail ("The value holds more than " + juce::String (Limits::maxContainers) + " arrays and objects and cannot be written as JSON");

        ancestors.push_back (identity);
        numBytes += 8;

        if (auto* array = v.getArray())
        {
            for (const auto& element : *array)
                if (! visit (element))
                    return false;
        }
        else if (auto* object = v.getDynamicObject())
        {
            for (const auto& property : object->getProperties())
            {
                numBytes += (size_t) property.name.toString().getNumBytesAsUTF8() + 8;

                if (! visit (property.value))
                    return false;
            }
        }

        ancestors.pop_back();
        return checkBytes();
    }

    bool checkBytes()
    {
        return numBytes <= Limits::maxTextBytes
               || fail ("The value would make more than " + juce::String ((juce::int64) (Limits::maxTextBytes / (1024 * 1024)))
                        + " MB of JSON and cannot be written");
    }

    bool fail (const juce::String& message)
    {
        error = message;
        return false;
    }
};
/** Whether the integer digits (leading zeros removed) exceed what JUCE's parser adds up in an
    int64: it multiplies before it checks, so such a number overflows (undefined, and in practice a
    wrapped, wrong value). */
bool overflowsInt64 (const std::string& digits)
{
    static const std::string largest = "9223372036854775807";
    return digits.size() > largest.size() || (digits.size() == largest.size() && digits > largest);
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }

/** Calls f (i) for each byte of the UTF-8 text outside its strings, the strings JUCE's parser
    reads: quoted by " or ', a backslash escaping the next character. Quotes, backslashes and
    brackets are single bytes in UTF-8 and no byte of a longer character equals one of them. f may
    move i on to skip what it has read, and stops the walk by answering false. */
template <typename Function>
void forEachByteOutsideStrings (const std::string& in, Function&& f)
{
    char quote = 0;

    for (size_t i = 0; i < in.size(); ++i)
    {
        const char c = in[i];

        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (! f (i))
        {
            return;
        }
    }
}

/** The text with every number whose integer part overflows an int64 written in exponent form with
    one integer digit ("12345678901234567890.5" as "1.23456789012345678905e19"), which JUCE reads as
    the nearest double. Strings (quoted by " or ', a backslash escaping the next character) are
    copied as they are; a text without such numbers comes back unchanged. */
juce::String withoutOverlongIntegers (const juce::String& text)
{
    const auto in = text.toStdString();
    std::string out;
    bool changed = false;
    size_t copiedUpTo = 0;

    forEachByteOutsideStrings (in, [&] (size_t& i)
    {
        const char c = in[i];

        // A number starts at a digit that does not continue a word, a fraction or an exponent.
        const char before = i > 0 ? in[i - 1] : ' ';
        const bool continues = isDigit (before) || juce::CharacterFunctions::isLetter ((juce::juce_wchar) (unsigned char) before)
                               || before == '.' || before == '_'
                               || ((before == '+' || before == '-') && i > 1 && (in[i - 2] == 'e' || in[i - 2] == 'E'));

        if (! isDigit (c) || continues)
            return true;

        size_t end = i;
        while (end < in.size() && isDigit (in[end]))
            ++end;

        auto digits = in.substr (i, end - i);
        digits.erase (0, std::min (digits.find_first_not_of ('0'), digits.size()));

        if (! overflowsInt64 (digits))
        {
            i = end - 1;
            return true;
        }

        std::string fraction;
        if (end < in.size() && in[end] == '.')
        {
            size_t f = end + 1;
            while (f < in.size() && isDigit (in[f]))
                ++f;
            fraction = in.substr (end + 1, f - end - 1);
            end = f;
        }

        long long exponent = (long long) digits.size() - 1;
        if (end < in.size() && (in[end] == 'e' || in[end] == 'E'))
        {
            size_t e = end + 1;
            const bool negative = e < in.size() && in[e] == '-';
            if (e < in.size() && (in[e] == '+' || in[e] == '-'))
                ++e;
            long long written = 0;
            const size_t firstDigit = e;
            while (e < in.size() && isDigit (in[e]))
            {
                written = std::min (written * 10 + (in[e] - '0'), 1000000LL); // far beyond any double
                ++e;
            }
            if (e > firstDigit)
            {
                exponent += negative ? -written : written;
                end = e;
            }
        }

        out.append (in, copiedUpTo, i - copiedUpTo);
        out += digits[0];
        out += '.';
        out.append (digits, 1, std::string::npos);
        out += fraction;
        out += 'e';
        out += std::to_string (exponent);
        copiedUpTo = end;
        changed = true;
        i = end - 1;
        return true;
    });

    if (! changed)
        return text;

    out.append (in, copiedUpTo, std::string::npos);
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}

/** Reaches NamedValueSet's list of names and values. Its only way to add a name, set(), first
    searches every name already there, so an object of n keys costs n * n / 2 comparisons (400,000
    keys: minutes); the reader below finds duplicates through a hash table and appends. An explicit
    instantiation may name a private member; if JUCE renames it, this stops compiling. */
using NamedValues = juce::Array<juce::NamedValueSet::NamedValue>;
using NamedValuesMember = NamedValues juce::NamedValueSet::*;

struct NamedValuesAccess
{
    friend NamedValuesMember namedValuesMember (NamedValuesAccess);
};

template <NamedValuesMember member>
struct NamedValuesAccessor
{
    friend NamedValuesMember namedValuesMember (NamedValuesAccess) { return member; }
};

template struct NamedValuesAccessor<&juce::NamedValueSet::values>;

NamedValues& namedValuesOf (juce::NamedValueSet& set) { return set.*namedValuesMember (NamedValuesAccess{}); }

/** JUCE's JSON grammar, messages and error positions (single-quoted strings, "-" followed by
    spaces, a later duplicate key replacing the earlier value in its place), read in time linear
    in the text: recursion is bounded by the depth checkText allowed, and an object's keys are
    found again through a hash table instead of a search per key. */
struct Parser
{
    explicit Parser (juce::String::CharPointerType text, ReadBudget* budgetToUse = nullptr)
        : startLocation (text), currentLocation (text), budget (budgetToUse)
    {
    }

    /** Counts a value (and what it holds beyond the var) against the budget. */
    void account (size_t extraBytes)
    {
        if (budget == nullptr)
            return;

        ++numValues;
        valueBytes += sizeof (juce::var) + extraBytes;

        if (budget->maxValueBytes > 0 && valueBytes > budget->maxValueBytes)
        {
            budget->tooLarge = true;
            throwError ("The JSON would hold more than " + juce::String ((juce::int64) budget->maxValueBytes) + " bytes once read", currentLocation);
        }

        if ((numValues & 4095) == 0 && budget->shouldStop && budget->shouldStop())
        {
            budget->stopped = true;
            throwError ("The reading of the JSON was stopped", currentLocation);
        }
    }

    juce::String::CharPointerType startLocation, currentLocation;
    ReadBudget* budget;
    size_t numValues = 0, valueBytes = 0;

    struct Error
    {
        juce::String message;
        int line = 1, column = 1;

        juce::Result getResult() const { return juce::Result::fail (juce::String (line) + ":" + juce::String (column) + ": error: " + message); }
    };

    [[noreturn]] void throwError (const juce::String& message, juce::String::CharPointerType location)
    {
        Error e;
        e.message = message;

        for (auto i = startLocation; i < location && ! i.isEmpty(); ++i)
        {
            ++e.column;
            if (*i == '\n')
            {
                e.column = 1;
                e.line++;
            }
        }

        throw e;
    }

    void skipWhitespace() { currentLocation = currentLocation.findEndOfWhitespace(); }
    juce::juce_wchar readChar() { return currentLocation.getAndAdvance(); }
    juce::juce_wchar peekChar() const { return *currentLocation; }
    bool matchIf (char c)
    {
        if (peekChar() != (juce::juce_wchar) c)
            return false;
        ++currentLocation;
        return true;
    }
    bool isEOF() const { return peekChar() == 0; }

    bool matchString (const char* t)
    {
        while (*t != 0)
            if (! matchIf (*t++))
                return false;

        return true;
    }

    juce::var parseObjectOrArray()
    {
        skipWhitespace();

        if (matchIf ('{'))
            return parseObject();
        if (matchIf ('['))
            return parseArray();

        if (! isEOF())
            throwError ("Expected '{' or '['", currentLocation);

        return {};
    }

    juce::String parseString (juce::juce_wchar quoteChar)
    {
        buffer.reset();

        for (;;)
        {
            auto c = readChar();

            if (c == quoteChar)
                break;

            if (c == '\\')
            {
                const auto errorLocation = currentLocation;
                c = readChar();

                switch (c)
                {
                    case 'a': c = '\a'; break;
                    case 'b': c = '\b'; break;
                    case 'f': c = '\f'; break;
                    case 'n': c = '\n'; break;
                    case 'r': c = '\r'; break;
                    case 't': c = '\t'; break;

                    case 'u':
                    {
                        c = 0;

                        for (int i = 4; --i >= 0;)
                        {
                            const auto digitValue = juce::CharacterFunctions::getHexDigitValue (readChar());

                            if (digitValue < 0)
                                throwError ("Syntax error in unicode escape sequence", errorLocation);

                            c = (juce::juce_wchar) ((c << 4) + static_cast<juce::juce_wchar> (digitValue));
                        }

                        break;
                    }

                    default: break; // '"', '\'', '\\', '/' and anything else stand for themselves
                }
            }

            if (c == 0)
                throwError ("Unexpected EOF in string constant", currentLocation);

            buffer.appendUTF8Char (c);
        }

        return buffer.toUTF8();
    }

    juce::var parseAny()
    {
        skipWhitespace();
        const auto originalLocation = currentLocation;
        account (0);

        switch (readChar())
        {
            case '{': return parseObject();
            case '[': return parseArray();
            case '"': return parseStringValue ('"');
            case '\'': return parseStringValue ('\'');

            case '-':
                skipWhitespace();
                return parseNumber (true);

            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
                currentLocation = originalLocation;
                return parseNumber (false);

            case 't':
                if (matchString ("rue"))
                    return juce::var (true);
                break;

            case 'f':
                if (matchString ("alse"))
                    return juce::var (false);
                break;

            case 'n':
                if (matchString ("ull"))
                    return {};
                break;

            default: break;
        }

        throwError ("Syntax error", originalLocation);
    }

    juce::var parseStringValue (juce::juce_wchar quoteChar)
    {
        auto s = parseString (quoteChar);
        account (containerBytes + (size_t) s.getNumBytesAsUTF8());
        return s;
    }

    /** About what JUCE allocates for a string's or a container's header. */
    static constexpr size_t containerBytes = 48;

    juce::var parseNumber (bool isNegative)
    {
        const auto originalPos = currentLocation;
        // The text was rewritten so that no integer part overflows; unsigned keeps even a
        // stray one defined.
        auto intValue = (juce::uint64) (readChar() - '0');

        for (;;)
        {
            const auto lastPos = currentLocation;
            const auto c = readChar();
            const auto digit = ((int) c) - '0';

            if (juce::isPositiveAndBelow (digit, 10))
            {
                intValue = intValue * 10 + (juce::uint64) digit;
                continue;
            }

            if (c == 'e' || c == 'E' || c == '.')
            {
                // JUCE's reader misreads long exponents and long mantissas; the one reader of
                // numbers from outside reads them as the nearest double.
                currentLocation = originalPos;
                const auto asDouble = OutsideText::readDouble (currentLocation);
                return juce::var (isNegative ? -asDouble : asDouble);
            }

            if (juce::CharacterFunctions::isWhitespace (c) || c == ',' || c == '}' || c == ']' || c == 0)
            {
                currentLocation = lastPos;
                break;
            }

            throwError ("Syntax error in number", lastPos);
        }

        const auto value = (juce::int64) intValue;
        const auto correctedValue = isNegative ? (juce::int64) (0 - intValue) : value;

        return (value >> 31) != 0 ? juce::var (correctedValue) : juce::var ((int) correctedValue);
    }

    juce::var parseObject()
    {
        account (containerBytes);
        const auto startOfObjectDecl = currentLocation;
        std::vector<std::pair<juce::String, juce::var>> entries;

        for (;;)
        {
            skipWhitespace();
            auto errorLocation = currentLocation;
            const auto c = readChar();

            if (c == '}')
                break;

            if (c == 0)
                throwError ("Unexpected EOF in object declaration", startOfObjectDecl);

            if (c != '"')
                throwError ("Expected a property name in double-quotes", errorLocation);

            errorLocation = currentLocation;
            auto propertyName = parseString ('"');

            if (propertyName.isEmpty()) // what makes an Identifier invalid
                throwError ("Invalid property name", errorLocation);

            skipWhitespace();
            errorLocation = currentLocation;

            if (readChar() != ':')
                throwError ("Expected ':'", errorLocation);

            account (containerBytes + (size_t) propertyName.getNumBytesAsUTF8());
            auto value = parseAny();
            entries.emplace_back (std::move (propertyName), std::move (value));

            skipWhitespace();
            if (matchIf (','))
                continue;
            if (matchIf ('}'))
                break;

            throwError ("Expected ',' or '}'", currentLocation);
        }

        return makeObject (entries);
    }

    /** The object of the names and values in the order read; a name read again replaces the
        value in its first place. */
    static juce::var makeObject (std::vector<std::pair<juce::String, juce::var>>& entries)
    {
        const auto n = entries.size();
        std::vector<juce::Identifier> names (n);

        if (n < smallObject)
        {
            for (size_t i = 0; i < n; ++i)
                names[i] = juce::Identifier (entries[i].first);
        }
        else
        {
            // JUCE keeps every Identifier's text in one sorted array and inserts a new one in its
            // place, moving every later one: names in the order they come move half the array
            // each (400,000 new names: 300 GB moved). In sorted order each lands behind the last.
            std::vector<juce::uint32> order (n);
            std::vector<const char*> texts (n);

            for (size_t i = 0; i < n; ++i)
            {
                order[i] = (juce::uint32) i;
                texts[i] = entries[i].first.toRawUTF8();
            }

            // UTF-8 bytes compare in the order of the code points they encode, the pool's order.
            std::sort (order.begin(), order.end(), [&] (juce::uint32 a, juce::uint32 b) { return std::strcmp (texts[a], texts[b]) < 0; });

            // Names no longer used stay in the pool until its next collection (at most every
            // 30 s) and would sit between the new ones: collected first, they move nothing.
            if (n >= manyNames)
                juce::StringPool::getGlobalPool().garbageCollect();

            for (auto i : order)
                names[i] = juce::Identifier (entries[i].first);
        }

        auto* resultObject = new juce::DynamicObject();
        juce::var result (resultObject);
        auto& values = namedValuesOf (resultObject->getProperties());
        values.ensureStorageAllocated ((int) n);

        // Position of each name so far, keyed by the pooled text that makes an Identifier unique;
        // small objects search their few names instead.
        std::unordered_map<const void*, int> positions;

        if (n >= smallObject)
            positions.reserve (n);

        for (size_t i = 0; i < n; ++i)
        {
            int position = -1;

            if (n < smallObject)
            {
                for (int j = 0; j < values.size() && position < 0; ++j)
                    if (values.getReference (j).name == names[i])
                        position = j;
            }
            else if (const auto [found, isNew] = positions.emplace (names[i].getCharPointer().getAddress(), values.size()); ! isNew)
            {
                position = found->second;
            }

            if (position >= 0)
                values.getReference (position).value = std::move (entries[i].second);
            else
                values.add (juce::NamedValueSet::NamedValue (names[i], std::move (entries[i].second)));
        }

        return result;
    }

    juce::var parseArray()
    {
        account (containerBytes);
        auto result = juce::var (juce::Array<juce::var>());
        auto* destArray = result.getArray();
        const auto startOfArrayDecl = currentLocation;

        for (;;)
        {
            skipWhitespace();

            if (matchIf (']'))
                break;

            if (isEOF())
                throwError ("Unexpected EOF in array declaration", startOfArrayDecl);

            destArray->add (parseAny());
            skipWhitespace();

            if (matchIf (','))
                continue;
            if (matchIf (']'))
                break;

            throwError ("Expected ',' or ']'", currentLocation);
        }

        return result;
    }

    static constexpr size_t smallObject = 16, manyNames = 4096;
    juce::MemoryOutputStream buffer { 256 };
};
} // namespace

juce::Result checkText (const juce::String& text, int maxDepth)
{
    if ((size_t) text.getNumBytesAsUTF8() > Limits::maxTextBytes)
        return juce::Result::fail (tooLong());

    // Brackets inside strings do not nest.
    const auto in = text.toStdString();
    int depth = 0;
    bool tooDeepText = false;

    forEachByteOutsideStrings (in, [&] (size_t& i)
    {
        const char c = in[i];

        if (c == '[' || c == '{')
            tooDeepText = ++depth > maxDepth;
        else if (c == ']' || c == '}')
            depth = juce::jmax (0, depth - 1);

        return ! tooDeepText;
    });

    if (tooDeepText)
        return juce::Result::fail (tooDeep (maxDepth));

    return juce::Result::ok();
}

juce::Result parse (const juce::String& text, juce::var& result)
{
    ReadBudget none;
    return parse (text, result, none);
}

juce::Result parse (const juce::String& outsideText, juce::var& result, ReadBudget& budget)
{
    const bool limited = budget.shouldStop || budget.maxValueBytes > 0;
    budget.stopped = budget.tooLarge = false;
    result = juce::var();
    const auto text = OutsideText::repaired (outsideText);
    const auto checked = checkText (text);

    if (checked.failed())
        return checked;

    // A void value is written as null: it reads back as void, as the empty text does.
    if (isBareNull (text.toStdString()))
        return juce::Result::ok();

    const auto rewritten = withoutOverlongIntegers (text);

    try
    {
        result = Parser (rewritten.getCharPointer(), limited ? &budget : nullptr).parseObjectOrArray();
    }
    catch (const Parser::Error& e)
    {
        result = juce::var();
        return e.getResult();
    }

    return juce::Result::ok();
}

juce::var parse (const juce::String& text)
{
    juce::var result;
    ReadBudget none;
    parse (text, result, none);
    return result;
}

juce::var parseValue (const juce::String& outsideText)
{
    const auto text = OutsideText::repaired (outsideText);

    if (checkText (text).failed())
        return {};

    const auto rewritten = withoutOverlongIntegers (text);

    try
    {
        return Parser (rewritten.getCharPointer()).parseAny();
    }
    catch (const Parser::Error&)
    {
        return {};
    }
}

juce::Result checkValue (const juce::var& value)
{
    ValueWalk walk;
    return walk.visit (value) ? juce::Result::ok() : juce::Result::fail (walk.error);
}

juce::Result write (const juce::var& value, juce::String& text, bool allOnOneLine, int maximumDecimalPlaces)
{
    text = {};
    const auto checked = checkValue (value);

    if (checked.wasOk())
        text = juce::JSON::toString (value, allOnOneLine, maximumDecimalPlaces);

    return checked;
}

juce::String toString (const juce::var& value, bool allOnOneLine, int maximumDecimalPlaces)
{
    juce::String text;
    write (value, text, allOnOneLine, maximumDecimalPlaces);
    return text;
}
} // namespace ovra::BoundedJson
