#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <limits>
#include <unordered_map>

namespace ovra
{
/** One block of styled markdown text (a paragraph, a list row, a headline, a table cell) laid out
    for a width with the pages' own word wrap, its glyphs sorted into plain text, code and links,
    with the rectangles behind code and links. The element that owns it rebuilds it when its width
    changes and moves it into place with addXOffset and addYOffset; the link areas it computes are
    what clicks are tested against.

    A value type. Message thread (fonts); nothing throws. */
class MarkdownLayout
{
public:
    /** The style of a markdown page: fonts, base size and colours, in field order, with their
        defaults. A value type. */
    struct StyleData
    {
        StyleData();

        /** boldFont when useSpecialBoldFont is set; else the bold variant of font at fontSize, the
            size held to 0.1 .. 10000 (not a number counts as the smallest). */
        juce::Font getBoldFont() const;

        /** The face at the height where its capitals stand as tall as those of the regular font
            at the face's own height: the embedded bold face (bold and italic words) is drawn about
            12% smaller than the regular one at the same height. The regular and the code face are
            returned as they are. */
        juce::Font withRegularCapHeight (const juce::Font& face) const;

        /** A font size held to 0.1 .. 10000; not a number gives 0.1. */
        static float clampFontSize (float size) noexcept;

        /** The defaults with dark text on a light page: text and code 0xff333333, links 0xff000044,
            headlines 0xff444444, background 0xffeeeeee (the browser's day mode, the export). */
        static StyleData createBrightStyle();

        juce::Font font;     ///< regular text: the embedded Oxygen Regular at 13 px
        juce::Font boldFont; ///< bold text and table headers when useSpecialBoldFont is set
        float fontSize = 18.0f;
        juce::Colour codeBackgroundColour { 0x33888888 };
        juce::Colour linkBackgroundColour { 0x008888ff };
        juce::Colour textColour { 0xffffffff };
        juce::Colour codeColour { 0xffffffff };
        juce::Colour linkColour { 0xffaaaaff };
        juce::Colour headlineColour { 0xff90ffb1 };
        juce::Colour backgroundColour { 0xff333333 }; ///< its contrasting colour marks a selected element
        bool useSpecialBoldFont = false;
    };

    /** One link run: the bounds of its glyph boxes and its characters in the text. */
    struct LinkRange
    {
        juce::Rectangle<float> area;
        juce::Range<int> range;
    };

    /** An empty layout with the default style. */
    MarkdownLayout();

    /** Lays the text out for the width. A run in the embedded Source Code Pro face is code, an
        underlined run is a link; with singleArrangement every glyph goes into normalText in text
        order (the boxes and link ranges are made all the same). A width that is 0, negative or not a
        number gives an empty layout. Linear in the text's length. */
    MarkdownLayout (const juce::AttributedString& text, float width, bool singleArrangement = false);

    MarkdownLayout (const MarkdownLayout&) = default;
    MarkdownLayout& operator= (const MarkdownLayout&) = default;
    MarkdownLayout (MarkdownLayout&&) = default;
    MarkdownLayout& operator= (MarkdownLayout&&) = default;

    /** The height of the union of all glyph boxes, where y = 0 always counts: a layout moved down
        reports the offset in its height. 0 when empty. */
    float getHeight() const;

    /** Move every glyph, both rectangle lists and every link area. */
    void addXOffset (float distance);
    void addYOffset (float distance);

    /** Paints the boxes, then the plain, code and link glyphs in the colours of styleData (those
        stored in the text's runs are not used), each glyph in its own font. Only what meets the
        graphics' clip is drawn, the boxes in bounded batches; costs what is visible. */
    void draw (juce::Graphics& g) const;

    /** Paints the layout moved by the point; the layout itself stays where it is. */
    void drawAt (juce::Graphics& g, juce::Point<float> topLeft) const;

    /** For each link run, the first span whose urlRange equals the run's range gets the run's area
        moved down by the offset; spans that match no run keep their area. A template over the list
        of the parser's link spans (the parser lies above this layer): it reads only urlRange and
        writes only area. */
    template <typename SpanArray>
    void updateLinkAreas (SpanArray& spans, float offset) const
    {
        // The runs lie in text order, and so do the spans as the parser writes them: then one walk
        // over both finds each run's span. Spans in another order are looked up by a hash. Either
        // way each list is read once (comparing every run with every span made a block of many
        // links quadratic).
        bool inOrder = true;
        int previousStart = std::numeric_limits<int>::min();

        for (const auto& span : spans)
        {
            inOrder = inOrder && span.urlRange.getStart() >= previousStart;
            previousStart = span.urlRange.getStart();
        }

        if (inOrder)
        {
            auto next = spans.begin();
            const auto end = spans.end();

            for (const auto& link : linkRanges)
            {
                while (next != end && next->urlRange.getStart() < link.range.getStart())
                    ++next;

                for (auto s = next; s != end && s->urlRange.getStart() == link.range.getStart(); ++s)
                {
                    if (s->urlRange == link.range)
                    {
                        s->area = link.area.translated (0.0f, offset);
                        break;
                    }
                }
            }

            return;
        }

        std::unordered_map<std::int64_t, int> firstSpanOfRange;
        firstSpanOfRange.reserve ((size_t) linkRanges.size());

        for (const auto& link : linkRanges)
            firstSpanOfRange.emplace (rangeKey (link.range), -1);

        int index = 0;

        for (auto& span : spans)
        {
            if (auto found = firstSpanOfRange.find (rangeKey (span.urlRange)); found != firstSpanOfRange.end() && found->second < 0)
                found->second = index;

            ++index;
        }

        for (const auto& link : linkRanges)
            if (const auto i = firstSpanOfRange[rangeKey (link.range)]; i >= 0)
                (spans.begin() + i)->area = link.area.translated (0.0f, offset);
    }

    /** How many characters were handed to a width measurement while laying out: the cost of the
        word wrap, which measures each word once. */
    std::int64_t getNumMeasuredCharacters() const noexcept { return numMeasuredCharacters; }

    /** How many texts were laid out since the program started (any thread may read it): what the
        owners of layouts are measured by, since a layout costs as much as its text. */
    static std::int64_t getNumLayoutsMade() noexcept;

    // Fields in their order.
    StyleData styleData;
    juce::GlyphArrangement normalText;
    juce::GlyphArrangement codeText;
    juce::Array<juce::GlyphArrangement> linkTexts;
    juce::RectangleList<float> codeBoxes;
    juce::RectangleList<float> linkBoxes;
    juce::Array<LinkRange> linkRanges;

private:
    void releaseEmptyLists();

    static std::int64_t rangeKey (juce::Range<int> r) noexcept
    {
        return (std::int64_t) (std::uint32_t) r.getStart() << 32 | (std::uint32_t) r.getEnd();
    }

    std::int64_t numMeasuredCharacters = 0;
    float tallestFont = 0.0f; ///< the largest font height of the runs: how far a glyph reaches from its baseline

    JUCE_LEAK_DETECTOR (MarkdownLayout)
};
} // namespace ovra
