// The tooltip bar inside a window that shows modal popups, driven by the mouse and by its ticks:
// what it shows and when, checked by its state and by its pixels, and a picture of the interface
// components for a person to look at.
#include "tests/ui/widgets/WidgetTestHelpers.h"

#include "scripting/components/controls/ImageComponentWithMouseCallback.h"
#include "scripting/components/controls/MultilineLabel.h"
#include "scripting/components/controls/TooltipBar.h"
#include "ui/windows/ModalBaseWindow.h"

#include <gtest/gtest.h>

namespace TooltipBarGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** A component that is a TooltipClient without being a SettableTooltipClient. */
struct Described : public juce::Component,
                   public juce::TooltipClient
{
    juce::String getTooltip() override { return tooltip; }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff505050)); }
    juce::String tooltip;
};

/** A window with a component with a tooltip, one with an empty tooltip, a plain one and the bar
    along the bottom. Its ticks are run by hand. */
template <class Base>
struct Window : public Base
{
    Window()
    {
        for (auto* c : { static_cast<juce::Component*> (&withTip), static_cast<juce::Component*> (&emptyTip), &plain })
            this->addAndMakeVisible (c);

        this->addAndMakeVisible (bar);
        withTip.tooltip = "Filter cutoff";
        withTip.setBounds (10, 10, 80, 40);
        emptyTip.setBounds (100, 10, 80, 40);
        plain.setBounds (190, 10, 80, 40);
        bar.setBounds (0, 66, 300, 24);
        this->setSize (300, 90);

        EXPECT_TRUE (bar.isTimerRunning());
        EXPECT_EQ (bar.getTimerInterval(), TooltipBar::tickMilliseconds);
        bar.stopTimer();
    }

    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            bar.timerCallback();
    }

    Described withTip, emptyTip;
    juce::Component plain;
    TooltipBar bar;
};

struct ModalWindow : public juce::Component,
                     public ModalBaseWindow
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};

struct PlainWindow : public juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff202020)); }
};

TEST (TooltipBar, ShowsAtOnceKeepsTwentyTicksAndFadesOverTen)
{
    Window<ModalWindow> w;
    ScopedWindow shown (w, 300, 90);
    MouseDriver mouse (w);
    EXPECT_TRUE (w.bar.getCurrentText().isEmpty());

    mouse.hover (w.withTip, { 40, 20 });
    w.ticks (1);
    EXPECT_EQ (w.bar.getCurrentText(), "Filter cutoff");
    EXPECT_FLOAT_EQ (w.bar.getAlpha(), TooltipBar::fullAlpha);
    EXPECT_FALSE (w.bar.isFading());

    // Staying on it keeps it at full strength.
    w.ticks (50);
    EXPECT_FLOAT_EQ (w.bar.getAlpha(), TooltipBar::fullAlpha);

    // Leaving: the first tick starts the fade at full strength, 20 more keep it full, the next
    // 10 fade it and the last of those removes it.
    mouse.hover (w.plain, { 40, 20 });
    w.ticks (1);
    EXPECT_TRUE (w.bar.isFading());

    for (int tick = 1; tick <= 30; ++tick)
    {
        SCOPED_TRACE (tick);
        w.ticks (1);

        if (tick <= 20)
        {
            EXPECT_GE (w.bar.getAlpha(), 1.0f);
        }
        else if (tick < 30)
        {
            EXPECT_NEAR (w.bar.getAlpha(), (float) (30 - tick) / 10.0f, 1.0e-6f);
        }

        EXPECT_EQ (w.bar.getCurrentText().isEmpty(), tick == 30);
    }

    EXPECT_FALSE (w.bar.isFading());

    // With no text the fade restarts, invisibly.
    w.ticks (1);
    EXPECT_TRUE (w.bar.isFading());
    EXPECT_TRUE (w.bar.getCurrentText().isEmpty());

    // An empty tooltip fades like a component without one; back on the tooltip it is shown at
    // once at full strength.
    mouse.hover (w.withTip, { 40, 20 });
    w.ticks (1);
    mouse.hover (w.emptyTip, { 40, 20 });
    w.ticks (25);
    EXPECT_TRUE (w.bar.isFading());
    EXPECT_LT (w.bar.getAlpha(), 1.0f);
    EXPECT_EQ (w.bar.getCurrentText(), "Filter cutoff");
    mouse.hover (w.withTip, { 40, 20 });
    w.ticks (1);
    EXPECT_FLOAT_EQ (w.bar.getAlpha(), TooltipBar::fullAlpha);
    EXPECT_FALSE (w.bar.isFading());

    // The mouse outside the window leaves the bar as it is.
    Described elsewhere;
    elsewhere.tooltip = "Elsewhere";
    ScopedWindow other (elsewhere, 80, 40);
    MouseDriver otherMouse (elsewhere);
    otherMouse.hover (elsewhere, { 20, 20 });
    w.ticks (40);
    EXPECT_EQ (w.bar.getCurrentText(), "Filter cutoff");
    EXPECT_FLOAT_EQ (w.bar.getAlpha(), TooltipBar::fullAlpha);
}

