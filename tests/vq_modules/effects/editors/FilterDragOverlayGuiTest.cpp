// The equaliser's drag overlay on a real curve equaliser in a window, driven through the window's
// peer like the windowing system does: clicks that add bands, drags to the edges, the wheel's Q,
// the menus through the menu seam, the handles following the band list, the layout, a screenshot,
// and band edits while an audio thread renders the equaliser.

#include "tests/support/GuiTestSupport.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/SoakTime.h"
#include "tests/ui/widgets/WidgetTestHelpers.h"
#include "tests/vq_modules/effects/EffectTestRig.h"
#include "ui/menus/PopupMenus.h"
#include "vq_core/notification/broadcasters/SafeChangeListener.h"
#include "vq_modules/effects/CurveEq.h"
#include "vq_modules/effects/editors/FilterDragOverlay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>

namespace FilterDragOverlayGuiTest
{
using namespace ovra;
using namespace ovra::test;

int attribute (int band, int parameter) { return band * CurveEq::BandOffset + parameter; }

/** The frequency an overlay of a width puts at x, written out independently of the overlay. */
double expectedFrequency (float x, float overlayWidth)
{
    const double gw = overlayWidth - 24.0;
    return 20.0 * std::pow (1000.0, (x - 12.0 - 2.5) / (gw - 5.0));
}

juce::MouseEvent releaseOn (juce::Component& c)
{
    return { juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, juce::Time(), {}, juce::Time(), 0, false };
}

/** Picks a menu item by text (or dismisses) and records the menu it was offered. */
struct MenuPicker : public PopupMenus::Handler
{
    struct Item { int id; juce::String text; bool ticked, header, separator; };

    int chooseItem (const juce::PopupMenu& menu, juce::Component*) override
    {
        items.clear();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& i = it.getItem();
            items.push_back ({ i.itemID, i.text, i.isTicked, i.isSectionHeader, i.isSeparator });
        }
        ++menusShown;

        for (const auto& i : items)
            if (i.text == pick && ! i.header)
                return i.id;
        return 0;
    }

    const Item* find (const juce::String& text) const
    {
        for (const auto& i : items)
            if (i.text == text)
                return &i;
        return nullptr;
    }

    juce::StringArray tickedTexts() const
    {
        juce::StringArray s;
        for (const auto& i : items)
            if (i.ticked)
                s.add (i.text);
        return s;
    }

    juce::String pick;
    std::vector<Item> items;
    int menusShown = 0;
};

struct CountingListener : public SafeChangeListener
{
    void changeListenerCallback (SafeChangeBroadcaster*) override { ++calls; }
    int calls = 0;
};

struct RecordingOverlayListener : public FilterDragOverlay::Listener
{
    void bandRemoved (int index) override { removed.add (index); }
    void bandSelected (int index) override { selected.add (index); }
    juce::Array<int> removed, selected;
};

/** A curve equaliser in a running effect chain, its overlay of 500 x 300 in a window. */
struct OverlayRig : public ::testing::Test
{
    OverlayRig()
    {
        overlay = std::make_unique<FilterDragOverlay> (&eq);
        parent.addAndMakeVisible (*overlay);
        overlay->setBounds (0, 0, 500, 300);
        window = std::make_unique<ScopedWindow> (parent, 500, 300);
    }

    ~OverlayRig() override
    {
        window.reset();
        overlay.reset();
    }

    float attr (int band, int parameter) const { return eq.getAttribute (attribute (band, parameter)); }

    juce::Point<int> handleCentre (int band) const { return overlay->getHandle (band)->getBounds().getCentre(); }

    EffectRig rig;
    CurveEq& eq = rig.add<CurveEq>();
    juce::Component parent;
    std::unique_ptr<FilterDragOverlay> overlay;
    std::unique_ptr<ScopedWindow> window;
    MouseDriver mouse { parent };
};

