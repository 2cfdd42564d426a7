// The editor of the interface test product in the test host: its controls are drawn where its
// script puts them, and the picture is kept for a person to look at.
#include <gtest/gtest.h>

#include "tests/frontend/EditorPictureChecks.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

namespace interfaceBundleGuiTest
{
namespace
{
using ovra::test::rowsWithDrawing;

// tests/frontend/InterfaceProduct: a 400 x 280 interface with a 100 x 100 knob at 40, 30, a
// button "Press", a combo box "Choose", a label "Hello" and an image whose file is missing; below
// them a table, a slider pack, a list and a viewport.
constexpr int interfaceWidth = 400, interfaceHeight = 280;
const juce::Rectangle<int> knobArea { 40, 30, 100, 100 };
const juce::Rectangle<int> buttonArea { 160, 30, 100, 28 }, comboArea { 160, 70, 100, 32 }, labelArea { 280, 30, 100, 28 },
    imageArea { 280, 70, 100, 50 };
const juce::Rectangle<int> tableArea { 20, 170, 100, 90 }, packArea { 130, 170, 80, 90 }, listArea { 220, 170, 80, 90 },
    viewportArea { 310, 170, 80, 90 };
// Below the controls, left of the product name the editor draws in its bottom right corner.
const juce::Rectangle<int> emptyArea { 160, 125, 150, 30 };

} // namespace

TEST (InterfaceBundle, TheEditorDrawsEachControlAtItsScriptPosition)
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
    EXPECT_GT (rowsWithDrawing (image, buttonArea), 4) << "the button and its text";
    EXPECT_GT (rowsWithDrawing (image, comboArea), 4) << "the combo box and its text";
    EXPECT_GT (rowsWithDrawing (image, labelArea), 4) << "the label's text";
    EXPECT_GT (rowsWithDrawing (image, imageArea), imageArea.getHeight() / 4) << "the placeholder of the missing image";
    EXPECT_GT (rowsWithDrawing (image, tableArea), tableArea.getHeight() / 2) << "the table's curve";
    EXPECT_GT (rowsWithDrawing (image, packArea), packArea.getHeight() / 2) << "the slider pack's bars";
    EXPECT_GT (rowsWithDrawing (image, listArea.withHeight (3 * 28)), 3 * 28 / 4) << "the list's rows";
    EXPECT_GT (rowsWithDrawing (image, viewportArea), viewportArea.getHeight() / 2) << "the viewport's canvas and scroll bars";
    EXPECT_EQ (rowsWithDrawing (image, emptyArea), 0) << "and nothing between the rows";
}
} // namespace interfaceBundleGuiTest
