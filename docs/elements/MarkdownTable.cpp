/*
 * Lays out, paints, searches and exports a table of one header row and its body rows.
 * getHeightForWidth sends the header and then the rows through layoutRow, which gives the cells
 * their column, wrapped text or picture, and the row its height. Painting and searching rebuild
 * the row positions from those heights, so they need a layout first. Links are gathered header
 * first, then row by row, which is also the order in which the HTML numbers them.
 */
#include "docs/elements/ElementGeometry.h"
#include "docs/markdown/MarkdownElements.h"

namespace ovra
{
namespace
{
/** Each cell's place in its row and its column's width entry (0 past the entries). */
void numberCells (juce::Array<MarkdownParser::TableCell>& cells, const juce::Array<int>& widths)
{
    for (int i = 0; i < cells.size(); ++i)
    {
        auto& c = cells.getReference (i);
        c.index = i;
        // The array gives 0 for an index past its end, so a cell without a column entry is laid
        // out at no width.
        c.length = widths[i];
        c.area = {};
        c.layout = MarkdownLayout();
    }
}

// A column length above this is a fixed width in pixels with the base added, 100120 being 120
// pixels. Other lengths are shares of the table's width.
constexpr int fixedWidthBase = 100000;
} // namespace

MarkdownParser::MarkdownTable::MarkdownTable (MarkdownParser& p, const juce::Array<TableCell>& header,
                                              const juce::Array<int>& widths, const juce::Array<juce::Array<TableCell>>& tableRows)
    : Element (p), headerCells (header), columnWidths (widths), rows (tableRows)
{
    numberCells (headerCells, columnWidths);
    linkSpans.clearQuick();

    for (const auto& c : headerCells)
        linkSpans.addArray (c.linkSpans);

    rows.minimiseStorageOverheads();
    // Runs parallel to rows: entry r holds the measures of row r, and the layout, painting and
    // search index both with the same number.
    rowMetrics.resize ((size_t) rows.size());

    for (int r = 0; r < rows.size(); ++r)
    {
        rows.getReference (r).minimiseStorageOverheads();
        numberCells (rows.getReference (r), columnWidths);
        rowMetrics[(size_t) r].rowIndex = r;

        for (const auto& c : rows.getReference (r))
            linkSpans.addArray (c.linkSpans);
    }
}

// Lays out one row and adds its height to y, which on entry is the height of the rows before it.
// Cell positions are relative to the row's own strip, so painting can place the row anywhere; the
// link areas take y in as well.
void MarkdownParser::MarkdownTable::layoutRow (juce::Array<TableCell>& cells, RowMetrics& metrics, float width, float& y)
{
    const auto padding = metrics.padding;
    metrics.rowHeight = 0.0f;
    metrics.totalLength = 0;

    // Only shares are summed. With lengths 1 and 3 in a width of 400 the sum is 4 and the columns
    // become 100 and 300.
    for (const auto& c : cells)
        if (c.length <= fixedWidthBase)
            metrics.totalLength += juce::jmax (0, c.length);

    float x = 0.0f;

    for (auto& c : cells)
    {
        float cellWidth = 0.0f;

        // When the shares add up to 0 these cells keep width 0, which also avoids a division by
        // zero.
        if (c.length > fixedWidthBase)
            cellWidth = (float) (c.length - fixedWidthBase);
        else if (metrics.totalLength >= 1)
            cellWidth = (float) juce::jmax (0, c.length) / (float) metrics.totalLength * width;

        // A column narrower than its padding lays out at no width rather than a negative one.
        const auto contentWidth = juce::jmax (0.0f, cellWidth - 2.0f * padding);
        c.layout = MarkdownLayout (c.content, contentWidth);
        c.layout.styleData = parent->styleData;
        // Cleared first, as drawRow tells picture cells from text cells by this image: one left
        // from an earlier layout would hide the text or show at the old size.
        c.img = {};

        float contentHeight = 0.0f;

        // Text wins over a picture: the image link is looked up only for a cell without text.
        if (c.content.getText().isNotEmpty())
            contentHeight = c.layout.getHeight();
        else
        {
            // The width may be negative in a narrow column; findLimitedImage raises it to 0.
            c.img = findLimitedImage (c.imageLink, contentWidth - 4.0f);
            contentHeight = c.img.isValid() ? (float) c.img.getHeight() : 0.0f;
        }

        metrics.rowHeight = juce::jmax (metrics.rowHeight, 2.0f * padding + contentHeight);

        // The text is later drawn at the strip's corner, so the layout itself carries the way into
        // its column. searchInContent repeats these two offsets and has to change with them.
        c.layout.addYOffset (2.0f * padding + 10.0f);
        c.layout.addXOffset (x + padding);
        c.layout.updateLinkAreas (c.linkSpans, 2.0f * padding + y);

        c.area = { x, 0.0f, cellWidth, metrics.rowHeight };
        x += cellWidth;
    }

    y += metrics.rowHeight;
}

float MarkdownParser::MarkdownTable::getHeightForWidth (float width)
{
    width = sanitiseWidth (width);

    if (width == lastLayoutWidth)
        return lastLayoutHeight;

    lastLayoutWidth = width;
    // height starts with the 10 above and 10 below that draw takes off again, while y counts rows
    // alone. A header of 40 and two rows of 30 give a height of 120, with y at 0, 40 and 70 as the
    // rows begin.
    float height = 20.0f, y = 0.0f;
    // Rebuilt from the cells, whose links layoutRow has just given new areas; the copies from the
    // last layout would point to old places.
    linkSpans.clearQuick();

    const auto addLinks = [this] (const juce::Array<TableCell>& cells)
    {
        for (const auto& c : cells)
            linkSpans.addArray (c.linkSpans);
    };

    layoutRow (headerCells, headerMetrics, width, y);
    addLinks (headerCells);
    height += headerMetrics.rowHeight;

    for (int r = 0; r < rows.size(); ++r)
    {
        auto& metrics = rowMetrics[(size_t) r];
        layoutRow (rows.getReference (r), metrics, width, y);
        addLinks (rows.getReference (r));
        height += metrics.rowHeight;
    }

    lastLayoutHeight = height;
    return height;
}

void MarkdownParser::MarkdownTable::drawRow (juce::Graphics& g, const juce::Array<TableCell>& cells, juce::Rectangle<float> strip) const
{
    const auto clip = g.getClipBounds();

    for (const auto& c : cells)
    {
        if (! c.img.isValid())
        {
            // Each cell inside its own column: a long word would draw over the next one.
            const juce::Graphics::ScopedSaveState state (g);
            // Only the sides are limited: top and height come from the current clip, so text may
            // reach below its row.
            const auto column = juce::Rectangle<float> (strip.getX() + c.area.getX(), (float) clip.getY(), c.area.getWidth(), (float) clip.getHeight());
            g.reduceClipRegion (column.getSmallestIntegerContainer());
            c.layout.drawAt (g, strip.getTopLeft());
        }
        else
        {
            // Pictures are painted with the current opacity, which the last colour set would
            // otherwise decide.
            g.setOpacity (1.0f);
            // Centred in the cell: a picture 60 wide in a column of 100 that starts at 200 is
            // drawn from 220.
            g.drawImageAt (c.img, (int) (strip.getX() + c.area.getX() + (c.area.getWidth() - (float) c.img.getWidth()) * 0.5f),
                           (int) (strip.getY() + c.area.getY() + (c.area.getHeight() - (float) c.img.getHeight()) * 0.5f));
        }
    }
}

void MarkdownParser::MarkdownTable::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    using namespace elementGeometry;

