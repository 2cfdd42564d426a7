// The built plug-in's editor in the test host and the built standalone application, each in a
// real window on the virtual display: the interface's size, something painted, no lock report.
#include <gtest/gtest.h>

#include "tests/support/SpawnedProcess.h"
#include "tests/frontend/EditorPictureChecks.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/WindowCapture.h"

namespace pluginWindowsGuiTest
{
namespace WindowCapture = ovra::testhost::WindowCapture;

namespace
{
// The product's interface script: Content.makeFrontInterface (600, 200), the knob "Tone" at
// 20, 20 (its filmstrip and name in the knob's default 128 x 48), the button "Chorus" at 170, 20,
// the combo box "Voicing" at 320, 20 and the label "Status" at 170, 90, each of its type's default
// size and showing its name, and the panel "Space" at 20, 90, 100 x 50, which has no paint routine
// and shows its default box. The interface panel of the editor's root tile lies under them all
// and fills what they leave free with black.
constexpr int interfaceWidth = 600, interfaceHeight = 200;
const juce::Rectangle<int> toneArea { 20, 20, 128, 48 }, chorusArea { 170, 20, 128, 28 }, voicingArea { 320, 20, 128, 32 },
    statusArea { 170, 90, 128, 28 }, spaceArea { 20, 90, 100, 50 };
// Right of and below every control, left of and above the editor's resize corner.
const juce::Rectangle<int> freeArea { 460, 130, 110, 50 };

juce::File hostBinary() { return ovra::test::binaryDir().getChildFile ("bin/ovra-host"); }

juce::File standaloneBinary()
{
    return ovra::test::binaryDir().getChildFile ("Orvenilde3_artefacts/Release/Standalone/Orvenilde3");
}

/** The colours of the image that cover at least a hundredth of it. */
int numMainColours (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    int n = 0;
    for (const auto& [colour, count] : counts)
        n += count * 100 >= image.getWidth() * image.getHeight() ? 1 : 0;
    return n;
}

/** Whether every pixel of the area is opaque black. */
bool allBlack (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != 0xff000000)
                return false;

    return true;
}

/** The interface of the product as the editor's root tile shows it: each control at its script
    position (the knob's filmstrip at the knob's place), the panel's black where none is, and no
    "No interface found" (which the panel draws only when it shows no content, in its top 40 rows). */
void expectTheProductsInterface (const juce::Image& image)
{
    EXPECT_GT (ovra::test::rowsWithDrawing (image, toneArea), 30) << "the knob's filmstrip and its name";
    EXPECT_GT (ovra::test::rowsWithDrawing (image, chorusArea), 4) << "the button and its text";
    EXPECT_GT (ovra::test::rowsWithDrawing (image, voicingArea), 4) << "the combo box and its text";
    EXPECT_GT (ovra::test::rowsWithDrawing (image, statusArea), 4) << "the label's text";
    EXPECT_GT (ovra::test::rowsWithDrawing (image, spaceArea), 40) << "the panel's box with its border";
    EXPECT_TRUE (allBlack (image, freeArea)) << "the interface panel's ground";
    EXPECT_TRUE (allBlack (image, { 460, 0, 140, 40 })) << "no message in the top rows right of the controls";
}
} // namespace

TEST (PluginWindows, TheEditorInTheTestHostHasTheInterfaceSizeItsBackgroundAndNoLockReport)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    const auto png = ovra::test::screenshotFile ("plugin-editor");
    png.deleteFile();

    // ovra-host makes the editor through JUCE's VST 3 hosting on its own main thread, which is
    // not the plug-in's message thread: the plug-in builds and deletes its view there under the
    // message-manager lock, as in any JUCE-based host.
    juce::String output;
    EXPECT_EQ (ovra::test::runToEnd ({ hostBinary().getFullPathName(), "--plugin", ovra::test::vst3Bundle().getFullPathName(),
                                       "--editor-png", png.getFullPathName(), "--editor-wait", "1", "--length", "0.5" },
                                     output, 60000),
               0)
        << output;

    EXPECT_FALSE (output.contains ("Lock order broken")) << output;
    EXPECT_FALSE (output.contains ("did not paint")) << output;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid()) << output;
    EXPECT_EQ (image.getWidth(), interfaceWidth);
    EXPECT_EQ (image.getHeight(), interfaceHeight);
    EXPECT_FALSE (WindowCapture::isOneFlatColour (image));
    EXPECT_GT (numMainColours (image), 2) << "controls on a ground, not a flat colour";
    expectTheProductsInterface (image);
}

TEST (PluginWindows, TheStandaloneOpensAVisibleWindowOfTheInterfaceSize)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    ASSERT_TRUE (standaloneBinary().existsAsFile());

    // No window named like the product may be open before ours.
    ASSERT_EQ (WindowCapture::findTopLevelWindow ("Orvenilde3"), 0u);

    ovra::test::SpawnedProcess app; // killed when the test ends, however it ends
    ASSERT_TRUE (app.start ({ standaloneBinary().getFullPathName() }, false));

    // The window shows at once and takes the editor's size once the start-up timer has run. The
    // wait ends when it does; its bound only has to outlast a sanitizer build's start on a
    // loaded machine (20 s did not).
    juce::Image image;
    juce::String error;
    const auto deadline = juce::Time::getMillisecondCounter() + 180000;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        juce::Thread::sleep (100);

        if (const auto window = WindowCapture::findTopLevelWindow ("Orvenilde3"); window != 0)
        {
            image = WindowCapture::capture (window, error);

            if (image.getWidth() == interfaceWidth && image.getHeight() == interfaceHeight
                && ! WindowCapture::isOneFlatColour (image))
            {
                // Let the first paint finish.
                juce::Thread::sleep (500);
                image = WindowCapture::capture (window, error);
                break;
            }
        }
    }

    EXPECT_TRUE (app.isRunning()) << "exit code " << app.getExitCode() << ", signal " << app.getSignal();
    app.kill();

    ASSERT_TRUE (image.isValid()) << "no window of the standalone: " << error;
    EXPECT_TRUE (WindowCapture::writePng (image, ovra::test::screenshotFile ("standalone-window")));
    EXPECT_EQ (image.getWidth(), interfaceWidth);
    EXPECT_EQ (image.getHeight(), interfaceHeight);
    EXPECT_GT (numMainColours (image), 2) << "controls on a ground, not a flat colour";
    expectTheProductsInterface (image);
}
} // namespace pluginWindowsGuiTest
