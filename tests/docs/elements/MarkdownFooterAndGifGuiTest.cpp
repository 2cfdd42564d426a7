// The GIF play overlay and the page footer as pictures under a display: the overlay's circle,
// wash and triangle with its cursor and viewport registration; the footer's sizes, rule and
// metadata, and the alpha of a disabled button's icon and text. Writes
// screenshots/markdown-gif-player.png and screenshots/markdown-footer.png.
#include "docs/elements/MarkdownContentFooter.h"
#include "docs/elements/MarkdownGifPlayer.h"
#include "docs/renderer/MarkdownRenderer.h"
#include "tests/docs/elements/PageFixtures.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

namespace MarkdownFooterAndGifGuiTest
{
using namespace ovra;
using P = MarkdownParser;
using Footer = P::ContentFooter;

/** Colours equal up to the rounding of blending and edge smoothing. */
void expectNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };
    EXPECT_TRUE (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
                 && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        << actual.toDisplayString (true) << " vs " << expected.toDisplayString (true);
}

/** The brightest red value inside an area. */
int maxRed (const juce::Image& image, juce::Rectangle<int> area)
{
    // A pixel outside the image reads as transparent black and counts as 0, so an area that misses
    // the picture would pass a test for darkness. Areas passed in must lie inside it.
    int m = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            m = juce::jmax (m, (int) image.getPixelAt (x, y).getRed());

    return m;
}

/** The component and its children painted over an opaque background. */
juce::Image painted (juce::Component& c, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    // The opaque fill comes before the component, so translucent layers blend with a known colour
    // and the pixels read back can be compared with the results of overlaidWith.
    g.fillAll (background);
    c.paintEntireComponent (g, false);
    return image;
}

void savePng (const juce::Image& image, const juce::String& name)
{
    const auto png = test::screenshotFile (name);
    png.getParentDirectory().createDirectory();
    // FileOutputStream appends to a file that exists. Without this step a second run would put its
    // picture behind the old one, and a viewer would go on showing the old.
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

juce::MouseEvent mouseEventOn (juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &c, &c, now, { 5.0f, 5.0f }, now, 1, false };
}

/** One picture of a size for every link. */
struct Picture : P::ImageProvider
{
    Picture (P* p, int w, int h) : ImageProvider (p), width (w), height (h) {}
    int getPriority() const override { return 100; }
    juce::Identifier getId() const override { return "Picture"; }
    juce::Image getImage (const MarkdownLink&, float) override
    {
        // The width asked for is ignored: the picture stays 300 x 150 when the test lays the page
        // out at 600, so the expected sizes follow from the picture alone.
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), test::picColour);
        return image;
    }
    int width, height;
};

