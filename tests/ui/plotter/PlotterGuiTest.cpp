// The modulation plotter painted into images: fed by an LFO inside a sound generator's chain that
// renders on a thread of its own, the curve's height per mode, the values per column, the freeze
// and the durations through the menu seam, the readout under the mouse, the state it is built
// with; and a picture for a person to look at.
#include "tests/support/GuiTestSupport.h"
#include "tests/ui/look_and_feel/LookAndFeelTestHelpers.h"
#include "tests/vq_core/synth/SynthTestHelpers.h"

#include "ui/menus/PopupMenus.h"
#include "ui/plotter/Plotter.h"
#include "vq_modules/modulators/lfo/LfoModulator.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace PlotterGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** Pixels of the curve over the black background: the fill is white at alpha 0x88 to 0x44. */
bool filled (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness() > 0.05f;
}

juce::Image paintPlotter (Plotter& p)
{
    p.setColour (Plotter::backgroundColourId, juce::Colours::black);
    return paintComponent (p);
}

/** An LFO on the Steps waveform with every step at one value, in the gain or pitch chain of a
    sound generator, with a plotter attached. The tree renders on a thread of its own, as the
    audio thread would; the plotter drains on this (the message) thread. */
struct LfoPlotRig
{
    LfoPlotRig (Modulation::Mode mode, float stepValue, bool bipolar = false)
    {
        auto* chain = mode == Modulation::Mode::Pitch ? tree.synth->getPitchModulatorChain() : tree.synth->getGainModulatorChain();
        lfo = new LfoModulator (&tree.mc, "LFO", mode);
        chain->getHandler()->add (lfo, nullptr);
        lfo->prepareToPlay (44100.0, 512);
        lfo->setAttribute (LfoModulator::WaveFormType, (float) LfoModulator::Steps, juce::dontSendNotification);
        lfo->setAttribute (LfoModulator::FadeIn, 0.0f, juce::dontSendNotification);
        lfo->setAttribute (LfoModulator::SmoothingTime, 0.0f, juce::dontSendNotification);

        auto* steps = lfo->getSliderPackData (0);
        for (int i = 0; i < steps->getNumSliders(); ++i)
            steps->setValue (i, stepValue, juce::dontSendNotification);

        if (mode == Modulation::Mode::Pitch)
        {
            lfo->setIntensity (1.0f);
            lfo->setIsBipolar (bipolar);
        }

        lfo->setPlotter (&plotter);
        plotter.stopTimer(); // the test drains by hand
    }

    /** Renders numBlocks blocks of 512 samples (64 control values each) on another thread,
        the first with a note-on that is held. */
    void renderOnAudioThread (int numBlocks)
    {
        std::thread audio ([this, numBlocks]
        {
            for (int b = 0; b < numBlocks; ++b)
            {
                if (b == 0 && ! noteStarted)
                    tree.render (512, { SynthTree::noteOn (60, 0, 1) });
                else
                    tree.render (512);
            }
        });
        audio.join();
        noteStarted = true;
    }

    SynthTree tree;
    LfoModulator* lfo = nullptr;
    Plotter plotter;
    bool noteStarted = false;
};

