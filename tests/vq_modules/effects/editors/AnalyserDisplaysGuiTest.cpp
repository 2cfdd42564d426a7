// The analyser effect's spectrum and oscilloscope displays over a running effect: the spectrum's
// peak at the x of its sine, the trace of the signal, the background alone once the effect is
// gone, and the state they start with.
#include "tests/vq_modules/effects/EffectTestRig.h"

#include "vq_modules/effects/AnalyserEffect.h"
#include "vq_modules/effects/GainEffect.h"
#include "vq_modules/effects/editors/FFTDisplay.h"
#include "vq_modules/effects/editors/Oscilloscope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace AnalyserDisplaysGuiTest
{
using namespace ovra;
using namespace ovra::test;

/** The "AudioAnalyser" panel's colours: black background, white drawing, dark red grid. */
class Panel : public juce::Component,
              public AudioAnalyserComponent::StyleSource
{
public:
    // The colours are chosen so that white() can tell the drawing from the rest: the dark red grid
    // and the green default both fail its test, so an unexpected colour request does not count as
    // drawing.
    juce::Colour getStyleColour (int which) const override
    {
        switch (which)
        {
            case bgColourId: return juce::Colours::black;
            case itemColour1Id: return juce::Colours::white;
            case itemColour2Id: return juce::Colour (0xff400000);
            default: return juce::Colours::green;
        }
    }
};

// Green and blue must both exceed 128. Antialiased edges of the white drawing still count when
// bright enough, while the grid, which has only red, does not.
bool white (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    return c.getBlue() > 128 && c.getGreen() > 128;
}

// Scans downwards from y = 0, so a smaller result means a higher peak. A column without drawing
// returns the image height, which compares as lower than any drawn one.
int topOfColumn (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (white (image, x, y))
            return y;
    return image.getHeight();
}

// Renders the component and its children into a cleared image directly, so no window is needed and
// the pixels can be read at once.
juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** An analyser effect that has run 12,000 samples of a 1 kHz sine at amplitude 0.5. */
struct RunningAnalyser
{
    // The members are already initialised when this body runs, so the effect is in the rig before
    // the signal is processed. Both channels carry the same sine, about 272 ms of it at 44100 Hz.
    RunningAnalyser()
    {
        auto in = silence (12000);
        for (auto& channel : in)
            for (size_t i = 0; i < channel.size(); ++i)
                channel[i] = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 44100.0f);
        rig.process (in, 512);
    }

    EffectRig rig;
    // Declared after rig because its initialiser adds the effect to it.
    AnalyserEffect& fx = rig.add<AnalyserEffect>();
};

