// The page elements made by the real parser: heights, margins and caches as case tables; their
// drawing checked by pixels (with a picture of a whole page); search; HTML and copy texts; hostile
// pages; and the deferred click of the action button.
#include "docs/markdown/MarkdownElements.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MarkdownElementsTest
{
using namespace ovra;
using P = MarkdownParser;

/** A parsed page at a font size; the parse must succeed. */
struct Page
{
    // Without a parser the page makes and keeps its own. A parser passed in stays the caller's and
    // has to live as long as the page is used, because only a reference to it is held. The tests
    // pass one in when a provider or an overridden openLink must be in place before the text is
    // parsed.
    explicit Page (const juce::String& text, float fontSize = 18.0f, P* parserToUse = nullptr)
        : owned (parserToUse == nullptr ? std::make_unique<P> (juce::String()) : nullptr),
          parser (parserToUse != nullptr ? *parserToUse : *owned)
    {
        // The style goes in before the text, so the page is parsed with the wanted font size
        // already set.
        auto style = parser.getStyleData();
        style.fontSize = fontSize;
        parser.setStyleData (style);
        parser.setNewText (text);
        // A constructor cannot return early from a fatal assertion, so a failed parse is recorded
        // here and the test runs on.
        EXPECT_TRUE (parser.getParseResult().wasOk()) << parser.getParseResult().getErrorMessage();
    }

    // The index is the element's place on the page from the top, counted from 0: a headline after
    // an introductory paragraph is element 1. The type asked for is checked at run time, so a page
    // that parsed into something else shows up as a failure with its element count.
    template <typename T>
    T& get (int index)
    {
        auto* e = dynamic_cast<T*> (parser.getElement (index));
        EXPECT_NE (e, nullptr) << "element " << index << " of " << parser.getNumElements();
        return *e;
    }

    // Declared ahead of the reference on purpose: members are initialised in this order, and the
    // reference below binds to the object held here. It stays empty when the caller brought a
    // parser.
    std::unique_ptr<P> owned;
    P& parser;
};

/** Pictures of one colour and size for every link; counts what it is asked. */
struct CountingProvider : P::ImageProvider
{
    // The two counters are references to locals of the test, which declares them before the parser
    // so that they outlive it. The side is the edge of the square picture in pixels.
    CountingProvider (P* p, float& widestAsked, int& numAsked, int side = 20)
        : ImageProvider (p), widest (widestAsked), asked (numAsked), size (side) {}

    int getPriority() const override { return 100; }
    juce::Identifier getId() const override { return "CountingProvider"; }

    // The width asked for is only recorded. The picture has the fixed size whatever was asked, so
    // the tests can check the request and the use of the returned size separately.
    juce::Image getImage (const MarkdownLink&, float width) override
    {
        ++asked;
        widest = juce::jmax (widest, width);
        narrowest = juce::jmin (narrowest, width);
        // The pixels are not cleared on creation, which is fine because the next line fills all of
        // them with opaque blue.
        juce::Image image (juce::Image::ARGB, size, size, false);
        image.clear (image.getBounds(), juce::Colour (0xff0000ff));
        return image;
    }

    float& widest;
    int& asked;
    int size;
    // Starts at the largest float so that the first request replaces it. If no picture is asked
    // for it stays there, and a check for being at least 0 holds.
    float narrowest = std::numeric_limits<float>::max();
};

// Alpha 0x33 is 51 of 255, a fifth. One coat over black gives about 128 x 0.2 = 26 per channel.
juce::Colour grey() { return juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33); }

/** Colours equal up to the rounding of blending. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    // The channels are bytes, but the subtraction is done in int, so a negative difference keeps
    // its sign until abs takes it.
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

/** Grey over black once and twice. */
const juce::Colour greyOnce = juce::Colours::black.overlaidWith (grey());
// This reads the constant above it, and constants of one file are initialised in the order they
// are written. A second coat gives about 26 x 0.8 + 26 = 46 per channel, far enough from 26 for a
// tolerance of 2 to tell one coat from two.
const juce::Colour greyTwice = greyOnce.overlaidWith (grey());

