#include "docs/markdown/MarkdownElements.h"

namespace ovra
{
MarkdownParser::Element::Element (MarkdownParser& parentToUse)
    : linkSpans (parentToUse.currentLinks), parent (&parentToUse)
{
}

MarkdownParser::Element::~Element() = default;

juce::Component* MarkdownParser::Element::createComponent (int) { return nullptr; }
void MarkdownParser::Element::searchInContent (const juce::String&) {}
void MarkdownParser::Element::appendImageLinks (juce::Array<MarkdownLink>&) const {}
void MarkdownParser::Element::prepareLinksForHtmlExport (const juce::String&) {}

MarkdownParser::TextBlock::TextBlock (MarkdownParser& p, const juce::AttributedString& text)
    : Element (p), content (text), layout (content, 0.0f)
{
}

MarkdownParser::Comment::Comment (MarkdownParser& p, const juce::AttributedString& text)
    : Element (p), layout (text, 0.0f), content (text)
{
}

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

void MarkdownParser::Headline::appendImageLinks (juce::Array<MarkdownLink>& links) const
{
    if (imageLink.getType() != MarkdownLink::EmptyLink)
        links.add (imageLink);
}

MarkdownParser::BulletPointList::BulletPointList (MarkdownParser& p, const juce::Array<juce::AttributedString>& texts,
                                                  const juce::Array<juce::Array<LinkSpan>>& rowLinks)
    : Element (p)
{
    rows.reserve ((size_t) texts.size());

    for (int i = 0; i < texts.size(); ++i)
        rows.push_back ({ texts.getReference (i), MarkdownLayout (texts.getReference (i), 0.0f),
                          i < rowLinks.size() ? rowLinks.getReference (i) : juce::Array<LinkSpan>() });
}

juce::String MarkdownParser::BulletPointList::getPlainText() const
{
    juce::StringArray lines;

    for (const auto& row : rows)
        lines.add (row.content.getText());

    return lines.joinIntoString ("\n");
}

MarkdownParser::CodeBlock::CodeBlock (MarkdownParser& p, const juce::String& codeText, int kindToUse)
    : Element (p), code (codeText), kind (kindToUse)
{
}

MarkdownParser::CodeBlock::~CodeBlock() = default;

MarkdownParser::MarkdownTable::MarkdownTable (MarkdownParser& p, const juce::Array<TableCell>& header,
                                              const juce::Array<int>& widths, const juce::Array<juce::Array<TableCell>>& tableRows)
    : Element (p), headerCells (header), columnWidths (widths), rows (tableRows)
{
}

juce::String MarkdownParser::MarkdownTable::getPlainText() const
{
    const auto rowText = [] (const juce::Array<TableCell>& cells)
    {
        juce::StringArray texts;

        for (const auto& c : cells)
            texts.add (c.content.getText());

        return texts.joinIntoString (" | ");
    };

    juce::StringArray lines;
    lines.add (rowText (headerCells));

    for (const auto& row : rows)
        lines.add (rowText (row));

    return lines.joinIntoString ("\n");
}

void MarkdownParser::MarkdownTable::appendImageLinks (juce::Array<MarkdownLink>& links) const
{
    const auto add = [&] (const juce::Array<TableCell>& cells)
    {
        for (const auto& c : cells)
            if (c.imageLink.getType() != MarkdownLink::EmptyLink)
                links.add (c.imageLink);
    };

    add (headerCells);

    for (const auto& row : rows)
        add (row);
}

MarkdownParser::ImageElement::ImageElement (MarkdownParser& p, const juce::String& alt, const juce::String& urlText)
    : Element (p), altText (alt), imageUrl (juce::File(), urlText)
{
    LinkSpan span;
    span.valid = true;
    span.url = imageUrl;
    span.displayString = altText;
    linkSpans.add (span);
}

void MarkdownParser::ImageElement::appendImageLinks (juce::Array<MarkdownLink>& links) const { links.add (imageUrl); }

MarkdownParser::ActionButton::ActionButton (MarkdownParser& p, const juce::String& buttonText, const juce::String& buttonUrl)
    : Element (p), text (buttonText), url (buttonUrl)
{
}

MarkdownParser::ActionButton::~ActionButton()
{
    // The button goes before the look-and-feel it draws with.
    button.reset();
}

MarkdownParser::ContentFooter::ContentFooter (MarkdownParser& p, const YamlHeader& pageHeader)
    : Element (p), header (pageHeader), styleData (p.styleData)
{
}
} // namespace ovra

namespace ovra
{
// The layout's link areas go to the parser's link records (the layout lies below the parser).
template void MarkdownLayout::updateLinkAreas<juce::Array<MarkdownParser::LinkSpan>> (juce::Array<MarkdownParser::LinkSpan>&, float) const;
} // namespace ovra