TEST_F (OverlayRig, AClickAddsABellAtTheClickedFrequencyAndGain)
{
    ASSERT_EQ (overlay->getNumHandles(), 0);

    // The graph's vertical centre: 0 dB.
    mouse.click (*overlay, { 300, 150 });
    ASSERT_EQ (eq.getNumFilterBands(), 1);
    EXPECT_EQ (attr (0, CurveEq::Type), (float) StaticBiquadSubType::Peak);
    EXPECT_NEAR (attr (0, CurveEq::Gain), 0.0f, 1.0e-4f);
    EXPECT_NEAR (attr (0, CurveEq::Freq), expectedFrequency (300.0f, 500.0f), 0.01);
    EXPECT_EQ (attr (0, CurveEq::Enabled), 1.0f);

    // 12 pixels from the top, the graph's top edge: +24 dB.
    mouse.click (*overlay, { 150, 12 });
    ASSERT_EQ (eq.getNumFilterBands(), 2);
    EXPECT_NEAR (attr (1, CurveEq::Gain), 24.0f, 1.0e-3f);
    EXPECT_NEAR (attr (1, CurveEq::Freq), expectedFrequency (150.0f, 500.0f), 0.01);

    // A handle per band, centred on its band (to the pixel's truncation), none selected after release.
    ASSERT_EQ (overlay->getNumHandles(), 2);
    EXPECT_NEAR (handleCentre (0).x, 300, 1);
    EXPECT_EQ (handleCentre (0).y, 150);
    EXPECT_NEAR (handleCentre (1).x, 150, 1);
    EXPECT_EQ (handleCentre (1).y, 12);
    EXPECT_EQ (overlay->getSelectedDragger(), -1);

    // The graph shows both: +24 dB asked, the curve's own range ends above it.
    EXPECT_EQ (overlay->getGraph().getNumBands(), 2);
    EXPECT_NEAR (FilterGraph::toDecibels (overlay->getGraph().getMagnitude (attr (1, CurveEq::Freq), true)), 24.0, 0.1);

    // The tooltip: gain and frequency at the mouse.
    overlay->mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 300.0f, 150.0f }, {}, 0.0f,
                                          0.0f, 0.0f, 0.0f, 0.0f, overlay.get(), overlay.get(), juce::Time(),
                                          { 300.0f, 150.0f }, juce::Time(), 0, false));
    EXPECT_EQ (overlay->getTooltip(), "0.0 dB / " + juce::String ((int) expectedFrequency (300.0f, 500.0f)) + " Hz");
}

TEST_F (OverlayRig, DraggingPastTheEdgesWritesTheLimits)
{
    // Pressing on empty space adds the band and its handle, which the same gesture drags on.
    mouse.press (*overlay, { 250, 150 });
    ASSERT_EQ (overlay->getNumHandles(), 1);
    EXPECT_EQ (overlay->getSelectedDragger(), 0);
    mouse.drag (*overlay, { 200, 100 });
    EXPECT_NEAR (handleCentre (0).x, 200, 1);
    EXPECT_NEAR (handleCentre (0).y, 100, 1);
    EXPECT_NEAR (attr (0, CurveEq::Freq), expectedFrequency ((float) handleCentre (0).x, 500.0f), 0.01);
    EXPECT_NEAR (attr (0, CurveEq::Gain), 24.0f - 48.0f * ((float) handleCentre (0).y - 12.0f) / 276.0f, 1.0e-3f);
    mouse.drag (*overlay, { -80, 150 });
    EXPECT_EQ (attr (0, CurveEq::Freq), 20.0f);
    EXPECT_EQ (handleCentre (0).x, 12) << "the constrainer keeps the handle inside";
    mouse.release (*overlay, { -80, 150 });
    EXPECT_EQ (overlay->getSelectedDragger(), -1);

    // Pressing on the handle drags it; past the bottom is -24 dB.
    const auto start = handleCentre (0);
    mouse.press (parent, start);
    EXPECT_EQ (overlay->getSelectedDragger(), 0);
    mouse.drag (parent, start + juce::Point<int> (100, 0));
    EXPECT_EQ (handleCentre (0), start + juce::Point<int> (100, 0));
    EXPECT_NEAR (attr (0, CurveEq::Freq), expectedFrequency ((float) start.x + 100.0f, 500.0f), 0.01);
    mouse.drag (parent, { start.x + 100, 600 });
    EXPECT_NEAR (attr (0, CurveEq::Gain), -24.0f, 1.0e-3f);
    mouse.drag (parent, { 900, 600 });
    EXPECT_EQ (attr (0, CurveEq::Freq), 20000.0f);
    mouse.release (parent, { 900, 600 });
    EXPECT_EQ (overlay->getSelectedDragger(), -1);
    EXPECT_EQ (eq.getNumFilterBands(), 1) << "a press on a handle adds nothing";
}