TEST (MarkdownGifPlayer, DrawsItsPlayCircleWashAndTriangleAndFollowsTheViewport)
{
    P parser ("");
    parser.setImageProvider (new Picture (&parser, 300, 150));
    parser.setNewText ("![clip](/images/clip.gif)\n");
    auto* image = dynamic_cast<P::ImageElement*> (parser.getElement (0));
    ASSERT_NE (image, nullptr);
    // 200 is the picture's 150 plus the 50 that a GIF link adds. The player below takes this
    // height but the picture's width of 300, not the 600 it is offered.
    EXPECT_EQ (image->getHeightForWidth (600.0f), 200.0f);

    auto* player = image->createComponent (600);
    ASSERT_NE (player, nullptr);
    ASSERT_EQ (player->getBounds(), juce::Rectangle<int> (0, 0, 300, 200));

    const auto white = juce::Colours::white;
    const auto picture = painted (*player, white);
    savePng (picture, "markdown-gif-player");

    // 0x7f is an alpha of about 0.498. Over white the grey gives about 192 (255 - 127 x 0.498),
    // black over that about 96, and white over that about 175. These lie much further apart than
    // the tolerance of 2, so one layer cannot pass for another.
    const auto wash = white.overlaidWith (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x7f));
    const auto circle = wash.overlaidWith (juce::Colours::black.withAlpha ((juce::uint8) 0x7f));
    const auto triangle = circle.overlaidWith (white.withAlpha ((juce::uint8) 0x7f));

    // The circle's square starts at (100, 50); the triangle fills the square (130, 75) to
    // (180, 125), pointing right.
    expectNear (picture.getPixelAt (5, 5), wash);
    expectNear (picture.getPixelAt (102, 52), wash);   // the square's corner is outside the circle
    expectNear (picture.getPixelAt (110, 100), circle); // left of the triangle
    expectNear (picture.getPixelAt (150, 54), circle);  // just inside the top
    expectNear (picture.getPixelAt (150, 46), wash);    // just outside the top
    expectNear (picture.getPixelAt (197, 100), circle); // just inside the right
    expectNear (picture.getPixelAt (203, 100), wash);
    expectNear (picture.getPixelAt (140, 100), triangle);
    expectNear (picture.getPixelAt (170, 100), triangle);
    // At x = 170 the triangle has run four fifths of its 50 pixels towards the tip, so it covers
    // only 5 pixels either side of y = 100. Row 80 is above that but still in the circle, about 28
    // from its centre.
    expectNear (picture.getPixelAt (170, 80), circle);  // above the triangle's slope

    player->mouseEnter (mouseEventOn (*player));
    EXPECT_EQ (player->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    player->mouseExit (mouseEventOn (*player));
    EXPECT_EQ (player->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // A press registers the player with the viewport that shows the page, once.
    ViewportWithScrollCallback viewport;
    juce::Component page;
    page.setSize (600, 800);
    page.addAndMakeVisible (player);
    viewport.setViewedComponent (&page, false);
    viewport.setSize (600, 300);

    player->mouseEnter (mouseEventOn (*player));
    player->mouseDown (mouseEventOn (*player));
    player->mouseDown (mouseEventOn (*player));
    EXPECT_EQ (viewport.getNumListeners(), 1);
    // The hover before the presses set the pointing hand, so this shows that a press takes it back
    // without the mouse leaving.
    EXPECT_EQ (player->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    viewport.setViewPosition (0, 40);
    page.removeChildComponent (player);
}

// Opens one page with front matter and takes its last element as the footer; footer is null when
// that element is something else. With docs null there is no database behind the page, and both
// footer buttons come out disabled.
struct ShownFooter
{
    explicit ShownFooter (test::Documentation* docs, float fontSize = 18.0f)
    {
        // The font size goes in before the page is opened, through a changed copy of the style.
        // The sizes the tests expect, such as 36 for a button and 144 for the whole footer, hold
        // for the default of 18.
        auto style = renderer.getStyleData();
        style.fontSize = fontSize;
        renderer.setStyleData (style);
        renderer.setDatabaseHolder (docs);
        renderer.setFooterEnabled (true);
        renderer.setLinkResolver (new test::PageText ("---\nauthor: Ann Example\nmodified: 2026-12-01\n---\nText.\n", asked));
        renderer.openLink (docs != nullptr ? docs->link ("/guide/intro") : MarkdownLink (juce::File(), "/guide/intro"));
        footer = dynamic_cast<Footer*> (renderer.getElement (renderer.getNumElements() - 1));
    }

    Footer::Content& content (int width = 400)
    {
        auto* c = dynamic_cast<Footer::Content*> (footer->createComponent (width));
        EXPECT_NE (c, nullptr);
        return *c;
    }

    // Declared before the renderer and so destroyed after it: the page text resolver handed to the
    // renderer keeps a reference to this counter.
    int asked = 0;
    MarkdownRenderer renderer { "" };
    Footer* footer = nullptr;
};

TEST (MarkdownContentFooterGui, SizesRuleMetadataAndEnabledButtons)
{
    test::Documentation docs;
    ShownFooter shown (&docs);
    ASSERT_NE (shown.footer, nullptr);

    EXPECT_EQ (shown.footer->getHeightForWidth (400.0f), 144.0f);
    auto& content = shown.content();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, 400, 144));
    EXPECT_EQ (content.getButtonHeight(), 36);
    EXPECT_EQ (content.discussionButton.getBounds(), juce::Rectangle<int> (0, 0, 100, 36));

    // The next button is as wide as three button heights plus its text rounded up to whole pixels,
    // so 108 plus the width of "Advanced", and it ends at the right edge of the 400.
    const auto nextWidth = 3 * 36 + (int) std::ceil (content.blaf.font.getStringWidthFloat ("Advanced"));
    EXPECT_EQ (content.nextButton.getBounds(), juce::Rectangle<int> (400 - nextWidth, 0, nextWidth, 36));

    // A width that is not a number still gives the full height, but the content that already
    // exists is laid out at width 0. Asking for a height also resizes the content, so the call
    // with 400 below is needed before anything is painted.
    EXPECT_EQ (shown.footer->getHeightForWidth (std::numeric_limits<float>::quiet_NaN()), 144.0f);
    EXPECT_EQ (content.getWidth(), 0);
    EXPECT_EQ (content.nextButton.getWidth(), 0);
    shown.footer->getHeightForWidth (400.0f);

    // Shown in a real window for the screenshot, painted off screen for the pixels.
    juce::Component frame;
    frame.setSize (400, 144);
    frame.addAndMakeVisible (content);
    {
        test::ScopedWindow window (frame, 400, 144);
        test::ScopedWindow::pump (50);
        EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("markdown-footer")));
    }
    frame.removeChildComponent (&content);

    const auto black = juce::Colours::black;
    const auto picture = painted (content, black);
    // Black over black stays black, so the shade is 0 in red, green and blue. White at 0x33, which
    // is 51, then makes the rule about 51, and rows 46 and 47 carry it in full.
    const auto shade = black.overlaidWith (black.withAlpha ((juce::uint8) 0x19));
    const auto rule = shade.overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x33));

    expectNear (picture.getPixelAt (200, 44), shade);
    expectNear (picture.getPixelAt (200, 46), rule);
    expectNear (picture.getPixelAt (200, 47), rule);
    expectNear (picture.getPixelAt (200, 49), shade);
    EXPECT_GT (maxRed (picture, { 10, 64, 200, 40 }), 60) << "the metadata in grey";
    EXPECT_EQ (maxRed (picture, { 0, 54, 10, 90 }), 0) << "inset from the left";

    // Both enabled: icons and texts in the full text colour; the discussion icon at the left, the
    // next icon at the right edge.
    EXPECT_GE (maxRed (picture, { 4, 4, 28, 28 }), 250);
    EXPECT_GE (maxRed (picture, { 400 - 32, 4, 28, 28 }), 250);
    EXPECT_GE (maxRed (picture, { 41, 5, 54, 26 }), 200) << "Read the discussion";
}