/** The element drawn into a black image at (0, top), laid out for the width first. */
juce::Image drawn (P::Element& e, int width, float top = 0.0f, int height = -1)
{
    // The height is asked for first because it lays the element out at this width, and the same
    // value then sets the area that draw gets.
    const auto h = e.getHeightForWidth ((float) width);
    // Without a given height the image reaches at least 20 px below the element, so a test can
    // check that nothing is painted there. A fixed height gives pictures of equal size that can be
    // compared pixel by pixel.
    juce::Image image (juce::Image::ARGB, width, height > 0 ? height : (int) std::ceil (h + top) + 20, true);
    juce::Graphics g (image);
    // The new image is transparent. Opaque black is needed because near compares alpha as well,
    // and because the expected greys are blended over black.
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

        // The number of layouts is a running total shared by all elements, so only the difference
        // between two readings says anything about this block.
        const auto before = MarkdownLayout::getNumLayoutsMade();
        const auto h = block.getHeightForWidth (500.0f);
        EXPECT_EQ (MarkdownLayout::getNumLayoutsMade() - before, 1);
        // The 10 px are the padding, the same at each of the three sizes. The comparison builds a
        // layout of its own, which also moves the counter, and that is why the counter is read
        // again below.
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
        // What is left with no width is the padding alone: no text height is added to the 10 px.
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
        // The paragraph in front makes the headline element 1, so it is not the first of the page
        // and keeps the gap above its text.
        Page page ("Intro\n\n" + juce::String::repeatedString ("#", c.level) + " Getting Started\n", c.size);
        auto& h = page.get<P::Headline> (1);
        // At size 40, level 1 gives 5 x 3 x 40 / 17 = 35.29, cut to 35, so the margin is 50. Level
        // 3 gives 11.76, cut to 11, so it is 26, where rounding would give 27.
        EXPECT_EQ (h.getTopMargin(), c.margin);
        EXPECT_FALSE (h.isFirst);

        const auto unit = c.size / 17.0f;
        const auto height = h.getHeightForWidth (600.0f);
        // 20 units are the gap above the text and 10 belong below it, with one unit being a
        // seventeenth of the font size. At size 17 that adds 30 px, at size 18 about 31.76 px. The
        // margin checked above is not part of this height.
        EXPECT_FLOAT_EQ (height, MarkdownLayout (h.content, 600.0f).getHeight() + 20.0f * unit + 10.0f * unit);
        EXPECT_EQ (h.anchorText, "#getting-started");
        EXPECT_TRUE (h.generateHtml().startsWith ("<h" + juce::String (c.level) + " id=\"getting-started\">")) << h.generateHtml();
    }

    // The first element of a page has no gap above its text.
    Page page ("# Getting Started\n## Next\n");
    auto& first = page.get<P::Headline> (0);
    EXPECT_TRUE (first.isFirst);
    // Being first drops the 20 units above the text and leaves the 10 below: 10.59 px at the
    // default size 18. The second headline below adds all 30 units, 31.76 px.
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
        // Guards the check before it: if the text had the same height at 114 px and at 150 px,
        // that check would pass with either width.
        EXPECT_NE (MarkdownLayout (c.content, 150.0f - 36.0f).getHeight(), MarkdownLayout (c.content, 150.0f).getHeight())
            << "the text must show which width it was laid out at";
        // 5 - 36 is negative, so the text counts as having no room and no height, and only the
        // three paddings of 12 px remain.
        EXPECT_FLOAT_EQ (c.getHeightForWidth (5.0f), 36.0f) << "a width below the insets lays out nothing";
    }

    {
        Page page ("A [link](/a) here.\n\n$[Press](/target)");
        auto& b = page.get<P::ActionButton> (1);
        // The paragraph before the button has a link of its own. The spans collected for that
        // paragraph must not carry over into the next element.
        EXPECT_TRUE (b.linkSpans.isEmpty()) << "the paragraph's links are not the button's";
        EXPECT_EQ (b.getTopMargin(), 20);
        EXPECT_EQ (b.getHeightForWidth (500.0f), 38.0f);
        EXPECT_EQ (b.getPlainText(), "Press");
        // A button is a live component and exports no HTML. The export helper further down makes
        // its one exception for this.
        EXPECT_TRUE (b.generateHtml().isEmpty());

        // Two pages are needed because an element makes its button once and keeps the width of
        // that first call. The width is the one offered, up to 200 px: 150 stays 150, and 1000
        // becomes 200.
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
        // The indent is 1.2 font sizes, 21.6 px at size 18, so the rows wrap at 400 - 21.6 = 378.4
        // px.
        const auto indent = 1.2f * 18.0f;
        EXPECT_EQ (list.getTopMargin(), 10);
        // Besides the text of its rows a list takes 16 px once and 10 px for each row, 36 px here.
        EXPECT_FLOAT_EQ (list.getHeightForWidth (400.0f), 16.0f + 2.0f * 10.0f + MarkdownLayout (list.rows[0].content, 400.0f - indent).getHeight()
                                                              + MarkdownLayout (list.rows[1].content, 400.0f - indent).getHeight());
    }

    {
        // Weights 3:1; a fixed 120 px column beside a weighted one; extra cells get width 0.
        struct Case
        {
            const char* markdown;
            // The expected column widths in pixels for a table laid out at 400 px, one for each
            // cell of the row, including a cell beyond the declared columns.
            std::vector<float> widths;
        };

        const juce::String longText ("words enough to wrap in any of these columns so that the width shows");

        // The dashes are weights: 3 and 1 share 400 px as 300 and 100. A number after a colon is a
        // width in pixels, and it is not taken from what the weights share: beside the 120 px
        // column the only weighted one still gets all 400. Two declared columns get 200 each, and
        // the third cell, which has none, gets 0.
        for (const auto& c : { Case { "| A | B |\n|---|-|\n| %s | %s |\n", { 300, 100 } },
                               Case { "| A | B |\n|:120|--|\n| %s | %s |\n", { 120, 400 } },
                               Case { "| A | B | C |\n|---|---|\n| %s | %s | %s |\n", { 200, 200, 0 } } })
        {
            SCOPED_TRACE (c.markdown);
            Page page (juce::String (c.markdown).replace ("%s", longText));
            auto& table = page.get<P::MarkdownTable> (0);
            // Called for its effect: it places the cells and lays out their text, which the checks
            // below read. The height itself is checked at the end of this test.
            table.getHeightForWidth (400.0f);

            ASSERT_EQ (table.rows.size(), 1);
            const auto& cells = table.rows.getReference (0);
            // Fatal, because the loop below uses one index for both the cells and the expected
            // widths.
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
                // Start 0 with count -1 takes all glyphs, blanks included, so the boxes agree only
                // if the text wrapped at the same width and was moved by the same offset.
                EXPECT_EQ (cell.layout.normalText.getBoundingBox (0, -1, true), expected.normalText.getBoundingBox (0, -1, true)) << i;
                x += c.widths[(size_t) i];
            }

            // This only binds the row with a cell beyond the columns, whose length has to be 0. In
            // the other rows the length is compared with itself.
            EXPECT_EQ (cells.getLast().length, c.widths.back() == 0 ? 0 : cells.getLast().length);
        }

        // 20 + (16 + header text) + (16 + row text).
        Page page ("| Head | Two |\n|---|---|\n| a | b |\n");
        auto& table = page.get<P::MarkdownTable> (0);
        // Two equal columns share 400 px, and 200 - 16 = 184 px is left for the text. Both cells
        // of a row hold one short line, so the first one stands for the row's height.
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
        // The rule lies 12 units above the lower edge of the element, 12.7 px at size 18. The cast
        // picks the pixel row that this position falls in.
        const auto ruleY = (int) (h.getHeightForWidth (400.0f) - 12.0f * 18.0f / 17.0f);

        // Far right of the short title: the rule, or nothing.
        EXPECT_TRUE (near (image.getPixelAt (395, ruleY), level <= 3 ? greyOnce : juce::Colours::black))
            << "level " << level;
        // The row straight below is untouched at all four levels, so the rule is a single pixel
        // high.
        EXPECT_EQ (image.getPixelAt (395, ruleY + 1), juce::Colours::black);
    }

    // With an icon of 20 px the rule starts 20 + 5 + 15 px in.
    float widest = 0.0f;
    int asked = 0;
    P parser ({});
    // The provider is in place before the text is set, so no request of the page can miss it.
    parser.setImageProvider (new CountingProvider (&parser, widest, asked));
    Page page ("# ![icon](/images/icon_star) With an icon", 18.0f, &parser);
    auto& h = page.get<P::Headline> (0);
    const auto image = drawn (h, 400);
    // Counted over both the layout and the drawing: drawing uses the picture already fetched and
    // does not ask again.
    EXPECT_EQ (asked, 1);
    // The provider answers with 20 px whatever it was asked for, so the rule's start at 40 px
    // checked below comes from the picture's real width and not from the width requested.
    EXPECT_FLOAT_EQ (widest, MarkdownLayout (h.content, 400.0f).getHeight()) << "icons are asked at the text's height";
    ASSERT_TRUE (h.img.isValid());

    const auto ruleY = (int) (h.getHeightForWidth (400.0f) - 12.0f * 18.0f / 17.0f);
    // Pixels 39 and 40 are neighbours, so this pair pins the start of the rule exactly: 20 for the
    // icon, 5 in front of it and 15 behind.
    EXPECT_EQ (image.getPixelAt (39, ruleY), juce::Colours::black);
    EXPECT_NE (image.getPixelAt (40, ruleY), juce::Colours::black);
    // The icon covers x from 5 to 24. Pixel 10 lies inside it, and pixel 4, checked next, is the
    // last one in front of it.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0xff0000ff)) << "the icon, 5 px in at the top";
    EXPECT_EQ (image.getPixelAt (4, 10), juce::Colours::black);
    EXPECT_TRUE (h.generateHtml().contains ("<img src=\"")) << h.generateHtml();

    juce::Array<MarkdownLink> links;
    h.appendImageLinks (links);
    ASSERT_EQ (links.size(), 1);
    // The markdown gives no size for the icon, so this text is added to the link by the headline.
    EXPECT_EQ (links[0].getExtraString(), "256px");
}

