// The MPE panel with the system clipboard, real keys and as pictures: the row menu copying and
// pasting curve data and MPE values between modulators, what it refuses, "Reset"; the curve and
// plot of the clicked row with Escape and Delete pressed through the X server; the header columns,
// the bottom labels and the switch by pixels, and a screenshot with two rows.

#include "tests/support/GuiTestSupport.h"
#include "tests/support/RealKeyboard.h"
#include "tests/ui/floating_tiles/FloatingTileTestHelpers.h"
#include "tests/ui/floating_tiles/panels/MPEPanelTestHelpers.h"
#include "vq_core/processor/ProcessorState.h"

namespace MPEPanelGuiTest
{
using namespace ovra;
using namespace ovra::test;

using Menu = MPEPanel::Model::RowMenuId;

juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, true);
    return image;
}

/** The highest alpha inside an area. */
int strongestAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());

    return best;
}

/** The MPE-specific attributes and the curve of a modulator. */
juce::String valuesOf (MPEModulator& m)
{
    juce::String s;

    for (int i = MPEModulator::GestureCC; i < MPEModulator::numAttributes; ++i)
        s << juce::String (m.getAttribute (i), 3) << " ";

    return s + m.getTable (0)->exportData();
}

using MPEPanelKeys = MPETree;

TEST_F (MPEPanelKeys, ClickingShowsCurveAndPlotEscapeHidesThemAndDeleteRemovesTheModulator)
{
    auto& panel = build();
    switchOn (panel);
    ScopedWindow window (root, 900, 600);
    RealKeyboard keyboard;

    clickRow (panel, 0);
    ASSERT_EQ (panel.getCurrentModulator(), gain);
    auto* firstPlotter = panel.getPlotter();
    ASSERT_NE (firstPlotter, nullptr);
    EXPECT_EQ (gain->getPlotter(), firstPlotter);
    EXPECT_EQ (panel.getCurveEditor().getEditedTable(), gain->getTable (0));
    EXPECT_TRUE (panel.getCurveEditor().isVisible());
    EXPECT_EQ (panel.getList().getSelectedRow(), 0);

    // The row already shown keeps its plotter; another row replaces it.
    clickRow (panel, 0);
    EXPECT_EQ (panel.getPlotter(), firstPlotter);
    clickRow (panel, 1);
    EXPECT_EQ (panel.getCurrentModulator(), pitch);
    EXPECT_NE (panel.getPlotter(), nullptr);
    EXPECT_EQ (pitch->getPlotter(), panel.getPlotter());
    EXPECT_EQ (gain->getPlotter(), nullptr) << "the old plotter went";
    EXPECT_EQ (panel.getCurveEditor().getEditedTable(), pitch->getTable (0));

    // Escape, pressed through the X server, hides both and deselects.
    EXPECT_TRUE (keyboard.press (panel, "Escape").consumed);
    EXPECT_EQ (panel.getCurrentModulator(), nullptr);
    EXPECT_EQ (panel.getPlotter(), nullptr);
    EXPECT_FALSE (panel.getCurveEditor().isVisible());
    EXPECT_EQ (panel.getList().getNumSelectedRows(), 0);
    for (const auto& [key, mods] : { std::pair<const char*, int> { "Escape", juce::ModifierKeys::shiftModifier }, { "a", 0 } })
    {
        const auto delivery = keyboard.press (panel, key, juce::ModifierKeys (mods));
        EXPECT_TRUE (delivery.arrived) << key;
        EXPECT_FALSE (delivery.consumed) << key << " with " << mods;
    }

    // The Delete key on a selected row (kill state inactive here: the job runs at once).
    clickRow (panel, 1);
    ASSERT_NE (panel.getPlotter(), nullptr);
    EXPECT_TRUE (keyboard.press (panel.getList(), "Delete").consumed);
    EXPECT_FALSE (data().contains (pitch));
    EXPECT_EQ (panel.getCurrentModulator(), nullptr);
    EXPECT_EQ (panel.getPlotter(), nullptr);
    EXPECT_EQ (panel.getCurveEditor().getEditedTable(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return panel.getModel().getNumRows() == 2 && rowOf (panel, 0) != nullptr; }));

    // The Delete button of a row.
    clickRow (panel, 0);
    auto* gainRow = rowOf (panel, 0);
    ASSERT_NE (gainRow, nullptr);
    gainRow->buttonClicked (&gainRow->deleteButton);
    EXPECT_FALSE (data().contains (gain));
    EXPECT_EQ (panel.getPlotter(), nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return panel.getModel().getNumRows() == 1; })) << "only the add row";
}

