// The MIDI-learn and macro tables as pictures: the default text and selection colours, the macro
// table's message while the front interface has no macros, and a screenshot of both with rows.

#include "frontend/automation/MacroManager.h"
#include "frontend/automation/MidiControllerAutomationHandler.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TestPaths.h"
#include "tests/ui/floating_tiles/panels/PanelTestHelpers.h"
#include "tests/vq_core/main/MainControllerTestHelpers.h"
#include "ui/floating_tiles/panels/FrontendMacroPanel.h"
#include "ui/floating_tiles/panels/MidiLearnPanel.h"
#include "vq_core/synth/ModulatorSynthChain.h"

#include <gtest/gtest.h>

namespace MappingTablesGuiTest
{
using namespace ovra;
using namespace ovra::test;

using Handler = MidiControllerAutomationHandler;
using Table = TableFloatingTileBase;

// Looks the handler up through the macro manager of the given controller and dereferences the
// result unchecked, so the controller must already have a handler.
Handler& handlerOf (MainController& mc) { return *mc.getMacroManager().getMidiControlAutomationHandler(); }

// The full range stays 0 to 1 whatever unit the attribute has, so `range` has to lie inside it:
// KillFadeTime below is mapped with 0.1 to 0.9.
void addMapping (MainController& mc, int cc, Processor* p, int attribute, juce::NormalisableRange<double> range, bool inverted = false)
{
    Handler::AutomationData a;
    a.processor = p;
    a.attribute = attribute;
    a.parameterRange = range;
    a.fullRange = { 0.0, 1.0 };
    a.inverted = inverted;
    handlerOf (mc).addMidiControlledParameter (cc, a);
}

// Renders without a window into an image that starts cleared, so a pixel that still has alpha 0
// afterwards was not painted.
juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** The pixel of the highest alpha inside an area. */
juce::Colour strongest (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starting at alpha 0 makes an unpainted area return transparent black. The strict comparison
    // keeps the first of several equally strong pixels.
    juce::Colour best = juce::Colours::transparentBlack;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);

    return best;
}

struct MappingPictures : public ::testing::Test
{
    MappingPictures()
    {
        root.setBounds (0, 0, 420, 160);
        // Controller 1 sorts before controller 7, so Gain is row 0 and the inverted Balance is row
        // 1, which the colour test relies on.
        addMapping (mc, 1, mc.synth, ModulatorSynth::Gain, { 0.2, 0.8 });
        addMapping (mc, 7, mc.synth, ModulatorSynth::Balance, { 0.0, 0.5 }, true);
    }

    // Runs before the members are destroyed, so the mappings go while the controller and its synth
    // still exist.
    ~MappingPictures() override { handlerOf (mc).clear(); }

    // The order of these members matters: the root tile holds a pointer to the controller, so it
    // is declared after it and destroyed before it.
    ScopedHome home;
    AudioTestController mc;
    FloatingTile root { &mc, nullptr };
};

TEST_F (MappingPictures, WithoutColourDataTextAndSelectionHaveTheirDefaultColours)
{
    auto& panel = buildPanel<MidiLearnPanel> (root, R"({"Type": "MidiLearnPanel"})");
    auto& table = panel.getTable();
    // The list box has to know its row count first, because selecting a row beyond that count
    // selects nothing.
    table.updateContent();
    table.selectRow (1);

    auto& c = dynamic_cast<juce::Component&> (panel);
    const auto image = paint (c);
    const int rowHeight = table.getRowHeight();
    // The image uses the panel's coordinates, so the first point below the table's header is
    // converted from the table's own.
    const auto origin = c.getLocalPoint (&table, juce::Point<int> (0, table.getHeaderHeight()));
    // This call takes a position counted from 0, while the width call below takes a column id;
    // both mean the destination column.
    const int destinationX = table.getHeader().getColumnPosition (1).getX();
    const auto destinationWidth = table.getHeader().getColumnWidth (Table::Destination);

    // Row 0: white text at alpha 0x19 on the transparent background.
    const auto text = strongest (image, { origin.x + destinationX, origin.y, destinationWidth, rowHeight });
    // Smoothed glyph edges have less alpha than the text colour, and only a fully covered pixel
    // reaches 0x19, hence the search for the strongest one.
    EXPECT_EQ (text.getAlpha(), 0x19);
    EXPECT_EQ (text.withAlpha ((juce::uint8) 0xff), juce::Colours::white);

    // Row 1 is selected: orange at alpha 0x33 where no text is (the right end of the destination
    // cell).
    const auto fill = image.getPixelAt (origin.x + destinationX + destinationWidth - 3, origin.y + rowHeight + rowHeight / 2);
    // The image holds premultiplied colour: green 0xa5 at alpha 0x33 is kept as 165 * 51 / 255 =
    // 33 and scaled back on reading. The tolerances leave room for rounding.
    EXPECT_NEAR (fill.getAlpha(), 0x33, 1);
    EXPECT_NEAR (fill.getRed(), 0xff, 4);
    EXPECT_NEAR (fill.getGreen(), 0xa5, 4);
    EXPECT_NEAR (fill.getBlue(), 0x00, 4);

    // Below the rows nothing is painted.
    EXPECT_EQ (image.getPixelAt (origin.x + destinationX + 2, origin.y + rowHeight * 3 + 2).getAlpha(), 0);
}

