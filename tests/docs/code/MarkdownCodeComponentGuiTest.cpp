// Code listings as components under a display: collapsing and expanding through the button with
// the page laid out again, the overlay's place and pixels (screenshots/markdown-code-collapsed.png),
// the tokeniser and colours each syntax gets, the font range, and snapshot pictures.
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/code/SnapshotMarkdownCodeComponent.h"
#include "docs/code/SnippetTokeniser.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "ui/code/JavascriptTokeniser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

namespace MarkdownCodeComponentGuiTest
{
using namespace ovra;
using Base = MarkdownCodeComponentBase;

juce::String numberedLines (int n)
{
    juce::StringArray lines;

    for (int i = 0; i < n; ++i)
        lines.add ("int value" + juce::String (i) + " = " + juce::String (i * 7) + "; // line " + juce::String (i + 1));

    return lines.joinIntoString ("\n");
}

// Set-up runs in a fixed order: constructor, initialiseEditor, addEditorParts. The tests read the
// editor, overlay and button after that. The parser is a raw pointer, so callers declare it before
// the listing and it is destroyed later.
std::unique_ptr<Base> makeListing (int lines, MarkdownParser* parser, int syntax = Base::cpp, float fontSize = 18.0f)
{
    auto c = std::make_unique<Base> (syntax, numberedLines (lines), fontSize, parser);
    c->initialiseEditor();
    c->addEditorParts();
    return c;
}

// Keeps what the page reports back: how often it was parsed, whatever the result, and the y of
// each scroll request in order.
struct RecordingListener : MarkdownRenderer::Listener
{
    void markdownWasParsed (const juce::Result&) override { ++parses; }
    void scrollToY (float y) override { scrolls.add (y); }

