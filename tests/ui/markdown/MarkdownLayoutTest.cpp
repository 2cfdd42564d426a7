// The word wrap of styled markdown text: glyph positions against positions worked out from the
// advances of a monospaced face, a reference model of the wrapping rule on random text, moving,
// heights, link areas, the page style, and the cost of long words and long paragraphs.
#include "ui/markdown/MarkdownLayout.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <random>

namespace MarkdownLayoutTest
{
using namespace ovra;
using EmbeddedFonts::Face;

// Each character of this face has the same advance, so the cases can write an x position as a
// column number times one advance.
juce::Font code (float height = 20.0f) { return EmbeddedFonts::getFont (Face::SourceCodeProRegular, height); }
juce::Font regular (float height = 20.0f) { return EmbeddedFonts::getFont (Face::OxygenRegular, height); }

// Takes the font by value, so the caller's font keeps its style. The underline is what marks a run
// as a link for the layout: runs built with this are the ones expected in linkTexts and
// linkRanges.
juce::Font underlined (juce::Font f)
{
    f.setUnderline (true);
    return f;
}

/** The advance of every character of the monospaced face at a height. */
float advanceOf (float height) { return code (height).getStringWidthFloat ("x"); }

struct Run
{
    juce::String text;
    juce::Font font;
};

juce::AttributedString styled (std::initializer_list<Run> runs)
{
    juce::AttributedString s;
    // The colours go up by 40 from black: 0xff000000, 0xff000028, 0xff000050. From the eighth run
    // on the product passes 255 and carries into green, so the colours still differ; the counter
    // itself wraps after 256 runs.
    juce::uint8 shade = 0;

    // Each run its own colour, so that equal fonts still make separate runs.
    for (const auto& r : runs)
        s.append (r.text, r.font, juce::Colour (0xff000000 | (juce::uint32) (shade++ * 40)));

    return s;
}

/** Every glyph of a layout, links and code included, in text order when laid out as one list. */
const juce::PositionedGlyph& glyphAt (const juce::GlyphArrangement& a, int i) { return a.begin()[i]; }

// Collects copies in the order normal, code, links. That is text order only for a layout built as
// one list; for a sorted layout the glyphs are grouped by kind, so compare the result only with
// that of a layout built the same way.
juce::Array<juce::PositionedGlyph> glyphsOf (const MarkdownLayout& l)
{
    juce::Array<juce::PositionedGlyph> all;

    const auto addAll = [&] (const juce::GlyphArrangement& a)
    {
        for (const auto& g : a)
            all.add (g);
    };

    addAll (l.normalText);
    addAll (l.codeText);

    for (const auto& link : l.linkTexts)
        addAll (link);

    return all;
}

/** A glyph where the case expects it: the character, the column on the monospaced grid plus a run
    shift in pixels, and the line. */
struct Expected
{
    juce::juce_wchar character;
    float shift;  // pixels on top of the columns
    int column;   // advances from the line start
    int line;
};

TEST (MarkdownLayout, CasesOfTextsWidthsAndGlyphPositions)
{
    // Baselines are 1.5 font heights apart, so a font height of 20 gives a step of 30 pixels and
    // one of 40 gives 60.
    const float w = advanceOf (20.0f), w40 = advanceOf (40.0f);
    const float step = code().getHeight() * 1.5f, step40 = code (40.0f).getHeight() * 1.5f;

    struct Case
    {
        const char* name;
        juce::AttributedString text;
        float width;
        std::vector<Expected> glyphs; // in text order, laid out as one list
        // Baseline distance between two lines. A value equal to step40 also marks the case with
        // two font sizes, which the loop below checks in its own way.
        float lineStep;
    };

    // Text starts at x 2, and each further run on a line adds 2 more, so 'e' in the third run
    // stands at 6 + 4w. In the width + 1 case the limit is 5w + 3.5: "bb" ends at 2 + 5w and
    // stays, "cc" would end at 2 + 8w and moves down. A break puts x back to 2, which is why the
    // 40 px 'b' has shift 2 and not 4.
    const Case cases[] = {
        { "empty text", {}, 300.0f, {}, step },
        { "width 0", styled ({ { "abc", code() } }), 0.0f, {}, step },
        { "negative width", styled ({ { "abc", code() } }), -5.0f, {}, step },
        { "not a number", styled ({ { "abc", code() } }), std::nanf (""), {}, step },
        { "a word longer than the width stays on its line",
          styled ({ { "abcdefghij", code() } }), 3.0f * w,
          { { 'a', 2, 0, 0 }, { 'b', 2, 1, 0 }, { 'c', 2, 2, 0 }, { 'd', 2, 3, 0 }, { 'e', 2, 4, 0 }, { 'f', 2, 5, 0 },
            { 'g', 2, 6, 0 }, { 'h', 2, 7, 0 }, { 'i', 2, 8, 0 }, { 'j', 2, 9, 0 } },
          step },
        { "a break after white space, the line end not laid out", styled ({ { "ab \ncd", code() } }), 300.0f,
          { { 'a', 2, 0, 0 }, { 'b', 2, 1, 0 }, { ' ', 2, 2, 0 }, { 'c', 2, 0, 1 }, { 'd', 2, 1, 1 } }, step },
        { "word, line end, word", styled ({ { "ab\ncd", code() } }), 300.0f,
          { { 'a', 2, 0, 0 }, { 'b', 2, 1, 0 }, { 'c', 2, 0, 1 }, { 'd', 2, 1, 1 } }, step },
        { "a word that would pass width + 1 goes to the next line",
          styled ({ { "aa bb cc", code() } }), 2.0f + 5.0f * w - 1.0f + 1.5f,
          { { 'a', 2, 0, 0 }, { 'a', 2, 1, 0 }, { ' ', 2, 2, 0 }, { 'b', 2, 3, 0 }, { 'b', 2, 4, 0 }, { ' ', 2, 5, 0 },
            { 'c', 2, 0, 1 }, { 'c', 2, 1, 1 } },
          step },
        { "three runs are shifted by 2, 4 and 6", styled ({ { "ab", code() }, { "cd", code() }, { "ef", code() } }), 300.0f,
          { { 'a', 2, 0, 0 }, { 'b', 2, 1, 0 }, { 'c', 4, 2, 0 }, { 'd', 4, 3, 0 }, { 'e', 6, 4, 0 }, { 'f', 6, 5, 0 } }, step },
        { "against one run", styled ({ { "abcdef", code() } }), 300.0f,
          { { 'a', 2, 0, 0 }, { 'b', 2, 1, 0 }, { 'c', 2, 2, 0 }, { 'd', 2, 3, 0 }, { 'e', 2, 4, 0 }, { 'f', 2, 5, 0 } }, step },
        // The break falls in the second run: the baseline moves by 1.5 x that run's font height.
        { "the break moves by the height of the run's font", styled ({ { "a ", code() }, { "bb", code (40.0f) } }), 2.0f * w + 4.0f,
          { { 'a', 2, 0, 0 }, { ' ', 2, 1, 0 }, { 'b', 2, 0, 1 } }, step40 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // With true as the last argument all runs land in normalText in text order, so glyph i
        // belongs to entry i of the case.
        const MarkdownLayout layout (c.text, c.width, true);
        const auto glyphs = glyphsOf (layout);

        // An empty text and a width of 0, below 0 or NaN all give the same result: no glyph and a
        // height of exactly 0, even when there is text to lay out.
        if (c.glyphs.empty())
        {
            EXPECT_EQ (glyphs.size(), 0);
            EXPECT_EQ (layout.getHeight(), 0.0f);
            continue;
        }

        // The second run of the last case is at 40 px: its glyphs advance by its own width.
        const bool twoSizes = c.lineStep == step40;
        // The table leaves out the second 'b' of the two-size case, as its column is not on the 20
        // px grid; hence one glyph more. This has to be an ASSERT, because the loop below indexes
        // glyphs by the length of the table.
        ASSERT_EQ (glyphs.size(), (int) c.glyphs.size() + (twoSizes ? 1 : 0));

        for (size_t i = 0; i < c.glyphs.size(); ++i)
        {
            const auto& e = c.glyphs[i];
            const auto& g = glyphs.getReference ((int) i);
            SCOPED_TRACE (i);
            EXPECT_EQ (g.getCharacter(), e.character);
            EXPECT_NEAR (g.getLeft(), e.shift + (float) e.column * w, 1.0e-3f);
            EXPECT_NEAR (g.getBaselineY(), (float) e.line * c.lineStep, 1.0e-3f);
            EXPECT_EQ (g.isWhitespace(), e.character == ' ');
        }

        if (twoSizes)
        {
            EXPECT_NEAR (glyphs.getLast().getLeft(), 2.0f + w40, 1.0e-3f);
            EXPECT_NEAR (glyphs.getLast().getBaselineY(), step40, 1.0e-3f);
        }
    }
}

/** The wrapping rule measured the slow way: the rest of the word anew at every character. */
std::vector<juce::Point<float>> referencePositions (const juce::String& text, const juce::Font& font, float width)
{
    std::vector<juce::Point<float>> positions;
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    // The offsets hold one entry more than there are glyphs, so the difference of neighbours is an
    // advance and i + 1 stays in range for the last character. This counts on one glyph per
    // character.
    font.getGlyphPositions (text, glyphNumbers, offsets);

    double x = 2.0, y = 0.0;
    // True once white space has come since the last break. Without it a break could fall inside a
    // word; with it, a word that starts a line is never split, however long.
    bool white = false;
    const auto isWhite = [] (juce::juce_wchar c) { return c == ' ' || (c >= 9 && c <= 13); };

    for (int i = 0; i < text.length(); ++i)
    {
        const auto c = text[i];
        white = white || isWhite (c);
        int end = i;

        while (end < text.length() && ! isWhite (text[end]))
            ++end;

        // From the current character to the end of its word. White space counts as 0, so it may
        // hang over the edge, and breaks only when x is already past the limit. With width 60, a
        // word ending at x 70 sends the space after it to x 2 of the next line; white is then
        // false, and the next word has to stay on that line.
        const double wordWidth = isWhite (c) ? 0.0 : font.getStringWidthFloat (text.substring (i, end));

        // A line end is white space itself, so white is true by the time it is tested and '\n'
        // breaks at any x. Two in a row move y down twice.
        if (white && (x + wordWidth > width + 1.0 || c == '\n'))
        {
            y += font.getHeight() * 1.5;
            x = 2.0;
            white = false;

            // The line end takes up a line step but gets no position and no advance, so the number
            // of positions matches the number of glyphs laid out.
            if (c == '\n')
                continue;
        }

        positions.push_back ({ (float) x, (float) y });
        x += offsets[i + 1] - offsets[i];
    }

    return positions;
}

TEST (MarkdownLayout, BreaksWhereTheRuleMeasuringEveryCharacterPutsThem)
{
    // The fixed seed repeats the same sequence of numbers on every run. The distributions may map
    // it to other texts with another standard library, so no expected position is written down
    // here; the reference works them out.
    std::mt19937 random (201);
    const auto font = regular (17.0f);

    for (const float width : { 60.0f, 150.0f, 333.0f })
    {
        juce::String text;

        for (int word = 0; word < 300; ++word)
        {
            const auto length = std::uniform_int_distribution<int> (1, 14) (random);

            // The indices 0 to 14 cover the fifteen characters of the literal. Change both
            // together: an index of 15 would append the terminating zero.
            for (int i = 0; i < length; ++i)
                text << (juce::juce_wchar) ("AVWTaeiklmowy.,"[std::uniform_int_distribution<int> (0, 14) (random)]);

            // About one separator in 17 is a line end, so forced breaks and breaks by width mix in
            // the same text.
            text << (random() % 17 == 0 ? "\n" : " ");
        }

        juce::AttributedString s;
        s.append (text, font, juce::Colours::white);
        const MarkdownLayout layout (s, width, true);
        const auto expected = referencePositions (text, font, width);

        // The loop reads expected at every glyph index, so a different count has to stop the test
        // here.
        ASSERT_EQ (layout.normalText.getNumGlyphs(), (int) expected.size()) << width;

        for (int i = 0; i < layout.normalText.getNumGlyphs(); ++i)
        {
            const auto& g = glyphAt (layout.normalText, i);
            ASSERT_NEAR (g.getLeft(), expected[(size_t) i].x, 0.01f) << width << " glyph " << i;
            ASSERT_NEAR (g.getBaselineY(), expected[(size_t) i].y, 0.01f) << width << " glyph " << i;
        }
    }
}

TEST (MarkdownLayout, RunsAreSortedIntoTextCodeAndLinksUnlessKeptAsOneList)
{
    const auto text = styled ({ { "see ", regular() }, { "code", code() }, { " and ", regular() },
                                { "link", underlined (regular()) }, { " ", regular() }, { "both", underlined (code()) } });

    const MarkdownLayout sorted (text, 500.0f, false);
    EXPECT_EQ (sorted.normalText.getNumGlyphs(), 4 + 5 + 1);
    // The underline goes before the typeface: "both" is in the code face but counts as a link, so
    // only the four glyphs of "code" are here.
    EXPECT_EQ (sorted.codeText.getNumGlyphs(), 4);
    ASSERT_EQ (sorted.linkTexts.size(), 2);
    EXPECT_EQ (sorted.linkTexts[0].getNumGlyphs(), 4);
    EXPECT_EQ (sorted.linkTexts[1].getNumGlyphs(), 4);

    ASSERT_EQ (sorted.linkRanges.size(), 2);
    // Ranges count characters of the whole text: "see " is 0 to 4, "code" 4 to 8, " and " 8 to 13,
    // and so "link" is 13 to 17. After one space "both" follows at 18 to 22.
    EXPECT_EQ (sorted.linkRanges[0].range, juce::Range<int> (13, 17));
    EXPECT_EQ (sorted.linkRanges[1].range, juce::Range<int> (18, 22));

    // The area of a link is its glyph boxes: two pixels either side of the advances, one font high.
    const auto& first = sorted.linkTexts[0];
    const auto font = regular();
    // The text fits on one line with its baseline at y 0, so the box starts at minus the ascent.
    const juce::Rectangle<float> area (glyphAt (first, 0).getLeft() - 2.0f, -font.getAscent(),
                                       glyphAt (first, 3).getRight() - glyphAt (first, 0).getLeft() + 4.0f, font.getHeight());
    EXPECT_NEAR (sorted.linkRanges[0].area.getX(), area.getX(), 1.0e-3f);
    EXPECT_NEAR (sorted.linkRanges[0].area.getRight(), area.getRight(), 1.0e-3f);
    EXPECT_NEAR (sorted.linkRanges[0].area.getY(), area.getY(), 1.0e-3f);
    EXPECT_NEAR (sorted.linkRanges[0].area.getHeight(), area.getHeight(), 1.0e-3f);
    EXPECT_EQ (sorted.linkBoxes.getBounds(), sorted.linkRanges[0].area.getUnion (sorted.linkRanges[1].area));

    // Code boxes: the code run and the underlined code run, not the plain link.
    const auto centre = [] (const juce::GlyphArrangement& a) { return a.getBoundingBox (0, -1, true).getCentre(); };
    // Boxes and glyph lists follow different rules: "both" is only in the link list, yet it has a
    // box of each kind.
    EXPECT_TRUE (sorted.codeBoxes.containsPoint (centre (sorted.codeText)));
    EXPECT_TRUE (sorted.codeBoxes.containsPoint (centre (sorted.linkTexts[1])));
    EXPECT_FALSE (sorted.codeBoxes.containsPoint (centre (sorted.linkTexts[0])));
    EXPECT_TRUE (sorted.linkBoxes.containsPoint (centre (sorted.linkTexts[1])));

    // One list in text order, with the same boxes and link ranges.
    const MarkdownLayout single (text, 500.0f, true);
    EXPECT_EQ (single.codeText.getNumGlyphs(), 0);
    EXPECT_EQ (single.linkTexts.size(), 0);
    juce::String order;

    for (int i = 0; i < single.normalText.getNumGlyphs(); ++i)
        order << juce::String::charToString (glyphAt (single.normalText, i).getCharacter());

    EXPECT_EQ (order, text.getText());
    ASSERT_EQ (single.linkRanges.size(), 2);
    EXPECT_EQ (single.linkRanges[1].range, sorted.linkRanges[1].range);
    // Compared exactly: which list a glyph goes to must have no effect on where it stands.
    EXPECT_EQ (single.linkRanges[1].area, sorted.linkRanges[1].area);
    EXPECT_EQ (single.codeBoxes.getBounds(), sorted.codeBoxes.getBounds());
    EXPECT_EQ (single.linkBoxes.getBounds(), sorted.linkBoxes.getBounds());
}

/** What the parser's link records look like to the layout: an area and the characters covered. */
struct Span
{
    // Written by updateLinkAreas when the range matches; a span without a match keeps what it had.
    juce::Rectangle<float> area;
    juce::Range<int> urlRange;
};

TEST (MarkdownLayout, OffsetsMoveEverythingAndLinkAreasGoToTheMatchingSpan)
{
    const auto font = regular();
    const auto text = styled ({ { "a ", regular() }, { "link", underlined (regular()) }, { " x ", regular() }, { "code", code() } });
    MarkdownLayout layout (text, 500.0f);

    // One line: from -ascent to the descent of the tallest face.
    const auto descent = juce::jmax (font.getDescent(), code().getDescent());
    const auto ascent = juce::jmax (font.getAscent(), code().getAscent());
    // The first line reaches above y 0, and that part counts towards the height as long as nothing
    // has been moved.
    EXPECT_NEAR (layout.getHeight(), ascent + descent, 1.0e-3f);

    const auto before = glyphsOf (layout);
    const auto linkArea = layout.linkRanges[0].area;
    const auto codeBounds = layout.codeBoxes.getBounds();

    layout.addYOffset (30.0f);
    layout.addXOffset (7.0f);

    const auto after = glyphsOf (layout);
    ASSERT_EQ (after.size(), before.size());

    for (int i = 0; i < after.size(); ++i)
    {
        // Compared without tolerance, so each glyph has to be moved by one plain addition, and the
        // two offsets must not touch each other's axis.
        EXPECT_EQ (after[i].getLeft(), before[i].getLeft() + 7.0f);
        EXPECT_EQ (after[i].getBaselineY(), before[i].getBaselineY() + 30.0f);
    }

    EXPECT_EQ (layout.linkRanges[0].area, linkArea.translated (7.0f, 30.0f));
    EXPECT_EQ (layout.linkBoxes.getBounds(), linkArea.translated (7.0f, 30.0f));
    EXPECT_EQ (layout.codeBoxes.getBounds(), codeBounds.translated (7.0f, 30.0f));
    // After the move the top of the line is at 30 minus the ascent, which is below y 0, so the
    // height is just the distance from 0 to the lowest descent.
    EXPECT_NEAR (layout.getHeight(), 30.0f + descent, 1.0e-3f) << "measured from 0, the offset included";

    // A copy keeps all of it.
    const MarkdownLayout copy = layout;
    EXPECT_EQ (glyphsOf (copy).size(), after.size());
    EXPECT_EQ (copy.linkRanges[0].area, layout.linkRanges[0].area);
    EXPECT_EQ (copy.getHeight(), layout.getHeight());

    const juce::Rectangle<float> untouched (1, 2, 3, 4);
    // The link covers characters 2 to 6, after the two of "a ". Only the second and third spans
    // have exactly this range.
    std::vector<Span> spans { { untouched, { 0, 2 } }, { untouched, { 2, 6 } }, { untouched, { 2, 6 } }, { untouched, { 2, 7 } } };
    layout.updateLinkAreas (spans, 5.0f);

    EXPECT_EQ (spans[0].area, untouched) << "no link there";
    // The layout's own area is read after the call, so this also checks that the extra 5 pixels go
    // to the span alone and leave the layout where it was.
    EXPECT_EQ (spans[1].area, layout.linkRanges[0].area.translated (0.0f, 5.0f));
    EXPECT_EQ (spans[2].area, untouched) << "only the first match";
    EXPECT_EQ (spans[3].area, untouched) << "a range that only overlaps";
}

TEST (MarkdownLayout, LinkAreasGoWhereComparingEveryRunWithEverySpanPutsThem)
{
    // Spans in text order, shuffled, with copies and strays, against the rule as written: each run
    // gives its area to the first span of its range.
    std::mt19937 random (250);

    for (int round = 0; round < 40; ++round)
    {
        juce::AttributedString text;
        // From 2 to 31 runs. Run 1 is a link, so even the shortest text has one.
        const auto numRuns = 2 + (int) (random() % 30);

        // Even runs are plain and odd runs are links, which puts the links at characters 5 to 9,
        // 14 to 18 and so on. The narrow width below spreads longer texts over several lines, so
        // that areas differ in y as well.
        for (int r = 0; r < numRuns; ++r)
            text.append (r % 2 == 0 ? "word " : "link", r % 2 == 0 ? regular() : underlined (regular()), juce::Colours::white);

        const MarkdownLayout layout (text, 120.0f);
        std::vector<Span> spans;

        for (const auto& link : layout.linkRanges)
        {
            // Each link gets its exact span, in a third of the cases a copy, and in a third a
            // stray that ends one character later and must stay empty.
            spans.push_back ({ {}, link.range });

            if (random() % 3 == 0)
                spans.push_back ({ {}, link.range });

            if (random() % 3 == 0)
                spans.push_back ({ {}, link.range.withEnd (link.range.getEnd() + 1) });
        }

        // Even rounds keep the spans in text order and odd rounds mix them, so a search that
        // relies on sorted spans would fail. After shuffling, "first" means first in the vector.
        if (round % 2 == 1)
            std::shuffle (spans.begin(), spans.end(), random);

        // Copied after the shuffle and before the call, so both vectors have the same order and
        // start with empty areas.
        auto expected = spans;

        for (const auto& link : layout.linkRanges)
            for (auto& span : expected)
                if (span.urlRange == link.range)
                {
                    // The break leaves only the loop over the spans; the next link starts again
                    // from the first span.
                    span.area = link.area.translated (0.0f, 3.0f);
                    break;
                }

        layout.updateLinkAreas (spans, 3.0f);

        for (size_t i = 0; i < spans.size(); ++i)
            EXPECT_EQ (spans[i].area, expected[i].area) << "round " << round << ", span " << i;
    }
}

TEST (MarkdownLayout, StyleCopiesAndTheBoldFont)
{
    MarkdownLayout::StyleData s;
    // The colours all differ from each other, so a copy that mixes up two of them fails the
    // comparison.
    s.font = regular (11.0f);
    s.boldFont = juce::Font ("Nowhere Serif", 23.0f, juce::Font::italic);
    s.fontSize = 31.0f;
    s.codeBackgroundColour = juce::Colour (0x01020304);
    s.linkBackgroundColour = juce::Colour (0x05060708);
    s.textColour = juce::Colour (0x090a0b0c);
    s.codeColour = juce::Colour (0x0d0e0f10);
    s.linkColour = juce::Colour (0x11121314);
    s.headlineColour = juce::Colour (0x15161718);
    s.backgroundColour = juce::Colour (0x191a1b1c);
    s.useSpecialBoldFont = true;

    // Compares member by member. A member added to StyleData has to be added here too, or a copy
    // that loses it goes unnoticed.
    const auto same = [] (const MarkdownLayout::StyleData& a, const MarkdownLayout::StyleData& b)
    {
        return a.font == b.font && a.boldFont == b.boldFont && a.fontSize == b.fontSize
               && a.codeBackgroundColour == b.codeBackgroundColour && a.linkBackgroundColour == b.linkBackgroundColour
               && a.textColour == b.textColour && a.codeColour == b.codeColour && a.linkColour == b.linkColour
               && a.headlineColour == b.headlineColour && a.backgroundColour == b.backgroundColour
               && a.useSpecialBoldFont == b.useSpecialBoldFont;
    };

    const MarkdownLayout::StyleData copied (s);
    MarkdownLayout::StyleData assigned;
    // Makes sure the two differ at first; otherwise the check after the assignment would prove
    // nothing.
    EXPECT_FALSE (same (assigned, s));
    assigned = s;
    EXPECT_TRUE (same (copied, s));
    EXPECT_TRUE (same (assigned, s));

    // With the flag set, fontSize has no say: the font keeps its height of 23 although fontSize is
    // 31.
    EXPECT_EQ (s.getBoldFont(), s.boldFont) << "the special bold font as it is";

    const auto oxygenBold = EmbeddedFonts::getFont (Face::OxygenBold);
    // From here on boldFont is ignored, and the result is the embedded bold face at fontSize.
    s.useSpecialBoldFont = false;

    struct SizeCase
    {
        float fontSize, height;
    };

    // Heights are held between 0.1 and 10000: -4 becomes 0.1, infinity becomes 10000, and NaN ends
    // at the lower limit.
    for (const auto c : { SizeCase { 31.0f, 31.0f }, SizeCase { 0.0f, 0.1f }, SizeCase { -4.0f, 0.1f },
                          SizeCase { 1.0e9f, 10000.0f }, SizeCase { std::numeric_limits<float>::infinity(), 10000.0f },
                          SizeCase { std::nanf (""), 0.1f } })
    {
        s.fontSize = c.fontSize;
        const auto bold = s.getBoldFont();
        EXPECT_EQ (bold.getTypefaceName(), oxygenBold.getTypefaceName()) << c.fontSize;
        EXPECT_EQ (bold.getTypefaceStyle(), oxygenBold.getTypefaceStyle()) << c.fontSize;
        EXPECT_EQ (bold.getHeight(), c.height) << c.fontSize;
    }

    // The defaults.
    const MarkdownLayout::StyleData d;
    EXPECT_EQ (d.font.getTypefaceName(), "Oxygen");
    EXPECT_EQ (d.font.getTypefaceStyle(), "Regular");
    EXPECT_EQ (d.font.getHeight(), 13.0f);
    EXPECT_EQ (d.boldFont, juce::Font());
    EXPECT_EQ (d.fontSize, 18.0f);
    EXPECT_EQ (d.codeBackgroundColour, juce::Colour (0x33888888));
    // Alpha 0, so links have no visible background unless a style sets one.
    EXPECT_EQ (d.linkBackgroundColour, juce::Colour (0x008888ff));
    EXPECT_EQ (d.backgroundColour, juce::Colour (0xff333333));
    EXPECT_FALSE (d.useSpecialBoldFont);
}

/** The characters a layout of the text measured. */
std::int64_t measuredCharacters (const juce::AttributedString& text, float width)
{
    const MarkdownLayout layout (text, width);
    return layout.getNumMeasuredCharacters();
}

TEST (MarkdownLayout, OneLongWordAndManyShortWordsCostLinearTime)
{
    struct Case
    {
        const char* name;
        juce::String unit; // repeated n times
        int n;
        // Only the characters of words are counted, so "word " counts 4 and not 5.
        std::int64_t measuredPerUnit;
    };

    // The expected counts are 1,000,000 for the long word and 800,000 for the short ones.
    // Measuring the rest of the word at every character would give about 5 x 10^11 for the long
    // word.
    for (const auto& c : { Case { "one word of a million characters", "x", 1000000, 1 },
                           Case { "200,000 short words", "word ", 200000, 4 } })
    {
        SCOPED_TRACE (c.name);
        juce::AttributedString once, twice;
        once.append (juce::String::repeatedString (c.unit, c.n), regular (15.0f), juce::Colours::white);
        twice.append (juce::String::repeatedString (c.unit, 2 * c.n), regular (15.0f), juce::Colours::white);

        const auto m1 = measuredCharacters (once, 300.0f);
        const auto m2 = measuredCharacters (twice, 300.0f);

        // Each word is measured once: the count is the characters of the words, not their square
        // (the quadratic measuring took hours for the long word). The times are in bench/ui.
        EXPECT_EQ (m1, c.measuredPerUnit * c.n);
        // Twice the text must give exactly twice the count. Counting characters instead of taking
        // the time keeps the result the same on any machine.
        EXPECT_EQ (m2, 2 * m1);
    }
}
} // namespace MarkdownLayoutTest
