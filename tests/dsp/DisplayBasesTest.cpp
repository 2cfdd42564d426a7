// The spectrum and waveform drawing over an analyser ring, painted into images.

#include "dsp/display/FFTDisplayBase.h"
#include "dsp/display/OscilloscopeBase.h"

#include <gtest/gtest.h>

#include <cmath>

namespace DisplayBasesTest
{
using namespace ovra;

constexpr double sampleRate = 44100.0;

/** Black background, white fill and outline. */
juce::Colour colourFor (int id)
{
    return id == 12 ? juce::Colours::black : (id == 13 || id == 14 ? juce::Colours::white : juce::Colours::red);
}

struct Spectrum : FFTDisplayBase
{
    using FFTDisplayBase::FFTDisplayBase;
    juce::Colour getDisplayColour (int id) const override { return colourFor (id); }
    double getSampleRate() const override { return sampleRate; }
};

struct Scope : OscilloscopeBase
{
    using OscilloscopeBase::OscilloscopeBase;
    juce::Colour getDisplayColour (int id) const override { return colourFor (id); }
};

/** A ring of 8192 samples that has wrapped, holding left and right from the two functions. */
template <typename Left, typename Right>
void fill (AnalyserRingBuffer& ring, Left left, Right right)
{
    ring.setRequestedSize (8192);
    ring.handleAsyncUpdate();

    juce::AudioBuffer<float> block (2, 11000);
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        block.setSample (0, i, left (i));
        block.setSample (1, i, right (i));
    }

    ring.pushSamples (block, 0, 8192);
    ring.pushSamples (block, 8192, 2808);
}

bool painted (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness() > 0.5f;
}

/** The highest painted row of a column (the image height when nothing is painted). */
int topOfColumn (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (painted (image, x, y))
            return y;

    return image.getHeight();
}

bool untouched (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

TEST (FFTDisplayBase, SinePeaksAtItsFrequency)
{
    for (float hz : { 1000.0f, 5000.0f })
    {
        for (int window : { 0, 1, 2, 3 })
        {
            AnalyserRingBuffer ring;
            auto sine = [hz] (int i) { return 0.5f * std::sin (juce::MathConstants<float>::twoPi * hz * (float) i / (float) sampleRate); };
            fill (ring, sine, sine);

            Spectrum display (&ring);
            display.windowType = window;
            juce::Image image (juce::Image::ARGB, 600, 200, true);
            {
                juce::Graphics g (image);
                display.drawSpectrum (g);
            }

            int peakX = 0;
            for (int x = 1; x < image.getWidth(); ++x)
                if (topOfColumn (image, x) < topOfColumn (image, peakX))
                    peakX = x;

            const float expectedX = FFTDisplayBase::getDefaultXForFrequency (hz, sampleRate, image.getBounds().toFloat());
            EXPECT_NEAR ((float) peakX, expectedX, 3.0f) << hz << " Hz, window " << window;

            // Amplitude 0.5 is -6 dB: about 1/15 of the height below the top.
            EXPECT_NEAR (topOfColumn (image, peakX), 200 * 6 / 90, 4) << hz << " Hz, window " << window;
        }
    }
}

TEST (FFTDisplayBase, MappingsReplaceTheOwnOnes)
{
    AnalyserRingBuffer ring;
    auto sine = [] (int i) { return std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / (float) sampleRate); };
    fill (ring, sine, sine);

    Spectrum display (&ring);
    display.frequencyToX = [] (float hz) { return hz / 100.0f; }; // linear: 1 kHz at x 10
    display.gainToY = [] (float gain) { return 100.0f - 100.0f * gain; };

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        display.drawSpectrum (g);
    }

    int peakX = 0;
    for (int x = 1; x < image.getWidth(); ++x)
        if (topOfColumn (image, x) < topOfColumn (image, peakX))
            peakX = x;

    EXPECT_NEAR (peakX, 10, 1);
    EXPECT_LE (topOfColumn (image, peakX), 3);
}

TEST (DisplayBases, NothingIsPaintedWhileTheRingIsInUse)
{
    AnalyserRingBuffer ring;
    auto sine = [] (int i) { return std::sin ((float) i * 0.1f); };
    fill (ring, sine, sine);

    Spectrum spectrum (&ring);
    Scope scope (&ring);
    juce::Image image (juce::Image::ARGB, 100, 100, true);

    {
        const AnalyserRingBuffer::ScopedReader holder (ring); // someone else is inside
        ASSERT_TRUE (holder.canRead());
        juce::Graphics g (image);
        spectrum.drawSpectrum (g);
        scope.drawWaveform (g);
    }

    EXPECT_TRUE (untouched (image));

    // Free again: both paint.
    for (int which = 0; which < 2; ++which)
    {
        juce::Image free (juce::Image::ARGB, 100, 100, true);
        {
            juce::Graphics g (free);
            if (which == 0)
                spectrum.drawSpectrum (g);
            else
                scope.drawWaveform (g);
        }
        EXPECT_FALSE (untouched (free)) << which;
    }
}

TEST (OscilloscopeBase, ChannelsPaintAroundTheirCentreLines)
{
    AnalyserRingBuffer ring;
    fill (ring, [] (int) { return 0.5f; }, [] (int) { return -0.5f; });

    Scope scope (&ring);
    juce::Image image (juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g (image);
        scope.drawWaveform (g);
    }

    // Left: centre at y 50, +0.5 reaches y 25. Right: centre at y 150, -0.5 reaches y 175.
    for (int x : { 5, 100, 195 })
    {
        EXPECT_TRUE (painted (image, x, 35)) << x;
        EXPECT_FALSE (painted (image, x, 65)) << x;
        EXPECT_FALSE (painted (image, x, 15)) << x;
        EXPECT_TRUE (painted (image, x, 165)) << x;
        EXPECT_FALSE (painted (image, x, 135)) << x;
        EXPECT_FALSE (painted (image, x, 185)) << x;
    }
}

} // namespace DisplayBasesTest
