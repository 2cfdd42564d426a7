#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** Fills the parts of the rectangles that meet the clip. JUCE turns a rectangle list into one edge
    table sized by the number of rectangles times their height, which overflowed for tens of
    thousands of them: the rectangles go over in batches of at most maxRectanglesPerBatch, and
    nothing outside the clip is handed over. Linear in the rectangles. */
inline void fillRectanglesInClip (juce::Graphics& g, const juce::RectangleList<float>& rectangles, juce::Rectangle<float> clip)
{
    constexpr int maxRectanglesPerBatch = 256;
    juce::RectangleList<float> batch;
    batch.ensureStorageAllocated (juce::jmin (maxRectanglesPerBatch, rectangles.getNumRectangles()));

    for (const auto& r : rectangles)
    {
        const auto visible = r.getIntersection (clip);

        if (visible.isEmpty())
            continue;

        batch.addWithoutMerging (visible);

        if (batch.getNumRectangles() == maxRectanglesPerBatch)
        {
            g.fillRectList (batch);
            batch.clear();
        }
    }

    if (! batch.isEmpty())
        g.fillRectList (batch);
}
} // namespace ovra
