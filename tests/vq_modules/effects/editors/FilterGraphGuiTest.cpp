// The filter response graph painted into images and read back by pixels: the flat line, the axis
// and grid geometry with its labels, a peak band's curve and tooltip, disabled bands, and each
// band's response against JUCE's own evaluation of the same coefficients.

#include "tests/support/GuiTestSupport.h"
#include "vq_modules/effects/editors/FilterGraph.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

namespace FilterGraphGuiTest
{
using namespace ovra;

constexpr float pixelsPerDecibel = (150.0f - 295.0f / 4.0f - 2.5f) / 18.0f; // a 300-pixel graph

/** A graph in the colour-id style: black background, red outline, no fill; grid as asked. */
std::unique_ptr<FilterGraph> makeGraph (int width, int height, bool grid)
{
    auto graph = std::make_unique<FilterGraph> (0);
    graph->setSize (width, height);
    graph->setUseColourIds (true);
    graph->setShowGrid (grid);
    graph->setColour (FilterGraph::bgColour, juce::Colours::black);
    graph->setColour (FilterGraph::lineColour, juce::Colour (0xffff0000));
    graph->setColour (FilterGraph::fillColour, juce::Colours::transparentBlack);
    return graph;
}

juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** The centre of the red stroke in a column (pixel centres weighted by their red), or -1. */
float curveCentre (const juce::Image& image, int x)
{
    double sum = 0.0, weight = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto c = image.getPixelAt (x, y);
        const double red = (double) c.getRed() - (double) c.getGreen(); // the grey grid does not count
        if (red > 0.0)
        {
            sum += red * (y + 0.5);
            weight += red;
        }
    }

    return weight > 0.0 ? (float) (sum / weight) : -1.0f;
}

