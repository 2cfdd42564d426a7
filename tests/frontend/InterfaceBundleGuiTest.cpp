// The editor of the interface test product in the test host: its controls are drawn where its
// script puts them, and the picture is kept for a person to look at.
#include <gtest/gtest.h>

#include "frontend/files/FrontendHandler.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/frontend/EditorPictureChecks.h"
#include "tests/sampler/SamplerTestFixtures.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TestPaths.h"

namespace interfaceBundleGuiTest
{
namespace
{
using ovra::test::rowsWithDrawing;

// tests/frontend/InterfaceProduct: a 400 x 280 interface with a 100 x 100 knob at 40, 30, a
// button "Press", a combo box "Choose", a label "Hello", an image whose file is missing and a
// panel with a paint routine; along the top an audio waveform and a floating tile; below them a
// table, a slider pack, a list and a viewport.
constexpr int interfaceWidth = 400, interfaceHeight = 280;
const juce::Rectangle<int> knobArea { 40, 30, 100, 100 };
const juce::Rectangle<int> buttonArea { 160, 30, 100, 28 }, comboArea { 160, 70, 100, 32 }, labelArea { 280, 30, 100, 28 },
    imageArea { 280, 70, 100, 50 };
// A 140 x 22 panel at 10, 134 painting a bar 10 rows high on a dark ground in a blurred layer,
// with a sharp white mark over its middle.
const juce::Rectangle<int> panelArea { 10, 134, 140, 22 };
const juce::Point<int> markCentre { 10 + 70, 134 + 11 };
// Along the top: an audio waveform on the sampler's first sound and a floating tile's keyboard.
const juce::Rectangle<int> waveformArea { 0, 0, 250, 26 }, tileArea { 260, 0, 140, 26 };
const juce::Rectangle<int> tableArea { 20, 170, 100, 90 }, packArea { 130, 170, 80, 90 }, listArea { 220, 170, 80, 90 },
    viewportArea { 310, 170, 80, 90 };
// Below the controls, left of the product name the editor draws in its bottom right corner.
const juce::Rectangle<int> emptyArea { 160, 125, 150, 30 };

} // namespace

TEST (InterfaceBundle, TheEditorDrawsEachControlAtItsScriptPosition)
{
    ovra::test::ScopedHome home;

    // The monolith the sampler's map reads, in the folder the "LW" link names.
    { juce::AudioBuffer<float> first; }
    const auto samples = home.temp.dir.getChildFile ("Linked Samples");
    ASSERT_TRUE (samples.createDirectory() && ovra::FrontendHandler::setSampleLocation (samples));
    ASSERT_EQ (ovra::fixtures::writeMonolithSet (samplerFixtures::recordings (1, 20000), samples, "Fixtures/Mono",
                                                 ovra::fixtures::MonolithLayout::onePart)
                   .files.size(),
               1);

    const auto png = ovra::test::screenshotFile ("interface-product-editor");
    png.deleteFile();

    juce::String output;
    EXPECT_EQ (ovra::test::runToEnd ({ ovra::test::binaryDir().getChildFile ("bin/ovra-host").getFullPathName(), "--plugin",
                                       ovra::test::interfaceTestBundle().getFullPathName(), "--editor-png", png.getFullPathName(),
                                       "--length", "0.5" },
                                     output, 60000),
               0)
        << output;

    const auto image = juce::ImageFileFormat::loadFrom (png);
    ASSERT_TRUE (image.isValid()) << output;
    ASSERT_EQ (image.getWidth(), interfaceWidth);
    ASSERT_EQ (image.getHeight(), interfaceHeight);

    EXPECT_GT (rowsWithDrawing (image, knobArea), knobArea.getHeight() / 2) << "the knob is drawn at 40, 30";
    EXPECT_GT (rowsWithDrawing (image, buttonArea), 4) << "the button and its text";
    EXPECT_GT (rowsWithDrawing (image, comboArea), 4) << "the combo box and its text";
    EXPECT_GT (rowsWithDrawing (image, labelArea), 4) << "the label's text";
    EXPECT_GT (rowsWithDrawing (image, imageArea), imageArea.getHeight() / 4) << "the placeholder of the missing image";
    EXPECT_GT (rowsWithDrawing (image, panelArea), 12) << "the panel's bar, blurred beyond its 10 rows";
    EXPECT_EQ (image.getPixelAt (markCentre.x, markCentre.y), juce::Colour (0xFFFFFFFF)) << "the mark drawn sharp over the blur";
    EXPECT_GT (rowsWithDrawing (image, waveformArea), 8) << "the waveform of the monolith sample";
    EXPECT_GT (rowsWithDrawing (image, tileArea), 8) << "the keys of the floating tile";
    EXPECT_GT (rowsWithDrawing (image, tableArea), tableArea.getHeight() / 2) << "the table's curve";
    EXPECT_GT (rowsWithDrawing (image, packArea), packArea.getHeight() / 2) << "the slider pack's bars";
    EXPECT_GT (rowsWithDrawing (image, listArea.withHeight (3 * 28)), 3 * 28 / 4) << "the list's rows";
    EXPECT_GT (rowsWithDrawing (image, viewportArea), viewportArea.getHeight() / 2) << "the viewport's canvas and scroll bars";
    EXPECT_EQ (rowsWithDrawing (image, emptyArea), 0) << "and nothing between the rows";
}
} // namespace interfaceBundleGuiTest
