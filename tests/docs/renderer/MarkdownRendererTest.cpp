// The markdown renderer: drawing (by pixels, with a picture) and what it skips, layout caching
// measured by a counting element, anchors, hit tests, selection and search as case tables, the
// navigation history with its scroll positions, created components, and the viewport's listeners.
#include "docs/markdown/MarkdownElements.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "docs/renderer/ViewportWithScrollCallback.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace MarkdownRendererTest
{
using namespace ovra;
using P = MarkdownParser;

/** An element of fixed size that counts what the renderer asks of it. */
struct CountingElement : P::Element
{
    // The height and margin given here are all the layout learns about this element, so a test can
    // work out page positions by hand.
    CountingElement (P& p, float h, int m, const juce::String& t) : Element (p), height (h), margin (m), text (t) {}

    void draw (juce::Graphics&, juce::Rectangle<float> area) override
    {
        // The counter rises only when the renderer really calls draw, so an unchanged value proves
        // that the element was skipped.
        ++draws;
        // Holds the area of the latest draw only; a skipped draw leaves the earlier area in place.
        drawnArea = area;
    }

    float getHeightForWidth (float width) override
    {
        // Tests read this count to tell a cached layout from a new one: a height answered from the
        // cache leaves it unchanged.
        ++measures;
        measuredWidth = width;
        return height;
    }

    int getTopMargin() override { return margin; }
    juce::String getPlainText() const override { return text; }

    void searchInContent (const juce::String&) override
    {
        // Results would pile up over repeated searches without this. The boxes below are the same
        // for whatever text is searched, so their expected page positions are plain sums.
        searchResults.clearQuick();
        searchResults.add ({ 1.0f, 2.0f, 10.0f, 5.0f });
        searchResults.add ({ 3.0f, 3.0f, 0.0f, 5.0f }); // no area: left out
    }

    float height;
    int margin;
    juce::String text;
    int draws = 0, measures = 0;
    // No width the renderer passes on is negative, so -1 stands for "not measured yet".
    float measuredWidth = -1.0f;
    juce::Rectangle<float> drawnArea;
};

/** A headline of fixed size (its anchor comes from its text as usual). */
struct FixedHeadline : P::Headline
{
    // The text goes to the base class, which derives the anchor from it: "Second Part" becomes
    // "#second-part". The flag tells whether the headline opens the page, which changes what an
    // anchor lookup returns.
    FixedHeadline (P& p, const juce::String& t, bool first, float h, int m)
        : Headline (p, 1, {}, juce::AttributedString (t), first), height (h), margin (m)
    {
    }

    float getHeightForWidth (float) override { return height; }
    int getTopMargin() override { return margin; }

    float height;
    int margin;
};

/** A renderer whose page is made of test elements. */
struct TestRenderer : MarkdownRenderer
{
    // The empty text gives the parser nothing to do. Tests append elements directly and need no
    // parse, but they must ask for a height before they rely on positions.
    TestRenderer() : MarkdownRenderer (juce::String()) {}

    CountingElement& add (float height, int margin, const juce::String& text = {})
    {
        // The page's list receives the pointer and nothing here deletes it. The returned reference
        // lets a test read counters and change the height later, so it may be used only while the
        // element stays in the page.
        auto* e = new CountingElement (*this, height, margin, text);
        elements.add (e);
        return *e;
    }

    FixedHeadline& headline (const juce::String& text, float height, int margin)
    {
        // isEmpty() is read before the headline is added, so the flag is true only for a headline
        // that is the page's first element. One that follows a plain element gets false, even if
        // it is the first headline.
        auto* h = new FixedHeadline (*this, text, elements.isEmpty(), height, margin);
        elements.add (h);
        return *h;
    }
};

// Collects what the renderer reports. Layout refreshes arrive through markdownWasParsed as well as
// parses, so the count covers both.
struct RecordingListener : MarkdownRenderer::Listener
{
    void markdownWasParsed (const juce::Result& r) override
    {
        ++parses;
        lastResult = r;
    }

    void scrollToY (float y) override { scrolls.add (y); }

    int parses = 0;
    juce::Result lastResult = juce::Result::ok();
    juce::Array<float> scrolls;
};

// Scroll requests are posted and reach listeners only when the message loop runs, so tests call
// this before they read recorded scrolls. Parse notices after parse() are checked without it.
void deliverMessages() { test::runMessageLoopFor (20); }

// ------------------------------------------------------------------------------------ drawing

int countTextPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    // Counts light pixels, which works because the tests paint on black: text is brighter than
    // half, the ground is not. The right and bottom edges of the area are exclusive.
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

    return n;
}