TEST (MarkdownElements, CommentPanelsSelectionSearchBoxesAndTableGrids)
{
    {
        // The panel is grey, its stripe of 3 units darker, and the last 2p are left clear.
        Page page ("> note", 17.0f);
        auto& c = page.get<P::Comment> (0);
        const auto h = c.getHeightForWidth (300.0f);
        const auto image = drawn (c, 300);
        // The clear part is 2p = 24 px at size 17. The panel therefore ends 24 px above the
        // element's lower edge, and the checks look 2 px to either side of that line.
        const auto panelBottom = (int) (h - 24.0f);
        // The stripe is painted over the panel with the same grey, so it shows as two coats. It
        // covers x from 0 to 2, which makes pixel 3 the first with one coat.
        EXPECT_TRUE (near (image.getPixelAt (1, 2), greyTwice));
        EXPECT_TRUE (near (image.getPixelAt (3, 2), greyOnce)) << "the stripe is 3 px at size 17";
        EXPECT_TRUE (near (image.getPixelAt (295, panelBottom - 2), greyOnce));
        EXPECT_EQ (image.getPixelAt (295, panelBottom + 2), juce::Colours::black);
        EXPECT_TRUE (c.generateHtml().contains ("<p class=\"comment\">"));
    }

    {
        // A selected paragraph: a faint band 6 px beyond the padded area; a match: a red box.
        Page page ("Find the needle here.");
        auto& block = page.get<P::TextBlock> (0);
        block.selected = true;
        // searchInContent takes no width, so the width it is to lay the text out at has to be set
        // beforehand.
        block.lastWidth = 300.0f;
        block.searchInContent ("needle");
        ASSERT_EQ (block.searchResults.size(), 1);
        const auto box = block.searchResults.getFirst();
        const auto image = drawn (block, 300, 20.0f, 200);
        // White at alpha 12 over black is only about 12 per channel, so the check below uses the
        // narrower tolerance of 1.
        const auto band = juce::Colours::black.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));

        // The drawn area starts 5 px lower (the padding): the band reaches from 14 to 6 px after it.
        EXPECT_TRUE (near (image.getPixelAt (295, 20 + 5 - 6 + 1), band, 1));
        // With the element at 20 the padded area starts at 25 and the band 6 px above it, at 19.
        // Row 20, checked before, is inside the band, and row 17 is above it.
        EXPECT_EQ (image.getPixelAt (295, 20 + 5 - 6 - 2), juce::Colours::black);
        // Red where the glyphs leave room; nothing red beside the box.
        const auto drawnBox = (box + juce::Point<float> (0.0f, 25.0f)).reduced (2.0f).getSmallestIntegerContainer();
        // Letters and band have equal red and green, so an excess of more than 0x40 in red can
        // only come from the search box.
        int redPixels = 0;
        for (int y = drawnBox.getY(); y < drawnBox.getBottom(); ++y)
            for (int x = drawnBox.getX(); x < drawnBox.getRight(); ++x)
                redPixels += image.getPixelAt (x, y).getRed() > image.getPixelAt (x, y).getGreen() + 0x40 ? 1 : 0;
        // A third of the box is enough, because the letters of the word cover part of the red.
        EXPECT_GT (redPixels, drawnBox.getWidth() * drawnBox.getHeight() / 3);
        // The band contributes about 12 here, so the limit of 0x30 leaves room for it while a
        // spilled red box would exceed it.
        EXPECT_LT (image.getPixelAt (drawnBox.getRight() + 40, drawnBox.getCentreY()).getRed(), 0x30);
    }

    {
        // Three header cells over two rows: a darker header, four column lines below it only, one
        // line under each row.
        Page page ("| a | b | c |\n|---|---|---|\n| x | y | z |\n| x | y | z |\n");
        auto& table = page.get<P::MarkdownTable> (0);
        const auto h = table.getHeightForWidth (300.0f);
        const auto image = drawn (table, 300);
        // The metrics are filled in by the layout, so they can be read only after the height was
        // asked for.
        const auto headerHeight = table.headerMetrics.rowHeight;
        // The table starts with 10 px of clear space. The sample is taken 3 px above the header's
        // lower edge, in the padding under the text, where no letter changes the colour.
        const auto headerMid = (int) (10.0f + headerHeight - 3.0f);

        const auto countLines = [&] (int y)
        {
            // Counts runs of the darker grey by their first pixel, so a strip of any width is one
            // line. At x = 0 the pixel to the left is outside the image and reads as transparent,
            // so a line on the left edge counts too.
            int lines = 0;
            for (int x = 0; x < 300; ++x)
                lines += near (image.getPixelAt (x, y), greyTwice) && ! near (image.getPixelAt (x - 1, y), greyTwice) ? 1 : 0;
            return lines;
        };

        EXPECT_TRUE (near (image.getPixelAt (150, headerMid), greyTwice)) << "the header strip";
        EXPECT_EQ (countLines (headerMid), 1) << "one strip, no column lines in the header";
        const auto rowY = (int) (10.0f + headerHeight + table.rowMetrics[0].rowHeight - 3.0f);
        EXPECT_TRUE (near (image.getPixelAt (60, rowY), greyOnce)) << "the body";
        // Three columns of 100 px have lines at 0, 100, 200 and, for the right edge, 299: position
        // 300 would be outside the page.
        EXPECT_EQ (countLines (rowY), 4);
        EXPECT_TRUE (near (image.getPixelAt (0, rowY), greyTwice));
        EXPECT_TRUE (near (image.getPixelAt (100, rowY), greyTwice));
        EXPECT_TRUE (near (image.getPixelAt (299, rowY), greyTwice));

        // The first row's line inside the body; the last row's lies on the body's lower edge.
        const auto bodyBottom = (int) (h - 10.0f);
        // Counted at x = 60, between two column lines. The scan starts below the header, which has
        // the same darker grey, and stops before the body's lower edge.
        int rowLines = 0;
        for (int y = (int) (10.0f + headerHeight) + 1; y < bodyBottom; ++y)
            rowLines += near (image.getPixelAt (60, y), greyTwice) ? 1 : 0;
        EXPECT_EQ (rowLines, 1);
        // The last row's line falls just below the body, so it is one coat over black and not a
        // second coat over the panel. That is why the count above finds one line for two rows.
        EXPECT_TRUE (near (image.getPixelAt (60, bodyBottom), greyOnce));
        EXPECT_EQ (image.getPixelAt (60, bodyBottom + 1), juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (150, (int) h - 5), juce::Colours::black) << "10 px below the body stay clear";
    }
}

