// The editor of the interface test product in the test host: its controls are drawn where its
// script puts them, and the picture is kept for a person to look at.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

namespace interfaceBundleGuiTest
{
namespace
{
// tests/frontend/InterfaceProduct: a 400 x 160 interface with a 100 x 100 knob at 40, 30.
constexpr int interfaceWidth = 400, interfaceHeight = 160;
const juce::Rectangle<int> knobArea { 40, 30, 100, 100 };

/** The rows of the area along which the colour changes: the background changes only from row to
    row, a drawn control also across one. */
int rowsWithDrawing (const juce::Image& image, juce::Rectangle<int> area)
{
    int rows = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto first = image.getPixelAt (area.getX(), y);

        for (int x = area.getX() + 1; x < area.getRight(); ++x)
        {
            if (image.getPixelAt (x, y) != first)
            {
                ++rows;
                break;
            }
        }
    }

    return rows;
}
} // namespace

TEST (InterfaceBundle, TheEditorDrawsTheKnobAtItsScriptPosition)
{
    ovra::test::ScopedHome home;
    const auto png = ovra::test::screenshotFile ("interface-product-editor");
    png.deleteFile();

    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { ovra::test::binaryDir().getChildFile ("bin/ovra-host").getFullPathName(), "--plugin",
                                                 ovra::test::interfaceTestBundle().getFullPathName(), "--editor-png",
                                                 png.getFullPathName(), "--length", "0.5" },
                             juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = host.readAllProcessOutput();
    ASSERT_TRUE (host.waitForProcessToFinish (60000));
    EXPECT_EQ (host.getExitCode(), 0u) << output;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid()) << output;
    ASSERT_EQ (image.getWidth(), interfaceWidth);
    ASSERT_EQ (image.getHeight(), interfaceHeight);

    EXPECT_GT (rowsWithDrawing (image, knobArea), knobArea.getHeight() / 2) << "the knob is drawn at 40, 30";
    EXPECT_EQ (rowsWithDrawing (image, knobArea.translated (200, 0)), 0) << "and nothing beside it";
}
} // namespace interfaceBundleGuiTest
