// Search highlights of page elements: occurrences as character ranges, the red boxes and the
// selection band drawn into images over a small element of the test's own, and the cost of a
// megabyte of matches (screenshots/markdown-search.png shows the boxes).
#include "docs/markdown/MarkdownElements.h"
#include "tests/support/TestPaths.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>

namespace MarkdownSearchTest
{
using namespace ovra;
using Ranges = std::vector<std::pair<int, int>>;

Ranges find (const juce::String& text, const juce::String& search, bool countLineBreaks)
{
    Ranges result;

    for (const auto& r : MarkdownParser::Element::findOccurrences (text, search, countLineBreaks))
        result.push_back ({ r.getStart(), r.getEnd() });

    return result;
}

TEST (MarkdownSearch, OccurrencesAsACaseTable)
{
    struct Case
    {
        const char* name;
        juce::String text, search;
        bool countLineBreaks;
        Ranges ranges;
    };

    const Case cases[] = {
        { "twice in a row", "abab", "ab", false, { { 0, 2 }, { 2, 4 } } },
        { "matches do not overlap", "aaa", "aa", false, { { 0, 2 } } },
        { "line breaks not counted", "x\nab", "ab", false, { { 1, 3 } } },
        { "line breaks counted", "x\nab", "ab", true, { { 2, 4 } } },
        { "one character", "abcabc", "a", false, {} },
        { "empty search", "abc", "", false, {} },
        { "case-sensitive", "ab", "AB", false, {} },
        { "characters, not bytes", juce::String::fromUTF8 ("\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xb5 ab"), "ab", false, { { 4, 6 } } },
        { "a near match before the match", "aab", "ab", false, { { 1, 3 } } },
        { "a longer search with repeats", "abcabcabd abcabd", "abcabd", false, { { 3, 9 }, { 10, 16 } } },
        { "longer than the text", "ab", "abc", false, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (find (c.text, c.search, c.countLineBreaks), c.ranges) << c.name;
}

/** The element of the test: one styled text, measured with the layout, searched and highlighted
    through the element base. */
struct TextElement : MarkdownParser::Element
{
    TextElement (MarkdownParser& p, juce::AttributedString t) : Element (p), text (std::move (t)) {}

    void draw (juce::Graphics& g, juce::Rectangle<float> area) override
    {
        if (drawText)
        {
            auto layout = MarkdownLayout (text, lastWidth);
            layout.addYOffset ((float) getTopMargin());
            layout.drawAt (g, area.getTopLeft());
        }

        drawHighlights (g, area);
    }

    float getHeightForWidth (float width) override
    {
        lastWidth = width;
        return MarkdownLayout (text, width).getHeight() + (float) getTopMargin();
    }

    int getTopMargin() override { return 10; }
    juce::String getPlainText() const override { return text.getText(); }
    void searchInContent (const juce::String& search) override { highlightSearchResults (text, search); }

    juce::AttributedString text;
    bool drawText = false;
};

juce::AttributedString styled (const juce::String& text)
{
    juce::AttributedString s;
    s.append (text, EmbeddedFonts::getFont (EmbeddedFonts::Face::OxygenRegular, 18.0f), juce::Colours::white);
    return s;
}

TEST (MarkdownSearch, RedBoxesCoverTheGlyphsOfEveryOccurrence)
{
    MarkdownParser parser ({});
    const juce::String words ("The quick brown fox jumps over the lazy dog and then the quick brown fox jumps again over it.");
    TextElement element (parser, styled (words));
    element.getHeightForWidth (300.0f);
    element.searchInContent ("brown fox");
    ASSERT_EQ (element.searchResults.size(), 2);

    // Worked out apart from the element: the glyphs of each occurrence in a layout of the text.
    const MarkdownLayout layout (element.text, 300.0f, true);
    std::vector<juce::Rectangle<float>> expected;

    for (int from = words.indexOf ("brown fox"); from >= 0; from = words.indexOf (from + 1, "brown fox"))
    {
        juce::Rectangle<float> box;

        for (int i = from; i < from + 9; ++i)
            box = box.isEmpty() ? layout.normalText.begin()[i].getBounds() : box.getUnion (layout.normalText.begin()[i].getBounds());

        expected.push_back (box.translated (0.0f, 10.0f));
    }

    ASSERT_EQ (expected.size(), 2u);
    ASSERT_NE (expected[0].getY(), expected[1].getY()) << "the text must put the two on two lines";

    for (int i = 0; i < 2; ++i)
    {
        const auto& got = element.searchResults.getReference (i);
        const auto& want = expected[(size_t) i];
        EXPECT_NEAR (got.getX(), want.getX(), 1.0e-3f);
        EXPECT_NEAR (got.getY(), want.getY(), 1.0e-3f);
        EXPECT_NEAR (got.getRight(), want.getRight(), 1.0e-3f);
        EXPECT_NEAR (got.getBottom(), want.getBottom(), 1.0e-3f);
    }

    const juce::Point<float> corner (20.0f, 30.0f);
    const juce::Colour background (0xff000000);
    juce::Image image (juce::Image::ARGB, 360, 200, true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        element.draw (g, { corner.x, corner.y, 300.0f, 150.0f });
    }

    for (const auto& e : expected)
    {
        const auto box = e + corner;
        const auto inside = box.reduced (3.0f).getSmallestIntegerContainer().reduced (1);

        for (int y = inside.getY(); y < inside.getBottom(); ++y)
        {
            for (int x = inside.getX(); x < inside.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                ASSERT_NEAR (p.getRed(), 0x7f, 2) << x << "," << y;
                ASSERT_EQ (p.getGreen(), 0);
                ASSERT_EQ (p.getBlue(), 0);
            }
        }

        // Two pixels clear of the box (its outline reaches half a pixel out): the background.
        const auto outside = box.expanded (2.0f).getSmallestIntegerContainer();

        for (const auto& [x, y] : { std::pair { outside.getX() - 1, outside.getCentreY() }, { outside.getRight(), outside.getCentreY() },
                                    { outside.getCentreX(), outside.getY() - 1 }, { outside.getCentreX(), outside.getBottom() } })
            EXPECT_EQ (image.getPixelAt (x, y), background) << x << "," << y;
    }

    // A picture for a person, with the text under the boxes.
    element.drawText = true;
    juce::Image picture (juce::Image::ARGB, 360, 200, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colour (0xff333333));
        element.draw (g, { corner.x, corner.y, 300.0f, 150.0f });
    }

    const auto png = test::outputDir().getChildFile ("screenshots/markdown-search.png");
    png.getParentDirectory().createDirectory();
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (picture, out);

    // A later miss and a later empty search clear the boxes.
    element.searchInContent ("no such words");
    EXPECT_TRUE (element.searchResults.isEmpty());
    element.searchInContent ("brown fox");
    ASSERT_EQ (element.searchResults.size(), 2);
    element.searchInContent ("");
    EXPECT_TRUE (element.searchResults.isEmpty());
}

TEST (MarkdownSearch, ASelectedElementShowsOnlyAFaintBand)
{
    for (const auto styleBackground : { juce::Colour (0xff333333), juce::Colour (0xffeeeeee) })
    {
        SCOPED_TRACE (styleBackground.toDisplayString (true).toStdString());
        MarkdownParser parser ({});
        auto style = parser.getStyleData();
        style.backgroundColour = styleBackground;
        parser.setStyleData (style);

        TextElement element (parser, styled ("some words"));
        element.selected = true;

        const auto paint = [&] (juce::Rectangle<float> area)
        {
            juce::Image image (juce::Image::ARGB, 200, 120, true);
            juce::Graphics g (image);
            g.fillAll (styleBackground);
            element.draw (g, area);
            return image;
        };

        // White over a dark background, black over a light one, at alpha 0x0c.
        const auto band = styleBackground.overlaidWith ((styleBackground.getPerceivedBrightness() < 0.5f ? juce::Colours::white
                                                                                                        : juce::Colours::black)
                                                            .withAlpha ((juce::uint8) 0x0c));
        ASSERT_NE (band, styleBackground);

        const auto near = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
                   && std::abs (a.getBlue() - b.getBlue()) <= 1;
        };

        struct Probe
        {
            int y;
            bool inBand;
        };

        {
            SCOPED_TRACE ("an area 40 high at y 40: the band from 34 to 86");
            const auto image = paint ({ 20.0f, 40.0f, 100.0f, 40.0f });

            for (const auto p : { Probe { 33, false }, Probe { 35, true }, Probe { 60, true }, Probe { 85, true }, Probe { 86, false } })
                EXPECT_TRUE (near (image.getPixelAt (70, p.y), p.inBand ? band : styleBackground)) << p.y;

            EXPECT_EQ (image.getPixelAt (18, 60), styleBackground) << "x unchanged";
            EXPECT_EQ (image.getPixelAt (121, 60), styleBackground);
        }
        {
            SCOPED_TRACE ("an area of height 0 at y 40: a band 12 high");
            const auto image = paint ({ 20.0f, 40.0f, 100.0f, 0.0f });

            for (const auto p : { Probe { 33, false }, Probe { 35, true }, Probe { 45, true }, Probe { 46, false } })
                EXPECT_TRUE (near (image.getPixelAt (70, p.y), p.inBand ? band : styleBackground)) << p.y;
        }
        {
            SCOPED_TRACE ("a negative height paints nothing");
            const auto image = paint ({ 20.0f, 40.0f, 100.0f, -30.0f });

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    ASSERT_EQ (image.getPixelAt (x, y), styleBackground) << x << "," << y;
        }

        // Not selected: nothing.
        element.selected = false;
        const auto image = paint ({ 20.0f, 40.0f, 100.0f, 40.0f });
        EXPECT_EQ (image.getPixelAt (70, 60), styleBackground);
    }
}

TEST (MarkdownSearch, AMegabyteOfMatchesCostsLinearTimeAndOneLayout)
{
    // Ten characters per match: 100,000 of them in a megabyte.
    const juce::String unit ("findme ab ");
    const auto text = juce::String::repeatedString (unit, 100000);
    ASSERT_EQ (text.length(), 1000000);

    const auto foundOnce = MarkdownParser::Element::findOccurrences (text, "findme", false).size();
    const auto foundTwice = MarkdownParser::Element::findOccurrences (text + text, "findme", false).size();
    EXPECT_EQ (foundOnce, 100000);
    EXPECT_EQ (foundTwice, 200000);

    // A search text that almost matches at every place: comparing it anew at each place would
    // take a thousand comparisons per character here, minutes beyond the program's time-out.
    const auto far = MarkdownParser::Element::findOccurrences (juce::String::repeatedString ("a", 1000000) + "b",
                                                               juce::String::repeatedString ("a", 1000) + "b", false);
    ASSERT_EQ (far.size(), 1);
    EXPECT_EQ (far[0], juce::Range<int> (999000, 1000001));

    MarkdownParser parser ({});
    TextElement element (parser, styled (text));
    element.lastWidth = 300.0f;
    const auto layoutsBefore = MarkdownLayout::getNumLayoutsMade();
    element.searchInContent ("findme");
    EXPECT_EQ (element.searchResults.size(), 100000);
    EXPECT_EQ (MarkdownLayout::getNumLayoutsMade() - layoutsBefore, 1) << "one layout for all matches";
}
} // namespace MarkdownSearchTest