TEST (MarkdownContentFooterGui, ADisabledButtonDrawsItsIconAndTextAtAlphaOneTenth)
{
    ShownFooter shown (nullptr);
    ASSERT_NE (shown.footer, nullptr);
    shown.footer->getHeightForWidth (400.0f);
    auto& content = shown.content();
    ASSERT_FALSE (content.discussionButton.isEnabled());
    ASSERT_FALSE (content.nextButton.isEnabled());

    const auto picture = painted (content, juce::Colours::black);
    savePng (picture, "markdown-footer-disabled");

    // White at alpha 25 over black: at most 25 where the icon or text covers a pixel fully.
    const juce::Rectangle<int> icons[] = { { 4, 4, 28, 28 }, { 400 - 32, 4, 28, 28 } };

    for (const auto& area : icons)
    {
        SCOPED_TRACE (area.toString());
        const auto m = maxRed (picture, area);
        // The lower bound proves that an icon was drawn at all, the upper that it was drawn faint
        // and once: a second layer of the same white would give about 47 (25 + 230 x 25 / 255).
        EXPECT_GE (m, 23);
        EXPECT_LE (m, 26);
    }

    EXPECT_LE (maxRed (picture, content.discussionButton.getBounds()), 26);
    EXPECT_LE (maxRed (picture, content.nextButton.getBounds()), 26);
    EXPECT_EQ (content.blaf.getColourFor (content.nextButton).getAlpha(), 25);
}
TEST (MarkdownContentFooterGui, HoverAndPressShadeTheButtonOnceEach)
{
    test::Documentation docs;
    ShownFooter shown (&docs);
    shown.footer->getHeightForWidth (400.0f);
    auto& content = shown.content();
    auto& button = content.nextButton;

    const auto black = juce::Colours::black;
    // 0x19 is 25, so one layer over black gives about 13 (128 x 25 / 255) and a second about 24.
    // The tolerance of 2 keeps the three cases apart.
    const auto grey = juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x19);
    const struct
    {
        bool over, down;
        juce::Colour expected;
    } cases[] = { { false, false, black }, { true, false, black.overlaidWith (grey) },
                  { true, true, black.overlaidWith (grey).overlaidWith (grey) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.over) + juce::String ((int) c.down));
        juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (black);
        content.blaf.drawButtonBackground (g, button, {}, c.over, c.down);
        expectNear (image.getPixelAt (2, 2), c.expected); // left of the text, away from the icon
    }
}
} // namespace MarkdownFooterAndGifGuiTest
