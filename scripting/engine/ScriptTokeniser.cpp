/*
 * Cuts script text into tokens and turns positions in that text into errors with a line and
 * column. The iterator reads its first token on construction; after that skip() passes blanks and
 * comments, records where the next token starts and reads it, so `p` stands just behind the
 * current token. Syntax errors are thrown, while run-time messages go to the report sink set for
 * the calling thread. Both paths build their position through Error::atLocation, which looks the
 * line up in a per-thread table of line starts.
 */
#include "scripting/engine/ScriptTokeniser.h"
#include "vq_core/util/OutsideText.h"

#include <algorithm>
#include <vector>

#include <cstring>

namespace ovra
{

using Root = OvraJavascriptEngine::RootObject;

namespace ScriptTokens
{
// Pseudo types lose their '$' and stay unquoted, so "$eof" prints as eof, while "else" prints as
// 'else' with quotes.
juce::String getTokenName (Type t)
{
    if (t[0] == '$')
        return juce::String (t + 1);

    return "'" + juce::String (t) + "'";
}

// matchNextToken returns pointers out of this table, which is what lets the parser compare types
// by address.
static const Type keywords[] = {
#define OVRA_LIST_TOKEN(name, text) name,
    OVRA_SCRIPT_KEYWORDS (OVRA_LIST_TOKEN)
#undef OVRA_LIST_TOKEN
};

// The first entry that fits wins, so the order of the list decides: with ">" ahead of ">>=", the
// text ">>=" would fall apart into three tokens.
static const Type operators[] = {
#define OVRA_LIST_TOKEN(name, text) name,
    OVRA_SCRIPT_OPERATORS (OVRA_LIST_TOKEN)
#undef OVRA_LIST_TOKEN
};
} // namespace ScriptTokens

//==============================================================================
static thread_local OvraJavascriptEngine::Owner* currentReportSink = nullptr;

// The sink is kept per thread and not owned, so it has to be replaced or set to null before the
// owner goes away.
void setCurrentScriptReportSink (OvraJavascriptEngine::Owner* owner) { currentReportSink = owner; }
OvraJavascriptEngine::Owner* getCurrentScriptReportSink() { return currentReportSink; }

// Without a sink the answer is true; report() then drops the message.
bool shouldComposeScriptMessage() { return currentReportSink == nullptr || currentReportSink->acceptsComposedMessage(); }

void Root::CodeLocation::throwError (const juce::String& message) const
{
    throw Error::atLocation (*this, message);
}

void Root::CodeLocation::report (const juce::String& message) const
{
    // The position is worked out only when a sink is there to receive it.
    if (currentReportSink != nullptr)
        currentReportSink->reportScriptMessage (Error::atLocation (*this, message).getLocationString(), message);
}

namespace
{
/** The byte offsets at which the lines of the last program text this thread located an error in
    begin: a program reports from many places, and its text is walked once, not from its start
    for every report. The text is held, so that its memory (the key) is not reused meanwhile. */
struct LineStarts
{
    juce::String program;
    // Ascending, with 0 always first: "a\nbc" gives { 0, 2 }.
    std::vector<size_t> starts;
};

// The reference points into the thread's cache and holds only until the next call on this thread
// with another text.
const std::vector<size_t>& lineStartsOf (const juce::String& program)
{
    static thread_local LineStarts cache;
    const char* base = program.getCharPointer().getAddress();

    // Copies of a juce::String share their memory, so comparing addresses is enough to recognise
    // the same program. The test for empty starts covers a cache that was never filled: atLocation
    // needs at least one entry.
    if (cache.starts.empty() || cache.program.getCharPointer().getAddress() != base)
    {
        cache.program = program;
        cache.starts.assign (1, 0);

        for (const char* p = base; *p != 0; ++p)
            if (*p == '\n')
                cache.starts.push_back ((size_t) (p + 1 - base));
    }

    return cache.starts;
}
} // namespace

Root::Error Root::Error::atLocation (const CodeLocation& location, const juce::String& message)
{
    Error e;
    e.errorMessage = message;
    e.externalLocation = location.externalFile;
    e.lineNumber = 1;
    e.columnNumber = 1;

    auto start = location.program.getCharPointer();

    if (location.location.getAddress() == nullptr)
    {
        e.charIndex = 0;
        return e;
    }

    // Clamped to the text, so the line lookup and the column walk below stay inside it.
    const auto offset = (size_t) juce::jlimit ((std::ptrdiff_t) 0, (std::ptrdiff_t) location.program.getNumBytesAsUTF8(),
                                               (std::ptrdiff_t) (location.location.getAddress() - start.getAddress()));
    const auto& starts = lineStartsOf (location.program);
    // upper_bound finds the first line that begins after the offset; the one before it holds the
    // position. With starts { 0, 2 } and offset 3 it returns index 2, so line is 1 and the
    // reported line number 2; the column walk then takes one step from byte 2 and gives column 2.
    const auto line = (size_t) (std::upper_bound (starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    e.lineNumber = (int) line + 1;

    // Columns count characters from the start of the line.
    for (auto i = juce::String::CharPointerType (start.getAddress() + starts[line]);
         i.getAddress() < start.getAddress() + offset && ! i.isEmpty(); ++i)
        ++e.columnNumber;

    // Counted in bytes, unlike the column.
    e.charIndex = (int) (location.location.getAddress() - start.getAddress());
    return e;
}

Root::Error Root::Error::fromBreakpoint (const Breakpoint& bp)
{
    Error e;
    e.lineNumber = bp.lineNumber;
    e.columnNumber = bp.columnNumber;
    e.charIndex = bp.charIndex;
    e.externalLocation = bp.externalLocation;
    e.errorMessage = "Breakpoint " + juce::String (bp.index + 1) + " was hit";
    return e;
}

juce::String Root::Error::getLocationString() const
{
    if (externalLocation.isNotEmpty() && ! externalLocation.contains ("()"))
        return externalLocation + " (" + juce::String (lineNumber) + ")";

    return "Line " + juce::String (lineNumber) + ", column " + juce::String (columnNumber);
}

//==============================================================================
/** The text itself when it is valid UTF-8, else a copy with every broken sequence replaced by U+FFFD.
    A string made from raw bytes may end in a truncated sequence, and stepping over its lead byte
    would skip the terminating null. */
static juce::String withValidUtf8 (const juce::String& code)
{
    auto* text = code.toRawUTF8();
    const auto numBytes = std::strlen (text);

    // Valid text is handed back as the same shared string, so its address, the key of the line
    // cache, stays the same.
    if (juce::CharPointer_UTF8::isValidString (text, (int) numBytes))
        return code;

    juce::MemoryOutputStream out (numBytes + 16);
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);

    for (size_t i = 0; i < numBytes;)
    {
        const auto lead = bytes[i];
        // Length of the sequence that the lead byte announces; 0 for bytes that cannot lead one,
        // such as continuation bytes.
        const size_t length = lead < 0x80 ? 1 : (lead >= 0xc2 && lead < 0xe0) ? 2 : (lead >= 0xe0 && lead < 0xf0) ? 3
                            : (lead >= 0xf0 && lead < 0xf5) ? 4 : 0;
        bool valid = length > 0 && i + length <= numBytes;

        for (size_t k = 1; valid && k < length; ++k)
            valid = (bytes[i + k] & 0xc0) == 0x80;

        if (valid && juce::CharPointer_UTF8::isValidString (text + i, (int) length))
        {
            out.write (text + i, length);
            i += length;
        }
        else
        {
            // Only one byte is passed over, so the bytes behind a broken lead are still examined
            // on their own: e2 41 becomes U+FFFD followed by 'A'.
            out.write ("\xef\xbf\xbd", 3);
            ++i;
        }
    }

    return out.toUTF8();
}

// `p` has to start in location.program and not in `code`, because the repaired text may be another
// buffer. This relies on `location` being declared before `p`.
Root::ScriptTokenIterator::ScriptTokenIterator (const juce::String& code, const juce::String& externalFile)
    : location (withValidUtf8 (code), externalFile), p (location.program.getCharPointer())
{
    skip();
}

void Root::ScriptTokenIterator::skip()
{
    skipWhitespaceAndComments();
    // Set between the two steps so that an error thrown while the token is read points at the
    // token's start, not at the blanks before it.
    location.location = p;
    currentType = matchNextToken();
}

// The expected type must be one of the ScriptTokens constants, since only addresses are compared.
// Moving on may overwrite currentValue, so a caller takes the value of an identifier or literal
// before matching it.
void Root::ScriptTokenIterator::match (ScriptTokens::Type expected)
{
    if (currentType != expected)
        location.throwError ("Found " + ScriptTokens::getTokenName (currentType) + " when expecting "
                             + ScriptTokens::getTokenName (expected));

    skip();
}

bool Root::ScriptTokenIterator::matchIf (ScriptTokens::Type expected)
{
    if (currentType == expected)
    {
        skip();
        return true;
    }

    return false;
}

static bool isIdentifierStart (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetter (c) || c == '_';
}

static bool isIdentifierBody (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_';
}

// Restricted to 0 to 9 because the number parsers compute a digit's value by subtracting '0'.
static bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

ScriptTokens::Type Root::ScriptTokenIterator::matchNextToken()
{
    using namespace ScriptTokens;
    auto c = *p;

    if (isIdentifierStart (c))
    {
        auto end = p;
        while (isIdentifierBody (*++end)) {}

        // Measured in bytes, to agree with strlen and memcmp below.
        const auto len = (size_t) (end.getAddress() - p.getAddress());

        for (auto k : keywords)
        {
            // The whole word must be equal, so "format" is an identifier and not `for` followed by
            // "mat".
            if (len == std::strlen (k) && std::memcmp (p.getAddress(), k, len) == 0)
            {
                p = end;
                return k;
            }
        }

        currentValue = juce::String (p, end);
        p = end;
        return identifier;
    }

    if (isAsciiDigit (c))
    {
        // The order matters, and a parser that returns false leaves `p` where it was. Hex goes
        // first, or "0x1F" would be read as octal 0 and a name; float precedes octal so that "0.5"
        // does not stop at 0; octal precedes decimal so that "010" gives 8.
        if (parseHexLiteral() || parseFloatLiteral() || parseOctalLiteral() || parseDecimalLiteral())
            return literal;

        location.throwError ("Syntax error in numeric constant");
    }

    if (c == '"' || c == '\'')
    {
        parseStringLiteral (c);
        return literal;
    }

    // Tried before the operators, so ".5" is a number; without a digit after the point the parser
    // declines and the dot operator matches.
    if (c == '.' && parseFloatLiteral())
        return literal;

    // `p` stays on the terminating null, so further calls of skip() keep giving eof.
    if (c == 0)
        return eof;

    for (auto op : operators)
        if (matchToken (op, std::strlen (op)))
            return op;

    location.throwError ("Unexpected character '" + juce::String::charToString (c) + "' in source");
}

bool Root::ScriptTokenIterator::matchToken (ScriptTokens::Type name, size_t len) noexcept
{
    // strncmp stops at the terminating null, so an operator longer than the remaining text is not
    // compared past its end.
    if (std::strncmp (name, p.getAddress(), len) != 0)
        return false;

    // `p` advances by characters, which equals the byte length here because the operators are
    // plain ASCII.
    p += (int) len;
    return true;
}

void Root::ScriptTokenIterator::skipWhitespaceAndComments()
{
    for (;;)
    {
        auto c = *p;

        if (c == ' ' || (c >= 9 && c <= 13))
        {
            ++p;
            continue;
        }

        if (c == '/')
        {
            auto c2 = p[1];

            if (c2 == '/')
            {
                // Stops on the newline or at the end of the text; the next round deals with
                // either.
                p = juce::CharacterFunctions::find (p, (juce::juce_wchar) '\n');
                continue;
            }

            if (c2 == '*')
            {
                // Makes the error for an unterminated comment point at its opening; skip() sets
                // the location again afterwards.
                location.location = p;

                auto commentEnd = juce::CharacterFunctions::find (p + 2, juce::CharPointer_ASCII ("*/"));
                const juce::String commentText (p, commentEnd.isEmpty() ? p.findTerminatingNull() : commentEnd);
                auto docStart = commentText.indexOf ("/**");
                pendingComment = docStart >= 0 ? commentText.substring (docStart + 3).trim() : juce::String();

                if (commentEnd.isEmpty())
                    location.throwError ("Unterminated '/*' comment");

                p = commentEnd + 2;
                continue;
            }
        }

        break;
    }
}

bool Root::ScriptTokenIterator::parseHexLiteral()
{
    if (*p != '0' || (p[1] != 'x' && p[1] != 'X'))
        return false;

    auto t = p + 2;
    int digit = juce::CharacterFunctions::getHexDigitValue (*t);

    // "0x" without a hex digit is declined; parseOctalLiteral then reads the 0 and "x" begins the
    // next token.
    if (digit < 0)
        return false;

    // Unsigned, so that more than 16 digits wrap instead of overflowing a signed value. The result
    // is stored as a signed 64-bit number: 0xffffffffffffffff becomes -1.
    juce::uint64 v = 0;

    while (digit >= 0)
    {
        v = v * 16 + (juce::uint64) digit;
        digit = juce::CharacterFunctions::getHexDigitValue (*++t);
    }

    currentValue = (juce::int64) v;
    p = t;
    return true;
}

bool Root::ScriptTokenIterator::parseFloatLiteral()
{
    int numDigits = 0;
    auto t = p;

    while (isAsciiDigit (*t))
    {
        ++t;
        ++numDigits;
    }

    const bool hasPoint = *t == '.';

    if (hasPoint)
        while (isAsciiDigit (*++t))
            ++numDigits;

    // A point alone is no number; "1." and ".5" both pass, having one digit each.
    if (numDigits == 0)
        return false;

    auto c = *t;
    const bool hasExponent = c == 'e' || c == 'E';

    if (hasExponent)
    {
        c = *++t;

        if (c == '+' || c == '-')
            ++t;

        // An exponent needs at least one digit after its optional sign.
        if (! isAsciiDigit (*t))
            return false;

        while (isAsciiDigit (*++t)) {}
    }

    // Plain integers are left to the octal and decimal parsers, which keep them as 64-bit
    // integers.
    if (! (hasExponent || hasPoint))
        return false;

    currentValue = OutsideText::toDouble (juce::String (p, t));
    p = t;
    return true;
}

bool Root::ScriptTokenIterator::parseOctalLiteral()
{
    auto t = p;

    if (*t != '0')
        return false;

    juce::uint64 v = 0;

    for (;;)
    {
        // The increment comes first and so passes the leading 0; a lone "0" ends at once with the
        // value 0. "017" gives 1, then 1 * 8 + 7 = 15.
        auto digit = (int) (*++t - '0');

        if (juce::isPositiveAndBelow (digit, 8))
            v = v * 8 + (juce::uint64) digit;
        else if (juce::isPositiveAndBelow (digit, 10))
            location.throwError ("Decimal digit in octal constant");
        else
            break;
    }

    currentValue = (juce::int64) v;
    p = t;
    return true;
}

bool Root::ScriptTokenIterator::parseDecimalLiteral()
{
    juce::uint64 v = 0;

    // Moves `p` directly, since this is the last parser tried and it does not decline.
    for (;; ++p)
    {
        auto digit = (int) (*p - '0');

        if (! juce::isPositiveAndBelow (digit, 10))
            break;

        v = v * 10 + (juce::uint64) digit;
    }

    currentValue = (juce::int64) v;
    return true;
}

// Works on its own pointer and moves `p` only when the closing quote is found. The other kind of
// quote and raw line breaks are ordinary characters inside the string.
void Root::ScriptTokenIterator::parseStringLiteral (juce::juce_wchar quote)
{
    auto t = p + 1;
    juce::MemoryOutputStream buffer;

    for (;;)
    {
        auto c = t.getAndAdvance();

        if (c == 0)
            location.throwError ("Unexpected end-of-input in string constant");

        if (c == quote)
            break;

        if (c == '\\')
        {
            // The escaped character is taken here, past the check for the closing quote, so \"
            // does not end the string.
            c = t.getAndAdvance();

            switch (c)
            {
                case 0: location.throwError ("Unexpected end-of-input in string constant");
                case 'a': c = '\a'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case 'u':
                {
                    c = 0;

                    for (int i = 0; i < 4; ++i)
                    {
                        auto digit = juce::CharacterFunctions::getHexDigitValue (t.getAndAdvance());

                        if (digit < 0)
                            location.throwError ("Syntax error in unicode escape sequence");

                        c = (juce::juce_wchar) ((c << 4) + (juce::juce_wchar) digit);
                    }

                    break;
                }
                // Other characters stand for themselves, which covers the backslash and both
                // quotes.
                default: break;
            }
        }

        buffer.appendUTF8Char (c);
    }

    currentValue = buffer.toUTF8();
    p = t;
}

} // namespace ovra
