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

/** A ring of size samples that has wrapped, holding left and right from the two functions. */
template <typename Left, typename Right>
void fill (AnalyserRingBuffer& ring, Left left, Right right, int size = 8192)
{
    ring.setRequestedSize (size);
    ring.handleAsyncUpdate();

    const int total = size + size / 3 + 7;
    juce::AudioBuffer<float> block (2, total);
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        block.setSample (0, i, left (i));
        block.setSample (1, i, right (i));
    }

    ring.pushSamples (block, 0, size);
    ring.pushSamples (block, size, total - size);
}

bool painted (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness() > 0.5f;
}

/** The highest row of a column painted in the fill colour (the image height when there is none). */
int topOfColumn (const juce::Image& image, int x)
{
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y) == juce::Colour (juce::Colours::white))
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

/** Fill white, grid lines green, background black. */
struct GridSpectrum : FFTDisplayBase
{
    using FFTDisplayBase::FFTDisplayBase;
    juce::Colour getDisplayColour (int id) const override
    {
        return id == 12 ? juce::Colours::black : (id == 13 ? juce::Colours::white : juce::Colour (0xff00ff00));
    }
    double getSampleRate() const override { return rate; }
    double rate = sampleRate;
};

juce::Image paintSpectrum (FFTDisplayBase& display, int w = 600, int h = 200)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    display.drawSpectrum (g);
    return image;
}

float sineAt (float hz, int i, float gain = 1.0f)
{
    return gain * std::sin (juce::MathConstants<float>::twoPi * hz * (float) i / (float) sampleRate);
}

int peakColumn (const juce::Image& image)
{
    int peakX = 1;
    for (int x = 1; x < image.getWidth(); ++x)
        if (topOfColumn (image, x) < topOfColumn (image, peakX))
            peakX = x;
    return peakX;
}

TEST (FFTDisplayBase, TheAxisStartsAtTheTenHertzEntry)
{
    EXPECT_EQ (FFTDisplayBase::getFirstEntry (4096, 44100.0), 2);
    EXPECT_EQ (FFTDisplayBase::getFirstEntry (32768, 44100.0), 15);
    // B = round (log10 (2) / log10 (4096) x 600) = 50 pushes the first entry B^2 / W right of
    // the edge; the size itself would be at the right edge.
    EXPECT_NEAR (FFTDisplayBase::getXForEntry (2.0f, 4096, 44100.0, 600.0f), 50.0f * 50.0f / 600.0f, 1.0e-3f);
    EXPECT_NEAR (FFTDisplayBase::getXForEntry (4096.0f, 4096, 44100.0, 600.0f), 600.0f, 1.0e-3f);

    struct Level { float gain; float value; };
    for (auto c : { Level { 1.0f, 1.0f }, Level { 4.0f, 1.0f }, Level { 0.0f, 0.0f }, Level { 1.0e-6f, 0.0f },
                    Level { 0.031622777f, std::pow (1.0f - 30.0f / 90.0f, 0.707f) } })
        EXPECT_NEAR (FFTDisplayBase::getDefaultValueForGain (c.gain), c.value, 1.0e-4f) << c.gain;
}

TEST (FFTDisplayBase, ASinePeaksAtItsFrequencyOverTheDecadeGrid)
{
    for (int window : { 0, 1, 2, 3 })
    {
        AnalyserRingBuffer ring;
        fill (ring, [] (int i) { return sineAt (1000.0f, i); }, [] (int i) { return sineAt (1000.0f, i); }, 4096);

        GridSpectrum display (&ring);
        display.windowType = window;
        const auto image = paintSpectrum (display);

        const float expectedX = FFTDisplayBase::getXForFrequency (1000.0f, 4096, sampleRate, 600.0f);
        EXPECT_NEAR ((float) peakColumn (image), expectedX, 3.0f) << "window " << window;
        EXPECT_LT (topOfColumn (image, peakColumn (image)), 100) << "window " << window;

        // Grid lines one pixel wide at the first entries of 100 Hz, 1 kHz and 10 kHz, and nowhere else.
        juce::Array<int> lines;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, 1) == juce::Colour (0xff00ff00))
                lines.add (x);

        ASSERT_EQ (lines.size(), 3) << "window " << window;
        for (int k = 0; k < 3; ++k)
        {
            const float hz = 100.0f * std::pow (10.0f, (float) k);
            int entry = (int) std::ceil (hz / 22050.0f * 4096.0f);
            entry += entry % 2; // the entries drawn are even
            EXPECT_EQ (lines[k], (int) FFTDisplayBase::getXForEntry ((float) entry, 4096, sampleRate, 600.0f)) << hz;
        }
    }
}

TEST (FFTDisplayBase, AfterTheSignalStopsTheCurveFallsByTheStepPerPaint)
{
    AnalyserRingBuffer ring;
    fill (ring, [] (int i) { return sineAt (1000.0f, i); }, [] (int i) { return sineAt (1000.0f, i); }, 4096);
    GridSpectrum display (&ring);

    // A few loud frames: the curve rises (0.6 of each new frame) and stays up.
    juce::Image image;
    for (int i = 0; i < 12; ++i)
        image = paintSpectrum (display, 600, 500);

    const int x = peakColumn (image);
    int top = topOfColumn (image, x);
    ASSERT_LT (top, 200);

    fill (ring, [] (int) { return 0.0f; }, [] (int) { return 0.0f; }, 4096);

    for (int paint = 0; paint < 4; ++paint)
    {
        image = paintSpectrum (display, 600, 500);
        const int next = topOfColumn (image, x);
        EXPECT_NEAR (next - top, 0.02 * 500, 1.5) << "paint " << paint;
        top = next;
    }

    // A silent ring from the start lies along the bottom edge.
    GridSpectrum silent (&ring);
    image = paintSpectrum (silent);
    for (int column : { 50, 300, 550 })
        EXPECT_GE (topOfColumn (image, column), 199) << column;
}

