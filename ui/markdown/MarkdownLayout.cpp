#include "ui/markdown/MarkdownLayout.h"

#include "ui/widgets/BatchedRectangles.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <cmath>
#include <vector>

namespace ovra
{
namespace
{
/** The blank and the control characters 9 to 13: what a glyph's whitespace flag marks and where a
    line may break. */
bool isWhiteSpace (juce::juce_wchar c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

const juce::String& codeTypefaceName()
{
    static const auto name = EmbeddedFonts::getFont (EmbeddedFonts::Face::SourceCodeProRegular).getTypefaceName();
    return name;
}

/** Adds rectangles to a list so that none overlaps another (the boxes are drawn translucent, and a
    strip drawn twice would show). Only neighbouring runs meet (the boxes of one line lie left to
    right, each line below the ones before), so a new box is compared with the last few boxes alone:
    juce::RectangleList::add walks the whole list on every call and made a block of many code spans
    or links quadratic. */
class BoxList
{
public:
    explicit BoxList (juce::RectangleList<float>& target) : list (target) {}

    void add (juce::Rectangle<float> r)
    {
        if (r.isEmpty())
            return;

        const auto n = list.getNumRectangles();
        const auto first = juce::jmax (0, n - neighbours);
        int i = n - 1;

        while (i >= first && ! list.getRectangle (i).intersects (r))
            --i;

        if (i < first)
        {
            list.addWithoutMerging (r);
            return;
        }

        juce::RectangleList<float> pieces (r);

        for (int j = first; j < n; ++j)
            pieces.subtract (list.getRectangle (j));

        for (const auto& p : pieces)
            list.addWithoutMerging (p);
    }

private:
    static constexpr int neighbours = 32;
    juce::RectangleList<float>& list;
};

/** The glyph boxes of one run on one line, merged as they come: neighbouring boxes overlap (each
    reaches two pixels past its advance), so their union is one rectangle and the list gets one
    rectangle per line of the run instead of one per glyph. The area is the same. */
class LineBoxes
{
public:
    explicit LineBoxes (BoxList& target) : list (target) {}
    ~LineBoxes() { flush(); }

    void add (juce::Rectangle<float> box)
    {
        if (! current.isEmpty() && box.getY() == current.getY() && box.getHeight() == current.getHeight()
            && box.getX() <= current.getRight() && current.getX() <= box.getRight())
        {
            current = current.getUnion (box);
            return;
        }

        flush();
        current = box;
    }

    void flush()
    {
        list.add (current);
        current = {};
    }

private:
    BoxList& list;
    juce::Rectangle<float> current;
};

void moveAll (juce::GlyphArrangement& glyphs, float dx, float dy)
{
    if (glyphs.getNumGlyphs() > 0)
        glyphs.moveRangeOfGlyphs (0, -1, dx, dy);
}
} // namespace

// ---------------------------------------------------------------------------------- style

namespace
{
// Every style starts from the same two fonts: copies of a font share its data, and every element
// of a page holds a style in its layout.
const juce::Font& defaultFont()
{
    static const auto font = EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular).withHeight (13.0f);
    return font;
}

const juce::Font& defaultBoldFont()
{
    static const juce::Font font;
    return font;
}
} // namespace

MarkdownLayout::StyleData::StyleData() : font (defaultFont()), boldFont (defaultBoldFont()) {}

MarkdownLayout::StyleData MarkdownLayout::StyleData::createBrightStyle()
{
    StyleData s;
    s.textColour = juce::Colour (0xff333333);
    s.codeColour = juce::Colour (0xff333333);
    s.linkColour = juce::Colour (0xff000044);
    s.headlineColour = juce::Colour (0xff444444);
    s.backgroundColour = juce::Colour (0xffeeeeee);
    return s;
}

float MarkdownLayout::StyleData::clampFontSize (float size) noexcept
{
    if (std::isnan (size))
        return 0.1f;

    return juce::jlimit (0.1f, 10000.0f, size);
}

namespace
{
/** The height of a capital H of the font at 100 px, from its outline; 0 without one. */
float capHeightAt100 (const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font.withHeight (100.0f), "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds().getHeight();
}

/** The cap-height ratio of two faces, measured once per pair (any thread: pages are parsed on
    workers too). */
float capHeightRatio (const juce::Font& face, const juce::Font& reference)
{
    static std::mutex lock;
    static std::map<juce::String, float> ratios;
    const auto key = face.getTypefaceName() + "|" + face.getTypefaceStyle() + "|" + reference.getTypefaceName() + "|" + reference.getTypefaceStyle();
    const std::lock_guard<std::mutex> held (lock);

    if (const auto found = ratios.find (key); found != ratios.end())
        return found->second;

    const auto ofFace = capHeightAt100 (face), ofReference = capHeightAt100 (reference);
    const auto ratio = ofFace > 0.0f && ofReference > 0.0f ? juce::jlimit (0.5f, 2.0f, ofReference / ofFace) : 1.0f;
    ratios.emplace (key, ratio);
    return ratio;
}
} // namespace

juce::Font MarkdownLayout::StyleData::withRegularCapHeight (const juce::Font& face) const
{
    if (face.getTypefacePtr() == font.getTypefacePtr() || face.getTypefaceName() == codeTypefaceName()
        || (face.getTypefaceName() == font.getTypefaceName() && face.getTypefaceStyle() == font.getTypefaceStyle()))
        return face;

    return face.withHeight (clampFontSize (face.getHeight() * capHeightRatio (face, font)));
}

juce::Font MarkdownLayout::StyleData::getBoldFont() const
{
    if (useSpecialBoldFont)
        return boldFont;

    return getBoldVariantOfFont (font.withHeight (clampFontSize (fontSize)));
}

// ---------------------------------------------------------------------------------- layout

namespace
{
std::atomic<std::int64_t> layoutsMade { 0 };
}

std::int64_t MarkdownLayout::getNumLayoutsMade() noexcept { return layoutsMade.load (std::memory_order_relaxed); }

MarkdownLayout::MarkdownLayout() { releaseEmptyLists(); }

void MarkdownLayout::releaseEmptyLists()
{
    // A glyph list reserves room for 128 glyphs when it is made; the elements of a page keep one
    // layout each (empty until they are laid out), and a page of many short blocks or links would
    // otherwise hold kilobytes per line of text. Emptied, a list grows with what it holds.
    normalText.clear();
    codeText.clear();
}

MarkdownLayout::MarkdownLayout (const juce::AttributedString& text, float width, bool singleArrangement)
{
    releaseEmptyLists();

    if (! (width > 0.0f) || text.getText().isEmpty())
        return;

    layoutsMade.fetch_add (1, std::memory_order_relaxed);

    // Runs are cut from the code points: juce::String::substring walks from the start of the text,
    // which a page of many runs would turn quadratic.
    std::vector<juce::juce_wchar> chars;
    chars.reserve ((size_t) text.getText().length());

    for (auto p = text.getText().getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());

    const auto numChars = (int) chars.size();
    const auto textOf = [&] (int from, int to)
    {
        return juce::String (juce::CharPointer_UTF32 (chars.data() + from), juce::CharPointer_UTF32 (chars.data() + to));
    };

    BoxList codeList (codeBoxes), linkList (linkBoxes);

    float x = 0.0f, y = 0.0f;
    bool whiteSpaceSeen = false;
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;

    // The glyphs of the current link run, copied into linkTexts at its end: a glyph list reserves
    // room for 128 glyphs when it is made, and one made per run cost a block of many short runs
    // an allocation of kilobytes each.
    juce::GlyphArrangement linkGlyphs;

    for (int r = 0; r < text.getNumAttributes(); ++r)
    {
        const auto& attribute = text.getAttribute (r);
        const auto& font = attribute.font;
        const auto start = juce::jlimit (0, numChars, attribute.range.getStart());
        const auto end = juce::jlimit (start, numChars, attribute.range.getEnd());

        x += 2.0f;

        const bool isLink = font.isUnderlined();
        const bool isCode = font.getTypefaceName() == codeTypefaceName();

        glyphNumbers.clearQuick();
        offsets.clearQuick();
        font.getGlyphPositions (textOf (start, end), glyphNumbers, offsets);

        auto& target = singleArrangement ? normalText : (isLink ? linkGlyphs : (isCode ? codeText : normalText));

        const auto ascent = font.getAscent();
        const auto height = font.getHeight();
        tallestFont = juce::jmax (tallestFont, height);
        const auto lineStep = height * 1.5f;

        LineBoxes codeLine (codeList);
        juce::Rectangle<float> linkBounds;

        // The rest of the current word: measured once at its first character, then shortened by
        // every advance laid out since (measuring it anew at each character cost n² for a word of
        // n characters).
        float wordWidth = 0.0f, laidOutSinceWordStart = 0.0f;
        const auto numGlyphs = juce::jmin (end - start, glyphNumbers.size());

        for (int i = 0; i < numGlyphs; ++i)
        {
            const auto c = chars[(size_t) (start + i)];
            const auto white = isWhiteSpace (c);
            const auto advance = i + 1 < offsets.size() ? offsets.getUnchecked (i + 1) - offsets.getUnchecked (i) : 0.0f;

            if (white)
            {
                whiteSpaceSeen = true;
                wordWidth = laidOutSinceWordStart = 0.0f;
            }
            else if (i == 0 || isWhiteSpace (chars[(size_t) (start + i - 1)]))
            {
                int wordEnd = i + 1;

                while (wordEnd < end - start && ! isWhiteSpace (chars[(size_t) (start + wordEnd)]))
                    ++wordEnd;

                wordWidth = font.getStringWidthFloat (textOf (start + i, start + wordEnd));
                laidOutSinceWordStart = 0.0f;
                numMeasuredCharacters += wordEnd - i;
            }

            const auto restOfWord = white ? 0.0f : wordWidth - laidOutSinceWordStart;

            if (whiteSpaceSeen && (x + restOfWord > width + 1.0f || c == '\n'))
            {
                y += lineStep;
                x = 2.0f;
                whiteSpaceSeen = false;

                if (c == '\n')
                    continue;
            }

            target.addGlyph (juce::PositionedGlyph (font, c, glyphNumbers.getUnchecked (i), x, y, advance, white));

            const juce::Rectangle<float> box (x - 2.0f, y - ascent, advance + 4.0f, height);

            if (! box.isEmpty())
            {
                if (isLink)
                    linkBounds = linkBounds.isEmpty() ? box : linkBounds.getUnion (box);

                if (isCode)
                    codeLine.add (box);
            }

            x += advance;
            laidOutSinceWordStart += advance;
        }

        if (isLink)
        {
            if (! singleArrangement)
            {
                linkTexts.add (linkGlyphs);
                linkGlyphs.removeRangeOfGlyphs (0, -1);
            }

            linkList.add (linkBounds);
            linkRanges.add ({ linkBounds, { start, end } });
        }
    }
}

float MarkdownLayout::getHeight() const
{
    float top = 0.0f, bottom = 0.0f;

    const auto include = [&] (const juce::GlyphArrangement& glyphs)
    {
        for (const auto& g : glyphs)
        {
            top = juce::jmin (top, g.getTop());
            bottom = juce::jmax (bottom, g.getBottom());
        }
    };

    for (const auto& link : linkTexts)
        include (link);

    include (normalText);
    include (codeText);
    return bottom - top;
}

void MarkdownLayout::addXOffset (float distance)
{
    moveAll (normalText, distance, 0.0f);
    moveAll (codeText, distance, 0.0f);

    for (auto& link : linkTexts)
        moveAll (link, distance, 0.0f);

    codeBoxes.offsetAll (distance, 0.0f);
    linkBoxes.offsetAll (distance, 0.0f);

    for (auto& link : linkRanges)
        link.area.translate (distance, 0.0f);
}

void MarkdownLayout::addYOffset (float distance)
{
    moveAll (normalText, 0.0f, distance);
    moveAll (codeText, 0.0f, distance);

    for (auto& link : linkTexts)
        moveAll (link, 0.0f, distance);

    codeBoxes.offsetAll (0.0f, distance);
    linkBoxes.offsetAll (0.0f, distance);

    for (auto& link : linkRanges)
        link.area.translate (0.0f, distance);
}

namespace
{
/** Draws the glyphs that may touch the clip. The glyphs of one list lie in text order, so their
    baselines never go up: the lines in the clip are found by bisection, and on them only glyphs
    whose cell meets the clip are drawn. Each paint costs what is visible, not the block's length,
    and no glyph far outside goes to the rasteriser (one beyond x = 2^23 overflowed its fixed-point
    edge table). */
void drawVisibleGlyphs (juce::Graphics& g, const juce::GlyphArrangement& glyphs, juce::Rectangle<float> clip, float tallest)
{
    const auto* begin = glyphs.begin();
    const auto* end = glyphs.end();

    if (begin == end)
        return;

    const auto top = clip.getY() - tallest, bottom = clip.getBottom() + tallest;

    if (begin->getBaselineY() > bottom || (end - 1)->getBaselineY() < top)
        return;

    const auto* first = std::partition_point (begin, end, [top] (const juce::PositionedGlyph& p) { return p.getBaselineY() < top; });
    const auto* last = std::partition_point (first, end, [bottom] (const juce::PositionedGlyph& p) { return p.getBaselineY() <= bottom; });

    juce::GlyphArrangement visible;
    visible.clear();

    for (auto* p = first; p != last; ++p)
        if (p->getRight() + tallest >= clip.getX() && p->getLeft() - tallest <= clip.getRight())
            visible.addGlyph (*p);

    visible.draw (g);
}
} // namespace

void MarkdownLayout::draw (juce::Graphics& g) const
{
    const auto clip = g.getClipBounds().toFloat();

    if (clip.isEmpty())
        return;

    g.setColour (styleData.codeBackgroundColour);
    fillRectanglesInClip (g, codeBoxes, clip);

    g.setColour (styleData.linkBackgroundColour);
    fillRectanglesInClip (g, linkBoxes, clip);

    g.setColour (styleData.textColour);
    drawVisibleGlyphs (g, normalText, clip, tallestFont);

    g.setColour (styleData.codeColour);
    drawVisibleGlyphs (g, codeText, clip, tallestFont);

    g.setColour (styleData.linkColour);

    for (const auto& link : linkTexts)
        drawVisibleGlyphs (g, link, clip, tallestFont);
}

void MarkdownLayout::drawAt (juce::Graphics& g, juce::Point<float> topLeft) const
{
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation (topLeft.x, topLeft.y));
    draw (g);
}
} // namespace ovra