TEST (MarkdownElements, BoldAndItalicWordsStandAsTallAsTheRegularOnesOfTheirLine)
{
    // Drawn with the embedded faces: the ink of the capitals of each word of one line, found from
    // the pixels under the word's glyphs.
    for (const auto size : { 13.0f, 18.0f, 27.0f })
    {
        for (const char* text : { "HHHH **HHHH** HHHH", "HHHH *HHHH* HHHH" })
        {
            SCOPED_TRACE (juce::String (text) + " at " + juce::String (size));
            Page page (text, size);
            auto& block = page.get<P::TextBlock> (0);
            const auto image = drawn (block, 600);
            ASSERT_EQ (block.layout.normalText.getNumGlyphs(), 14); // HHHH, a blank, the styled HHHH, a blank, HHHH

            // The start values are beyond any picture, so the first pixel found sets both ends. A
            // word without ink keeps bottom at -1, which the assertions after the loop catch.
            struct Ink { int top = 1 << 20, bottom = -1; };
            Ink regular, styled;

            for (int i = 0; i < 14; ++i)
            {
                const auto& glyph = block.layout.normalText.getGlyph (i);

                if (glyph.isWhitespace())
                    continue;

                auto& ink = i >= 5 && i < 9 ? styled : regular;
                const auto cell = glyph.getBounds().translated (0.0f, 5.0f).getSmallestIntegerContainer(); // the block's padding

                // One pixel is left out on each side so that ink of the neighbouring letter is not
                // read, while 4 rows are added above and below so that a face standing too tall is
                // measured and not cut off.
                for (int x = cell.getX() + 1; x < cell.getRight() - 1; ++x)
                    for (int y = juce::jmax (0, cell.getY() - 4); y < juce::jmin (image.getHeight(), cell.getBottom() + 4); ++y)
                        if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                        {
                            ink.top = juce::jmin (ink.top, y);
                            ink.bottom = juce::jmax (ink.bottom, y);
                        }
            }

            ASSERT_GE (regular.bottom, 0);
            ASSERT_GE (styled.bottom, 0) << "the styled word has its own face";
            // A capital H is flat at the top and bottom, so its ink is the height of the capitals.
            // One pixel is allowed for the soft edges of the letters.
            EXPECT_NEAR (styled.bottom - styled.top, regular.bottom - regular.top, 1);
            EXPECT_NEAR (styled.bottom, regular.bottom, 1) << "on one baseline";
        }
    }
}