TEST (MarkdownRenderer, TheFirstDrawPaintsEverythingALaterOneOnlyWhatMeetsTheVisibleArea)
{
    MarkdownRenderer r ("# Title\nA first paragraph of words.\n\n- one row\n- two rows\n\nA last paragraph far below.");
    r.parse();
    const auto height = r.getHeightForWidth (300.0f);
    // Keeps the two sampled bands apart: the top one ends at row 70 and the bottom one starts 30
    // above the page's end, so a height of 100.5 puts it at row 70 exactly. On a shorter page they
    // would overlap and the skip could not be shown.
    ASSERT_GT (height, 100.0f);

    juce::Image image (juce::Image::ARGB, 300, (int) std::ceil (height) + 10, true);
    const auto top = juce::Rectangle<int> (0, 0, 300, 70);
    const auto bottom = juce::Rectangle<int> (0, (int) height - 30, 300, 30);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        r.draw (g, { 0.0f, 0.0f, 300.0f, height }, top);
    }

    // The first draw uses up the pending state, which is why the same call further down paints
    // less.
    EXPECT_FALSE (r.isDrawAllPending());
    EXPECT_GT (countTextPixels (image, top), 20);
    EXPECT_GT (countTextPixels (image, bottom), 20) << "the first draw paints the elements outside the visible area too";

    const auto png = test::outputDir().getChildFile ("screenshots/markdown-renderer.png");
    png.getParentDirectory().createDirectory();
    // A JUCE file stream opens an existing file at its end, so without the deletion a new picture
    // would be written behind the bytes of the last run.
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // Wipes the first draw's pixels, so that whatever is counted next was painted by the second
    // draw.
    image.clear (image.getBounds(), juce::Colours::black);
    {
        juce::Graphics g (image);
        r.draw (g, { 0.0f, 0.0f, 300.0f, height }, top);
    }

    EXPECT_GT (countTextPixels (image, top), 20);
    EXPECT_EQ (countTextPixels (image, bottom), 0) << "a later draw skips what lies outside the visible area";

    // An empty visible area paints everything again.
    {
        // The bottom band was just found to be empty and the image is not cleared in between, so
        // light pixels there can only come from this draw.
        juce::Graphics g (image);
        r.draw (g, { 0.0f, 0.0f, 300.0f, height });
    }

    EXPECT_GT (countTextPixels (image, bottom), 20);
}

