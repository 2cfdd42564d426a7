// The strips and buttons painted into images: a toggled button is light behind dark text, an
// untoggled one leaves the background through, hover and press brighten.

#include "devtools/playground/PlaygroundParts.h"

#include <gtest/gtest.h>

namespace PlaygroundPartsGuiTest
{
using namespace tumo::jit;

juce::Image paintInto (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    c.paintEntireComponent (g, false);
    return image;
}

TEST (PlaygroundParts, ButtonFillFollowsToggleHoverAndPress)
{
    PlaygroundButtonLaf laf;
    juce::TextButton button ("Console");
    button.setLookAndFeel (&laf);
    button.setSize (80, 20);

    struct Case
    {
        bool toggled, over, down;
        juce::uint8 expectedGrey; // a corner-free pixel away from the text, over black
    };

    // white at 0x7f, then white at 0.2 per state over it
    const Case cases[] = {
        { false, false, false, 0x00 },
        { false, true, false, 0x33 },
        { false, true, true, 0x66 },
        { true, false, false, 0x7f },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.toggled, juce::dontSendNotification);
        juce::Image image (juce::Image::ARGB, 80, 20, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        laf.drawButtonBackground (g, button, {}, c.over, c.down);
        EXPECT_NEAR ((int) image.getPixelAt (3, 10).getRed(), (int) c.expectedGrey, 2) << c.toggled << c.over << c.down;
    }

    button.setLookAndFeel (nullptr);
}

TEST (PlaygroundParts, StripShowsItsName)
{
    PanelTitleStrip strip ("Console");
    strip.setSize (200, 20);
    auto image = paintInto (strip);

    // dark band at the edge, white text in the middle
    EXPECT_LT (image.getPixelAt (2, 10).getBrightness(), 0.05f);
    float brightest = 0.0f;
    for (int x = 70; x < 130; ++x)
        brightest = juce::jmax (brightest, image.getPixelAt (x, 10).getBrightness());
    EXPECT_GT (brightest, 0.6f);
}

} // namespace PlaygroundPartsGuiTest
