#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** A built-in image of the framework: 0 the knob body, 1 the value arc, 2 the segmented value arc
    (each 96 x 12288, 128 frames of 96 x 96 stacked from the top), 3 and above the toggle strip
    (32 x 64, off above, on below); a negative index gives the null image. Decoded once per process
    through JUCE's image cache, keyed by the address of the PNG data, so every caller shares one
    copy of the pixels. Message thread only (the image cache is the message thread's). */
juce::Image loadBuiltInImage (int index);

/** The PNG bytes given, decoded once through the image cache under their address; the null image
    when they do not decode. */
juce::Image loadCachedImage (const void* pngData, size_t numBytes);
} // namespace ovra