TEST (MarkdownElements, TableCellsAreClippedToTheirColumn)
{
    // The second column of a row whose first cell holds a word far wider than its column shows
    // the same text as beside a short word ("b" and "y", perhaps lower when the row is taller):
    // nothing of the long word reaches it.
    const auto textPixelsOfSecondColumn = [] (const char* firstCell)
    {
        Page page (juce::String ("| a | b |\n|---|---|\n| ") + firstCell + " | y |\n");
        auto& table = page.get<P::MarkdownTable> (0);
        // Two equal columns make 150 px each. The count below starts at x = 152 to stay clear of
        // the line between them.
        const auto image = drawn (table, 300);
        int bright = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 152; x < 300; ++x)
                bright += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

        return bright;
    };

    const auto shortWord = textPixelsOfSecondColumn ("W");
    // Without some text in the second column, the equality below would hold for two empty columns.
    EXPECT_GT (shortWord, 10);
    EXPECT_EQ (textPixelsOfSecondColumn ("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), shortWord);
}

TEST (MarkdownElements, APageOfEveryElementIsDrawnToAPicture)
{
    float widest = 0.0f;
    int asked = 0;
    P parser ({});
    parser.setImageProvider (new CountingProvider (&parser, widest, asked, 24));
    Page page ("# ![icon](/images/icon_star) Getting Started\n"
               "A paragraph with **bold**, *italic*, `code` and a [link](/somewhere).\n\n"
               "## Lists\n"
               "- the first item\n- the second item, a little longer\n\n"
               "3. written as three\n7. written as seven\n\n"
               "> A comment says something aside.\n\n"
               "### A table\n"
               "| Name | Value | Picture |\n|---|-|--|\n| one | 1 | ![p](/images/icon_a) |\n| two | 2 | ![p](/images/icon_b) |\n\n"
               "#### Level four\n"
               "$[Press me](/target)\n",
               18.0f, &parser);

    const int width = 600;
    juce::Image picture (juce::Image::ARGB, width, 1000, true);
    std::vector<std::unique_ptr<juce::Component>> dummy;
    {
        // The block ends the life of the graphics context before the picture is written to a file.
        juce::Graphics g (picture);
        g.fillAll (parser.getStyleData().backgroundColour);
        float y = 0.0f;

        for (int i = 0; i < parser.getNumElements(); ++i)
        {
            auto* e = parser.getElement (i);
            // The margin is added ahead of the element and its height after it, since the height
            // does not include the margin.
            y += (float) e->getTopMargin();
            const auto h = e->getHeightForWidth ((float) width);
            e->lastWidth = (float) width;
            e->draw (g, { 0.0f, y, (float) width, h });

            // Elements without a live component give null here. The button's component is in no
            // window, so it is painted by hand at its place on the picture.
            if (auto* c = e->createComponent (width))
            {
                c->setTopLeftPosition (0, (int) y);
                // setOrigin adds to the current origin, so without saving and restoring it the
                // elements after the button would be drawn too low.
                g.saveState();
                g.setOrigin (c->getPosition());
                c->paintEntireComponent (g, true);
                g.restoreState();
            }

            y += h;
        }

        // The picture is 1000 px high, and a longer page would silently lose its last elements.
        EXPECT_LT (y, 1000.0f);
    }

    EXPECT_GE (asked, 3) << "the headline icon and two table pictures";
    const auto png = test::outputDir().getChildFile ("screenshots/markdown-elements.png");
    png.getParentDirectory().createDirectory();
    // A file stream opened on an existing file writes on at its end, so without this the old
    // picture would stay first in the file.
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, out));
}

TEST (MarkdownElements, NumberedListsCountFromOneWhateverIsWritten)
{
    const auto picture = [] (const char* markdown)
    {
        Page page (markdown);
        // The fixed height of 120 px gives all three pictures one size, so the loops below can
        // compare them at the same coordinates.
        return drawn (*page.parser.getElement (0), 300, 0.0f, 120);
    };

    const auto written = picture ("3. alpha\n7. beta\n"), counted = picture ("1. alpha\n2. beta\n");
    const auto bullets = picture ("- alpha\n- beta\n");
    int differentFromCounted = 0, differentFromBullets = 0;

    for (int y = 0; y < 120; ++y)
    {
        for (int x = 0; x < 300; ++x)
        {
            differentFromCounted += written.getPixelAt (x, y) != counted.getPixelAt (x, y) ? 1 : 0;
            differentFromBullets += written.getPixelAt (x, y) != bullets.getPixelAt (x, y) ? 1 : 0;
        }
    }

    EXPECT_EQ (differentFromCounted, 0) << "3. and 7. show as 1. and 2.";
    EXPECT_GT (differentFromBullets, 20) << "numbers, not bullets";
}

// -------------------------------------------------------------------------------------- search

TEST (MarkdownElements, SearchMarksWhatEachElementShows)
{
    {
        Page page ("A paragraph of text.");
        auto& block = page.get<P::TextBlock> (0);
        // The width is set so that an empty result can only come from the search text and not from
        // a missing width.
        block.lastWidth = 400.0f;
        block.searchInContent ("a");
        EXPECT_TRUE (block.searchResults.isEmpty()) << "one character marks nothing";
        block.searchInContent ("xyz");
        EXPECT_TRUE (block.searchResults.isEmpty());
    }

    {
        // A comment's boxes are moved right and down by p (12 at size 17).
        Page page ("> an aside", 17.0f);
        auto& c = page.get<P::Comment> (0);
        c.getHeightForWidth (400.0f);
        c.lastWidth = 400.0f;
        c.searchInContent ("an");
        ASSERT_EQ (c.searchResults.size(), 1);

        // Laid out at the full 400 px and not at the comment's narrower text width. That makes no
        // difference here, because two short words fit on one line either way.
        const MarkdownLayout layout (c.content, 400.0f, true);
        // Glyphs 0 and 1 are the word "an". Against this plain layout the box lies 12 px to the
        // right and 12 + 12 = 24 px down.
        const auto expected = layout.normalText.getBoundingBox (0, 2, true).translated (12.0f, 12.0f + 12.0f);
        EXPECT_EQ (c.searchResults.getFirst(), expected);
    }

    {
        // A word in two rows: two boxes, the second lower by 10 + the first row's height.
        Page page ("- find me\n- and find me too\n");
        auto& list = page.get<P::BulletPointList> (0);
        list.getHeightForWidth (400.0f);
        list.lastWidth = 400.0f;
        list.searchInContent ("find");
        ASSERT_EQ (list.searchResults.size(), 2);
        const auto& first = list.searchResults.getReference (0);
        const auto& second = list.searchResults.getReference (1);
        // Both rows are a single line, so the word sits equally far below the top of its row and
        // the distance is that of the rows.
        EXPECT_FLOAT_EQ (second.getY() - first.getY(), 10.0f + list.rows[0].height);
        EXPECT_GT (first.getX(), 1.2f * 18.0f - 1.0f) << "boxes start at the indent";
    }
}