// Positions are running sums of margin and height: the first element starts at 10 and ends at 30,
// the tall one starts at 30 + 5 = 35. Only 60 - 35 = 25 rows remain for its 100, so the third is
// left with height 0 at row 60.
TEST (MarkdownRenderer, DrawingClipsATallElementGivesLaterOnesNoHeightAndSkipsThoseOffScreen)
{
    TestRenderer r;
    auto& a = r.add (20.0f, 10);
    auto& tall = r.add (100.0f, 5);
    auto& after = r.add (30.0f, 5);
    // Measured at the width used for drawing below, so the draws work from this layout.
    r.getHeightForWidth (200.0f);

    juce::Image image (juce::Image::ARGB, 200, 60, true);
    juce::Graphics g (image);
    r.draw (g, { 0.0f, 0.0f, 200.0f, 60.0f }, { 0, 0, 200, 60 });

    EXPECT_EQ (a.drawnArea, (juce::Rectangle<float> (0.0f, 10.0f, 200.0f, 20.0f)));
    EXPECT_EQ (tall.drawnArea, (juce::Rectangle<float> (0.0f, 35.0f, 200.0f, 25.0f))) << "cut at the bottom of the area";
    EXPECT_EQ (after.drawnArea.getHeight(), 0.0f);
    EXPECT_EQ (after.drawnArea.getY(), 60.0f);
    EXPECT_EQ (after.draws, 1) << "the first draw paints every element";

    // Later draws: only elements whose area meets the visible area.
    r.draw (g, { 0.0f, 0.0f, 200.0f, 60.0f }, { 0, 0, 200, 5 });
    EXPECT_EQ (a.draws, 1) << "its area starts below the visible rows";
    EXPECT_EQ (tall.draws, 1);
    // Rows 40 to 50 lie inside the tall element's 35 to 60 and below the first one's end at 30, so
    // just one counter moves.
    r.draw (g, { 0.0f, 0.0f, 200.0f, 60.0f }, { 0, 40, 200, 10 });
    EXPECT_EQ (a.draws, 1);
    EXPECT_EQ (tall.draws, 2);
    EXPECT_EQ (after.draws, 1) << "an element without height meets nothing";

    // A page with no elements draws, searches and copies nothing.
    TestRenderer empty;
    empty.draw (g, { 0.0f, 0.0f, 200.0f, 60.0f });
    EXPECT_TRUE (empty.searchInContent ("word").isEmpty());
    EXPECT_EQ (empty.getSelectedText(), "");
}

TEST (MarkdownRenderer, AMeasuredPageIsDrawnWithoutParsingOrLayingOut)
{
    MarkdownRenderer r ("# Gain\nHalves the level of **both** channels; see [the chain](chain).\n\n- first\n- then `filter`");
    RecordingListener l;
    // Must be registered before the parse, or the count of 1 below would not include it.
    r.addListener (&l);
    r.parse();
    EXPECT_EQ (l.parses, 1);
    const auto height = r.getHeightForWidth (300.0f);
    // The counter is static and so not tied to this renderer. Its value is noted after measuring
    // and compared later, since layouts made elsewhere in the process may already be in it.
    const auto layouts = MarkdownLayout::getNumLayoutsMade();

    juce::Image image (juce::Image::ARGB, 300, (int) height + 1, true);
    juce::Graphics g (image);
    r.draw (g, { 0.0f, 0.0f, 300.0f, height });
    // The second draw goes through the state after the first one, when nothing is pending any
    // more; neither may parse or make a layout.
    r.draw (g, { 0.0f, 0.0f, 300.0f, height });

    EXPECT_EQ (l.parses, 1);
    EXPECT_EQ (MarkdownLayout::getNumLayoutsMade(), layouts);
}

// ------------------------------------------------------------------------------------ layout

TEST (MarkdownRenderer, TheSameWidthTouchesNoElementAndForceMeasuresEveryOne)
{
    TestRenderer r;
    auto& a = r.add (20.0f, 10);
    auto& b = r.add (30.5f, 5);

    EXPECT_EQ (r.getLastWidth(), -1.0f);
    // Margins count towards the page height: 10 + 20 + 5 + 30.5 = 65.5.
    EXPECT_FLOAT_EQ (r.getHeightForWidth (250.0f), 65.5f);
    EXPECT_EQ (a.measures, 1);
    EXPECT_EQ (b.measuredWidth, 250.0f);

    EXPECT_FLOAT_EQ (r.getHeightForWidth (250.0f), 65.5f);
    EXPECT_EQ (a.measures + b.measures, 2) << "the same width touches no element";

    // The renderer is not told of this change. The next call finds the new height only because it
    // forces a measurement, giving 10 + 20 + 5 + 40 = 75; with the same width and no force it
    // would still answer 65.5.
    b.height = 40.0f;
    EXPECT_FLOAT_EQ (r.getHeightForWidth (250.0f, true), 75.0f);
    EXPECT_EQ (a.measures, 2);
    EXPECT_EQ (b.measures, 2);

    r.getHeightForWidth (120.0f);
    EXPECT_EQ (a.measures, 3);
    EXPECT_EQ (a.measuredWidth, 120.0f);

    // Drawing at the measured width asks nothing either; another width measures each element once.
    juce::Image image (juce::Image::ARGB, 300, 100, true);
    juce::Graphics g (image);
    r.draw (g, { 0.0f, 0.0f, 120.0f, 100.0f });
    EXPECT_EQ (a.measures, 3);
    // A draw at a width other than the last measured one lays the page out itself, once per
    // element, so callers need not ask for the height first.
    r.draw (g, { 0.0f, 0.0f, 300.0f, 100.0f });
    EXPECT_EQ (a.measures, 4);
    EXPECT_EQ (a.measuredWidth, 300.0f);

    // Hostile widths are held where they enter.
    for (const auto w : { std::numeric_limits<float>::quiet_NaN(), -5.0f, std::numeric_limits<float>::infinity(), 1.0e30f })
    {
        const auto h = r.getHeightForWidth (w);
        EXPECT_TRUE (std::isfinite (h)) << w;
        // Written as two comparisons that must both hold because a NaN fails every comparison, so
        // a NaN that reached the element would fail here too.
        EXPECT_TRUE (a.measuredWidth >= 0.0f && a.measuredWidth <= MarkdownRenderer::maxWidth) << w;
    }
}