TEST_F (MappingPictures, TheMacroTableSaysSoWhileTheFrontInterfaceHasNoMacros)
{
    // Connected while the macros are still off, so the zero rows below come from the switch and
    // not from a lack of connections.
    mc.root->getMacroControlData (0)->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    auto& panel = buildPanel<FrontendMacroPanel> (root, R"({"Type": "FrontendMacroPanel"})");
    auto& c = dynamic_cast<juce::Component&> (panel);

    // Counts exact matches with the opaque message colour. Blended glyph edges do not match, so
    // the test asks for more than 10 pixels and not for a fixed number.
    auto countMessagePixels = [] (const juce::Image& image)
    {
        int n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == juce::Colour (0xff682222u))
                    ++n;

        return n;
    };

    panel.getTable().updateContent();
    EXPECT_EQ (panel.getNumRows(), 0);
    const auto off = paint (c);
    EXPECT_GT (countMessagePixels (off), 10);

    // The text sits around the middle of the panel.
    const auto middle = strongest (off, c.getLocalBounds().withSizeKeepingCentre (c.getWidth(), 16));
    EXPECT_EQ (middle, juce::Colour (0xff682222u));

    // The same panel is kept, so the message has to give way to the row already connected above.
    mc.setFrontendMacrosEnabled (true);
    panel.getTable().updateContent();
    EXPECT_EQ (panel.getNumRows(), 1);
    EXPECT_EQ (countMessagePixels (paint (c)), 0);
}

TEST_F (MappingPictures, AScreenshotOfBothTables)
{
    // Controller 0 sorts ahead of the two mappings of the fixture, so the MIDI table shows three
    // rows with this one on top.
    addMapping (mc, 0, mc.synth, ModulatorSynth::KillFadeTime, { 0.1, 0.9 });
    mc.setFrontendMacrosEnabled (true);
    mc.root->getMacroControlData (0)->setMacroName ("Brightness");
    mc.root->getMacroControlData (0)->addParameter (mc.synth, ModulatorSynth::Gain, "Gain", { 0.0, 1.0 });
    // Macro index 3 keeps its default name, so the picture has a row with a set name and one
    // without.
    mc.root->getMacroControlData (3)->addParameter (mc.synth, ModulatorSynth::Balance, "Balance", { -1.0, 1.0 });
    mc.root->getMacroControlData (3)->getParameter (0)->setInverted (true);

    // Both tables side by side on a dark background, in the colours a layout would give them.
    struct Both : public juce::Component
    {
        explicit Both (MainController* mc)
        {
            midi = makeTile (mc, R"({"Type": "MidiLearnPanel", "ColourData": {"textColour": "ffffffff", "itemColour1": "ff5c8db3"}})");
            macros = makeTile (mc, R"({"Type": "FrontendMacroPanel", "ColourData": {"textColour": "ffffffff", "itemColour1": "ffb3775c"}})");
        }

        std::unique_ptr<FloatingTile> makeTile (MainController* mc, const char* json)
        {
            auto t = std::make_unique<FloatingTile> (mc, nullptr);
            // A non-fatal check, because a function that returns a value cannot use ASSERT.
            EXPECT_TRUE (t->setContent (juce::JSON::parse (json)).wasOk());
            addAndMakeVisible (*t);
            return t;
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff222222u)); }

        // Uses both tiles unchecked, so the first resize must come after the constructor. At a
        // width of 900 each tile gets 445 pixels, with a gap of 10 between them.
        void resized() override
        {
            midi->setBounds (0, 0, getWidth() / 2 - 5, getHeight());
            macros->setBounds (getWidth() / 2 + 5, 0, getWidth() / 2 - 5, getHeight());
        }

        std::unique_ptr<FloatingTile> midi, macros;
    } both (&mc);

    both.setBounds (0, 0, 900, 140);
    // Declared after `both`, so the window goes first. The pump below gives it time to paint
    // before the capture.
    ScopedWindow window (both, 900, 140);
    ScopedWindow::pump (200);

    const auto png = screenshotFile ("MappingTables");
    ASSERT_TRUE (window.saveScreenshot (png));
    EXPECT_TRUE (png.existsAsFile());
}
} // namespace MappingTablesGuiTest
