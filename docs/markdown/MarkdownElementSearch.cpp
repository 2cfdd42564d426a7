#include "docs/markdown/MarkdownElements.h"

#include <vector>

namespace ovra
{
namespace
{
std::vector<juce::juce_wchar> codePoints (const juce::String& text)
{
    std::vector<juce::juce_wchar> chars;
    chars.reserve ((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());

    return chars;
}

/** Where the pattern starts in the text, overlapping starts included (Knuth-Morris-Pratt): each
    place is known after one pass, so a text of many near matches costs no more than its length. */
std::vector<bool> matchStarts (const std::vector<juce::juce_wchar>& text, const std::vector<juce::juce_wchar>& pattern)
{
    const auto n = text.size(), m = pattern.size();
    std::vector<bool> starts (n, false);
    std::vector<size_t> fallback (m, 0);

    for (size_t i = 1, k = 0; i < m; ++i)
    {
        while (k > 0 && pattern[i] != pattern[k])
            k = fallback[k - 1];

        if (pattern[i] == pattern[k])
            ++k;

        fallback[i] = k;
    }

    for (size_t i = 0, k = 0; i < n; ++i)
    {
        while (k > 0 && text[i] != pattern[k])
            k = fallback[k - 1];

        if (text[i] == pattern[k])
            ++k;

        if (k == m)
        {
            starts[i + 1 - m] = true;
            k = fallback[k - 1];
        }
    }

    return starts;
}
} // namespace

juce::Array<juce::Range<int>> MarkdownParser::Element::findOccurrences (const juce::String& text, const juce::String& searchText,
                                                                        bool countLineBreaks)
{
    juce::Array<juce::Range<int>> ranges;
    const auto pattern = codePoints (searchText);

    if (pattern.size() < 2)
        return ranges;

    const auto chars = codePoints (text);
    const auto starts = matchStarts (chars, pattern);
    const auto n = (int) pattern.size();
    int counter = 0;

    // Left to right: a match is taken and its characters skipped, so matches never overlap.
    for (size_t i = 0; i < chars.size();)
    {
        if (starts[i])
        {
            ranges.add ({ counter, counter + n });
            counter += n;
            i += (size_t) n;
            continue;
        }

        if (countLineBreaks || chars[i] != '\n')
            ++counter;

        ++i;
    }

    return ranges;
}

juce::Array<juce::Rectangle<float>> MarkdownParser::Element::findMatchBoxes (const juce::AttributedString& text, const juce::String& searchText,
                                                                            float width)
{
    juce::Array<juce::Rectangle<float>> boxes;

    if (searchText.isEmpty())
        return boxes;

    const auto ranges = findOccurrences (text.getText(), searchText, false);

    if (ranges.isEmpty())
        return boxes;

    // One layout for all matches, in text order, so that glyph indices are character indices
    // without the line breaks.
    MarkdownLayout layout (text, width, true);
    const auto numGlyphs = layout.normalText.getNumGlyphs();
    boxes.ensureStorageAllocated (ranges.size());

    for (const auto& r : ranges)
    {
        const auto start = juce::jmin (r.getStart(), numGlyphs);
        const auto end = juce::jmin (r.getEnd(), numGlyphs);

        if (end > start)
            boxes.add (layout.normalText.getBoundingBox (start, end - start, true));
    }

    return boxes;
}

void MarkdownParser::Element::highlightSearchResults (const juce::AttributedString& text, const juce::String& searchText)
{
    searchResults = findMatchBoxes (text, searchText, lastWidth);

    for (auto& r : searchResults)
        r.translate (0.0f, (float) getTopMargin());
}

void MarkdownParser::Element::drawHighlights (juce::Graphics& g, juce::Rectangle<float> area) const
{
    if (selected && parent != nullptr)
    {
        g.setColour (parent->styleData.backgroundColour.contrasting().withAlpha ((juce::uint8) 0x0c));
        const juce::Rectangle<float> band (area.getX(), area.getY() - 6.0f, juce::jmax (0.0f, area.getWidth()),
                                           juce::jmax (0.0f, area.getHeight() + 12.0f));

        if (! band.isEmpty())
            g.fillRoundedRectangle (band, 3.0f);
    }

    drawSearchResults (g, area);
}

void MarkdownParser::Element::drawSearchResults (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x7f));

    // Only the boxes in the clip: a block may hold many thousands, and one far out (a match at the
    // end of a very long word) would overflow the rasteriser's fixed-point coordinates.
    const auto clip = g.getClipBounds().toFloat().expanded (4.0f);

    for (const auto& r : searchResults)
    {
        const auto box = r.translated (area.getX(), area.getY());

        if (! box.intersects (clip))
            continue;

        g.fillRoundedRectangle (box, 3.0f);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
    }
}
} // namespace ovra
