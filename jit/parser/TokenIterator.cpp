#include "jit/parser/TokenIterator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tumo
{
namespace jit
{
namespace ParserHelpers
{

namespace
{
bool isAsciiDigitOfLexer (char c) noexcept { return c >= '0' && c <= '9'; }

// Past spaces, tabs and line breaks.
inline const char* skipWhitespaceBytesOfLexer (const char* s) noexcept
{
    while (*s == ' ' || (*s >= 9 && *s <= 13))
        ++s;

    return s;
}

// Bytes that go on an ASCII word, by table: the loop over a word's bytes is the lexer's
// hottest, and a look-up is a third of the comparisons.
struct AsciiWordBytes
{
    constexpr AsciiWordBytes()
    {
        for (int c = 'a'; c <= 'z'; ++c)
            continues[c] = continues[c - 'a' + 'A'] = true;

        for (int c = '0'; c <= '9'; ++c)
            continues[c] = true;

        continues[static_cast<unsigned char> ('_')] = true;
    }

    bool continues[256] = {};
};

constexpr AsciiWordBytes asciiWordBytes;

bool isAsciiWordByteOfLexer (char c) noexcept { return asciiWordBytes.continues[static_cast<unsigned char> (c)]; }

// The hash the table of names goes by (FNV-1a), one byte further.
constexpr size_t nameHashStart = 14695981039346656037ull;

inline size_t addToNameHash (size_t h, char c) noexcept { return (h ^ static_cast<unsigned char> (c)) * 1099511628211ull; }

int hexDigitValueOfLexer (char c) noexcept
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// value * base + digit, or false when the result needs more than 64 bits.
bool accumulateLiteralDigit (juce::uint64& value, unsigned base, unsigned digit) noexcept
{
    constexpr auto maxValue = std::numeric_limits<juce::uint64>::max();

    if (value > (maxValue - digit) / base)
        return false;

    value = value * base + digit;
    return true;
}

// One character further. The library's own step trusts the lead byte of a sequence and can run
// past the end of a text that stops inside one; this one stops at the first byte that does not
// continue the sequence, as decoding does.
ParserHelpers::CodeLocation::CharPtr nextCharacterOfLexer (ParserHelpers::CodeLocation::CharPtr c) noexcept
{
    auto* s = c.getAddress();
    const auto lead = static_cast<unsigned char> (*s);

    if (lead == 0)
        return c;

    ++s;

    if (lead >= 0xc0)
    {
        int extra = lead >= 0xf0 ? 3 : (lead >= 0xe0 ? 2 : 1);

        while (extra-- > 0 && (static_cast<unsigned char> (*s) & 0xc0) == 0x80)
            ++s;
    }

    return ParserHelpers::CodeLocation::CharPtr (s);
}

// Letters and digits by the wide-character classification; a byte of a broken sequence that
// decodes to an ASCII code counts as that code only when it is the byte itself.
bool isWordCharacterOfLexer (ParserHelpers::CodeLocation::CharPtr c, bool first) noexcept
{
    const auto byte = static_cast<unsigned char> (*c.getAddress());

    // ASCII, by far the most common case, without the wide-character classification.
    if (byte < 0x80)
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_'
            || (! first && byte >= '0' && byte <= '9');

    const juce::juce_wchar decoded = byte < 0x80 ? static_cast<juce::juce_wchar> (byte) : *c;

    if (byte >= 0x80 && decoded < 0x80)
        return false;

    if (decoded == '_')
        return true;

    return first ? juce::CharacterFunctions::isLetter (decoded) : juce::CharacterFunctions::isLetterOrDigit (decoded);
}

// A word starts here: ASCII without the wide-character classification, which only the rest
// needs.
inline bool isWordStartOfLexer (ParserHelpers::CodeLocation::CharPtr c) noexcept
{
    const auto byte = static_cast<unsigned char> (*c.getAddress());

    if (byte < 0x80)
        return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_';

    return isWordCharacterOfLexer (c, true);
}

// The end of the word that starts at c: the ASCII part byte by byte, the rest (if the ASCII part
// stops at a byte beyond ASCII) character by character.
// With the hash of the word's text, when asked for: the names a parser reads are looked up by
// it, and it is made in the same pass over the bytes.
inline ParserHelpers::CodeLocation::CharPtr findWordEndOfLexer (ParserHelpers::CodeLocation::CharPtr c, size_t* hash = nullptr) noexcept
{
    auto* asciiEnd = c.getAddress();

    if (hash != nullptr)
    {
        auto h = nameHashStart;

        for (; isAsciiWordByteOfLexer (*asciiEnd); ++asciiEnd)
            h = addToNameHash (h, *asciiEnd);

        *hash = h;
    }
    else
    {
        while (isAsciiWordByteOfLexer (*asciiEnd))
            ++asciiEnd;
    }

    auto end = ParserHelpers::CodeLocation::CharPtr (asciiEnd);

    if (static_cast<unsigned char> (*asciiEnd) < 0x80)
        return end;

    while (isWordCharacterOfLexer (end, false))
        end = nextCharacterOfLexer (end);

    // The bytes beyond ASCII go on the hash as well.
    if (hash != nullptr)
        for (auto* s = asciiEnd; s != end.getAddress(); ++s)
            *hash = addToNameHash (*hash, *s);

    return end;
}

constexpr const char* literalTooLongMessage = "Number literal exceeds 64 bits";

// Whether the text starts with the token text; stops at the first difference, so never reads
// past the end of the text.
bool startsWithToken (const char* s, const char* token, size_t length) noexcept
{
    for (size_t i = 0; i < length; ++i)
        if (s[i] != token[i])
            return false;

    return true;
}

// Names read before, by the hash of their text, so that a name read again (every name of a
// program is read several times) needs no trip through the locked name table. Each thread keeps
// its own cache; the identifiers it holds keep their records in the table. Large enough (256 KB) that the names
// of a long body, thousands of locals, stay in it from one compile of the text to the next;
// made on a thread's first read, so that threads which never compile do not carry it.
struct NameCache
{
    static constexpr size_t numEntries = 32768;
    Identifier entries[numEntries];

    // hash: the text's, as findWordEndOfLexer makes it.
    const Identifier& get (const char* start, size_t length, size_t hash)
    {
        auto& e = entries[(hash >> 7) & (numEntries - 1)];
        const auto* text = e.getCharPointer().getAddress();

        // An empty entry's text is empty: no name read matches it.
        if (startsWithToken (text, start, length) && text[length] == 0 && e.isValid())
            return e;

        e = Identifier::fromBytes (start, length);
        return e;
    }
};

// The values of floating literals read before: a literal is read several times (a look-ahead
// reads it once more, and so does each compile of the same text), and the correctly rounded
// conversion costs more than the rest of its token. A float literal keeps its own value beside
// the double's, so that it is not converted again.
struct FloatingLiteralCache
{
    static constexpr size_t maxLength = 31;
    static constexpr size_t numEntries = 1024;

    struct Entry
    {
        char text[maxLength + 1];
        size_t length;
        double value, floatValue;
        bool hasFloatValue;
    };

    Entry entries[numEntries] = {};
};

// The C library's conversion is correctly rounded and takes any number of digits (JUCE's own
// reader overflows an int on long mantissas); the text is plain ASCII digits here. A float
// literal is rounded once, from its text: through the double it would round twice, and a text
// just above a tie between two floats would land on the lower one.
double convertFloatingLiteral (const char* start, size_t length, bool isFloat)
{
    const std::string literalText (start, length);

    if (isFloat)
        return static_cast<double> (std::strtof (literalText.c_str(), nullptr));

    return std::strtod (literalText.c_str(), nullptr);
}

// The value of the literal text (without its "f") as a double and, for a float, as a float.
void getCachedFloatingLiteral (const char* start, size_t length, bool isFloat, double& value, double& textValue)
{
    if (length > FloatingLiteralCache::maxLength)
    {
        textValue = convertFloatingLiteral (start, length, false);
        value = isFloat ? convertFloatingLiteral (start, length, true) : textValue;
        return;
    }

    static thread_local std::unique_ptr<FloatingLiteralCache> cache;

    if (cache == nullptr)
        cache = std::make_unique<FloatingLiteralCache>();

    size_t h = 14695981039346656037ull;

    for (size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char> (start[i])) * 1099511628211ull;

    auto& e = cache->entries[(h ^ (h >> 29)) & (FloatingLiteralCache::numEntries - 1)];

    if (e.length != length || std::memcmp (e.text, start, length) != 0)
    {
        e.value = convertFloatingLiteral (start, length, false);
        std::memcpy (e.text, start, length);
        e.length = length;
        e.hasFloatValue = false;
    }

    textValue = e.value;

    if (! isFloat)
    {
        value = e.value;
        return;
    }

    if (! e.hasFloatValue)
    {
        e.floatValue = convertFloatingLiteral (start, length, true);
        e.hasFloatValue = true;
    }

    value = e.floatValue;
}

// The text of a floating literal's value always holds a '.'; a float's is the double's with an
// "f".
juce::String getFloatingLiteralText (double textValue, bool isFloat)
{
    auto text = juce::String (textValue);

    if (! text.containsChar ('.'))
        text << ".";

    if (isFloat)
        text << "f";

    return text;
}

// What the step over a block does with a byte: steps over it (whitespace, and an operator byte
// other than '/' and '.'), counts a brace, steps over the word an ASCII letter starts, or
// decides at the byte itself (digits, quotes, '/', '.', bytes beyond ASCII, the end, strays).
enum class BlockByte : unsigned char
{
    step,
    open,
    close,
    word,
    other
};

struct BlockByteTable
{
    BlockByteTable()
    {
        for (auto& k : kinds)
            k = BlockByte::other;

        for (auto c : " \t\n\v\f\r;,()[]?:=!+-*%^&|<>")
            if (c != 0)
                kinds[static_cast<unsigned char> (c)] = BlockByte::step;

        for (int c = 'a'; c <= 'z'; ++c)
            kinds[c] = kinds[c - 'a' + 'A'] = BlockByte::word;

        kinds[static_cast<unsigned char> ('_')] = BlockByte::word;
        kinds[static_cast<unsigned char> ('{')] = BlockByte::open;
        kinds[static_cast<unsigned char> ('}')] = BlockByte::close;
    }

    BlockByte kinds[256];
};

const BlockByteTable& getBlockByteTable()
{
    static const BlockByteTable table;
    return table;
}

const Identifier& getCachedName (const char* start, size_t length, size_t hash)
{
    static thread_local std::unique_ptr<NameCache> cache;

    if (cache == nullptr)
        cache = std::make_unique<NameCache>();

    return cache->get (start, length, hash);
}
} // namespace

// Keywords and operators by their first byte, each list in the order of the token table (so an
// operator still comes before its prefixes), with their texts and lengths at hand.
struct TokenIterator::TokensByFirstByte
{
    struct Entry
    {
        TokenType type;
        const char* text;
        size_t length;
    };

    TokensByFirstByte (int first, int last)
    {
        for (int k = first; k <= last; ++k)
        {
            const auto type = static_cast<TokenType> (k);
            const auto* text = JitTokens::getTokenText (type);
            lists[static_cast<unsigned char> (text[0])].push_back ({ type, text, JitTokens::getTokenLength (type) });
        }

        for (int c = 0; c < 256; ++c)
            onlyToken[c] = lists[c].size() == 1 && lists[c].front().length == 1 ? lists[c].front().type : JitTokens::numTokenTypes;
    }

    std::vector<Entry> lists[256];

    // The token of a byte that is a whole token by itself and starts no other ("(", ";", ...),
    // numTokenTypes for every other byte: most operators of a program are one of these.
    TokenType onlyToken[256];
};

namespace
{
const TokenIterator::TokensByFirstByte& getKeywordsByFirstByte()
{
    static const TokenIterator::TokensByFirstByte keywords (JitTokens::firstKeyword, JitTokens::lastKeyword);
    return keywords;
}

const TokenIterator::TokensByFirstByte& getOperatorsByFirstByte()
{
    static const TokenIterator::TokensByFirstByte operators (JitTokens::firstOperator, JitTokens::lastOperator);
    return operators;
}
} // namespace

TokenIterator::TokenIterator (CharPtr programStart, CharPtr codeStart)
    : location (programStart, codeStart), p (codeStart), keywordLists (&getKeywordsByFirstByte()), operatorLists (&getOperatorsByFirstByte())
{
    skip();
}

void TokenIterator::skip()
{
    // Whitespace here, comments (rare) in the full step: its frame, made for the error of an
    // open comment, cost more than the spaces before most tokens.
    auto* s = skipWhitespaceBytesOfLexer (p.getAddress());
    p = CharPtr (s);

    if (s[0] == '/' && (s[1] == '/' || s[1] == '*'))
        skipWhitespaceAndComments();

    location.location = p;
    currentTokenType = lexedTokenType = matchNextToken();
}

char TokenIterator::getByteAfterToken() const noexcept
{
    return *skipWhitespaceBytesOfLexer (p.getAddress());
}

void TokenIterator::match (TokenType expected)
{
    if (currentTokenType != expected)
        throwMismatch (expected);

    skip();
}

void TokenIterator::throwMismatch (TokenType expected)
{
    location.throwError ("Found " + getTokenName (currentTokenType) + " when expecting " + getTokenName (expected));
}

bool TokenIterator::matchIf (TokenType expected)
{
    if (currentTokenType != expected)
        return false;

    skip();
    return true;
}

void TokenIterator::skipWhitespaceAndComments()
{
    for (;;)
    {
        auto* s = skipWhitespaceBytesOfLexer (p.getAddress());

        if (s[0] == '/' && s[1] == '/')
        {
            while (*s != 0 && *s != '\n')
                ++s;

            p = CharPtr (s);
            continue;
        }

        if (s[0] == '/' && s[1] == '*')
        {
            location.location = CharPtr (s);
            auto* end = std::strstr (s + 2, "*/");

            if (end == nullptr)
                location.throwError ("Unterminated '/*' comment");

            p = CharPtr (end + 2);
            continue;
        }

        p = CharPtr (s);
        return;
    }
}

TokenType TokenIterator::matchNextToken()
{
    // Digits, quotes, the point and the end are read from the byte itself: a stray byte of a
    // broken UTF-8 sequence can decode as one of them without being one.
    const auto raw = *p.getAddress();

    // Words and numbers in functions of their own: the frame they need would be set up for
    // every operator as well.
    if (isWordStartOfLexer (p))
        return matchWord();

    if (raw >= '0' && raw <= '9')
        return matchNumber();

    if (raw == '"' || raw == '\'')
    {
        readStringLiteral();
        return JitTokens::literal;
    }

    if (raw == '.' && readFloatingLiteral())
        return JitTokens::literal;

    if (const auto only = operatorLists->onlyToken[static_cast<unsigned char> (raw)]; only != JitTokens::numTokenTypes)
    {
        p = CharPtr (p.getAddress() + 1);
        return only;
    }

    // Each operator of the list starts with this byte: only the rest is compared.
    for (const auto& o : operatorLists->lists[static_cast<unsigned char> (raw)])
    {
        if (startsWithToken (p.getAddress() + 1, o.text + 1, o.length - 1))
        {
            p = CharPtr (p.getAddress() + o.length);
            return o.type;
        }
    }

    if (raw == 0)
        return JitTokens::eof;

    throwUnexpectedCharacter();
}

TokenType TokenIterator::matchWord()
{
    const auto raw = *p.getAddress();
    size_t hash = 0;
    const auto end = findWordEndOfLexer (p, readValues ? &hash : nullptr);
    const auto length = static_cast<size_t> (end.getAddress() - p.getAddress());

    for (const auto& k : keywordLists->lists[static_cast<unsigned char> (raw)])
    {
        if (k.length == length && startsWithToken (p.getAddress(), k.text, length))
        {
            p = end;
            return k.type;
        }
    }

    if (readValues)
    {
        currentIdentifier = getCachedName (p.getAddress(), length, hash);

        // Only a string literal leaves a value behind, and a name rarely follows one.
        if (holdsStringValue)
            clearStringValue();
    }

    p = end;
    return JitTokens::identifier;
}

TokenType TokenIterator::matchNumber()
{
    const auto* s = p.getAddress();

    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && readHexLiteral())
        return JitTokens::literal;

    // Only a point or an exponent after the digits makes a floating literal: for any other
    // byte its reader would find neither and give up.
    while (isAsciiDigitOfLexer (*s))
        ++s;

    if ((*s == '.' || *s == 'e' || *s == 'E') && readFloatingLiteral())
        return JitTokens::literal;

    if (! readOctalLiteral())
        readDecimalLiteral();

    return JitTokens::literal;
}

void TokenIterator::throwUnexpectedCharacter()
{
    const auto raw = *p.getAddress();
    const auto c = *p;
    const auto byte = static_cast<unsigned char> (raw);
    const auto shown = (byte < 0x80 || c >= 0x80) ? juce::String::charToString (c)
                                                  : "\\x" + juce::String::toHexString (static_cast<int> (byte));
    location.throwError ("Unexpected character '" + shown + "' in source");
}

juce::String TokenIterator::getTokenName (TokenType t)
{
    const juce::String text (JitTokens::getTokenText (t));

    if (text.startsWithChar ('$'))
        return text.substring (1);

    return "'" + text + "'";
}

Identifier TokenIterator::parseIdentifier()
{
    if (currentTokenType != JitTokens::identifier)
        match (JitTokens::identifier);

    // Handed over, not copied: the next token replaces it anyway, and a copy of an interned name
    // takes and drops a reference count (an atomic operation) for every name a parser reads.
    auto id = std::move (currentIdentifier);
    skip();
    return id;
}

TypedValue TokenIterator::parseLiteral (bool minusAlreadyRead)
{
    const bool negate = minusAlreadyRead || matchIf (JitTokens::minus);

    // No parser gives string literals a meaning; refuse them here rather than read a stale
    // number.
    if (currentTokenType == JitTokens::literal && holdsStringValue)
        location.throwError ("Expected a number literal");

    const auto type = literalType;
    const auto integerValue = literalInteger;
    const auto floatingValue = literalValue;
    const auto literalLocation = location;
    const auto* text = location.location.getAddress();
    const bool isHex = currentTokenType == JitTokens::literal && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');

    match (JitTokens::literal);

    switch (type)
    {
        case Types::Integer:
        {
            // An int is 32 bits: a decimal or octal literal beyond its range would come out as
            // some other number, so it is refused; a hex literal may give all 32 bits.
            const auto magnitude = static_cast<juce::uint64> (integerValue);
            const juce::uint64 limit = isHex ? 0xffffffffull : (negate ? 0x80000000ull : 0x7fffffffull);

            if (magnitude > limit)
                literalLocation.throwError ("Integer literal out of range");

            // The literal's bits read as a 32-bit signed value; negated without overflow.
            auto bits = static_cast<juce::uint32> (magnitude);

            if (negate)
                bits = 0u - bits;

            juce::int32 result;
            std::memcpy (&result, &bits, sizeof (result));
            return TypedValue (static_cast<int> (result));
        }
        case Types::Float:
        {
            const auto f = static_cast<float> (floatingValue);
            return TypedValue (negate ? -f : f);
        }
        default:
        {
            const auto d = floatingValue;
            return TypedValue (negate ? -d : d);
        }
    }
}

void TokenIterator::skipBlock()
{
    // Only the braces count here: the tokens inside are read for their errors, not their values.
    // A word is only stepped over (whether it is a keyword does not matter to the braces), and so
    // is whitespace and an operator byte other than '/' and '.': every byte of an operator can
    // start one, so stepping byte by byte finds the same comments, literals and errors as reading
    // whole operators ('/' may start a comment and '.' a number, so those are read as tokens).
    // The token after the block is read in full.
    struct ValuesOff
    {
        explicit ValuesOff (TokenIterator& t) : it (t) { it.readValues = false; }
        ~ValuesOff() { it.readValues = true; }
        TokenIterator& it;
    };

    ValuesOff valuesOff (*this);
    const auto& kinds = getBlockByteTable().kinds;

    for (int depth = 1; depth > 0;)
    {
        auto* s = p.getAddress();

        while (kinds[static_cast<unsigned char> (*s)] == BlockByte::step)
            ++s;

        p = CharPtr (s);

        switch (kinds[static_cast<unsigned char> (*s)])
        {
            case BlockByte::open: ++depth; p = CharPtr (s + 1); continue;
            case BlockByte::close: --depth; p = CharPtr (s + 1); continue;
            case BlockByte::word: p = findWordEndOfLexer (p); continue;
            case BlockByte::step:
            case BlockByte::other: break;
        }

        if (isWordStartOfLexer (p))
        {
            p = findWordEndOfLexer (p);
            continue;
        }

        if (s[0] == '/' && (s[1] == '/' || s[1] == '*'))
        {
            skipWhitespaceAndComments();
            continue;
        }

        location.location = p;
        currentTokenType = lexedTokenType = isAsciiDigitOfLexer (*s) ? matchNumber() : matchNextToken();

        // A block the text ends inside is refused where the text ends.
        if (is (JitTokens::eof))
            match (JitTokens::closeBrace);
    }

    readValues = true;
    skip();
}

void TokenIterator::rewindTo (CharPtr tokenStart)
{
    p = tokenStart;
    location.location = tokenStart;
    currentTokenType = lexedTokenType = matchNextToken();
}

void TokenIterator::throwTypeExpected()
{
    location.throwError (juce::String ("Parsing error: Expected: ") + "Type" + "Actual: " + JitTokens::getTokenText (currentTokenType));
}

void TokenIterator::setIntegerLiteral (juce::uint64 value, const char* end)
{
    if (readValues)
    {
        if (holdsStringValue)
            clearStringValue();

        literalType = Types::Integer;
        literalInteger = static_cast<juce::int64> (value);
    }

    p = CharPtr (end);
}

void TokenIterator::clearStringValue()
{
    currentValue = juce::var();
    holdsStringValue = false;
}

juce::String TokenIterator::getLiteralText() const
{
    switch (literalType)
    {
        case Types::Integer: return juce::String (literalInteger);
        case Types::Float:
        case Types::Double: return getFloatingLiteralText (literalTextValue, literalType == Types::Float);
        default: return {};
    }
}

bool TokenIterator::readHexLiteral()
{
    auto* s = p.getAddress();

    if (! (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hexDigitValueOfLexer (s[2]) >= 0))
        return false;

    juce::uint64 value = 0;
    s += 2;

    for (int digit; (digit = hexDigitValueOfLexer (*s)) >= 0; ++s)
        if (! accumulateLiteralDigit (value, 16, static_cast<unsigned> (digit)))
            location.throwError (literalTooLongMessage);

    setIntegerLiteral (value, s);
    return true;
}

bool TokenIterator::readFloatingLiteral()
{
    auto* start = p.getAddress();
    auto* s = start;
    bool hasDigits = false, hasPoint = false, hasExponent = false;

    while (isAsciiDigitOfLexer (*s)) { ++s; hasDigits = true; }

    if (*s == '.')
    {
        hasPoint = true;
        ++s;

        while (isAsciiDigitOfLexer (*s)) { ++s; hasDigits = true; }
    }

    if (! hasDigits)
        return false;

    if (*s == 'e' || *s == 'E')
    {
        auto* e = s + 1;

        if (*e == '+' || *e == '-')
            ++e;

        if (! isAsciiDigitOfLexer (*e))
            return false;

        while (isAsciiDigitOfLexer (*e))
            ++e;

        s = e;
        hasExponent = true;
    }

    if (! hasPoint && ! hasExponent)
        return false;

    if (! readValues)
    {
        p = CharPtr (*s == 'f' ? s + 1 : s);
        return true;
    }

    const bool isFloat = *s == 'f';

    if (holdsStringValue)
        clearStringValue();

    getCachedFloatingLiteral (start, static_cast<size_t> (s - start), isFloat, literalValue, literalTextValue);

    // The type goes by the text of the value, which holds an "f" for a float, and also for a
    // double beyond the range ("inf").
    literalType = isFloat || (! std::isfinite (literalTextValue) && getFloatingLiteralText (literalTextValue, false).containsChar ('f'))
                      ? Types::Float
                      : Types::Double;
    p = CharPtr (isFloat ? s + 1 : s);
    return true;
}

bool TokenIterator::readOctalLiteral()
{
    auto* s = p.getAddress();

    if (*s != '0')
        return false;

    juce::uint64 value = 0;

    for (++s; *s >= '0' && *s <= '7'; ++s)
        if (! accumulateLiteralDigit (value, 8, static_cast<unsigned> (*s - '0')))
            location.throwError (literalTooLongMessage);

    if (*s == '8' || *s == '9')
        location.throwError ("Decimal digit in octal constant");

    setIntegerLiteral (value, s);
    return true;
}

void TokenIterator::readDecimalLiteral()
{
    auto* s = p.getAddress();
    juce::uint64 value = 0;

    for (; isAsciiDigitOfLexer (*s); ++s)
        if (! accumulateLiteralDigit (value, 10, static_cast<unsigned> (*s - '0')))
            location.throwError (literalTooLongMessage);

    setIntegerLiteral (value, s);
}

void TokenIterator::readStringLiteral()
{
    auto t = p;
    juce::var value;
    const auto result = juce::JSON::parseQuotedString (t, value);

    if (result.failed())
        location.throwError (result.getErrorMessage());

    currentValue = value;
    holdsStringValue = true;
    p = t;
}

} // namespace ParserHelpers
} // namespace jit
} // namespace tumo
