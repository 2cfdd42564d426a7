// The preset browser's tag buttons in the built VST 3, clicked as a person clicks them (real X
// events): a tag that is part of the filter is drawn selected, the others are not.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <gtest/gtest.h>

namespace presetTagFilterBundleGuiTest
{
using ovra::testhost::PluginHost;

// The tag row of the product's preset browser (editor coordinates at scale 1): "Piano",
// "Strings" and "Pad" from the left.
const juce::Rectangle<int> pianoTag { 33, 143, 32, 16 }, stringsTag { 84, 143, 32, 16 }, padTag { 133, 143, 22, 16 };

/** The share of the area's pixels in the interface's accent colour (the selected fill). */
double accentShare (const juce::Image& image, juce::Rectangle<int> area)
{
    const juce::Colour accent (0xFFE8A23A);
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            count += std::abs (p.getRed() - accent.getRed()) + std::abs (p.getGreen() - accent.getGreen())
                             + std::abs (p.getBlue() - accent.getBlue()) < 24;
        }
    return (double) count / (area.getWidth() * area.getHeight());
}

TEST (PresetTagFilterBundle, ClickedTagsAreDrawnAsTheSelectedFilter)
{
    ovra::test::ScopedHomeWithProductSamples home;
    ASSERT_TRUE (home.samplesLinked);
    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (host, nullptr) << error;

    juce::Image picture;
    const auto centre = [] (juce::Rectangle<int> r) { return juce::String (r.getCentreX()) + "," + juce::String (r.getCentreY()); };
    host->recordGestures ("press " + centre (pianoTag) + "; release " + centre (pianoTag) + "; wait 200; press " + centre (padTag)
                              + "; release " + centre (padTag) + "; wait 500",
                          error, &picture);
    ASSERT_TRUE (picture.isValid()) << error;

    const auto png = ovra::test::screenshotFile ("preset-tag-filter-piano-and-pad");
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (picture, out));
    }

    EXPECT_GT (accentShare (picture, pianoTag), 0.3) << "Piano is part of the filter";
    EXPECT_GT (accentShare (picture, padTag), 0.3) << "Pad is part of the filter";
    EXPECT_LT (accentShare (picture, stringsTag), 0.05) << "Strings is not";
}
} // namespace presetTagFilterBundleGuiTest
