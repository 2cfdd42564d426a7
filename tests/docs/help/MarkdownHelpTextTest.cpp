// Help texts given to a help button (one base image provider however often, the latest text
// shown, the button's style) and the parser's lookup of its icon provider.
#include "docs/help/MarkdownHelpButton.h"
#include "docs/markdown/MarkdownImageProviders.h"
#include "docs/renderer/MarkdownRenderer.h"

#include <gtest/gtest.h>

namespace MarkdownHelpTextTest
{
using namespace ovra;
using P = MarkdownParser;

int countProviders (const P& p, const juce::Identifier& id)
{
    int n = 0;

    for (int i = 0; i < p.getNumImageProviders(); ++i)
        n += p.getImageProvider (i)->getId() == id ? 1 : 0;

    return n;
}

TEST (MarkdownHelpText, ASecondTextReplacesTheFirstAndKeepsOneBaseProvider)
{
    MarkdownHelpButton button;
    EXPECT_EQ (button.getRenderer(), nullptr);

    button.setHelpText ("# First\n\nThe first help.");
    auto* renderer = button.getRenderer();
    ASSERT_NE (renderer, nullptr);
    EXPECT_EQ (renderer->getNumImageProviders(), 1);
    EXPECT_EQ (countProviders (*renderer, "EmptyImageProvider"), 1);

    button.setHelpText ("The second help, **bold**.");
    EXPECT_EQ (button.getRenderer(), renderer);
    EXPECT_EQ (renderer->getNumImageProviders(), 1);
    EXPECT_EQ (countProviders (*renderer, "EmptyImageProvider"), 1);

    EXPECT_TRUE (renderer->getParseResult().wasOk());
    EXPECT_EQ (renderer->getCurrentText(), "The second help, **bold**.");
    ASSERT_EQ (renderer->getNumElements(), 1);
    EXPECT_EQ (renderer->getElement (0)->getPlainText(), "The second help, bold.");

    // The text is set in the button's style at the button's own size, 17, not the style's 18.
    EXPECT_EQ (button.getFontSize(), 17.0f);
    EXPECT_EQ (button.getStyleData().fontSize, MarkdownLayout::StyleData().fontSize);
    EXPECT_EQ (renderer->getStyleData().fontSize, 17.0f);
    EXPECT_EQ (renderer->getStyleData().textColour, juce::Colours::white);

    // An empty text is a text too: the popup then shows nothing, and still one base provider.
    button.setHelpText ({});
    EXPECT_EQ (renderer->getNumElements(), 0);
    EXPECT_EQ (renderer->getNumImageProviders(), 1);
}

TEST (MarkdownHelpText, TheButtonsFontSizeScalesTheLaidOutText)
{
    // Short paragraphs that never wrap at 400 px, so the height follows the size alone.
    const auto text = juce::String::repeatedString ("Short line.\n\n", 12);
    MarkdownHelpButton at17, at15;
    at15.setFontSize (15.0f); // as a settings row does before it sets its text
    at17.setHelpText (text);
    at15.setHelpText (text);

    const auto h17 = at17.getRenderer()->getHeightForWidth (400.0f);
    const auto h15 = at15.getRenderer()->getHeightForWidth (400.0f);
    ASSERT_GT (h15, 0.0f);

    // Each of the twelve lines grows with the size (by 1 to 1.6 times the size step, the line
    // spacing); the gaps between paragraphs are fixed and do not.
    const auto growth = h17 - h15;
    EXPECT_GE (growth, 12.0f * 2.0f) << h17 << " / " << h15;
    EXPECT_LE (growth, 12.0f * 2.0f * 1.6f) << h17 << " / " << h15;

    // Twelve lines of one paragraph (hard breaks, no gaps between them) scale with the size: the
    // heights are in the ratio 17 : 15 within half a pixel of rounding per line. The style's own 18
    // would be some 15 pixels off, the same size for both some 38.
    const auto lines = juce::String::repeatedString ("Short line.  \n", 12);
    MarkdownHelpButton one17, one15;
    one15.setFontSize (15.0f);
    one17.setHelpText (lines);
    one15.setHelpText (lines);

    const auto l17 = one17.getRenderer()->getHeightForWidth (400.0f);
    const auto l15 = one15.getRenderer()->getHeightForWidth (400.0f);
    ASSERT_GT (l15, 0.0f);
    EXPECT_NEAR (l17, l15 * 17.0f / 15.0f, 12.0f * 0.5f) << l17 << " / " << l15;
}

/** A provider that answers nothing, ranked above every built-in one. */
struct Other : P::ImageProvider
{
    using ImageProvider::ImageProvider;
    int getPriority() const override { return 100; }
    juce::Identifier getId() const override { return "Other"; }
    juce::Image getImage (const MarkdownLink&, float) override { return {}; }
};

TEST (MarkdownHelpText, TheGlobalPathProviderIsFoundBehindOthersAndNullWithoutOne)
{
    P p ("text");
    EXPECT_EQ (p.getGlobalPathProvider(), nullptr);

    p.setImageProvider (new Other (&p));
    p.setImageProvider (new P::FileBasedImageProvider (&p, juce::File::getSpecialLocation (juce::File::tempDirectory)));
    EXPECT_EQ (p.getGlobalPathProvider(), nullptr);

    auto* icons = new P::GlobalPathProvider (&p);
    p.setImageProvider (icons);
    ASSERT_EQ (p.getNumImageProviders(), 4);
    EXPECT_NE (p.getImageProvider (0), icons);
    EXPECT_EQ (p.getGlobalPathProvider(), icons);

    // The parser keeps owning it; cleared, there is none to find.
    p.clearResolvers();
    EXPECT_EQ (p.getGlobalPathProvider(), nullptr);
}
} // namespace MarkdownHelpTextTest