TEST (Plotter, AnLfoInAChainDrawsItsConstantAtTheHeightOfTheMode)
{
    // 120 blocks bring 7,680 values: more than the history holds, so only steady ones stay.
    LfoPlotRig gain (Modulation::Mode::Gain, 0.5f);
    EXPECT_EQ (gain.plotter.getMode(), 0);
    // The gain chain's own value text (decibels).
    EXPECT_EQ (gain.plotter.getValueText (0.5f), gain.tree.synth->getGainModulatorChain()->getModulatorHandler().tableValueConverter (0.5f));
    EXPECT_EQ (gain.plotter.getValueText (0.5f), "-6.0 dB");
    gain.renderOnAudioThread (120);
    gain.plotter.rebuildPath();
    EXPECT_EQ (gain.plotter.getNumQueuedValues(), 0);

    auto unipolar = paintPlotter (gain.plotter);

    for (int x : { 10, 190, 300 })
    {
        EXPECT_TRUE (filled (unipolar, x, 103)) << x;
        EXPECT_FALSE (filled (unipolar, x, 97)) << x; // half the height
    }

    // The same values read as bipolar (-1..1) stand at three quarters of the height.
    gain.plotter.setMode (2);
    gain.plotter.rebuildPath();
    auto bipolar = paintPlotter (gain.plotter);
    EXPECT_TRUE (filled (bipolar, 190, 53));
    EXPECT_FALSE (filled (bipolar, 190, 47));
    EXPECT_TRUE (filled (bipolar, 190, 100)); // the centre line of the bipolar modes
    EXPECT_TRUE (filled (bipolar, 10, 100));

    // Ratios in mode 1: 2 at the top, 1 in the middle, 0.5 at the bottom.
    struct Case
    {
        float step;
        bool bipolar;
        int filledRow, emptyRow; // -1: none
    };

    for (const auto& c : { Case { 1.0f, false, 2, -1 }, Case { 0.0f, false, 103, 97 }, Case { 0.0f, true, -1, 197 } })
    {
        LfoPlotRig pitch (Modulation::Mode::Pitch, c.step, c.bipolar);
        EXPECT_EQ (pitch.plotter.getMode(), 1);
        pitch.renderOnAudioThread (120);
        pitch.plotter.rebuildPath();
        auto image = paintPlotter (pitch.plotter);

        if (c.filledRow >= 0)
        {
            EXPECT_TRUE (filled (image, 190, c.filledRow)) << c.step << " " << c.bipolar;
        }
        if (c.emptyRow >= 0)
        {
            EXPECT_FALSE (filled (image, 190, c.emptyRow)) << c.step << " " << c.bipolar;
        }
    }
}

TEST (Plotter, EveryEvenColumnAveragesRoundOfTwiceTheValuesPerPixel)
{
    // 5,512 values on 380 pixels: 14.505 values per pixel, so every even column averages 29.
    // A column is at half height only when exactly 29 values are averaged: the first 28 are 0,
    // the 29th makes their mean 0.5, the 30th would pull it below 0.
    Plotter plotter;
    plotter.stopTimer();
    std::vector<float> values ((size_t) Plotter::valuesPerSecond, 0.0f);
    const float perPixel = (float) Plotter::valuesPerSecond / 380.0f;

    for (int x : { 0, 100, 250 })
    {
        const int start = juce::roundToInt ((float) x * perPixel);
        values[(size_t) start + 28] = 29.0f * 0.5f;
        values[(size_t) start + 29] = -1000.0f;
    }

    plotter.pushValues (values.data(), 0, (int) values.size());
    plotter.rebuildPath();
    EXPECT_EQ (plotter.getHistoryWriteIndex(), 0); // a full history wraps back to the start

    auto image = paintPlotter (plotter);

    for (int x : { 0, 100, 250 })
    {
        EXPECT_TRUE (filled (image, x, 120)) << x;  // the tip of the peak reaches y 100
        EXPECT_FALSE (filled (image, x, 95)) << x;
        EXPECT_FALSE (filled (image, x + 6, 120)) << x; // the neighbours stay at 0
    }

    // The curve itself: the point of column 100 at exactly half the height.
    bool found = false;
    for (juce::Path::Iterator it (plotter.getPath()); it.next();)
        if (it.elementType == juce::Path::Iterator::lineTo && it.x1 == 100.0f)
            found = juce::approximatelyEqual (it.y1, 100.0f);
    EXPECT_TRUE (found);
}

/** The menu seam's stand-in: records what it was offered and picks the item it is told to. */
struct MenuPicker : public PopupMenus::Handler
{
    struct Item
    {
        int id;
        juce::String text;
        bool ticked;
    };

    int chooseItem (const juce::PopupMenu& menu, juce::Component*) override
    {
        offered.clear();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            offered.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isTicked });
        return pick;
    }

    juce::MouseEvent rightClick (juce::Component& c)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, 10.0f },
                                 juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, juce::Time(), {}, juce::Time(), 1, false);
    }

    void choose (Plotter& p, int id)
    {
        pick = id;
        p.mouseDown (rightClick (p));
    }

    bool isTicked (int id) const
    {
        for (auto& i : offered)
            if (i.id == id)
                return i.ticked;
        return false;
    }

    std::vector<Item> offered;
    int pick = 0;
};

