#pragma once

#include "docs/markdown/MarkdownParser.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace ovra
{
/** Colours the "snippet" listings of documents: a line that starts with "{" is content (a
    placeholder the reader fills in) from there to its end, every other character is a plain token
    of its own. Holds no state; each code view owns its own. Message thread only. */
class MarkdownParser::SnippetTokeniser : public juce::CodeTokeniser
{
public:
    enum TokenType
    {
        normal = 0,
        content
    };

    int readNextToken (juce::CodeDocument::Iterator& source) override;
    juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;
};
} // namespace ovra
