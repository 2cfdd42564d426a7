// Styled markdown text drawn into an image: plain glyphs in the style's text colour whatever the
// runs say, code glyphs over the code background, links and underlined code in the link colour,
// and the picture for a person (screenshots/markdown-layout.png).
#include "tests/support/GuiTestSupport.h"
#include "ui/markdown/MarkdownLayout.h"
#include "vq_core/fonts/EmbeddedFonts.h"

#include <gtest/gtest.h>

namespace MarkdownLayoutGuiTest
{
using namespace ovra;
using EmbeddedFonts::Face;

/** Whether a pixel is a mix of two opaque colours (anti-aliased edges lie between them). */
bool isMixOf (juce::Colour pixel, juce::Colour a, juce::Colour b, int tolerance = 6)
{
    const float channels[3][3] = { { pixel.getFloatRed(), a.getFloatRed(), b.getFloatRed() },
                                   { pixel.getFloatGreen(), a.getFloatGreen(), b.getFloatGreen() },
                                   { pixel.getFloatBlue(), a.getFloatBlue(), b.getFloatBlue() } };

    // The blend amount that fits best, then how far each channel is from that blend.
    float num = 0.0f, den = 0.0f;

    for (const auto& c : channels)
    {
        num += (c[0] - c[1]) * (c[2] - c[1]);
        den += (c[2] - c[1]) * (c[2] - c[1]);
    }

    const auto t = den > 0.0f ? juce::jlimit (0.0f, 1.0f, num / den) : 0.0f;

    for (const auto& c : channels)
        if (std::abs (c[0] - (c[1] + t * (c[2] - c[1]))) * 255.0f > (float) tolerance)
            return false;

    return true;
}

struct Region
{
    int mixed = 0, foreign = 0, solid = 0;
};

/** Counts the pixels inside r that mix a and b, the others, and those close to b itself. */
Region classify (const juce::Image& image, juce::Rectangle<int> r, juce::Colour a, juce::Colour b)
{
    Region result;

    for (int y = r.getY(); y < r.getBottom(); ++y)
    {
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            if (! isMixOf (p, a, b))
                ++result.foreign;
            else
                ++result.mixed;

            if (isMixOf (p, b, b, 30))
                ++result.solid;
        }
    }

    return result;
}

TEST (MarkdownLayoutGui, EachKindOfRunIsDrawnInItsStyleColours)
{
    const auto plainFont = EmbeddedFonts::getFont (Face::OxygenRegular, 28.0f);
    const auto codeFont = EmbeddedFonts::getFont (Face::SourceCodeProRegular, 28.0f);
    auto linkFont = plainFont, codeLinkFont = codeFont;
    linkFont.setUnderline (true);
    codeLinkFont.setUnderline (true);

    // The run colours are ones the style never uses: drawing must ignore them.
    const juce::Colour runColour (0xffff00ff);
    juce::AttributedString text;
    text.append ("Plain ", plainFont, runColour);
    text.append ("code()", codeFont, runColour);
    text.append (" and ", plainFont, runColour);
    text.append ("a link", linkFont, runColour);
    text.append (" ", plainFont, runColour);
    text.append ("lnk()", codeLinkFont, runColour);
    text.append (" words", plainFont, runColour);

    MarkdownLayout layout (text, 700.0f);
    auto& style = layout.styleData;
    style.textColour = juce::Colour (0xffff0000);
    style.codeColour = juce::Colour (0xff0000ff);
    style.codeBackgroundColour = juce::Colour (0xffffff00);
    style.linkColour = juce::Colour (0xff00ff00);
    layout.addYOffset (40.0f);
    layout.addXOffset (10.0f);

    const juce::Colour background (0xff000000);
    juce::Image image (juce::Image::ARGB, 720, 80, true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
        layout.draw (g);
    }

    const auto pngFile = test::screenshotFile ("markdown-layout");
    pngFile.getParentDirectory().createDirectory();
    pngFile.deleteFile();
    {
        juce::FileOutputStream out (pngFile);
        ASSERT_TRUE (out.openedOk()) << pngFile.getFullPathName();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    // The inside of each run's glyph boxes, clear of the anti-aliased box edges.
    const auto inside = [] (juce::Rectangle<float> r) { return r.getSmallestIntegerContainer().reduced (3, 2); };
    const auto runBox = [&] (const juce::GlyphArrangement& a, int from, int num)
    {
        const auto first = a.begin()[from];
        const auto last = a.begin()[from + num - 1];
        return juce::Rectangle<float>::leftTopRightBottom (first.getLeft(), first.getTop(), last.getRight(), first.getBottom());
    };

    ASSERT_EQ (layout.linkTexts.size(), 2);
    ASSERT_EQ (layout.codeText.getNumGlyphs(), 6);

    {
        SCOPED_TRACE ("plain glyphs: the text colour over the background");
        const auto r = classify (image, inside (runBox (layout.normalText, 0, 5)), background, style.textColour);
        EXPECT_EQ (r.foreign, 0);
        EXPECT_GT (r.solid, 20);
    }
    {
        SCOPED_TRACE ("code glyphs: the code colour over the code background");
        const auto r = classify (image, inside (runBox (layout.codeText, 0, 6)), style.codeBackgroundColour, style.codeColour);
        EXPECT_EQ (r.foreign, 0);
        EXPECT_GT (r.solid, 20);
        EXPECT_GT (r.mixed - r.solid, 100) << "the background shows between the glyphs";
    }
    {
        SCOPED_TRACE ("link glyphs: the link colour over the background");
        const auto r = classify (image, inside (runBox (layout.linkTexts.getReference (0), 0, 6)), background, style.linkColour);
        EXPECT_EQ (r.foreign, 0);
        EXPECT_GT (r.solid, 20);
    }
    {
        SCOPED_TRACE ("underlined code: the link colour over the code background, inside both boxes");
        const auto box = runBox (layout.linkTexts.getReference (1), 0, 5);
        const auto r = classify (image, inside (box), style.codeBackgroundColour, style.linkColour);
        EXPECT_EQ (r.foreign, 0);
        EXPECT_GT (r.solid, 20);
        EXPECT_TRUE (layout.codeBoxes.containsRectangle (box));
        EXPECT_TRUE (layout.linkBoxes.containsRectangle (box));
    }

    // Not a pixel in the colour the runs carry.
    int runColoured = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            runColoured += isMixOf (image.getPixelAt (x, y), runColour, runColour, 40) ? 1 : 0;

    EXPECT_EQ (runColoured, 0);

    // Drawn at a point: the same picture, moved.
    juce::Image moved (juce::Image::ARGB, 720, 80, true);
    {
        juce::Graphics g (moved);
        g.fillAll (background);
        layout.drawAt (g, { 5.0f, 3.0f });
    }

    int differing = 0;

    for (int y = 0; y + 3 < image.getHeight(); ++y)
        for (int x = 0; x + 5 < image.getWidth(); ++x)
            differing += moved.getPixelAt (x + 5, y + 3) != image.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}
} // namespace MarkdownLayoutGuiTest
