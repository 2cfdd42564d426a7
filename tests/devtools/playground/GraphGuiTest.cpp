// The test-signal panel painted into images: which outline a buffer gives (filled or stroked,
// chunked peaks), the grid, the zoom by the wheel, and the hover label's value per channel.

#include "devtools/playground/Graph.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace GraphGuiTest
{
using tumo::jit::Graph;

juce::AudioBuffer<float> constantBuffer (int channels, int samples, std::initializer_list<float> levels)
{
    juce::AudioBuffer<float> b (channels, samples);
    int c = 0;

    for (auto level : levels)
        juce::FloatVectorOperations::fill (b.getWritePointer (c++), level, samples);

    return b;
}

juce::Image paintInto (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

float brightness (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getBrightness();
}

struct PathShape
{
    int lines = 0;
    bool closed = false;
    std::vector<juce::Point<float>> points;
};

PathShape shapeOf (const juce::Path& p)
{
    PathShape s;
    juce::Path::Iterator it (p);

    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::closePath)
            s.closed = true;
        else
            s.points.push_back ({ it.x1, it.y1 });

        if (it.elementType == juce::Path::Iterator::lineTo)
            ++s.lines;
    }

    return s;
}

juce::MouseEvent eventAt (juce::Component& c, int x, int y, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto now = juce::Time::getCurrentTime();
    juce::Point<float> pos ((float) x, (float) y);
    return juce::MouseEvent (source, pos, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, pos, now, 0, false);
}

