// What a script panel's recorded drawing shows when it is painted as the panel's widget paints it:
// a paint routine's commands, and the fixed image of setImage, which shows exactly the chosen part
// of the loaded image at the panel's size. Writes build/screenshots/panel-drawing.png.
#include "tests/scripting/processors/PanelDrawingRig.h"

#include "tests/support/GuiTestSupport.h"

namespace ScriptPanelDrawingGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** The published list of a handler painted into an image of the panel's size. */
juce::Image paintPublished (const DrawActions::Handler& handler, int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);

    for (auto* a : DrawActions::Handler::getActionListCopy (&handler))
        a->perform (g);

    return image;
}

TEST (PanelDrawingPicture, ARoutinesDrawingAndAFixedImageShowWhatTheyRecorded)
{
    PanelImageRig r;
    const auto tall = r.write ("tall.png", 200, 800);
    ASSERT_TRUE (r.compile ("const var A = Content.addPanel(\"A\", 0, 0);\n"
                            "A.set(\"width\", 200);\n"
                            "A.set(\"height\", 100);\n"
                            "A.setPaintRoutine(function(g) {\n"
                            "    g.fillAll(0xFF203040);\n"
                            "    g.setColour(0xFFFFC000);\n"
                            "    g.fillRect([20, 20, 60, 40]);\n"
                            "    g.setColour(0xFFFFFFFF);\n"
                            "    g.drawText(\"paint routine\", [90, 30, 100, 20]);\n"
                            "});\n"
                            "const var B = Content.addPanel(\"B\", 0, 0);\n"
                            "B.set(\"width\", 200);\n"
                            "B.set(\"height\", 100);\n"
                            "B.loadImage(\"" + tall + "\", \"tall\");\n"));

    r.panel ("A")->repaint();
    ASSERT_TRUE (r.run ("B.setImage(\"tall\", 0, 300);"));

    const auto routine = paintPublished (r.handler ("A"), 200, 100);
    const auto fixed = paintPublished (r.handler ("B"), 200, 100);

    EXPECT_EQ (routine.getPixelAt (5, 5), juce::Colour (0xFF203040));
    EXPECT_EQ (routine.getPixelAt (50, 40), juce::Colour (0xFFFFC000));

    // Every pixel of the fixed image is the loaded image's pixel 300 rows further down.
    for (const auto point : { juce::Point<int> (0, 0), juce::Point<int> (199, 0), juce::Point<int> (57, 63), juce::Point<int> (199, 99) })
        EXPECT_EQ (PanelImageRig::positionOf (fixed.getPixelAt (point.x, point.y)), point + juce::Point<int> (0, 300))
            << point.toString();

    juce::Image sheet (juce::Image::ARGB, 410, 100, true);
    {
        juce::Graphics g (sheet);
        g.drawImageAt (routine, 0, 0);
        g.drawImageAt (fixed, 210, 0);
    }

    const auto file = screenshotFile ("panel-drawing");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
} // namespace ScriptPanelDrawingGuiTest
