// PNGs of the table editor and the slider pack in their styles, for a person to look at:
// build/screenshots/TableEditor.png (default look with a grabbed point and its value popup, flat
// look with a ruler and a selected copy-paste outline) and build/screenshots/SliderPack.png
// (unipolar bars with the value overlay, bipolar bars with a flashing bar).
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include "ui/widgets/SliderPack.h"
#include "ui/widgets/TableEditor.h"

#include <gtest/gtest.h>

namespace WidgetScreenshotsTest
{
using namespace ovra;

struct Background : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303438)); }
};

void setPoints (Table& t, std::initializer_list<Table::CurvePoint> p)
{
    t.setCurvePoints (juce::Array<Table::CurvePoint> (p));
    t.fillLookUpTable();
    t.sendSynchronousChangeMessage();
}

TEST (WidgetScreenshots, TableEditorsInBothLooks)
{
    struct Handler : public CopyPasteTarget::Handler
    {
    } handler;
    CopyPasteTarget::setHandlerFunction ([&] (juce::Component*) { return &handler; });

    Background window;
    MidiTable a, b;
    TableEditor ovraLook (nullptr, &a), flatLook (nullptr, &b);
    flatLook.setUseFlatDesign (true);
    flatLook.setColour (TableEditor::backgroundColourId, juce::Colour (0xff1d2226));
    flatLook.setColour (TableEditor::lineColourId, juce::Colour (0xff90ffb1));
    flatLook.setColour (TableEditor::fillColourId, juce::Colour (0x4490ffb1));
    flatLook.setColour (TableEditor::rulerColourId, juce::Colour (0xffffc040));
    for (auto* e : { &ovraLook, &flatLook })
        window.addAndMakeVisible (e);
    ovraLook.setBounds (10, 10, 300, 150);
    flatLook.setBounds (320, 10, 300, 150);
    setPoints (a, { { 0.0f, 0.1f, 0.5f }, { 0.3f, 0.8f, 0.2f }, { 0.7f, 0.4f, 0.8f }, { 1.0f, 0.9f, 0.5f } });
    setPoints (b, { { 0.0f, 0.0f, 0.5f }, { 0.5f, 0.6f, 0.9f }, { 1.0f, 1.0f, 0.1f } });
    ovraLook.setDisplayedIndex (0.55f);
    flatLook.setDisplayedIndex (0.25f);

    test::ScopedWindow shown (window, 630, 170);
    test::MouseDriver mouse (window);
    mouse.press (ovraLook, { 200, 40 }); // adds a point and grabs it: its value popup shows
    flatLook.takeCopyPasteFocus();
    test::ScopedWindow::pump (100);

    EXPECT_NE (ovraLook.getGrabbedPoint(), nullptr);
    EXPECT_TRUE (shown.saveScreenshot (test::screenshotFile ("TableEditor")));
    mouse.release (ovraLook, { 200, 40 });
    CopyPasteTarget::setHandlerFunction ({});
}

TEST (WidgetScreenshots, SliderPacksUnipolarAndBipolar)
{
    PooledUIUpdater updater;
    SliderPackData unipolar (nullptr, &updater), bipolar (nullptr, &updater);
    unipolar.setNumSliders (16);
    bipolar.setNumSliders (16);
    bipolar.setRange (-1.0, 1.0, 0.01);
    for (int i = 0; i < 16; ++i)
    {
        unipolar.setValue (i, 0.5f + 0.45f * std::sin ((float) i * 0.6f), juce::dontSendNotification);
        bipolar.setValue (i, std::sin ((float) i * 0.4f), juce::dontSendNotification);
    }

    Background window;
    SliderPack a (&unipolar), b (&bipolar);
    b.setSliderColour (juce::Slider::thumbColourId, juce::Colour (0xcc90ffb1));
    b.setSliderColour (juce::Slider::trackColourId, juce::Colour (0x6690ffb1));
    a.setValueSuffix (" dB");
    window.addAndMakeVisible (a);
    window.addAndMakeVisible (b);
    a.setBounds (10, 10, 320, 120);
    b.setBounds (340, 10, 320, 120);

    test::ScopedWindow shown (window, 670, 140);
    test::MouseDriver mouse (window);
    mouse.press (a, { 130, 40 }); // the overlay shows while the bar is held
    bipolar.setDisplayedIndex (5);
    bipolar.sendSynchronousChangeMessage();
    a.repaint();
    b.repaint();
    test::ScopedWindow::pump (50);

    EXPECT_TRUE (a.isDragging());
    EXPECT_TRUE (shown.saveScreenshot (test::screenshotFile ("SliderPack")));
    mouse.release (a, { 130, 40 });
}
} // namespace WidgetScreenshotsTest
