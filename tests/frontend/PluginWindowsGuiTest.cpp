// The built plug-in's editor in the test host and the built standalone application, each in a
// real window on the virtual display: the interface's size, something painted, no lock report.
#include <gtest/gtest.h>

#include "tests/support/SpawnedProcess.h"
#include "tests/frontend/EditorPictureChecks.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tools/testhost/PluginHost.h"
#include "tools/testhost/WindowCapture.h"
#include "tools/testhost/XInput.h"

namespace pluginWindowsGuiTest
{
namespace WindowCapture = ovra::testhost::WindowCapture;
namespace XInput = ovra::testhost::XInput;

namespace
{
// The product's interface (Content.makeFrontInterface (900, 580)) on its dark ground: the knobs
// "Tone", "Space" and "Release" along the top of the sound section, the layer mix "Piano",
// "Strings" and "Pad" below them, the combo box "Voicing" and
// the button "Chorus" below them, the preset browser tile with its tag buttons in the preset
// section and the keyboard tile along the bottom.
constexpr int interfaceWidth = 900, interfaceHeight = 580;
const juce::Rectangle<int> toneArea { 572, 100, 92, 104 }, spaceArea { 676, 100, 92, 104 }, releaseArea { 780, 100, 92, 104 },
    pianoArea { 572, 212, 92, 104 }, stringsArea { 676, 212, 92, 104 }, padArea { 780, 212, 92, 104 },
    voicingArea { 576, 354, 144, 30 }, chorusArea { 736, 354, 132, 30 }, tagArea { 30, 140, 340, 22 },
    keyboardArea { 34, 486, 832, 72 };
// The preset browser's third column, where the presets of the chosen category are listed.
const juce::Rectangle<int> presetColumnArea { 330, 176, 190, 90 };
// The settings page's form of device rows (standalone only).
const juce::Rectangle<int> settingsFormArea { 24, 100, 330, 240 };
// The lamp of the header's "Settings" switch (at 776, 14, 108 x 28), lit in the accent colour.
const juce::Point<int> settingsLamp { 791, 28 };
constexpr juce::uint32 accentColour = 0xffe8a23a;
// The header right of the product's name, left of the standalone's settings switch: the
// surface colour alone.
const juce::Rectangle<int> freeArea { 460, 6, 300, 44 };
constexpr juce::uint32 surfaceColour = 0xff1c1f25;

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

/** Whether every pixel of the area has the colour. */
bool allOf (const juce::Image& image, juce::Rectangle<int> area, juce::uint32 argb)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getARGB() != argb)
                return false;

    return true;
}

/** The share of the area's pixels brighter than mid grey (the white keys). */
double lightShare (const juce::Image& image, juce::Rectangle<int> area)
{
    int light = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            light += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;

    return (double) light / (double) (area.getWidth() * area.getHeight());
}

/** A host state of the product in which the player loaded one of the factory presets (a path
    below the user-preset folder): the preset is current and its values are the interface's. */
juce::MemoryBlock stateWithFactoryPreset (const ovra::test::ScopedHome& home, const juce::String& path)
{
    juce::String error;
    auto host = ovra::testhost::PluginHost::load (ovra::test::vst3Bundle(), 44100.0, 512, error);

    if (host == nullptr)
    {
        ADD_FAILURE() << error;
        return {};
    }

    // The first start installed the factory presets.
    const auto preset = home.appData().getChildFile ("Quenthal Presets").getChildFile (path);
    const auto content = juce::ValueTree::fromXml (preset.loadFileAsString()).getChildWithName ("Content");
    EXPECT_TRUE (content.isValid()) << preset.getFullPathName();

    const auto chunk = host->getPluginState();
    auto state = juce::ValueTree::readFromData (chunk.getData(), chunk.getSize());
    state.setProperty ("UserPreset", preset.getFullPathName(), nullptr);
    auto values = state.getChildWithName ("InterfaceData").getChildWithProperty ("Processor", "Interface");

    for (const auto& control : content)
        values.getChildWithProperty ("id", control["id"]).setProperty ("value", control["value"], nullptr);

    juce::MemoryOutputStream out;
    state.writeToStream (out);
    host->setPluginState (out.getMemoryBlock());
    return host->getState();
}

/** The share of the area's pixels brighter than a dark ground (a button's frame and text). */
double brightShare (const juce::Image& image, juce::Rectangle<int> area)
{
    int bright = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            bright += image.getPixelAt (x, y).getBrightness() > 0.4f ? 1 : 0;

    return (double) bright / (double) (area.getWidth() * area.getHeight());
}

/** The product's interface as the editor shows it: each knob with its dial, name and value, the
    switches, the preset browser's tags, the keys, and the header's plain ground. */
