// The missing-samples overlay through the built VST 3 in the order a host goes: it scans the bundle
// in a fresh home (one instance made and deleted, which writes the settings), later makes an
// instance while the samples are still missing and opens its editor; the user installs the samples
// (the installer program, as scripts/run does) while the editor stays open.
#include "tests/support/GuiTestSupport.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace productSamplesHostOrderGuiTest
{
using ovra::testhost::PluginHost;

/** The mean difference of two pictures of one size, over the three colour channels (0 to 255). */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return 255.0;

    double sum = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
        }

    return sum / (3.0 * a.getWidth() * a.getHeight());
}

bool savePicture (const juce::Image& image, const juce::String& name)
{
    const auto file = ovra::test::screenshotFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return image.isValid() && out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST (ProductSamplesHostOrder, TheOverlayShowsInAnInstanceAfterTheScanAndGoesWhenTheSamplesAreInstalled)
{
    const auto archive = ovra::test::binaryDir().getChildFile ("productsamples/Orvenilde3Samples.zt1");
    ASSERT_TRUE (archive.existsAsFile()) << archive.getFullPathName();

    // The editor as a user with the samples sees it: no overlay.
    juce::Image withSamples;
    {
        ovra::test::ScopedHomeWithProductSamples home;
        ASSERT_TRUE (home.samplesLinked);
        juce::String error;
        auto host = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
        ASSERT_NE (host, nullptr) << error;
        withSamples = host->captureEditor (10000, error, 1000);
        ASSERT_TRUE (withSamples.isValid()) << error;
    }

    ovra::test::ScopedHome home;
    {
        juce::String error;
        auto scan = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
        ASSERT_NE (scan, nullptr) << error;
    }
    const auto settings = home.appData().getChildFile ("GeneralSettings.xml");
    ASSERT_TRUE (settings.existsAsFile()) << "the scan's instance wrote the settings as it ended";

    juce::String error;
    auto host = PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);
    ASSERT_NE (host, nullptr) << error;

    juce::String installed;
    const auto pictures = host->captureEditorAcross (
        [&]
        {
            ovra::test::SpawnedProcess installer;
            ASSERT_TRUE (installer.start ({ ovra::test::binaryDir().getChildFile ("bin/ovra-install-samples").getFullPathName(),
                                            archive.getFullPathName() }));
            installed = installer.readAllOutput (120000);
            ASSERT_TRUE (installer.waitForExit (120000) && installer.getExitCode() == 0) << installed;
        },
        [&] (const juce::Image& now) { return meanDifference (now, withSamples) < 2.0; }, 10000, error);

    ASSERT_TRUE (pictures.first.isValid()) << error;
    EXPECT_TRUE (savePicture (pictures.first, "host-order-samples-missing"));
    EXPECT_TRUE (savePicture (pictures.second, "host-order-samples-installed"));

    // The overlay darkens the whole interface and puts its text and buttons over it.
    EXPECT_GT (meanDifference (pictures.first, withSamples), 10.0) << "the overlay covers the editor of the instance without samples";
    EXPECT_LT (meanDifference (pictures.second, withSamples), 2.0) << "the overlay went once the samples were installed: " << installed;
}
} // namespace productSamplesHostOrderGuiTest
