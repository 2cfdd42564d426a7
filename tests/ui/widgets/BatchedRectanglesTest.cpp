// Faces and outlines of many rectangles drawn in batches, against JUCE drawing them one at a time.
#include "ui/widgets/BatchedRectangles.h"

#include <gtest/gtest.h>

namespace batchedRectanglesTest
{
using namespace ovra;

/** The largest difference of any premultiplied channel of any pixel (faint pixels' colours
    mean little by themselves). */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y).getPixelARGB(), q = b.getPixelAt (x, y).getPixelARGB();
            largest = juce::jmax (largest, std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()));
            largest = juce::jmax (largest, std::abs ((int) p.getBlue() - (int) q.getBlue()), std::abs ((int) p.getAlpha() - (int) q.getAlpha()));
        }

    return largest;
}

TEST (BatchedRectangles, FacesAndOutlinesDrawWhatOneCallPerRectangleDraws)
{
    // Rectangles that never overlap (each inside its own 10 px cell, some thinner than two
    // outlines), many batches of them, on the whole picture and inside a clip. JUCE fills a
    // single rectangle through its own rounding and a list through an edge table: they differ
    // by 2 levels where the pixels are whole; a missing, doubled or misplaced face or outline
    // differs by a hundred.
    const struct { const char* what; bool fractional; juce::Rectangle<int> clip; int tolerance; } cases[] = {
        { "whole pixels", false, { 0, 0, 400, 200 }, 2 },
        { "whole pixels, clipped", false, { 33, 17, 150, 101 }, 2 },
        { "fractional", true, { 0, 0, 400, 200 }, 3 },
    };

    const auto fill = juce::Colour (0x99000000), outline = juce::Colour (0x7f3060ff);

    for (const auto& c : cases)
    {
        juce::Random random (12);
        juce::RectangleList<float> rectangles;

        for (int y = 0; y < 200; y += 10)
            for (int x = 0; x < 400; x += 10)
            {
                auto value = [&] (int most) { return c.fractional ? random.nextFloat() * (float) most : (float) random.nextInt (most + 1); };
                const auto left = value (4), top = value (4);
                rectangles.addWithoutMerging ({ (float) x + left, (float) y + top, juce::jmax (0.5f, value (10 - (int) std::ceil (left))),
                                                juce::jmax (0.5f, value (10 - (int) std::ceil (top))) });
            }

        juce::Image expected (juce::Image::ARGB, 400, 200, true), drawn (juce::Image::ARGB, 400, 200, true);
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (c.clip);

            for (const auto& r : rectangles)
            {
                g.setColour (fill);
                g.fillRect (r);
                g.setColour (outline);
                g.drawRect (r, 1.0f);
            }
        }
        {
            juce::Graphics g (drawn);
            g.reduceClipRegion (c.clip);
            g.setColour (fill);
            fillRectanglesInClip (g, rectangles, g.getClipBounds().toFloat());
            g.setColour (outline);
            outlineRectanglesInClip (g, rectangles, g.getClipBounds().toFloat(), 1.0f);
        }

        EXPECT_LE (largestDifference (expected, drawn), c.tolerance) << c.what;
    }
}
} // namespace batchedRectanglesTest