TEST (MarkdownElements, TableSearchBoxesLieOnTheDrawnWordsOfEveryCell)
{
    // A match in the header, one in the second column and one on the wrapped line of a long cell.
    Page page ("| a | xyzzy |\n|---|---|\n| c | xyzzy |\n| the words of this cell wrap over lines and end in xyzzy | e |\n");
    auto& table = page.get<P::MarkdownTable> (0);
    const int width = 300;
    // Drawn before any search, so its bright pixels are the letters alone. It is the reference for
    // where the words stand and for what the marking changes.
    const auto plain = drawn (table, width);
    table.searchInContent ("xyzzy");
    // Fatal because the results are used by index. They come in reading order: the header, the
    // first row, then the long cell.
    ASSERT_EQ (table.searchResults.size(), 3);
    EXPECT_GT (table.searchResults[2].getY(), table.searchResults[1].getBottom()) << "the long cell's match is on a lower line";

    for (const auto& box : table.searchResults)
    {
        // Around the box (a line's height above and below, in the box's column), the only ink is
        // the word's, and the box holds all of it.
        const auto column = box.getX() < (float) width / 2.0f ? juce::Range<int> (0, width / 2) : juce::Range<int> (width / 2, width);
        juce::Rectangle<int> ink;

        // The strip reaches 6 px above and below the box, so letters sticking out of a misplaced
        // box are found. The rectangle grows to hold all bright pixels of it.
        for (int y = juce::jmax (0, (int) box.getY() - 6); y < juce::jmin (plain.getHeight(), (int) box.getBottom() + 6); ++y)
            for (int x = column.getStart(); x < column.getEnd(); ++x)
                if (plain.getPixelAt (x, y).getBrightness() > 0.5f)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

        // On the wrapped line the word ends the line's ink, after the other words.
        ASSERT_FALSE (ink.isEmpty()) << "the word is drawn near " << box.toString();
        // The third box is recognised by its address in the array. Its line has other words in
        // front of the match, so the ink is cut off at the box's left edge.
        const auto word = &box == &table.searchResults.getReference (2) ? ink.withLeft (juce::jmax (ink.getX(), (int) box.getX())) : ink;
        EXPECT_TRUE (box.expanded (1.0f).contains (word.toFloat())) << ink.toString() << " outside " << box.toString();
        // Holding the word is not enough, since a box over the whole cell would do that too. The
        // limits here keep it tight: 6 px at the right, 12 px in width, and less than two lines of
        // 18 px in height.
        EXPECT_LT (std::abs (box.getRight() - (float) ink.getRight()), 6.0f) << box.toString();
        EXPECT_LT (box.getWidth(), (float) word.getWidth() + 12.0f) << box.toString();
        EXPECT_LT (box.getHeight(), 2.0f * 18.0f) << box.toString();
    }

    // Drawn: the boxes are marked in red where the words stand, the letters over the mark.
    const auto marked = drawn (table, width);

    for (const auto& box : table.searchResults)
    {
        int reddened = 0, letters = 0;

        for (int y = (int) box.getY() + 2; y < (int) box.getBottom() - 2; ++y)
        {
            for (int x = (int) box.getX() + 2; x < (int) box.getRight() - 2; ++x)
            {
                const auto before = plain.getPixelAt (x, y), after = marked.getPixelAt (x, y);
                // Counts pixels that were dark before the search and are clearly red after it.
                reddened += before.getBrightness() < 0.3f && after.getRed() > after.getGreen() + 60 ? 1 : 0;
                // Letters that are as bright after the marking as before show that the box is
                // painted behind the text.
                letters += before.getBrightness() > 0.8f && after.getBrightness() > 0.8f ? 1 : 0;
            }
        }

        EXPECT_GT (reddened, 50) << box.toString();
        EXPECT_GT (letters, 5) << box.toString();
    }

    // A search without a match also removes the boxes of the search before it.
    table.searchInContent ("absent");
    EXPECT_TRUE (table.searchResults.isEmpty());
}

// -------------------------------------------------------------------------------- HTML and copy

/** A paragraph whose HTML repeats a placeholder and names one no link has. */
struct RepeatingBlock : P::TextBlock
{
    using TextBlock::TextBlock;
    // One link is used twice, 9 is beyond the two links of the paragraph, one placeholder has no
    // number, and the last number is too large for 64 bits. Those without a link have to stay in
    // the text as they are.
    juce::String generateHtml() const override { return "<a href=\"{LINK0}\">{LINK0}</a>{LINK1}{LINK9}{LINK}{LINK99999999999999999999}"; }
};

