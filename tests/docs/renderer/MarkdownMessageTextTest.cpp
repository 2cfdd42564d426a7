// Message windows render their text as markdown once the documentation registered its renderer
// (start-up does, through registerAllModules); without it they show the plain text.
#include "docs/renderer/MarkdownMessageText.h"
#include "ui/look_and_feel/MessageWithIcon.h"

#include <gtest/gtest.h>

namespace MarkdownMessageTextTest
{
using namespace ovra;

/** Pixels in the style's link colour (0xffaaaaff): blue well above red and green. */
int bluishPixels (MessageWithIcon& m)
{
    juce::Image image (juce::Image::ARGB, 300, 60, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        m.drawText (g, { 0.0f, 0.0f, 300.0f, 60.0f });
    }

    int n = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += c.getBlue() > 120 && c.getBlue() > c.getRed() + 40 ? 1 : 0;
        }

    return n;
}

TEST (MarkdownMessageText, MessagesRenderTheirTextAsMarkdownOnceRegistered)
{
    const juce::String text = "See [the manual](/manual) for **more**.";

    MessageWithIcon markdown (MessageWithIcon::Info, nullptr, text);
    EXPECT_GT (bluishPixels (markdown), 10) << "the link is drawn in the link colour";
    EXPECT_GT (markdown.getTextHeight (300.0f), 0.0f);
    EXPECT_EQ (markdown.getText(), text);

    MessageWithIcon::setTextRendererCreator (nullptr);
    MessageWithIcon plain (MessageWithIcon::Info, nullptr, text);
    EXPECT_EQ (bluishPixels (plain), 0) << "plain text in the text colour";
    registerMarkdownMessageText();
}
} // namespace MarkdownMessageTextTest