juce::IIRCoefficients peak (double rate, double hz, double q, double decibels)
{
    return juce::IIRCoefficients::makePeakFilter (rate, hz, q, juce::Decibels::decibelsToGain ((float) decibels));
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (FilterGraph, NoEnabledBandOrBypassDrawsTheFlatLineAtHalfHeight)
{
    struct Case { const char* name; int enabledBands, disabledBands; bool bypassed; };
    const Case cases[] = {
        { "no bands", 0, 0, false },
        { "only disabled bands", 0, 2, false },
        { "bypassed", 2, 0, true },
    };

    for (const auto& c : cases)
    {
        auto graph = makeGraph (500, 300, false);
        for (int i = 0; i < c.enabledBands + c.disabledBands; ++i)
        {
            graph->addEqBand (2);
            graph->setCoefficients (i, 44100.0, peak (44100.0, 1000.0 * (i + 1), 1.0, 12.0));
            graph->setBandEnabled (i, i < c.enabledBands);
        }
        graph->setBypassed (c.bypassed);

        const auto image = paint (*graph);
        const auto bounds = graph->getResponsePath().getBounds();
        EXPECT_EQ (bounds, juce::Rectangle<float> (-3.0f, 150.0f, 506.0f, 0.0f)) << c.name;

        for (int x : { 0, 120, 283, 499 })
            EXPECT_NEAR (curveCentre (image, x), 150.0f, 0.05f) << c.name << " " << x;
    }

    // A graph of 5 pixels or less has no frequency axis: the flat line, and the low end's frequency.
    auto narrow = makeGraph (5, 40, false);
    narrow->addEqBand (2);
    narrow->setCoefficients (0, 44100.0, peak (44100.0, 1000.0, 1.0, 12.0));
    paint (*narrow);
    EXPECT_EQ (narrow->getResponsePath().getBounds(), juce::Rectangle<float> (-3.0f, 20.0f, 11.0f, 0.0f));
    EXPECT_EQ (FilterGraph::getFrequencyForX (3.0f, 5.0f), 20.0f);
    EXPECT_EQ (FilterGraph::getFrequencyForX (3.0f, 0.0f), 20.0f);
}

TEST (FilterGraph, AxisAndGainGeometry)
{
    enum Kind { xForHz, hzForX, yForGain, gainForY };
    struct Case { Kind kind; float value, size, range, expected; };
    const Case cases[] = {
        { xForHz, 20.0f, 500.0f, 0.0f, 2.5f },
        { xForHz, 20000.0f, 500.0f, 0.0f, 497.5f },
        { hzForX, 2.5f, 500.0f, 0.0f, 20.0f },
        { hzForX, 497.5f, 500.0f, 0.0f, 20000.0f },
        { hzForX, 250.0f, 500.0f, 0.0f, 632.456f },    // the middle of three decades
        { yForGain, 0.0f, 300.0f, 72.0f, 150.0f },
        { yForGain, 72.0f, 300.0f, 72.0f, 0.0f },
        { yForGain, -100.0f, 300.0f, 72.0f, 300.0f },  // limited to the graph
        { gainForY, 75.0f, 300.0f, 72.0f, 36.0f },
        { gainForY, 400.0f, 300.0f, 72.0f, -72.0f },   // limited to the bottom
        { gainForY, 10.0f, 0.0f, 72.0f, 0.0f },        // no height
    };

    for (const auto& c : cases)
    {
        float result = 0.0f;
        switch (c.kind)
        {
            case xForHz: result = FilterGraph::getXForFrequency (c.value, c.size); break;
            case hzForX: result = FilterGraph::getFrequencyForX (c.value, c.size); break;
            case yForGain: result = FilterGraph::getYForGain (c.value, c.range, c.size); break;
            case gainForY: result = FilterGraph::getGainForY (c.value, c.range, c.size); break;
        }
        EXPECT_NEAR (result, c.expected, std::abs (c.expected) * 1.0e-5f + 1.0e-3f) << c.kind << " " << c.value;
    }

    // A flat band of 0, +18 and -18 dB draws its curve on the three grid lines of a 300-pixel graph.
    struct Flat { double decibels; float y; };
    for (auto c : { Flat { 0.0, 150.0f }, Flat { 18.0, 76.25f }, Flat { -18.0, 223.75f } })
    {
        auto graph = makeGraph (500, 300, false);
        const float g = juce::Decibels::decibelsToGain ((float) c.decibels);
        graph->addEqBand (2);
        graph->setCoefficients (0, 44100.0, juce::IIRCoefficients (g, 0.0, 0.0, 1.0, 0.0, 0.0));
        const auto image = paint (*graph);
        for (int x : { 10, 250, 490 })
            EXPECT_NEAR (curveCentre (image, x), c.y, 0.05f) << c.decibels << " " << x;
    }
    for (int line = 1; line <= 3; ++line)
        EXPECT_FLOAT_EQ (FilterGraph::getGridLineY (line, 300.0f), 2.5f + 73.75f * (float) line);

    const float decade[] = { 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900,
                             1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000 };
    EXPECT_EQ (FilterGraph::getGridFrequencies(), juce::Array<float> (decade, (int) std::size (decade)));
}

TEST (FilterGraph, TheGridLinesAndLabelsLieWhereTheGainsAre)
{
    auto graph = makeGraph (500, 300, true);
    graph->setColour (FilterGraph::lineColour, juce::Colours::transparentBlack); // the grid alone
    const auto image = paint (*graph);

    auto brightness = [&] (int x, int y) { return image.getPixelAt (x, y).getGreen(); };

    // Horizontal lines at 76.25, 150 and 223.75; nothing between them.
    for (int x : { 100, 300, 450 })
    {
        EXPECT_GT (brightness (x, 76), 4) << x;
        EXPECT_GT (brightness (x, 149) + brightness (x, 150), 4) << x;
        EXPECT_GT (brightness (x, 223), 4) << x;
        for (int y : { 60, 110, 190, 260 })
            EXPECT_EQ (brightness (x, y), 0) << x << " " << y;
    }

    // A vertical line at every decade step: 1 kHz at x 282.8.
    EXPECT_GT (brightness (282, 200) + brightness (283, 200), 4);
    EXPECT_EQ (brightness (290, 200), 0);

    // The labels: the same text in the same font drawn alone gives the same pixels (left of the
    // 30 Hz line at x 31.5, clear of the grid lines above and below).
    EXPECT_EQ (FilterGraph::getUpperLabel(), "18.0dB");
    EXPECT_EQ (FilterGraph::getLowerLabel(), "-18.0dB");
    EXPECT_EQ (FilterGraph::getUpperLabelArea (300.0f), juce::Rectangle<int> (6, 64, 45, 12));
    EXPECT_EQ (FilterGraph::getLowerLabelArea (300.0f), juce::Rectangle<int> (6, 224, 45, 12));

    juce::Image reference (juce::Image::ARGB, 500, 300, true);
    {
        juce::Graphics g (reference);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colour (0x22ffffff));
        g.setFont (juce::Font ("Arial Rounded MT", 10.0f, juce::Font::plain));
        g.drawText ("18.0dB", juce::Rectangle<int> (6, 64, 45, 12), juce::Justification::centredLeft, false);
        g.drawText ("-18.0dB", juce::Rectangle<int> (6, 224, 45, 12), juce::Justification::centredLeft, false);
    }

    int textPixels = 0;
    for (auto rows : { juce::Range<int> (64, 76), juce::Range<int> (225, 236) })
        for (int y = rows.getStart(); y < rows.getEnd(); ++y)
            for (int x = 6; x < 30; ++x)
            {
                ASSERT_EQ (image.getPixelAt (x, y), reference.getPixelAt (x, y)) << x << " " << y;
                textPixels += reference.getPixelAt (x, y).getGreen() > 0 ? 1 : 0;
            }
    EXPECT_GT (textPixels, 20);
}