    auto body = area;
    takeTop (body, 10.0f);
    takeBottom (body, 10.0f);

    g.setColour (grey());
    g.fillRect (body);

    // Held to the body's height, so in an area too short for the header the strip ends at the
    // body's bottom and no column lines are drawn.
    const auto headerStrip = body.withHeight (juce::jlimit (0.0f, body.getHeight(), headerMetrics.rowHeight));
    g.fillRect (headerStrip);

    const auto top = headerStrip.getBottom(), bottom = body.getBottom();

    if (top < bottom)
    {
        const auto line = [&] (float x) { g.fillRect (juce::Rectangle<float> ((float) (int) x, top, 1.0f, bottom - top)); };

        line (area.getX());

        // The lines between columns follow the header's cells. The last column gets none here,
        // since the table's right edge has its own line one pixel inside the area.
        for (int i = 0; i < headerCells.size() - 1; ++i)
            line (area.getX() + headerCells.getReference (i).area.getRight());

        line ((float) (int) (area.getX() + area.getWidth()) - 1.0f);
    }

    // Under the text, as on a paragraph.
    drawSearchResults (g, area);
    drawRow (g, headerCells, headerStrip);

    // Rows outside what is being painted cost no glyph work (a table may have many thousands).
    const auto clip = g.getClipBounds().toFloat();
    auto rowTop = top;

