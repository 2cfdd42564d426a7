// The slider, combo box and toggle button painted into an image through the look-and-feel the
// main controller gives them: the framework's global one, and a script look-and-feel whose
// functions fill the control's area in its "bgColour". Writes build/screenshots/bound-controls.png
// (the global look-and-feel above, the script's below).
#include "tests/scripting/components/controls/BoundControlTestHelpers.h"

#include "ui/look_and_feel/ComponentColours.h"

namespace ControlPaintingGuiTest
{
using namespace ovra;
using namespace ovra::test;

// Fully opaque and one per control, so a pixel can be compared exactly and also tells which
// control painted it.
constexpr juce::uint32 red = 0xffff0000, green = 0xff00ff00, blue = 0xff0000ff;

/** The three controls bound to the tree, side by side, each with its own "bgColour". */
struct ControlRow
{
    // Binds the controls first, then sets the attributes, and only then lets the controls read
    // them, so that the painted state is knob 0.6, the third item and a button that is on.
    explicit ControlRow (ControlTree& tree)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setup (tree.p, ControlTree::knob, "Knob");
        slider.setModeIndex (VqSlider::Linear);

        for (int i = 1; i <= 5; ++i)
            combo.addItem ("Item " + juce::String (i), i);

        combo.setup (tree.p, ControlTree::combo, "Combo");
        button.setButtonText ("Button");
        button.setup (tree.p, ControlTree::button, "Button");

        tree.setAttribute (ControlTree::knob, 0.6f);
        tree.setAttribute (ControlTree::combo, 3.0f);
        tree.setAttribute (ControlTree::button, 1.0f);

        const std::pair<juce::Component*, juce::uint32> colours[] = { { &slider, red }, { &combo, green }, { &button, blue } };

        for (auto [c, colour] : colours)
        {
            // This colour id is the one that reaches a script function as obj.bgColour, which is
            // what the scripted half of the test relies on.
            c->setColour (outlineColourId, juce::Colour (colour));
            area.addAndMakeVisible (c);
        }

        for (MacroControlledObject* o : std::initializer_list<MacroControlledObject*> { &slider, &combo, &button })
            o->updateValue (juce::dontSendNotification);

        // The controls lie 12 pixels apart (128 to 140 and 260 to 272). The last one ends at 372,
        // inside the width of 380.
        area.setSize (380, 48);
        slider.setBounds (0, 0, 128, 48);
        combo.setBounds (140, 10, 120, 28);
        button.setBounds (272, 10, 100, 28);
    }

    juce::Image paint()
    {
        // The last argument clears the image to transparent, so a pixel nobody painted cannot be
        // mistaken for one of the three colours.
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        // Paints the area with its children straight into the image, so the row needs no window on
        // the screen.
        area.paintEntireComponent (g, false);
        return image;
    }

    /** The colour of a point of a control in the row's image. */
    static juce::uint32 pixel (const juce::Image& image, juce::Component& c, int x, int y)
    {
        // The control's position in the area is added to the point: (60, 0) of the combo box at
        // (140, 10) is image pixel (200, 10).
        return image.getPixelAt (c.getX() + x, c.getY() + y).getARGB();
    }

    juce::Component area;
    VqSlider slider { "Knob" };
    VqComboBox combo { "Combo" };
    VqToggleButton button { "Button" };
};

TEST (BoundControlPainting, GlobalAndScriptLookAndFeel)
{
    // Kept outside the two blocks, because the sheet is put together after both trees and their
    // rows have been destroyed.
    juce::Image global, scripted;

    {
        ControlTree tree;
        ASSERT_FALSE (tree.mc.isGlobalLookAndFeelScripted());
        ControlRow row (tree);
        EXPECT_EQ (&row.slider.getLookAndFeel(), &tree.mc.getGlobalLookAndFeel());
        global = row.paint();

        // The framework's widget background: the outline in "bgColour" around the item colours;
        // inside it is no "bgColour".
        EXPECT_EQ (row.pixel (global, row.slider, 100, 39), red) << "below the knob's text box";
        // A point on the top edge, where the outline runs. The checks at (116, 4) and (96, 4) are
        // 4 pixels in from the top and right edges, so they would fail if the whole area were
        // filled.
        EXPECT_EQ (row.pixel (global, row.combo, 60, 0), green);
        EXPECT_EQ (row.pixel (global, row.button, 50, 0), blue);
        EXPECT_NE (row.pixel (global, row.combo, 116, 4), green);
        EXPECT_NE (row.pixel (global, row.button, 96, 4), blue);
        EXPECT_NE (row.pixel (global, row.slider, 20, 20), red);
    }

    {
        // One function is registered for all three controls, so each has to hand over its own
        // colour and area for the checks below to pass.
        ControlTree tree ("const var laf = Engine.createGlobalScriptLookAndFeel();\n"
                          "function fill(g, obj) { g.setColour(obj.bgColour); g.fillRect(obj.area); }\n"
                          "laf.registerFunction(\"drawRotarySlider\", fill);\n"
                          "laf.registerFunction(\"drawComboBox\", fill);\n"
                          "laf.registerFunction(\"drawToggleButton\", fill);\n");
        // Waits for the script's look-and-feel to become the global one before the row is built;
        // otherwise the row could be painted by the framework's.
        ASSERT_TRUE (pumpUntil ([&] { return tree.mc.isGlobalLookAndFeelScripted(); }));
        ControlRow row (tree);
        EXPECT_EQ (&row.button.getLookAndFeel(), &tree.mc.getGlobalLookAndFeel());
        scripted = row.paint();

        // Points near two opposite corners and one inside. At (20, 20) the global look-and-feel
        // left no red, so this point tells the two apart.
        for (auto [x, y] : { std::pair<int, int> { 2, 2 }, { 20, 20 }, { 120, 44 } })
            EXPECT_EQ (row.pixel (scripted, row.slider, x, y), red) << x << " " << y;

        // These points fit both the 120 x 28 combo box and the 100 x 28 button. (96, 4) is also
        // the point where the global look-and-feel showed no blue on the button.
        for (auto [x, y] : { std::pair<int, int> { 2, 2 }, { 96, 4 }, { 90, 24 } })
        {
            EXPECT_EQ (row.pixel (scripted, row.combo, x, y), green) << x << " " << y;
            EXPECT_EQ (row.pixel (scripted, row.button, x, y), blue) << x << " " << y;
        }
    }

    // Leaves a margin of 10 around and between the rows: 380 + 20 = 400 wide and 48 + 48 + 30 =
    // 126 high, with the second row starting at 48 + 20 = 68.
    juce::Image sheet (juce::Image::ARGB, global.getWidth() + 20, global.getHeight() + scripted.getHeight() + 30, true);
    {
        juce::Graphics g (sheet);
        // The row images are transparent where nothing was painted, so the sheet gets an opaque
        // background first.
        g.fillAll (juce::Colour (0xff202020));
        g.drawImageAt (global, 10, 10);
        g.drawImageAt (scripted, 10, global.getHeight() + 20);
    }

    const auto file = screenshotFile ("bound-controls");
    file.getParentDirectory().createDirectory();
    // A JUCE file stream continues at the end of an existing file, so the image of an earlier run
    // has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
}
} // namespace ControlPaintingGuiTest
