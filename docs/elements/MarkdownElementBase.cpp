#include "docs/markdown/MarkdownElements.h"

#include <cmath>
#include <string>

namespace ovra
{
float MarkdownParser::Element::sanitiseWidth (float width) noexcept
{
    return std::isfinite (width) && width > 0.0f ? width : 0.0f;
}

juce::Image MarkdownParser::Element::findLimitedImage (const MarkdownLink& link, float width) const
{
    // Not a number fails the comparison as well.
    if (parent == nullptr || ! (width <= maxImageWidth))
        return {};

    return parent->findImage (link, juce::jmax (0.0f, width));
}

juce::Font MarkdownParser::Element::getStyleFont() const
{
    const auto& style = parent->styleData;
    return style.font.withHeight (MarkdownLayout::StyleData::clampFontSize (style.fontSize));
}

float MarkdownParser::Element::getSizeUnit() const
{
    return MarkdownLayout::StyleData::clampFontSize (parent->styleData.fontSize) / 17.0f;
}

juce::String MarkdownParser::Element::getHtmlWithLinks (const juce::String& base) const
{
    const auto html = generateHtml();
    if (! html.contains ("{LINK"))
        return html;

    const auto baseFolder = juce::File::isAbsolutePath (base) ? juce::File (base) : juce::File();
    const auto remake = baseFolder != juce::File() && baseFolder.isDirectory();

    juce::StringArray addresses;

    // The placeholders stand in attributes: an address carrying a quote would end the attribute
    // and let the page write its own into the exported site.
    for (const auto& span : linkSpans)
        addresses.add (escapeHtml ((remake ? span.url.withRoot (baseFolder, true) : span.url).getHtmlPath(), true));

    // One pass over the UTF-8 bytes (the marker is ASCII, never inside a multi-byte character):
    // "{LINK" digits "}" naming a span becomes its address; anything else is copied.
    const std::string text (html.toRawUTF8());
    std::string out;
    out.reserve (text.size());
    size_t from = 0;

    for (auto at = text.find ("{LINK"); at != std::string::npos; at = text.find ("{LINK", from))
    {
        auto end = at + 5;
        juce::int64 number = 0;

        while (end < text.size() && text[end] >= '0' && text[end] <= '9' && number <= addresses.size())
            number = number * 10 + (text[end++] - '0');

        out.append (text, from, at - from);

        if (end > at + 5 && end < text.size() && text[end] == '}' && number < addresses.size())
        {
            out += addresses[(int) number].toStdString();
            from = end + 1;
        }
        else
        {
            out += text[at];
            from = at + 1;
        }
    }

    out.append (text, from, std::string::npos);
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace ovra
