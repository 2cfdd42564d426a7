// The plug-in editor's root tile: the interface panel shows the front interface at the unscaled
// interface size below the overlay, and a floating tile of the script lays out its own tiles
// from layout JSON inside it.
#include <gtest/gtest.h>

#include "frontend/FrontendFactory.h"
#include "frontend/FrontendProcessor.h"
#include "frontend/editor/FrontendProcessorEditor.h"
#include "scripting/processors/JavascriptMidiProcessor.h"
#include "scripting/processors/SnippetDocument.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "ui/floating_tiles/panels/InterfaceContentPanel.h"

#include <memory>

namespace InterfacePanelEditorGuiTest
{
using namespace ovra;
using ovra::test::ScopedHome;

/** Replaces the product's interface script (its onInit) and compiles it. */
void compileInterface (FrontendProcessor& p, const juce::String& onInit)
{
    auto* jp = p.getFrontInterfaceProcessor();
    ASSERT_NE (jp, nullptr);
    jp->snippetAt (0)->replaceText (onInit);

    // The outcome comes through a callback, so the function pumps messages until the flag is set.
    // A test that makes its editor right after this call then gets the new interface, not the
    // product's own.
    bool done = false;
    jp->requestCompile ([&done] (const JavascriptProcessor::CompileOutcome& o) {
        EXPECT_TRUE (o.result.wasOk()) << o.result.getErrorMessage();
        done = true;
    });
    ASSERT_TRUE (ovra::test::pumpUntil ([&done] { return done; }));
}

void writePng (const juce::Image& image, const juce::String& name)
{
    auto file = ovra::test::screenshotFile (name);
    file.getParentDirectory().createDirectory();
    // JUCE opens an existing file for appending, so without the delete a second run would write
    // its picture behind the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST (InterfacePanelEditor, TheRootTileHoldsTheInterfacePanelBelowTheOverlayAtTheUnscaledSize)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    std::unique_ptr<FrontendProcessor> p (createFrontendProcessorFromEmbeddedData());
    // A factor other than 1 is asked for so that a tile laid out at the scaled size would fail the
    // bounds check below.
    p->setGlobalScaleFactor (1.5, juce::dontSendNotification);

    // Declared after the processor, so the editor is destroyed first; it refers to its processor
    // to the end.
    std::unique_ptr<juce::AudioProcessorEditor> base (p->createEditorIfNeeded());
    auto* editor = dynamic_cast<FrontendProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);

    auto* root = editor->getRootFloatingTile();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getParentComponent(), editor->getContainer());
    // JUCE paints children in index order, so index 0 lies at the back. An overlay index above 0
    // also rules out -1, the answer for a component that is no child.
    EXPECT_EQ (editor->getContainer()->getIndexOfChildComponent (root), 0) << "below the overlay";
    EXPECT_GT (editor->getContainer()->getIndexOfChildComponent (editor->getDeactiveOverlay()), 0);
    EXPECT_EQ (root->getOwningContainer(), nullptr);

    EXPECT_EQ (root->getBounds(), juce::Rectangle<int> (0, 0, editor->getUnscaledWidth(), editor->getUnscaledHeight()));
    EXPECT_GT (editor->getScaleFactor(), 0.0f);
    // The small addition keeps the cast from losing a pixel: a float factor of 0.9 is slightly
    // less than 0.9, so 600 units give about 539.99999, which would be cut to 539 and not 540.
    EXPECT_EQ (editor->getWidth(), (int) ((double) editor->getUnscaledWidth() * editor->getScaleFactor() + 1.0e-3)) << "the tile is scaled with its holder";

    auto* panel = dynamic_cast<InterfaceContentPanel*> (root->getCurrentFloatingPanel());
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->getContent(), nullptr) << "the product has a front interface";
    EXPECT_EQ (panel->getRefreshButton(), nullptr);
    EXPECT_EQ (editor->getInterfaceComponent(), panel->getContent());
    EXPECT_EQ (panel->getContent()->getBounds(), root->getLocalBounds());
    EXPECT_EQ (panel->getConnectedProcessor(), p->getFrontInterfaceProcessor());

    // A scale change leaves the interface as it is.
    auto* content = panel->getContent();
    editor->setGlobalScaleFactor (1.0f);
    // The same pointer means the content was not built again, and the unchanged bounds mean that
    // the scale acts outside the tile.
    EXPECT_EQ (panel->getContent(), content);
    EXPECT_EQ (root->getBounds(), juce::Rectangle<int> (0, 0, editor->getUnscaledWidth(), editor->getUnscaledHeight()));
}

TEST (InterfacePanelEditor, AFloatingTileOfTheScriptShowsItsLayoutAtItsSizes)
{
    ovra::test::ScopedHomeWithProductSamples home; // the product starts without the missing-samples overlay
    std::unique_ptr<FrontendProcessor> p (createFrontendProcessorFromEmbeddedData());
    // At scale 1 a pixel of the snapshot is a unit of the script, so the 600 x 200 interface and
    // the 120 wide tile can be checked by pixel.
    p->setGlobalScaleFactor (1.0, juce::dontSendNotification);

    compileInterface (*p, R"(Content.makeFrontInterface(600, 200);
const var Tile = Content.addFloatingTile("Tile", 0, 0);
Tile.set("width", 600);
Tile.set("height", 200);
Tile.setContentData({"Type": "VerticalTile", "Content": [
    {"Type": "Spacer", "ColourData": {"bgColour": "ffff0000"}, "LayoutData": {"Size": 120}},
    {"Type": "Spacer", "ColourData": {"bgColour": "ff0000ff"}}]});
)");

    std::unique_ptr<juce::AudioProcessorEditor> base (p->createEditorIfNeeded());
    auto* editor = dynamic_cast<FrontendProcessorEditor*> (base.get());
    ASSERT_NE (editor, nullptr);
    ovra::test::ScopedWindow window (*editor, editor->getWidth(), editor->getHeight());
    ovra::test::ScopedWindow::pump (300);

    ASSERT_NE (editor->getInterfaceComponent(), nullptr);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    // Written before the size is checked, so a failure there still leaves a picture to look at.
    writePng (image, "interface-panel-floating-tile-layout");
    ASSERT_EQ (image.getWidth(), 600);
    ASSERT_EQ (image.getHeight(), 200);

    const juce::Colour red (0xffff0000), blue (0xff0000ff);

    // The first tile is 120 pixels wide; the second takes the rest (after the container's
    // draggable bar between them).
    int lastRed = -1, firstBlue = -1;

    for (int x = 0; x < image.getWidth(); ++x)
    {
        // Row 100 is half way down the 200 rows. Colours are compared exactly, so a pixel of any
        // other colour counts as neither. With red on 0 to 119 the last red pixel is 119, one less
        // than the width.
        const auto c = image.getPixelAt (x, 100);

        if (c == red)
            lastRed = x;

        if (c == blue && firstBlue < 0)
            firstBlue = x;
    }

    EXPECT_EQ (image.getPixelAt (0, 100), red);
    EXPECT_EQ (lastRed, 119);
    // At least 120 also fails the -1 that stands for no blue found; at most 130 leaves the bar up
    // to ten pixels.
    EXPECT_GE (firstBlue, 120);
    EXPECT_LE (firstBlue, 130);
    EXPECT_EQ (image.getPixelAt (599, 100), blue);
    EXPECT_EQ (image.getPixelAt (60, 199), red);
    EXPECT_EQ (image.getPixelAt (400, 199), blue);
}
} // namespace InterfacePanelEditorGuiTest