    int parses = 0;
    juce::Array<float> scrolls;
};

TEST (MarkdownCodeComponent, CollapsesBeyondTwentyLinesAndExpandsThroughItsButton)
{
    // Heights are in editor lines. A listing shown in full takes its code lines plus two (20 gives
    // 22, 1 gives 3), a collapsed one takes two. 20 is the last count shown in full and 21 the
    // first to collapse, growing from 2 to 21 + 2 = 23 on the click. The last column isn't read
    // for cases that start in full.
    const struct
    {
        int lines;
        bool collapsed;
        int linesHigh;
        int linesHighAfterClick;
    } cases[] = { { 20, false, 22, 22 }, { 21, true, 2, 23 }, { 1, false, 3, 3 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lines);
        MarkdownRenderer renderer ("Some text\n\nMore text\n");
        renderer.parse();
        RecordingListener listener;
        renderer.addListener (&listener);
        // The y of 120 is the scroll position before the click; the same value has to come back
        // through scrollToY at the end.
        renderer.scrolled ({ 0, 120, 400, 300 });

        auto listing = makeListing (c.lines, &renderer);
        // Expected sizes are multiples of the measured line height, so they don't depend on the
        // machine's font metrics. A height of 0 would let the comparisons pass as 0 == 0, hence
        // the assertion.
        const auto lineHeight = listing->getEditor()->getLineHeight();
        ASSERT_GT (lineHeight, 0);

        EXPECT_EQ (listing->isCollapsed(), c.collapsed);
        EXPECT_EQ (listing->getPreferredHeight(), c.linesHigh * lineHeight);
        listing->setSize (400, listing->getPreferredHeight());
        EXPECT_EQ (listing->getOverlay().isVisible(), c.collapsed);
        EXPECT_EQ (listing->getExpandButton()->isVisible(), c.collapsed);

        if (! c.collapsed)
            continue;

        EXPECT_EQ (listing->getOverlay().getBounds(), juce::Rectangle<int> (Base::gutterWidth, 0, 400 - Base::gutterWidth, 2 * lineHeight));
        // The button is centred in the overlay: half of the width left beyond its 130 pixels lies
        // on either side, and half a line above and below it in the two-line height.
        EXPECT_EQ (listing->getExpandButton()->getBounds(),
                   juce::Rectangle<int> (Base::gutterWidth + (400 - Base::gutterWidth - 130) / 2, lineHeight / 2, 130, lineHeight));
        EXPECT_EQ (listing->getExpandButton()->getButtonText(), "Expand this code");

        const auto parsesBefore = listener.parses;
        // triggerClick posts the click as a message, so nothing has changed when it returns. The
        // loop runs until the scroll request arrives, because the last check needs it.
        listing->getExpandButton()->triggerClick();
        ASSERT_TRUE (test::runMessageLoopUntil ([&] { return ! listener.scrolls.isEmpty(); }));

        EXPECT_TRUE (listing->isExpanded());
        EXPECT_FALSE (listing->isCollapsed());
        EXPECT_EQ (listing->getPreferredHeight(), c.linesHighAfterClick * lineHeight);
        EXPECT_FALSE (listing->getOverlay().isVisible());
        EXPECT_FALSE (listing->getExpandButton()->isVisible());
        EXPECT_GT (listener.parses, parsesBefore);
        // Comparing the whole array also proves that the new layout asked for one scroll and not
        // several.
        EXPECT_EQ (listener.scrolls, juce::Array<float> ({ 120.0f }));
    }
}

// With no room beside the gutter, the overlay is held at x = width with a width of 0. The button
// keeps its 130 pixels, centred on that edge: at width 20 its x is 20 + (0 - 130) / 2 = -45.
TEST (MarkdownCodeComponent, NarrowerThanGutterPutsEmptyOverlayAtRightEdge)
{
    MarkdownParser parser ("");
    auto listing = makeListing (30, &parser);
    const auto lineHeight = listing->getEditor()->getLineHeight();

    for (const auto width : { 20, 0, Base::gutterWidth })
    {
        SCOPED_TRACE (width);
        listing->setSize (width, 2 * lineHeight);
        // setSize calls resized on a change of size alone; the direct call forces a layout
        // whatever size the listing had before.
        listing->resized();
        EXPECT_EQ (listing->getOverlay().getBounds(), juce::Rectangle<int> (width, 0, 0, 2 * lineHeight));
        EXPECT_EQ (listing->getExpandButton()->getBounds(),
                   juce::Rectangle<int> (width + (0 - 130) / 2, lineHeight / 2, 130, lineHeight));
    }
}

// Blending in 8-bit channels may round either way, so each channel may be off by one: 0xaa matches
// 0xab but not 0xac.
void expectNear (juce::Colour actual, juce::Colour expected)
{
    const auto near = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= 1; };
    EXPECT_TRUE (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
                 && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
}

// Brightness is the largest of red, green and blue, from 0 to 1, and ignores alpha. The right and
// bottom edges are exclusive, and an empty area gives 0.
float maxBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    float m = 0.0f;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            m = juce::jmax (m, image.getPixelAt (x, y).getBrightness());

    return m;
}

