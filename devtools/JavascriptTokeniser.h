#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
/** Colours script text (and JSON, which is script text) in the code editors: keywords, literals,
    strings, comments, brackets, operators and identifiers, for a dark background. Only the token
    kinds of the scripting language; it knows no API names. Message thread only. */
class JavascriptTokeniser : public juce::CodeTokeniser
{
public:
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
        tokenType_punctuation
    };

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

    /** Whether the word is one of the language's reserved words. */
    static bool isReservedKeyword (const juce::String& word) noexcept;
};
} // namespace ovra
