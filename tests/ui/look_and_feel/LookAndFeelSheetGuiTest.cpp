// One sheet of the look-and-feels' drawings for a person to look at: build/screenshots/look_and_feel.png.
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"

#include "ui/look_and_feel/BlackTextButtonLookAndFeel.h"
#include "ui/look_and_feel/BuiltInImages.h"
#include "ui/look_and_feel/ComponentColours.h"
#include "ui/look_and_feel/FilmstripLookAndFeel.h"
#include "ui/look_and_feel/MessageWithIcon.h"
#include "ui/look_and_feel/VqPropertyPanelLookAndFeel.h"

namespace LookAndFeelSheetTest
{
using namespace ovra;

/** Paints f at (x, y) of the sheet, clipped to w x h, and labels it below. */
void place (juce::Graphics& g, int x, int y, int w, int h, const juce::String& caption,
            const std::function<void (juce::Graphics&)>& f)
{
    {
        // The saved state ends with the inner block, which puts origin and clip back. The caption
        // can then be placed in sheet coordinates, outside the clipped cell.
        juce::Graphics::ScopedSaveState s (g);
        // The origin moves first, because the clip rectangle is given relative to it.
        g.setOrigin (x, y);
        g.reduceClipRegion (0, 0, w, h);
        f (g);
    }
    g.setColour (juce::Colours::grey);
    g.setFont (12.0f);
    // At least 120 pixels are kept for the caption, so that a 24-pixel cell still gets a readable
    // one. Cells in a row need to be spaced with that in mind.
    g.drawText (caption, x, y + h + 2, juce::jmax (w, 120), 14, juce::Justification::centredLeft, true);
}

// The smallest concrete property row: JUCE leaves refresh() pure virtual, so the class cannot be
// used directly. Its size matches the 300 x 24 cells it is drawn into.
struct Row : juce::PropertyComponent
{
    Row() : juce::PropertyComponent ("Label column", 24) { setSize (300, 24); }
    void refresh() override {}
};

TEST (LookAndFeelSheet, WritesASheetOfTheDrawings)
{
    // The look-and-feels are declared ahead of the components that use them, so they are destroyed
    // after them.
    GlobalOvraLookAndFeel global;
    FilmstripLookAndFeel filmstrip;
    BlackTextButtonLookAndFeel black;
    VqPropertyPanelLookAndFeel property;
    TableHeaderLookAndFeel table;

    // The size is checked again on the file read back at the end, so change both together. Cells
    // placed outside it are silently cut off.
    juce::Image sheet (juce::Image::ARGB, 960, 760, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff202020));

    // Knobs.
    int x = 10;
    for (auto [value, skew, enabled, caption] : { std::tuple { 0.0, 1.0, true, "knob min" }, std::tuple { 0.5, 1.0, true, "knob 0.5" },
                                                  std::tuple { 0.5, 0.3, true, "knob 0.5 skew 0.3" },
                                                  std::tuple { 1.0, 1.0, true, "knob max" }, std::tuple { 0.7, 1.0, false, "knob disabled" } })
    {
        juce::Slider s (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxRight);
        s.setName ("Volume");
        s.setBounds (0, 0, 128, 56);
        s.setRange (0.0, 1.0, 0.0);
        s.setSkewFactor (skew);
        s.setValue (value, juce::dontSendNotification);
        s.setEnabled (enabled);
        setDefaultColours (s, false);
        // The zeros are placeholders: the knob takes its size from the slider's bounds and its
        // frame from the slider's value.
        place (g, x, 10, 128, 56, caption, [&] (juce::Graphics& gg) { global.drawRotarySlider (gg, 0, 0, 0, 0, 0, 0, 0, s); });
        x += 150;
    }

    // Toggles and combo boxes.
    x = 10;
    for (auto [on, hovered, caption] : { std::tuple { false, false, "toggle off" }, std::tuple { true, false, "toggle on" },
                                         std::tuple { true, true, "toggle on, hovered" } })
    {
        juce::ToggleButton b ("Enable");
        b.setBounds (0, 0, 128, 30);
        b.setToggleState (on, juce::dontSendNotification);
        setDefaultColours (b, false);
        // The hover state is handed over as an argument, as no real mouse takes part.
        place (g, x, 90, 128, 30, caption, [&] (juce::Graphics& gg) { global.drawToggleButton (gg, b, hovered, false); });
        x += 150;
    }
    // The boxes carry on in the toggles' row: x is 10 + 3 x 150 = 460 here. The two heights fall
    // on either side of the point where the label's margins change.
    for (int h : { 19, 28 })
    {
        juce::ComboBox box;
        // Set before the bounds, so that this look-and-feel lays out the label that is painted
        // below.
        box.setLookAndFeel (&global);
        setDefaultColours (box, false);
        box.setTextWhenNothingSelected ("Nothing selected");
        box.setBounds (0, 0, 140, h);
        place (g, x, 90, 140, h, "combo box " + juce::String (h), [&] (juce::Graphics& gg) {
            global.drawComboBox (gg, 140, h, false, 0, 0, 0, 0, box);
            gg.setOrigin (5, 0);
            // The label is looked up after drawComboBox, since that call can make the box replace
            // its label. A pointer taken earlier could be left dangling.
            auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
            gg.setOrigin (-5, 0);
            global.drawComboBoxTextWhenNothingSelected (gg, box, *label);
        });
        // Detached while both still exist, as JUCE wants no component holding on to a
        // look-and-feel that goes away.
        box.setLookAndFeel (nullptr);
        x += 160;
    }