TEST (MarkdownCodeComponent, CollapsedOverlayDimsTheCodeButNotTheGutter)
{
    MarkdownParser parser ("");
    auto listing = makeListing (21, &parser);
    const auto lineHeight = listing->getEditor()->getLineHeight();
    listing->setSize (400, 2 * lineHeight);

    // Painting the overlay by itself onto a cleared image leaves its own colour with its alpha,
    // before anything beneath is mixed in.
    juce::Image overlayOnly (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (overlayOnly);
        listing->getOverlay().paint (g);
    }
    expectNear (overlayOnly.getPixelAt (5, 5), juce::Colour (0xaa262626));

    const auto collapsed = listing->createComponentSnapshot (listing->getLocalBounds());
    const auto png = test::outputDir().getChildFile ("screenshots/markdown-code-collapsed.png");
    png.getParentDirectory().createDirectory();
    // A FileOutputStream appends to an existing file, so without the deletion a second run would
    // write its picture behind the old one.
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (collapsed, out));
    }

    // The first line's text, left of the button: no colour, white included, shows brighter than
    // white under 0xaa262626, and the empty right end is the overlay over the editor's background.
    const juce::Rectangle<int> firstLineText (Base::gutterWidth + 2, 0, 80, lineHeight / 2 + 2);
    const juce::Rectangle<int> gutter (0, 0, Base::gutterWidth - 4, lineHeight);
    const auto overlay = juce::Colour (0xaa262626);

    // The overlay's alpha 0xaa is two thirds, so white drops to about 255 / 3 + 38 * 2 / 3 = 110,
    // a brightness of 0.43. Brighter text would mean that the code isn't covered.
    EXPECT_LT (maxBrightness (collapsed, firstLineText), juce::Colours::white.overlaidWith (overlay).getBrightness() + 0.01f);
    // Overlay and background are both 0x262626, so the blend stays there up to rounding.
    expectNear (collapsed.getPixelAt (398, 1), juce::Colour (0xff262626).overlaidWith (overlay));
    // Line numbers are 0xcccccc, a brightness of 0.8. Under the overlay they would fall to about
    // 0.37, so 0.7 separates the two cases clearly.
    EXPECT_GT (maxBrightness (collapsed, gutter), 0.7f); // line numbers drawn undimmed
    EXPECT_EQ (collapsed.getPixelAt (2, lineHeight + 1), juce::Colour (0xff363636));

    // This parser is no renderer with a listener, so the wait is on the listing's own state and
    // not on a scroll request.
    listing->getExpandButton()->triggerClick();
    ASSERT_TRUE (test::runMessageLoopUntil ([&] { return listing->isExpanded(); }));
    const auto expanded = listing->createComponentSnapshot (listing->getLocalBounds());
    // The same area now has to be bright, which shows that the earlier low value came from the
    // overlay and not from an area without text.
    EXPECT_GT (maxBrightness (expanded, firstLineText), 0.7f);
}

TEST (MarkdownCodeComponent, SyntaxPicksTokeniserAndEveryListingGetsEditorColours)
{
    enum Kind { none, cpp, script, xml, snippet };
    // Indexed by the syntax number: 0 has no tokeniser, 1 is C++, 2 to 5 and 8 are script, 6 is
    // XML and 7 is snippet. The loop also tries -1 and 9, which are caught before the table is
    // read.
    const Kind expected[] = { none, cpp, script, script, script, script, xml, snippet, script, none };

    MarkdownParser parser ("");

    for (int syntax = -1; syntax <= 9; ++syntax)
    {
        SCOPED_TRACE (syntax);
        const auto want = (syntax < 0 || syntax > 8) ? none : expected[syntax];
        auto listing = makeListing (3, &parser, syntax);
        auto* t = listing->getTokeniser();

        // Comparing both sides as booleans checks presence and absence together: the wanted type
        // has to match and the others must not. A null tokeniser makes the casts below null too.
        EXPECT_EQ (t == nullptr, want == none);
        EXPECT_EQ (dynamic_cast<juce::CPlusPlusCodeTokeniser*> (t) != nullptr, want == cpp);
        EXPECT_EQ (dynamic_cast<JavascriptTokeniser*> (t) != nullptr, want == script);
        EXPECT_EQ (dynamic_cast<juce::XmlTokeniser*> (t) != nullptr, want == xml);
        EXPECT_EQ (dynamic_cast<MarkdownParser::SnippetTokeniser*> (t) != nullptr, want == snippet);

        auto* editor = listing->getEditor();
        using E = juce::CodeEditorComponent;
        EXPECT_EQ (editor->findColour (E::backgroundColourId), juce::Colour (0xff262626));
        EXPECT_EQ (editor->findColour (E::defaultTextColourId), juce::Colour (0xffcccccc));
        EXPECT_EQ (editor->findColour (E::lineNumberTextId), juce::Colour (0xffcccccc));
        EXPECT_EQ (editor->findColour (E::lineNumberBackgroundId), juce::Colour (0xff363636));
        EXPECT_EQ (editor->findColour (E::highlightColourId), juce::Colour (0xff666666));
        EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), juce::Colour (0xffdddddd));
        EXPECT_EQ (editor->findColour (juce::ScrollBar::thumbColourId), juce::Colour (0x3dffffff));
        EXPECT_TRUE (editor->isReadOnly());

        const auto scheme = editor->getColourScheme();
        // Stays transparent black if the scheme has no "Keyword" entry, so the C++ check below
        // fails then as well.
        juce::Colour keyword;
        for (const auto& type : scheme.types)
            if (type.name == "Keyword")
                keyword = type.colour;

        if (want == cpp)
        {
            EXPECT_EQ (keyword, juce::Colour (0xffbbbbff));
            EXPECT_EQ (scheme.types.size(), 11);
        }
        else if (t != nullptr)
        {
            const auto own = t->getDefaultColourScheme();
            // The loop uses one index for both schemes, so the sizes have to agree first.
            ASSERT_EQ (scheme.types.size(), own.types.size());
            for (int i = 0; i < own.types.size(); ++i)
                EXPECT_EQ (scheme.types[i].colour, own.types[i].colour) << own.types[i].name;
        }
    }

    // The colours of a C++ listing are ours, not JUCE's default scheme.
    auto cppListing = makeListing (3, &parser, Base::cpp);
    // The position is the token type, because the editor looks colours up by index. Entry 2,
    // 0xffbbbbff, is the keyword colour checked above; reordering the table would colour the wrong
    // tokens.
    const juce::uint32 cppColours[] = { 0xffbb3333, 0xff77cc77, 0xffbbbbff, 0xffcccccc, 0xffddddff, 0xffddaadd,
                                        0xffeeaa00, 0xffddaaaa, 0xffffffff, 0xffcccccc, 0xffcc7777 };
    const auto cppScheme = cppListing->getEditor()->getColourScheme();
    ASSERT_EQ (cppScheme.types.size(), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (cppScheme.types[i].colour, juce::Colour (cppColours[i])) << cppScheme.types[i].name;
}