TEST (Plotter, FrozenWithFourSecondsTheResumeAddsTheFirst8191ValuesPushed)
{
    MenuPicker picker;
    const PopupMenus::ScopedHandler seam (picker);
    Plotter plotter;
    plotter.stopTimer();

    picker.choose (plotter, 0); // dismissed: only look at the menu
    ASSERT_EQ (picker.offered.size(), 4u);
    EXPECT_EQ (picker.offered[0].text, "Freeze");
    EXPECT_EQ (picker.offered[0].id, 1024);
    EXPECT_FALSE (picker.offered[0].ticked);
    EXPECT_EQ (picker.offered[1].text, "1 Second");
    EXPECT_EQ (picker.offered[2].text, "2 Seconds");
    EXPECT_EQ (picker.offered[3].text, "4 Seconds");
    EXPECT_TRUE (picker.isTicked (1));
    EXPECT_TRUE (plotter.isRunning());

    picker.choose (plotter, 2);
    EXPECT_EQ (plotter.getHistorySize(), 11024);
    picker.choose (plotter, 0);
    EXPECT_TRUE (picker.isTicked (2));
    EXPECT_FALSE (picker.isTicked (1));

    picker.choose (plotter, 4);
    EXPECT_EQ (plotter.getHistorySize(), 22048);
    EXPECT_EQ (plotter.getHistoryWriteIndex(), 0);

    // Frozen, the timer stops; the queue keeps 8,191 of the 10,000 values and drops the rest.
    plotter.startTimer (Plotter::timerInterval);
    picker.choose (plotter, Plotter::freezeId);
    EXPECT_FALSE (plotter.isRunning());
    EXPECT_FALSE (plotter.isTimerRunning());
    picker.choose (plotter, 0);
    EXPECT_TRUE (picker.isTicked (Plotter::freezeId));

    std::vector<float> pushed (10000, 1.0f);
    plotter.pushValues (pushed.data(), 0, 4000);
    plotter.pushValues (pushed.data(), 4000, 6000);
    EXPECT_EQ (plotter.getNumQueuedValues(), 8191);

    picker.choose (plotter, Plotter::freezeId);
    EXPECT_TRUE (plotter.isRunning());
    EXPECT_TRUE (plotter.isTimerRunning());
    plotter.stopTimer();
    plotter.rebuildPath();
    EXPECT_EQ (plotter.getHistoryWriteIndex(), 8191);
    EXPECT_EQ (plotter.getHistoryValue (8190), 1.0f);
    EXPECT_EQ (plotter.getHistoryValue (8191), 0.0f);

    // The newest 8,191 of 22,048 values fill the right 141 pixels: from x 239 on.
    auto image = paintPlotter (plotter);
    EXPECT_TRUE (filled (image, 250, 100));
    EXPECT_TRUE (filled (image, 320, 100));
    EXPECT_FALSE (filled (image, 220, 100)); // 10,000 values would reach x 208
    EXPECT_FALSE (filled (image, 100, 100));
}

