#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
/** The scanning rules of script text, over any character source with the iterator operations of
    juce::CodeDocument::Iterator (peekNextChar, nextChar, skip, skipWhitespace, skipToEndOfLine).
    Numbers, quoted strings, comments and '#' lines read as JUCE's C++ reader reads them; words are
    looked up in the script language's own keyword lists. Holds no state. */
struct JavascriptTokeniserFunctions
{
    /** Whether the first length characters of token are a keyword of that length (2 to 16; the
        last list serves 8 to 16). Exact case. */
    static bool isReservedKeyword (const juce::String::CharPointerType token, int tokenLength) noexcept;

    static bool isReservedKeyword (const juce::String& word) noexcept
    {
        return isReservedKeyword (word.getCharPointer(), word.length());
    }

    static bool isIdentifierStart (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetter (c) || c == '_' || c == '@';
    }

    static bool isIdentifierBody (juce::juce_wchar c) noexcept
    {
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '@';
    }

    /** Reads a word to its end; only its first 20 characters are compared, and only words of 2
        to 16 characters can be keywords. */
    template <typename Iterator>
    static int parseIdentifier (Iterator& source) noexcept;

    /** Skips white space and consumes exactly one token; returns its type number (0 to 10). At the
        end of the text it returns 0 and consumes nothing more. */
    template <typename Iterator>
    static int readNextToken (Iterator& source);
};

/** Colours script text (and JSON, which is script text) in the code views: documents' code
    examples, the JSON editor, the Lottie development component and the script editor. Holds no
    state; each view owns its own. Message thread only. */
class JavascriptTokeniser : public juce::CodeTokeniser
{
public:
    /** The type numbers are the indexes into getDefaultColourScheme's entries. */
    enum TokenType
    {
        tokenType_error = 0,
        tokenType_comment,
        tokenType_keyword,
        tokenType_operator,
        tokenType_identifier,
        tokenType_integer,
        tokenType_float,
        tokenType_string,
        tokenType_bracket,
        tokenType_punctuation,
        tokenType_preprocessor
    };

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};

//==============================================================================
template <typename Iterator>
int JavascriptTokeniserFunctions::parseIdentifier (Iterator& source) noexcept
{
    constexpr int keptLength = 20;
    juce::String::CharPointerType::CharType kept[keptLength * 4 + 4] = {};
    juce::String::CharPointerType writer (kept);
    int tokenLength = 0;

    while (isIdentifierBody (source.peekNextChar()))
    {
        const auto c = source.nextChar();

        if (tokenLength < keptLength)
            writer.write (c);

        ++tokenLength;
    }

    writer.writeNull();

    if (tokenLength >= 2 && tokenLength <= 16
        && isReservedKeyword (juce::String::CharPointerType (kept), tokenLength))
        return JavascriptTokeniser::tokenType_keyword;

    return JavascriptTokeniser::tokenType_identifier;
}

template <typename Iterator>
int JavascriptTokeniserFunctions::readNextToken (Iterator& source)
{
    using Cpp = juce::CppTokeniserFunctions;

    // The number, string, comment and line rules are JUCE's, and so are their type numbers.
    static_assert ((int) JavascriptTokeniser::tokenType_integer == (int) juce::CPlusPlusCodeTokeniser::tokenType_integer
                   && (int) JavascriptTokeniser::tokenType_float == (int) juce::CPlusPlusCodeTokeniser::tokenType_float
                   && (int) JavascriptTokeniser::tokenType_error == (int) juce::CPlusPlusCodeTokeniser::tokenType_error);

    source.skipWhitespace();
    const auto c = source.peekNextChar();

    switch (c)
    {
        case 0:
            return JavascriptTokeniser::tokenType_error;

        case '"':
        case '\'':
            Cpp::skipQuotedString (source);
            return JavascriptTokeniser::tokenType_string;

        case '#':
            Cpp::skipPreprocessorLine (source);
            return JavascriptTokeniser::tokenType_preprocessor;

        case '(': case ')': case '[': case ']': case '{': case '}':
            source.skip();
            return JavascriptTokeniser::tokenType_bracket;

        case ',': case ':': case ';':
            source.skip();
            return JavascriptTokeniser::tokenType_punctuation;

        case '?': case '~':
            source.skip();
            return JavascriptTokeniser::tokenType_operator;

        case '+':
            source.skip();
            Cpp::skipIfNextCharMatches (source, '+', '=');
            return JavascriptTokeniser::tokenType_operator;

        case '-':
        {
            source.skip();
            const auto number = Cpp::parseNumber (source);

            if (number != JavascriptTokeniser::tokenType_error)
                return number;

            Cpp::skipIfNextCharMatches (source, '-', '=');
            return JavascriptTokeniser::tokenType_operator;
        }

        case '*': case '%': case '=': case '!':
            source.skip();
            Cpp::skipIfNextCharMatches (source, '=');
            return JavascriptTokeniser::tokenType_operator;

        case '<': case '>': case '|': case '&': case '^':
            source.skip();
            Cpp::skipIfNextCharMatches (source, c);
            Cpp::skipIfNextCharMatches (source, '=');
            return JavascriptTokeniser::tokenType_operator;

        case '/':
        {
            source.skip();
            const auto next = source.peekNextChar();

            if (next == '/')
            {
                source.skipToEndOfLine();
                return JavascriptTokeniser::tokenType_comment;
            }

            if (next == '*')
            {
                source.skip();
                Cpp::skipComment (source);
                return JavascriptTokeniser::tokenType_comment;
            }

            Cpp::skipIfNextCharMatches (source, '=');
            return JavascriptTokeniser::tokenType_operator;
        }

        case '.': case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
        {
            const auto number = Cpp::parseNumber (source);

            if (number != JavascriptTokeniser::tokenType_error)
                return number;

            source.skip();
            return c == '.' ? JavascriptTokeniser::tokenType_punctuation : JavascriptTokeniser::tokenType_error;
        }

        default:
            if (isIdentifierStart (c))
                return parseIdentifier (source);

            source.skip();
            return JavascriptTokeniser::tokenType_error;
    }
}
} // namespace ovra
