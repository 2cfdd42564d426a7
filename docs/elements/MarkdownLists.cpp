/*
 * Lays out, paints, searches and exports bullet and numbered lists, which share their rows and
 * differ in the marker and the plain text. getHeightForWidth wraps the rows and stores their
 * heights; painting and searching step down the list by those heights, so a layout has to come
 * first. Links are held per row and copied into linkSpans in row order, the order in which the
 * HTML numbers them.
 */
#include "docs/elements/ElementGeometry.h"
#include "docs/markdown/MarkdownElements.h"

namespace ovra
{
MarkdownParser::BulletPointList::BulletPointList (MarkdownParser& p, const juce::Array<juce::AttributedString>& texts,
                                                  const juce::Array<juce::Array<LinkSpan>>& rowLinks)
    : Element (p)
{
    rows.reserve ((size_t) texts.size());
    linkSpans.clearQuick();

    for (int i = 0; i < texts.size(); ++i)
    {
        // The layout at width 0 only fills the place until getHeightForWidth makes the real one. A
        // row past the end of rowLinks gets no links.
        rows.push_back ({ texts.getReference (i), MarkdownLayout (texts.getReference (i), 0.0f),
                          i < rowLinks.size() ? rowLinks.getReference (i) : juce::Array<LinkSpan>() });
        linkSpans.addArray (rows.back().links);
    }
}

// getSizeUnit is the clamped font size over 17, so this is 1.2 times the font size: 24 at size 20.
float MarkdownParser::BulletPointList::getIndent() const { return 1.2f * getSizeUnit() * 17.0f; }

float MarkdownParser::BulletPointList::getHeightForWidth (float width)
{
    width = sanitiseWidth (width);

    // Heights are kept by width alone: lastLayoutWidth has to differ for the rows to be wrapped
    // again.
    if (width == lastLayoutWidth)
        return lastLayoutHeight;

    lastLayoutWidth = width;
    const auto indent = getIndent();
    float height = 0.0f;
    linkSpans.clearQuick();

    for (auto& row : rows)
    {
        // The text wraps in what the indent leaves; a list narrower than its indent gets width 0,
        // not a negative one.
        row.layout = MarkdownLayout (row.content, sanitiseWidth (width - indent));
        row.height = row.layout.getHeight();
        row.layout.addXOffset (indent);
        row.layout.styleData = parent->styleData;

        height += rowGap;
        // At this point height holds the rows before and this row's gap, but not the row itself,
        // so the links are placed from the row's top. Adding row.height earlier would move them
        // down by a row.
        row.layout.updateLinkAreas (row.links, (float) getTopMargin() + height + topPadding);
        height += row.height;
        linkSpans.addArray (row.links);
    }

    lastLayoutHeight = 2.0f * topPadding + height;
    return lastLayoutHeight;
}

void MarkdownParser::BulletPointList::drawRows (juce::Graphics& g, juce::Rectangle<float> area, bool numbered)
{
    using namespace elementGeometry;

    drawHighlights (g, area);
    takeTop (area, topPadding);

    const auto& style = parent->styleData;
    const auto font = numbered ? style.getBoldFont() : getStyleFont();
    const auto colour = numbered ? style.textColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (style.textColour.getAlpha() * 0.8f)))
                                 : style.textColour;
    const auto clip = g.getClipBounds().toFloat();
    int number = 1;

    for (auto& row : rows)
    {
        takeTop (area, rowGap);
        // Read after the gap and before the row is taken off, so this is the row's top. Rows past
        // the end of the area get height 0.
        const auto rowTop = area.getY();
        const auto rowHeight = juce::jmin (row.height, area.getHeight());
        takeTop (area, rowHeight);

        // Rows outside what is being painted cost no glyph work (a list may have thousands).
        const juce::Rectangle<float> rowArea (area.getX(), rowTop - font.getHeight(), area.getWidth(), rowHeight + 2.0f * font.getHeight());

        // The marker's box starts a font height above the row's top, which is why rowArea reaches
        // beyond the row.
        if (rowArea.intersects (clip))
        {
            g.setFont (font);
            g.setColour (colour);

            if (numbered)
                g.drawText (juce::String (number) + ".", juce::Rectangle<float> (area.getX() + 5.0f, rowTop + 3.0f - font.getHeight(), area.getWidth(), rowHeight),
                            juce::Justification::topLeft, true);
            else
                g.drawText (juce::String::fromUTF8 (" \xe2\x80\xa2 "), juce::Rectangle<float> (area.getX(), rowTop - font.getHeight(), area.getWidth(), rowHeight),
                            juce::Justification::topLeft, true);

            row.layout.drawAt (g, { area.getX(), rowTop });
        }

        // Skipped rows count too, so a list painted from its middle keeps its numbers.
        ++number;
    }
}

void MarkdownParser::BulletPointList::draw (juce::Graphics& g, juce::Rectangle<float> area) { drawRows (g, area, false); }
void MarkdownParser::EnumerationList::draw (juce::Graphics& g, juce::Rectangle<float> area) { drawRows (g, area, true); }

// highlightSearchResults leaves one row's boxes in searchResults, overwriting the row before. They
// are therefore moved to the row's place and gathered in found, which replaces searchResults at
// the end.
void MarkdownParser::BulletPointList::searchInContent (const juce::String& searchText)
{
    juce::Array<juce::Rectangle<float>> found;
    const auto indent = getIndent();
    auto y = rowGap;

    for (const auto& row : rows)
    {
        highlightSearchResults (row.content, searchText);

        for (const auto& r : searchResults)
        {
            const auto moved = r.translated (indent, y);

            if (moved.getWidth() > 0.0f && moved.getHeight() > 0.0f)
                found.add (moved);
        }

        y += row.height + rowGap;
    }

    searchResults.swapWith (found);
}

juce::String MarkdownParser::BulletPointList::getPlainText() const
{
    juce::MemoryOutputStream text;

    for (const auto& row : rows)
        text << "- " << row.content.getText() << "\n";

    return text.toString();
}

juce::String MarkdownParser::EnumerationList::getPlainText() const
{
    juce::MemoryOutputStream text;
    int number = 1;

    for (const auto& row : rows)
        text << juce::String (number++) << ". " << row.content.getText() << "\n";

    return text.toString();
}

juce::String MarkdownParser::BulletPointList::generateHtml() const
{
    juce::MemoryOutputStream items;
    // Runs on over all rows: after a row with two links the next one starts at 2, its first link's
    // index in linkSpans.
    int linkCounter = 0;

    for (const auto& row : rows)
        items << writeHtmlElement (createHtmlFromStyledText (row.content, linkCounter, row.links), "li");

    return writeHtmlElement (items.toString(), getListTag());
}
} // namespace ovra