TEST (MarkdownRenderer, ARefreshMeasuresAgainTellsTheListenersAndKeepsThePosition)
{
    TestRenderer r;
    auto& a = r.add (20.0f, 10);
    RecordingListener l;
    r.addListener (&l);

    r.refreshLayout();
    EXPECT_EQ (a.measures, 0) << "nothing to lay out again before the first layout";

    r.getHeightForWidth (200.0f);
    // Stands in for a viewport: the top of the visible area, 42, becomes the position that the
    // refresh has to bring back.
    r.scrolled ({ 0, 42, 200, 100 });
    r.refreshLayout();
    deliverMessages();
    // One measurement comes from the height request and one from the second refresh, which reuses
    // the last width of 200.
    EXPECT_EQ (a.measures, 2);
    EXPECT_EQ (a.measuredWidth, 200.0f);
    // Both refreshes tell the listeners, including the one before any layout, although parse() is
    // never called here.
    EXPECT_EQ (l.parses, 2);
    EXPECT_EQ (l.scrolls.getLast(), 42.0f);
}

TEST (MarkdownRenderer, AnchorsSitAtTheTopOfTheMarginAndDeadListenersAreSkipped)
{
    TestRenderer r;
    r.add (20.0f, 10);
    auto& h = r.headline ("Second Part", 30.0f, 15);
    r.getHeightForWidth (300.0f);
    // 10 + 20 from the element above gives 30; the headline's own margin of 15 would put its text
    // at 45.
    EXPECT_EQ (h.anchorY, 30.0f) << "the top of its margin, not of its text";
    EXPECT_EQ (h.anchorText, "#second-part");

    RecordingListener kept;
    auto gone = std::make_unique<RecordingListener>();
    r.addListener (gone.get());
    r.addListener (&kept);
    r.addListener (&kept);
    // The listener is destroyed while still registered. The renderer must notice this by itself,
    // or the parse below would call into freed memory.
    gone.reset();

    r.parse();
    EXPECT_EQ (kept.parses, 1) << "added twice, told once; the deleted one is skipped";
    EXPECT_EQ (r.getLastWidth(), -1.0f) << "a parse invalidates the layout";
    EXPECT_TRUE (r.isDrawAllPending());
}

