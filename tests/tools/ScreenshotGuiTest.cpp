// The Xvfb window helper: a real window is shown, painted and captured.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"

namespace
{
struct Filled : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};
} // namespace

TEST (GuiSupport, WindowIsShownAndScreenshotWritten)
{
    Filled content;
    ovra::test::ScopedWindow window (content, 64, 48);
    EXPECT_TRUE (content.isShowing());

    auto png = ovra::test::screenshotFile ("gui-support");
    ASSERT_TRUE (window.saveScreenshot (png));

    auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 64);
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colours::red);
}
