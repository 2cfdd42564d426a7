#pragma once

#include <juce_graphics/juce_graphics.h>

/** Small helpers of the page elements' drawing. */
namespace ovra::elementGeometry
{
/** The grey of rules, panels and table shading. */
inline juce::Colour grey() { return juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x33); }

/** Take up to amount off a side, never more than the rectangle holds. */
inline void takeTop (juce::Rectangle<float>& area, float amount) { area.removeFromTop (juce::jlimit (0.0f, area.getHeight(), amount)); }
inline void takeBottom (juce::Rectangle<float>& area, float amount) { area.removeFromBottom (juce::jlimit (0.0f, area.getHeight(), amount)); }
inline void takeLeft (juce::Rectangle<float>& area, float amount) { area.removeFromLeft (juce::jlimit (0.0f, area.getWidth(), amount)); }
} // namespace ovra::elementGeometry