TEST (MarkdownRenderer, AnAnchorScrollsToTheLastMatchingHeadlineOnlyAfterALayout)
{
    MarkdownRenderer r ("# Top\nwords\n\n## Part\nmore words\n\n## Part\nthe last part");
    RecordingListener l;
    r.addListener (&l);
    r.parse();

    // Headline positions are set by the layout, so at this point there is no place to scroll to
    // and the request must be dropped instead of sending 0.
    r.openLink (MarkdownLink::createWithoutRoot ("#part"));
    deliverMessages();
    EXPECT_TRUE (l.scrolls.isEmpty()) << "before any layout the anchor is ignored";

    r.getHeightForWidth (300.0f);
    r.openLink (MarkdownLink::createWithoutRoot ("#top"));
    r.openLink (MarkdownLink::createWithoutRoot ("#part"));
    deliverMessages();

    // The page ends with a paragraph, so its last headline is the second element from the end.
    auto* last = dynamic_cast<P::Headline*> (r.getElement (r.getNumElements() - 2));
    ASSERT_NE (last, nullptr);
    ASSERT_EQ (l.scrolls.size(), 3) << "the first headline opens the page; both parts ask, the last one wins";
    EXPECT_EQ (l.scrolls[0], 0.0f);
    EXPECT_GT (last->anchorY, l.scrolls[1]);
    EXPECT_EQ (l.scrolls.getLast(), last->anchorY);
    // No viewport is attached here, so the renderer itself must take over the position it asked
    // for, without waiting for a scrolled() call.
    EXPECT_EQ (r.getCurrentY(), last->anchorY);

    l.scrolls.clearQuick();
    r.openLink (MarkdownLink());
    deliverMessages();
    EXPECT_EQ (l.scrolls, juce::Array<float> ({ 0.0f })) << "no anchor scrolls to the top";
}

// Looks up the anchor for a scroll position by adding each margin and truncated height until the
// position is reached, and remembering the headline passed last. The page's opening headline
// yields an empty anchor.
TEST (MarkdownRenderer, TheAnchorForAPositionFollowsTheWalkOverMarginsAndTruncatedHeights)
{
    TestRenderer none;
    EXPECT_EQ (none.getAnchorForY (10), "");

    TestRenderer r;
    // 20.7 is cut to 20, so this counts as 10 + 20 = 30. Rounded up, it would move each later
    // boundary down by one, and position 61 would no longer reach "#usage".
    r.headline ("Intro", 20.7f, 10); // counts as 30
    r.add (20.0f, 10);               // to 60
    r.headline ("Usage", 20.0f, 10); // to 90
    r.add (20.0f, 10);               // to 120
    r.getHeightForWidth (300.0f);

    TestRenderer later;
    later.add (20.0f, 10);
    later.headline ("Notes", 20.0f, 10);
    later.getHeightForWidth (300.0f);

    TestRenderer onlyFirst;
    onlyFirst.headline ("Alone", 20.0f, 10);
    onlyFirst.add (20.0f, 10);
    onlyFirst.getHeightForWidth (300.0f);

    struct Case
    {
        TestRenderer* page;
        int y;
        const char* anchor;
    };

    // At 60 the walk stops after the second element, at 61 it enters the third and finds "#usage",
    // and past the end the last headline stays. "Notes" is found at 31 because a plain element
    // comes before it, while "Alone" opens its page and yields nothing even at 1000.
    const Case cases[] = { { &r, -50, "" },      { &r, 0, "" },            { &r, 30, "" },        { &r, 31, "" },
                           { &r, 60, "" },       { &r, 61, "#usage" },     { &r, 120, "#usage" }, { &r, 5000, "#usage" },
                           { &later, 5, "" },    { &later, 31, "#notes" }, { &onlyFirst, 1000, "" } };

    for (const auto& c : cases)
        EXPECT_EQ (c.page->getAnchorForY (c.y), c.anchor) << "y " << c.y;
}

// ------------------------------------------------------------------------------------ hit tests

