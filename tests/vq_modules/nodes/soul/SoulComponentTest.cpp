// The SOUL node's display painted into an image: the fill of every state against a
// double-precision conversion of its colour, the name centred in white, and a display that
// outlives its node. Writes build/screenshots/soul_node_states.png.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/vq_modules/nodes/soul/SoulTestRig.h"

#include <cmath>
#include <memory>

namespace SoulComponentTest
{
using namespace vennet;
using namespace vennet::soultest;

/** Red, green and blue in 0..255 of hue h (degrees), saturation s and brightness v. */
std::array<double, 3> fromHsv (double h, double s, double v)
{
    const double c = v * s;
    const double x = c * (1.0 - std::abs (std::fmod (h / 60.0, 2.0) - 1.0));
    const double m = v - c;
    double r = 0, g = 0, b = 0;

    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;

    return { (r + m) * 255.0, (g + m) * 255.0, (b + m) * 255.0 };
}

juce::Image paintState (int state, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, 200, 30, true);
    juce::Graphics g (image);
    SoulNode::SoulComponent::paintState (g, image.getBounds(), state, name);
    return image;
}

TEST (SoulComponent, EveryStateFillsItsColourWithTheNameCentredInWhite)
{
    // White, orange, yellow, green and red: their hues (white has none) at saturation 0.2 and
    // brightness 0.4.
    const double hues[] = { 0.0, 60.0 * 165.0 / 255.0, 60.0, 120.0, 0.0 };
    juce::Image sheet (juce::Image::ARGB, 200, 5 * 30, true);

    for (int state = 0; state < 5; ++state)
    {
        SCOPED_TRACE (state);
        const auto image = paintState (state, "patch.soulpatch");
        const auto expected = fromHsv (hues[state], 0.2, 0.4);

        for (auto [x, y] : { std::pair { 0, 0 }, { 199, 29 }, { 5, 15 }, { 195, 2 } })
        {
            const auto p = image.getPixelAt (x, y);
            EXPECT_NEAR (p.getRed(), expected[0], 1.5) << x << "," << y;
            EXPECT_NEAR (p.getGreen(), expected[1], 1.5);
            EXPECT_NEAR (p.getBlue(), expected[2], 1.5);
            EXPECT_EQ (p.getAlpha(), 255);
        }

        // The text: near-white pixels whose box is centred on the strip.
        int left = 200, right = -1, top = 30, bottom = -1;

        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.9f)
                {
                    left = juce::jmin (left, x);
                    right = juce::jmax (right, x);
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }

        ASSERT_GE (right, 0) << "no text";
        EXPECT_NEAR ((left + right) / 2.0, 100.0, 3.0);
        EXPECT_NEAR ((top + bottom) / 2.0, 15.0, 3.0);
        EXPECT_LT (bottom - top, 14);

        juce::Graphics g (sheet);
        g.drawImageAt (image, 0, 30 * state);
    }

    // Any other state: nothing but the text.
    EXPECT_EQ (paintState (7, {}).getPixelAt (0, 0).getAlpha(), 0);

    // A name too long for the strip ends in an ellipsis instead of running out of it.
    const auto longName = paintState (3, juce::String::repeatedString ("long name ", 10));
    EXPECT_LT (longName.getPixelAt (1, 15).getBrightness(), 0.9f);
    EXPECT_LT (longName.getPixelAt (198, 15).getBrightness(), 0.9f);

    const auto png = ovra::test::screenshotFile ("soul_node_states");
    png.getParentDirectory().createDirectory();
    png.deleteFile();
    juce::FileOutputStream out (png);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}

TEST (SoulComponent, TheDisplayFollowsItsNodeAndOutlivesIt)
{
    SoulRig rig;
    auto* node = rig.addSoul ({});
    std::unique_ptr<juce::Component> display (node->createDisplay());
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getWidth(), node->getDisplayWidth());
    EXPECT_EQ (display->getHeight(), node->getDisplayHeight());
    EXPECT_EQ (display->getBounds(), juce::Rectangle<int> (0, 0, 200, 30));

    auto* soul = dynamic_cast<SoulNode::SoulComponent*> (display.get());
    ASSERT_NE (soul, nullptr);
    EXPECT_EQ (soul->getShownState(), SoulNode::NotPrepared);

    rig.network->prepareToPlay (44100.0, 64);
    ASSERT_EQ (node->getState(), SoulNode::Error);
    ovra::test::ScopedWindow::pump (200);
    EXPECT_EQ (soul->getShownState(), SoulNode::Error);

    rig.remove (node);
    ovra::test::ScopedWindow::pump (100);

    const auto image = display->createComponentSnapshot (display->getLocalBounds());
    const auto red = fromHsv (0.0, 0.2, 0.4);
    EXPECT_NEAR (image.getPixelAt (0, 0).getRed(), red[0], 1.5) << "the last state it saw";
}
} // namespace SoulComponentTest