struct MPEPanelClipboard : public MPETree
{
    MPEPanelClipboard() : scope (menus), answers (recorded)
    {
        panel = &build();
        switchOn (*panel);
    }

    /** Right-clicks the row and chooses the item with that text. */
    void choose (int row, const juce::String& item)
    {
        menus.wanted = item;
        clickRow (*panel, row, juce::ModifierKeys::rightButtonModifier);
    }

    MenuChooser menus;
    PopupMenus::ScopedHandler scope;
    RecordedAnswers recorded;
    ModalDialogs::ScopedHandler answers;
    MPEPanel* panel = nullptr;
};

TEST_F (MPEPanelClipboard, CurveDataGoesFromOneModulatorToAnotherAndTextThatIsNoCurveChangesNothing)
{
    gain->getTable (0)->addTablePoint (0.3f, 0.8f);
    gain->getTable (0)->fillLookUpTable();
    const auto curve = gain->getTable (0)->exportData();
    ASSERT_NE (curve, pitch->getTable (0)->exportData());

    juce::SystemClipboard::copyTextToClipboard ("not a curve");
    choose (0, "Copy Curve Data");
    ASSERT_EQ (menus.numMenus, 1);
    EXPECT_EQ (menus.items.size(), 5u);
    EXPECT_FALSE (menus.find ("Paste Curve Data")->enabled) << "the clipboard held no curve";
    EXPECT_FALSE (menus.find ("Copy Curve Data")->ticked);
    EXPECT_EQ (menus.find ("Reset")->id, 1);
    EXPECT_EQ (menus.find ("Copy MPE values")->id, 4);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), curve);
    EXPECT_EQ (panel->getCurrentModulator(), nullptr) << "a right click shows no curve";

    choose (1, "Paste Curve Data");
    EXPECT_TRUE (menus.find ("Copy Curve Data")->ticked);
    EXPECT_TRUE (menus.find ("Paste Curve Data")->enabled);
    EXPECT_FALSE (menus.find ("Paste values from clipboard")->enabled);
    EXPECT_EQ (pitch->getTable (0)->exportData(), curve);

    // Texts with the prefix that do not decode to whole points within 0..1.
    juce::MemoryBlock thirteen (13, true);
    juce::MemoryOutputStream outside;
    for (float v : { 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 0.0f })
        outside.writeFloat (v);

    const auto before = pitch->getTable (0)->exportData();

    for (const auto& text : { juce::String ("12.abc"), thirteen.toBase64Encoding(), outside.getMemoryBlock().toBase64Encoding(),
                              juce::String ("0.") })
    {
        ASSERT_TRUE (MPEPanel::Model::isCurveData (text)) << text;
        juce::SystemClipboard::copyTextToClipboard (text);
        choose (1, "Paste Curve Data");
        EXPECT_EQ (pitch->getTable (0)->exportData(), before) << text;
    }

    for (auto* text : { "", ".12", "a12.", "12" })
        EXPECT_FALSE (MPEPanel::Model::isCurveData (text)) << text;
}