TEST (MarkdownRenderer, TheSmallerOfOverlappingLinksWinsAndMarginsMiss)
{
    TestRenderer r;
    auto& first = r.add (50.0f, 10);
    auto& second = r.add (30.0f, 10);

    // Span areas are relative to the element, counted from the top of its margin, not to the page.
    auto span = [] (juce::Rectangle<float> area, const char* url)
    {
        P::LinkSpan s;
        s.valid = true;
        s.area = area;
        s.url = MarkdownLink::createWithoutRoot (url);
        return s;
    };

    // Areas of 4000, 200 and 200 overlap here. The two equal ones differ only in url, which shows
    // that the earlier span wins a tie.
    first.linkSpans.add (span ({ 0.0f, 0.0f, 100.0f, 40.0f }, "/big"));
    first.linkSpans.add (span ({ 10.0f, 10.0f, 20.0f, 10.0f }, "/small"));
    first.linkSpans.add (span ({ 10.0f, 10.0f, 20.0f, 10.0f }, "/same-size"));
    second.linkSpans.add (span ({ 0.0f, 10.0f, 50.0f, 20.0f }, "/second"));

    // The offset of 20 is taken off before spans are compared: a point at x 35 is 15 inside the
    // page. The second element starts at 10 + 50 = 60, so its span covers rows 70 to 90.
    const juce::Rectangle<float> area (20.0f, 0.0f, 120.0f, 400.0f);
    r.getHeightForWidth (area.getWidth());

    struct Case
    {
        int x, y;
        const char* url;
    };

    const Case cases[] = {
        { 35, 15, "/small" },  // both contain it: the smaller, the first of equal sizes
        { 30, 10, "/small" },  // left and top edges are inside
        { 50, 15, "/big" },    // the right edge of the small one is outside
        { 70, 5, "/big" },
        { 10, 5, "" },         // left of the area
        { 145, 5, "" },        // right of the area's width
        { 25, 65, "" },        // the second element's top margin
        { 25, 75, "/second" }, // element coordinates start at the top of the margin
        { 25, 95, "" },        // below its span
        { 25, 150, "" },       // below the page
    };

    for (const auto& c : cases)
    {
        const auto found = r.getLinkAt ({ c.x, c.y }, area);
        EXPECT_EQ (found.valid, juce::String (c.url).isNotEmpty()) << c.x << ", " << c.y;
        EXPECT_EQ (r.getLinkUrlAt ({ c.x, c.y }, area), c.url) << c.x << ", " << c.y;
    }
}

// An element's span runs from the top of its margin to its bottom, and an area must reach inside
// it: a line of no height at 35 selects "two", one at 30 lies on the edge and selects nothing.
TEST (MarkdownRenderer, SelectionTakesEveryElementWhoseSpanWithItsMarginMeetsTheArea)
{
    TestRenderer r;
    r.add (20.0f, 10, "one");   // 0 .. 30
    r.add (20.0f, 10, "two");   // 30 .. 60
    r.add (20.0f, 10, "three"); // 60 .. 90
    r.getHeightForWidth (300.0f);

    struct Case
    {
        juce::Rectangle<float> area;
        const char* text;
    };

    const Case cases[] = {
        { { 0.0f, 32.0f, 10.0f, 10.0f }, "two\n" }, // starts in a top margin: takes that element
        { { 0.0f, 35.0f, 10.0f, 0.0f }, "two\n" },
        { { 0.0f, 25.0f, 10.0f, 40.0f }, "one\ntwo\nthree\n" },
        { { 0.0f, 30.0f, 10.0f, 0.0f }, "" },       // exactly on a boundary meets neither
        { { 0.0f, 100.0f, 10.0f, 10.0f }, "" },
        { {}, "" },                                  // nothing at 0 clears every selection
    };

    for (const auto& c : cases)
    {
        // The cases share one renderer, so each call has to replace the selection before it. The
        // empty results come after full ones and would show leftovers.
        r.updateSelection (c.area);
        EXPECT_EQ (r.getSelectedText(), c.text) << c.area.toString();
    }
}

