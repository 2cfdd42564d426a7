#include "devtools/JavascriptTokeniser.h"

namespace ovra
{
namespace
{
// The token numbers of JUCE's C++ reader, which reads everything but words the same way.
static_assert ((int) JavascriptTokeniser::tokenType_keyword == (int) juce::CPlusPlusCodeTokeniser::tokenType_keyword
               && (int) JavascriptTokeniser::tokenType_punctuation == (int) juce::CPlusPlusCodeTokeniser::tokenType_punctuation);
} // namespace

bool JavascriptTokeniser::isReservedKeyword (const juce::String& word) noexcept
{
    static const char* const keywords[] = { "var",      "reg",       "const",  "local",  "global", "function", "inline",
                                            "namespace", "return",   "if",     "else",   "for",    "while",    "do",
                                            "break",    "continue",  "switch", "case",   "default", "new",     "delete",
                                            "typeof",   "instanceof", "in",    "this",   "true",   "false",    "null",
                                            "undefined", "try",      "catch",  "throw",  "let",    "void" };

    for (auto* k : keywords)
        if (word == k)
            return true;

    return false;
}

int JavascriptTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    source.skipWhitespace();
    const auto first = source.peekNextChar();

    if (juce::CppTokeniserFunctions::isIdentifierStart (first) || first == '$')
    {
        juce::String word;

        // Words longer than any keyword are read to their end but never compared.
        while (juce::CppTokeniserFunctions::isIdentifierBody (source.peekNextChar()) || source.peekNextChar() == '$')
        {
            const auto c = source.nextChar();

            if (word.length() < 16)
                word += juce::String::charToString (c);
        }

        return isReservedKeyword (word) ? tokenType_keyword : tokenType_identifier;
    }

    if (first == '#')
    {
        // No preprocessor in script text: a lone character the reader does not know.
        source.skip();
        return tokenType_error;
    }

    return juce::CppTokeniserFunctions::readNextToken (source);
}

juce::CodeEditorComponent::ColourScheme JavascriptTokeniser::getDefaultColourScheme()
{
    struct Type
    {
        const char* name;
        juce::uint32 colour;
    };

    // Light colours for the editors' dark backgrounds, in the order of TokenType.
    const Type types[] = { { "Error", 0xffbb3333 },       { "Comment", 0xff77aa77 },     { "Keyword", 0xffbbbbff },
                           { "Operator", 0xffcccccc },    { "Identifier", 0xffdddddd },  { "Integer", 0xffddaadd },
                           { "Float", 0xffeeaa00 },       { "String", 0xffdd9966 },      { "Bracket", 0xffffffff },
                           { "Punctuation", 0xffcccccc } };

    juce::CodeEditorComponent::ColourScheme cs;

    for (auto& t : types)
        cs.set (t.name, juce::Colour (t.colour));

    return cs;
}
} // namespace ovra