TEST (TooltipBar, OutsideAModalWindowNothingChanges)
{
    Window<PlainWindow> w;
    ScopedWindow shown (w, 300, 90);
    MouseDriver mouse (w);

    mouse.hover (w.withTip, { 40, 20 });
    w.ticks (5);
    EXPECT_TRUE (w.bar.getCurrentText().isEmpty());

    w.bar.setNewText ("Kept");
    mouse.hover (w.plain, { 40, 20 });
    w.ticks (60);
    EXPECT_EQ (w.bar.getCurrentText(), "Kept");
    EXPECT_FALSE (w.bar.isFading());
}

/** The bar painted over transparency. */
juce::Image paintBar (TooltipBar& bar)
{
    juce::Image out (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
    juce::Graphics g (out);
    bar.paint (g);
    return out;
}

/** Whether a column range holds a pixel brighter than the background. */
bool hasInk (const juce::Image& image, int left, int right)
{
    for (int x = left; x < right; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                return true;

    return false;
}

TEST (TooltipBar, PaintsBackgroundIconAndTextFaded)
{
    TooltipBar bar;
    bar.stopTimer();
    bar.setSize (300, 24);

    EXPECT_EQ (paintBar (bar).getPixelAt (150, 12).getARGB(), 0u) << "nothing without text";

    bar.setNewText ("Resonance");
    auto full = paintBar (bar);
    const juce::Colour background (0xff383838);
    EXPECT_EQ (full.getPixelAt (295, 2), background);

    // The icon in (4, 4, 16, 16): the ring and the stem in the faint icon colour, the hole
    // between them plain background.
    const auto iconColour = background.overlaidWith (juce::Colour (0x33ffffff));
    EXPECT_NEAR (full.getPixelAt (12, 4).getBrightness(), iconColour.getBrightness(), 0.03f);
    EXPECT_NEAR (full.getPixelAt (12, 14).getBrightness(), iconColour.getBrightness(), 0.03f);
    EXPECT_EQ (full.getPixelAt (8, 12), background);

    // The text starts at 28 and is drawn in the bright text colour.
    EXPECT_FALSE (hasInk (full, 0, 28));
    EXPECT_TRUE (hasInk (full, 28, 120));

    // Without the icon it starts at 4.
    bar.setShowInfoIcon (false);
    const auto noIcon = paintBar (bar);
    EXPECT_TRUE (hasInk (noIcon, 4, 12));
    EXPECT_EQ (noIcon.getPixelAt (12, 4), background);
    bar.setShowInfoIcon (true);

    // Half way through the fade everything is drawn at half strength.
    bar.fadeOut();
    for (int i = 0; i < 25; ++i)
        bar.fadeOut();
    EXPECT_NEAR (bar.getAlpha(), 0.5f, 1.0e-6f);
    const auto half = paintBar (bar);
    EXPECT_EQ (half.getPixelAt (295, 2).getAlpha(), 128);
}

TEST (TooltipBar, PictureOfTheInterfaceComponents)
{
    ModalWindow w;
    w.setSize (320, 150);

    juce::Image strip (juce::Image::ARGB, 64, 640, true);
    {
        juce::Graphics g (strip);
        for (int frame = 0; frame < 10; ++frame)
        {
            g.setColour (juce::Colour::fromHSV ((float) frame / 10.0f, 0.7f, 0.9f, 1.0f));
            g.fillEllipse (8.0f, (float) frame * 64.0f + 8.0f, 48.0f, 48.0f);
        }
    }

    ImageComponentWithMouseCallback image;
    image.setImage (strip);
    image.setOffset (3 * 64);
    image.setBounds (10, 10, 64, 64);
    w.addAndMakeVisible (image);

    MultilineLabel password ("Password");
    password.setText ("secret", juce::dontSendNotification);
    password.setPasswordMode (true);
    password.setColour (juce::Label::backgroundColourId, juce::Colour (0xff101010));
    password.setColour (juce::Label::textColourId, juce::Colours::white);
    password.setColour (juce::Label::outlineColourId, juce::Colour (0xff606060));
    password.setBounds (90, 24, 200, 32);
    password.setTooltip ("The password stays hidden");
    w.addAndMakeVisible (password);

    TooltipBar bar;
    bar.stopTimer();
    bar.setBounds (0, 120, 320, 30);
    w.addAndMakeVisible (bar);

    ScopedWindow shown (w, 320, 150);
    MouseDriver mouse (w);
    mouse.hover (password, { 30, 10 });
    bar.timerCallback();
    EXPECT_EQ (bar.getCurrentText(), "The password stays hidden");
    ScopedWindow::pump (50);
    EXPECT_TRUE (shown.saveScreenshot (screenshotFile ("interface-components")));
}
} // namespace TooltipBarGuiTest
