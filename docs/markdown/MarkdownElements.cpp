/*
 * Constructors for the element base and three text kinds, each of which copies its styled text and
 * prepares a layout at width 0, plus empty defaults for the optional hooks.
 */
#include "docs/markdown/MarkdownElements.h"

namespace ovra
{
// The links are copied at construction, so currentLinks must already hold this block's links by
// then.
MarkdownParser::Element::Element (MarkdownParser& parentToUse)
    : linkSpans (parentToUse.currentLinks), parent (&parentToUse)
{
}

MarkdownParser::Element::~Element() = default;

juce::Component* MarkdownParser::Element::createComponent (int) { return nullptr; }
void MarkdownParser::Element::searchInContent (const juce::String&) {}
void MarkdownParser::Element::appendImageLinks (juce::Array<MarkdownLink>&) const {}

MarkdownParser::TextBlock::TextBlock (MarkdownParser& p, const juce::AttributedString& text)
    : Element (p), content (text), layout (content, 0.0f)
{
}

// The layout is declared before content, so it has to be built from the parameter; content is not
// yet constructed at that point.
MarkdownParser::Comment::Comment (MarkdownParser& p, const juce::AttributedString& text)
    : Element (p), layout (text, 0.0f), content (text)
{
}

// "My Title (2)" gives the anchor "#my-title-(2)": punctuation stays, and equal headlines get
// equal anchors.
MarkdownParser::Headline::Headline (MarkdownParser& p, int levelToUse, const juce::String& imageLinkText,
                                    const juce::AttributedString& text, bool first)
    : Element (p),
      content (text),
      layout (content, 0.0f),
      level (levelToUse),
      isFirst (first),
      imageLink (juce::File(), imageLinkText),
      anchorText ("#" + text.getText().toLowerCase().replaceCharacter (' ', '-'))
{
}

} // namespace ovra

namespace ovra
{
// The layout's link areas go to the parser's link records (the layout lies below the parser).
template void MarkdownLayout::updateLinkAreas<juce::Array<MarkdownParser::LinkSpan>> (juce::Array<MarkdownParser::LinkSpan>&, float) const;
} // namespace ovra
