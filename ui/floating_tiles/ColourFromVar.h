#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{
/** The colour of a script or stored value: an integer (32- or 64-bit) gives its low 32 bits as
    ARGB; a text beginning with "0x" is read as hexadecimal, any other text as a decimal integer;
    every other value (floating-point numbers, booleans, objects, undefined) gives transparent
    black. Any thread. */
juce::Colour getColourFromVar (const juce::var& value);
} // namespace ovra