TEST_F (OverlayRig, TheWheelStepsQWithinItsLimits)
{
    struct Case { double q; float deltaY; double expected; };
    for (auto c : { Case { 7.0, 1.0f, 8.0 }, Case { 2.0, 0.5f, 2.6 }, Case { 0.12, -1.0f, 0.1 },
                    Case { 1.3, -0.2f, 1.0 }, Case { 1.3, 0.0f, 1.0 } }) // a horizontal step lowers Q
        EXPECT_NEAR (FilterDragOverlay::getWheelQ (c.q, c.deltaY), c.expected, 1.0e-9) << c.q << " " << c.deltaY;

    eq.addFilterBand (1000.0, 3.0);
    overlay->mouseUp (releaseOn (*overlay));
    eq.setAttribute (attribute (0, CurveEq::Q), 7.0f, juce::dontSendNotification);

    mouse.wheel (parent, handleCentre (0), 0.5f);
    EXPECT_FLOAT_EQ (attr (0, CurveEq::Q), 8.0f);
    mouse.wheel (parent, handleCentre (0), -0.5f);
    EXPECT_NEAR (attr (0, CurveEq::Q), 8.0f / 1.3f, 1.0e-5f);

    // The band's own floor (0.3) holds below the wheel's 0.1.
    eq.setAttribute (attribute (0, CurveEq::Q), 0.35f, juce::dontSendNotification);
    mouse.wheel (parent, handleCentre (0), -1.0f);
    EXPECT_FLOAT_EQ (attr (0, CurveEq::Q), 0.3f);
}

