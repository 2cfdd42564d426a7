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

namespace
{
/** The runs of the text as HTML, where the link with index i of links (character ranges in text
    order) becomes the placeholder linkCounter + i. An underlined run is cut at the links' ends:
    JUCE merges equal adjacent runs, so two links side by side arrive as one run, and each must
    keep its own anchor. Underlined characters outside every link are plain text. Linear in the
    text and the links. */
juce::String styledTextToHtml (const juce::AttributedString& styledText, int& linkCounter, const juce::Array<juce::Range<int>>& links)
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
    static const auto codeFaceName = MarkdownParser::getCodeFont().getTypefaceName();

    // Characters by index: juce::String::substring walks from the start each time.
    const auto characters = text.getText().toUTF32();
    const auto numCharacters = (int) characters.length();

    const auto piece = [&] (int start, int end) {
        start = juce::jlimit (0, numCharacters, start);
        end = juce::jlimit (start, numCharacters, end);
        return escaped (juce::String (characters + start, characters + end), false, true);
    };

    juce::MemoryOutputStream html;
    int nextLink = 0;

    for (int i = 0; i < text.getNumAttributes(); ++i)
    {
        const auto& attribute = text.getAttribute (i);
        const auto& font = attribute.font;
        const auto runStart = attribute.range.getStart();
        const auto runEnd = attribute.range.getEnd();

        if (font.isUnderlined())
        {
            for (auto at = runStart; at < runEnd;)
            {
                while (nextLink < links.size() && links.getReference (nextLink).getEnd() <= at)
                    ++nextLink;

                if (nextLink < links.size() && links.getReference (nextLink).getStart() <= at)
                {
                    const auto end = juce::jmin (runEnd, links.getReference (nextLink).getEnd());
                    html << MarkdownParser::writeHtmlElement (piece (at, end), "a",
                                                              "href=\"{LINK" + juce::String (linkCounter + nextLink) + "}\"");
                    at = end;
                }
                else
                {
                    const auto end = nextLink < links.size() ? juce::jmin (runEnd, links.getReference (nextLink).getStart()) : runEnd;
                    html << piece (at, end);
                    at = end;
                }
            }

            continue;
        }

        const auto content = piece (runStart, runEnd);

        if (font.getTypefaceStyle().contains ("Bold"))
            html << MarkdownParser::writeHtmlElement (content, "b");
        else if (font.isItalic())
            html << MarkdownParser::writeHtmlElement (content, "i");
        else if (font.getTypefaceName() == codeFaceName)
            html << MarkdownParser::writeHtmlElement (content, "code");
        else
            html << content;
    }

    linkCounter += links.size();
    return html.toString();
}
} // namespace

juce::String MarkdownParser::createHtmlFromStyledText (const juce::AttributedString& text, int& linkCounter)
{
    // Without the parser's links, every underlined run stands for one.
    juce::Array<juce::Range<int>> runs;

    for (int i = 0; i < text.getNumAttributes(); ++i)
        if (text.getAttribute (i).font.isUnderlined())
            runs.add (text.getAttribute (i).range);

    return styledTextToHtml (text, linkCounter, runs);
}

juce::String MarkdownParser::createHtmlFromStyledText (const juce::AttributedString& text, int& linkCounter,
                                                       const juce::Array<LinkSpan>& links)
{
    juce::Array<juce::Range<int>> ranges;
    ranges.ensureStorageAllocated (links.size());

    for (const auto& link : links)
        ranges.add (link.urlRange);

    return styledTextToHtml (text, linkCounter, ranges);
}
} // namespace ovra