TEST (MarkdownElements, HtmlAndCopyTexts)
{
    struct Case
    {
        const char* markdown;
        int element;
        // Each part has to occur somewhere in the HTML, and their order is not checked. An empty
        // list leaves only the copy text to compare.
        std::vector<const char*> htmlHas;
        const char* copy;
    };

    for (const auto& c : { Case { "Plain words.", 0, { "<p>Plain words.</p>" }, "Plain words." },
                           Case { "## Getting Started", 0, { "<h2 id=\"getting-started\">", "</h2>" }, "Getting Started" },
                           Case { "> aside", 0, { "<p class=\"comment\">aside</p>" }, "aside" },
                           Case { "- one\n- two\n", 0, { "<ul><li>one</li>\n<li>two</li>\n</ul>" }, "- one\n- two\n" },
                           Case { "3. one\n7. two\n", 0, { "<ol><li>one</li>\n<li>two</li>\n</ol>" }, "1. one\n2. two\n" },
                           Case { "| h1 | h2 |\n|---|---|\n| a | ![p](/images/icon_x) |\n", 0,
                                  { "<table><thead><td>", "</thead>\n<tr><td>a </td>\n<td><img src=\"images/icon_x.png\"></img>\n</td>", "</tr>\n</table>" }, "Table" },
                           Case { "$[Go](/there)", 0, {}, "Go" } })
    {
        SCOPED_TRACE (c.markdown);
        Page page (c.markdown);
        auto* e = page.parser.getElement (c.element);
        ASSERT_NE (e, nullptr);
        const auto html = e->generateHtml();

        for (const auto* part : c.htmlHas)
            EXPECT_TRUE (html.contains (part)) << part << " in " << html;

        // Lists are copied with the numbers shown and not those written, so "3." and "7." become
        // "1." and "2.". A table is copied as the single word Table.
        EXPECT_EQ (e->getPlainText(), c.copy);
    }

    // Placeholders count per element through rows and cells, before any layout, and each is
    // replaced by its link's address.
    for (const auto* markdown : { "- [a](/first) one\n- plain\n- [c](/third) three\n",
                                  "| h | h |\n|---|---|\n| [a](/first) | plain |\n| x | [c](/third) |\n",
                                  "[a](/first) between [c](/third)" })
    {
        SCOPED_TRACE (markdown);
        Page page (markdown);
        auto* e = page.parser.getElement (0);
        // The row or cell without a link takes no number, so the link to /third is the second span
        // and has the placeholder {LINK1}.
        ASSERT_EQ (e->linkSpans.size(), 2);
        const auto html = e->generateHtml();
        EXPECT_LT (html.indexOf ("{LINK0}"), html.indexOf ("{LINK1}"));
        EXPECT_FALSE (html.contains ("{LINK2}"));

        const auto first = e->linkSpans[0].url.getHtmlPath(), third = e->linkSpans[1].url.getHtmlPath();
        EXPECT_TRUE (first.contains ("first")) << first;
        EXPECT_TRUE (third.contains ("third")) << third;
        const auto withLinks = e->getHtmlWithLinks ({});
        EXPECT_TRUE (withLinks.contains ("href=\"" + first + "\"")) << withLinks;
        EXPECT_TRUE (withLinks.contains ("href=\"" + third + "\"")) << withLinks;
        // No placeholder may be left over, since each one in these pages has a link.
        EXPECT_FALSE (withLinks.contains ("{LINK"));
    }

    {
        Page page ("[a](/first) and [b](/second)");
        // Built straight from the parsed paragraph's content. Both links have to be known as soon
        // as the block exists, with no height asked for.
        RepeatingBlock block (page.parser, page.get<P::TextBlock> (0).content);
        ASSERT_EQ (block.linkSpans.size(), 2);
        const auto a = block.linkSpans[0].url.getHtmlPath(), b = block.linkSpans[1].url.getHtmlPath();
        // A text that is not a folder leaves the paths as getHtmlPath gives them. Both uses of
        // {LINK0} are replaced.
        EXPECT_EQ (block.getHtmlWithLinks ("not/a/folder"),
                   "<a href=\"" + a + "\">" + a + "</a>" + b + "{LINK9}{LINK}{LINK99999999999999999999}");
    }
}

// ------------------------------------------------------------------------------- hostile pages

/** Every element laid out at the width, drawn into a small picture, exported and copied. */
void layDrawAndExport (MarkdownParser& parser, float width)
{
    // The picture stays at 800 x 600 however wide or long the page is. Most of a long page is
    // drawn outside it, which has to work without a large image.
    juce::Image image (juce::Image::ARGB, 800, 600, true);
    juce::Graphics g (image);
    float y = 0.0f;

    for (int i = 0; i < parser.getNumElements(); ++i)
    {
        auto* e = parser.getElement (i);
        y += (float) e->getTopMargin();
        const auto h = e->getHeightForWidth (width);
        // One infinite or undefined height would spoil the position of all elements after it, so
        // the run stops at the first.
        ASSERT_TRUE (std::isfinite (h) && h >= 0.0f) << h;
        e->lastWidth = width;
        e->draw (g, { 0.0f, y, width, h });
        y += h;
        EXPECT_TRUE (e->getHtmlWithLinks ({}).isNotEmpty() || dynamic_cast<P::ActionButton*> (e) != nullptr);
        // The text is not compared. The call is made to see that copying copes with the page.
        e->getPlainText();
    }
}

