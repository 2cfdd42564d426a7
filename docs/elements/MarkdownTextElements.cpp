/*
 * Lays out, paints, searches and exports paragraphs, headlines and comment panels. For all three,
 * getHeightForWidth wraps the text into a fresh layout, gives it a copy of the parser's style and
 * keeps it for draw, so it has to run before painting. Paragraphs and comments reuse their result
 * while the width stays the same; a headline is laid out on every call. The HTML comes from the
 * content and its links, not from the layout.
 */
#include "docs/elements/ElementGeometry.h"
#include "docs/markdown/MarkdownElements.h"

namespace ovra
{
// ------------------------------------------------------------------------------------ TextBlock

float MarkdownParser::TextBlock::getHeightForWidth (float width)
{
    width = sanitiseWidth (width);

    if (width == lastLayoutWidth)
        return lastLayoutHeight;

    MarkdownLayout fresh (content, width);
    const auto height = fresh.getHeight();
    fresh.addYOffset ((float) getTopMargin());
    fresh.styleData = parent->styleData;
    layout = std::move (fresh);
    // Asked of the kept layout after its offset is set, so the links follow the text's final
    // place.
    layout.updateLinkAreas (linkSpans, (float) getTopMargin());

    lastLayoutWidth = width;
    // One padding above and one below, the same two that draw takes off before it paints.
    lastLayoutHeight = height + 2.0f * padding;
    return lastLayoutHeight;
}

void MarkdownParser::TextBlock::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    elementGeometry::takeTop (area, padding);
    elementGeometry::takeBottom (area, padding);
    drawHighlights (g, area);
    layout.drawAt (g, area.getTopLeft());
}

void MarkdownParser::TextBlock::searchInContent (const juce::String& searchText) { highlightSearchResults (content, searchText); }

juce::String MarkdownParser::TextBlock::generateHtml() const
{
    int linkCounter = 0;
    return writeHtmlElement (createHtmlFromStyledText (content, linkCounter, linkSpans), "p");
}

// ------------------------------------------------------------------------------------- Headline

int MarkdownParser::Headline::getTopMargin()
{
    // Deeper levels have a fixed margin, the others grow with the font: at size 17 level 1 gets
    // 30, level 3 gets 20 and level 4 gets 5.
    if (level >= 4)
        return 5;

    return 15 + (int) (5.0f * (float) (4 - level) * getSizeUnit());
}

// Space above the headline, left out for the first one. It is part of the height, so draw has to
// take it off again.
float MarkdownParser::Headline::getGap() const { return isFirst ? 0.0f : 20.0f * getSizeUnit(); }

float MarkdownParser::Headline::getHeightForWidth (float width)
{
    width = sanitiseWidth (width);

    MarkdownLayout fresh (content, width);
    const auto height = fresh.getHeight();
    fresh.addYOffset ((float) getTopMargin());
    fresh.styleData = parent->styleData;

    auto& style = fresh.styleData;
    // Changes the layout's own copy of the style: links and code in a headline take its colour,
    // while the parser's style stays as it is.
    style.textColour = style.codeColour = style.linkColour = style.headlineColour;
    style.codeBackgroundColour = style.linkBackgroundColour = juce::Colour (0xffffffff).withAlpha ((juce::uint8) 0x19);
    layout = std::move (fresh);

    img = {};

    if (imageLink.getType() != MarkdownLink::EmptyLink)
    {
        // Icons are tinted with the text colour: the headline's for the time of the lookup.
        auto& parserStyle = parent->styleData;
        // The parser's style is shared with the other elements, so the text colour has to be put
        // back right after the lookup. The text's height serves as the icon's width limit.
        const auto textColour = parserStyle.textColour;
        parserStyle.textColour = parserStyle.headlineColour;
        img = findLimitedImage (imageLink, height);
        parserStyle.textColour = textColour;
    }

    // At font size 17, text 30 high below another block gives 30 + 20 + 10 = 60.
    return height + getGap() + 10.0f * getSizeUnit();
}