TEST (MarkdownCodeComponent, FontHeightIsHeldToItsRange)
{
    MarkdownParser parser ("");
    // Below one pixel JUCE's editor rounds its line height to 0 and divides by it.
    const std::pair<float, float> cases[] = {
        { 18.0f, 18.0f }, { 2.5f, 2.5f },  { 1.0e30f, 10000.0f }, { std::numeric_limits<float>::infinity(), 10000.0f },
        { 0.0f, 1.0f },   { 0.1f, 1.0f },  { -5.0f, 1.0f },       { std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };

    // Heights are held between 1 and 10000. NaN needs its own case because comparisons with it are
    // false, so a plain range check can let it through; it has to end at 1.
    for (const auto& [given, height] : cases)
    {
        SCOPED_TRACE (given);
        auto listing = makeListing (2, &parser, Base::javascript, given);
        EXPECT_FLOAT_EQ (listing->getEditor()->getFont().getHeight(), height);
        EXPECT_EQ (listing->getEditor()->getFont().getTypefaceName(), "Source Code Pro");
        listing->setSize (300, listing->getPreferredHeight());
        EXPECT_GT (listing->getPreferredHeight(), 0);
    }
}

/** Hands out one picture of a fixed height for any link and counts the requests. */
struct FixedImageProvider : MarkdownParser::ImageProvider
{
    FixedImageProvider (MarkdownParser* p, int h, int& countToUse) : ImageProvider (p), height (h), count (countToUse) {}

    // The request is counted before the height is looked at, so a provider without a picture still
    // shows that it was asked.
    juce::Image getImage (const MarkdownLink& link, float width) override
    {
        ++count;
        lastLink = link;
        lastWidth = width;

        if (height <= 0)
            return {};

        // The picture is 40 pixels wide whatever width was requested, which lets a test tell
        // drawing at its own size from stretching.
        juce::Image image (juce::Image::ARGB, 40, height, true);
        image.clear (image.getBounds(), juce::Colours::red);
        return image;
    }

    juce::Identifier getId() const override { return "FixedImageProvider"; }

    int height;
    int& count;
    MarkdownLink lastLink;
    float lastWidth = 0.0f;
};

TEST (SnapshotMarkdownCodeComponent, PictureHeightIsAtLeastFiftyAndFetchedOnce)
{
    const juce::String json = R"({"Type": "Keyboard", "Index": 2})";
    // Pairs of picture height and reported height, which is the larger of the picture's and 50. A
    // height of 0 stands for no picture.
    const std::pair<int, int> cases[] = { { 30, 50 }, { 300, 300 }, { 0, 50 } };

    for (const auto& [imageHeight, reported] : cases)
    {
        SCOPED_TRACE (imageHeight);
        MarkdownParser parser ("");
        parser.clearResolvers();
        int count = 0;
        // The raw pointer is used again below to read the last request, so the provider has to
        // stay alive in the parser for the whole case.
        auto* provider = new FixedImageProvider (&parser, imageHeight, count);
        parser.setImageProvider (provider);

        SnapshotMarkdownCodeComponent snapshot (Base::floatingTile, json, &parser);
        EXPECT_EQ (snapshot.getPreferredHeight(), reported);
        // The second call must not fetch again. With height 0 this also means that a failed fetch
        // is remembered and not repeated.
        EXPECT_EQ (snapshot.getPreferredHeight(), reported);
        EXPECT_EQ (count, 1);
        EXPECT_EQ (provider->lastWidth, 800.0f);
        // The path comes from the type in lower case; "Index" has no part in it, but the full JSON
        // travels along in auxText.
        EXPECT_EQ (provider->lastLink.toString (MarkdownLink::UrlOnly), "/images/floating-tile_keyboard.png");
        EXPECT_EQ (provider->lastLink.auxText, json);

        snapshot.setSize (100, reported);
        EXPECT_FALSE (snapshot.getEditor()->isVisible());
        const auto picture = snapshot.createComponentSnapshot (snapshot.getLocalBounds());
        EXPECT_EQ (picture.getPixelAt (5, 5), imageHeight > 0 ? juce::Colours::red : juce::Colours::transparentBlack);
        // x = 60 lies inside the 100 pixel component but beyond the 40 pixel picture, so it must
        // stay unpainted.
        EXPECT_EQ (picture.getPixelAt (60, 5), juce::Colours::transparentBlack);
    }
}

TEST (SnapshotMarkdownCodeComponent, FloatingTileAddsItsLinkAndExportsItsPicture)
{
    MarkdownParser parser ("");
    SnapshotMarkdownCodeComponent snapshot (Base::floatingTile, R"({"Type": "Keyboard"})", &parser);

    juce::Array<MarkdownLink> links;
    snapshot.addImageLinks (links);
    ASSERT_EQ (links.size(), 1);
    EXPECT_EQ (links[0], snapshot.getImageLink());
    EXPECT_EQ (snapshot.generateHtml(), "<p><img src=\"images/floating-tile_keyboard.png\"></img>\n</p>\n");

    SnapshotMarkdownCodeComponent listing (Base::cpp, "a < b", &parser);
    // addImageLinks appends to the array, so the tile's link has to go before the listing can show
    // that it adds none.
    links.clear();
    listing.addImageLinks (links);
    EXPECT_TRUE (links.isEmpty());
    EXPECT_EQ (listing.generateHtml(), "<pre><code class=\"language-clike line-numbers\">a &lt; b</code></pre>\n");
    EXPECT_EQ (listing.getFontSize(), parser.getStyleData().fontSize);
}

TEST (SnapshotMarkdownCodeComponent, DeeplyNestedJsonGivesNoPictureAndNoCrash)
{
    MarkdownParser parser ("");
    parser.clearResolvers();
    int count = 0;
    parser.setImageProvider (new FixedImageProvider (&parser, 300, count));

    // The brackets balance, so this is well-formed JSON and its depth is the reason for the
    // refusal: 300 arrays in one object make 301 levels.
    const auto deep = R"({"Type": "Keyboard", "x": )" + juce::String::repeatedString ("[", 300)
                      + juce::String::repeatedString ("]", 300) + "}";
    SnapshotMarkdownCodeComponent snapshot (Base::floatingTile, deep, &parser);

    juce::Array<MarkdownLink> links;
    snapshot.addImageLinks (links);
    EXPECT_TRUE (links.isEmpty());
    EXPECT_EQ (snapshot.getPreferredHeight(), 50);
    // Without a readable type there is no link to ask for, so the provider isn't called and the
    // height falls back to 50.
    EXPECT_EQ (count, 0);
    EXPECT_FALSE (snapshot.getImage().isValid());
    EXPECT_TRUE (snapshot.generateHtml().startsWith ("<pre><code class=\"language-javascript line-numbers\">"));
}
} // namespace MarkdownCodeComponentGuiTest