void expectTheProductsInterface (const juce::Image& image)
{
    for (const auto& area : { toneArea, spaceArea, releaseArea, pianoArea, stringsArea, padArea })
        EXPECT_GT (ovra::test::rowsWithDrawing (image, area), 60) << "a knob's dial, name and value at " << area.toString();

    EXPECT_GT (ovra::test::rowsWithDrawing (image, voicingArea), 10) << "the combo box and its text";
    EXPECT_GT (ovra::test::rowsWithDrawing (image, chorusArea), 10) << "the button, its lamp and its text";
    EXPECT_GT (ovra::test::rowsWithDrawing (image, tagArea), 10) << "the preset browser's tags";
    EXPECT_GT (lightShare (image, keyboardArea), 0.4) << "the keyboard's white keys";
    EXPECT_LT (lightShare (image, keyboardArea), 0.9) << "and its black keys";
    EXPECT_TRUE (allOf (image, freeArea, surfaceColour)) << "the header's ground";
}
} // namespace

TEST (PluginWindows, TheEditorInTheTestHostHasTheInterfaceSizeItsBackgroundAndNoLockReport)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    const auto png = ovra::test::screenshotFile ("plugin-editor");
    png.deleteFile();

    // The session of a player who chose "Felt Keys": the browser opens on its bank and category.
    const auto stateFile = home.temp.dir.getChildFile ("session.state");
    const auto state = stateWithFactoryPreset (home, "Factory/Keys/Felt Keys.kvx");
    ASSERT_GT (state.getSize(), 0u);
    ASSERT_TRUE (stateFile.replaceWithData (state.getData(), state.getSize()));

    // ovra-host makes the editor through JUCE's VST 3 hosting on its own main thread, which is
    // not the plug-in's message thread: the plug-in builds and deletes its view there under the
    // message-manager lock, as in any JUCE-based host.
    juce::String output;
    EXPECT_EQ (ovra::test::runToEnd ({ hostBinary().getFullPathName(), "--plugin", ovra::test::vst3Bundle().getFullPathName(),
                                       "--load-state", stateFile.getFullPathName(), "--editor-png", png.getFullPathName(), "--editor-wait", "1",
                                       "--length", "0.5" },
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
    EXPECT_GT (ovra::test::rowsWithDrawing (image, presetColumnArea), 30) << "the presets of the category \"Keys\"";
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

    juce::Image settingsImage;

    // A person's clicks: away with the overlay a fresh home shows (the samples are not installed:
    // its CANCEL, below "LOCATE SAMPLE DIRECTORY" when it offers that), then the bank "Factory"
    // and its second category, "Keys", so that the picture shows the presets.
    if (const auto window = WindowCapture::findTopLevelWindow ("Orvenilde3"); window != 0 && XInput::isAvailable())
    {
        const auto origin = XInput::screenOrigin (window);
        const auto click = [&] (juce::Point<int> p)
        {
            XInput::moveTo (origin + p);
            juce::Thread::sleep (100);
            XInput::setButtonDown (true);
            juce::Thread::sleep (100);
            XInput::setButtonDown (false);
            juce::Thread::sleep (600);
        };

        juce::Thread::sleep (1000);

        // A loaded machine may show the overlay only after the first look, where it takes the
        // clicks meant for the browser; a person then clicks again, and so does the test (three
        // tries; the category's presets must show within five seconds of a try's clicks).
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            image = WindowCapture::capture (window, error);

            // The overlay darkens the keys; its buttons are the only light things on it.
            if (lightShare (image, keyboardArea) < 0.1)
                click (brightShare (image, { 350, 314, 200, 32 }) > 0.05 ? juce::Point<int> { 450, 330 } : juce::Point<int> { 450, 290 });

            click ({ 70, 186 });
            click ({ 240, 214 });

            bool listed = false;

            for (int i = 0; i < 50 && ! listed; ++i)
            {
                image = WindowCapture::capture (window, error);
                listed = image.isValid() && ovra::test::rowsWithDrawing (image, presetColumnArea) > 30;

                if (! listed)
                    juce::Thread::sleep (100);
            }

            if (listed)
                break;
        }

        // The header's "Settings" switch shows the device and MIDI-input page in the browser's place.
        // Its lamp lights once the script has switched the page (on the script thread).
        click ({ 830, 28 });

        for (int i = 0; i < 50; ++i)
        {
            settingsImage = WindowCapture::capture (window, error);

            if (settingsImage.isValid() && settingsImage.getPixelAt (settingsLamp.x, settingsLamp.y).getARGB() == accentColour)
                break;

            juce::Thread::sleep (100);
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
    EXPECT_GT (ovra::test::rowsWithDrawing (image, presetColumnArea), 30) << "the presets of the category \"Keys\"";

    // The settings page: the form's rows (labels and boxes) at 24, 100 and the MIDI inputs' list
    // beside it, where the browser's columns were.
    ASSERT_TRUE (settingsImage.isValid());
    EXPECT_TRUE (WindowCapture::writePng (settingsImage, ovra::test::screenshotFile ("standalone-settings")));
    ASSERT_EQ (settingsImage.getPixelAt (settingsLamp.x, settingsLamp.y).getARGB(), accentColour) << "the switch is on";
    EXPECT_GT (ovra::test::rowsWithDrawing (settingsImage, settingsFormArea), 80) << "the device rows";
    EXPECT_LT (ovra::test::rowsWithDrawing (settingsImage, { 372, 176, 150, 90 }), 4) << "the browser's presets are gone (no MIDI inputs here)";
}
} // namespace pluginWindowsGuiTest
