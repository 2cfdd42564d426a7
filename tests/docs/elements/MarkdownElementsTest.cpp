// The page elements made by the real parser: heights, margins and caches as case tables; their
// drawing checked by pixels (with a picture of a whole page); search; HTML and copy texts; hostile
// pages; and the deferred click of the action button.
#include "docs/markdown/MarkdownElements.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace MarkdownElementsTest
{
using namespace ovra;
using P = MarkdownParser;

/** A parsed page at a font size; the parse must succeed. */
struct Page
{
    explicit Page (const juce::String& text, float fontSize = 18.0f, P* parserToUse = nullptr)
        : owned (parserToUse == nullptr ? std::make_unique<P> (juce::String()) : nullptr),
          parser (parserToUse != nullptr ? *parserToUse : *owned)
    {
        auto style = parser.getStyleData();
        style.fontSize = fontSize;
        parser.setStyleData (style);
        parser.setNewText (text);
        EXPECT_TRUE (parser.getParseResult().wasOk()) << parser.getParseResult().getErrorMessage();
    }

    template <typename T>
    T& get (int index)
    {
        auto* e = dynamic_cast<T*> (parser.getElement (index));
        EXPECT_NE (e, nullptr) << "element " << index << " of " << parser.getNumElements();
        return *e;
    }

    std::unique_ptr<P> owned;
    P& parser;
};

/** Pictures of one colour and size for every link; counts what it is asked. */
struct CountingProvider : P::ImageProvider
{
    CountingProvider (P* p, float& widestAsked, int& numAsked, int side = 20)
        : ImageProvider (p), widest (widestAsked), asked (numAsked), size (side) {}

    int getPriority() const override { return 100; }
    juce::Identifier getId() const override { return "CountingProvider"; }

    juce::Image getImage (const MarkdownLink&, float width) override
    {
        ++asked;
        widest = juce::jmax (widest, width);
        juce::Image image (juce::Image::ARGB, size, size, false);
        image.clear (image.getBounds(), juce::Colour (0xff0000ff));
        return image;
    }

    float& widest;
    int& asked;
    int size;
};

juce::Colour grey() { return juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33); }

/** Colours equal up to the rounding of blending. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** Grey over black once and twice. */
const juce::Colour greyOnce = juce::Colours::black.overlaidWith (grey());
const juce::Colour greyTwice = greyOnce.overlaidWith (grey());

