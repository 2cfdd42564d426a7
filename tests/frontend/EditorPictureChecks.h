#pragma once

// Checks on pictures of an editor that the test host wrote.

#include <juce_graphics/juce_graphics.h>

namespace ovra::test
{
/** The rows of the area along which the colour changes: the background changes only from row to
    row, a drawn control also across one. */
inline int rowsWithDrawing (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    int rows = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto first = image.getPixelAt (area.getX(), y);

        for (int x = area.getX() + 1; x < area.getRight(); ++x)
        {
            if (image.getPixelAt (x, y) != first)
            {
                ++rows;
                break;
            }
        }
    }

    return rows;
}
} // namespace ovra::test
