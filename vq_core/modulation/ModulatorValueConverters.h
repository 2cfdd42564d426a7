#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ovra
{

/** The value-to-text functions modulators give their tables: a normalised value (0..1) to the
    text shown for it. Any thread. */
namespace ModulatorValueConverters
{
using Function = std::function<juce::String (float)>;

/** round(v x 100) followed by "%". */
juce::String percent (float v);

/** round(v x 16384 - 8192). */
juce::String pitchWheel (float v);

/** The note name of round(v x 127) with sharps and octave (note 60 is C3); empty above 127. */
juce::String noteNumber (float v);
} // namespace ModulatorValueConverters

} // namespace ovra