TEST_F (OverlayRig, TheMenusSetTypesToggleBandsAndRemoveThem)
{
    MenuPicker picker;
    PopupMenus::ScopedHandler scope (picker);
    RecordingOverlayListener overlayListener;
    overlay->addListener (&overlayListener);

    for (double f : { 100.0, 1000.0, 5000.0 })
        eq.addFilterBand (f, 0.0);
    overlay->mouseUp (releaseOn (*overlay));
    ASSERT_EQ (overlay->getNumHandles(), 3);
    eq.setAttribute (attribute (1, CurveEq::Type), 2.0f, juce::dontSendNotification);

    // Band 1's menu: its type ticked, the items in order.
    picker.pick = "";
    mouse.click (parent, handleCentre (1), true);
    ASSERT_EQ (picker.menusShown, 1);
    EXPECT_EQ (picker.tickedTexts(), juce::StringArray ({ "LOW SHELF", "ENABLE" }));
    juce::StringArray texts;
    for (const auto& i : picker.items)
        texts.add (i.separator ? "-" : i.text);
    EXPECT_EQ (texts, juce::StringArray ({ "PARAMETRIC EQ", "-", "FILTER TYPE", "LP", "HP", "LOW SHELF", "HIGH SHELF",
                                           "BELL", "-", "CANCEL", "-", "REMOVE BAND", "ENABLE" }));
    EXPECT_EQ (picker.find ("BELL")->id, 8004);
    EXPECT_EQ (picker.find ("REMOVE BAND")->id, 9000);
    EXPECT_EQ (eq.getNumFilterBands(), 3) << "a right-click adds nothing";

    // "HIGH SHELF", then "ENABLE" off and on again.
    picker.pick = "HIGH SHELF";
    mouse.click (parent, handleCentre (1), true);
    EXPECT_EQ (attr (1, CurveEq::Type), 3.0f);
    picker.pick = "ENABLE";
    mouse.click (parent, handleCentre (1), true);
    EXPECT_EQ (attr (1, CurveEq::Enabled), 0.0f);
    EXPECT_FALSE (overlay->getGraph().getBand (1)->enabled);
    mouse.click (parent, handleCentre (1), true);
    EXPECT_TRUE (picker.tickedTexts().contains ("HIGH SHELF"));
    EXPECT_FALSE (picker.tickedTexts().contains ("ENABLE"));
    EXPECT_EQ (attr (1, CurveEq::Enabled), 1.0f);

    // A band that does not exist has an empty menu; "CANCEL" does nothing.
    juce::PopupMenu none;
    overlay->fillPopupMenu (none, 7);
    EXPECT_EQ (none.getNumItems(), 0);
    overlay->popupMenuAction (9000, 7);
    picker.pick = "CANCEL";
    mouse.click (parent, handleCentre (2), true);
    EXPECT_EQ (eq.getNumFilterBands(), 3);

    // "REMOVE BAND" runs after the menu has closed.
    picker.pick = "REMOVE BAND";
    mouse.click (parent, handleCentre (0), true);
    EXPECT_EQ (eq.getNumFilterBands(), 3);
    ASSERT_TRUE (pumpUntil ([&] { return eq.getNumFilterBands() == 2; }));
    EXPECT_EQ (overlayListener.removed, juce::Array<int> ({ 0 }));
    EXPECT_EQ (overlay->getNumHandles(), 2);
    EXPECT_NEAR (attr (0, CurveEq::Freq), 1000.0f, 1.0e-3f) << "the later bands moved up";

    // "REMOVE ALL" on the empty area: one change message per band.
    eq.addFilterBand (300.0, 0.0);
    CountingListener counter;
    eq.addChangeListener (&counter);
    picker.pick = "REMOVE ALL";
    overlay->mouseUp (releaseOn (*overlay));
    mouse.click (*overlay, { 30, 280 }, true);
    ASSERT_EQ (picker.items.size(), 2u);
    EXPECT_EQ (picker.items[0].text, "REMOVE ALL");
    EXPECT_EQ (picker.items[0].id, 1);
    EXPECT_EQ (picker.items[1].text, "CANCEL");
    EXPECT_EQ (picker.items[1].id, 3);
    EXPECT_EQ (counter.calls, 3);
    EXPECT_EQ (eq.getNumFilterBands(), 0);
    EXPECT_EQ (overlay->getNumHandles(), 0);
    EXPECT_EQ (overlay->getGraph().getNumBands(), 0);
    eq.removeChangeListener (&counter);

    // A "REMOVE BAND" whose overlay is gone before it runs removes nothing.
    eq.addFilterBand (300.0, 0.0);
    overlay->popupMenuAction (9000, 0);
    parent.removeChildComponent (overlay.get());
    overlay.reset();
    std::atomic<bool> later { false }; // posted after the removal, so it runs after it
    juce::MessageManager::callAsync ([&later] { later = true; });
    ASSERT_TRUE (pumpUntil ([&] { return later.load(); }));
    EXPECT_EQ (eq.getNumFilterBands(), 1);
}