TEST_F (MPEPanelClipboard, MpeValuesGoToAnotherModulatorWhichKeepsItsOwnId)
{
    gain->setAttribute (MPEModulator::GestureCC, (float) MPEModulator::Stroke, juce::dontSendNotification);
    gain->setAttribute (MPEModulator::SmoothingTime, 123.0f, juce::dontSendNotification);
    gain->setAttribute (MPEModulator::DefaultValue, 0.25f, juce::dontSendNotification);
    gain->setAttribute (MPEModulator::SmoothedIntensity, 0.5f, juce::dontSendNotification);
    gain->getTable (0)->addTablePoint (0.6f, 0.1f);
    ASSERT_NE (valuesOf (*gain), valuesOf (*pitch));

    choose (0, "Copy MPE values");
    const auto text = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    EXPECT_TRUE (MPEPanel::Model::isXmlData (text));

    const bool pitchBypassed = pitch->isBypassed();
    choose (1, "Paste values from clipboard");
    EXPECT_TRUE (menus.find ("Copy MPE values")->ticked);
    EXPECT_TRUE (menus.find ("Paste values from clipboard")->enabled);
    EXPECT_EQ (valuesOf (*pitch), valuesOf (*gain));
    EXPECT_EQ (pitch->getId(), "PitchMPE");
    EXPECT_EQ (pitch->isBypassed(), pitchBypassed);
    EXPECT_TRUE (recorded.asked.isEmpty()) << recorded.asked.joinIntoString (" | ");

    // The row reads the new values back.
    auto* pitchRow = rowOf (*panel, 1);
    ASSERT_NE (pitchRow, nullptr);
    EXPECT_TRUE (pumpUntil ([&] { return pitchRow->gestureBox.getText() == "Stroke"; }));

    // "Reset" brings the defaults back.
    choose (1, "Reset");
    EXPECT_EQ (pitch->getAttribute (MPEModulator::SmoothingTime), pitch->getDefaultValue (MPEModulator::SmoothingTime));
    EXPECT_EQ (pitch->getAttribute (MPEModulator::GestureCC), pitch->getDefaultValue (MPEModulator::GestureCC));
    EXPECT_EQ (pitch->getTable (0)->getNumCurvePoints(), 2);
}

TEST_F (MPEPanelClipboard, ValuesThatAreNoProcessorWithAnIdOrThatTheReaderRefusesShowNoValidData)
{
    juce::String deep ("<Processor ID=\"x\" Type=\"MPEModulator\">");
    for (int i = 0; i < 300; ++i)
        deep << "<a>";
    for (int i = 0; i < 300; ++i)
        deep << "</a>";
    deep << "</Processor>";

    auto lfo = pitch->exportAsValueTree();
    lfo.setProperty (ProcessorState::Ids::Type, "LFO", nullptr);

    const juce::String refused[] = { "<Foo ID=\"x\"/>", "<Processor Type=\"MPEModulator\"/>", deep,
                                     lfo.toXmlString(), "<Processor ID=", "" };
    const auto before = valuesOf (*pitch);

    for (const auto& text : refused)
    {
        recorded.asked.clear();
        juce::SystemClipboard::copyTextToClipboard (text);
        panel->getModel().rowMenuItemChosen (pitch, Menu::PasteValuesId);
        ASSERT_EQ (recorded.asked.size(), 1) << text;
        EXPECT_EQ (recorded.asked[0], "message:No Valid Data|The clipboard contains no valid MPE data.|1") << text;
        EXPECT_EQ (valuesOf (*pitch), before) << text;
        EXPECT_EQ (pitch->getId(), "PitchMPE");
    }

    // What the menu offers: paste is enabled only for text the bounded reader takes as XML.
    juce::SystemClipboard::copyTextToClipboard (deep);
    choose (1, "");
    EXPECT_FALSE (menus.find ("Paste values from clipboard")->enabled);
    juce::SystemClipboard::copyTextToClipboard ("<Foo ID=\"x\"/>");
    choose (1, "Paste values from clipboard");
    EXPECT_TRUE (menus.find ("Paste values from clipboard")->enabled);
    EXPECT_TRUE (recorded.asked.contains ("message:No Valid Data|The clipboard contains no valid MPE data.|1"));
}

