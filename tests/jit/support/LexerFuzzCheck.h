#pragma once

// The check of the lexer's fuzz pass, shared by the test program and the libFuzzer target: reads
// every token of a text (and every literal through parseLiteral) and answers an empty string when
// the lexer behaved, else what went wrong. Behaving means: every failure is a located error
// whose position lies in the text and whose line is one of the text's lines, every token starts
// after the one before, and the last token is the end of the text.
#include "jit/parser/TokenIterator.h"

#include <cstring>

namespace tumo
{
namespace jit
{
namespace test
{

/** The bytes as they are, broken UTF-8 included (String::fromUTF8 asserts on such bytes). */
inline juce::String textFromBytes (const char* bytes, size_t size)
{
    return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + size));
}

inline juce::String checkLexerOnText (const juce::String& text)
{
    using ParserHelpers::CodeLocation;
    using ParserHelpers::TokenIterator;

    const auto start = text.getCharPointer();
    const auto* first = start.getAddress();
    const auto numBytes = std::strlen (first);
    int numLines = 1;

    for (size_t i = 0; i < numBytes; ++i)
        if (first[i] == '\n')
            ++numLines;

    auto checkError = [&] (const CodeLocation::Error& e) -> juce::String
    {
        const auto* at = e.location.getAddress();

        if (e.program.getAddress() != first)
            return "error names another program";

        if (at < first || at > first + numBytes)
            return "error position outside the text: " + e.toString();

        if (e.getLine() < 1 || e.getLine() > numLines)
            return "error line outside the text: " + e.toString();

        if (e.errorMessage.isEmpty())
            return "error without a message";

        return {};
    };

    try
    {
        TokenIterator it (start, start);
        const char* previous = nullptr;

        for (int steps = 0; ; ++steps)
        {
            const auto* at = it.location.location.getAddress();

            if (at < first || at > first + numBytes)
                return "token outside the text";

            if (previous != nullptr && at <= previous)
                return "lexer did not advance";

            if (steps > static_cast<int> (numBytes) + 1)
                return "more tokens than bytes";

            if (it.currentTokenType == JitTokens::eof)
                return at == first + numBytes ? juce::String() : juce::String ("eof before the end of the text");

            if (it.currentTokenType == JitTokens::literal || it.currentTokenType == JitTokens::minus)
            {
                TokenIterator copy (it);

                try
                {
                    copy.parseLiteral();
                }
                catch (const CodeLocation::Error& e)
                {
                    auto fault = checkError (e);

                    if (fault.isNotEmpty())
                        return fault;
                }
            }

            previous = at;
            it.skip();
        }
    }
    catch (const CodeLocation::Error& e)
    {
        return checkError (e);
    }
    catch (...)
    {
        return "an exception that is no CodeLocation::Error";
    }
}

} // namespace test
} // namespace jit
} // namespace tumo
