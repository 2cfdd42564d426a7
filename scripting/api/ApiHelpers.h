#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ovra
{

/** Conversions between the plain values that scripts pass (arrays of numbers, alignment names) and
    the juce types that drawing and layout code needs.

    A script area is [x, y, width, height], a script point is [x, y]. A bad argument never throws:
    the function returns a usable value (the empty rectangle, the origin, centred) and, when a
    result is passed, sets it to a failure with the reason. Only getRectangleFromVar resets a
    passed result to success, so a caller that converts several arguments into one result keeps
    the first failure. Safe to call from any thread. */
namespace ApiHelpers
{
/** Zero, subnormals, infinities and NaN become 0; every normal number stays. */
float sanitiseNumber (float x) noexcept;

juce::Rectangle<float> getRectangleFromVar (const juce::var& data, juce::Result* result = nullptr);
juce::Rectangle<int> getIntRectangleFromVar (const juce::var& data, juce::Result* result = nullptr);
juce::Point<float> getPointFromVar (const juce::var& data, juce::Result* result = nullptr);

/** A new array of four doubles: x, y, width, height. */
juce::var getVarRectangle (juce::Rectangle<float> area);

/** The flags of the named alignment ("left", "centredTop", ...), compared exactly; 36 (centred)
    for an unknown name. */
juce::Justification getJustification (const juce::String& name, juce::Result* result = nullptr);

/** The alignment names in table order (the order the alignment choices of components show). */
juce::StringArray getJustificationNames();

/** The path a script passes as a file argument: the text of the value. (Script file objects, once
    they exist, answer their full path here.) */
juce::String getFilePathFromVar (const juce::var& value);
} // namespace ApiHelpers

} // namespace ovra