TEST (Plotter, TheReadoutFollowsTheMouseUntilALeftClickLocksIt)
{
    Plotter plotter;
    plotter.stopTimer();
    plotter.setColour (Plotter::pathColourId, juce::Colours::red);

    const auto at = [&] (float x, float y)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &plotter, &plotter, juce::Time(), { x, y }, juce::Time(), 1, false);
    };
    // A pixel of the box's margin (the text is centred in it, white): about 18 pixels left of
    // and 20 above the mouse.
    const auto boxAt = [&] (int x, int y)
    {
        auto image = paintPlotter (plotter);
        const auto c = image.getPixelAt (x, y);
        return c.getRed() > 200 && c.getGreen() < 60;
    };

    plotter.mouseMove (at (100.0f, 100.0f));
    EXPECT_EQ (plotter.getHoverPosition(), juce::Point<int> (100, 100));
    EXPECT_TRUE (boxAt (82, 80));
    EXPECT_FALSE (boxAt (82, 95)); // the box ends 10 pixels above the mouse
    EXPECT_EQ (plotter.getValueText (0.5f), "50%");

    plotter.mouseMove (at (300.0f, 150.0f));
    EXPECT_TRUE (boxAt (282, 130));
    EXPECT_FALSE (boxAt (82, 80));

    plotter.mouseDown (at (300.0f, 150.0f));
    EXPECT_TRUE (plotter.isHoverLocked());
    plotter.mouseMove (at (50.0f, 60.0f));
    plotter.mouseExit (at (50.0f, 60.0f));
    EXPECT_EQ (plotter.getHoverPosition(), juce::Point<int> (300, 150));
    EXPECT_TRUE (boxAt (282, 130));

    plotter.mouseDown (at (50.0f, 60.0f));
    EXPECT_FALSE (plotter.isHoverLocked());
    plotter.mouseMove (at (50.0f, 60.0f));
    EXPECT_TRUE (boxAt (32, 40));
    plotter.mouseExit (at (50.0f, 60.0f));
    EXPECT_EQ (plotter.getHoverPosition(), juce::Point<int>());
    EXPECT_FALSE (boxAt (32, 40));

    // Near the top left corner the box is held inside the component.
    plotter.mouseMove (at (2.0f, 3.0f));
    EXPECT_TRUE (boxAt (2, 2));
}

TEST (Plotter, ANewPlotterIsEmptyAndHasItsStartingState)
{
    Plotter plotter;
    EXPECT_EQ (plotter.getName(), "Plotter");
    EXPECT_EQ (plotter.getWidth(), 380);
    EXPECT_EQ (plotter.getHeight(), 200);
    EXPECT_TRUE (plotter.isTimerRunning());
    EXPECT_EQ (plotter.getTimerInterval(), 30);
    EXPECT_EQ (plotter.findColour (Plotter::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (plotter.findColour (Plotter::pathColourId), juce::Colour (0x88ffffff));
    EXPECT_EQ (plotter.findColour (Plotter::pathColour2Id), juce::Colour (0x44ffffff));
    EXPECT_EQ (plotter.findColour (Plotter::textColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (plotter.getHistorySize(), 5512);
    EXPECT_EQ (plotter.getMode(), 0);
    EXPECT_EQ (plotter.getNumQueuedValues(), 0);
    EXPECT_EQ (plotter.getValueText (0.424f), "42%");

    // Without data the curve has no area: only the labels are drawn (in the right corners).
    plotter.rebuildPath();
    EXPECT_TRUE (plotter.getPath().getBounds().getHeight() == 0.0f);
    auto image = paintComponent (plotter);
    EXPECT_FALSE (anyPainted (image, { 0, 0, 300, 200 }));
    EXPECT_TRUE (anyPainted (image, { 300, 0, 80, 20 }));   // "100%"
    EXPECT_TRUE (anyPainted (image, { 300, 180, 80, 20 })); // "0%"
}

TEST (Plotter, APictureForAPerson)
{
    LfoPlotRig rig (Modulation::Mode::Gain, 0.5f);
    rig.lfo->setAttribute (LfoModulator::WaveFormType, (float) LfoModulator::Sine, juce::dontSendNotification);
    rig.lfo->setAttribute (LfoModulator::Frequency, 2.0f, juce::dontSendNotification);
    rig.renderOnAudioThread (90);
    rig.plotter.setColour (Plotter::backgroundColourId, juce::Colour (0xff202020));
    rig.plotter.rebuildPath();
    rig.plotter.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 200.0f, 120.0f }, {},
                                             0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &rig.plotter, &rig.plotter, juce::Time(), {},
                                             juce::Time(), 1, false));

    ScopedWindow window (rig.plotter, 380, 200);
    EXPECT_TRUE (window.saveScreenshot (screenshotFile ("Plotter")));
}

} // namespace PlotterGuiTest
