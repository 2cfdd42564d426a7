#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** The placeholder shown where a pooled image could not be found: an image of the given size
    (at least one pixel each way) showing the text "Missing". Any thread but the audio thread. */
juce::Image createMissingImage (int width, int height);
} // namespace ovra