TEST_F (OverlayRig, ABandAddedElsewhereIsSelectedAndHoldsItsHandlesUntilTheNextRelease)
{
    RecordingOverlayListener listener;
    overlay->addListener (&listener);
    eq.addFilterBand (200.0, 0.0);
    eq.addFilterBand (2000.0, 6.0);

    ASSERT_EQ (overlay->getNumHandles(), 2);
    EXPECT_EQ (overlay->getSelectedDragger(), 1) << "the new list's last handle";
    EXPECT_TRUE (overlay->getHandle (1)->isSelected());
    EXPECT_FALSE (overlay->getHandle (0)->isSelected());
    EXPECT_EQ (listener.selected.getLast(), 1);
    // Placed when added, although selected.
    EXPECT_EQ (handleCentre (1), overlay->getBandPosition (1));

    const auto before = handleCentre (0);
    eq.setAttribute (attribute (0, CurveEq::Freq), 5000.0f, juce::dontSendNotification);
    eq.sendSynchronousChangeMessage();
    EXPECT_EQ (handleCentre (0), before);

    overlay->mouseUp (releaseOn (*overlay));
    EXPECT_EQ (overlay->getSelectedDragger(), -1);
    eq.sendSynchronousChangeMessage();
    EXPECT_EQ (handleCentre (0), overlay->getBandPosition (0));
    EXPECT_NE (handleCentre (0), before);

    // Removed elsewhere: the handles follow the list.
    eq.removeFilterBand (0);
    EXPECT_EQ (overlay->getNumHandles(), 1);
    EXPECT_EQ (overlay->getGraph().getNumBands(), 1);
    EXPECT_TRUE (listener.removed.isEmpty()) << "only removals through the overlay are told";

    // An index outside the list removes nothing and still sends the change message.
    CountingListener counter;
    eq.addChangeListener (&counter);
    eq.removeFilterBand (5);
    eq.removeFilterBand (-1);
    EXPECT_EQ (counter.calls, 2);
    EXPECT_EQ (eq.getNumFilterBands(), 1);
    eq.removeChangeListener (&counter);
    overlay->removeListener (&listener);
}

TEST_F (OverlayRig, TheGraphAndSpectrumFillTheOverlayLessItsMargin)
{
    struct Case { int w, h; juce::Rectangle<int> expected; };
    for (auto c : { Case { 100, 100, { 12, 12, 76, 76 } }, Case { 20, 20, { 12, 12, 0, 0 } }, Case { 500, 300, { 12, 12, 476, 276 } } })
    {
        overlay->setSize (c.w, c.h);
        EXPECT_EQ (overlay->getGraph().getBounds(), c.expected) << c.w;
        EXPECT_EQ (overlay->getSpectrum().getBounds(), c.expected) << c.w;
    }

    // The spectrum's bins use the graph's axis.
    EXPECT_FLOAT_EQ (overlay->getSpectrum().frequencyToX (1000.0f), overlay->getGraph().xForFrequency (1000.0f));
    bool clicks = true, childClicks = true;
    overlay->getGraph().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

/** White noise, both channels alike. */
StereoSignal noise (int numSamples, int seed)
{
    juce::Random r (seed);
    auto s = silence (numSamples);
    for (size_t i = 0; i < s[0].size(); ++i)
        s[0][i] = s[1][i] = r.nextFloat() - 0.5f;
    return s;
}

TEST_F (OverlayRig, ThreeBandsOverTheSpectrumScreenshot)
{
    eq.getAnalyserBuffer().setRequestedSize (CurveEq::analyserSize);
    eq.getAnalyserBuffer().handleAsyncUpdate();
    eq.addFilterBand (120.0, 9.0);
    eq.addFilterBand (1500.0, -12.0);
    eq.addFilterBand (8000.0, 6.0);
    eq.setAttribute (attribute (0, CurveEq::Type), (float) StaticBiquadSubType::LowShelf, juce::dontSendNotification);
    overlay->mouseUp (releaseOn (*overlay));
    eq.sendSynchronousChangeMessage();

    overlay->setColour (FilterDragOverlay::bgColour, juce::Colour (0xff1d1f22));
    overlay->setColour (FilterDragOverlay::dragColour, juce::Colour (0xff3d9bd8));
    overlay->getGraph().setColour (FilterGraph::fillColour, juce::Colour (0x33ffffff));
    overlay->getGraph().setColour (FilterGraph::lineColour, juce::Colour (0xffe0e0e0));
    overlay->getSpectrum().setColour (FFTDisplayBase::fillColourId, juce::Colour (0x50ff8c00));

    for (int i = 0; i < 6; ++i)
    {
        rig.process (noise (4096, i), 512);
        overlay->timerCallback();
        ScopedWindow::pump (20);
    }

    const auto withSpectrum = overlay->createComponentSnapshot (overlay->getLocalBounds());
    EXPECT_TRUE (window->saveScreenshot (screenshotFile ("FilterDragOverlay")));

    // Each handle sits on its band in the handle colour.
    for (int b = 0; b < 3; ++b)
    {
        const auto centre = handleCentre (b);
        const auto c = withSpectrum.getPixelAt (centre.x, centre.y);
        EXPECT_GT (c.getBlue(), c.getRed() + 40) << b;
    }

    // Bypassed, the spectrum is not drawn: the low part of the graph loses its orange.
    eq.setBypassed (true);
    const auto bypassed = overlay->createComponentSnapshot (overlay->getLocalBounds());
    int changed = 0;
    for (int y = 200; y < 286; y += 2)
        for (int x = 40; x < 480; x += 4)
            changed += withSpectrum.getPixelAt (x, y) != bypassed.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 100);
    eq.setBypassed (false);
}

