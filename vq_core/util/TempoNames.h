#pragma once

#include <juce_core/juce_core.h>

namespace ovra
{

/** The names of the 19 tempo-synchronised note values, index to name ("1/1" ... "1/64T"). */
constexpr int numTempoNames = 19;

/** The name of a tempo index: "Invalid" above 18, an empty text for a negative index. Any thread. */
juce::String getTempoName (int tempoIndex);

} // namespace ovra
