#pragma once

#include <juce_core/juce_core.h>

namespace ovra::ScriptingDsp
{

/** The largest finite float: glitch values stay between minus and plus this. */
inline constexpr float glitchMagnitude = 3.4028235e38f;

/** A draw above this (about 0.8 % of draws) picks a glitch. */
inline constexpr float glitchThreshold = 0.992f;

/** Spoils one channel now and then, in place: four draws are made first, and the first above the
    threshold picks, in this order, a whole buffer of huge random values, one huge value at sample
    0, infinity at sample 0 or the negative quiet NaN (bits 0xffc00000) at sample 0. Most calls
    (about 96.9 %) change nothing. A count of 0 or less writes nothing in any branch.

    The first form seeds a generator of its own, so calls share no state; the second draws from
    the given one (tests seed it to reach each branch). Neither allocates nor locks: the audio
    thread of the module that calls it. */
void injectGlitches (float* samples, int count) noexcept;
void injectGlitches (float* samples, int count, juce::Random& random) noexcept;

} // namespace ovra::ScriptingDsp