struct MPEPanelPictures : public MPETree
{
};

TEST_F (MPEPanelPictures, TheHeaderColumnsTheBottomLabelsAndTheSwitch)
{
    auto& panel = build();
    auto off = paint (panel);

    // Off: the message in the header, at 0.4 of the text colour's alpha, and the dim switch icon.
    const auto header = panel.getListHeaderArea();
    EXPECT_EQ (header, juce::Rectangle<int> (0, 62, 900, 30));
    const int message = strongestAlpha (off, header.withSizeKeepingCentre (200, 30));
    EXPECT_GT (message, 60);
    EXPECT_LE (message, 103);
    const int dimIcon = strongestAlpha (off, { 6, 6, 20, 20 });
    EXPECT_GT (dimIcon, 60);
    EXPECT_LE (dimIcon, 103);

    switchOn (panel);
    clickRow (panel, 0);
    auto on = paint (panel);
    EXPECT_GT (strongestAlpha (on, { 6, 6, 20, 20 }), 200) << "the icon at full text colour";

    // Nine boxes inset by one pixel in the fill colour at alpha 0x19: the pixels at each
    // column boundary stay clear, the ones inside are filled. Above the text.
    const int y = header.getY() + 2;
    int x = 0;

    for (int w : MPEPanel::columnWidths)
    {
        EXPECT_EQ (on.getPixelAt (x + 4, y).getAlpha(), 0x19) << x;
        EXPECT_EQ (on.getPixelAt (x + w - 1, y).getAlpha(), 0) << x;
        x += w;
        EXPECT_EQ (on.getPixelAt (x, y).getAlpha(), 0) << x;
    }

    EXPECT_EQ (on.getPixelAt (850, y).getAlpha(), 0x19) << "the ninth box takes the rest";
    EXPECT_EQ (on.getPixelAt (899, y).getAlpha(), 0);
    EXPECT_EQ (on.getPixelAt (10, header.getY()).getAlpha(), 0) << "inset at the top";

    // Column names in the text colour, centred in their columns.
    EXPECT_GT (strongestAlpha (on, { 20, header.getY() + 8, 60, 14 }), 200) << "Target";
    EXPECT_EQ (strongestAlpha (on, { 2, header.getY() + 8, 14, 14 }), 0x19) << "nothing but the box at the left end";

    // The selected row is filled with the fill colour at alpha 0x0C, the others are not.
    const int rowTop = panel.getListArea().getY() + 2;
    EXPECT_EQ (on.getPixelAt (5, rowTop + 10).getAlpha(), 0x0C);
    EXPECT_EQ (on.getPixelAt (5, rowTop + 31 + 10).getAlpha(), 0);

    // "Curve" over the left half of the bottom label bar, "Plot" over the right half.
    const auto bar = panel.getBottomBarArea();
    EXPECT_GT (strongestAlpha (on, { 200, bar.getY() + 5, 50, 20 }), 200);
    EXPECT_GT (strongestAlpha (on, { 655, bar.getY() + 5, 40, 20 }), 200);
    EXPECT_EQ (strongestAlpha (on, { 0, bar.getY(), 150, bar.getHeight() }), 0);
    EXPECT_EQ (strongestAlpha (on, { 460, bar.getY(), 150, bar.getHeight() }), 0);

    // Without modulators: "No Active Modulations" and no boxes.
    data().reset();
    panel.getNotifier().refresh();
    auto empty = paint (panel);
    EXPECT_EQ (empty.getPixelAt (4, y).getAlpha(), 0);
    EXPECT_GT (strongestAlpha (empty, header.withSizeKeepingCentre (200, 30)), 60);

    // A panel lower than the switch bar: the switch gets it all.
    root.setBounds (0, 0, 400, 20);
    EXPECT_EQ (panel.getSwitch().getBounds(), juce::Rectangle<int> (2, 2, 396, 16));
    auto low = paint (panel);
    EXPECT_GT (strongestAlpha (low, { 4, 4, 10, 10 }), 100) << "the icon fits into the 16-pixel switch";
}