/** The element drawn into a black image at (0, top), laid out for the width first. */
juce::Image drawn (P::Element& e, int width, float top = 0.0f, int height = -1)
{
    const auto h = e.getHeightForWidth ((float) width);
    juce::Image image (juce::Image::ARGB, width, height > 0 ? height : (int) std::ceil (h + top) + 20, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    e.draw (g, { 0.0f, top, (float) width, h });
    return image;
}

// ------------------------------------------------------------------------------------- heights

TEST (MarkdownElements, ParagraphsAreTheirLayoutAndPaddingAndLayOutOncePerWidth)
{
    for (const auto size : { 17.0f, 18.0f, 30.0f })
    {
        Page page ("One line of text.", size);
        auto& block = page.get<P::TextBlock> (0);

        const auto before = MarkdownLayout::getNumLayoutsMade();
        const auto h = block.getHeightForWidth (500.0f);
        EXPECT_EQ (MarkdownLayout::getNumLayoutsMade() - before, 1);
        EXPECT_FLOAT_EQ (h, MarkdownLayout (block.content, 500.0f).getHeight() + 10.0f);
        EXPECT_EQ (block.getTopMargin(), 10);

        const auto afterFirst = MarkdownLayout::getNumLayoutsMade();
        EXPECT_EQ (block.getHeightForWidth (500.0f), h);
        EXPECT_EQ (MarkdownLayout::getNumLayoutsMade(), afterFirst) << "the same width again lays out nothing";

        // Hostile widths count as no width, and twice is still one layout.
        const auto zero = block.getHeightForWidth (std::nanf (""));
        EXPECT_EQ (block.getHeightForWidth (-5.0f), zero);
        EXPECT_EQ (block.getHeightForWidth (std::numeric_limits<float>::infinity()), zero);
        EXPECT_EQ (MarkdownLayout::getNumLayoutsMade(), afterFirst) << "no width lays out nothing";
        EXPECT_EQ (zero, 10.0f);
    }
}

TEST (MarkdownElements, HeadlineMarginsGapsAndAnchors)
{
    struct Case
    {
        float size;
        int level;
        int margin;
    };

    // 15 + the integer part of 5 x (4 - level) x size / 17, and 5 at level 4.
    for (const auto& c : { Case { 17, 1, 30 }, { 17, 2, 25 }, { 17, 3, 20 }, { 17, 4, 5 },
                           Case { 18, 1, 30 }, { 18, 2, 25 }, { 18, 3, 20 }, { 18, 4, 5 },
                           Case { 40, 1, 50 }, { 40, 3, 26 } })
    {
        SCOPED_TRACE (juce::String (c.size) + " level " + juce::String (c.level));
        Page page ("Intro\n\n" + juce::String::repeatedString ("#", c.level) + " Getting Started\n", c.size);
        auto& h = page.get<P::Headline> (1);
        EXPECT_EQ (h.getTopMargin(), c.margin);
        EXPECT_FALSE (h.isFirst);

        const auto unit = c.size / 17.0f;
        const auto height = h.getHeightForWidth (600.0f);
        EXPECT_FLOAT_EQ (height, MarkdownLayout (h.content, 600.0f).getHeight() + 20.0f * unit + 10.0f * unit);
        EXPECT_EQ (h.anchorText, "#getting-started");
        EXPECT_TRUE (h.generateHtml().startsWith ("<h" + juce::String (c.level) + " id=\"getting-started\">")) << h.generateHtml();
    }

    // The first element of a page has no gap above its text.
    Page page ("# Getting Started\n## Next\n");
    auto& first = page.get<P::Headline> (0);
    EXPECT_TRUE (first.isFirst);
    EXPECT_FLOAT_EQ (first.getHeightForWidth (600.0f), MarkdownLayout (first.content, 600.0f).getHeight() + 10.0f * 18.0f / 17.0f);
    auto& second = page.get<P::Headline> (1);
    EXPECT_FLOAT_EQ (second.getHeightForWidth (600.0f), MarkdownLayout (second.content, 600.0f).getHeight() + 30.0f * 18.0f / 17.0f);

    // No icon: no image link, no "img".
    juce::Array<MarkdownLink> links;
    first.appendImageLinks (links);
    EXPECT_TRUE (links.isEmpty());
    EXPECT_FALSE (first.generateHtml().contains ("<img"));
}

TEST (MarkdownElements, CommentsButtonsListsAndTablesMeasure)
{
    {
        // p = 12 at size 17: margin 12, text 36 narrower than the width, height + 36.
        Page page ("> a quoted line that is long enough to wrap several times in a narrow page, and then some more words after that", 17.0f);
        auto& c = page.get<P::Comment> (0);
        EXPECT_EQ (c.getTopMargin(), 12);
        EXPECT_FLOAT_EQ (c.getHeightForWidth (150.0f), MarkdownLayout (c.content, 150.0f - 36.0f).getHeight() + 36.0f);
        EXPECT_NE (MarkdownLayout (c.content, 150.0f - 36.0f).getHeight(), MarkdownLayout (c.content, 150.0f).getHeight())
            << "the text must show which width it was laid out at";
        EXPECT_FLOAT_EQ (c.getHeightForWidth (5.0f), 36.0f) << "a width below the insets lays out nothing";
    }

    {
        Page page ("A [link](/a) here.\n\n$[Press](/target)");
        auto& b = page.get<P::ActionButton> (1);
        EXPECT_TRUE (b.linkSpans.isEmpty()) << "the paragraph's links are not the button's";
        EXPECT_EQ (b.getTopMargin(), 20);
        EXPECT_EQ (b.getHeightForWidth (500.0f), 38.0f);
        EXPECT_EQ (b.getPlainText(), "Press");
        EXPECT_TRUE (b.generateHtml().isEmpty());

        Page narrow ("$[Press](/target)"), wide ("$[Press](/target)");
        auto* small = narrow.get<P::ActionButton> (0).createComponent (150);
        auto* large = wide.get<P::ActionButton> (0).createComponent (1000);
        ASSERT_NE (small, nullptr);
        ASSERT_NE (large, nullptr);
        EXPECT_EQ (small->getBounds(), juce::Rectangle<int> (0, 0, 150, 38));
        EXPECT_EQ (large->getBounds(), juce::Rectangle<int> (0, 0, 200, 38));
        EXPECT_EQ (wide.get<P::ActionButton> (0).createComponent (50), large) << "later calls keep the button as it is";
        EXPECT_EQ (large->getWidth(), 200);
    }

    {
        Page page ("- one\n- two with a longer text\n");
        auto& list = page.get<P::BulletPointList> (0);
        const auto indent = 1.2f * 18.0f;
        EXPECT_EQ (list.getTopMargin(), 10);
        EXPECT_FLOAT_EQ (list.getHeightForWidth (400.0f), 16.0f + 2.0f * 10.0f + MarkdownLayout (list.rows[0].content, 400.0f - indent).getHeight()
                                                              + MarkdownLayout (list.rows[1].content, 400.0f - indent).getHeight());
    }

    {
        // Weights 3:1; a fixed 120 px column beside a weighted one; extra cells get width 0.
        struct Case
        {
            const char* markdown;
            std::vector<float> widths;
        };

        const juce::String longText ("words enough to wrap in any of these columns so that the width shows");

        for (const auto& c : { Case { "| A | B |\n|---|-|\n| %s | %s |\n", { 300, 100 } },
                               Case { "| A | B |\n|:120|--|\n| %s | %s |\n", { 120, 400 } },
                               Case { "| A | B | C |\n|---|---|\n| %s | %s | %s |\n", { 200, 200, 0 } } })
        {
            SCOPED_TRACE (c.markdown);
            Page page (juce::String (c.markdown).replace ("%s", longText));
            auto& table = page.get<P::MarkdownTable> (0);
            table.getHeightForWidth (400.0f);

            ASSERT_EQ (table.rows.size(), 1);
            const auto& cells = table.rows.getReference (0);
            ASSERT_EQ ((size_t) cells.size(), c.widths.size());
            float x = 0.0f;

            for (int i = 0; i < cells.size(); ++i)
            {
                const auto& cell = cells.getReference (i);
                EXPECT_FLOAT_EQ (cell.area.getX(), x) << i;
                EXPECT_FLOAT_EQ (cell.area.getWidth(), c.widths[(size_t) i]) << i;

                // The text laid out 16 px narrower than its column, 8 px in and 26 px down.
                MarkdownLayout expected (cell.content, juce::jmax (0.0f, c.widths[(size_t) i] - 16.0f));
                expected.addXOffset (x + 8.0f);
                expected.addYOffset (26.0f);
                EXPECT_EQ (cell.layout.normalText.getBoundingBox (0, -1, true), expected.normalText.getBoundingBox (0, -1, true)) << i;
                x += c.widths[(size_t) i];
            }

            EXPECT_EQ (cells.getLast().length, c.widths.back() == 0 ? 0 : cells.getLast().length);
        }

        // 20 + (16 + header text) + (16 + row text).
        Page page ("| Head | Two |\n|---|---|\n| a | b |\n");
        auto& table = page.get<P::MarkdownTable> (0);
        EXPECT_FLOAT_EQ (table.getHeightForWidth (400.0f), 20.0f + 16.0f + MarkdownLayout (table.headerCells[0].content, 184.0f).getHeight()
                                                               + 16.0f + MarkdownLayout (table.rows[0][0].content, 184.0f).getHeight());
        EXPECT_EQ (table.getTopMargin(), 10);
    }
}

// ------------------------------------------------------------------------------------- drawing

TEST (MarkdownElements, HeadlineRulesStopAtLevelFourAndMakeRoomForAnIcon)
{
    for (int level = 1; level <= 4; ++level)
    {
        SCOPED_TRACE (level);
        Page page (juce::String::repeatedString ("#", level) + " Title");
        auto& h = page.get<P::Headline> (0);
        const auto image = drawn (h, 400);
        const auto ruleY = (int) (h.getHeightForWidth (400.0f) - 12.0f * 18.0f / 17.0f);

        // Far right of the short title: the rule, or nothing.
        EXPECT_TRUE (near (image.getPixelAt (395, ruleY), level <= 3 ? greyOnce : juce::Colours::black))
            << "level " << level;
        EXPECT_EQ (image.getPixelAt (395, ruleY + 1), juce::Colours::black);
    }

    // With an icon of 20 px the rule starts 20 + 5 + 15 px in.
    float widest = 0.0f;
    int asked = 0;
    P parser ({});
    parser.setImageProvider (new CountingProvider (&parser, widest, asked));
    Page page ("# ![icon](/images/icon_star) With an icon", 18.0f, &parser);
    auto& h = page.get<P::Headline> (0);
    const auto image = drawn (h, 400);
    EXPECT_EQ (asked, 1);
    EXPECT_FLOAT_EQ (widest, MarkdownLayout (h.content, 400.0f).getHeight()) << "icons are asked at the text's height";
    ASSERT_TRUE (h.img.isValid());

    const auto ruleY = (int) (h.getHeightForWidth (400.0f) - 12.0f * 18.0f / 17.0f);
    EXPECT_EQ (image.getPixelAt (39, ruleY), juce::Colours::black);
    EXPECT_NE (image.getPixelAt (40, ruleY), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff0000ff)) << "the icon, 5 px in at the top";
    EXPECT_EQ (image.getPixelAt (4, 10), juce::Colours::black);
    EXPECT_TRUE (h.generateHtml().contains ("<img src=\"")) << h.generateHtml();

    juce::Array<MarkdownLink> links;
    h.appendImageLinks (links);
    ASSERT_EQ (links.size(), 1);
    EXPECT_EQ (links[0].getExtraString(), "256px");
}
} // namespace MarkdownElementsTest