TEST (FilterGraph, APeakBandCrossesItsGainAtItsFrequencyAndTheTooltipSaysSo)
{
    auto graph = makeGraph (500, 300, false);
    graph->addEqBand (2);
    graph->setCoefficients (0, 44100.0, peak (44100.0, 1000.0, 1.0, 6.0));

    const auto image = paint (*graph);
    const float x1k = FilterGraph::getXForFrequency (1000.0f, 500.0f);
    ASSERT_NEAR (x1k, 282.83f, 0.01f);

    // Column 283 is drawn at its own frequency (1002 Hz): within the stroke's rounding of +6 dB.
    const double columnDecibels = FilterGraph::toDecibels (graph->getBand (0)->getMagnitude (FilterGraph::getFrequencyForX (283.0f, 500.0f)));
    EXPECT_NEAR (columnDecibels, 6.0, 0.01);
    EXPECT_NEAR (curveCentre (image, 283), 150.0f - 6.0f * pixelsPerDecibel, 0.6f);
    // Far from the band the curve is back at 0 dB.
    EXPECT_NEAR (curveCentre (image, 10), 150.0f, 0.6f);

    auto tooltipAt = [&] (float x)
    {
        graph->mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 100.0f }, {}, 0.0f, 0.0f,
                                            0.0f, 0.0f, 0.0f, graph.get(), graph.get(), juce::Time(), { x, 100.0f },
                                            juce::Time(), 0, false));
        return graph->getTooltip();
    };

    EXPECT_EQ (tooltipAt (x1k), "1000.0Hz, 6.0dB");
    EXPECT_EQ (tooltipAt (283.0f), "1002.4Hz, 6.0dB");

    // A disabled second band changes the tooltip but not the curve.
    graph->addEqBand (2);
    graph->setCoefficients (1, 44100.0, peak (44100.0, 1000.0, 1.0, -12.0));
    graph->setBandEnabled (1, false);
    EXPECT_TRUE (sameImage (paint (*graph), image));
    EXPECT_EQ (tooltipAt (x1k), "1000.0Hz, -6.0dB");

    // Coefficients for a band that does not exist change nothing.
    graph->setCoefficients (2, 48000.0, peak (48000.0, 100.0, 1.0, 18.0));
    graph->setCoefficients (-1, 48000.0, peak (48000.0, 100.0, 1.0, 18.0));
    EXPECT_EQ (graph->getNumBands(), 2);
    EXPECT_TRUE (sameImage (paint (*graph), image));

    // A silent band (magnitude 0) shows as -100 dB and draws below the graph.
    graph->clearBands();
    EXPECT_EQ (graph->getNumBands(), 0);
    EXPECT_EQ (tooltipAt (x1k), "1000.0Hz, -6.0dB") << "no bands: the tooltip is left alone";
    graph->addFilter (7);
    EXPECT_EQ (tooltipAt (x1k), "1000.0Hz, -100.0dB");
    paint (*graph);
    EXPECT_NEAR (graph->getResponsePath().getBounds().getBottom(), 150.0f + 100.0f * pixelsPerDecibel, 0.01f);
}