// --------------------------------------------------------------------------------- threads

/** The magnitude of a response at a frequency (a direct Fourier sum). */
double magnitudeAt (const std::vector<float>& response, double frequency, double rate)
{
    std::complex<double> sum;
    for (size_t n = 0; n < response.size(); ++n)
        sum += (double) response[n] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * (double) n / rate);
    return std::abs (sum);
}

TEST_F (OverlayRig, BandEditsWhileTheAudioThreadRendersLeaveTheSoundTheOverlayShows)
{
    MenuPicker picker;
    PopupMenus::ScopedHandler scope (picker);

    std::atomic<bool> stop { false };
    std::atomic<int> rendered { 0 }, skipped { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        juce::AudioSampleBuffer buffer (2, 256);
        juce::Random r (1);
        while (! stop.load())
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, r.nextFloat() - 0.5f);

            // As the engine's callback: never wait for an edit, skip the block instead.
            if (rig.mc.getLock().tryEnter())
            {
                rig.processBlock (buffer);
                rig.mc.getLock().exit();
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            finite = false;
                ++rendered;
            }
            else
            {
                ++skipped;
                std::this_thread::yield();
            }
        }
    });

    // Each edit waits until the audio thread has rendered a few more blocks, so edits and blocks
    // interleave however the machine schedules them.
    auto letItRender = [&]
    {
        const int target = rendered.load() + 3;
        const auto end = juce::Time::getMillisecondCounter() + 5000;
        while (rendered.load() < target && juce::Time::getMillisecondCounter() < end)
            std::this_thread::yield();
    };

    juce::Random r (7);
    for (int step = 0; step < 120; ++step)
    {
        const int bands = eq.getNumFilterBands();
        const int what = r.nextInt (10);

        if (bands < 6 && what < 5)
        {
            mouse.click (*overlay, { 20 + r.nextInt (460), 20 + r.nextInt (260) });
        }
        else if (bands > 0 && what < 8)
        {
            overlay->removeFilter (r.nextInt (bands));
        }
        else if (bands > 0 && what == 8)
        {
            picker.pick = "REMOVE BAND";
            mouse.click (parent, handleCentre (r.nextInt (bands)), true);
            pumpUntil ([&] { return eq.getNumFilterBands() == bands - 1; });
        }
        else if (bands > 0)
        {
            picker.pick = "REMOVE ALL";
            mouse.click (*overlay, { 495, 296 }, true);
        }

        ASSERT_EQ (overlay->getNumHandles(), eq.getNumFilterBands()) << step;
        ASSERT_EQ (overlay->getGraph().getNumBands(), eq.getNumFilterBands()) << step;
        letItRender();
    }

    // End with three bands of different shapes.
    picker.pick = "REMOVE ALL";
    mouse.click (*overlay, { 495, 296 }, true);
    mouse.click (*overlay, { 100, 60 });
    mouse.click (*overlay, { 260, 230 });
    mouse.click (*overlay, { 420, 100 });
    picker.pick = "LOW SHELF";
    mouse.click (parent, handleCentre (0), true);
    letItRender();

    stop = true;
    audio.join();
    EXPECT_GT (rendered.load(), 360);
    EXPECT_TRUE (finite.load());
    ASSERT_EQ (eq.getNumFilterBands(), 3);

    // Settled (the ramps are 15 ms), the equaliser's impulse response has the curve's magnitudes.
    rig.process (silence (44100), 512);
    overlay->updateCoefficients();
    auto impulse = silence (16384);
    impulse[0][0] = impulse[1][0] = 1.0f;
    const auto out = rig.process (impulse, 512);

    for (double f : { 40.0, 100.0, 300.0, 700.0, 1500.0, 3000.0, 6000.0, 12000.0 })
    {
        const double heard = juce::Decibels::gainToDecibels (magnitudeAt (out[0], f, 44100.0), -200.0);
        const double shown = FilterGraph::toDecibels (overlay->getGraph().getMagnitude (f, true));
        EXPECT_NEAR (heard, shown, 0.05) << f;
    }
}