TEST (FFTDisplayBase, ASampleRateOfZeroDrawsAsFortyFourPointOneKilohertz)
{
    AnalyserRingBuffer ring;
    fill (ring, [] (int i) { return sineAt (3000.0f, i); }, [] (int i) { return sineAt (3000.0f, i, 0.5f); }, 4096);

    GridSpectrum atRate (&ring);
    const auto b = paintSpectrum (atRate);

    // Rates no signal has (negative, NaN, infinite) draw the same way.
    for (double rate : { 0.0, -48000.0, (double) NAN, (double) INFINITY })
    {
        GridSpectrum other (&ring);
        other.rate = rate;
        const auto a = paintSpectrum (other);

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << rate << " at " << x << ", " << y;
    }
}

TEST (FFTDisplayBase, SizesWithoutATransformAreDrawnFromTheirWindowedSamples)
{
    // A constant 0.5 with the rectangular window: transformed, only the DC entry holds it; left
    // as samples, every pair becomes sqrt (0.5^2 + 0.5^2) / 95.
    struct Case { int size; bool transformed; };
    for (auto c : { Case { 65536, false }, Case { 3000, false }, Case { 32768, true }, Case { 4096, true } })
    {
        AnalyserRingBuffer ring;
        fill (ring, [] (int) { return 0.5f; }, [] (int) { return 0.5f; }, c.size);

        GridSpectrum display (&ring);
        display.windowType = FFTDisplayBase::rectangular;
        float largest = 0.0f, smallest = 1.0e9f;
        display.gainToY = [&] (float v) { largest = juce::jmax (largest, v); smallest = juce::jmin (smallest, v); return v; };
        paintSpectrum (display, 200, 100);

        if (c.transformed)
            EXPECT_LT (largest, 1.0e-3f) << c.size;
        else
        {
            EXPECT_NEAR (smallest, std::sqrt (0.5f) / 95.0f, 1.0e-6f) << c.size;
            EXPECT_NEAR (largest, std::sqrt (0.5f) / 95.0f, 1.0e-6f) << c.size;
        }
    }
}

TEST (FFTDisplayBase, TheWindowIsComputedOnlyWhenItsTypeOrTheSizeChanges)
{
    AnalyserRingBuffer ring;
    fill (ring, [] (int i) { return sineAt (500.0f, i); }, [] (int i) { return sineAt (500.0f, i); }, 4096);
    GridSpectrum display (&ring);

    paintSpectrum (display, 100, 50);
    paintSpectrum (display, 100, 50);
    EXPECT_EQ (display.getNumWindowComputations(), 1);
    display.windowType = FFTDisplayBase::hann;
    paintSpectrum (display, 100, 50);
    paintSpectrum (display, 100, 50);
    EXPECT_EQ (display.getNumWindowComputations(), 2);
    fill (ring, [] (int) { return 0.0f; }, [] (int) { return 0.0f; }, 2048);
    paintSpectrum (display, 100, 50);
    EXPECT_EQ (display.getNumWindowComputations(), 3);
}

TEST (FFTDisplayBase, TheWindowsFollowTheirPublishedDefinitions)
{
    constexpr int n = 9;
    float w[n];
    struct Case { int type; float atEnds; float atCentre; };
    for (auto c : { Case { FFTDisplayBase::blackmanHarris, 0.00006f, 1.0f }, Case { FFTDisplayBase::hann, 0.0f, 1.0f },
                    Case { FFTDisplayBase::flatTop, 0.001f, 1.0f }, Case { FFTDisplayBase::rectangular, 1.0f, 1.0f } })
    {
        FFTDisplayBase::fillWindow (w, n, c.type);
        EXPECT_NEAR (w[0], c.atEnds, 1.0e-4f) << c.type;
        EXPECT_NEAR (w[n / 2], c.atCentre, 1.0e-3f) << c.type;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ (w[i], w[n - 1 - i]) << c.type << " at " << i;

        FFTDisplayBase::fillWindow (w, 1, c.type);
        EXPECT_FLOAT_EQ (w[0], 1.0f) << c.type;
    }
}

TEST (DisplayBases, WhileTheRingIsInUseTheSpectrumShowsItsBackgroundAndTheTraceNothing)
{
    AnalyserRingBuffer ring;
    auto sine = [] (int i) { return std::sin ((float) i * 0.1f); };
    fill (ring, sine, sine);

    Spectrum spectrum (&ring);
    Scope scope (&ring);
    juce::Image image (juce::Image::ARGB, 100, 100, true), trace (juce::Image::ARGB, 100, 100, true);

    {
        const AnalyserRingBuffer::ScopedReader holder (ring); // someone else is inside
        ASSERT_TRUE (holder.canRead());
        juce::Graphics g (image), gt (trace);
        spectrum.drawSpectrum (g);
        scope.drawWaveform (gt);
    }

    EXPECT_TRUE (untouched (trace));
    for (int y = 0; y < 100; y += 9)
        for (int x = 0; x < 100; x += 9)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (juce::Colours::black)) << x << ", " << y;

    // Free again: both draw their curves.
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
        bool anyWhite = false;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                anyWhite = anyWhite || painted (free, x, y);
        EXPECT_TRUE (anyWhite) << which;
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
