// The lexer: tokens, positions, number literals and the located errors, through tables of texts.
#include "jit/parser/TokenIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tokenIteratorTest
{
using tumo::TypedValue;
using tumo::jit::JitTokens::Type;
using tumo::jit::ParserHelpers::CodeLocation;
using tumo::jit::ParserHelpers::TokenIterator;
namespace JitTokens = tumo::jit::JitTokens;
namespace Types = tumo::Types;

// Counts bytes, not characters, so a multi-byte character moves the offset by its full length. The
// pointer must point into the buffer of this same text.
int offsetOf (const juce::String& text, const CodeLocation::CharPtr& p)
{
    return static_cast<int> (p.getAddress() - text.getCharPointer().getAddress());
}

// Every token as "text@offset": identifiers by name, number literals as "#" and their value's
// text, string literals as "str:" and their value, keywords and operators by their quoted name,
// and the end as eof. An error ends the text with "!message@offset".
juce::String describeTokens (const juce::String& text)
{
    juce::StringArray out;

    // The iterator is constructed inside the try because its constructor already reads the first
    // token: "09" throws there, before the loop begins.
    try
    {
        TokenIterator it (text.getCharPointer(), text.getCharPointer());

        for (;;)
        {
            // The location is that of the current token's start, so it has to be read before
            // skip() moves on.
            const auto at = "@" + juce::String (offsetOf (text, it.location.location));

            switch (it.currentTokenType)
            {
                case JitTokens::identifier: out.add (it.getCurrentIdentifier().toString() + at); break;
                case JitTokens::literal:
                    // Strings and numbers share one token type; only the value's type tells them
                    // apart.
                    out.add ((it.currentValue.isString() ? "str:" + it.currentValue.toString() : "#" + it.getLiteralText()) + at);
                    break;
                default: out.add (TokenIterator::getTokenName (it.currentTokenType) + at); break;
            }

            // Tested after the token was added, so a text without errors has its eof and the
            // offset of its end in the list.
            if (it.currentTokenType == JitTokens::eof)
                break;

            it.skip();
        }
    }
    catch (const CodeLocation::Error& e)
    {
        // Tokens read before the error stay in the list: "x 0179" gives x@0 and then the error at
        // 2, where the number starts.
        out.add ("!" + e.errorMessage + "@" + juce::String (offsetOf (text, e.location)));
    }

    return out.joinIntoString (" ");
}

struct LexCase
{
    const char* text;
    const char* tokens;
};

TEST (TokenIterator, SplitsTextsIntoTokensAtTheirPositions)
{
    // Operators take the longest match, so "x+++y" is '++' then '+', and "!===" is '!==' then '='.
    // Numbers stop where they no longer fit: "1e" is 1 and the name e, "0x" is 0 and the name x,
    // and an f directly after an integer is a name too. Integers may fill 64 bits, with
    // 18446744073709551615 held as -1, and one more is an error. "1.0000001" prints as 1. because
    // the literal text is shortened; ReadsLiteralValues checks its exact value.
    const LexCase cases[] = {
        { "a::b", "a@0 '::'@1 b@3 eof@4" },
        { "a : : b", "a@0 ':'@2 ':'@4 b@6 eof@7" },
        { "x+++y", "x@0 '++'@1 '+'@3 y@4 eof@5" },
        { "a>>=b", "a@0 '>>='@1 b@4 eof@5" },
        { "a>>>b", "a@0 '>>>'@1 b@4 eof@5" },
        { "a<<=b<=c", "a@0 '<<='@1 b@4 '<='@5 c@7 eof@8" },
        { "!==!=!===", "'!=='@0 '!='@3 '!=='@5 '='@8 eof@9" },
        { "1.5f", "#1.5f@0 eof@4" },
        { "1.5", "#1.5@0 eof@3" },
        { "2e3", "#2000.@0 eof@3" },
        { "2.5E-1f;", "#0.25f@0 ';'@7 eof@8" },
        { "1f", "#1@0 f@1 eof@2" },
        { "1.5F", "#1.5@0 F@3 eof@4" },
        { "1e", "#1@0 e@1 eof@2" },
        { "1.", "#1.@0 eof@2" },
        { "1.0000001", "#1.@0 eof@9" },
        { "0x1F 0X1f", "#31@0 #31@5 eof@9" },
        { "0x", "#0@0 x@1 eof@2" },
        { "017", "#15@0 eof@3" },
        { "0", "#0@0 eof@1" },
        { ".5", "#0.5@0 eof@2" },
        { "a.b", "a@0 '.'@1 b@2 eof@3" },
        { "18446744073709551615", "#-1@0 eof@20" },
        { "whileX iff Float float", "whileX@0 iff@7 Float@11 'float'@17 eof@22" },
        { "_a1 b_", "_a1@0 b_@4 eof@6" },
        { "'it' \"s\\n\"", "str:it@0 str:s\n@5 eof@10" },
        { "// one\nx // last", "x@7 eof@16" },
        { "/* a */ b /**/c", "b@8 c@14 eof@15" },
        { " \t\r\n\v\f", "eof@6" },
        { "", "eof@0" },
        { "09", "!Decimal digit in octal constant@0" },
        { "x 0179", "x@0 !Decimal digit in octal constant@2" },
        { "a\n  /* open", "a@0 !Unterminated '/*' comment@4" },
        { "/*/", "!Unterminated '/*' comment@0" },
        { "x # y", "x@0 !Unexpected character '#' in source@2" },
        { "x\xb8", "x@0 !Unexpected character '\\xb8' in source@1" },
        { "a\xc0y", "a@0 !Unexpected character '\\xc0' in source@1" },
        { "18446744073709551616", "!Number literal exceeds 64 bits@0" },
        { "0x10000000000000000", "!Number literal exceeds 64 bits@0" },
        { "02000000000000000000000", "!Number literal exceeds 64 bits@0" },
    };

    // Some texts hold bytes that are not valid UTF-8, such as a lone 0xb8, so the string is built
    // from an explicit UTF-8 range that ends at the terminator.
    for (const auto& c : cases)
        EXPECT_EQ (describeTokens (juce::String (juce::CharPointer_UTF8 (c.text), juce::CharPointer_UTF8 (c.text + std::strlen (c.text)))), juce::String (c.tokens)) << c.text;
}

TEST (TokenIterator, EveryKeywordAndOperatorIsItsOwnToken)
{
    // Relies on keywords and operators being numbered without gaps from firstKeyword to
    // lastOperator. A type added within that range is tested without a change here.
    for (int t = JitTokens::firstKeyword; t <= JitTokens::lastOperator; ++t)
    {
        const auto type = static_cast<Type> (t);
        const juce::String text (JitTokens::getTokenText (type));
        TokenIterator it (text.getCharPointer(), text.getCharPointer());

        EXPECT_EQ (it.currentTokenType, type) << text;
        it.skip();
        // Reaching eof after one skip shows that the whole text was one token; an operator split
        // in two would leave its second half here.
        EXPECT_EQ (it.currentTokenType, JitTokens::eof) << text;
    }
}

TEST (TokenIterator, ReadsLiteralValues)
{
    struct LiteralCase
    {
        const char* text;
        Types::ID type;
        double value;
    };

    // The sign is a token of its own, which parseLiteral() takes along, even with a space after
    // it. It also decides the range: 2147483648 is refused alone but accepted after a minus. Hex
    // literals may fill 32 bits, so 0xFFFFFFFF is -1. The long float text lies just above the
    // midpoint between 1 and the next float; a double would drop the excess and the tie would then
    // go to 1.
    const LiteralCase cases[] = {
        { "-3", Types::Integer, -3.0 },
        { "- 2.5f", Types::Float, -2.5 },
        { "1.0000001", Types::Double, 1.0000001 },
        { "2e3", Types::Double, 2000.0 },
        // Long mantissas are read correctly rounded, whatever their number of digits.
        { "3.14159265358979323846264338327950288419716939937510", Types::Double, 3.141592653589793 },
        { "123456789012345678901234567890.5", Types::Double, 123456789012345678901234567890.5 },
        { "0.000000000000000000000000000001e30", Types::Double, 1.0 },
        { "0x1F", Types::Integer, 31.0 },
        { "017", Types::Integer, 15.0 },
        { ".5", Types::Double, 0.5 },
        { "0xFFFFFFFF", Types::Integer, -1.0 },
        { "2147483647", Types::Integer, 2147483647.0 },
        // A float literal is rounded once from its text (through a double it would round to 1).
        { "1.000000059604644775390625000001f", Types::Float, 1.00000011920928955078125 },
        { "-2147483648", Types::Integer, -2147483648.0 },
    };

    for (const auto& c : cases)
    {
        const juce::String text (c.text);
        TokenIterator it (text.getCharPointer(), text.getCharPointer());
        const auto v = it.parseLiteral();

        EXPECT_EQ (v.getType(), c.type) << c.text;
        // The comparison is exact, without a tolerance, since correct rounding is what is tested.
        // For float literals the expected value is narrowed first, so both sides have float
        // precision.
        EXPECT_EQ (v.toDouble(), c.type == Types::Float ? static_cast<double> (static_cast<float> (c.value)) : c.value) << c.text;
        EXPECT_EQ (it.currentTokenType, JitTokens::eof) << c.text;
    }
}

// The message of the first error when `action` runs on an iterator over the text, and its line.
template <typename Action>
juce::String errorOf (const juce::String& text, Action action)
{
    // As the constructor reads a token, a text like "#" fails before the action is called, and
    // that error has to be caught as well.
    try
    {
        TokenIterator it (text.getCharPointer(), text.getCharPointer());
        action (it);
    }
    catch (const CodeLocation::Error& e)
    {
        // toString() puts the line in front of the message, whereas errorMessage, used with
        // offsets elsewhere in these tests, is the bare text.
        return e.toString();
    }

    return "no error";
}

TEST (TokenIterator, ReportsMismatchesAndLines)
{
    const auto semicolon = [] (TokenIterator& it) { it.match (JitTokens::semicolon); };
    const auto literal = [] (TokenIterator& it) { it.parseLiteral(); };
    // Ends at eof or with the exception of the first token that can't be read.
    const auto lexAll = [] (TokenIterator& it) { while (! it.is (JitTokens::eof)) it.skip(); };

    EXPECT_EQ (errorOf ("x", semicolon), "Line 1: Found identifier when expecting ';'");
    EXPECT_EQ (errorOf ("", semicolon), "Line 1: Found eof when expecting ';'");
    EXPECT_EQ (errorOf ("{", [] (TokenIterator& it) { it.parseIdentifier(); }), "Line 1: Found '{' when expecting identifier");
    EXPECT_EQ (errorOf ("x", literal), "Line 1: Found identifier when expecting literal");
    EXPECT_EQ (errorOf ("'text'", literal), "Line 1: Expected a number literal");
    // This number fits the lexer's 64 bits, so it is parseLiteral() that refuses it, with another
    // message than the lexer's "Number literal exceeds 64 bits".
    EXPECT_EQ (errorOf ("\n4294967297", literal), "Line 2: Integer literal out of range");
    EXPECT_EQ (errorOf ("2147483648", literal), "Line 1: Integer literal out of range");
    EXPECT_EQ (errorOf ("- 2147483649", literal), "Line 1: Integer literal out of range");
    EXPECT_EQ (errorOf ("0x100000000", literal), "Line 1: Integer literal out of range");
    EXPECT_EQ (errorOf ("x y", [] (TokenIterator& it) { it.throwTypeExpected(); }), "Line 1: Parsing error: Expected: TypeActual: $identifier");
    EXPECT_EQ (errorOf ("a\nb\n  c #", lexAll), "Line 3: Unexpected character '#' in source");
    EXPECT_EQ (errorOf ("#\n", lexAll), "Line 1: Unexpected character '#' in source");
    // The line is the one where the comment opens, not the one where the text runs out.
    EXPECT_EQ (errorOf ("a\n\n/* never closed\n\n", lexAll), "Line 3: Unterminated '/*' comment");
    EXPECT_EQ (errorOf ("\"open", lexAll).startsWith ("Line 1: "), true);

    EXPECT_EQ (TokenIterator::getTokenName (JitTokens::eof), "eof");
    EXPECT_EQ (TokenIterator::getTokenName (JitTokens::openBrace), "'{'");
}

// Where a block's skip lands: the token after the block as "text@offset", or the error as
// "!message@offset". The reference reads every token and counts the braces among them.
juce::String afterBlock (const juce::String& text, bool byTokens)
{
    // The text must begin with "{": skipBlock() is called with the iterator on that brace, and the
    // reference loop needs it to raise the depth to 1 before its first test against 0.
    try
    {
        TokenIterator it (text.getCharPointer(), text.getCharPointer());

        if (byTokens)
        {
            for (int depth = 0;;)
            {
                // At eof this match can't succeed, so it throws the error for an unclosed block.
                // Without it the loop would never see its depth return to 0.
                if (it.is (JitTokens::eof))
                    it.match (JitTokens::closeBrace);

                depth += it.is (JitTokens::openBrace) ? 1 : (it.is (JitTokens::closeBrace) ? -1 : 0);
                // Skipping before the depth test reads the token after the closing brace as well.
                // In "{ } #" the error is thus thrown by the token behind the block, and
                // skipBlock() has to report the same.
                it.skip();

                if (depth == 0)
                    break;
            }
        }
        else
        {
            it.skipBlock();
        }

        // getTokenName() would only say "identifier", so names are given by their own text to make
        // a wrong landing visible.
        const auto name = it.is (JitTokens::identifier) ? it.getCurrentIdentifier().toString()
                                                         : TokenIterator::getTokenName (it.currentTokenType);
        return name + "@" + juce::String (offsetOf (text, it.location.location));
    }
    catch (const CodeLocation::Error& e)
    {
        return "!" + e.errorMessage + "@" + juce::String (offsetOf (text, e.location));
    }
}

TEST (TokenIterator, SkippedBlocksEndWhereTheirTokensEnd)
{
    // Braces inside strings and comments must not count, and a number or character that the lexer
    // refuses must stop the skip with the same error at the same offset.
    const char* const blocks[] = {
        "{ } next",
        "{ if (x > 1) { y = 2; } else { { z; } } } after",
        "{ s = \"}\"; t = '{'; } w",
        "{ // }\n /* } { */ } v",
        "{ return 0x1F + 1.5e3f + .5 + 017; }\n\n  last",
        "{ caf\xc3\xa9 = \xc3\xa9t\xc3\xa9; }\xc3\xa9",
        "{ int x = 5; }}",
        "{ a >>= b; c::d; }+",
        "{ x = 1;",
        "{ { } ",
        "{ x = 09; }",
        "{ x = 99999999999999999999; }",
        "{ x = 0x1ffffffffffffffff; }",
        "{ x = a # b; }",
        "{ x = a \xe2\x82\xac; }",
        "{ /* never closed }",
        "{ s = \"open }",
        "{ } /* after the block, never closed",
        "{ } #",
        "{ a=-.5e3+.99999999999999999999999*/x; b/=/*}*/2; c>>>=d::e; }f",
        "{ x.y./ }z",
    };

    for (const auto* b : blocks)
    {
        const auto text = juce::String::fromUTF8 (b);
        EXPECT_EQ (afterBlock (text, false), afterBlock (text, true)) << b;
    }

    // Bytes that make operators, comments, numbers and strings next to each other, at random.
    const char alphabet[] = "{}{}  \n/*.-+=<>!&|:;,()[]?%^0123456789xe_f\"'#";
    // The fixed seed repeats the same 4000 texts in every run. Each is an opening brace followed
    // by 0 to 23 characters of the alphabet.
    juce::Random random (191);

    for (int n = 0; n < 4000; ++n)
    {
        juce::String text ("{");

        for (int i = random.nextInt (24); --i >= 0;)
            text += juce::String::charToString (static_cast<juce::juce_wchar> (alphabet[random.nextInt ((int) sizeof (alphabet) - 1)]));

        EXPECT_EQ (afterBlock (text, false), afterBlock (text, true)) << text;
    }

    // The comparisons above would also hold if both ways were wrong alike, so these two results
    // are written out. In the first text the outer block closes at 16, and c follows at 18.
    EXPECT_EQ (afterBlock ("{ if (a) { b; } } c", false), "c@18");
    EXPECT_EQ (afterBlock ("{ x = 1;", false), "!Found eof when expecting '}'@8");
}

TEST (TokenIterator, CodeLocationsNameAnonymousScopesByLine)
{
    const juce::String text ("a\nb\nc");
    const auto program = text.getCharPointer();
    const CodeLocation onThirdLine (program, program + 4);

    EXPECT_EQ (onThirdLine.getLine(), 3);
    EXPECT_EQ (onThirdLine.createAnonymousScopeId (tumo::jit::QualifiedId::fromString ("A")).toString(), "A::AnonymousScopeLine3");
    // With an empty parent id the name stands alone, without a leading "::".
    EXPECT_EQ (CodeLocation (program, program).createAnonymousScopeId ({}).toString(), "AnonymousScopeLine1");
}

// Inside a counting scope the line of each location is counted from the last one asked for:
// asked forward, backward, jumping and between two texts, in and out of nested scopes, every
// answer must be the count of newlines before the position (made here from the bytes), over
// multi-byte characters, an empty last line and the very ends of the text.
TEST (TokenIterator, LineNumbersCountedFromTheLastOneAskedForAreExact)
{
    // Holds characters of two, three and four bytes, and ends with a newline, so that its end
    // position, 32, lies on an empty last line.
    const juce::String first (juce::CharPointer_UTF8 ("x\n\xc3\xa4\xe2\x82\xac\n\nline four \xf0\x9f\x8e\xb5\n\n\nseven\n"));
    const juce::String second ("one\ntwo\nthree");

    const auto expectedLine = [] (const juce::String& text, int offset) {
        const auto* bytes = text.toRawUTF8();
        // Counting bytes is enough, because no byte of a multi-byte UTF-8 character equals a
        // newline. The range stops before the offset, so a newline still belongs to the line it
        // ends.
        return 1 + static_cast<int> (std::count (bytes, bytes + offset, '\n'));
    };

    const auto numBytes = [] (const juce::String& text) { return static_cast<int> (text.getNumBytesAsUTF8()); };

    std::vector<std::pair<const juce::String*, int>> asks;

    for (int i = 0; i <= numBytes (first); ++i)
        asks.push_back ({ &first, i });
    for (int i = numBytes (first); i >= 0; --i)
        asks.push_back ({ &first, i });
    // Steps of 7 modulo 33 visit each of the offsets 0 to 32 once, in jumps: 0, 7, 14, 21, 28,
    // then back to 2.
    for (int i = 0; i <= numBytes (first); ++i)
        asks.push_back ({ &first, (i * 7) % (numBytes (first) + 1) });
    // Alternates between the texts on every ask, so a count kept from one text would give wrong
    // lines if it were carried over to the other.
    for (int i = 0; i <= numBytes (second); ++i)
    {
        asks.push_back ({ &second, i });
        asks.push_back ({ &first, numBytes (first) - i });
    }

    const auto lineOf = [] (const juce::String& text, int offset) {
        const auto program = text.getCharPointer();
        // Built from the byte address, as stepping the character pointer would move by whole
        // characters and never land inside one.
        return CodeLocation (program, CodeLocation::CharPtr (program.getAddress() + offset)).getLine();
    };

    // The round with no scope asks the same questions, which holds plain counting and counting
    // from the last position to the same answers.
    for (int nesting = 0; nesting < 3; ++nesting)
    {
        // Declared inside the loop, so the scopes of one round have ended before the next round
        // opens its own.
        std::vector<std::unique_ptr<tumo::jit::ParserHelpers::ScopedLineCounting>> scopes;

        for (int i = 0; i < nesting; ++i)
            scopes.push_back (std::make_unique<tumo::jit::ParserHelpers::ScopedLineCounting>());

        for (const auto& [text, offset] : asks)
            ASSERT_EQ (lineOf (*text, offset), expectedLine (*text, offset)) << "offset " << offset << " of \"" << *text << "\", nesting " << nesting;
    }
}

} // namespace tokenIteratorTest