TEST_F (OverlayRig, RestoresOnAnotherThreadEvery20msWhileTheOverlayPaintsAndTheAudioRenders)
{
    // A user preset restores the equaliser on the loading thread while its overlay is on screen:
    // the old bands may still be read by the painting, so whoever holds one last deletes it.
    // Meant for the sanitizer builds as well, where a use after free or a race fails.
    std::vector<juce::ValueTree> states;

    for (int bands : { 0, 1, 3, 6, 2 })
    {
        while (eq.getNumFilterBands() > 0)
            eq.removeFilterBand (0);

        for (int b = 0; b < bands; ++b)
            eq.addFilterBand (100.0 * (b + 1), (double) (b * 3 - 6));

        states.push_back (eq.exportAsValueTree());
    }

    const int numRestores = (int) (ovra::test::soakSeconds (3.0) * 50.0); // OVRA_SOAK_SECONDS for longer
    std::atomic<bool> done { false };
    std::atomic<int> rendered { 0 };

    std::thread loading ([&]
    {
        for (int i = 0; i < numRestores; ++i)
        {
            eq.restoreFromValueTree (states[(size_t) i % states.size()]);
            juce::Thread::sleep (20);
        }

        done = true;
    });

    std::thread audio ([&]
    {
        juce::AudioSampleBuffer buffer (2, 256);

        while (! done.load())
        {
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);

            if (rig.mc.getLock().tryEnter())
            {
                rig.processBlock (buffer);
                rig.mc.getLock().exit();
                ++rendered;
            }

            std::this_thread::yield();
        }
    });

    int paints = 0;

    while (! done.load())
    {
        // What the message thread does with the equaliser on screen: the handles follow the
        // list, the curve reads every band, the panel's picture is drawn.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        overlay->updateCoefficients();
        overlay->getGraph().getMagnitude (1000.0, true);

        for (int b = 0; b < eq.getNumFilterBands() + 1; ++b)
            eq.getAttribute (attribute (b, CurveEq::Freq));

        juce::Image image (juce::Image::ARGB, 500, 300, true);
        juce::Graphics g (image);
        parent.paintEntireComponent (g, false);
        ++paints;
    }

    loading.join();
    audio.join();
    EXPECT_GT (paints, 0);
    EXPECT_GT (rendered.load(), 0);

    ASSERT_TRUE (pumpUntil ([&] { return overlay->getNumHandles() == eq.getNumFilterBands(); }));
    EXPECT_EQ (eq.getNumFilterBands(), states[(size_t) (numRestores - 1) % states.size()].getProperty ("NumFilters").operator int());
}

} // namespace FilterDragOverlayGuiTest
