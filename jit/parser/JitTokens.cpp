/*
 * Gives the text and the length of a token type from two constant tables indexed by the
 * enumerator. The lengths are counted from the texts during compilation, so a changed text needs
 * no second edit.
 */
#include "jit/parser/JitTokens.h"

namespace tumo
{
namespace jit
{

namespace
{
// Indexed by JitTokens::Type; the static_assert below keeps the two in step.
constexpr const char* jitTokenTexts[] = {
    "$eof", "$identifier", "$literal",

    "int", "float", "double", "bool", "void", "auto", "block", "true", "false", "const", "class",
    "struct", "static", "public", "private", "namespace", "using", "return", "break", "continue",
    "if", "else", "for", "dyn", "span", "wrap",

    ";", ".", ",", "(", ")", "{", "}", "[", "]", "::", ":", "?", "===", "==", "=", "!==", "!=",
    "!", "+=", "++", "+", "-=", "--", "-", "*=", "*", "/=", "/", "%=", "%", "^=", "^", "&=",
    "&&", "&", "|=", "||", "|", "<<=", "<=", "<<", "<", ">>>", ">>=", ">>", ">=", ">",
};

// Only the count is checked: two swapped texts would still compile, and the lexer would then take
// one token for the other.
static_assert (sizeof (jitTokenTexts) / sizeof (jitTokenTexts[0]) == JitTokens::numTokenTypes,
               "one text per token type");
static_assert (JitTokens::lastKeyword - JitTokens::firstKeyword + 1 == 26, "26 keywords");
static_assert (JitTokens::lastOperator - JitTokens::firstOperator + 1 == 47, "47 operators");

// The lexer compares every word and operator with these texts; their lengths are known here.
struct JitTokenLengths
{
    // Before C++20 a constexpr constructor must initialise every member, hence the zeroed array.
    constexpr JitTokenLengths() : lengths()
    {
        for (int t = 0; t < JitTokens::numTokenTypes; ++t)
        {
            // The longest text, "$identifier", gives 11, well within eight bits.
            uint8_t n = 0;

            while (jitTokenTexts[t][n] != 0)
                ++n;

            lengths[t] = n;
        }
    }

    uint8_t lengths[JitTokens::numTokenTypes];
};

constexpr JitTokenLengths jitTokenLengths;
} // namespace

const char* JitTokens::getTokenText (Type t) noexcept
{
    // numTokenTypes itself is one past the table, so it gets the empty text, and length 0 below.
    return t < numTokenTypes ? jitTokenTexts[t] : "";
}

size_t JitTokens::getTokenLength (Type t) noexcept
{
    return t < numTokenTypes ? jitTokenLengths.lengths[t] : 0;
}

} // namespace jit
} // namespace tumo
