// The image component painted into an image: which rows of a filmstrip it shows for an offset,
// opacity limits, and components without area.
#include "tests/support/GuiTestSupport.h"

#include "scripting/components/controls/ImageComponentWithMouseCallback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ImageComponentWithMouseCallbackGuiTest
{
using namespace ovra;

/** 100 x 1000: rows 0 to 199 blue, rows 200 to 249 red by row ((row - 200) x 5, so 0 to 245),
    rows from 250 on green. */
juce::Image filmstrip()
{
    juce::Image image (juce::Image::ARGB, 100, 1000, false);

    for (int y = 0; y < 1000; ++y)
    {
        const auto colour = y < 200   ? juce::Colour (0xff0000ff)
                            : y < 250 ? juce::Colour::fromRGB ((juce::uint8) ((y - 200) * 5), 0, 0)
                                      : juce::Colour (0xff00ff00);

        for (int x = 0; x < 100; ++x)
            image.setPixelAt (x, y, colour);
    }

    return image;
}

/** The component painted over opaque white. */
juce::Image render (ImageComponentWithMouseCallback& c, int width, int height)
{
    c.setSize (width, height);
    juce::Image out (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (out);
    g.fillAll (juce::Colours::white);
    c.paint (g);
    return out;
}

TEST (ImageComponentWithMouseCallback, TheOffsetPicksTheFrameRows)
{
    ImageComponentWithMouseCallback c;
    c.setImage (filmstrip());
    c.setOffset (200);

    // 100 x 50: image rows 200 to 249, one per pixel row.
    const auto out = render (c, 100, 50);

    for (int y = 0; y < 50; ++y)
        ASSERT_EQ (out.getPixelAt (50, y), juce::Colour::fromRGB ((juce::uint8) (y * 5), 0, 0)) << "row " << y;

    // Stretched to 200 x 100 (still 50 rows): neither the frame above nor the one below bleeds in
    // at the edges.
    const auto big = render (c, 200, 100);

    for (const int y : { 0, 1, 98, 99 })
    {
        const auto p = big.getPixelAt (100, y);
        EXPECT_EQ (p.getBlue(), 0) << "row " << y;
        EXPECT_EQ (p.getGreen(), 0) << "row " << y;
    }

    EXPECT_NEAR (big.getPixelAt (100, 50).getRed(), 125, 5);
    EXPECT_NEAR (big.getPixelAt (100, 99).getRed(), 245, 5);
}

TEST (ImageComponentWithMouseCallback, OffsetsBeyondTheImageLeaveTheirRowsEmpty)
{
    struct Case
    {
        int offset;
        int firstDrawnRow;  // component row where the image starts, -1 for none
        int lastDrawnRow;
    };

    const Case cases[] = {
        { -10, 10, 49 },  // the first 10 rows lie above the image
        { 990, 0, 9 },    // only 10 rows are left below the offset
        { 1000, -1, -1 },
        { -50, -1, -1 },
        { std::numeric_limits<int>::max(), -1, -1 },
        { std::numeric_limits<int>::min(), -1, -1 },
    };

    ImageComponentWithMouseCallback c;
    c.setImage (filmstrip());

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.offset);
        c.setOffset (k.offset);
        const auto out = render (c, 100, 50);

        for (int y = 0; y < 50; ++y)
        {
            const bool drawn = y >= k.firstDrawnRow && y <= k.lastDrawnRow;
            ASSERT_EQ (out.getPixelAt (50, y) != juce::Colours::white, drawn) << "row " << y;
        }

        if (k.firstDrawnRow == 10)
        {
            EXPECT_EQ (out.getPixelAt (50, 10), juce::Colour (0xff0000ff)) << "image row 0 lands on row 10";
        }
    }
}

TEST (ImageComponentWithMouseCallback, OpacityScaleAndEmptyComponents)
{
    ImageComponentWithMouseCallback c;
    c.setImage (filmstrip());
    c.setOffset (200);

    struct Case
    {
        float alpha;
        juce::Colour expected;  // at row 10
    };

    const Case cases[] = {
        { 1.5f, juce::Colour::fromRGB (50, 0, 0) },
        { -0.2f, juce::Colours::white },
        { std::numeric_limits<float>::quiet_NaN(), juce::Colours::white },
        { std::numeric_limits<float>::infinity(), juce::Colour::fromRGB (50, 0, 0) },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.alpha);
        c.setAlpha (k.alpha);
        EXPECT_EQ (render (c, 100, 50).getPixelAt (50, 10), k.expected);
    }

    // Half strength blends with what is below.
    c.setAlpha (0.5f);
    const auto half = render (c, 100, 50).getPixelAt (50, 10);
    EXPECT_NEAR (half.getRed(), (50 + 255) / 2, 2);
    EXPECT_NEAR (half.getGreen(), 128, 2);
    c.setAlpha (1.0f);

    // The scale is kept (at least 0.1, finite) and does not change the drawing.
    const auto before = render (c, 100, 50);
    c.setScale (3.0);
    EXPECT_EQ (c.getScale(), 3.0);
    c.setScale (0.01);
    EXPECT_EQ (c.getScale(), 0.1);
    c.setScale (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (c.getScale(), 0.1);
    const auto after = render (c, 100, 50);

    for (int y = 0; y < 50; y += 7)
        EXPECT_EQ (after.getPixelAt (50, y), before.getPixelAt (50, y));

    // Without width or height nothing is drawn (the frame height would divide by zero).
    for (const auto size : { juce::Point<int> (0, 50), juce::Point<int> (100, 0), juce::Point<int> (0, 0) })
    {
        SCOPED_TRACE (size.toString());
        c.setSize (size.x, size.y);
        juce::Image out (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (out);
        c.paint (g);
        EXPECT_EQ (out.getPixelAt (5, 5).getARGB(), 0u);
    }

    // Without an image neither.
    ImageComponentWithMouseCallback empty;
    EXPECT_EQ (render (empty, 100, 50).getPixelAt (50, 10), juce::Colours::white);
}
} // namespace ImageComponentWithMouseCallbackGuiTest
