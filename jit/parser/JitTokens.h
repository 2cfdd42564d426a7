#pragma once

#include <cstddef>
#include <cstdint>

namespace tumo
{
namespace jit
{

/** The token types of the language. Tokens are compared by these enumerators, never by text;
    getTokenText gives each type's text ("$eof", "$identifier", "$literal", a keyword or an
    operator). */
namespace JitTokens
{
enum Type : uint8_t
{
    eof,
    identifier,
    literal,

    // Keywords, in the order of the keyword table.
    int_, float_, double_, bool_, void_, auto_, block_, true_, false_, const_, class_, struct_,
    static_, public_, private_, namespace_, using_, return_, break_, continue_, if_, else_, for_,
    dyn_, span_, wrap_,

    // Operators and punctuation, in the order the lexer tries them (a longer operator before
    // each of its prefixes).
    semicolon, dot, comma, openParen, closeParen, openBrace, closeBrace, openBracket, closeBracket,
    doubleColon, colon, question, typeEquals, equals, assign, typeNotEquals, notEquals, logicalNot,
    plusEquals, plusplus, plus, minusEquals, minusminus, minus, timesEquals, times, divideEquals,
    divide, moduloEquals, modulo, xorEquals, bitwiseXor, andEquals, logicalAnd, bitwiseAnd,
    orEquals, logicalOr, bitwiseOr, leftShiftEquals, lessThanOrEqual, leftShift, lessThan,
    rightShiftUnsigned, rightShiftEquals, rightShift, greaterThanOrEqual, greaterThan,

    numTokenTypes
};

constexpr Type firstKeyword = int_;
constexpr Type lastKeyword = wrap_;
constexpr Type firstOperator = semicolon;
constexpr Type lastOperator = greaterThan;

/** The text of a token type. */
const char* getTokenText (Type t) noexcept;

/** The length of getTokenText (t). */
size_t getTokenLength (Type t) noexcept;
} // namespace JitTokens

using TokenType = JitTokens::Type;

} // namespace jit
} // namespace tumo