void MarkdownParser::Headline::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Taken before the gap comes off, so it is 15 above the whole block, and it is renewed with
    // each painting.
    anchorY = area.getY() - 15.0f;
    elementGeometry::takeTop (area, getGap());

    const auto hasImage = img.isValid();

    if (hasImage)
    {
        g.setOpacity (1.0f);
        g.drawImageAt (img, juce::roundToInt (area.getX()) + 5, (int) area.getY());
        // The icon is drawn 5 to the right, so the text starts where it ends: with an icon 30 wide
        // in an area at 0, the text starts at 35 and the rule at 50.
        elementGeometry::takeLeft (area, (float) img.getWidth());
        elementGeometry::takeLeft (area, 5.0f);
    }

    drawHighlights (g, area);

    if (level <= 3)
    {
        const auto start = hasImage ? area.getX() + 15.0f : area.getX();
        const auto right = area.getRight();

        if (start < right)
        {
            g.setColour (elementGeometry::grey());
            g.fillRect (juce::Rectangle<float> (start, (float) (int) (area.getBottom() - 12.0f * getSizeUnit()), right - start, 1.0f));
        }
    }

    layout.drawAt (g, area.getTopLeft());
}

void MarkdownParser::Headline::appendImageLinks (juce::Array<MarkdownLink>& links) const
{
    if (imageLink.getType() != MarkdownLink::EmptyLink)
        links.add (imageLink.withExtraString ("256px"));
}

void MarkdownParser::Headline::searchInContent (const juce::String& searchText) { highlightSearchResults (content, searchText); }

juce::String MarkdownParser::Headline::generateHtml() const
{
    juce::String html;

    if (imageLink.getType() != MarkdownLink::EmptyLink)
        html << writeHtmlElement ({}, "img", "src=\"" + escapeHtml (imageLink.getHtmlPath(), true) + "\"");

    int linkCounter = 0;
    html << createHtmlFromStyledText (content, linkCounter, linkSpans);

    // The id is the anchor without its first character: "#setup" becomes "setup".
    return writeHtmlElement (html, "h" + juce::String (level), "id=\"" + escapeHtml (anchorText.substring (1), true) + "\"");
}

// -------------------------------------------------------------------------------------- Comment

float MarkdownParser::Comment::getInset() const { return getSizeUnit() * padding; }

int MarkdownParser::Comment::getTopMargin() { return (int) getInset(); }

float MarkdownParser::Comment::getHeightForWidth (float width)
{
    const auto p = getInset();
    // Negative when the width is below two insets. It serves as the cache key as it is, and is
    // brought up to 0 for the layout.
    const auto inner = sanitiseWidth (width) - 2.0f * p;

    if (inner == lastLayoutWidth)
        return lastLayoutHeight;

    lastLayoutWidth = inner;

    MarkdownLayout fresh (content, sanitiseWidth (inner - p));
    const auto height = fresh.getHeight();
    fresh.addYOffset ((float) getTopMargin() + p);
    fresh.addXOffset (p);
    fresh.styleData = parent->styleData;
    layout = std::move (fresh);
    layout.updateLinkAreas (linkSpans, (float) getTopMargin());

    // draw leaves two of the three insets free below the panel: with text 40 high and an inset of
    // 10 the block is 70 high and the panel 50.
    lastLayoutHeight = height + 3.0f * p;
    return lastLayoutHeight;
}

void MarkdownParser::Comment::draw (juce::Graphics& g, juce::Rectangle<float> area)
{
    auto panel = area;
    elementGeometry::takeBottom (panel, 2.0f * getInset());
    drawHighlights (g, panel);

    g.setColour (elementGeometry::grey());
    g.fillRect (panel);
    // A stripe at the left edge, at most as wide as the panel.
    g.fillRect (panel.withWidth (juce::jlimit (0.0f, panel.getWidth(), 3.0f * getSizeUnit())));

    layout.drawAt (g, panel.getTopLeft());
}

void MarkdownParser::Comment::searchInContent (const juce::String& searchText)
{
    highlightSearchResults (content, searchText);
    const auto p = getInset();

    // The boxes are found for text starting at the corner; the layout sits one inset further in
    // and down, so they have to follow.
    for (auto& r : searchResults)
        r = r.translated (p, p);
}

juce::String MarkdownParser::Comment::generateHtml() const
{
    int linkCounter = 0;
    return writeHtmlElement (createHtmlFromStyledText (content, linkCounter, linkSpans), "p", "class=\"comment\"");
}
} // namespace ovra
