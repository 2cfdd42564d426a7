// A message window's markdown text under a display: a listing of more than 20 lines shows
// collapsed, and a real click (XTest) on its expand button shows all of it, the message growing
// to the text (screenshots/message-listing-expanded.png).
#include "docs/code/MarkdownCodeComponentBase.h"
#include "docs/renderer/MarkdownMessageText.h"
#include "tests/support/GuiTestSupport.h"
#include "tools/testhost/XInput.h"
#include "ui/look_and_feel/MessageWithIcon.h"

#include <gtest/gtest.h>

namespace MarkdownMessageTextGuiTest
{
using namespace ovra;

/** Pixels of the listing's light grey text on its dark ground in a band of the message. */
int textPixels (MessageWithIcon& m, juce::Rectangle<int> band)
{
    const auto image = m.createComponentSnapshot (m.getLocalBounds(), false, 1.0f);
    int n = 0;

    for (int y = band.getY(); y < juce::jmin (band.getBottom(), image.getHeight()); ++y)
        for (int x = band.getX(); x < juce::jmin (band.getRight(), image.getWidth()); ++x)
            n += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;

    return n;
}

TEST (MarkdownMessageTextGui, ARealClickOnTheExpandButtonOfALongListingShowsItsLastLine)
{
    ASSERT_TRUE (testhost::XInput::isAvailable());
    registerMarkdownMessageText();

    juce::String text = "```\n";
    for (int i = 1; i <= 30; ++i)
        text << "line " << i << " of the listing\n";
    text << "```\n";

    MessageWithIcon message (MessageWithIcon::Info, nullptr, text);
    constexpr int width = 600, iconWidth = 74;
    const auto collapsed = (int) std::ceil (message.getTextHeight ((float) (width - iconWidth)));
    message.setSize (width, juce::jmax (90, collapsed));
    test::ScopedWindow window (message, width, message.getHeight());
    test::ScopedWindow::pump (100);

    // The listing as it lays itself out: the code font's line height (14 px at the message's 14 px
    // style), the block's top margin of 20, the expand button centred right of the gutter and
    // centred on the two collapsed lines.
    const auto lineHeight = juce::roundToInt (MarkdownCodeComponentBase::getEditorFontHeight (14.0f));
    const auto listingWidth = width - iconWidth;
    const auto g = MarkdownCodeComponentBase::gutterWidth;
    const juce::Point<int> onButton (iconWidth + g + (listingWidth - g - MarkdownCodeComponentBase::expandButtonWidth) / 2
                                         + MarkdownCodeComponentBase::expandButtonWidth / 2,
                                     20 + lineHeight);
    const juce::Rectangle<int> lastLine (iconWidth + g, 20 + 29 * lineHeight, listingWidth - g, lineHeight);
    ASSERT_LT (message.getHeight(), lastLine.getBottom()) << "collapsed, the last line lies below the message";

    test::clickOnScreen (message, onButton);
    test::ScopedWindow::pump (100);

    EXPECT_GE (message.getHeight(), lastLine.getBottom()) << "the message grew to the whole listing";
    EXPECT_GT (textPixels (message, lastLine), 20) << "line 30 is drawn";
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("message-listing-expanded")));
}
} // namespace MarkdownMessageTextGuiTest