    for (int r = 0; r < rows.size(); ++r)
    {
        // A row gets at most the height left, and none past the bottom. The inner jmax keeps the
        // upper limit from falling below the lower one.
        const auto strip = juce::Rectangle<float> (body.getX(), rowTop, body.getWidth(),
                                                   juce::jlimit (0.0f, juce::jmax (0.0f, bottom - rowTop), rowMetrics[(size_t) r].rowHeight));

        // The 20 of slack keeps a row whose strip ends just above the painted part, because cell
        // text is not clipped to the strip's height.
        if (strip.getY() <= clip.getBottom() && strip.getBottom() + 20.0f >= clip.getY())
        {
            drawRow (g, rows.getReference (r), strip);

            if (area.getWidth() > 0.0f)
            {
                // Set anew for each line, as drawRow changes the colour and opacity.
                g.setColour (grey());
                g.fillRect (juce::Rectangle<float> (area.getX(), (float) (int) strip.getBottom(), area.getWidth(), 1.0f));
            }
        }

        // Moves on for skipped rows too, or the rows after them would be painted too high.
        rowTop = strip.getBottom();
    }
}

void MarkdownParser::MarkdownTable::searchInContent (const juce::String& searchText)
{
    juce::Array<juce::Rectangle<float>> found;

    // Where each cell's text is drawn: its layout, made at its column's width less the padding
    // and moved into the column, is painted at the corner of its row's strip, which starts below
    // the table's top margin of 10 and the rows before it.
    const auto searchRow = [&] (const juce::Array<TableCell>& cells, const RowMetrics& metrics, float stripTop)
    {
        const auto padding = metrics.padding;

        for (const auto& c : cells)
        {
            // Such a cell has no text to match: layoutRow looks for a picture only then.
            if (c.img.isValid())
                continue;

            // The same width layoutRow wraps at; with another one the lines would break elsewhere
            // and the boxes miss their words.
            const auto contentWidth = juce::jmax (0.0f, c.area.getWidth() - 2.0f * padding);

            // With a padding of 5, a match in a cell at x 100 of a row starting at 10 moves by 105
            // and 30.
            for (const auto& box : findMatchBoxes (c.content, searchText, contentWidth))
                found.add (box.translated (c.area.getX() + padding, stripTop + 2.0f * padding + 10.0f));
        }
    };

    auto stripTop = 10.0f;
    searchRow (headerCells, headerMetrics, stripTop);
    stripTop += juce::jmax (0.0f, headerMetrics.rowHeight);

    for (int r = 0; r < rows.size(); ++r)
    {
        const auto& metrics = rowMetrics[(size_t) r];
        searchRow (rows.getReference (r), metrics, stripTop);
        stripTop += juce::jmax (0.0f, metrics.rowHeight);
    }

    searchResults.swapWith (found);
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

juce::String MarkdownParser::MarkdownTable::generateHtml() const
{
    // One counter for the whole table, header included, so a number in the HTML is the link's
    // index in linkSpans.
    int linkCounter = 0;
    juce::MemoryOutputStream head, body;

    for (const auto& c : headerCells)
        head << writeHtmlElement (createHtmlFromStyledText (c.content, linkCounter, c.linkSpans), "td");

    for (const auto& row : rows)
    {
        juce::MemoryOutputStream cells;

        for (const auto& c : row)
        {
            // Goes by the link, not the loaded image, so the export works without a layout. The
            // address is written directly and has to be escaped here.
            if (c.imageLink.getType() != MarkdownLink::EmptyLink)
            {
                // The cell's links keep their numbers among the table's, though the picture
                // stands in their place.
                cells << writeHtmlElement (writeHtmlElement ({}, "img", "src=\"" + escapeHtml (c.imageLink.getHtmlPath(), true) + "\""), "td");
                linkCounter += c.linkSpans.size();
            }
            else
            {
                cells << writeHtmlElement (createHtmlFromStyledText (c.content, linkCounter, c.linkSpans), "td");
            }
        }

        body << writeHtmlElement (cells.toString(), "tr");
    }

    return writeHtmlElement (writeHtmlElement (head.toString(), "thead") + body.toString(), "table");
}
} // namespace ovra