TEST (MarkdownRenderer, SearchBoxesMoveDownByTheElementsAboveAndTheirMargins)
{
    TestRenderer r;
    r.add (20.0f, 10);
    r.add (30.0f, 5);
    r.getHeightForWidth (300.0f);

    const auto boxes = r.searchInContent ("anything");
    // The two elements report four boxes in all, two of them with no width.
    ASSERT_EQ (boxes.getNumRectangles(), 2) << "boxes without area are left out";
    // Search boxes are relative to the element's content below its margin, unlike link spans,
    // which include it. The first moves by 10 to 12, the second by 10 + 20 + 5 = 35 to 37.
    EXPECT_EQ (boxes.getRectangle (0), (juce::Rectangle<float> (1.0f, 12.0f, 10.0f, 5.0f)));
    EXPECT_EQ (boxes.getRectangle (1), (juce::Rectangle<float> (1.0f, 37.0f, 10.0f, 5.0f)));

    // Real text: every match, each lower than the one before.
    MarkdownRenderer page ("a word here\n\nanother word there\n\nno match");
    page.parse();
    page.getHeightForWidth (300.0f);
    const auto found = page.searchInContent ("word");
    ASSERT_EQ (found.getNumRectangles(), 2);
    EXPECT_GT (found.getRectangle (1).getY(), found.getRectangle (0).getBottom());

    struct Case
    {
        const char* search;
        int matches;
    };

    // "here" is found in "there" too: matches are not words.
    const Case cases[] = { { "", 0 }, { "w", 0 }, { "Word", 0 }, { "match", 1 }, { "here", 2 }, { "absent", 0 } };

    for (const auto& c : cases)
        EXPECT_EQ (page.searchInContent (c.search).getNumRectangles(), c.matches) << c.search;
}

// ------------------------------------------------------------------------------------ navigation

/** Pages by their url: "/a" and "/b" have text, everything else none. */
struct PageResolver : P::LinkResolver
{
    juce::String getContent (const MarkdownLink& link) override
    {
        const auto url = link.toString (MarkdownLink::UrlOnly);
        // Any other url gives an empty string, the resolver's way of saying it has no such page.
        return url == "/a" || url == "/b" ? "# Page " + url + "\n" + juce::String::repeatedString ("words ", 200) : juce::String();
    }

    // The resolver holds no state and ignores the parser, so a new one is a full copy.
    LinkResolver* clone (P*) const override { return new PageResolver(); }
    juce::Identifier getId() const override { return "PageResolver"; }
    int getPriority() const override { return 2; }
};

// Each opened link stores the position of the page being left: 111 for the start page, 222 for
// "/a". Undoing twice must return them in reverse order.
TEST (MarkdownRenderer, UndoRestoresEachScrollPositionAndRedoNone)
{
    MarkdownRenderer r ("# Start\nthe first page");
    r.setLinkResolver (new PageResolver());
    RecordingListener l;
    r.addListener (&l);
    r.parse();
    r.getHeightForWidth (300.0f);

    r.scrolled ({ 0, 111, 300, 100 });
    EXPECT_TRUE (r.openLink (MarkdownLink::createWithoutRoot ("/a")));
    r.scrolled ({ 0, 222, 300, 100 });
    EXPECT_TRUE (r.openLink (MarkdownLink::createWithoutRoot ("/b")));
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/b");
    deliverMessages();
    // Drops the scrolls caused by opening the pages, so the list below holds only what undo asks
    // for.
    l.scrolls.clearQuick();

    ASSERT_TRUE (r.getUndoManager().undo());
    deliverMessages();
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/a");
    EXPECT_EQ (l.scrolls, juce::Array<float> ({ 222.0f }));

    ASSERT_TRUE (r.getUndoManager().undo());
    deliverMessages();
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "");
    EXPECT_EQ (l.scrolls, juce::Array<float> ({ 222.0f, 111.0f }));
    EXPECT_FALSE (r.getUndoManager().canUndo());

    ASSERT_TRUE (r.getUndoManager().redo());
    deliverMessages();
    EXPECT_EQ (r.getCurrentLink().toString (MarkdownLink::UrlOnly), "/a");
    EXPECT_EQ (l.scrolls.size(), 2) << "redo restores no scroll position";

    // A step kept beyond its renderer, and a scroll posted just before it went, do nothing.
    auto gone = std::make_unique<MarkdownRenderer> ("text");
    gone->addListener (&l);
    // The step refers to a renderer it does not own and may outlive it in an undo history, so both
    // of its directions must return false once the renderer is gone.
    MarkdownRenderer::NavigationAction step (*gone, MarkdownLink::createWithoutRoot ("/a"));
    // Queued but not delivered before the renderer is destroyed. The listener is still alive, so a
    // late delivery would show up as a third scroll.
    gone->requestScroll (5.0f);
    gone.reset();
    EXPECT_FALSE (step.undo());
    EXPECT_FALSE (step.perform());
    deliverMessages();
    EXPECT_EQ (l.scrolls.size(), 2);
}