    // Filmstrip toggles from a six-frame strip of the built-in toggle colours.
    auto six = juce::Image (juce::Image::ARGB, 24, 144, true);
    {
        // The graphics context lives in its own block, so that it is finished with the strip
        // before the strip is used.
        juce::Graphics sg (six);
        for (int k = 0; k < 6; ++k)
        {
            // Six evenly spaced hues plus a printed number, so a wrong frame can be seen at a
            // glance.
            sg.setColour (juce::Colour::fromHSV ((float) k / 6.0f, 0.7f, 0.9f, 1.0f));
            sg.fillEllipse (2.0f, (float) (k * 24 + 2), 20.0f, 20.0f);
            sg.setColour (juce::Colours::black);
            sg.drawText (juce::String (k), 0, k * 24, 24, 24, juce::Justification::centred);
        }
    }
    filmstrip.setFilmstripImage (six, 6, true);
    x = 10;
    for (int frame = 0; frame < 6; ++frame)
    {
        juce::ToggleButton b;
        b.setBounds (0, 0, 24, 24);
        // This runs the six-frame rule backwards: odd frames are on, 2 and 3 are down, 4 and 5 are
        // hovered. Frame 3, for instance, needs on and down. The number in the circle should then
        // equal the one in the caption.
        b.setToggleState (frame % 2 == 1, juce::dontSendNotification);
        place (g, x, 150, 24, 24, "strip " + juce::String (frame), [&] (juce::Graphics& gg) {
            filmstrip.drawToggleButton (gg, b, frame >= 4, frame == 2 || frame == 3);
        });
        x += 130;
    }