TEST_F (MPEPanelPictures, BarsGrowFromTheMiddleOfABipolarRangeAndBypassedNamesAreDimmed)
{
    MPEPanel::LookAndFeel laf;
    laf.fillColour = juce::Colour (0xff808080);
    laf.lineColour = juce::Colour (0x00000000);

    juce::Slider slider;
    slider.setLookAndFeel (&laf);
    slider.setSliderStyle (juce::Slider::LinearBar);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setEnabled (false); // no value text over the bar
    slider.setSize (102, 20);

    struct Case
    {
        double low, high, value;
        int barStart, barEnd; // the filled columns: [barStart, barEnd)
    };

    // Bipolar: from x = 100 x min (t, 0.5) + 2, 100 x |0.5 - t| wide; else from 2, 98 x p wide.
    for (const auto& c : { Case { -1.0, 1.0, 0.5, 52, 77 }, Case { -1.0, 1.0, -1.0, 2, 52 }, Case { 0.0, 1.0, 0.5, 2, 51 },
                           Case { 0.0, 1.0, 1.0, 2, 100 } })
    {
        slider.setRange (c.low, c.high, 0.0);
        slider.setValue (c.value, juce::dontSendNotification);
        const auto image = paint (slider);
        const auto context = juce::String (c.low) + ".." + juce::String (c.high) + " at " + juce::String (c.value);

        EXPECT_GT (image.getPixelAt (c.barStart, 10).getAlpha(), 0xe0) << context;
        EXPECT_GT (image.getPixelAt (c.barEnd - 1, 10).getAlpha(), 0xe0) << context;
        EXPECT_EQ (image.getPixelAt (c.barStart - 1, 10).getAlpha(), 0) << context;
        EXPECT_EQ (image.getPixelAt (c.barEnd, 10).getAlpha(), 0) << context;
        EXPECT_EQ (image.getPixelAt (c.barStart, 1).getAlpha(), 0) << context << ": two pixels free at the top";
    }

    slider.setLookAndFeel (nullptr);

    // The name of a bypassed modulator at 0.4 of the text colour's alpha.
    auto& panel = build();
    switchOn (panel);
    auto* row = rowOf (panel, 1);
    ASSERT_NE (row, nullptr);
    const juce::Rectangle<int> name (0, 0, 100, row->getHeight());
    EXPECT_EQ (strongestAlpha (paint (*row), name), 0xff);
    pitch->setBypassed (true, juce::dontSendNotification);
    const int dimmed = strongestAlpha (paint (*row), name);
    EXPECT_GT (dimmed, 60);
    EXPECT_LE (dimmed, 103);
}

TEST_F (MPEPanelPictures, AScreenshotWithTwoRows)
{
    auto& panel = build();
    gain->getTable (0)->addTablePoint (0.4f, 0.9f);
    gain->getTable (0)->fillLookUpTable();
    pitch->setAttribute (MPEModulator::SmoothedIntensity, 5.0f, juce::dontSendNotification);

    ScopedWindow window (root, 900, 500);
    switchOn (panel);
    clickRow (panel, 0);
    ScopedWindow::pump (200);

    auto image = paint (root);
    EXPECT_GT (strongestAlpha (image, panel.getCurveEditor().getBounds()), 0);
    const auto file = screenshotFile ("MPEPanel");
    EXPECT_TRUE (window.saveScreenshot (file));
    EXPECT_TRUE (file.existsAsFile());
}
} // namespace MPEPanelGuiTest
