#pragma once

#include "jit/parser/CodeLocation.h"
#include "jit/parser/JitTokens.h"
#include "jit/types/TypeDesc.h"

namespace tumo
{
namespace jit
{
namespace ParserHelpers
{

/** The lexer of the language and the base of every parser. It holds exactly one token of
    look-ahead (the current token); a trial parse runs ahead on the iterator itself and, when it
    finds nothing, goes back with rewindTo.
    Every failure throws CodeLocation::Error; there is no error recovery. */
class TokenIterator
{
public:
    using CharPtr = CodeLocation::CharPtr;

    /** Reads the first token at codeStart; programStart is the start of the whole text. */
    TokenIterator (CharPtr programStart, CharPtr codeStart);

    /** Skips whitespace and comments and reads the next token. */
    void skip();

    /** Fails with "Found <current> when expecting <expected>" unless the current token is the
        expected one; else skips it. */
    void match (TokenType expected);

    /** Skips the current token when it is of that type. */
    bool matchIf (TokenType expected);

    /** Reads one token at p, advances p past it and answers its type. */
    TokenType matchNextToken();

    void skipWhitespaceAndComments();

    /** identifier, eof, literal for the three $-types; keywords and operators in single quotes. */
    static juce::String getTokenName (TokenType t);

    /** The current identifier (interned), handed over as the lexer reads on; fails with the
        mismatch when it is no identifier. */
    Identifier parseIdentifier();

    /** A number literal with an optional leading "-" (or one the caller has read already):
        Integer (32 bits; a decimal or octal one beyond the int range is a located error)
        without ".", Float with "." and "f", Double otherwise. */
    TypedValue parseLiteral (bool minusAlreadyRead = false);

    /** From the "{" of a block to the token after its matching "}", as skip() would go (a text
        that ends first is a located error); the values of the tokens inside are not kept. */
    void skipBlock();

    /** Reads the token that starts at tokenStart (the start of a token read before, in this
        text) as the current token again, with its value. */
    void rewindTo (CharPtr tokenStart);

    /** Whether a parser changed the type of the current token from what the text has. */
    bool isCurrentTokenChanged() const noexcept { return currentTokenType != lexedTokenType; }

    [[noreturn]] void throwTypeExpected();

    bool is (TokenType t) const noexcept { return currentTokenType == t; }

    /** The first byte after the current token and the whitespace after it: what the next
        token starts with, unless a comment does. */
    char getByteAfterToken() const noexcept;

    /** The interned name of the current identifier token (nothing to go by for other tokens). */
    const Identifier& getCurrentIdentifier() const noexcept { return currentIdentifier; }

    CodeLocation location;
    TokenType currentTokenType = JitTokens::eof;

    /** The value of a string literal (void for every other token). */
    juce::var currentValue;

    /** The text the current number literal's value reads as: the integer, or the floating
        value with a "." (and an "f" for a float). Made when asked for: the parsers go by the
        value, which the lexer keeps as plain numbers. */
    juce::String getLiteralText() const;

    TypeDesc currentType;
    CharPtr p;

    // Keywords or operators by their first byte (for the lexer itself).
    struct TokensByFirstByte;

private:
    Identifier currentIdentifier;

    // The tables of keywords and operators, fetched once: a look-up of the tables themselves
    // (a guarded static) in every token put their construction, and its frame, on the hot path.
    const TokensByFirstByte* keywordLists;
    const TokensByFirstByte* operatorLists;

    // The type the lexer read for the current token, which a parser may change.
    TokenType lexedTokenType = JitTokens::eof;

    // Off while a block is only measured: names and numbers are then not made.
    bool readValues = true;

    // The current number literal: Integer (literalInteger), Float or Double (literalValue, the
    // float's value for a Float; literalTextValue is the double the text of either reads). A
    // text and a var per literal cost more than the rest of its token.
    Types::ID literalType = Types::Void;
    juce::int64 literalInteger = 0;
    double literalValue = 0.0;
    double literalTextValue = 0.0;

    // Whether currentValue holds a string literal's value.
    bool holdsStringValue = false;

    // The tokens that start with a letter or a digit.
    TokenType matchWord();
    TokenType matchNumber();

    // The errors of match and matchNextToken, out of their hot paths.
    [[noreturn]] void throwMismatch (TokenType expected);
    [[noreturn]] void throwUnexpectedCharacter();

    bool readHexLiteral();
    bool readFloatingLiteral();
    bool readOctalLiteral();
    void readDecimalLiteral();
    void readStringLiteral();
    void setIntegerLiteral (juce::uint64 value, const char* end);
    void clearStringValue();
};

} // namespace ParserHelpers
} // namespace jit
} // namespace tumo