TEST (FilterGraph, EachBandMatchesJucesEvaluationOfTheSameCoefficients)
{
    using C = juce::IIRCoefficients;
    struct Case { const char* name; double rate; C coefficients; };
    const Case cases[] = {
        { "low-pass", 44100.0, C::makeLowPass (44100.0, 800.0, 2.0) },
        { "high-pass", 48000.0, C::makeHighPass (48000.0, 120.0) },
        { "low shelf", 44100.0, C::makeLowShelf (44100.0, 300.0, 0.7, 3.0f) },
        { "high shelf", 96000.0, C::makeHighShelf (96000.0, 6000.0, 1.0, 0.25f) },
        { "peak", 44100.0, C::makePeakFilter (44100.0, 19000.0, 8.0, 8.0f) },
        { "band-pass", 44100.0, C::makeBandPass (44100.0, 50.0, 4.0) },
    };

    for (const auto& c : cases)
    {
        FilterGraph::BandResponse band;
        band.setCoefficients (c.rate, c.coefficients);
        const auto* k = c.coefficients.coefficients;
        const juce::dsp::IIR::Coefficients<double> reference (k[0], k[1], k[2], 1.0, k[3], k[4]);

        for (int i = 0; i <= 200; ++i)
        {
            const double f = 20.0 * std::pow (1000.0, i / 200.0);
            ASSERT_NEAR (band.getMagnitude (f), reference.getMagnitudeForFrequency (f, c.rate), 1.0e-6) << c.name << " " << f;
        }
    }

    // The provisional Butterworths of addFilter: -3 dB at 100 Hz, flat in the pass band.
    FilterGraph graph (0);
    graph.addFilter (0);
    graph.addFilter (1);
    EXPECT_EQ (graph.getNumBands(), 2);
    EXPECT_NEAR (graph.getBand (0)->getMagnitude (100.0), std::sqrt (0.5), 1.0e-9);
    EXPECT_NEAR (graph.getBand (1)->getMagnitude (100.0), std::sqrt (0.5), 1.0e-9);
    EXPECT_NEAR (graph.getBand (0)->getMagnitude (5.0), 1.0, 1.0e-3);
    EXPECT_NEAR (graph.getBand (1)->getMagnitude (10000.0), 1.0, 1.0e-3);
    EXPECT_NEAR (graph.getBand (0)->getMagnitude (0.0), 1.0, 1.0e-9);
}

TEST (FilterGraph, Screenshot)
{
    FilterGraph graph (0);
    graph.addEqBand (0);
    graph.setCoefficients (0, 44100.0, juce::IIRCoefficients::makeLowShelf (44100.0, 120.0, 0.8, 2.0f));
    graph.addEqBand (2);
    graph.setCoefficients (1, 44100.0, peak (44100.0, 2500.0, 2.0, -9.0));
    graph.addFilter (1);
    graph.setCoefficients (2, 44100.0, juce::IIRCoefficients::makeLowPass (44100.0, 12000.0));
    graph.setSize (500, 300);
    test::ScopedWindow window (graph, 500, 300);
    EXPECT_TRUE (window.saveScreenshot (test::screenshotFile ("FilterGraph")));
}

} // namespace FilterGraphGuiTest