TEST (AnalyserDisplays, ARunningAnalyserShowsItsSineAsSpectrumAndTrace)
{
    RunningAnalyser a;
    Panel panel;
    FFTDisplay spectrum (&a.fx);
    Oscilloscope scope (&a.fx);
    panel.setSize (400, 200);
    for (auto* c : { (juce::Component*) &spectrum, (juce::Component*) &scope })
    {
        // The displays take their colours from the panel around them, so they must be its children
        // before they are painted.
        panel.addAndMakeVisible (c);
        c->setBounds (panel.getLocalBounds());
    }

    EXPECT_EQ (spectrum.getSampleRate(), 44100.0);

    auto image = paint (spectrum);
    // Finds the column whose drawing reaches highest, leaving out column 0. The strict comparison
    // keeps the leftmost of equal columns, and the tolerance of 3 pixels below leaves room for a
    // flat top.
    int peakX = 1;
    for (int x = 1; x < image.getWidth(); ++x)
        if (topOfColumn (image, x) < topOfColumn (image, peakX))
            peakX = x;
    const float expectedX = FFTDisplayBase::getXForFrequency (1000.0f, AnalyserEffect::defaultBufferSize, 44100.0, (float) image.getWidth());
    EXPECT_NEAR ((float) peakX, expectedX, 3.0f);
    // Far from the sine (100 Hz, 10 kHz) the spectrum lies much lower.
    for (float hz : { 100.0f, 10000.0f })
    {
        const int x = (int) FFTDisplayBase::getXForFrequency (hz, AnalyserEffect::defaultBufferSize, 44100.0, (float) image.getWidth()) + 2;
        // y grows downwards, so a greater top means a lower level: at least 41 of the 200 pixels
        // below the peak.
        EXPECT_GT (topOfColumn (image, x), topOfColumn (image, peakX) + 40) << hz;
    }

    // The trace: amplitude 0.5 fills the middle half of each channel's half.
    auto trace = paint (scope);
    // Each channel has 100 of the 200 pixels, centred on y = 50 and y = 150. Amplitude 0.5 reaches
    // 25 pixels either way, so the trace covers 25 to 75 and 125 to 175. Rows 30, 70 and 130 lie
    // inside, 20, 80 and 120 outside. One column is white at both 30 and 70, so it spans the
    // wave's swing and not a single sample.
    for (int x : { 50, 200, 350 })
    {
        EXPECT_TRUE (white (trace, x, 30)) << x;
        EXPECT_TRUE (white (trace, x, 70)) << x;
        EXPECT_FALSE (white (trace, x, 20)) << x;
        EXPECT_FALSE (white (trace, x, 80)) << x;
        EXPECT_TRUE (white (trace, x, 130)) << x;
        EXPECT_FALSE (white (trace, x, 120)) << x;
    }
    EXPECT_EQ (trace.getPixelAt (5, 2), juce::Colour (juce::Colours::black));
}

TEST (AnalyserDisplays, WithoutAnAnalyserTheyPaintTheirBackgroundOnly)
{
    RunningAnalyser a;
    auto& gain = a.rig.add<GainEffect> ("gain");
    FFTDisplay spectrum (&a.fx);
    Oscilloscope scope (&a.fx);
    // A live effect of another type must be treated like a missing one.
    FFTDisplay wrongType (&gain);

    for (auto* c : { (AudioAnalyserComponent*) &spectrum, (AudioAnalyserComponent*) &scope, (AudioAnalyserComponent*) &wrongType })
    {
        c->setSize (100, 60);
        // There is no panel here, so the background comes from the colour set on the component
        // itself.
        c->setColour (AudioAnalyserComponent::bgColour, juce::Colour (0xff102030));
    }

    // Deletes the effect while the displays still refer to it. They must notice by themselves, and
    // a.fx must not be used from here on.
    a.rig.chain().getHandler()->remove (&a.fx, true);
    EXPECT_EQ (spectrum.getAnalyser(), nullptr);
    EXPECT_EQ (spectrum.getSampleRate(), 0.0);

    for (auto* c : { (juce::Component*) &spectrum, (juce::Component*) &scope, (juce::Component*) &wrongType })
    {
        auto image = paint (*c);
        // Samples a grid of every seventh pixel. A single pixel of another colour means that
        // something was drawn over the background.
        for (int y = 0; y < image.getHeight(); y += 7)
            for (int x = 0; x < image.getWidth(); x += 7)
                ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0xff102030)) << x << " " << y;
    }
}

TEST (AnalyserDisplays, TheyStartTransparentWithTheirThirtyMillisecondRepaint)
{
    RunningAnalyser a;
    FFTDisplay spectrum (&a.fx);
    Oscilloscope scope (&a.fx);

    for (auto* c : { (AudioAnalyserComponent*) &spectrum, (AudioAnalyserComponent*) &scope })
    {
        // The timer already runs after construction, before the display has a size or a parent.
        EXPECT_TRUE (c->isTimerRunning());
        EXPECT_EQ (c->getTimerInterval(), 30);
        EXPECT_EQ (c->findColour (AudioAnalyserComponent::bgColour), juce::Colour (0x00000000));
        EXPECT_EQ (c->getDisplayColour (13), juce::Colour (0xff555555)); // no panel around it
        EXPECT_EQ (c->getAnalyser(), &a.fx);
    }
}

} // namespace AnalyserDisplaysGuiTest
