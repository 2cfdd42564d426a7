#include "docs/markdown/MarkdownParser.h"

#include "vq_core/fonts/EmbeddedFonts.h"
#include "vq_core/util/OutsideText.h"

namespace ovra
{
namespace
{
/** One pass over the UTF-8 bytes (the marked characters are ASCII, which never occur inside a
    multi-byte character): appending to a juce::String character by character grows it one step at
    a time, which a long page text turns quadratic. */
juce::String escaped (const juce::String& text, bool insideAttribute, bool lineBreaks)
{
    std::string html;
    const auto* utf8 = text.toRawUTF8();
    const auto size = text.getNumBytesAsUTF8();
    html.reserve (size + size / 8);

    for (size_t i = 0; i < size; ++i)
    {
        switch (const auto c = utf8[i])
        {
            case '&': html += "&amp;"; break;
            case '<': html += "&lt;"; break;
            case '>': html += "&gt;"; break;
            case '"': html += insideAttribute ? "&quot;" : "\""; break;
            case '\n': html += lineBreaks ? "<br>" : "\n"; break;
            default: html += c; break;
        }
    }

    return juce::String::fromUTF8 (html.data(), (int) html.size());
}
} // namespace

juce::String MarkdownParser::escapeHtml (const juce::String& text, bool insideAttribute)
{
    return escaped (text, insideAttribute, false);
}

juce::String MarkdownParser::writeHtmlElement (const juce::String& content, const juce::String& tag, const juce::String& attributes)
{
    juce::String html;
    html << "<" << tag;

    if (attributes.isNotEmpty())
        html << " " << attributes;

    html << ">" << content << "</" << tag << ">\n";
    return html;
}

juce::String MarkdownParser::getAttributeText (const juce::AttributedString& text, int attributeIndex)
{
    if (! juce::isPositiveAndBelow (attributeIndex, text.getNumAttributes()))
        return {};

    const auto range = text.getAttribute (attributeIndex).range;
    return escaped (text.getText().substring (range.getStart(), range.getEnd()), false, true);
}

juce::String MarkdownParser::createHtmlFromStyledText (const juce::AttributedString& styledText, int& linkCounter)
{
    // The runs' text may be made of bytes never decoded (a page handed over as it is), and the
    // walks over broken UTF-8 read past its end: such a text is repaired once, its runs kept.
    juce::AttributedString repairedCopy;
    const auto* source = &styledText;

    if (const auto repairedText = OutsideText::repaired (styledText.getText());
        repairedText.toRawUTF8() != styledText.getText().toRawUTF8()) // the same text when it needed no repair
    {
        repairedCopy = styledText;
        repairedCopy.setText (repairedText);
        source = &repairedCopy;
    }

    const auto& text = *source;

    // The face the code runs are set in, by name: the parser makes each code run from it anew.
    static const auto codeFaceName = getCodeFont().getTypefaceName();

    juce::MemoryOutputStream html;

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& font = text.getAttribute (i).font;
        const auto content = getAttributeText (text, i);

        if (font.isUnderlined())
            html << writeHtmlElement (content, "a", "href=\"{LINK" + juce::String (linkCounter++) + "}\"");
        else if (font.getTypefaceStyle().contains ("Bold"))
            html << writeHtmlElement (content, "b");
        else if (font.isItalic())
            html << writeHtmlElement (content, "i");
        else if (font.getTypefaceName() == codeFaceName)
            html << writeHtmlElement (content, "code");
        else
            html << content;
    }

    return html.toString();
}
} // namespace ovra