// ------------------------------------------------------------------------------------ components

TEST (MarkdownRenderer, CreatedComponentsArePlacedInTheTargetAndLeaveTheOldOne)
{
    MarkdownRenderer r ("words before\n\n$[Go](/somewhere)\n");
    r.parse();
    r.getHeightForWidth (300.0f);
    auto* button = dynamic_cast<P::ActionButton*> (r.getElement (1));
    ASSERT_NE (button, nullptr);

    // New components are 0 by 0, so "narrow" and "other" have no width to place anything in; only
    // "target" gets a size.
    juce::Component narrow, target, other;
    r.setTargetComponent (&narrow);
    r.updateCreatedComponents();
    EXPECT_EQ (narrow.getNumChildComponents(), 0) << "a target 0 wide places nothing";

    target.setSize (300, 400);
    r.setTargetComponent (&target);
    r.updateCreatedComponents();
    ASSERT_EQ (target.getNumChildComponents(), 1);
    auto* c = target.getChildComponent (0);
    // The button's top is the paragraph's margin and cached height plus its own margin. The cached
    // height exists only because the page was measured above.
    const auto expectedY = (int) ((float) r.getElement (0)->getTopMargin() + r.getElement (0)->cachedHeight + (float) button->getTopMargin());
    EXPECT_EQ (c->getPosition(), juce::Point<int> (0, expectedY));
    EXPECT_TRUE (c->isVisible());

    // Only the offset matters here: x moves to 5 and y down by 7, although the area itself has no
    // size.
    r.createdComponentArea = { 5, 7, 0, 0 };
    r.setTargetComponent (&target);
    r.updateCreatedComponents();
    EXPECT_EQ (target.getNumChildComponents(), 1) << "the same target again keeps its components";
    EXPECT_EQ (c->getPosition(), juce::Point<int> (5, expectedY + 7));

    r.setTargetComponent (&other);
    // Checked before the next update, because changing the target must by itself take the
    // components out of the old one.
    EXPECT_EQ (target.getNumChildComponents(), 0);
    r.updateCreatedComponents();
    EXPECT_EQ (other.getNumChildComponents(), 0) << "a target 0 wide places nothing";
}

TEST (ViewportWithScrollCallback, ListenersHearTheVisibleAreaAndDeadOnesAreDropped)
{
    ViewportWithScrollCallback viewport;
    MarkdownRenderer renderer ("text");
    struct Counting : ViewportWithScrollCallback::Listener
    {
        void scrolled (juce::Rectangle<int> area) override { areas.add (area); }
        juce::Array<juce::Rectangle<int>> areas;
    };

    Counting kept;
    auto gone = std::make_unique<Counting>();
    viewport.addListener (gone.get());
    viewport.addListener (&renderer);
    viewport.addListener (&kept);
    viewport.addListener (&kept);
    gone.reset();

    // Called directly, so no content or real scrolling is needed to notify the listeners.
    viewport.visibleAreaChanged ({ 0, 40, 100, 50 });
    // Four registrations leave two listeners: the renderer and one entry for the listener added
    // twice. The deleted one no longer counts after the notification.
    EXPECT_EQ (viewport.getNumListeners(), 2);
    EXPECT_EQ (viewport.getLastVisibleArea(), (juce::Rectangle<int> (0, 40, 100, 50)));
    EXPECT_EQ (kept.areas.size(), 1);
    // The renderer listens to the viewport itself and takes the top of the visible area as its
    // current position, the value that undo and refresh later restore.
    EXPECT_EQ (renderer.getCurrentY(), 40.0f);

    viewport.removeListener (&kept);
    viewport.visibleAreaChanged ({ 0, 60, 100, 50 });
    EXPECT_EQ (kept.areas.size(), 1);
    EXPECT_EQ (renderer.getCurrentY(), 60.0f);
}
} // namespace MarkdownRendererTest