TEST (GraphGuiTest, OutlinesFollowTheSamplesPerPixel)
{
    struct Case
    {
        const char* name;
        int samples;
        float level;
        bool expectEmpty, expectClosed;
        int expectLines;        // lineTo elements, from the chunk size samples / width
        float expectPixelsPerSample;
        bool centreFilled;      // the middle of a constant signal lies inside a filled outline
    };

    const Case cases[] = {
        // silence draws no outline but the notice
        { "silence", 512, 0.0f, true, false, 0, 0.0f, false },
        // 50 px per sample: one point per sample, stroked, open
        { "16 at 800", 16, 0.5f, false, false, 16, 50.0f, false },
        // chunks of (int) 55.125 = 55: 802 chunks and the line back to zero, closed and filled
        { "44100 at 800", 44100, 0.5f, false, true, 803, 800.0f / 44100.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Graph::InternalGraph graph;
        graph.setSize (800, 200);
        graph.setBuffer (constantBuffer (1, c.samples, { c.level }));

        auto shape = shapeOf (graph.getLeftPath());
        auto image = paintInto (graph);
        const float lit = 0.6f; // the empty background reads 0.39

        if (c.expectEmpty)
        {
            EXPECT_TRUE (graph.getLeftPath().isEmpty());
            // the notice's white text lies in the middle band only
            bool found = false;
            for (int x = 300; x < 500 && ! found; ++x)
                for (int y = 90; y < 110 && ! found; ++y)
                    found = brightness (image, x, y) > lit;
            EXPECT_TRUE (found);
            continue;
        }

        EXPECT_EQ (shape.closed, c.expectClosed);
        EXPECT_EQ (shape.lines, c.expectLines);
        EXPECT_NEAR (graph.getPixelsPerSample(), c.expectPixelsPerSample, 1e-4f);
        EXPECT_EQ (brightness (image, 400, 100) > lit, c.centreFilled);
    }
}

TEST (GraphGuiTest, ZoomedInDrawsOneGridLinePerSample)
{
    Graph::InternalGraph graph;
    graph.setSize (800, 200);
    graph.setBuffer (constantBuffer (1, 16, { 0.5f }));
    auto image = paintInto (graph);

    // The outline's points are the 16 samples spread over 0 … 800 (15 steps); the grid line of
    // sample i stands at the first point at or right of i × 50.
    const float step = 800.0f / 15.0f;
    const auto background = brightness (image, 25, 100);
    std::set<int> gridXs;

    for (int i = 1; i < 16; ++i)
    {
        auto x = juce::roundToInt (std::ceil (i * 50.0f / step - 1e-4f) * step);
        gridXs.insert (x);
        EXPECT_EQ (graph.xForSample (i), x) << i;
        if (x < 800)
            EXPECT_GT (brightness (image, x, 100), background + 0.1f) << i;
        else
            EXPECT_EQ (i, 15); // the last sample's line is the right edge
    }

    // and nothing between them at mid height (the stroked line runs along the top)
    EXPECT_LT (brightness (image, 80, 100), background + 0.05f);
}

TEST (GraphGuiTest, AChunkPeaksAtItsLargerMagnitude)
{
    // width 2 over 4 samples: chunks of 2. The first chunk's larger magnitude is its minimum
    // -0.8 (at 1.8), the second's its maximum 0.9 (at 0.1); the outline spans 0.1 … 1.8.
    juce::AudioBuffer<float> b (1, 4);
    const float data[] = { -0.8f, 0.5f, 0.2f, 0.9f };
    b.copyFrom (0, 0, data, 4);

    Graph::InternalGraph graph;
    graph.setSize (2, 170);
    graph.setBuffer (b);

    auto shape = shapeOf (graph.getLeftPath());
    ASSERT_EQ (shape.points.size(), 4u);
    EXPECT_NEAR (shape.points[0].y, (1.0f - 0.1f) / 1.7f * 170.0f, 1e-3f); // the zero line
    EXPECT_NEAR (shape.points[1].y, 170.0f, 1e-3f);                          // 1 - (-0.8)
    EXPECT_NEAR (shape.points[2].y, 0.0f, 1e-3f);                            // 1 - 0.9
    EXPECT_EQ (graph.getLeftRange(), juce::Range<float> (-0.8f, 0.9f));
}

TEST (GraphGuiTest, HostileSamplesKeepTheDrawingFinite)
{
    juce::AudioBuffer<float> b (1, 64);
    b.clear();
    b.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    b.setSample (0, 9, std::numeric_limits<float>::infinity());
    b.setSample (0, 20, 1e30f);
    b.setSample (0, 40, -0.5f);

    Graph::InternalGraph graph;
    graph.setSize (300, 100);
    graph.setBuffer (b);

    auto bounds = graph.getLeftPath().getBounds();
    EXPECT_TRUE (std::isfinite (bounds.getWidth()) && std::isfinite (bounds.getHeight()));
    EXPECT_EQ (bounds, juce::Rectangle<float> (0.0f, 0.0f, 300.0f, 100.0f));
    EXPECT_EQ (graph.getDisplayBuffer().getSample (0, 3), 0.0f);
    EXPECT_EQ (graph.getLeftRange(), juce::Range<float> (-0.5f, 1e30f));

    // an empty buffer changes nothing
    graph.setBuffer (juce::AudioBuffer<float> (1, 0));
    EXPECT_EQ (graph.getDisplayBuffer().getNumSamples(), 64);
}

TEST (GraphGuiTest, ModifiedWheelZoomsAndThePlainWheelScrolls)
{
    Graph graph;
    graph.setSize (488, 120); // a 300 px viewport beside the 128 px selectors
    auto& internal = graph.getInternalGraph();
    internal.setBuffer (constantBuffer (1, 512, { 0.3f }));
    ASSERT_EQ (graph.getViewport().getWidth(), 300);

    struct Step
    {
        juce::ModifierKeys mods;
        float deltaY;
        float expectZoom;
    };

    const Step steps[] = {
        { juce::ModifierKeys::shiftModifier, 0.5f, 3.5f },
        { juce::ModifierKeys::ctrlModifier, 10.0f, 32.0f },
        { juce::ModifierKeys::altModifier, -0.2f, 31.0f },
        { juce::ModifierKeys::shiftModifier, -100.0f, 1.0f },
        { juce::ModifierKeys::shiftModifier, std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { juce::ModifierKeys::shiftModifier, 0.6f, 4.0f },
    };

    for (const auto& s : steps)
    {
        juce::MouseWheelDetails wheel { 0.0f, s.deltaY, false, false, false };
        internal.mouseWheelMove (eventAt (internal, 10, 10, s.mods), wheel);
        EXPECT_FLOAT_EQ (internal.getZoom(), s.expectZoom) << s.deltaY;
        EXPECT_EQ (internal.getWidth(), juce::roundToInt (300 * s.expectZoom));
        // the outline is rebuilt at the new width
        EXPECT_NEAR (internal.getLeftPath().getBounds().getWidth(), (float) internal.getWidth(), 0.5f);
    }

    // without a modifier the zoom stays and the viewport moves along the view
    ASSERT_EQ (graph.getViewport().getViewPositionX(), 0);
    juce::MouseWheelDetails plain { 0.0f, -1.0f, false, false, false };
    internal.mouseWheelMove (eventAt (internal, 10, 10), plain);
    EXPECT_FLOAT_EQ (internal.getZoom(), 4.0f);
    EXPECT_GT (graph.getViewport().getViewPositionX(), 0);
}

TEST (GraphGuiTest, StereoHoverLabelShowsTheChannelUnderTheMouseAfterTheRest)
{
    Graph graph;
    graph.setSize (988, 200); // an 800 px view
    auto& internal = graph.getInternalGraph();
    internal.setBuffer (constantBuffer (2, 16, { 0.25f, -0.5f }));
    ASSERT_TRUE (internal.isStereo());
    ASSERT_EQ (internal.getWidth(), 800);

    struct Case
    {
        int x, y;
        const char* text;
    };

    // index = x / width × 16 to the nearest integer, clamped to 0 … 15
    const Case cases[] = {
        { 400, 150, "data[8]: -0.5f" },
        { 400, 50, "data[8]: 0.25f" },
        { 799, 190, "data[15]: -0.5f" },
        { 20, 10, "data[0]: 0.25f" },
    };

    for (const auto& c : cases)
    {
        internal.mouseMove (eventAt (internal, c.x, c.y));
        EXPECT_EQ (internal.getHoverText(), c.text);

        // while the mouse has not rested the label stays away; the timer's firing shows it
        EXPECT_TRUE (internal.isTimerRunning());
        auto before = paintInto (internal);
        internal.timerCallback();
        EXPECT_FALSE (internal.isTimerRunning());
        auto after = paintInto (internal);

        int changed = 0;
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
                changed += before.getPixelAt (x, y) != after.getPixelAt (x, y);
        EXPECT_GT (changed, 200) << c.text;
    }

    internal.mouseExit (eventAt (internal, 0, 0));
    EXPECT_TRUE (internal.getHoverText().isEmpty());
    EXPECT_FALSE (internal.isTimerRunning());
}

TEST (GraphGuiTest, SelectorsAndScreenshot)
{
    Graph graph;
    EXPECT_EQ (graph.testSignal.getName(), "TestSignal");
    EXPECT_EQ (graph.channelMode.getName(), "ChannelMode");
    EXPECT_EQ (graph.bufferSize.getTextWhenNothingSelected(), "Select Buffer size");
    EXPECT_EQ (graph.processing.getItemText (1), "Block");
    EXPECT_EQ (graph.testSignal.getSelectedId(), 0);

    juce::AudioBuffer<float> b (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        b.setSample (0, i, std::sin (i * 0.05f));
        b.setSample (1, i, 0.5f * std::sin (i * 0.013f));
    }

    ovra::test::ScopedWindow window (graph, 900, 240);
    graph.getInternalGraph().setBuffer (b);
    graph.getInternalGraph().markerSample = 200;
    graph.getInternalGraph().mouseMove (eventAt (graph.getInternalGraph(), 300, 170));
    graph.getInternalGraph().timerCallback();
    ovra::test::ScopedWindow::pump (100);
    EXPECT_TRUE (window.saveScreenshot (ovra::test::screenshotFile ("signal-graph")));
}

} // namespace GraphGuiTest
