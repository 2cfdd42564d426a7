#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** The property names modulators write into their stored state. */
namespace ModulationStateIds
{
inline const juce::Identifier Intensity { "Intensity" };
inline const juce::Identifier Bipolar { "Bipolar" };
inline const juce::Identifier Monophonic { "Monophonic" };
inline const juce::Identifier Retrigger { "Retrigger" };
} // namespace ModulationStateIds

} // namespace ovra