    // Dialog buttons, popup items, headers, tooltips, menu bars, progress bars.
    x = 10;
    for (auto [colour, enabled, caption] : { std::tuple { std::optional<juce::Colour>(), true, "dialog button" },
                                             std::tuple { std::optional<juce::Colour> (juce::Colour (0xff000001)), true, "0xff000001" },
                                             std::tuple { std::optional<juce::Colour>(), false, "disabled" } })
    {
        juce::TextButton b ("OK");
        b.setBounds (0, 0, 90, 26);
        // An empty optional leaves the button's colour unset, so the look-and-feel's own choice
        // shows.
        if (colour)
            b.setColour (backgroundColourId, *colour);
        b.setEnabled (enabled);
        place (g, x, 210, 90, 26, caption, [&] (juce::Graphics& gg) {
            // No colour is passed in; the tuple's colour reaches the drawing through the button's
            // colour id.
            global.drawButtonBackground (gg, b, {}, false, false);
            global.drawButtonText (gg, b, false, false);
        });
        x += 110;
    }
    PopupLookAndFeel popup;
    // The rows fill the cell exactly: five of 24 pixels and a separator of 10 make 130.
    place (g, 350, 200, 220, 130, "popup items", [&] (juce::Graphics& gg) {
        popup.drawPopupMenuBackground (gg, 220, 130);
        popup.drawPopupMenuSectionHeader (gg, { 0, 0, 220, 24 }, "Section");
        // The flags are, in order: separator, active, highlighted, ticked, has a sub-menu.
        popup.drawPopupMenuItem (gg, { 0, 24, 220, 24 }, false, true, true, false, false, "Highlighted", "Ctrl+H", nullptr, nullptr);
        popup.drawPopupMenuItem (gg, { 0, 48, 220, 24 }, false, true, false, true, false, "Ticked", {}, nullptr, nullptr);
        popup.drawPopupMenuItem (gg, { 0, 72, 220, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        popup.drawPopupMenuItem (gg, { 0, 82, 220, 24 }, false, true, false, false, true, "Sub-menu", {}, nullptr, nullptr);
        popup.drawPopupMenuItem (gg, { 0, 106, 220, 24 }, false, false, false, false, false, "Inactive", {}, nullptr, nullptr);
    });
    place (g, 600, 200, 140, 24, "tooltip", [&] (juce::Graphics& gg) { popup.drawTooltip (gg, "A tooltip", 140, 24); });
    juce::MenuBarComponent bar;
    place (g, 600, 250, 240, 22, "menu bar", [&] (juce::Graphics& gg) {
        popup.drawMenuBarBackground (gg, 240, 22, false, bar);
        // The second flag marks the menu as open, so "File" shows that state and "Edit" the idle
        // one.
        popup.drawMenuBarItem (gg, 60, 22, 0, "File", false, true, false, bar);
        // An item is drawn from the origin, so the second one needs the origin moved by the first
        // one's width.
        gg.setOrigin (60, 0);
        popup.drawMenuBarItem (gg, 60, 22, 1, "Edit", false, false, false, bar);
    });
    // The progress bar keeps a reference to this variable, which must therefore be declared before
    // it and outlive it.
    double progress = 0.5;
    juce::ProgressBar pb (progress);
    place (g, 600, 300, 200, 20, "progress 0.5", [&] (juce::Graphics& gg) { global.drawProgressBar (gg, pb, 200, 20, 0.5, "Half way"); });
    juce::TableHeaderComponent header;
    place (g, 10, 270, 240, 22, "table header", [&] (juce::Graphics& gg) {
        table.drawTableHeaderColumn (gg, header, "Name", 1, 120, 22, false, false, 0);
        // Columns are drawn from x 0 as well, hence the shift by one column width.
        gg.setOrigin (120, 0);
        table.drawTableHeaderColumn (gg, header, "Value", 2, 120, 22, false, false, 0);
    });

    // Bars, two-value slider, property rows.
    x = 10;
    for (auto [style, value, enabled, caption] : { std::tuple { juce::Slider::LinearBar, 0.3, true, "bar 0.3" },
                                                   std::tuple { juce::Slider::LinearBar, 0.8, false, "bar disabled" },
                                                   std::tuple { juce::Slider::LinearBarVertical, 0.6, true, "vertical 0.6" } })
    {
        const bool vertical = style == juce::Slider::LinearBarVertical;
        juce::Slider s (style, juce::Slider::NoTextBox);
        // The vertical bar needs height to show its fill, so it gets 60 pixels where the others
        // have 20.
        s.setBounds (0, 0, vertical ? 24 : 140, vertical ? 60 : 20);
        s.setRange (0.0, 1.0, 0.0);
        s.setValue (value, juce::dontSendNotification);
        s.setEnabled (enabled);
        s.setColour (juce::Slider::thumbColourId, juce::Colour (0xff90ffb1));
        s.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff333333));
        s.setColour (juce::Slider::trackColourId, juce::Colours::grey);
        place (g, x, 350, s.getWidth(), s.getHeight(), caption,
               [&] (juce::Graphics& gg) { global.drawLinearSlider (gg, 0, 0, s.getWidth(), s.getHeight(), 0, 0, 0, style, s); });
        x += 160;
    }
    {
        juce::Slider s (juce::Slider::TwoValueHorizontal, juce::Slider::NoTextBox);
        s.setBounds (0, 0, 180, 22);
        s.setRange (0.0, 10.0, 0.01);
        s.setMinAndMaxValues (2.5, 7.25, juce::dontSendNotification);
        s.setColour (juce::Slider::thumbColourId, juce::Colour (0x5590ffb1));
        s.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff333333));
        s.setColour (juce::Slider::trackColourId, juce::Colours::grey);
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
        // The positions are passed in pixels and should match the values: 2.5 of 10 over 180
        // pixels is 45, and 7.25 of 10 is 130.5, given as 130.
        place (g, x, 350, 180, 22, "two values, interval 0.01",
               [&] (juce::Graphics& gg) { global.drawLinearSlider (gg, 0, 0, 180, 22, 0, 45.0f, 130.0f, juce::Slider::TwoValueHorizontal, s); });
    }
    Row row;
    juce::Slider bipolar;
    // A range around zero puts the zero point in the middle. In a bar 190 wide, zero lies at 95
    // and the value 0.4 at 0.7 x 190 = 133.
    bipolar.setRange (-1.0, 1.0, 0.0);
    bipolar.setValue (0.4, juce::dontSendNotification);
    bipolar.setColour (juce::Slider::thumbColourId, juce::Colour (0xff90ffb1));
    bipolar.setColour (juce::Slider::backgroundColourId, property.propertyBgColour);
    // The three rows sit 24 apart and touch, as in a real panel. The first two have empty
    // captions, because text below them would land on the next row.
    place (g, 10, 440, 300, 24, "", [&] (juce::Graphics& gg) { property.drawPropertyPanelSectionHeader (gg, "Section", true, 300, 24); });
    place (g, 10, 464, 300, 24, "", [&] (juce::Graphics& gg) {
        property.drawPropertyComponentBackground (gg, 300, 24, row);
        property.drawPropertyComponentLabel (gg, 300, 24, row);
    });
    place (g, 10, 488, 300, 24, "property rows: header, label, bipolar bar", [&] (juce::Graphics& gg) {
        property.drawPropertyComponentBackground (gg, 300, 24, row);
        // The clip is set before the origin moves, so its x of 100 counts from the row's left
        // edge. The other way round it would begin at 200 and hide half of the bar.
        gg.reduceClipRegion (100, 0, 190, 24);
        gg.setOrigin (100, 0);
        property.drawLinearSlider (gg, 0, 0, 190, 24, 0, 0, 0, juce::Slider::LinearBar, bipolar);
    });

    // Black text buttons, styled path.
    x = 350;
    for (bool on : { false, true })
    {
        juce::ToggleButton b (on ? "Checked" : "Unchecked");
        b.setBounds (0, 0, 140, 26);
        b.setToggleState (on, juce::dontSendNotification);
        place (g, x, 440, 140, 26, "black text button", [&] (juce::Graphics& gg) {
            gg.fillAll (juce::Colours::black);
            black.drawToggleButton (gg, b, false, false);
        });
        x += 160;
    }
    juce::Path curve;
    curve.startNewSubPath (0.0f, 60.0f);
    // One arch of a sine: it starts on the baseline at y 60, peaks at y 10 for i = 10 (x 80) and
    // comes back down at x 160. The first point repeats the start, which does no harm.
    for (int i = 0; i <= 20; ++i)
        curve.lineTo ((float) i * 8.0f, 60.0f - 50.0f * std::sin ((float) i / 20.0f * 3.14159f));
    // The rounded pi leaves the last point a hair off the baseline, so this line ends the curve
    // exactly on it before the path is closed.
    curve.lineTo (160.0f, 60.0f);
    curve.closeSubPath();
    place (g, 700, 400, 160, 60, "path with borders", [&] (juce::Graphics& gg) { drawPathWithBorders (gg, curve, 160.0f, 60.0f, true); });

    // Message icons with their text.
    x = 10;
    for (int type = 0; type < 5; ++type)
    {
        // Five cells of 190 from x 10 end just inside the sheet's 960 pixels, so a sixth type
        // would need a new row.
        MessageWithIcon m (type, &global, MessageWithIcon::getTypeName (type) + ": a message that wraps over several lines of text.");
        m.setSize (180, 90);
        // Paints the component and its children straight into the sheet, without a window.
        place (g, x, 560, 180, 90, "message type " + juce::String (type), [&] (juce::Graphics& gg) { m.paintEntireComponent (gg, false); });
        x += 190;
    }

    // A few frames of the built-in strips.
    x = 10;
    // 0 and 127 are the first and last frames of the strips.
    for (int k : { 0, 32, 64, 96, 127 })
    {
        place (g, x, 680, 48, 48, "frame " + juce::String (k), [&] (juce::Graphics& gg) {
            gg.drawImage (loadBuiltInImage (0), 0, 0, 48, 48, 0, k * 96, 96, 96);
            gg.drawImage (loadBuiltInImage (1), 0, 0, 48, 48, 0, k * 96, 96, 96);
        });
        // The third strip's frame goes beside the other two, not over them. Both cells take 60 +
        // 48 = 108 of the 130-pixel step.
        place (g, x + 60, 680, 48, 48, "", [&] (juce::Graphics& gg) { gg.drawImage (loadBuiltInImage (2), 0, 0, 48, 48, 0, k * 96, 96, 96); });
        x += 130;
    }
    // Bar frames are 12 rows high, so frame 64 starts at row 768 and frame 100, below, at row
    // 1200.
    place (g, 700, 680, 170, 12, "bar frames", [&] (juce::Graphics& gg) { gg.drawImage (global.images[3], 0, 0, 170, 12, 0, 64 * 12, 170, 12); });
    place (g, 700, 710, 170, 12, "", [&] (juce::Graphics& gg) { gg.drawImage (global.images[4], 0, 0, 170, 12, 0, 100 * 12, 170, 12); });

    const auto file = test::screenshotFile ("look_and_feel");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // A juce::FileOutputStream appends to an existing file. Without the deletion a second run
    // would put the new picture behind the old one, and readers would go on showing the old one.
    file.deleteFile();
    {
        // The block closes the stream, so the whole file is written out before it is read back.
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, out));
    }
    const auto back = juce::ImageFileFormat::loadFrom (file);
    // A file that cannot be decoded gives a null image of width 0, so these checks catch that as
    // well.
    EXPECT_EQ (back.getWidth(), 960);
    EXPECT_EQ (back.getHeight(), 760);
}
} // namespace LookAndFeelSheetTest