TEST (MarkdownElements, HostilePagesLayOutDrawAndExportWithoutHugePictures)
{
    // For example, a cell "a" and a count of 3 give "|a|a|a|" and a line break. With "-" as the
    // cell this is also the separator row under the header.
    const auto row = [] (const juce::String& cell, int n) { return "|" + juce::String::repeatedString (cell + "|", n) + "\n"; };
    const auto rows = [&] (const juce::String& cell, int cells, int n) { return juce::String::repeatedString (row (cell, cells), n); };
    // Five characters 200,000 times, which makes 1,000,000 characters without a line break.
    const auto words = juce::String::repeatedString ("word ", 200000);

    struct Case
    {
        juce::String name, markdown;
        float width;
    };

    // The two wide cases would lead to pictures far beyond the limit if the column width were
    // passed on unchecked. In the narrow one, the first column has a small share of 100 px, less
    // than the 16 px its padding takes, so a plain subtraction would give a negative width.
    const Case cases[] = {
        { "2,000 rows of 200 columns", row ("h", 200) + row ("-", 200) + rows ("a", 200, 2000), 800.0f },
        { "50,000 one-cell rows", row ("h", 1) + row ("-", 1) + rows ("x", 1, 50000), 800.0f },
        { "a column of 999999 px", "| a | b |\n|:999999|-|\n| x | ![p](/images/icon_b) |\n", 800.0f },
        { "pictures in a page 100000 px wide", "| ![p](/images/icon_a) |\n|---|\n| ![p](/images/icon_b) |\n", 100000.0f },
        { "pictures in a column narrower than its padding", "| ![p](/images/icon_a) | b |\n|-|-------------|\n| ![p](/images/icon_b) | c |\n", 100.0f },
        { "ten thousand list items", juce::String::repeatedString ("- item [link](/x)\n", 10000), 800.0f },
        { "a 1 MB paragraph", words, 800.0f },
        { "an icon beside a headline thousands of lines high", "# ![i](/images/icon_a) " + words.substring (0, 100000) + "\n", 40.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        float widest = 0.0f;
        int asked = 0;
        P parser ({});
        // The pointer is kept because the narrowest width is stored in the provider itself, unlike
        // the two counters.
        auto* provider = new CountingProvider (&parser, widest, asked, 4);
        parser.setImageProvider (provider);
        Page page (c.markdown, 18.0f, &parser);
        ASSERT_GT (parser.getNumElements(), 0);
        layDrawAndExport (parser, c.width);
        // The limit also holds when a picture is not asked for at all, in which case widest stays
        // 0.
        EXPECT_LE (widest, P::Element::maxImageWidth) << "asked " << asked << " times";
        EXPECT_GE (provider->narrowest, 0.0f) << "a narrow column asks at no width, not a negative one";
    }

    // The same pictures in a page of ordinary width are asked for and shown.
    {
        float widest = 0.0f;
        int asked = 0;
        P parser ({});
        parser.setImageProvider (new CountingProvider (&parser, widest, asked, 4));
        Page page ("| ![p](/images/icon_a) |\n|---|\n| ![p](/images/icon_b) |\n", 18.0f, &parser);
        auto& table = page.get<P::MarkdownTable> (0);
        table.getHeightForWidth (1000.0f);
        // One request for the header cell and one for the cell in the row.
        EXPECT_EQ (asked, 2);
        // The column takes the whole 1000 px. Its padding takes 16 of them and a further 4 are
        // kept free, so 980 is asked for.
        EXPECT_FLOAT_EQ (widest, 1000.0f - 16.0f - 4.0f);
        EXPECT_TRUE (table.rows[0][0].img.isValid());

        // The same table is laid out again at a width above the limit. The pictures fetched at
        // 1000 px have to be dropped and not carried over into the new layout.
        table.getHeightForWidth (100000.0f);
        EXPECT_EQ (asked, 2) << "too wide: not asked";
        EXPECT_FALSE (table.rows[0][0].img.isValid()) << "and none shown";
        EXPECT_FALSE (table.headerCells[0].img.isValid());
    }
}

// -------------------------------------------------------------------------------- the button

/** A parser that records the links it is asked to open. */
struct RecordingParser : P
{
    RecordingParser (juce::StringArray& opened) : P ({}), log (opened) {}

    // Replaces the real opening of a link: the address is written down with its anchor, and the
    // link is reported as handled.
    bool openLink (const MarkdownLink& link) override
    {
        log.add (link.toString (MarkdownLink::UrlAndAnchor));
        return true;
    }

    juce::StringArray& log;
};

TEST (MarkdownElements, AButtonOpensItsLinkOnALaterMessageWhileItLives)
{
    // Shared by all three parts of the test. The first part adds one entry, so a size of 1 in the
    // later parts means that they added none.
    juce::StringArray opened;

    {
        RecordingParser parser (opened);
        Page page ("$[Go](/target#part)", 18.0f, &parser);
        auto& b = page.get<P::ActionButton> (0);
        auto* button = dynamic_cast<juce::Button*> (b.createComponent (300));
        ASSERT_NE (button, nullptr);

        // The click handler is called directly, with no mouse involved. It has to return before
        // the link is opened, because the opening waits for a later turn of the message loop.
        b.buttonClicked (button);
        EXPECT_TRUE (opened.isEmpty()) << "never inside the click";
        ASSERT_TRUE (test::pumpUntil ([&] { return opened.size() == 1; }));
        EXPECT_EQ (opened[0], "/target#part");
    }

    {
        // Parsed again before the message arrives: nothing.
        RecordingParser parser (opened);
        Page page ("$[Go](/target)", 18.0f, &parser);
        auto& b = page.get<P::ActionButton> (0);
        b.buttonClicked (dynamic_cast<juce::Button*> (b.createComponent (300)));
        // Even the same text makes the waiting click void: it belonged to the page as it was
        // parsed before.
        parser.setNewText ("$[Go](/target)");
        // The loop has to run here so that a waiting message would be delivered. Without it the
        // count would stay at 1 whether or not the click was dropped.
        test::runMessageLoopFor (50);
        EXPECT_EQ (opened.size(), 1);
    }

    {
        // The parser and its elements gone: nothing.
        auto parser = std::make_unique<RecordingParser> (opened);
        Page page ("$[Go](/target)", 18.0f, parser.get());
        auto& b = page.get<P::ActionButton> (0);
        b.buttonClicked (dynamic_cast<juce::Button*> (b.createComponent (300)));
        // The page still holds a reference to this parser, and b is one of its elements, so
        // neither may be used from here on. The page's own destructor does not touch the parser,
        // because it did not make it.
        parser.reset();
        test::runMessageLoopFor (50);
        EXPECT_EQ (opened.size(), 1);
    }
}
} // namespace MarkdownElementsTest
