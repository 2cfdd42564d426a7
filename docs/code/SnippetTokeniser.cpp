#include "docs/code/SnippetTokeniser.h"

namespace ovra
{
int MarkdownParser::SnippetTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    if (source.nextChar() == '{')
    {
        source.skipToEndOfLine();
        return content;
    }

    return normal;
}

juce::CodeEditorComponent::ColourScheme MarkdownParser::SnippetTokeniser::getDefaultColourScheme()
{
    juce::CodeEditorComponent::ColourScheme scheme;
    scheme.set ("normal", juce::Colour (0xffaaaaaa));
    scheme.set ("content", juce::Colour (0xff555555));
    return scheme;
}
} // namespace ovra
