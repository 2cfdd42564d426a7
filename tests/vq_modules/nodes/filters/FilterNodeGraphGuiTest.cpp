// The response curve of filter nodes painted into 256 x 60 images: low- and high-pass shapes at
// the 100 Hz and 10 kHz columns, a change showing at the next tick of the updater, no redraw
// while nothing changes, a curve that stays once its node is gone, and the display's layout.
#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "tests/vq_modules/nodes/filters/FilterNodeTestRig.h"

#include "vq_core/notification/updaters/SimpleTimer.h"
#include "vq_modules/nodes/filters/FilterNodeGraph.h"

#include <limits>
#include <memory>

namespace FilterNodeGraphGuiTest
{
using namespace vennet;
using namespace vennet::filtertest;

using MonoSvf = OvraDspNodeBase<filters::svf<1>>;

juce::Image paint (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** The display with a black background and a red outline, so that the curve can be found. */
std::unique_ptr<filters::FilterNodeGraph> makeDisplay (OvraDspBase& object, ovra::PooledUIUpdater& updater)
{
    std::unique_ptr<filters::FilterNodeGraph> display (dynamic_cast<filters::FilterNodeGraph*> (object.createDisplay (&updater)));

    if (display != nullptr)
    {
        auto& graph = display->getGraph();
        graph.setUseColourIds (true);
        graph.setShowGrid (false);
        graph.setColour (ovra::FilterGraph::bgColour, juce::Colours::black);
        graph.setColour (ovra::FilterGraph::lineColour, juce::Colour (0xffff0000));
        graph.setColour (ovra::FilterGraph::fillColour, juce::Colours::transparentBlack);
        display->setSize (256, 60);
    }

    return display;
}

/** The row of the red curve in the column of a frequency (weighted centre); the strip's height
    when the column has none: the graph draws levels below its range under the strip. */
float curveRow (const juce::Image& image, float frequency)
{
    const int x = juce::roundToInt (ovra::FilterGraph::getXForFrequency (frequency, (float) image.getWidth()));
    double sum = 0.0, weight = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        const double red = image.getPixelAt (x, y).getRed();
        sum += red * (y + 0.5);
        weight += red;
    }

    return weight > 0.0 ? (float) (sum / weight) : (float) image.getHeight();
}

TEST (FilterNodeGraph, ALowPassDrawsHigherAtOneHundredHertzAHighPassLowerAndAChangeShowsAtTheNextTick)
{
    ovra::PooledUIUpdater updater;
    Rig rig;
    auto* node = dynamic_cast<MonoSvf*> (rig.add (filterTree ("f", "svf", { 1000.0, 1.0, 0.0, 0.01, 0.0 })));
    ASSERT_NE (node, nullptr);

    // Before any prepare: the response at 44.1 kHz, shown from the first paint on.
    auto display = makeDisplay (node->getObject(), updater);
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (display->getGraph().getBounds(), juce::Rectangle<int> (0, 0, 256, 60));
    EXPECT_EQ (display->getNumRedraws(), 1);
    ASSERT_NE (display->getGraph().getBand (0), nullptr);
    EXPECT_EQ (display->getGraph().getBand (0)->sampleRate, 44100.0);

    const auto lowPass = paint (*display);
    EXPECT_LT (curveRow (lowPass, 100.0f), curveRow (lowPass, 10000.0f));
    EXPECT_LT (curveRow (lowPass, 100.0f), 60.0f) << "the pass band lies inside the strip";

    // Ticks without a change redraw nothing.
    for (int i = 0; i < 5; ++i)
        updater.timerCallback();

    EXPECT_EQ (display->getNumRedraws(), 1);

    // A change reaches the filter with the next block and shows at the next tick.
    rig.network.prepareToPlay (sampleRate, 512);
    updater.timerCallback();
    const int beforeChange = display->getNumRedraws();
    node->getParameter (4)->storeVoiceValue (1.0);
    Signal x = noise (512);
    rig.render (x, 512);
    updater.timerCallback();
    EXPECT_EQ (display->getNumRedraws(), beforeChange + 1);
    updater.timerCallback();
    EXPECT_EQ (display->getNumRedraws(), beforeChange + 1);

    const auto highPass = paint (*display);
    EXPECT_GT (curveRow (highPass, 100.0f), curveRow (highPass, 10000.0f));
    EXPECT_LT (curveRow (highPass, 10000.0f), 60.0f);

    {
        ovra::test::ScopedWindow window (*display, 256, 60);
        ovra::test::ScopedWindow::pump (100);
        EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("FilterNodeGraph-highpass")));
    }
}

TEST (FilterNodeGraph, ADisplayOutlivingItsNodeKeepsItsCurveAndChangesNoMore)
{
    ovra::PooledUIUpdater updater;
    std::unique_ptr<filters::FilterNodeGraph> display;
    juce::IIRCoefficients shown;
    juce::Image before;

    {
        Rig rig;
        auto* node = dynamic_cast<MonoSvf*> (rig.add (filterTree ("f", "svf", { 300.0, 2.0, 0.0, 0.01, 0.0 })));
        ASSERT_NE (node, nullptr);
        display = makeDisplay (node->getObject(), updater);
        ASSERT_NE (display, nullptr);
        shown = display->getShownCoefficients();
        before = paint (*display);
    }

    for (int i = 0; i < 3; ++i)
        updater.timerCallback();

    EXPECT_EQ (display->getObject(), nullptr);
    EXPECT_EQ (display->getNumTicks(), 3);
    EXPECT_EQ (display->getNumRedraws(), 1);
    EXPECT_EQ (std::memcmp (display->getShownCoefficients().coefficients, shown.coefficients, sizeof (shown.coefficients)), 0);

    const auto after = paint (*display);

    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ (after.getPixelAt (x, y), before.getPixelAt (x, y)) << x << ", " << y;
}

/** A provider whose coefficients the test sets. */
struct FixedProvider : public OvraDspBase, public filters::CoefficientProvider
{
    void addParameters (ParameterDataArray&) override {}
    juce::IIRCoefficients getCoefficients() const override { return c; }
    juce::IIRCoefficients c = juce::IIRCoefficients::makeLowPass (44100.0, 500.0);
};

TEST (FilterNodeGraph, ACoefficientThatIsNoNumberRedrawsEveryTickAndAWidthOfZeroKeepsTheLayout)
{
    ovra::PooledUIUpdater updater;
    FixedProvider provider;
    filters::FilterNodeGraph display (&provider, &updater);
    EXPECT_EQ (display.getNumRedraws(), 1);

    provider.c.coefficients[2] = std::numeric_limits<float>::quiet_NaN();

    for (int i = 0; i < 3; ++i)
        updater.timerCallback();

    EXPECT_EQ (display.getNumRedraws(), 4);

    display.setSize (256, 60);
    display.setSize (0, 60);
    EXPECT_EQ (display.getGraph().getBounds(), juce::Rectangle<int> (0, 0, 256, 60));

    // Without a provider: the provisional band, and ticks that do nothing.
    filters::FilterNodeGraph empty (nullptr, &updater);
    updater.timerCallback();
    EXPECT_EQ (empty.getNumRedraws(), 0);
    EXPECT_EQ (empty.getGraph().getNumBands(), 1);
}
} // namespace FilterNodeGraphGuiTest
