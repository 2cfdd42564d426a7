#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** Fills the parts of the rectangles that meet the clip. JUCE turns a rectangle list into one edge
    table sized by the number of rectangles times their height, which overflowed for tens of
    thousands of them: the rectangles go over in batches of at most maxRectanglesPerBatch, and
    nothing outside the clip is handed over. Linear in the rectangles. */
constexpr int maxRectanglesPerBatch = 256;

inline void fillRectanglesInClip (juce::Graphics& g, const juce::RectangleList<float>& rectangles, juce::Rectangle<float> clip)
{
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

/** Draws the outlines of the rectangles as juce::Graphics::drawRect draws each (strips of the
    thickness inside its edges), in batches as fillRectanglesInClip makes them, instead of one call
    per rectangle. */
inline void outlineRectanglesInClip (juce::Graphics& g, const juce::RectangleList<float>& rectangles, juce::Rectangle<float> clip,
                                     float thickness)
{
    juce::RectangleList<float> batch;
    batch.ensureStorageAllocated (juce::jmin (maxRectanglesPerBatch, 4 * rectangles.getNumRectangles()));

    for (auto r : rectangles)
    {
        if (! r.intersects (clip))
            continue;

        // A rectangle's strips share the pixels at its corners, whose coverage JUCE sums within
        // one fill as drawRect does: they never go in two batches.
        if (batch.getNumRectangles() > maxRectanglesPerBatch - 4)
        {
            g.fillRectList (batch);
            batch.clear();
        }

        for (const auto strip : { r.removeFromTop (thickness), r.removeFromBottom (thickness), r.removeFromLeft (thickness),
                                  r.removeFromRight (thickness) })
            if (const auto visible = strip.getIntersection (clip); ! visible.isEmpty())
                batch.addWithoutMerging (visible);
    }

    if (! batch.isEmpty())
        g.fillRectList (batch);
}
} // namespace ovra
